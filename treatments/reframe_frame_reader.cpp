#include "treatments/reframe_frame_reader.h"

#include "core/number_format.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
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

// One decoding run from `seek`, keeping the frames `select` picks, at most `count`.
void runSelection(const ReframeSource& source, double seek, const QString& select, int count,
                  double decodeSeconds,
                  const std::function<void(int, const platform::ImageFrame&)>& onFrame,
                  const core::CancellationToken& token) {
    const auto [width, height] = analysisSize(source);
    int delivered = 0;
    platform::FrameAssembler collector(width, height, platform::PixelFormat::Bgr24,
                                       [&](const platform::ImageFrame& frame) {
                                           if (delivered < count) onFrame(delivered, frame);
                                           ++delivered;
                                       });
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-nostdin")};
    if (seek > 0.0) arguments << QStringLiteral("-ss") << core::fixed(seek, 6);
    arguments << QStringLiteral("-t") << core::fixed(decodeSeconds, 6) << QStringLiteral("-i")
              << source.path << QStringLiteral("-map") << QStringLiteral("0:v:0")
              << QStringLiteral("-vf")
              << QStringLiteral("select='%1',scale=%2:%3:flags=area,format=bgr24")
                     .arg(select)
                     .arg(width)
                     .arg(height)
              << QStringLiteral("-frames:v") << QString::number(count)
              << QStringLiteral("-fps_mode") << QStringLiteral("passthrough")
              << QStringLiteral("-f") << QStringLiteral("rawvideo") << QStringLiteral("pipe:1");
    media::ToolRun run;
    run.purpose = {QStringLiteral("Reading frames for reframing"), {}};
    run.arguments = arguments;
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

}  // namespace

std::optional<ReframeSource> openReframeSource(const QString& path,
                                               const core::CancellationToken& token) {
    try {
        const media::MediaInfo info = media::probeMedia(path, token);
        const media::VideoSize shown = info.displaySize();
        if (!info.hasVideo || shown.width <= 0 || shown.height <= 0) {
            qCWarning(lcReframe) << "[Reframe] the source has no picture to frame:" << path;
            return std::nullopt;
        }
        return ReframeSource{path, shown.width, shown.height, info.frameRate};
    } catch (const media::FFmpegError& error) {
        qCWarning(lcReframe) << "[Reframe] the source could not be read:" << error.userMessage();
        return std::nullopt;
    }
}

QString frameSelectExpression(const std::vector<double>& offsets) {
    QStringList terms;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const QString at = core::fixed(std::max(offsets[i], 0.0), 6);
        terms << (i == 0 ? QStringLiteral("gte(t,%1)*isnan(prev_selected_t)").arg(at)
                         : QStringLiteral("gte(t,%1)*lt(prev_selected_t,%1)").arg(at));
    }
    return terms.join(QLatin1Char('+'));
}

void readFramesAt(const ReframeSource& source, const std::vector<double>& times,
                  const std::function<void(int, const platform::ImageFrame&)>& onFrame,
                  const core::CancellationToken& token) {
    if (times.empty()) return;
    const double interval = source.frameRate > 0.0 ? 1.0 / source.frameRate : 0.1;
    bool apart = true;
    for (size_t i = 1; i < times.size(); ++i) {
        if (!(times[i] - times[i - 1] >= kMinFramesBetweenTimes * interval)) apart = false;
    }
    if (!apart) {
        for (size_t i = 0; i < times.size(); ++i) {
            runSelection(
                source, times[i], frameSelectExpression({0.0}), 1, 1.0,
                [&](int, const platform::ImageFrame& frame) { onFrame(int(i), frame); }, token);
        }
        return;
    }
    const double seek = std::max(times.front(), 0.0);
    std::vector<double> offsets;
    for (double t : times) offsets.push_back(t - seek);
    runSelection(source, seek, frameSelectExpression(offsets), int(times.size()),
                 offsets.back() + 1.0, onFrame, token);
}

}  // namespace vantorel::treatments
