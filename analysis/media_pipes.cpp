#include "analysis/media_pipes.h"

#include "analysis/analysis_error.h"
#include "analysis/analysis_logging.h"
#include "core/disk_space.h"
#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_failure.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"
#include "platform/frame_assembler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace vantorel::analysis {

namespace {

QString lastLine(const QByteArray& text) {
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last()).trimmed();
}

QString number(double value) {
    return QString::number(value, 'g', 12);
}

// The input options of a read that starts at `seconds` (none before the
// file's start) and decodes on one thread: the reads run beside others, where
// a decoder's own threads would cost processor time and win no time.
QStringList seekOnOneThread(double seconds) {
    return {QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-ss"),
            number(std::max(0.0, seconds))};
}

// One decoding run through the media engine's runner; `activity` names it in
// the texts of its failures.
core::ProcessResult run(const QString& activity, const QStringList& arguments,
                        const std::function<void(const QByteArray&)>& onStdout,
                        const core::CancellationToken& token,
                        media::MediaTool tool = media::MediaTool::ffmpeg) {
    media::ToolRun request;
    request.purpose = {activity, {}};
    request.arguments = arguments;
    request.onStdout = onStdout;
    request.stallTimeoutMs = 120000;
    request.maxKeptStderrBytes = 64 * 1024;
    core::ProcessResult result;
    try {
        result = media::runTool(tool, request, token);
    } catch (const media::FFmpegError& error) {
        if (error.kind() == media::FFmpegError::Kind::binaryNotFound) {
            throw AnalysisError(
                tool == media::MediaTool::ffmpeg
                    ? QStringLiteral("ffmpeg was not found, so the video cannot be analysed.")
                    : QStringLiteral("ffprobe was not found, so the video cannot be analysed."));
        }
        throw AnalysisError(error.detail());
    }
    if (!result.started) {
        qCWarning(lcAnalysis).noquote() << "[Scan] ffmpeg did not start:" << result.errorString;
        throw AnalysisError(
            QStringLiteral("ffmpeg could not be started, so the video cannot be "
                           "analysed; try again."));
    }
    return result;
}

QString scaleFilter(int width, int height, platform::PixelFormat format) {
    return QStringLiteral("scale=%1:%2:flags=area,format=%3")
        .arg(width)
        .arg(height)
        .arg(format == platform::PixelFormat::Gray8 ? QStringLiteral("gray")
                                                    : QStringLiteral("bgr24"));
}

QString pixFmt(platform::PixelFormat format) {
    return format == platform::PixelFormat::Gray8 ? QStringLiteral("gray")
                                                  : QStringLiteral("bgr24");
}

bool selectsWithinPeriod(const FrameGrid& grid) {
    return grid.period > 1 && grid.keepPerPeriod < grid.period;
}

// The grid's ffmpeg filter: its frame rate, the frames kept of each period,
// the scale and pixel format.
QString gridFilter(const FrameRequest& request, int width, int height) {
    QString filter = QStringLiteral("fps=%1").arg(number(request.grid.fps));
    if (selectsWithinPeriod(request.grid)) {
        filter += QStringLiteral(",select='lt(mod(n,%1),%2)'")
                      .arg(request.grid.period)
                      .arg(std::max(1, request.grid.keepPerPeriod));
    }
    return filter + QLatin1Char(',') + scaleFilter(width, height, request.format);
}

// One still a decoding run looks out for: the first frame at or after
// `from` seconds into the run's picture (before its start when `carried`:
// then its first frame), no more than the tolerance after it, written to
// `file`.
struct StillPick {
    std::size_t index = 0;  // of the time in the stills
    double from = 0.0;
    bool carried = false;
    QString file;
};

// The stills of a run reading from `start` seconds up to `end`: the times in
// that stretch, and those of the stretch before (from `previousStart`) within
// the tolerance of its start, whose first frame at or after them may be this
// stretch's first. The first stretch also takes any time before it.
std::vector<StillPick> stillPicks(const StillFrames* stills, const QString& folder, int part,
                                  double previousStart, double start, double end) {
    std::vector<StillPick> picks;
    if (!stills || folder.isEmpty()) return picks;
    for (std::size_t i = 0; i < stills->times.size(); ++i) {
        const double t = stills->times[i];
        const bool own = (part == 0 || t >= start) && t < end;
        const bool carried =
            part > 0 && t < start && t >= previousStart && start - t <= stills->tolerance + 1e-9;
        if (!own && !carried) continue;
        picks.push_back(
            {i, t - start, carried,
             QDir(folder).filePath(QStringLiteral("still-%1-%2.raw").arg(part).arg(i))});
    }
    return picks;
}

