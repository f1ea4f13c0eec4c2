#include "media/matroska_tail.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vantorel::media {

namespace {

// Element IDs, with their length marker, as the format writes them.
constexpr quint32 kEBML = 0x1A45DFA3;
constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kInfo = 0x1549A966;
constexpr quint32 kTimecodeScale = 0x2AD7B1;
constexpr quint32 kTracks = 0x1654AE6B;
constexpr quint32 kTrackEntry = 0xAE;
constexpr quint32 kTrackNumber = 0xD7;
constexpr quint32 kTrackType = 0x83;
constexpr quint32 kDefaultDuration = 0x23E383;
constexpr quint32 kCodecDelay = 0x56AA;
constexpr quint32 kCluster = 0x1F43B675;
constexpr quint32 kTimecode = 0xE7;
constexpr quint32 kSimpleBlock = 0xA3;
constexpr quint32 kBlockGroup = 0xA0;
constexpr quint32 kBlock = 0xA1;
constexpr quint32 kBlockDuration = 0x9B;

// What may follow the clusters or sit between them at the top level, and
// what a cluster holds besides its blocks: skipped by their size.
constexpr quint32 kTopLevel[] = {
    0x114D9B74 /* SeekHead */, kInfo,     kTracks, 0x1C53BB6B /* Cues */, 0x1254C367 /* Tags */,
    0x1043A770 /* Chapters */, 0x1941A469 /* Attachments */};
constexpr quint32 kClusterOther[] = {0xA7 /* Position */, 0xAB /* PrevSize */,
                                     0x5854 /* SilentTracks */, 0xAF /* EncryptedBlock */};
constexpr quint32 kAnywhere[] = {0xEC /* Void */, 0xBF /* CRC-32 */};

constexpr quint64 kUnknownSize = std::numeric_limits<quint64>::max();
constexpr qint64 kLongestElementHead = 12;  // a 4-byte ID and an 8-byte size

// The header holds the tracks; a file whose tracks lie further in is not read.
constexpr qint64 kHeadBytes = 4 * 1024 * 1024;
// The tail is read in growing windows, never more than this in all: a
// recording's clusters last seconds each, a few megabytes at most.
constexpr qint64 kFirstTailBytes = 1024 * 1024;
constexpr qint64 kMostTailBytes = 64 * 1024 * 1024;

template <size_t N>
bool isOneOf(quint32 id, const quint32 (&ids)[N]) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

struct Element {
    quint32 id = 0;
    quint64 size = 0;  // kUnknownSize when the muxer did not say (a live stream)
    qint64 header = 0;
};

// An EBML variable-length number at `pos`: its length from the first byte's
// leading zeros. For an ID the marker stays; for a size it goes, and all
// ones means unknown.
bool readVint(const QByteArray& bytes, qint64 pos, bool keepMarker, quint64& value,
              qint64& length) {
    if (pos < 0 || pos >= bytes.size()) return false;
    const auto first = static_cast<quint8>(bytes[pos]);
    if (first == 0) return false;
    length = 1;
    while (!(first & (0x80 >> (length - 1)))) ++length;
    if (pos + length > bytes.size()) return false;
    const quint8 marker = 0x80 >> (length - 1);
    quint64 v = keepMarker ? first : (first & (marker - 1));
    bool allOnes = (first & (marker - 1)) == marker - 1;
    for (qint64 i = 1; i < length; ++i) {
        const auto byte = static_cast<quint8>(bytes[pos + i]);
        v = (v << 8) | byte;
        allOnes = allOnes && byte == 0xFF;
    }
    value = !keepMarker && allOnes ? kUnknownSize : v;
    return true;
}

bool readElement(const QByteArray& bytes, qint64 pos, Element& e) {
    quint64 id = 0;
    qint64 idLength = 0;
    quint64 size = 0;
    qint64 sizeLength = 0;
    if (!readVint(bytes, pos, true, id, idLength) || idLength > 4) return false;
    if (!readVint(bytes, pos + idLength, false, size, sizeLength)) return false;
    e.id = static_cast<quint32>(id);
    e.size = size;
    e.header = idLength + sizeLength;
    return true;
}

// The element's payload lies within `bytes`.
bool whole(const QByteArray& bytes, qint64 pos, const Element& e) {
    return e.size != kUnknownSize && e.size <= quint64(bytes.size()) &&
           pos + e.header + qint64(e.size) <= bytes.size();
}

quint64 readUnsigned(const QByteArray& bytes, qint64 pos, quint64 size) {
    quint64 v = 0;
    for (quint64 i = 0; i < std::min<quint64>(size, 8); ++i)
        v = (v << 8) | static_cast<quint8>(bytes[pos + qint64(i)]);
    return v;
}

struct Header {
    quint64 timecodeScale = 1000000;  // nanoseconds a tick
    quint64 pictureTrack = 0;
    quint64 soundTrack = 0;
    quint64 pictureFrame = 0;  // the tracks' stated frame durations in ns; 0: unstated
    quint64 soundFrame = 0;
    // ns the sound's decoder holds back (Opus): its packets play that much
    // earlier than their blocks say, as ffmpeg times them.
    quint64 soundDelay = 0;
};

void readTracks(const QByteArray& bytes, qint64 pos, qint64 end, Header& h) {
    Element e;
    while (pos < end && readElement(bytes, pos, e) && whole(bytes, pos, e)) {
        const qint64 body = pos + e.header;
        if (e.id == kTrackEntry) {
            quint64 number = 0;
            quint64 type = 0;
            quint64 frame = 0;
            quint64 delay = 0;
            Element f;
            for (qint64 p = body;
                 p < body + qint64(e.size) && readElement(bytes, p, f) && whole(bytes, p, f);
                 p += f.header + qint64(f.size)) {
                const qint64 fb = p + f.header;
                if (f.id == kTrackNumber) number = readUnsigned(bytes, fb, f.size);
                if (f.id == kTrackType) type = readUnsigned(bytes, fb, f.size);
                if (f.id == kDefaultDuration) frame = readUnsigned(bytes, fb, f.size);
                if (f.id == kCodecDelay) delay = readUnsigned(bytes, fb, f.size);
            }
            if (type == 1 && h.pictureTrack == 0) {
                h.pictureTrack = number;
                h.pictureFrame = frame;
            } else if (type == 2 && h.soundTrack == 0) {
                h.soundTrack = number;
                h.soundFrame = frame;
                h.soundDelay = delay;
            }
        }
        pos = body + qint64(e.size);
    }
}

// The header's tracks and time scale, read up to the first cluster.
std::optional<Header> readHeader(const QByteArray& bytes) {
    Element e;
    if (!readElement(bytes, 0, e) || e.id != kEBML || !whole(bytes, 0, e)) return std::nullopt;
    qint64 pos = e.header + qint64(e.size);
    if (!readElement(bytes, pos, e) || e.id != kSegment) return std::nullopt;
    pos += e.header;
    Header h;
    bool tracks = false;
    while (readElement(bytes, pos, e) && e.id != kCluster) {
        if (!whole(bytes, pos, e)) break;
        const qint64 body = pos + e.header;
        if (e.id == kInfo) {
            Element f;
            for (qint64 p = body;
                 p < body + qint64(e.size) && readElement(bytes, p, f) && whole(bytes, p, f);
                 p += f.header + qint64(f.size)) {
                if (f.id == kTimecodeScale) {
                    const quint64 scale = readUnsigned(bytes, p + f.header, f.size);
                    if (scale > 0) h.timecodeScale = scale;
                }
            }
        } else if (e.id == kTracks) {
            readTracks(bytes, body, body + qint64(e.size), h);
            tracks = true;
        }
        pos = body + qint64(e.size);
    }
    if (!tracks || (h.pictureTrack == 0 && h.soundTrack == 0)) return std::nullopt;
    return h;
}

// One track's packets as read from the tail.
struct TrackPackets {
    qint64 count = 0;
    qint64 firstStart = std::numeric_limits<qint64>::max();  // in ns
    qint64 lastStart = std::numeric_limits<qint64>::min();
    qint64 end = std::numeric_limits<qint64>::min();  // of the packets whose duration is known
    qint64 latestUntimed = std::numeric_limits<qint64>::min();  // starts without a duration

