/*
 * Recovers a video's presentation times and its track counts from an MP4's index alone, without
 * reading the media data. The top-level boxes are walked by seeking until the index is found, and
 * its payload is loaded whole into one buffer. The helpers then pass around views into that
 * buffer, splitting nested boxes and decoding the sample tables, so the buffer must outlive them.
 * A malformed or inconsistent table gives nullopt rather than a partial answer.
 */
#include "media/mp4_sample_table.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <array>

namespace vantorel::media {

namespace {

// Bounds no real file reaches: an index is a few megabytes, and a day of
// 120-fps video is about ten million samples.
constexpr qint64 kMaxIndexBytes = 256LL * 1024 * 1024;
// Checked before memory is reserved, because a single 8-byte table entry can claim over four
// billion samples.
constexpr qint64 kMaxVideoSamples = 16'000'000;

// The array of five is four letters and the terminating null, so a literal of another length does
// not compile. "moov" becomes 0x6D6F6F76, directly comparable with what be32() reads.
constexpr quint32 boxType(const char (&name)[5]) {
    return quint32(uchar(name[0])) << 24 | quint32(uchar(name[1])) << 16 |
           quint32(uchar(name[2])) << 8 | quint32(uchar(name[3]));
}

// Each byte is widened before its shift, since shifting a promoted int by 24 could reach the sign
// bit. The caller has to know that four bytes are there.
quint32 be32(const uchar* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint64 be64(const uchar* p) {
    return quint64(be32(p)) << 32 | be32(p + 4);
}

// A view that owns nothing; it is valid only while the buffer it points into lives.
struct Span {
    const uchar* data = nullptr;
    qint64 size = 0;
};

struct Box {
    quint32 type = 0;
    Span payload;
};

// The boxes laid end to end in `span`; nullopt when one runs past its end.
std::optional<std::vector<Box>> children(Span span) {
    std::vector<Box> boxes;
    qint64 at = 0;
    while (at < span.size) {
        const qint64 left = span.size - at;
        if (left < 8) return std::nullopt;
        const uchar* p = span.data + at;
        quint64 size = be32(p);
        qint64 header = 8;
        // A size of 1 means the real size follows the type as 64 bits; 0 means the box runs to the
        // end of its parent.
        if (size == 1) {
            if (left < 16) return std::nullopt;
            size = be64(p + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(left);
        }
        // Compared unsigned, so a huge 64-bit size is refused before the casts below could make it
        // negative. The lower bound also keeps the loop advancing: a size of 4 would land inside
        // the box's own header.
        if (size < quint64(header) || size > quint64(left)) return std::nullopt;
        boxes.push_back({be32(p + 4), {p + header, qint64(size) - header}});
        at += qint64(size);
    }
    return boxes;
}

// The first match wins, but the siblings are all parsed first, so a broken box after the wanted
// one still gives nullopt.
std::optional<Span> child(Span parent, quint32 type) {
    const auto boxes = children(parent);
    if (!boxes) return std::nullopt;
    for (const Box& box : *boxes)
        if (box.type == type) return box.payload;
    return std::nullopt;
}

std::optional<Span> descend(Span from, std::initializer_list<quint32> path) {
    std::optional<Span> at = from;
    for (const quint32 type : path) {
        at = child(*at, type);
        if (!at) return std::nullopt;
    }
    return at;
}

// "hdlr": version and flags, a predefined word, then the handler's type.
std::optional<quint32> handlerType(Span mdia) {
    const auto hdlr = child(mdia, boxType("hdlr"));
    if (!hdlr || hdlr->size < 12) return std::nullopt;
    return be32(hdlr->data + 8);
}

// "mdhd": the timescale follows two times of 32 bits (version 0) or 64 bits.
std::optional<qint64> timescale(Span mdia) {
    const auto mdhd = child(mdia, boxType("mdhd"));
    if (!mdhd || mdhd->size < 4) return std::nullopt;
    // Version 0 has 4 + 4 + 4 bytes before the timescale, version 1 has 4 + 8 + 8.
    const qint64 at = mdhd->data[0] == 1 ? 20 : 12;
    if (mdhd->size < at + 4) return std::nullopt;
    const qint64 scale = be32(mdhd->data + at);
    if (scale <= 0) return std::nullopt;
    return scale;
}

// "stsz" and "stz2" both give the sample count after version, flags and a
// word of sample size.
std::optional<qint64> sampleCount(Span stbl) {
    auto sizes = child(stbl, boxType("stsz"));
    if (!sizes) sizes = child(stbl, boxType("stz2"));
    if (!sizes || sizes->size < 12) return std::nullopt;
    return qint64(be32(sizes->data + 8));
}

// A table of (count, value) pairs after version, flags and the entry count.
struct PairTable {
    // Eight bytes per entry; pairTable() has checked that the entries lie inside the box, so the
    // loops over them read without further checks.
    const uchar* entries = nullptr;
    qint64 entryCount = 0;
};

std::optional<PairTable> pairTable(Span box) {
    if (box.size < 8) return std::nullopt;
    const qint64 count = be32(box.data + 4);
    // A 24-byte box has room for (24 - 8) / 8 = 2 entries; a count of 3 is refused, while spare
    // bytes after the entries are accepted.
    if (count > (box.size - 8) / 8) return std::nullopt;
    return PairTable{box.data + 8, count};
}

// Decoding times from the durations in "stts", each moved by its composition
// offset in "ctts" (read as signed, as writers of either version use it).
std::optional<std::vector<qint64>> presentationTimes(Span stbl, qint64 samples) {
    const auto stts = child(stbl, boxType("stts"));
    const auto durations = stts ? pairTable(*stts) : std::nullopt;
    if (!durations || samples <= 0 || samples > kMaxVideoSamples) return std::nullopt;
    // A first pass only adds up the counts, so the reservation and the expansion below run on a
    // total known to match the sample count.
    qint64 total = 0;
    for (qint64 i = 0; i < durations->entryCount; ++i) {
        total += be32(durations->entries + 8 * i);
        if (total > samples) return std::nullopt;
    }
    if (total != samples) return std::nullopt;

    std::vector<qint64> times;
    times.reserve(std::size_t(samples));
    // Durations of 512 for three samples give 0, 512, 1024; offsets 512, 1024, 0 move them to 512,
    // 1536, 1024, which sort to 512, 1024, 1536. With the sample limit the sum stays below 2^56.
    qint64 decodeTime = 0;
    for (qint64 i = 0; i < durations->entryCount; ++i) {
        const quint32 count = be32(durations->entries + 8 * i);
        const qint64 duration = be32(durations->entries + 8 * i + 4);
        for (quint32 n = 0; n < count; ++n) {
            times.push_back(decodeTime);
            decodeTime += duration;
        }
    }

    if (const auto ctts = child(stbl, boxType("ctts"))) {
        const auto offsets = pairTable(*ctts);
        if (!offsets) return std::nullopt;
        qint64 sample = 0;
        for (qint64 i = 0; i < offsets->entryCount; ++i) {
            const quint32 count = be32(offsets->entries + 8 * i);
            // Going through qint32 keeps the sign: 0xFFFFFE00 is -512, not 4294966784.
            const auto offset = qint64(qint32(be32(offsets->entries + 8 * i + 4)));
            // Keeps the writes inside `times`; after the loop the offsets must have covered
            // exactly all samples.
            if (count > quint64(samples - sample)) return std::nullopt;
            for (quint32 n = 0; n < count; ++n) times[std::size_t(sample++)] += offset;
        }
        if (sample != samples) return std::nullopt;
    }
    // Tables are in decoding order, which differs from presentation order when there are B-frames.
    std::sort(times.begin(), times.end());
    return times;
}

// Asked of the first box only, so that another kind of file is turned away before its bytes are
// followed as box sizes.
bool opensAnMP4File(quint32 type) {
    static constexpr std::array kFirstBoxes = {boxType("ftyp"), boxType("moov"), boxType("mdat"),
                                               boxType("free"), boxType("skip"), boxType("wide"),
                                               boxType("pnot")};
    return std::find(kFirstBoxes.begin(), kFirstBoxes.end(), type) != kFirstBoxes.end();
}

// The payload of the file's top-level "moov" box, and the box's whole size.
std::optional<std::pair<QByteArray, qint64>> readIndex(QFile& file) {
    const qint64 fileSize = file.size();
    qint64 at = 0;
    bool first = true;
    while (fileSize - at >= 8) {
        if (!file.seek(at)) return std::nullopt;
        // Sixteen bytes cover both header forms; a short read is fine for an 8-byte box at the end
        // of the file.
        const QByteArray head = file.read(16);
        if (head.size() < 8) return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(head.constData());
        quint64 size = be32(p);
        const quint32 type = be32(p + 4);
        qint64 header = 8;
        if (size == 1) {
            if (head.size() < 16) return std::nullopt;
            size = be64(p + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(fileSize - at);
        }
        if (size < quint64(header) || size > quint64(fileSize - at)) return std::nullopt;
        if (first && !opensAnMP4File(type)) return std::nullopt;
        first = false;
        // A fragment met before the index ends the search; for an index that comes first, the
        // caller looks for "mvex" instead.
        if (type == boxType("moof")) return std::nullopt;
        if (type == boxType("moov")) {
            const qint64 payload = qint64(size) - header;
            if (payload > kMaxIndexBytes || !file.seek(at + header)) return std::nullopt;
            QByteArray index = file.read(payload);
            if (index.size() != payload) return std::nullopt;
            return std::pair{std::move(index), qint64(size)};
        }
        // The next pass seeks past the payload, so a media box of gigabytes costs one small read.
        at += qint64(size);
    }
    return std::nullopt;
}

}  // namespace

std::optional<MP4VideoTrackTiming> readMP4VideoTrackTiming(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto index = readIndex(file);
    if (!index) return std::nullopt;
    const Span moov{reinterpret_cast<const uchar*>(index->first.constData()), index->first.size()};
    const auto boxes = children(moov);
    if (!boxes) return std::nullopt;

    MP4VideoTrackTiming timing;
    timing.indexBytes = index->second;
    for (const Box& box : *boxes) {
        if (box.type == boxType("mvex")) return std::nullopt;  // samples kept in fragments
        if (box.type != boxType("trak")) continue;
        const auto mdia = child(box.payload, boxType("mdia"));
        const auto stbl = mdia ? descend(*mdia, {boxType("minf"), boxType("stbl")}) : std::nullopt;
        const auto samples = stbl ? sampleCount(*stbl) : std::nullopt;
        // One unreadable track of whatever kind voids the result, as the sample total has to cover
        // all tracks.
        if (!samples) return std::nullopt;
        timing.tracks.samplesInAllTracks += *samples;
        const auto handler = handlerType(*mdia);
        if (handler == boxType("soun")) ++timing.tracks.sound;
        // A track whose handler could not be read compares unequal to both types and so counts as
        // other.
        if (handler != boxType("vide") && handler != boxType("soun")) ++timing.tracks.other;
        if (handler != boxType("vide")) continue;
        // Further video tracks are counted, but the timing stays that of the first.
        if (++timing.tracks.video > 1) continue;
        const auto scale = timescale(*mdia);
        auto times = scale ? presentationTimes(*stbl, *samples) : std::nullopt;
        if (!times) return std::nullopt;
        timing.timescale = *scale;
        timing.presentationTimes = std::move(*times);
    }
    if (timing.tracks.video == 0) return std::nullopt;
    return timing;
}

}  // namespace vantorel::media
