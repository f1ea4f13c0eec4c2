#include "editor/views/trim_range_bar.h"

#include "editor/clip_editor_view_model.h"
#include "transcript/views/source_range_timeline.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

TrimRangeBar::TrimRangeBar(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("trimRangeBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    timeline_ = new transcript::SourceRangeTimelineView(false, this);
    column->addWidget(timeline_);

    // The timeline's points are the model's range: written live while a
    // handle or the band moves, undoable once the edit ends.
    timeline_->onPointsWritten = [this](double in, double out) {
        model_.trim().setTrimRangeLive(in, out);
    };
    timeline_->onRangeChanged = [this](double previousIn, double previousOut) {
        model_.trim().finishTrimRangeLive({previousIn, previousOut});
    };
    timeline_->onSeek = [this](double time) { model_.playback().scrubToSourceTime(time); };
    const auto endScrub = [this] { model_.playback().endScrub(); };
    timeline_->onSeekEnded = endScrub;
    timeline_->onInHandleReleased = endScrub;
    timeline_->onOutHandleReleased = endScrub;

    connect(&model_, &ClipEditorViewModel::rangeChanged, this, &TrimRangeBar::syncFromModel);
    connect(&model_.playback(), &EditorPlaybackModel::playbackChanged, this,
            [this] { timeline_->setPlayheadTime(model_.playback().currentTime()); });
    syncFromModel();
    timeline_->setPlayheadTime(model_.playback().currentTime());
}

double TrimRangeBar::totalDuration() const {
    const double duration = model_.project().duration;
    return std::isfinite(duration) ? std::max(duration, 1.0) : 1.0;
}

void TrimRangeBar::syncFromModel() {
    timeline_->setTotalDuration(totalDuration());
    timeline_->setRange(model_.startTime(), model_.endTime());
}

void TrimRangeBar::setWaveform(const std::vector<float>& peaks, double start, double end) {
    levels_ = wholeSourceLevels(peaks, start, end, totalDuration());
    timeline_->setWaveform(levels_);
}

std::vector<float> TrimRangeBar::wholeSourceLevels(const std::vector<float>& peaks, double start,
                                                   double end, double duration) {
    const double span = end - start;
    if (peaks.empty() || !(span > 0) || !(duration > 0) || !std::isfinite(duration)) return {};
    const double perSecond = double(peaks.size()) / span;
    const auto count =
        std::clamp<std::size_t>(std::size_t(std::ceil(perSecond * duration)) + 1, 2, kMaxLevels);
    std::vector<float> levels(count, 0.0f);
    const double last = double(peaks.size() - 1);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = duration * double(i) / double(count - 1);
        if (t < start || t > end) continue;
        // Peak k covers the k-th of the stretch's equal shares of time.
        const double at = std::floor((t - start) / span * double(peaks.size()));
        levels[i] = std::clamp(peaks[std::size_t(std::clamp(at, 0.0, last))], 0.0f, 1.0f);
    }
    return levels;
}

}  // namespace vantorel::editor
