#include "media/media_probes.h"

#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/matroska_tail.h"
#include "media/media_logging.h"

#include "core/json.h"
#include "core/number_format.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

namespace vantorel::media {

namespace {

bool probeAvailable() {
    const QString path = locateBinary(QStringLiteral("ffprobe"));
    return !path.isEmpty() && QFileInfo(path).isExecutable();
}

// The reading when ffprobe is there; nothing when it is absent (the callers
// then fall back to what they did without it).
std::optional<MediaInfo> probeIfAvailable(const QString& path) {
    if (!probeAvailable()) return std::nullopt;
    return probeMedia(path);
}

std::optional<int> positiveInt(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0) return std::nullopt;
    return value;
}

double seconds(const QJsonValue& value) {
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok && std::isfinite(number) && number > 0 ? number : 0.0;
}

// A stream's own length, picture or sound: Matroska and WebM state it only
// in the "DURATION" tag their muxer writes ("00:00:03.040000000"), ffprobe's
// "duration" being the file's there or absent; elsewhere the stream's
// "duration". 0 when neither says.
double streamSeconds(const QJsonObject& stream) {
    const QString tag = stream.value(QStringLiteral("tags"))
                            .toObject()
                            .value(QStringLiteral("DURATION"))
                            .toString();
    const QStringList parts = tag.split(QLatin1Char(':'));
    if (parts.size() == 3) {
        bool okH = false;
        bool okM = false;
        bool okS = false;
        const double total = parts[0].toDouble(&okH) * 3600.0 + parts[1].toDouble(&okM) * 60.0 +
                             parts[2].toDouble(&okS);
        if (okH && okM && okS && std::isfinite(total) && total > 0) return total;
    }
    return seconds(stream.value(QStringLiteral("duration")));
}

// "30000/1001" or a plain number; 0 when unreadable.
double rate(const QString& text) {
    const QStringList pieces = text.trimmed().split('/', Qt::SkipEmptyParts);
    if (pieces.size() == 2) {
        bool okA = false;
        bool okB = false;
        const double a = pieces[0].toDouble(&okA);
        const double b = pieces[1].toDouble(&okB);
        return okA && okB && b > 0 && a > 0 ? a / b : 0.0;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value > 0 ? value : 0.0;
}

// No camera records faster than this: a higher nominal rate is the stream's
// time base read as a rate (a variable-rate recording's ticks, 90000 for
// many phones), not how often its frames come.
constexpr double kHighestCameraRate = 240.0;

// The stream's nominal rate, or its average one when the nominal rate is no
// camera's; 0 when neither can be believed.
double frameRateOf(const QJsonObject& stream) {
    const double nominal = rate(stream.value(QStringLiteral("r_frame_rate")).toString());
    if (nominal <= kHighestCameraRate) return nominal;
    const double average = rate(stream.value(QStringLiteral("avg_frame_rate")).toString());
    return average <= kHighestCameraRate ? average : 0.0;
}

int rotationOf(const QJsonObject& stream) {
    for (const auto& entry : stream.value(QStringLiteral("side_data_list")).toArray()) {
        const QJsonObject data = entry.toObject();
        if (data.contains(QStringLiteral("rotation"))) {
            return core::toIntSafe(data.value(QStringLiteral("rotation")).toDouble());
        }
    }
    const QJsonObject tags = stream.value(QStringLiteral("tags")).toObject();
    return tags.value(QStringLiteral("rotate")).toString().toInt();
}

// What identifies one state of a file for a reading of it: the same path,
// file, length and change times read by the same ffprobe give the same answer.
struct FileStamp {
    QString path;
    QString tool;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const QString& path, const QString& tool) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{path, tool, st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

// The last readings, so that the questions asked of one file before one
// command (its size, its sound, its length) cost one ffprobe run, not one each.
class ProbeMemo {
public:
    std::optional<MediaInfo> find(const FileStamp& stamp) {
        std::lock_guard lock(mutex_);
        for (const auto& [key, info] : entries_) {
            if (key == stamp) return info;
        }
        return std::nullopt;
    }
    void store(const FileStamp& stamp, const MediaInfo& info) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const auto& entry) { return entry.first.path == stamp.path; });
        entries_.emplace_back(stamp, info);
        if (entries_.size() > kCapacity) entries_.pop_front();
    }

private:
    static constexpr size_t kCapacity = 32;
    std::mutex mutex_;
    std::deque<std::pair<FileStamp, MediaInfo>> entries_;
};

