#pragma once

#include "captions/caption_line.h"
#include "core/background_work.h"
#include "core/cancellation.h"
#include "core/filler_cut_plan.h"
#include "core/transcript_segment.h"
#include "editor/editor_values.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::editor {

// What the cuts read of the open clip, as it is at the moment they read it,
// and what they change beside themselves. Every member is set.
struct CutsDraft {
    QUuid projectId;
    QUuid clipId;
    // The clip's range on the source.
    std::function<TrimRange()> range;
    // The media the clip's audio is measured from, checked as it is handed
    // over; nothing when the project's video is refused.
    std::function<std::optional<QString>()> sourceMedia;
    // Why the project's video may not be read, once it is refused.
    std::function<std::optional<QString>()> videoRefusal;
    // Where scratch files go (made when missing).
    std::function<QString()> workFolder;
    // The token of the editor's background work: cancelled when it closes.
    std::function<core::CancellationToken()> backgroundToken;
    // A cut is planned only while one speaker is framed.
    std::function<bool()> isSingleSpeaker;

    // The captions the cuts are planned on (uncut, on the clip's own time
    // line) and the ones shown; whether the shown ones only stand in for a
    // transcription; whether a re-transcription is rewriting them; the count
    // of their changes.
    std::function<const captions::CaptionLines&()> uncutCaptions;
    std::function<const captions::CaptionLines&()> shownCaptions;
    std::function<bool()> captionsArePlaceholder;
    std::function<bool()> isRefreshingCaptions;
    std::function<const core::StateChanges&()> captionChanges;
    std::function<void(captions::CaptionLines)> showCaptions;

    // An edit of the clip (autosaved after a pause), and a save now; false
    // when it failed (the error is reported).
    std::function<void()> markEdited;
    std::function<bool()> saveNow;
    // Whether the preview plays now, and playing it from a time on the source.
    std::function<bool()> isPreviewPlaying;
    std::function<void(double time)> playPreviewFrom;
};

// The Captions tab's cuts of the open clip: filler words and quiet pauses cut
// out of it, and swear words masked in its shown captions. The cut plan is
// saved with the clip, played by the preview and read by the export.
// Main thread only.
class EditorCutsModel : public QObject {
    Q_OBJECT
public:
    explicit EditorCutsModel(CutsDraft draft, QObject* parent = nullptr);

    // The stored clip's cut, not an edit: the stretches its plan keeps and
    // the plan's text as stored, which a save writes back. A measurement
    // started before the clip was loaded again (a revert) is reported as out
    // of date instead of cutting the reloaded clip.
    void load(const std::optional<std::vector<TimeRange>>& keepSegments,
              const std::optional<QString>& storedPlan);
    // The kept stretches of the cut (offsets from the start); empty when uncut.
    const std::vector<TimeRange>& keepSegments() const { return keepSegments_; }
    // The plan as the clip row stores it.
    const std::optional<QString>& fillerCutJSON() const { return fillerCutJSON_; }
    bool hasFillerCut() const { return !keepSegments_.empty() || fillerCutJSON_.has_value(); }
    // The plan goes (its words or range are gone); not an edit by itself.
    void dropCut();
    // The stored plan's cut applied to the uncut captions again (after they
    // were rebuilt from the transcript).
    void restoreFillerCut();
    // Shows a line about the cut.
    void say(const QString& message);

    // Cuts filler words and quiet pauses and saves the clip; the message says
    // what happened.
    void removeFillers();
    // A filler and pause cut is being planned: the clip's audio is measured
    // off the GUI thread meanwhile, and a second request is refused.
    bool isApplyingFillerCut() const { return isRemovingFillers_; }
    // Drops the cut; the next save stores none.
    void clearFillerCut();
    // Drops the filler cut, puts the captions back on the uncut timing and
    // saves the clip now; false when the save failed (the error is reported).
    bool restoreFillerWords();
    const QString& fillerMessage() const { return fillerMessage_; }
    // The line about the last cut goes (the range it told of changed).
    void clearFillerMessage();
    // Masks the listed swear words of the shown captions with "[bleep]"
    // (whole words, any case or punctuation); the project transcript keeps
    // them. Returns how many words it masked.
    int censorProfanity();

signals:
    void fillerCutStateChanged();
    void fillerMessageChanged();

private:
    void storeFillerCutPlan(const std::optional<core::FillerCutPlan>& plan);
    void finishFillerCut(const std::vector<core::WordTiming>& words,
                         const std::vector<TimeRange>& quiet, double duration);
    QString clipAudioPath() const;

    CutsDraft draft_;
    QString fillerMessage_;
    bool isRemovingFillers_ = false;
    std::vector<TimeRange> keepSegments_;
    std::optional<QString> fillerCutJSON_;
    // Every reload of the plan and every new measurement.
    core::StateChanges fillerCutChanges_;

    // Last: it cancels and waits for the measuring before the state its
    // result lands in goes.
    core::BackgroundRequests fillerCuts_{this};
};

}  // namespace vantorel::editor
