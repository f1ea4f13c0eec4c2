#include "editor/editor_playback_model.h"

#include "core/background_work.h"
#include "core/logging.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_logging.h"
#include "media/audio_service.h"
#include "media/media_probes.h"

#include <algorithm>

namespace vantorel::editor {

namespace {
// Values of one waveform load, whatever the stretch.
constexpr int kWaveformPeakCount = 600;
// Each side of the clip, the waveform covers the clip's own length again,
// at least this much, so that a trim handle can be dragged over drawn sound.
constexpr double kWaveformMinimumMargin = 5.0;
}  // namespace

void EditorPlaybackModel::loadWaveform() {
    const double start = draft_.startTime();
    const double end = draft_.endTime();
    const double length = std::max(end - start, 0.0);
    const double margin = std::max(length, kWaveformMinimumMargin);
    const double duration = draft_.project().duration;
    const double sourceEnd = duration > 0.0 ? duration : end + margin;
    const double from = std::max(start - margin, 0.0);
    const double to = std::max(std::min(end + margin, sourceEnd), from);
    // No waveform is drawn of a refused video.
    const std::optional<QString> video = draft_.readableVideo();
    if (!video) {
        waveformLoads_.cancel();
        waveformLoading_ = false;
        waveformPeaks_.clear();
        emit waveformChanged();
        return;
    }
    const QString path = *video;
    const core::CancellationToken editorWork = draft_.backgroundToken();
    waveformLoading_ = true;

    // A newer load (the range moved again) supersedes this one.
    waveformLoads_.run(
        [path, from, to, editorWork](const core::CancellationToken& token) -> std::vector<float> {
            if (path.isEmpty() || to <= from) return {};
            // Closing the editor stops the load too.
            const core::CancelHandlerScope link(editorWork, [token] { token.cancel(); });
            try {
                if (!media::probeMedia(path, token).hasAudio) return {};
                const QVector<float> peaks =
                    media::extractWaveformSamples(path, kWaveformPeakCount, from, to - from, token);
                return {peaks.begin(), peaks.end()};
            } catch (const std::exception& error) {
                // A silent or unreadable source simply shows no waveform.
                qCInfo(lcEditor).noquote()
                    << "[Waveform] No waveform for the clip:" << error.what();
                return {};
            }
        },
        [this, editorWork, from, to](std::vector<float> peaks) {
            if (editorWork.isCancelled()) return;
            waveformLoading_ = false;
            waveformPeaks_ = std::move(peaks);
            waveformStart_ = from;
            waveformEnd_ = to;
            emit waveformChanged();
        });
}

}  // namespace vantorel::editor