ProbeMemo& probeMemo() {
    static ProbeMemo memo;
    return memo;
}

// A recording written as a live stream (a browser's recorder) states no
// length, in the file or in any stream, yet plays to its end: its length is
// where its last packets end. A file that states a length keeps it, so that
// one whose data stops short of it is still found short.
void fillUnstatedLength(const QString& path, MediaInfo& info) {
    if (info.duration > 0.0 || info.videoDuration > 0.0 || info.audioDuration > 0.0) return;
    if (!info.hasVideo && !info.hasAudio) return;
    const auto ends = readMatroskaPacketEnds(path);
    if (!ends) return;
    if (info.hasVideo) info.videoDuration = ends->picture;
    if (info.hasAudio) info.audioDuration = ends->sound;
    info.duration = std::max(info.videoDuration, info.audioDuration);
    qCInfo(lcFFmpeg).noquote()
        << QStringLiteral(
               "[FFmpeg] %1 states no length; its last packets end at %2 s (picture %3 s, "
               "sound %4 s)")
               .arg(QFileInfo(path).fileName(), core::fixed(info.duration, 3),
                    core::fixed(info.videoDuration, 3), core::fixed(info.audioDuration, 3));
}

}  // namespace

VideoSize MediaInfo::displaySize() const {
    if (std::abs(rotation) % 180 == 90) return {height, width};
    return {width, height};
}

std::optional<MediaInfo> parseMediaInfo(const QByteArray& ffprobeJson) {
    const auto object = core::json::parseObject(ffprobeJson);
    if (!object) return std::nullopt;
    MediaInfo info;
    info.duration = seconds(
        object->value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")));
    bool audioSeen = false;
    for (const auto& entry : object->value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = entry.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("audio") && !audioSeen) {
            audioSeen = true;
            info.hasAudio = true;
            info.audioCodec = stream.value(QStringLiteral("codec_name")).toString();
            info.audioDuration = streamSeconds(stream);
            info.audioSampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
            info.audioChannels = stream.value(QStringLiteral("channels")).toInt();
        }
        if (type != QLatin1String("video") || info.hasVideo) continue;
        const QJsonObject disposition = stream.value(QStringLiteral("disposition")).toObject();
        if (disposition.value(QStringLiteral("attached_pic")).toInt() == 1) continue;
        info.hasVideo = true;
        info.videoCodec = stream.value(QStringLiteral("codec_name")).toString();
        info.width = std::max(0, stream.value(QStringLiteral("width")).toInt());
        info.height = std::max(0, stream.value(QStringLiteral("height")).toInt());
        info.rotation = rotationOf(stream);
        info.frameRate = frameRateOf(stream);
        info.videoDuration = streamSeconds(stream);
        if (info.duration <= 0.0) info.duration = seconds(stream.value(QStringLiteral("duration")));
    }
    return info;
}

MediaInfo probeMedia(const QString& path, const core::CancellationToken& token) {
    const QString tool = locateBinary(QStringLiteral("ffprobe"));
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const auto stamp = tool.isEmpty() ? std::nullopt : stampOf(absolute, tool);
    if (stamp) {
        if (auto known = probeMemo().find(*stamp)) return *known;
    }
    const QString out =
        runProbe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                  QStringLiteral("json"), QStringLiteral("-show_format"),
                  QStringLiteral("-show_streams"), path},
                 token);
    if (auto info = parseMediaInfo(out.toUtf8())) {
        fillUnstatedLength(path, *info);
        // Kept only when the file did not change while ffprobe read it.
        if (stamp && stampOf(absolute, tool) == stamp) probeMemo().store(*stamp, *info);
        return *info;
    }
    qCWarning(lcFFmpeg).noquote() << "[FFmpeg] Unreadable probe of" << path;
    throw FFmpegError::stepFailed(
        QStringLiteral("Could not read \"%1\": the media probe gave no answer.")
            .arg(QFileInfo(path).fileName()));
}

