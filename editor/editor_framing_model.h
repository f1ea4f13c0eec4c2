#pragma once

#include "core/background_work.h"
#include "core/clip.h"
#include "core/clip_framing.h"
#include "editor/editor_values.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vantorel::editor {

class ClipEditorViewModel;
struct ApplyToAllResult;

// The Reframe tab's edits of the open clip's framing: the crop, its shape and
// zoom, per-shot framing, the two-speaker layouts and Auto-Reframe. The
// framing is saved with the clip and the preview reads it; framingChanged
// tells of its changes, analysisChanged of the automatic framing's progress.
// Main thread only.
class EditorFramingModel : public QObject {
    Q_OBJECT
public:
    explicit EditorFramingModel(ClipEditorViewModel& draft);

    // The stored clip's framing, not an edit; the target shape is read from
    // the crop against the source's shape.
    void load(const core::ClipReframeData& framing);
    // The source's shape is known (or changed): the speaker panels refit, and
    // the target shape is read again from the stored crop unless the user
    // already changed the framing. Not an edit.
    void sourceShapeChanged();

    const core::CropRect& cropRect() const;
    double zoomLevel() const;
    std::pair<double, double> reframeTarget() const;
    core::ReframeLayoutMode reframeLayoutMode() const;
    // An edit, unless a drag of the window is under way: then the crop only
    // moves, and finishCropEditing stores it.
    void setCropRect(const core::CropRect& crop);
    // A drag of the crop window on the preview begins / ends. While it runs
    // the crop follows the pointer, the playhead does not move it, and
    // nothing is recorded; its end stores the crop once (in the shot under
    // the playhead with per-shot framing, else as the clip's crop), one edit.
    void beginCropEditing();
    void finishCropEditing();
    bool isUserEditingCrop() const { return isUserEditingCrop_; }
    void applyAspectRatio(double width, double height);
    void setZoomLevel(double zoom);
    void setFocus(double x, double y);
    // Per-shot framing: turning it on analyses the clip's shots when it has none.
    void setSceneAwareFraming(bool enabled);
    bool isSceneAwareFraming() const;
    const std::vector<core::ReframeTimelineSegment>& timelineSegments() const;
    // Finds the clip's shots again, keeping locked shots when asked.
    void analyzeSceneFraming(bool preserveLocked);
    void resetShotsToAuto() { analyzeSceneFraming(true); }
    void toggleCurrentShotLock();
    // Shows the crop of the shot under the playhead (not an edit); unless
    // forced, not while the crop window is being dragged.
    void applyTimelineCropForPlayhead(bool force = false);
    void setReframeLayoutMode(core::ReframeLayoutMode mode);
    SpeakerLayer selectedSpeakerLayer() const { return selectedSpeaker_; }
    void setSelectedSpeakerLayer(SpeakerLayer layer) { selectedSpeaker_ = layer; }
    const core::CropRect& speakerCropRect(SpeakerLayer layer) const;
    double speakerZoom(SpeakerLayer layer) const;
    void setSelectedSpeakerZoom(double zoom);
    // Moves the selected panel's crop by a step; an edit.
    void nudgeSelectedSpeakerCrop(double dx, double dy);
    // Places the selected panel's crop at an origin (kept inside the frame).
    // Not an edit by itself: a pan calls it on every movement and the view
    // marks the edit once when the pan ends.
    void moveSelectedSpeakerCrop(double x, double y);
    void swapSpeakers();
    const QString& speakerColorHex(SpeakerLayer layer) const;
    void setSpeakerColorHex(SpeakerLayer layer, const QString& hex);
    // The framing as the clip row stores it.
    core::ClipReframeData makeReframeData() const;
    // Copies this clip's whole framing (crop, layout, speaker panels, ease) to
    // every other clip, without the shots: those hold this clip's source
    // times, so the other clips get per-shot framing off.
    ApplyToAllResult applyReframeToAllClips();

    // ---- automatic framing ---------------------------------------------------------
    // Frames the subject (or, in a two-speaker layout, each speaker; with
    // per-shot framing, finds the shots again keeping the locked ones). A
    // result that arrives after the user changed the framing is dropped.
    void autoReframe();
    bool isReframing() const { return isReframing_; }
    // Said when Auto-Reframe (or a new shot analysis) found the framing
    // already as it would make it, so nothing changed; empty otherwise.
    const QString& reframeMessage() const { return reframeMessage_; }
    static inline const QString kFramingUnchangedMessage = QStringLiteral(
        "Auto-Reframe found nothing to change: the framing already follows the subject.");
    // Places the two speaker panels on the speakers found in the clip; a
    // result that arrives after the user moved a panel or changed the layout
    // is dropped.
    void detectSpeakers();
    bool isDetectingSpeakers() const { return isDetectingSpeakers_; }

signals:
    void framingChanged();
    void analysisChanged();

private:
    // The largest speaker panel window for the layout and the source's shape.
    void refitSpeakerMaxSizes();
    // The shot under the playhead while per-shot framing is on, else null.
    core::ReframeTimelineSegment* shotUnderPlayhead();
    // Stores the window on screen as the clip's and the shot's under the
    // playhead: an edit.
    void storeShownCrop();
    void setReframeMessage(const QString& message);
    // Ends an analysis before it starts when the video is refused: `path`,
    // the media to look at, is nothing then.
    bool refusedVideo(const std::optional<QString>& path);

    ClipEditorViewModel& draft_;
    core::CropRect cropRect_;
    core::CropRect baseAspectCrop_;
    core::CropRect staticPrimaryCrop_;
    double zoomLevel_ = 1.0;
    double targetWidth_ = 16.0;
    double targetHeight_ = 9.0;
    double focusX_ = 0.5;
    double focusY_ = 0.5;
    core::ReframeLayoutMode layoutMode_ = core::ReframeLayoutMode::single;
    core::CropRect speakerA_;
    core::CropRect speakerB_;
    QString speakerAName_;
    QString speakerBName_;
    QString speakerAColor_;
    QString speakerBColor_;
    double speakerAZoom_ = 1.0;
    double speakerBZoom_ = 1.0;
    double speakerMaxWidth_ = 1.0;
    double speakerMaxHeight_ = 1.0;
    bool sceneAwareEnabled_ = false;
    std::vector<core::ReframeTimelineSegment> timelineSegments_;
    double easeDuration_ = 0.25;
    // Every change of the framing: automatic framing begun before one drops
    // its result.
    core::StateChanges framingChanges_;
    SpeakerLayer selectedSpeaker_ = SpeakerLayer::a;
    bool isReframing_ = false;
    QString reframeMessage_;
    bool isDetectingSpeakers_ = false;
    bool isUserEditingCrop_ = false;

    // Last: it cancels and waits for a detection before the state its result
    // lands in goes.
    core::BackgroundRequests speakerDetections_{this};
};

}  // namespace vantorel::editor
