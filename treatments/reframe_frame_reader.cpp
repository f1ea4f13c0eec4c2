#include "treatments/reframe_frame_reader.h"

#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/held_picture.h"
#include "media/media_probes.h"
#include "platform/frame_assembler.h"
#include "treatments/reframe_logging.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantorel::treatments {

namespace {

std::pair<int, int> analysisSize(const ReframeSource& source) {
    const double scale =
        source.width > kReframeFrameWidth ? double(kReframeFrameWidth) / double(source.width) : 1.0;
    const auto even = [](double v) { return std::max(2, int(std::lround(v / 2.0)) * 2); };
    return {even(source.width * scale), even(source.height * scale)};
}

// Ticks this close to a whole number are that number: a time given to the
// microsecond lands on its own tick, not the one before.
constexpr double kTickRounding = 1e-6;

// The picture held as every export holds it, up to a second past the last
// time: a picture that ended before its sound shows its last frame there, a
// time past the source none.
media::HeldPicture readPlan(const ReframeSource& source, const std::vector<double>& times) {
    const double last = times.empty() ? 0.0 : std::max(times.back(), 0.0);
    return media::planHeldPicture(source.info, last + 1.0, 0.0);
}

}  // namespace

HeldFrameReads heldFrameReads(const std::vector<double>& times, double rate) {
    HeldFrameReads reads;
    reads.rate = rate > 0.0 && std::isfinite(rate) ? rate : 30.0;
    if (times.empty()) return reads;
    const double first = std::max(times.front(), 0.0);
    reads.seek = media::heldPictureSeek(first).isEmpty() ? 0.0 : first;
    for (const double t : times) {
        const int tick = std::max(
            0, int(std::floor((std::max(t, 0.0) - reads.seek) * reads.rate + kTickRounding)));
        if (reads.ticks.empty() || reads.ticks.back() < tick) reads.ticks.push_back(tick);
        reads.tickOf.push_back(int(reads.ticks.size()) - 1);
    }
    return reads;
}

QString tickSelectExpression(const std::vector<int>& ticks) {
    QStringList terms;
    for (const int tick : ticks) terms << QStringLiteral("eq(n,%1)").arg(tick);
    return terms.join(QLatin1Char('+'));
}

QStringList frameReadArguments(const ReframeSource& source, const std::vector<double>& times) {
    const auto [width, height] = analysisSize(source);
    const media::HeldPicture planned = readPlan(source, times);
    const HeldFrameReads reads = heldFrameReads(times, planned.rate);
    const int lastTick = reads.ticks.empty() ? 0 : reads.ticks.back();
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-nostdin")};
    // The picture as every export reads it from the first time on, ended in
    // the graph at the last tick wanted: past it a held picture would go on
    // giving ticks that nothing takes.
    arguments << media::heldPictureSeek(reads.seek) << QStringLiteral("-i") << source.path
              << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-vf")
              << QStringLiteral("%1,select='%2',scale=%3:%4:flags=area,format=bgr24")
                     .arg(media::heldFramesFilters(planned, lastTick + 1))
                     .arg(tickSelectExpression(reads.ticks))
                     .arg(width)
                     .arg(height)
              << QStringLiteral("-fps_mode") << QStringLiteral("passthrough")
              << QStringLiteral("-f") << QStringLiteral("rawvideo") << QStringLiteral("pipe:1");
    return arguments;
}

std::optional<ReframeSource> openReframeSource(const QString& path,
                                               const core::CancellationToken& token) {
    try {
        const media::MediaInfo info = media::probeMedia(path, token);
        const media::VideoSize shown = info.displaySize();
        if (!info.hasVideo || shown.width <= 0 || shown.height <= 0) {
            qCWarning(lcReframe) << "[Reframe] the source has no picture to frame:" << path;
            return std::nullopt;
        }
        return ReframeSource{path, shown.width, shown.height, info.frameRate, info};
    } catch (const media::FFmpegError& error) {
        qCWarning(lcReframe) << "[Reframe] the source could not be read:" << error.userMessage();
        return std::nullopt;
    }
}

void readFramesAt(const ReframeSource& source, const std::vector<double>& times,
                  const std::function<void(int, const platform::ImageFrame&)>& onFrame,
                  const core::CancellationToken& token) {
    if (times.empty()) return;
    const HeldFrameReads reads = heldFrameReads(times, readPlan(source, times).rate);
    const auto [width, height] = analysisSize(source);
    // The frames come in the order of their ticks; each is handed on for
    // every time its tick shows.
    size_t next = 0;
    int delivered = 0;
    platform::FrameAssembler collector(
        width, height, platform::PixelFormat::Bgr24, [&](const platform::ImageFrame& frame) {
            while (next < times.size() && reads.tickOf[next] == delivered)
                onFrame(int(next++), frame);
            ++delivered;
        });
    media::ToolRun run;
    run.purpose = {QStringLiteral("Reading frames for reframing"), {}};
    run.arguments = frameReadArguments(source, times);
    run.onStdout = [&](const QByteArray& chunk) { collector.feed(chunk); };
    run.stallTimeoutMs = 120000;
    try {
        const auto result = media::runTool(media::MediaTool::ffmpeg, run, token);
        if (!result.succeeded()) {
            qCWarning(lcReframe) << "[Reframe] decoding frames stopped after" << delivered
                                 << "frames:" << QString::fromUtf8(result.standardError).trimmed();
        }
    } catch (const media::FFmpegError& error) {
        qCWarning(lcReframe) << "[Reframe] frames could not be read:" << error.userMessage();
    }
}

}  // namespace vantorel::treatments