    void add(qint64 start, std::optional<qint64> duration) {
        ++count;
        firstStart = std::min(firstStart, start);
        lastStart = std::max(lastStart, start);
        if (duration)
            end = std::max(end, start + *duration);
        else
            latestUntimed = std::max(latestUntimed, start);
    }

    // Seconds where the last packet ends: an untimed one lasts as long as
    // the packets are spaced on average (a frame, or a sound block).
    double seconds() const {
        if (count == 0) return 0.0;
        qint64 last = end;
        if (latestUntimed != std::numeric_limits<qint64>::min()) {
            const qint64 spacing = count > 1 ? (lastStart - firstStart) / (count - 1) : 0;
            last = std::max(last, latestUntimed + spacing);
        }
        return std::max(double(last) / 1e9, 0.0);
    }
};

struct TailPackets {
    TrackPackets picture;
    TrackPackets sound;
};

// A block's track and time (relative to its cluster's), and how many frames
// it laces.
struct BlockHead {
    quint64 track = 0;
    qint16 relative = 0;
    qint64 frames = 1;
};

std::optional<BlockHead> readBlockHead(const QByteArray& bytes, qint64 pos, qint64 end) {
    BlockHead b;
    quint64 track = 0;
    qint64 length = 0;
    if (!readVint(bytes, pos, false, track, length) || pos + length + 3 > end) return std::nullopt;
    b.track = track;
    const qint64 p = pos + length;
    b.relative = static_cast<qint16>((static_cast<quint8>(bytes[p]) << 8) |
                                     static_cast<quint8>(bytes[p + 1]));
    const auto flags = static_cast<quint8>(bytes[p + 2]);
    if ((flags & 0x06) != 0 && p + 3 < end) b.frames = static_cast<quint8>(bytes[p + 3]) + 1;
    return b;
}

// Reads every element from `pos` (a cluster's start) to the end of `bytes`,
// which is the end of the file. nullopt when what is there is not a chain
// of clusters and the elements that may follow them: a match of the
// cluster's ID inside a packet's data is no cluster. An element cut off by
// the end of the file ends the reading.
std::optional<TailPackets> readClusters(const QByteArray& bytes, qint64 pos, const Header& h) {
    TailPackets packets;
    const auto scaled = [&](qint64 ticks) { return ticks * qint64(h.timecodeScale); };
    const auto add = [&](const BlockHead& b, qint64 clusterTime, std::optional<qint64> duration) {
        const qint64 start = scaled(clusterTime + b.relative);
        if (b.track == h.pictureTrack) {
            if (!duration && h.pictureFrame > 0) duration = qint64(h.pictureFrame) * b.frames;
            packets.picture.add(start, duration);
        } else if (b.track == h.soundTrack) {
            if (!duration && h.soundFrame > 0) duration = qint64(h.soundFrame) * b.frames;
            packets.sound.add(start - qint64(h.soundDelay), duration);
        }
    };
    // The cluster's time in ticks; none until its Timecode element is read.
    constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();
    qint64 clusterTime = kNoTime;
    qint64 clusterEnd = -1;  // -1: the cluster runs until the next top-level element
    bool inCluster = false;
    Element e;
    bool first = true;
    while (pos < bytes.size()) {
        if (!readElement(bytes, pos, e)) {
            // Only the file's end cuts an element's head short.
            if (pos + kLongestElementHead < bytes.size()) return std::nullopt;
            break;
        }
        if (first && e.id != kCluster) return std::nullopt;
        first = false;
        if (inCluster && clusterEnd >= 0 && pos >= clusterEnd) inCluster = false;
        if (e.id == kCluster) {
            inCluster = true;
            clusterTime = kNoTime;
            clusterEnd = e.size == kUnknownSize ? -1 : pos + e.header + qint64(e.size);
            pos += e.header;
            continue;
        }
        if (isOneOf(e.id, kTopLevel)) {
            if (e.size == kUnknownSize) return std::nullopt;
            inCluster = false;
            pos += e.header + qint64(e.size);
            continue;
        }
        if (isOneOf(e.id, kAnywhere)) {
            if (e.size == kUnknownSize) return std::nullopt;
            pos += e.header + qint64(e.size);
            continue;
        }
        if (!inCluster || e.size == kUnknownSize) return std::nullopt;
        const qint64 body = pos + e.header;
        const qint64 next = body + qint64(e.size);
        if (clusterEnd >= 0 && next > clusterEnd) return std::nullopt;
        if (next > bytes.size()) break;  // a packet the file stops inside
        if (e.id == kTimecode) {
            if (e.size > 8) return std::nullopt;
            clusterTime = qint64(readUnsigned(bytes, body, e.size));
        } else if (e.id == kSimpleBlock) {
            const auto b = readBlockHead(bytes, body, next);
            if (!b || clusterTime == kNoTime) return std::nullopt;
            add(*b, clusterTime, std::nullopt);
        } else if (e.id == kBlockGroup) {
            std::optional<BlockHead> b;
            std::optional<qint64> duration;
            Element f;
            for (qint64 p = body; p < next; p += f.header + qint64(f.size)) {
                if (!readElement(bytes, p, f) || f.size == kUnknownSize ||
                    p + f.header + qint64(f.size) > next)
                    return std::nullopt;
                if (f.id == kBlock) b = readBlockHead(bytes, p + f.header, p + f.header + f.size);
                if (f.id == kBlockDuration)
                    duration = scaled(qint64(readUnsigned(bytes, p + f.header, f.size)));
            }
            if (!b || clusterTime == kNoTime) return std::nullopt;
            add(*b, clusterTime, duration);
        } else if (!isOneOf(e.id, kClusterOther)) {
            return std::nullopt;
        }
        pos = next;
    }
    return packets;
}

QByteArray readAt(QFile& file, qint64 offset, qint64 length) {
    if (!file.seek(offset)) return {};
    return file.read(length);
}

}  // namespace