QString fixed(double value) {
    return QString::number(value, 'f', 9);
}

QStringList rawOutput(platform::PixelFormat format, const QString& target) {
    return {QStringLiteral("-fps_mode"),
            QStringLiteral("passthrough"),
            QStringLiteral("-f"),
            QStringLiteral("rawvideo"),
            QStringLiteral("-pix_fmt"),
            pixFmt(format),
            target};
}

// The grid's frames on standard output and, with picks, each pick's frame in
// its own file: the decoded picture split between the grid's filter and one
// select per pick, so a frame two picks share is written for both.
QStringList gridReadArguments(const QString& path, const QStringList& inputOptions,
                              const QString& filter, platform::PixelFormat format,
                              const std::vector<StillPick>& picks = {},
                              const StillFrames* stills = nullptr,
                              std::pair<int, int> stillSize = {}) {
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-nostdin")};
    if (picks.empty() || !stills) {
        arguments << inputOptions << QStringLiteral("-i") << path << QStringLiteral("-map")
                  << QStringLiteral("0:v:0") << QStringLiteral("-vf") << filter
                  << rawOutput(format, QStringLiteral("pipe:1"));
        return arguments;
    }
    QString graph = QStringLiteral("[0:v:0]split=%1[grid]").arg(picks.size() + 1);
    for (std::size_t k = 0; k < picks.size(); ++k) graph += QStringLiteral("[s%1]").arg(k);
    graph += QStringLiteral(";[grid]%1[gridout]").arg(filter);
    // A frame within a microsecond of its time is at it (the seek's own
    // cut rounds the time to the stream's ticks).
    for (std::size_t k = 0; k < picks.size(); ++k) {
        graph += QStringLiteral(";[s%1]select='gte(t,%2)*lte(t,%3)*eq(selected_n,0)',%4[still%1]")
                     .arg(k)
                     .arg(fixed(picks[k].from - 1e-6))
                     .arg(fixed(picks[k].from + stills->tolerance + 1e-6))
                     .arg(scaleFilter(stillSize.first, stillSize.second, stills->format));
    }
    arguments << QStringLiteral("-y") << inputOptions << QStringLiteral("-i") << path
              << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map")
              << QStringLiteral("[gridout]") << rawOutput(format, QStringLiteral("pipe:1"));
    for (std::size_t k = 0; k < picks.size(); ++k) {
        arguments << QStringLiteral("-map") << QStringLiteral("[still%1]").arg(k)
                  << rawOutput(stills->format, QStringLiteral("file:") + picks[k].file);
    }
    return arguments;
}

// The frames the picks' files hold, each removed once read; a file without a
// whole frame gives none.
void collectStills(const std::vector<StillPick>& picks, const StillFrames& stills,
                   std::pair<int, int> size, std::vector<std::optional<platform::ImageFrame>>& own,
                   std::vector<std::optional<platform::ImageFrame>>& carried) {
    for (const StillPick& pick : picks) {
        QFile file(pick.file);
        platform::ImageFrame frame;
        frame.width = size.first;
        frame.height = size.second;
        frame.format = stills.format;
        const auto bytes = qint64(frame.byteCount());
        if (file.open(QIODevice::ReadOnly) && file.size() >= bytes) {
            frame.pixels.resize(std::size_t(bytes));
            if (file.read(reinterpret_cast<char*>(frame.pixels.data()), bytes) == bytes)
                (pick.carried ? carried : own)[pick.index] = std::move(frame);
        }
        file.close();
        file.remove();
    }
}

// The scratch folder the stills are written to, private to this read and
// removed with it; none when there are no stills or it cannot be made (the
// read then gives none).
std::unique_ptr<QTemporaryDir> stillFolder(const StillFrames* stills) {
    if (!stills || stills->times.empty()) return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(
        QDir(media::tempDirectory()).filePath(QStringLiteral("scan-stills-XXXXXX")));
    if (!folder->isValid()) {
        qCWarning(lcAnalysis) << "[Scan] no scratch folder for the sampled frames:"
                              << folder->errorString();
        if (core::DiskSpace::saysDiskFull(folder->errorString())) {
            throw AnalysisError(media::FFmpegFailure::sentence(
                folder->errorString(), QStringLiteral("Reading the video's frames"), {}));
        }
        return nullptr;
    }
    return folder;
}

