#include "editor/clip_editor_view_model.h"

#include "core/logging.h"
#include "media/audio_service.h"
#include "media/media_probes.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>

namespace vantorel::editor {

namespace {
// Values of one waveform load, whatever the stretch.
constexpr int kWaveformPeakCount = 600;
// Each side of the clip, the waveform covers the clip's own length again,
// at least this much, so that a trim handle can be dragged over drawn sound.
constexpr double kWaveformMinimumMargin = 5.0;
}  // namespace

void ClipEditorViewModel::loadWaveform() {
    const double length = std::max(endTime_ - startTime_, 0.0);
    const double margin = std::max(length, kWaveformMinimumMargin);
    const double sourceEnd = project_.duration > 0.0 ? project_.duration : endTime_ + margin;
    const double from = std::max(startTime_ - margin, 0.0);
    const double to = std::max(std::min(endTime_ + margin, sourceEnd), from);
    const QString path = project_.playbackSourcePath();
    const quint64 generation = ++waveformGeneration_;
    const core::CancellationToken token = backgroundWork_;
    waveformLoading_ = true;

    auto* watcher = new QFutureWatcher<std::vector<float>>(this);
    connect(watcher, &QFutureWatcher<std::vector<float>>::finished, this,
            [this, watcher, generation, token, from, to] {
                std::vector<float> peaks = watcher->result();
                watcher->deleteLater();
                if (token.isCancelled() || generation != waveformGeneration_) return;
                waveformLoading_ = false;
                waveformPeaks_ = std::move(peaks);
                waveformStart_ = from;
                waveformEnd_ = to;
                emit waveformChanged();
            });
    watcher->setFuture(QtConcurrent::run([path, from, to, token]() -> std::vector<float> {
        if (path.isEmpty() || to <= from) return {};
        try {
            if (!media::probeMedia(path, token).hasAudio) return {};
            const QVector<float> peaks =
                media::extractWaveformSamples(path, kWaveformPeakCount, from, to - from, token);
            return {peaks.begin(), peaks.end()};
        } catch (const std::exception& error) {
            // A silent or unreadable source simply shows no waveform.
            qInfo().noquote() << "[Waveform] No waveform for the clip:" << error.what();
            return {};
        }
    }));
}

void ClipEditorViewModel::startPlaybackMedia() {
    // Speakers stored with a split layout were placed; a single-layout clip's
    // speaker crops are only defaults.
    speakerPositionsKnown_ = layoutMode_ != core::ReframeLayoutMode::single;
    scrubSeekTimer_.setSingleShot(true);
    connect(&scrubSeekTimer_, &QTimer::timeout, this, &ClipEditorViewModel::issueScrubSeek);
    // A trim that reaches past the drawn stretch loads the waveform again.
    connect(this, &ClipEditorViewModel::rangeChanged, this, [this] {
        if (waveformLoading_) return;
        if (startTime_ < waveformStart_ - 0.01 || endTime_ > waveformEnd_ + 0.01) loadWaveform();
    });
    // Any change of the cut, the range or the media is checked against the
    // cut preview once per turn of the event loop.
    spliceCheckTimer_.setSingleShot(true);
    connect(&spliceCheckTimer_, &QTimer::timeout, this,
            &ClipEditorViewModel::rebuildSplicedPreview);
    for (auto change : {&ClipEditorViewModel::captionsChanged, &ClipEditorViewModel::rangeChanged,
                        &ClipEditorViewModel::fillerMessageChanged})
        connect(this, change, this, &ClipEditorViewModel::scheduleSplicedPreviewRebuild);
    loadWaveform();
    startProxyGeneration();
    scheduleSplicedPreviewRebuild();
}

}  // namespace vantorel::editor
