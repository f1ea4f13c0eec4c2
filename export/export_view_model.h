#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "captions/export_caption_lines.h"
#include "core/background_work.h"
#include "core/cancellation.h"
#include "core/clip.h"
#include "core/job.h"
#include "core/project.h"
#include "export/export_caption_gathering.h"
#include "export/export_editor_snapshot.h"
#include "export/export_service.h"
#include "export/model/export_progress.h"
#include "export/model/export_settings.h"
#include "model/clip_look.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::core {
class DatabaseService;
}  // namespace vantorel::core

namespace vantorel::exporting {

// The state behind the export sheet: what it opens with (the clips, the
// editable file name title, the look's caption switch and style), the working
// copy of the export settings the sheet edits, what its Export button exports
// and what it refuses, one export run at a time (caption lines gathered per
// clip, then the export service on a worker thread), its progress phase by
// phase, cancellation, completion and failure. A completed run marks every clip it
// was given exported; a failed or cancelled one marks none.
// Everything it publishes changes on the thread that owns it; `changed` is
// emitted after every change.
class ExportViewModel : public QObject {
    Q_OBJECT
public:
    using Phase = ExportPhase;
    using Progress = ExportProgress;
    using ProgressSink = ExportProgressCallback;
    // Renders a batch on a worker thread; the export service by default.
    using Runner = std::function<ExportOutcome(const BatchExportRequest&, const ProgressSink&,
                                               const core::CancellationToken&)>;

    struct Services {
        // Empty: ExportService::shared().
        Runner run;
        // Reads the project transcript and takes the exported marks; null:
        // the shared store.
        core::DatabaseService* store = nullptr;
        // Empty: the stored settings (ExportSettings::load and save).
        std::function<ExportSettings()> loadSettings;
        std::function<void(const ExportSettings&)> saveSettings;
        // Shows a folder in the file manager; empty: the desktop's default.
        std::function<void(const QString& folder)> openFolder;
        // Re-transcription of coverage holes for a single clip; empty
        // functions: lines are kept as built.
        captions::CaptionGapFillServices gapFill;
    };

    // What the opener hands the sheet: the clips, their project and the look
    // the sheet opens with.
    struct Opening {
        std::vector<core::Clip> clips;
        core::Project project;
        // The look the sheet opens with: the editor's of its clip (captions,
        // their switch and style, title, hook card), or the one the grid reads
        // from the first clip. None: captions burned in with the model's
        // style, each clip with its own stored hook card.
        std::optional<ExportEditorSnapshot> look;
        // The clip editor's state, asked once when Export is pressed (one clip).
        std::function<ExportEditorSnapshot()> resolveEditorSnapshot;
    };

    // What the clip grid opens the sheet with: its clips and the first one's
    // look as the editor would open it, captions on.
    static Opening gridOpening(std::vector<core::Clip> clips, const core::Project& project);

    // The face the sheet shows, first match wins: a run under way, a completed
    // run, an error, else the settings form.
    enum class Screen { settings, progress, completion, failure };

    // What a run is handed once its clips and lines are settled.
    struct Start {
        core::Project project;
        std::vector<core::Clip> clips;
        // The titles the clips' files are named after, by clip id (the name
        // the sheet shows for a single clip); others take their own title.
        QHash<QUuid, QString> fileTitles;
        // The editor's lines for a single clip (may be empty: the transcript
        // is used then).
        std::optional<captions::CaptionLines> editorCaptions;
        // The sheet opener's lines, used for a single clip without editor lines.
        captions::CaptionLines initialCaptions;
        // The id of the sheet's first clip: editor and opener lines only apply to it.
        QUuid sheetFirstClipId;
        captions::CaptionStyle captionStyle;
        // The hook card and the card's line the sheet's first clip is
        // exported with (the editor's, as shown); nothing and empty: its
        // stored card and its own hook on it. The clip's hook is not changed.
        std::optional<model::HookCard> firstClipHookCard;
        QString firstClipHookText;
    };

    explicit ExportViewModel(Services services, QObject* parent = nullptr);
    ~ExportViewModel() override;

    // ---- Published state -----------------------------------------------------
    const Opening& opening() const { return opening_; }
    int clipCount() const { return static_cast<int>(opening_.clips.size()); }
    // The file name title the sheet shows for a single clip.
    const QString& editableTitle() const { return editableTitle_; }
    Screen screen() const;
    const ExportSettings& settings() const { return settings_; }
    ExportSettings& mutableSettings() { return settings_; }
    void setSettings(const ExportSettings& settings);
    const captions::CaptionStyle& captionStyle() const { return captionStyle_; }
    void setCaptionStyle(const captions::CaptionStyle& style);
    // The sheet's "Burn captions into export" switch for this sheet (not
    // stored): captions are drawn into the clips whose own caption switch is
    // on. On until open() seeds it from the look.
    bool burnInCaptions() const { return burnInCaptions_; }