// A still of its own stretch wins over the next stretch's first frame.
void settleStills(StillFrames& stills, std::vector<std::optional<platform::ImageFrame>>& own,
                  std::vector<std::optional<platform::ImageFrame>>& carried) {
    stills.frames.assign(stills.times.size(), std::nullopt);
    for (std::size_t i = 0; i < stills.times.size(); ++i)
        stills.frames[i] = own[i] ? std::move(own[i]) : std::move(carried[i]);
}

// The key frames at or before each of `times` (seconds): one packet read
// after a seek to each, the seek landing on the key frame a decoder seeking
// there starts from. Empty when the probe fails; the times it could not
// place are left out.
std::vector<double> keyFramesBefore(const QString& path, const std::vector<double>& times,
                                    const core::CancellationToken& token) {
    QStringList intervals;
    for (const double t : times) intervals << number(t) + QStringLiteral("%+#1");
    QByteArray out;
    const auto result = run(
        QStringLiteral("Finding the video's key frames"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
         QStringLiteral("v:0"), QStringLiteral("-read_intervals"), intervals.join(QLatin1Char(',')),
         QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time,flags"),
         QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
        [&](const QByteArray& chunk) { out += chunk; }, token, media::MediaTool::ffprobe);
    std::vector<double> keys;
    if (!result.succeeded()) return keys;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        bool ok = false;
        const double time = fields.value(0).toDouble(&ok);
        if (ok && fields.size() > 1 && fields[1].startsWith('K')) keys.push_back(time);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A read that gave nothing: the user reads the sentence for its cause in our
// words, the log keeps ffmpeg's.
AnalysisError undecodable(const QString& activity, const QString& path,
                          const QByteArray& standardError) {
    const QString log = QString::fromUtf8(standardError).trimmed();
    qCWarning(lcAnalysis).noquote() << "[Scan]" << activity << "gave nothing:" << log;
    media::FFmpegFailure::RunFiles files;
    files.inputs << path;
    return AnalysisError(media::FFmpegFailure::sentence(log, activity, files));
}

// A read whose sampled frames could not be written for want of room: the
// scans would go on with frames missing and the run find fewer clips, so it
// stops with the sentence for a full disk (ffmpeg may still end with 0). The
// stills' files are still there, so the nearly full folder is named.
void throwIfDiskFull(const QString& activity, const QString& path,
                     const QByteArray& standardError) {
    const QString log = QString::fromUtf8(standardError).trimmed();
    if (!media::FFmpegFailure::saysDiskFull(log)) return;
    qCWarning(lcAnalysis).noquote() << "[Scan]" << activity << "ran out of disk space:" << log;
    media::FFmpegFailure::RunFiles files;
    files.inputs << path;
    throw AnalysisError(media::FFmpegFailure::sentence(log, activity, files));
}

// The picture scans look at frames at most 256 px wide, and the motion
// measure needs 12 px on each side of them: a picture below 16 px on a side,
// or more than 16 times as wide as tall (or tall as wide), leaves too little.
constexpr int kMinPictureSide = 16;
constexpr int kMaxPictureAspect = 16;

void requirePicture(const MediaInfo& info) {
    if (!info.hasVideo || info.width <= 0 || info.height <= 0) {
        throw AnalysisError(QStringLiteral("The file has no picture to analyse."));
    }
    const int shorter = std::min(info.width, info.height);
    const int longer = std::max(info.width, info.height);
    if (shorter < kMinPictureSide || longer > shorter * kMaxPictureAspect) {
        qCWarning(lcAnalysis) << "[Scan] picture of" << info.width << "x" << info.height
                              << "is too small to analyse";
        throw AnalysisError(QStringLiteral("The picture of this video (%1 × %2 pixels) is too "
                                           "small or too narrow to analyse; choose a video "
                                           "with a larger picture.")
                                .arg(info.width)
                                .arg(info.height));
    }
}

// The first picture of the file, scaled and converted, read from its start
// without a seek (a seek in a Matroska file whose picture is one frame finds
// none) and without the grid's frame-rate filter (which gives nothing for a
// single frame); nothing when there is none.
std::optional<platform::ImageFrame> firstPicture(const QString& path, int width, int height,
                                                 platform::PixelFormat format,
                                                 const core::CancellationToken& token) {
    std::optional<platform::ImageFrame> picture;
    platform::FrameAssembler assembler(width, height, format,
                                       [&](const platform::ImageFrame& frame) {
                                           if (!picture) picture = frame;
                                       });
    run(
        QStringLiteral("Reading the video's picture"),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-nostdin"), QStringLiteral("-threads"), QStringLiteral("1"),
         QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
         QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
         scaleFilter(width, height, format), QStringLiteral("-f"), QStringLiteral("rawvideo"),
         QStringLiteral("-pix_fmt"), pixFmt(format), QStringLiteral("pipe:1")},
        [&](const QByteArray& chunk) { assembler.feed(chunk); }, token);
    return picture;
}

// A file whose picture is one still (a song with its cover, a talk over one
// slide; or a read of the grid that gave no frame at all) is that still at
// every time of the grid and for every sampled time below its length, as a
// player shows it: the grid's filter gives it once at most. Returns the
// frames given, 0 when the file has no picture to read.
int holdStill(const QString& path, const MediaInfo& info, const FrameRequest& request,
              const std::function<void(int, double, const platform::ImageFrame&)>& onFrame,
              const core::CancellationToken& token, StillFrames* stills) {
    const auto [width, height] =
        scaledFrameSize(info.width, info.height, request.maxWidth, request.maxHeight);
    const auto picture = firstPicture(path, width, height, request.format, token);
    if (!picture) return 0;
    std::vector<double> times = gridTimesBelow(request.grid, info.duration);
    if (times.empty()) times.push_back(0.0);
    qCInfo(lcAnalysis).noquote()
        << QStringLiteral("[Scan] the picture is one still, held for %1 frame(s) of the grid")
               .arg(times.size());
    for (std::size_t j = 0; j < times.size(); ++j) onFrame(int(j), times[j], *picture);
    if (stills) {
        stills->frames.assign(stills->times.size(), std::nullopt);
        const auto [w, h] =
            scaledFrameSize(info.width, info.height, stills->maxWidth, stills->maxHeight);
        const auto still = firstPicture(path, w, h, stills->format, token);
        for (std::size_t i = 0; still && i < stills->times.size(); ++i) {
            if (stills->times[i] < info.duration || info.duration <= 0.0) stills->frames[i] = still;
        }
    }
    return int(times.size());
}

}  // namespace

