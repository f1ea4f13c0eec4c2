#pragma once

#include "brandkit/brand_kit.h"
#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/cancellation.h"
#include "core/project.h"
#include "export/editor_handoff.h"
#include "export/export_clip.h"
#include "export/model/export_progress.h"
#include "export/model/export_settings.h"
#include "render/clip_render_request.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <vector>

namespace vantorel::exporting {

// One description of a clip's render, whoever renders it (social posting and
// other one-off renders): the clip's look as stored or as the editor holds it
// (source range and cuts, framing, caption style and switch, colour, audio
// mix and voice-over, border, hook card and text), its caption lines, the
// settings (shape, size, codec) and the caller's burn-in switch. The render
// builder adds the brand kit's logo, call to action and headline card when it
// describes the render; the service adds the kit's intro and outro when it
// renders. Also the road of any caller that needs a single MP4 with no
// progress sheet.
struct ClipExportRequest {
    ExportClip clip;
    core::Project project;
    // On the clip's output time line; may be empty. They stand for the
    // look's own lines.
    captions::CaptionLines captions;
    // The caption style of a clip without a readable stored one.
    captions::CaptionStyle captionStyle;
    ExportSettings settings;
    // Captions are drawn in when this and the clip's own switch are on.
    bool burnInCaptions = true;
};

// What one clip export left in the export folder.
struct ClipExportResult {
    QString outputPath;        // the finished MP4
    QStringList sidecarPaths;  // ".srt" and ".txt" written beside it
    HandoffOutcome handoff;    // what the editor hand-off wrote
};

// The clips of one project to export from the export sheet, in order.
struct BatchExportRequest {
    core::Project project;
    // Each with its own look: its hook card and text, its caption switch.
    std::vector<ExportClip> clips;
    // Each clip's caption lines, by clip id; a clip without an entry has
    // none. They stand for the looks' own lines.
    QHash<QUuid, captions::CaptionLines> captionsByClip;
    // The style of a clip whose own stored style cannot be read.
    captions::CaptionStyle fallbackCaptionStyle;
    ExportSettings settings;
    // The export sheet's burn-in switch: captions are drawn into the clips
    // whose own caption switch is on.
    bool burnInCaptions = true;
    // Clips without caption lines that may hold speech (their project has no
    // transcript to caption them from): burning captions into one says so.
    QSet<QUuid> clipsWithoutTranscript = {};
    // Clips without caption lines whose range the transcript heard words in,
    // every one of them removed as noise: burning captions into one says so.
    QSet<QUuid> clipsWithOnlyNoise = {};
    // The title a clip's file is named after, by clip id; a clip without an
    // entry is named after its own title.
    QHash<QUuid, QString> fileTitles = {};
};

// How a batch export ended.
enum class ExportStatus {
    completed,  // every clip exported, with its hand-off when one was asked for
    cancelled,  // stopped by the user; the clips finished before stay
    failed,     // a clip could not be exported; the clips finished before stay
};

struct ExportOutcome {
    ExportStatus status = ExportStatus::completed;
    QStringList outputPaths;   // finished MP4s, in clip order
    QStringList sidecarPaths;  // ".srt" and ".txt" files written
    HandoffOutcome handoff;
    QString errorMessage;  // the user's text when status is failed (a clip or the hand-off)
    QString failedClipTitle;
    // What a completed run did not do as asked (captions that could not be
    // burned in, a read-me not written), in the user's words.
    QStringList warnings;
};

// Turns clips' looks into finished MP4 files in the export folder through the
// render area: framing, captions (when the request's burn-in switch and the
// clip's own are on), brand overlays, audio mix and voice-over, each clip's
// hook card, brand intro and outro,
// ".srt"/".txt" sidecars and the editor hand-off.
//
// Every file is written under a temporary name in the destination folder and
// takes its final name only when complete; that final name is claimed
// exclusively, so two exports running at once never write one file and an
// existing file is never replaced. Blocking: run off the interface thread.
// Any number of exports may run at once; the service holds no run state.
class ExportService {
public:
    // What the service reaches outside the render. Empty members take the
    // application's own: the brand kit store and the desktop notifier.
    struct Services {
        std::function<brandkit::BrandKit()> activeBrandKit;
        // Whether completion notices can be shown.
        std::function<bool()> notificationsAllowed;
        // Shows a desktop notice (title, body).
        std::function<void(const QString&, const QString&)> notify;
    };

    static ExportService& shared();
    ExportService();
    explicit ExportService(Services services);

    // Renders one clip. Throws media::FFmpegError (folder not writable, a clip
    // shorter than 0.5 s, render or mix failures), core::Error for other file
    // failures, or core::CancelledError when `token` is cancelled; nothing is
    // left under a final name then. A failed hand-off throws core::Error with
    // its words after the video and sidecars are in place; they stay.
    ClipExportResult exportClip(
        const ClipExportRequest& request, const ExportProgressCallback& progress = {},
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    // The render a single-clip export of `request` makes, before its output
    // path is chosen: framing, cut plan, grade, mix and voice-over, border,
    // captions (burned in when the request's switch and the clip's own caption
    // switch are on), the kit's logo, call to action and headline card, the
    // clip's hook card and the kit's shape. Checks nothing on disk and never
    // throws.
    render::ClipRenderRequest describeRender(const ClipExportRequest& request) const;
    // The render the batch export makes of `clip`, one of the request's clips
    // (its own look and caption lines, the batch's settings and burn-in
    // switch), before its output path is chosen. Checks nothing on disk and
    // never throws.
    render::ClipRenderRequest describeRender(const BatchExportRequest& request,
                                             const ExportClip& clip) const;

    // The same single-clip road for a render described by describeRender,
    // into a folder and file name of the caller's (social posting): makes the
    // folder, checks the source, the trim and the clip's voice-over (naming
    // `title`) as a file export does, renders with the audio step and the
    // kit's intro and outro under a temporary name and gives the video the
    // first free name of `fileName` in `folder`. No
    // sidecars and no hand-off. Returns the video's path; throws as the other
    // exportClip does.
    QString exportClip(
        const render::ClipRenderRequest& described, const QString& title, const QString& folder,
        const QString& fileName,
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    // Renders the clips one after another with one progress stream, then the
    // editor hand-off for all of them and the completion notice. Never throws:
    // the outcome says completed, cancelled or failed and lists what was made.
    // A failed hand-off fails the run (no notice) with its videos listed.
    // Writes nothing to the store: marking the clips exported is the caller's.
    // A folder that cannot be made fails the run with the system's reason.
    ExportOutcome exportClips(
        const BatchExportRequest& request, const ExportProgressCallback& progress = {},
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    // The warning of a run that was asked to burn captions into clips (by
    // title) that had none, out of `clipCount` clips.
    static QString uncaptionedWarning(const QStringList& titles, int clipCount);
    // The same warning where the transcript heard words in those clips' ranges
    // and the noise filter removed them all.
    static QString onlyNoiseWarning(const QStringList& titles, int clipCount);

    // The completion notice's body for a project title and a file count.
    static QString completionNoticeBody(const QString& projectTitle, int count);

private:
    void postCompletionNotice(const QString& projectTitle, int count,
                              const QStringList& warnings) const;

    Services services_;
};

}  // namespace vantorel::exporting