std::optional<MatroskaPacketEnds> readMatroskaPacketEnds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    // Most files asked about are no Matroska: four bytes tell.
    if (readAt(file, 0, 4) != QByteArray::fromHex("1A45DFA3")) return std::nullopt;
    const auto header = readHeader(readAt(file, 0, std::min(size, kHeadBytes)));
    if (!header) return std::nullopt;
    const QByteArray clusterId = QByteArray::fromHex("1F43B675");
    std::optional<TailPackets> found;
    qint64 searchedFrom = size;  // candidates at or after it were tried
    for (qint64 window = kFirstTailBytes;; window *= 2) {
        const qint64 offset = std::max<qint64>(size - std::min(window, kMostTailBytes), 0);
        const QByteArray tail = readAt(file, offset, size - offset);
        if (tail.size() != size - offset) return std::nullopt;
        // The latest cluster that starts a whole chain to the end of the file
        // and holds a packet of each track the file has; an earlier one is
        // read only when a track has no packet after it.
        for (qint64 at = tail.lastIndexOf(clusterId, searchedFrom - offset - 1); at >= 0;
             at = at > 0 ? tail.lastIndexOf(clusterId, at - 1) : -1) {
            searchedFrom = offset + at;
            const auto packets = readClusters(tail, at, *header);
            if (!packets) continue;
            found = packets;
            const bool picture = header->pictureTrack == 0 || packets->picture.count > 0;
            const bool sound = header->soundTrack == 0 || packets->sound.count > 0;
            if (picture && sound) break;
        }
        const bool complete = found && (header->pictureTrack == 0 || found->picture.count > 0) &&
                              (header->soundTrack == 0 || found->sound.count > 0);
        if (complete || offset == 0 || window >= kMostTailBytes) break;
    }
    if (!found || (found->picture.count == 0 && found->sound.count == 0)) return std::nullopt;
    return MatroskaPacketEnds{found->picture.seconds(), found->sound.seconds()};
}

}  // namespace vantorel::media