MediaInfo probeMedia(const QString& path, const core::CancellationToken& token) {
    media::MediaInfo probed;
    try {
        probed = media::probeMedia(path, token);
    } catch (const media::FFmpegError& error) {
        if (error.kind() == media::FFmpegError::Kind::binaryNotFound) {
            throw AnalysisError(
                QStringLiteral("ffprobe was not found, so the video cannot be analysed."));
        }
        // The sentence is the media engine's own; ffprobe's words went to the log.
        throw AnalysisError(error.userMessage());
    }
    MediaInfo info;
    info.duration = probed.duration;
    info.hasAudio = probed.hasAudio;
    info.hasVideo = probed.hasVideo;
    if (probed.hasVideo) {
        const media::VideoSize shown = probed.displaySize();
        info.width = shown.width;
        info.height = shown.height;
    }
    return info;
}

double FrameGrid::timeOfKept(int keptIndex) const {
    const int keep = std::max(1, keepPerPeriod);
    const int per = std::max(keep, period);
    const int n = (keptIndex / keep) * per + keptIndex % keep;
    return double(n) / fps;
}

std::pair<int, int> scaledFrameSize(int width, int height, int maxWidth, int maxHeight) {
    if (width <= 0 || height <= 0) return {0, 0};
    double scale = 1.0;
    if (maxWidth > 0 && width > maxWidth) scale = std::min(scale, double(maxWidth) / width);
    if (maxHeight > 0 && height > maxHeight) scale = std::min(scale, double(maxHeight) / height);
    auto even = [](double v) { return std::max(2, int(std::lround(v / 2.0)) * 2); };
    return {even(width * scale), even(height * scale)};
}

bool StillFrames::complete() const {
    return frames.size() == times.size() &&
           std::all_of(frames.begin(), frames.end(), [](const auto& f) { return f.has_value(); });
}

