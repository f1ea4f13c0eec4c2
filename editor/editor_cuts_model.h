#pragma once

#include "core/background_work.h"
#include "core/filler_cut_plan.h"
#include "core/transcript_segment.h"
#include "editor/editor_values.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace vantorel::editor {

class ClipEditorViewModel;

// The Captions tab's cuts of the open clip: filler words and quiet pauses cut
// out of it, and swear words masked in its words. The cut plan is the
// draft's (saved with the clip, played by the preview, read by the export);
// the masks are transcript edits, so they reach every clip of the stretch.
// Main thread only.
class EditorCutsModel : public QObject {
    Q_OBJECT
public:
    explicit EditorCutsModel(ClipEditorViewModel& draft);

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
    // Masks the listed swear words of the clip's range in the transcript, in
    // the background; returns how many words of the list it masks (0 when
    // another word edit is still being stored).
    int censorProfanity();

signals:
    void fillerCutStateChanged();
    void fillerMessageChanged();

private:
    friend class ClipEditorViewModel;
    friend class EditorCaptionTextModel;
    void say(const QString& message);
    // The stored plan's cut applied to the uncut captions again (after they
    // were rebuilt from the transcript).
    void restoreFillerCut();
    void storeFillerCutPlan(const std::optional<core::FillerCutPlan>& plan);
    void finishFillerCut(const std::vector<core::WordTiming>& words,
                         const std::vector<TimeRange>& quiet, double duration);
    QString clipAudioPath() const;

    ClipEditorViewModel& draft_;
    QString fillerMessage_;
    bool isRemovingFillers_ = false;
    // A measurement started before the clip was loaded again (a revert) is
    // reported as out of date instead of cutting the reloaded clip.
    quint64 fillerCutGeneration_ = 0;

    // Last: it cancels and waits for the measuring before the state its
    // result lands in goes.
    core::BackgroundRequests fillerCuts_{this};
};

}  // namespace vantorel::editor