std::optional<VideoSize> parseStreamSize(const QString& description) {
    static const QRegularExpression streamLine(
        QStringLiteral("^\\s*Stream #[^\\n]*?Video:[^\\n]*?[ ,](\\d{2,5})x(\\d{2,5})(?=[ ,\\[]|$)"),
        QRegularExpression::MultilineOption);
    const auto match = streamLine.match(description);
    if (!match.hasMatch()) return std::nullopt;
    const auto w = positiveInt(match.captured(1));
    const auto h = positiveInt(match.captured(2));
    if (!w || !h) return std::nullopt;
    // The stream's own lines, up to the next stream: a display matrix (or an
    // older "rotate" tag) turns the picture ffmpeg hands on.
    const qsizetype from = match.capturedEnd();
    const qsizetype next = description.indexOf(QLatin1String("Stream #"), from);
    const QString block = description.mid(from, next < 0 ? -1 : next - from);
    static const QRegularExpression turn(
        QStringLiteral("(?:displaymatrix: rotation of|^\\s*rotate\\s*:)\\s*(-?\\d+(?:\\.\\d+)?)"),
        QRegularExpression::MultilineOption);
    const auto turned = turn.match(block);
    if (turned.hasMatch()) {
        MediaInfo shown;
        shown.width = *w;
        shown.height = *h;
        shown.rotation = static_cast<int>(std::lround(turned.captured(1).toDouble()));
        return shown.displaySize();
    }
    return VideoSize{*w, *h};
}

VideoSize probeVideoSize(const QString& path) {
    if (const auto info = probeIfAvailable(path)) {
        if (info->hasVideo && info->width > 0 && info->height > 0) return info->displaySize();
    }
    const QString text = runFFmpegCapturingOutput({QStringLiteral("Reading the picture size"), {}},
                                                  {"-i", path, "-hide_banner"},
                                                  /*allowNonZeroExit=*/true);
    if (const auto size = parseStreamSize(text)) return *size;
    qCWarning(lcFFmpeg).noquote() << "[FFmpeg] No picture size readable for" << path;
    throw FFmpegError::stepFailed(
        QStringLiteral("Could not read the picture size of \"%1\". The file has no readable video "
                       "stream or is damaged.")
            .arg(QFileInfo(path).fileName()));
}

bool probeHasAudioStream(const QString& path) {
    try {
        const auto info = probeIfAvailable(path);
        return !info || info->hasAudio;
    } catch (const FFmpegError& error) {
        qCInfo(lcFFmpeg).noquote()
            << "[FFmpeg] Sound unknown, taken as present: " + error.userMessage();
        return true;
    }
}

double probeDuration(const QString& path) {
    const auto info = probeIfAvailable(path);
    return info ? info->duration : 0.0;
}