int readFrames(const QString& path, const MediaInfo& info, const FrameRequest& request,
               const std::function<void(int, double, const platform::ImageFrame&)>& onFrame,
               const core::CancellationToken& token, StillFrames* stills) {
    requirePicture(info);
    if (media::probeIsStillPicture(path)) {
        if (const int held = holdStill(path, info, request, onFrame, token, stills)) return held;
    }
    if (stills) stills->frames.assign(stills->times.size(), std::nullopt);
    const auto [width, height] =
        scaledFrameSize(info.width, info.height, request.maxWidth, request.maxHeight);
    int count = 0;
    platform::FrameAssembler assembler(width, height, request.format,
                                       [&](const platform::ImageFrame& frame) {
                                           onFrame(count, request.grid.timeOfKept(count), frame);
                                           ++count;
                                       });
    const auto folder = stillFolder(stills);
    const auto picks = stillPicks(stills, folder ? folder->path() : QString(), 0, 0.0, 0.0,
                                  std::numeric_limits<double>::infinity());
    const auto stillSize =
        stills ? scaledFrameSize(info.width, info.height, stills->maxWidth, stills->maxHeight)
               : std::pair<int, int>{};
    const auto result = run(
        QStringLiteral("Reading the video's frames"),
        gridReadArguments(path, {}, gridFilter(request, width, height), request.format, picks,
                          stills, stillSize),
        [&](const QByteArray& chunk) { assembler.feed(chunk); }, token);
    throwIfDiskFull(QStringLiteral("Reading the video's frames"), path, result.standardError);
    if (stills) {
        std::vector<std::optional<platform::ImageFrame>> own(stills->times.size());
        std::vector<std::optional<platform::ImageFrame>> carried(stills->times.size());
        collectStills(picks, *stills, stillSize, own, carried);
        settleStills(*stills, own, carried);
    }
    if (count == 0) {
        if (const int held = holdStill(path, info, request, onFrame, token, stills)) return held;
    }
    if (!result.succeeded()) {
        if (count == 0)
            throw undecodable(QStringLiteral("Reading the video's frames"), path,
                              result.standardError);
        qCWarning(lcAnalysis) << "[Scan] decoding stopped early after" << count
                              << "frames:" << lastLine(result.standardError);
    }
    return count;
}

FrameParts framePartsFor(double duration, int cores) {
    FrameParts parts;
    if (!(duration > 0.0) || cores <= 1) return parts;
    parts.seconds = std::max(kShortestFrameStretchSeconds, duration / cores);
    parts.decoders = cores;
    return parts;
}

