#include "treatments/reframe_frame_reader.h"

#include "analysis/analysis_error.h"
#include "treatments/reframe_logging.h"

#include <cmath>

namespace vantorel::treatments {

double ReframeSource::aspect() const {
    if (info.width <= 0 || info.height <= 0) return 16.0 / 9.0;
    return double(info.width) / double(info.height);
}

std::optional<ReframeSource> openReframeSource(const QString& path,
                                               const core::CancellationToken& token) {
    try {
        ReframeSource source{path, analysis::probeMedia(path, token)};
        if (!source.info.hasVideo || source.info.width <= 0 || source.info.height <= 0) {
            qCWarning(lcReframe) << "[Reframe] the source has no picture to frame:" << path;
            return std::nullopt;
        }
        return source;
    } catch (const analysis::AnalysisError& error) {
        qCWarning(lcReframe) << "[Reframe] the source could not be read:" << error.userMessage();
        return std::nullopt;
    }
}

void readEvenlySpacedFrames(const ReframeSource& source, double start, double spacing, int count,
                            const std::function<void(int, const platform::ImageFrame&)>& onFrame,
                            const core::CancellationToken& token) {
    if (count <= 0) return;
    start = std::isfinite(start) ? std::max(start, 0.0) : 0.0;
    try {
        if (count == 1 || !(spacing > 0.0)) {
            for (int i = 0; i < count; ++i) {
                const auto frame = analysis::grabFrame(
                    source.path, source.info, start + i * std::max(spacing, 0.0),
                    kReframeFrameWidth, 0, platform::PixelFormat::Bgr24, token);
                if (frame) onFrame(i, *frame);
            }
            return;
        }
        // ffmpeg's fps filter at one frame per spacing shows, as its n-th
        // frame, the picture at start + n × spacing.
        analysis::FrameRequest request;
        request.grid.fps = 1.0 / spacing;
        request.maxWidth = kReframeFrameWidth;
        request.startTime = start;
        request.maxFrames = count;
        analysis::readFrames(
            source.path, source.info, request,
            [&](int index, double, const platform::ImageFrame& frame) {
                if (index < count) onFrame(index, frame);
            },
            token);
    } catch (const analysis::AnalysisError& error) {
        qCWarning(lcReframe) << "[Reframe] frames could not be read:" << error.userMessage();
    }
}

}  // namespace vantorel::treatments