    bool isExporting() const { return isExporting_; }
    bool isComplete() const { return isComplete_; }
    const std::optional<QString>& error() const { return error_; }
    // The error is the user's own cancel of the run, not a failure.
    bool errorIsCancel() const { return error_ && errorIsCancel_; }
    void setError(const std::optional<QString>& message);
    int currentClipIndex() const { return currentClipIndex_; }
    int totalClips() const { return totalClips_; }
    const QString& currentClipTitle() const { return currentClipTitle_; }
    double clipPhaseProgress() const { return clipPhaseProgress_; }
    double overallProgress() const { return overallProgress_; }
    Phase exportPhase() const { return exportPhase_; }
    const QString& exportPhaseDetail() const { return exportPhaseDetail_; }
    // The finished videos of the last run.
    const QStringList& exportedFiles() const { return exportedFiles_; }
    // What the last completed run did not do as asked, in the user's words.
    const QStringList& warnings() const { return warnings_; }

    // ---- Operations -----------------------------------------------------------
    // Takes what the sheet opens with: the editable title (the look's title,
    // else the first clip's, cleaned) and, with a look, its captions switch
    // and style.
    void open(Opening opening);
    // The user's edits of the working settings, as the sheet's controls make them.
    void editSettings(const std::function<void(ExportSettings&)>& edit);
    void setEditableTitle(const QString& title);
    // Burning captions in switches the caption style with it.
    void setBurnInCaptions(bool on);
    // Frame and size choices derive the combined resolution.
    void setAspectRatio(ExportAspectRatio ratio);
    void setOutputSize(ExportOutputSize size);
    // A chosen rate is remembered at once: a stored rate counts only once the
    // user chose one.
    void setFrameRate(int rate);
    // An empty choice (a cancelled folder dialog) leaves the folder as it is.
    void setOutputFolder(const QString& folder);
    void setLibraryPath(const QString& folder);

    // The Export button: saves the working settings, refuses an empty clip
    // list with noClipsToExportMessage(), and exports the sheet's clips. A
    // single clip asks the editor for its state once and exports it as shown
    // there, named as the title field says; without an editor it takes the
    // typed title and the look's range. Ignored while a run is under way.
    void start();
    // Saves the working settings as the stored ones.
    void saveSettings();
    // Gathers each clip's caption lines and starts the run. Ignored while a
    // run is under way. An empty clip list sets the "No clips available to
    // export." error and starts nothing.
    void startExport(const Start& start);
    // Starts the run with lines already gathered. Ignored while a run is
    // under way.
    void exportClips(std::vector<core::Clip> clips, const core::Project& project,
                     QHash<QUuid, captions::CaptionLines> captionsByClip,
                     const captions::CaptionStyle& style);
    // Stops the run: its ffmpeg process ends and the sheet leaves the progress
    // view at once. When the run has ended it reads as a failed one with
    // cancelledMessage(), unless its files were all made by then: it is
    // complete then.
    void cancelExport();
    // Shows the output folder.
    void openOutputFolder();
    // Clears the error (the sheet's "Try Again").
    void retryAfterFailure() { setError(std::nullopt); }

    // The frame rate caption lines are timed at: the settings' rate, else the
    // project's constant-rate master, else 30.
    static double captionFrameRate(const ExportSettings& settings, const core::Project& project);

    // The current (or last) run as a job; null before the first run.
    const core::Job* job() const { return job_.get(); }

    // Blocks until a run's worker has finished (tests, closing).
    void waitForRun();

    // A failed run's message: the cause and, for two or more clips, which
    // were saved (by file name) and which were not (by title).
    static QString failureText(const ExportOutcome& outcome, const std::vector<core::Clip>& clips);

    static QString noClipsToExportMessage();
    static QString noClipsAvailableMessage();
    static QString cancelledMessage();

signals:
    void changed();
    // A run ended (completed, failed or cancelled) after it may have written
    // files and marked clips exported.
    void exportFinished();

private:
    using Gather =
        std::function<GatheredCaptionLines(const core::CancellationToken&, const ProgressSink&)>;
    // Starts a run: `gather` builds the caption lines on the worker first.
    // Each clip is exported with the look `lookOf` gives it (its stored one
    // by default).
    void launch(std::vector<core::Clip> clips, const core::Project& project,
                const captions::CaptionStyle& style, Gather gather,
                QHash<QUuid, QString> fileTitles = {},
                std::function<ExportClip(const core::Clip&)> lookOf = ExportClip::of);
    struct RunResult;
    void applyProgress(const Progress& progress);
    void finishRun(const ExportOutcome& outcome);
    void failRun(const QString& message, bool cancelled);
    void beginRun(int clipCount);
    core::DatabaseService& store() const;

    Services services_;
    Opening opening_;
    QString editableTitle_;
    ExportSettings settings_;
    captions::CaptionStyle captionStyle_;
    bool burnInCaptions_ = true;
    bool isExporting_ = false;
    bool isComplete_ = false;
    std::optional<QString> error_;
    bool errorIsCancel_ = false;
    int currentClipIndex_ = 0;
    int totalClips_ = 0;
    QString currentClipTitle_;
    double clipPhaseProgress_ = 0.0;
    double overallProgress_ = 0.0;
    Phase exportPhase_ = Phase::preparing;
    QString exportPhaseDetail_;
    QStringList exportedFiles_;
    QStringList warnings_;
    // The clips of the current (or last) run, for its failure message.
    std::vector<core::Clip> runClips_;

    // The current run as a job (label, progress, token, log); null before
    // the first run.
    std::unique_ptr<core::Job> job_;
    // Last: a run's worker ends before the state it reports to goes. A new
    // run supersedes one still winding down after a cancel.
    core::BackgroundRequests runs_{this};
};

}  // namespace vantorel::exporting