int readFramesInParts(const QString& path, const MediaInfo& info, const FrameRequest& request,
                      const FrameParts& parts,
                      const std::function<void(int, double, const platform::ImageFrame&)>& onFrame,
                      const core::CancellationToken& token, StillFrames* stills) {
    requirePicture(info);
    if (media::probeIsStillPicture(path)) {
        if (const int held = holdStill(path, info, request, onFrame, token, stills)) return held;
    }
    const FrameGrid& grid = request.grid;
    if (!(grid.fps > 0.0) || parts.decoders <= 1 || !(parts.seconds > 0.0))
        return readFrames(path, info, request, onFrame, token, stills);
    // A stretch is whole periods of the grid long, so the frames each keeps
    // line up with the kept frames of one read from the start.
    const int framesPerPeriod = std::max(std::max(1, grid.keepPerPeriod), grid.period);
    const int keptPerPeriod =
        selectsWithinPeriod(grid) ? std::max(1, grid.keepPerPeriod) : framesPerPeriod;
    const double periodSeconds = framesPerPeriod / grid.fps;
    const int periodsPerPart = std::max(1, int(std::ceil(parts.seconds / periodSeconds - 1e-9)));
    const int partCount =
        info.duration > 0.0
            ? int(std::ceil(info.duration / (periodsPerPart * periodSeconds) - 1e-9))
            : 1;
    const int decoders = std::min(parts.decoders, partCount);
    if (decoders <= 1) return readFrames(path, info, request, onFrame, token, stills);

    // Where each stretch starts, in periods; the last runs to the end.
    std::vector<int> starts(static_cast<std::size_t>(partCount));
    for (int part = 0; part < partCount; ++part) starts[std::size_t(part)] = part * periodsPerPart;
    if (parts.startAtKeyFrames) {
        // A decoder seeking into a stretch starts at the key frame before it
        // and decodes up to the stretch for nothing: a stretch that starts on
        // the first period past a key frame wastes at most one period.
        std::vector<double> planned;
        for (int part = 1; part < partCount; ++part)
            planned.push_back(starts[std::size_t(part)] * periodSeconds);
        const std::vector<double> keys = keyFramesBefore(path, planned, token);
        for (int part = 1; part < partCount; ++part) {
            const double at = starts[std::size_t(part)] * periodSeconds;
            const auto after = std::upper_bound(keys.begin(), keys.end(), at + 1e-6);
            if (after == keys.begin()) continue;
            const int snapped = int(std::ceil(*std::prev(after) / periodSeconds - 1e-6));
            if (snapped > starts[std::size_t(part - 1)] && snapped <= starts[std::size_t(part)])
                starts[std::size_t(part)] = snapped;
        }
    }

    const auto [width, height] =
        scaledFrameSize(info.width, info.height, request.maxWidth, request.maxHeight);
    const QString filter = gridFilter(request, width, height);
    if (stills) stills->frames.assign(stills->times.size(), std::nullopt);
    const auto folder = stillFolder(stills);
    const auto stillSize =
        stills ? scaledFrameSize(info.width, info.height, stills->maxWidth, stills->maxHeight)
               : std::pair<int, int>{};
    // Each time is its own stretch's or the next one's: no two decoders
    // write the same entry.
    const std::size_t stillCount = stills ? stills->times.size() : 0;
    std::vector<std::optional<platform::ImageFrame>> ownStills(stillCount);
    std::vector<std::optional<platform::ImageFrame>> carriedStills(stillCount);
    std::vector<char> unsettled(stillCount, 0);  // times whose own stretch failed
    // A decoder that fails for good (not the stretch's picture: the tool
    // itself) stops the others; the first such failure is the read's.
    const core::CancellationToken stop = token.child();
    std::mutex mutex;
    std::exception_ptr failure;
    std::atomic<int> next{0};
    std::atomic<int> delivered{0};
    QStringList stoppedEarly;
    QByteArray firstError;

    auto readPart = [&](int part) {
        const int first = starts[std::size_t(part)];
        const bool last = part + 1 == partCount;
        const int periods = last ? 0 : starts[std::size_t(part + 1)] - first;
        const int offset = first * keptPerPeriod;
        const int keptPerPart = last ? std::numeric_limits<int>::max() : periods * keptPerPeriod;
        int local = 0;
        platform::FrameAssembler assembler(width, height, request.format,
                                           [&](const platform::ImageFrame& frame) {
                                               // The decoder's last frame of a stretch may
                                               // be the next stretch's first.
                                               if (local < keptPerPart) {
                                                   const int index = offset + local;
                                                   onFrame(index, grid.timeOfKept(index), frame);
                                                   ++delivered;
                                               }
                                               ++local;
                                           });
        QStringList input = seekOnOneThread(first * periodSeconds);
        if (!last) input << QStringLiteral("-t") << number(periods * periodSeconds);
        const auto picks = stillPicks(
            stills, folder ? folder->path() : QString(), part,
            part > 0 ? starts[std::size_t(part - 1)] * periodSeconds : 0.0, first * periodSeconds,
            last ? std::numeric_limits<double>::infinity()
                 : starts[std::size_t(part + 1)] * periodSeconds);
        const auto result = run(
            QStringLiteral("Reading the video's frames"),
            gridReadArguments(path, input, filter, request.format, picks, stills, stillSize),
            [&](const QByteArray& chunk) { assembler.feed(chunk); }, stop);
        throwIfDiskFull(QStringLiteral("Reading the video's frames"), path, result.standardError);
        if (stills && result.succeeded()) {
            collectStills(picks, *stills, stillSize, ownStills, carriedStills);
        } else if (stills) {
            // A decoder that failed may have had the frame of one of its
            // times but not written it whole: the next stretch's first frame
            // would then stand in for it wrongly.
            for (const StillPick& pick : picks)
                if (!pick.carried) unsettled[pick.index] = 1;
        }
        if (!result.succeeded()) {
            std::lock_guard lock(mutex);
            if (firstError.isEmpty()) firstError = result.standardError;
            stoppedEarly << QStringLiteral("stretch %1 after %2 frames: %3")
                                .arg(part)
                                .arg(std::min(local, keptPerPart))
                                .arg(lastLine(result.standardError));
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(decoders));
    for (int d = 0; d < decoders; ++d) {
        threads.emplace_back([&] {
            for (int part = next++; part < partCount; part = next++) {
                try {
                    readPart(part);
                } catch (...) {
                    {
                        std::lock_guard lock(mutex);
                        if (!failure) failure = std::current_exception();
                    }
                    stop.cancel();
                    return;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    token.throwIfCancelled();
    if (failure) std::rethrow_exception(failure);
    if (stills) {
        for (std::size_t i = 0; i < stillCount; ++i)
            if (unsettled[i]) carriedStills[i].reset();
        settleStills(*stills, ownStills, carriedStills);
    }
    if (delivered == 0) {
        if (const int held = holdStill(path, info, request, onFrame, token, stills)) return held;
    }
    if (delivered == 0 && !stoppedEarly.empty())
        throw undecodable(QStringLiteral("Reading the video's frames"), path, firstError);
    for (const auto& line : stoppedEarly)
        qCWarning(lcAnalysis) << "[Scan] decoding stopped early," << line;
    return delivered;
}

std::optional<platform::ImageFrame> grabFrame(const QString& path, const MediaInfo& info,
                                              double time, int maxWidth, int maxHeight,
                                              platform::PixelFormat format,
                                              const core::CancellationToken& token) {
    if (!info.hasVideo || info.width <= 0 || info.height <= 0) return std::nullopt;
    const auto [width, height] = scaledFrameSize(info.width, info.height, maxWidth, maxHeight);
    std::optional<platform::ImageFrame> grabbed;
    platform::FrameAssembler assembler(width, height, format,
                                       [&](const platform::ImageFrame& frame) {
                                           if (!grabbed) grabbed = frame;
                                       });
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-nostdin")};
    arguments << seekOnOneThread(time) << QStringLiteral("-i") << path << QStringLiteral("-map")
              << QStringLiteral("0:v:0") << QStringLiteral("-frames:v") << QStringLiteral("1")
              << QStringLiteral("-vf") << scaleFilter(width, height, format) << QStringLiteral("-f")
              << QStringLiteral("rawvideo") << QStringLiteral("-pix_fmt") << pixFmt(format)
              << QStringLiteral("pipe:1");
    run(
        QStringLiteral("Reading a frame of the video"), arguments,
        [&](const QByteArray& chunk) { assembler.feed(chunk); }, token);
    return grabbed;
}

std::vector<platform::ImageFrame> grabFrames(const QString& path, const MediaInfo& info,
                                             const std::vector<double>& times, int maxWidth,
                                             int maxHeight, platform::PixelFormat format,
                                             const core::CancellationToken& token) {
    std::vector<platform::ImageFrame> frames;
    if (!info.hasVideo || info.width <= 0 || info.height <= 0 || times.empty()) return frames;
    const auto [width, height] = scaledFrameSize(info.width, info.height, maxWidth, maxHeight);
    // A still: no seek finds its one frame but the one at its start.
    const auto holdFirst = [&] {
        if (const auto still = firstPicture(path, width, height, format, token)) {
            for (const double t : times)
                if (t < info.duration || info.duration <= 0.0) frames.push_back(*still);
        }
    };
    if (media::probeIsStillPicture(path)) {
        holdFirst();
        if (!frames.empty()) return frames;
    }
    platform::FrameAssembler assembler(
        width, height, format, [&](const platform::ImageFrame& frame) { frames.push_back(frame); });
    // One input per time, each seeked on its own; every input gives its first
    // frame and the pieces are joined into one stream of frames. The inputs
    // are decoded one after another, each on one thread: with a decoder's own
    // threads, started for every input, the ten frames of the face sample
    // took about twice the processor time, and a second less only where
    // nothing ran beside them.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-nostdin")};
    QString graph;
    QString joined;
    for (std::size_t i = 0; i < times.size(); ++i) {
        arguments << seekOnOneThread(times[i]) << QStringLiteral("-i") << path;
        graph += QStringLiteral("[%1:v:0]trim=end_frame=1,setpts=PTS-STARTPTS,%2[f%1];")
                     .arg(i)
                     .arg(scaleFilter(width, height, format));
        joined += QStringLiteral("[f%1]").arg(i);
    }
    graph += joined + QStringLiteral("concat=n=%1:v=1:a=0[out]").arg(times.size());
    arguments << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map")
              << QStringLiteral("[out]") << QStringLiteral("-fps_mode")
              << QStringLiteral("passthrough") << QStringLiteral("-f") << QStringLiteral("rawvideo")
              << QStringLiteral("-pix_fmt") << pixFmt(format) << QStringLiteral("pipe:1");
    const auto result = run(
        QStringLiteral("Reading frames of the video"), arguments,
        [&](const QByteArray& chunk) { assembler.feed(chunk); }, token);
    if (frames.empty()) {
        holdFirst();
        if (!frames.empty()) return frames;
    }
    if (!result.succeeded() && frames.empty())
        throw undecodable(QStringLiteral("Reading frames of the video"), path,
                          result.standardError);
    return frames;
}

void streamPcm(const QString& path, int sampleRate,
               const std::function<void(const float*, std::size_t)>& onSamples,
               const core::CancellationToken& token) {
    QByteArray carry;
    std::vector<float> buffer;
    auto deliver = [&](const QByteArray& chunk) {
        carry.append(chunk);
        const std::size_t count = std::size_t(carry.size()) / sizeof(float);
        if (count == 0) return;
        buffer.resize(count);
        std::memcpy(buffer.data(), carry.constData(), count * sizeof(float));
        carry.remove(0, qsizetype(count * sizeof(float)));
        onSamples(buffer.data(), count);
    };
    const QStringList arguments{QStringLiteral("-hide_banner"),
                                QStringLiteral("-loglevel"),
                                QStringLiteral("error"),
                                QStringLiteral("-nostdin"),
                                QStringLiteral("-i"),
                                path,
                                QStringLiteral("-map"),
                                media::soundTrack() + QLatin1Char('?'),
                                QStringLiteral("-vn"),
                                QStringLiteral("-sn"),
                                QStringLiteral("-dn"),
                                QStringLiteral("-ac"),
                                QStringLiteral("1"),
                                QStringLiteral("-ar"),
                                QString::number(sampleRate),
                                QStringLiteral("-f"),
                                QStringLiteral("f32le"),
                                QStringLiteral("pipe:1")};
    const auto result = run(QStringLiteral("Reading the sound"), arguments, deliver, token);
    if (!result.succeeded()) {
        const QString reason = lastLine(result.standardError);
        // A file without a sound stream leaves ffmpeg with nothing to write.
        if (reason.contains(QLatin1String("does not contain any stream"))) return;
        throw undecodable(QStringLiteral("Reading the sound"), path, result.standardError);
    }
}

std::vector<float> readPcm(const QString& path, int sampleRate,
                           const core::CancellationToken& token, double expectedSeconds) {
    // A buffer left to double when the sound runs a few samples past the
    // file's length would hold twice the sound, and the copy beside it.
    const auto second = std::size_t(std::max(1, sampleRate));
    std::vector<float> samples;
    if (expectedSeconds > 0.0)
        samples.reserve(std::size_t(std::ceil(expectedSeconds + 1.0)) * second);
    streamPcm(
        path, sampleRate,
        [&](const float* data, std::size_t count) {
            if (expectedSeconds > 0.0 && samples.size() + count > samples.capacity())
                samples.reserve(samples.size() + count + std::max(5 * second, samples.size() / 8));
            samples.insert(samples.end(), data, data + count);
        },
        token);
    return samples;
}

std::vector<double> evenlySpacedTimes(double duration, int count) {
    std::vector<double> times;
    if (count <= 0) return times;
    times.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) times.push_back(duration / count * i);
    return times;
}

std::vector<std::optional<int>> matchRequestsToGrid(const std::vector<double>& requested,
                                                    const std::vector<double>& gridTimes,
                                                    double tolerance) {
    std::vector<std::optional<int>> matches;
    matches.reserve(requested.size());
    for (double time : requested) {
        const auto it = std::lower_bound(gridTimes.begin(), gridTimes.end(), time);
        std::optional<int> best;
        double bestDistance = 0.0;
        // On equal distances the earlier frame wins.
        for (auto candidate : {it == gridTimes.begin() ? gridTimes.end() : std::prev(it), it}) {
            if (candidate == gridTimes.end()) continue;
            const double distance = std::abs(*candidate - time);
            if (distance > tolerance + 1e-9) continue;
            if (!best || distance < bestDistance) {
                best = int(candidate - gridTimes.begin());
                bestDistance = distance;
            }
        }
        matches.push_back(best);
    }
    return matches;
}

std::vector<double> gridTimesBelow(const FrameGrid& grid, double duration) {
    std::vector<double> times;
    for (int j = 0;; ++j) {
        const double t = grid.timeOfKept(j);
        if (t >= duration - 1e-9) break;
        times.push_back(t);
    }
    return times;
}

}  // namespace vantorel::analysis