bool probeIsStillPicture(const QString& path) {
    // A few pictures and no more; under a sound at least this many times
    // as long (and a second longer) they are one still.
    constexpr int kFewPictures = 5;
    constexpr double kMuchLonger = 4.0;
    try {
        const QString out =
            runProbe({"-v", "error", "-select_streams", "v:0", "-read_intervals",
                      QStringLiteral("%+#%1").arg(kFewPictures + 1), "-count_packets",
                      "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
        bool counted = false;
        const int pictures = out.trimmed().toInt(&counted);
        if (!counted || pictures < 1 || pictures > kFewPictures) return false;
        if (pictures == 1) return true;
        const MediaInfo info = probeMedia(path);
        const double picture = info.pictureSeconds();
        const double sound = info.soundSeconds();
        return info.hasAudio && sound >= picture * kMuchLonger && sound >= picture + 1.0;
    } catch (const FFmpegError& error) {
        qCInfo(lcFFmpeg).noquote()
            << "[FFmpeg] Picture not counted, taken as moving: " + error.userMessage();
        return false;
    }
}

double probeFrameRate(const QString& path) {
    std::optional<MediaInfo> info;
    try {
        info = probeIfAvailable(path);
    } catch (const FFmpegError& error) {
        qCInfo(lcCFR).noquote() << "[CFR] Frame-rate probe failed: " + error.userMessage();
        return 30.0;
    }
    return info && info->frameRate > 0 ? info->frameRate : 30.0;
}

std::optional<VideoPacketTiming> parseVideoPacketTiming(const QString& ffprobeCsv) {
    VideoPacketTiming timing;
    bool sawStream = false;
    for (const QStringView line : QStringView(ffprobeCsv).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u"packet,")) {
            bool ok = false;
            const qint64 pts = trimmed.mid(7).toLongLong(&ok);
            if (!ok) return std::nullopt;  // "N/A": the stream is not timed per frame
            timing.presentationTimes.push_back(pts);
        } else if (trimmed.startsWith(u"stream,") && !sawStream) {
            const auto fields = trimmed.split(u',');
            if (fields.size() < 4) return std::nullopt;
            timing.codec = fields[1].toString();
            timing.pixelFormat = fields[2].toString();
            const auto base = fields[3].split(u'/');
            if (base.size() != 2) return std::nullopt;
            timing.timeBaseNumerator = base[0].toLongLong();
            timing.timeBaseDenominator = base[1].toLongLong();
            if (timing.timeBaseNumerator <= 0 || timing.timeBaseDenominator <= 0)
                return std::nullopt;
            sawStream = true;
        }
    }
    if (!sawStream) return std::nullopt;
    std::sort(timing.presentationTimes.begin(), timing.presentationTimes.end());
    return timing;
}

std::optional<VideoPacketTiming> probeVideoPacketTimingFromPackets(
    const QString& path, const core::CancellationToken& token) {
    const QString out =
        runProbe({"-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=codec_name,pix_fmt,time_base:packet=pts", "-of", "csv", path},
                 token);
    return parseVideoPacketTiming(out);
}

std::optional<VideoPacketTiming> probeVideoPacketTiming(const QString& path,
                                                        const core::CancellationToken& token) {
    // An MP4 or QuickTime file says every sample's time in its index; the
    // stream's description is read from its header. Only when the two agree
    // on the time base are the index's times taken for the packets'.
    if (auto track = readMP4VideoTrackTiming(path)) {
        const QString out = runProbe({"-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "stream=codec_name,pix_fmt,time_base", "-of", "csv", path},
                                     token);
        auto timing = parseVideoPacketTiming(out);
        if (timing && timing->timeBaseNumerator == 1 &&
            timing->timeBaseDenominator == track->timescale) {
            timing->presentationTimes = std::move(track->presentationTimes);
            timing->tracks = track->tracks;
            return timing;
        }
    }
    return probeVideoPacketTimingFromPackets(path, token);
}

bool isEvenlySpaced(const VideoPacketTiming& timing, int rate) {
    const auto& times = timing.presentationTimes;
    if (times.size() < 2 || rate <= 0 || timing.timeBaseNumerator <= 0) return false;
    // Ticks of the time base per frame interval, exactly as a fraction.
    const long double ticksPerFrame = static_cast<long double>(timing.timeBaseDenominator) /
                                      (static_cast<long double>(timing.timeBaseNumerator) * rate);
    for (std::size_t i = 1; i < times.size(); ++i) {
        const long double offset = static_cast<long double>(times[i] - times.front()) -
                                   static_cast<long double>(i) * ticksPerFrame;
        if (std::fabs(offset) >= 1.0L) return false;
    }
    return true;
}

}  // namespace vantorel::media
