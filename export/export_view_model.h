#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "captions/export_caption_lines.h"
#include "core/cancellation.h"
#include "core/clip.h"
#include "core/project.h"
#include "export/model/export_settings.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::core {
class ClipFeedbackService;
class DatabaseService;
}  // namespace vantorel::core

namespace vantorel::exporting {

// The state behind the export sheet: the working copy of the export settings
// the sheet edits, one export run at a time (caption lines gathered per clip,
// then the export service on a worker thread), its progress phase by phase,
// cancellation, completion and failure, and the clips marked exported.
// Everything it publishes changes on the thread that owns it; `changed` is
// emitted after every change.
class ExportViewModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { preparing, encoding, finalizing };

    // One progress report of a run.
    struct Progress {
        int clipIndex = 0;  // the clip being worked on, from 0
        int totalClips = 0;
        double clipProgress = 0.0;     // 0...1
        double overallProgress = 0.0;  // 0...1
        QString currentClipTitle;
        Phase phase = Phase::preparing;
        QString phaseDetail;
    };
    using ProgressSink = std::function<void(const Progress&)>;

    // What one run renders.
    struct Request {
        std::vector<core::Clip> clips;
        core::Project project;
        QHash<QUuid, captions::CaptionLines> captionsByClip;  // a clip without lines has none
        captions::CaptionStyle captionStyle;
        ExportSettings settings;
    };
    // What a run wrote. A hand-off that failed after the videos were made is
    // reported here, the videos stay reported as made.
    struct Outcome {
        QStringList files;
        QString handoffError;
    };
    // Renders a request; throws core::Error (shown to the user) or
    // core::CancelledError. Runs on a worker thread; reports may come from any
    // thread.
    using Runner =
        std::function<Outcome(const Request&, const ProgressSink&, const core::CancellationToken&)>;

    struct Services {
        Runner run;
        // Reads the project transcript and marks clips exported; null: the
        // shared store.
        core::DatabaseService* store = nullptr;
        // Records the "exported" event; null: the shared service.
        core::ClipFeedbackService* feedback = nullptr;
        std::function<ExportSettings()> loadSettings;
        std::function<void(const ExportSettings&)> saveSettings;
        // Shows a folder in the file manager; empty: the desktop's default.
        std::function<void(const QString& folder)> openFolder;
        // Re-transcription of coverage holes for a single clip; empty
        // functions: lines are kept as built.
        captions::CaptionGapFillServices gapFill;
    };

    // What the sheet hands over when its export button is pressed.
    struct Start {
        core::Project project;
        std::vector<core::Clip> clips;
        // The editor's lines for a single clip (may be empty: the transcript
        // is used then).
        std::optional<captions::CaptionLines> editorCaptions;
        // The sheet opener's lines, used for a single clip without editor lines.
        captions::CaptionLines initialCaptions;
        // The id of the sheet's first clip: editor and opener lines only apply to it.
        QUuid sheetFirstClipId;
        captions::CaptionStyle captionStyle;
    };

    explicit ExportViewModel(Services services, QObject* parent = nullptr);
    ~ExportViewModel() override;

    // ---- Published state -----------------------------------------------------
    const ExportSettings& settings() const { return settings_; }
    ExportSettings& mutableSettings() { return settings_; }
    void setSettings(const ExportSettings& settings);
    const captions::CaptionStyle& captionStyle() const { return captionStyle_; }
    void setCaptionStyle(const captions::CaptionStyle& style);

    bool isExporting() const { return isExporting_; }
    bool isComplete() const { return isComplete_; }
    bool wasCancelled() const { return wasCancelled_; }
    const std::optional<QString>& error() const { return error_; }
    void setError(const std::optional<QString>& message);
    int currentClipIndex() const { return currentClipIndex_; }
    int totalClips() const { return totalClips_; }
    const QString& currentClipTitle() const { return currentClipTitle_; }
    double clipPhaseProgress() const { return clipPhaseProgress_; }
    double overallProgress() const { return overallProgress_; }
    Phase exportPhase() const { return exportPhase_; }
    const QString& exportPhaseDetail() const { return exportPhaseDetail_; }
    const QStringList& exportedFiles() const { return exportedFiles_; }
    // A hand-off that failed after the videos were written.
    const QString& handoffError() const { return handoffError_; }

    // ---- Operations -----------------------------------------------------------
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
    // view at once; the run ends as cancelled, never as failed.
    void cancelExport();
    // Shows the output folder.
    void openOutputFolder();
    // Clears the error (the sheet's "Try Again").
    void retryAfterFailure() { setError(std::nullopt); }

    // The frame rate caption lines are timed at: the settings' rate, else the
    // project's constant-rate master, else 30.
    static double captionFrameRate(const ExportSettings& settings, const core::Project& project);

    // Blocks until a run's worker has finished (tests, closing).
    void waitForRun();

    static QString noClipsToExportMessage();
    static QString noClipsAvailableMessage();

signals:
    void changed();
    // A run ended with files written; `clipIds` were marked exported.
    void exportFinished(const QList<QUuid>& clipIds);

private:
    using Gather = std::function<QHash<QUuid, captions::CaptionLines>(
        const core::CancellationToken&, const ProgressSink&)>;
    // Starts a run: `gather` builds the caption lines on the worker first.
    void launch(std::vector<core::Clip> clips, const core::Project& project,
                const captions::CaptionStyle& style, Gather gather);
    void applyProgress(quint64 generation, const Progress& progress);
    void finishRun(quint64 generation, const std::vector<core::Clip>& clips,
                   const Outcome& outcome);
    void failRun(quint64 generation, const QString& message, bool cancelled);
    void beginRun(int clipCount);
    core::DatabaseService& store() const;

    Services services_;
    ExportSettings settings_;
    captions::CaptionStyle captionStyle_;
    bool isExporting_ = false;
    bool isComplete_ = false;
    bool wasCancelled_ = false;
    std::optional<QString> error_;
    int currentClipIndex_ = 0;
    int totalClips_ = 0;
    QString currentClipTitle_;
    double clipPhaseProgress_ = 0.0;
    double overallProgress_ = 0.0;
    Phase exportPhase_ = Phase::preparing;
    QString exportPhaseDetail_;
    QStringList exportedFiles_;
    QString handoffError_;

    quint64 generation_ = 0;
    core::CancellationToken token_;
    struct Worker;
    std::shared_ptr<Worker> worker_;
};

}  // namespace vantorel::exporting
