#pragma once

#include <QWidget>

#include <vector>

namespace vantorel::transcript {
class SourceRangeTimelineView;
}

namespace vantorel::editor {

class ClipEditorViewModel;

// The Trim tab's strip under the preview: the source range timeline with
// joined endpoints, bound to the clip's range. Handle drags and band slides
// move the model's range live; each finished edit is one "Trim Range" undo
// step when something moved. Presses on the ruler, the dimmed stretches and
// the playhead scrub the playhead.
class TrimRangeBar : public QWidget {
    Q_OBJECT
public:
    explicit TrimRangeBar(ClipEditorViewModel& model, QWidget* parent = nullptr);

    transcript::SourceRangeTimelineView* timeline() const { return timeline_; }
    // The source length given to the timeline (the project's, at least 1 s).
    double totalDuration() const;

    // Sound peaks (0…1) of equal shares of source times start…end, in order
    // (as a waveform load gives them: silent past the sound's end). The
    // timeline reads levels spread over the whole source; the stretch is laid
    // into such a list, silent outside it.
    void setWaveform(const std::vector<float>& peaks, double start, double end);
    const std::vector<float>& waveformLevels() const { return levels_; }

    // Peaks of the stretch start…end laid over 0…duration at the stretch's own
    // density (at most kMaxLevels), zero outside the stretch.
    static std::vector<float> wholeSourceLevels(const std::vector<float>& peaks, double start,
                                                double end, double duration);
    static constexpr std::size_t kMaxLevels = 20000;

private:
    void syncFromModel();

    ClipEditorViewModel& model_;
    transcript::SourceRangeTimelineView* timeline_ = nullptr;
    std::vector<float> levels_;
};

}  // namespace vantorel::editor
