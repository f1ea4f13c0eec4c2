/*
 * Drives one export sheet from its opening to the end of a run. The opening seeds the title,
 * caption look and burn-in switch; setters change them and emit changed(), and start() turns them
 * into a run through startExport() and launch(). The work happens in a task handed to runs_, which
 * touches no member of the model and gets copies of what it needs, apart from the store, which it
 * reaches by pointer. Progress comes back through queued calls, and the result goes to finishRun()
 * or failRun(). The flags isExporting_, isComplete_ and error_ together decide which screen shows.
 */
#include "export/export_view_model.h"

#include "core/database_service.h"
#include "core/error.h"
#include "core/progress.h"
#include "export/export_caption_gathering.h"
#include "language/title_text.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <cmath>

namespace vantorel::exporting {

namespace {
Q_LOGGING_CATEGORY(lcExportRun, "vantorel.export.run")

// A completed run's clips, each as it was handed in, read as exported (that
// column only: the rest of a row may have changed since the sheet opened). A
// closed store is skipped; a refused write leaves that clip as it was.
void markExported(const std::vector<core::Clip>& clips, core::DatabaseService& store) {
    // Checked once for the whole list, so a closed store costs no warnings; a write that throws
    // core::Error costs one warning and the loop goes on to the next clip.
    if (!store.isOpen()) return;
    for (const core::Clip& clip : clips) {
        try {
            store.updateClipExported(clip.id, true);
        } catch (const core::Error& error) {
            qCWarning(lcExportRun).noquote()
                << "[Export] Could not mark the clip exported:" << error.userMessage();
        }
    }
}

}  // namespace

// What a run's worker hands back: the service's outcome, or why it stopped
// before the service answered.
struct ExportViewModel::RunResult {
    // Set when the service answered, whether it completed, failed or was cancelled. When empty,
    // error and cancelled tell why the worker ended, and the result handler in launch() passes
    // them to failRun().
    std::optional<ExportOutcome> outcome;
    QString error;
    bool cancelled = false;
};

ExportViewModel::ExportViewModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // An injected loader replaces the stored settings entirely; saveSettings() makes the same
    // choice between hook and default, so the two hooks belong together.
    settings_ = services_.loadSettings ? services_.loadSettings() : ExportSettings::load();
    // Holds until open() gets an opening with a look, or setCaptionStyle() replaces it.
    captionStyle_ = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
}

// A run still going stops: its channel cancels it and waits for the worker,
// which reports nowhere.
ExportViewModel::~ExportViewModel() = default;

// Builds the failure text from the outcome and the clips in run order. It takes the saved files to
// belong to the first clips: with three clips and one output path, clip 2 is named as the one that
// failed, one file is listed as saved and clips 2 and 3 as not saved. A run of one clip gets the
// bare cause.
QString ExportViewModel::failureText(const ExportOutcome& outcome,
                                     const std::vector<core::Clip>& clips) {
    const QString cause =
        outcome.errorMessage.isEmpty() ? tr("An unknown error occurred.") : outcome.errorMessage;
    const int count = static_cast<int>(clips.size());
    if (count < 2) return cause;
    // At most this many names a list, then "and N more".
    constexpr int kNamed = 6;
    // Quotes up to kNamed names and counts the rest: eight names give six quoted ones and " and 2
    // more".
    auto listed = [](const QStringList& names) {
        QStringList quoted;
        for (qsizetype i = 0; i < names.size() && i < kNamed; ++i)
            quoted << QStringLiteral("\u201C%1\u201D").arg(names.at(i));
        QString text = quoted.join(QStringLiteral(", "));
        if (names.size() > kNamed) text += tr(" and %1 more").arg(names.size() - kNamed);
        return text;
    };
    QStringList saved;
    for (const QString& path : outcome.outputPaths) saved << QFileInfo(path).fileName();
    QStringList unsaved;
    // Starts at the number of saved files, because that is also the index of the first clip
    // without one. With two paths for five clips it collects the titles at indexes 2, 3 and 4.
    for (int i = static_cast<int>(outcome.outputPaths.size()); i < count; ++i)
        unsaved << clips[static_cast<size_t>(i)].title;
    // The empty second entry becomes a blank line between the cause and the lists once the lines
    // are joined.
    QStringList lines{cause, QString()};
    if (!unsaved.isEmpty() && !outcome.failedClipTitle.isEmpty()) {
        // The cause goes in last, so a percent sign followed by a digit inside it is not taken for
        // a placeholder by a later arg(). The name lists below are put in last for the same
        // reason.
        lines[0] = tr("Clip %1 of %2 could not be exported: %3")
                       .arg(outcome.outputPaths.size() + 1)
                       .arg(count)
                       .arg(cause);
    }
    lines << (saved.isEmpty()
                  ? tr("No clip was saved.")
                  : tr("Saved (%1 of %2): %3.").arg(saved.size()).arg(count).arg(listed(saved)));
    if (!unsaved.isEmpty())
        lines
            << tr("Not saved (%1 of %2): %3.").arg(unsaved.size()).arg(count).arg(listed(unsaved));
    return lines.join(QLatin1Char('\n'));
}

QString ExportViewModel::noClipsToExportMessage() {
    return tr("No clips to export. Add or select clips first.");
}
QString ExportViewModel::noClipsAvailableMessage() {
    return tr("No clips available to export.");
}
QString ExportViewModel::cancelledMessage() {
    return tr(
        "Export cancelled. Clips finished before the cancel stay in the folder; nothing "
        "half-written is left.");
}

// Falls back to the shared store when none was injected. The worker uses the address of what this
// returns, so the store has to outlive a run.
core::DatabaseService& ExportViewModel::store() const {
    return services_.store ? *services_.store : core::DatabaseService::shared();
}

void ExportViewModel::setSettings(const ExportSettings& settings) {
    settings_ = settings;
    emit changed();
}

void ExportViewModel::setCaptionStyle(const captions::CaptionStyle& style) {
    captionStyle_ = style;
    emit changed();
}

// Sets the message, or clears it with nullopt. The cancel mark is dropped either way, so text set
// here does not read as a cancel; failRun() is where that mark gets set.
void ExportViewModel::setError(const std::optional<QString>& message) {
    error_ = message;
    errorIsCancel_ = false;
    emit changed();
}

// Makes the opening for clips picked in the grid. The look comes from the first clip alone, and
// its title is not set here, so open() falls back to that clip's own title. An empty list gives an
// opening without a look, which start() then refuses.
ExportViewModel::Opening ExportViewModel::gridOpening(std::vector<core::Clip> clips,
                                                      const core::Project& project) {
    Opening opening;
    opening.project = project;
    if (!clips.empty()) {
        // A clip without a stored caption style shows the clean style, large.
        // Clips from the grid carry the captions their cards and editor show;
        // a switch left off by an earlier export from an editor does not stick.
        ExportEditorSnapshot opened;
        opened.clip = clips.front();
        opened.look = model::ClipLook::of(clips.front());
        opened.look.captionStyle =
            opened.look.captionStyleOr(model::ClipLook::defaultCaptionStyle());
        opened.look.captionStyle->isEnabled = true;
        opened.look.captionsOn = true;
        opening.look = opened;
    }
    // Moved only after the look has been read from the first clip, since the list may not be read
    // after the move.
    opening.clips = std::move(clips);
    return opening;
}

// The order of the tests is the rule: a run under way hides an older result or error, and a
// completed run hides an error. Settings show when none of the three is set.
ExportViewModel::Screen ExportViewModel::screen() const {
    if (isExporting_) return Screen::progress;
    if (isComplete_) return Screen::completion;
    if (error_) return Screen::failure;
    return Screen::settings;
}

// Takes over a new opening and seeds the fields the user can edit. Without a look, the burn-in
// switch and the caption style keep the values they had.
void ExportViewModel::open(Opening opening) {
    opening_ = std::move(opening);
    // Refers into opening_, so it has to be taken after the move above.
    const std::optional<ExportEditorSnapshot>& look = opening_.look;
    QString title = look ? look->title.trimmed() : QString();
    if (title.isEmpty() && !opening_.clips.empty()) title = opening_.clips.front().title;
    editableTitle_ = language::cleanTitleText(title);
    if (look) {
        burnInCaptions_ = look->look.captionsOn;
        captionStyle_ = look->look.captionStyleOr(model::ClipLook::defaultCaptionStyle());
        // The style's own switch follows burnInCaptions_, as in setBurnInCaptions(), so the two
        // agree.
        captionStyle_.isEnabled = burnInCaptions_;
    }
    emit changed();
}

// Applies any edit and announces it once. Resolution is not derived again here, so an edit that
// changes the aspect ratio or output size must also set a matching resolution; setAspectRatio()
// and setOutputSize() do that themselves.
void ExportViewModel::editSettings(const std::function<void(ExportSettings&)>& edit) {
    edit(settings_);
    emit changed();
}

void ExportViewModel::setEditableTitle(const QString& title) {
    if (title == editableTitle_) return;
    editableTitle_ = title;
    emit changed();
}

void ExportViewModel::setBurnInCaptions(bool on) {
    burnInCaptions_ = on;
    captionStyle_.isEnabled = on;
    emit changed();
}

void ExportViewModel::setAspectRatio(ExportAspectRatio ratio) {
    settings_.aspectRatio = ratio;
    // Resolution depends on both ratio and size, so each of the two setters derives it again from
    // its new value and the other's current one.
    settings_.resolution = ExportSettings::deriveResolution(ratio, settings_.outputSize);
    emit changed();
}

void ExportViewModel::setOutputSize(ExportOutputSize size) {
    settings_.outputSize = size;
    settings_.resolution = ExportSettings::deriveResolution(settings_.aspectRatio, size);
    emit changed();
}

void ExportViewModel::setFrameRate(int rate) {
    settings_.frameRate = rate;
    // The mark that the rate was chosen by hand lives in ExportSettings, outside settings_.
    // Writing the rate through setSettings() or editSettings() does not set it.
    ExportSettings::setFrameRateExplicitlySet(true);
    emit changed();
}

void ExportViewModel::setOutputFolder(const QString& folder) {
    // An empty path keeps the folder already chosen and emits nothing.
    if (folder.isEmpty()) return;
    settings_.outputFolder = folder;
    emit changed();
}

void ExportViewModel::setLibraryPath(const QString& folder) {
    if (folder.isEmpty()) return;
    settings_.fcpLibraryPath = folder;
    emit changed();
}

// Turns the sheet's state into a Start and hands it to startExport(). A batch goes out with the
// clips as the opening holds them; a single clip also takes the typed title and, when the opening
// can supply one, the editor's state at this moment.
void ExportViewModel::start() {
    const int count = clipCount();
    qInfo().noquote() << "[Export] Export button tapped — starting export for" << count
                      << "clip(s)";
    if (isExporting_) return;
    // Clears the message of an earlier attempt before anything can fail again. Settings are saved
    // next, so they are kept even when there turns out to be nothing to export.
    setError(std::nullopt);
    saveSettings();
    if (opening_.clips.empty()) {
        setError(noClipsToExportMessage());
        return;
    }
    const std::optional<ExportEditorSnapshot>& look = opening_.look;
    captions::CaptionStyle style =
        look ? look->look.captionStyleOr(model::ClipLook::defaultCaptionStyle()) : captionStyle_;
    // Switched on whatever the look says, because burning in is decided by burnInCaptions_, which
    // travels separately. Only the live editor state below sets both from its own switch.
    style.isEnabled = true;

    Start start;
    start.project = opening_.project;
    start.clips = opening_.clips;
    if (look) {
        start.initialCaptions = look->captions;
        start.firstClipHookCard = look->look.hookCard;
        start.firstClipHookText = look->hookFrameText;
    }
    start.sheetFirstClipId = opening_.clips.front().id;
    if (count == 1) {
        core::Clip& clip = start.clips.front();
        if (opening_.resolveEditorSnapshot) {
            // Asked for now and not at opening, so edits made while the sheet was open are
            // exported. Its clip replaces the opening's copy, and its captions, style and hook
            // card override the values set from the look above.
            const ExportEditorSnapshot state = opening_.resolveEditorSnapshot();
            clip = state.clip;
            start.editorCaptions = state.captions;
            style = state.look.captionStyleOr(model::ClipLook::defaultCaptionStyle());
            style.isEnabled = state.look.captionsOn;
            burnInCaptions_ = state.look.captionsOn;
            start.firstClipHookCard = state.look.hookCard;
            start.firstClipHookText = state.hookFrameText;
            // The name the user typed (seeded from the editor's title) stands.
            const QString typed = language::cleanTitleText(editableTitle_);
            // The typed name wins, then the editor's title; if both are empty, the clip keeps the
            // title it came with.
            if (!typed.isEmpty())
                clip.title = typed;
            else if (!state.title.isEmpty())
                clip.title = language::cleanTitleText(state.title);
        } else {
            if (!editableTitle_.isEmpty()) clip.title = language::cleanTitleText(editableTitle_);
            if (look) {
                // Without a live editor the range still comes from the look, which can differ from
                // the clip in the list. For an opening made by gridOpening() both are copies of
                // the same clip, so nothing changes.
                clip.startTime = look->clip.startTime;
                clip.endTime = look->clip.endTime;
            }
        }
        // The file takes the name the sheet shows ("Clip.mp4" for an empty field).
        start.fileTitles.insert(clip.id, editableTitle_);
    }
    start.captionStyle = style;
    startExport(start);
}

void ExportViewModel::saveSettings() {
    if (services_.saveSettings)
        services_.saveSettings(settings_);
    else
        settings_.save();
}

double ExportViewModel::captionFrameRate(const ExportSettings& settings,
                                         const core::Project& project) {
    return exportCaptionFrameRate(settings, project);
}

// Resets the model for a new run and announces it once. Replacing job_ destroys the previous job,
// so progress still queued for that one is dropped by the check in launch().
void ExportViewModel::beginRun(int clipCount) {
    job_ = std::make_unique<core::Job>(clipCount == 1 ? tr("Exporting 1 clip")
                                                      : tr("Exporting %1 clips").arg(clipCount));
    job_->start();
    totalClips_ = clipCount;
    isExporting_ = true;
    isComplete_ = false;
    error_.reset();
    warnings_.clear();
    exportPhase_ = Phase::preparing;
    exportPhaseDetail_.clear();
    clipPhaseProgress_ = 0.0;
    overallProgress_ = 0.0;
    emit changed();
}

// Packs the caption sources and the look of the first clip into copies that the worker can use,
// then launches. burnInCaptions_ is read here, so start() has to settle it before calling.
void ExportViewModel::startExport(const Start& start) {
    if (isExporting_) return;  // a second press while a run is under way
    if (start.clips.empty()) {
        setError(noClipsAvailableMessage());
        return;
    }
    const ExportSettings settings = settings_;
    core::DatabaseService* database = &store();
    const captions::CaptionGapFillServices gapFill = services_.gapFill;
    ExportCaptionSources sources;
    sources.project = start.project;
    sources.clips = start.clips;
    sources.editorCaptions = start.editorCaptions;
    sources.initialCaptions = start.initialCaptions;
    sources.sheetFirstClipId = start.sheetFirstClipId;
    sources.burnInCaptions = burnInCaptions_;
    // The sheet's first clip takes the hook card and card text the sheet
    // shows; every other clip its own stored ones. The clip's own hook stays
    // as stored: the hand-off names it, not a line made for the card.
    auto lookOf = [first = start.sheetFirstClipId, card = start.firstClipHookCard,
                   text = start.firstClipHookText](const core::Clip& clip) {
        ExportClip exported = ExportClip::of(clip);
        if (clip.id != first) return exported;
        // Without a card the stored one stays, but the card text is replaced either way, so an
        // empty text clears it for this clip.
        if (card) exported.look.hookCard = *card;
        exported.hookCardText = text;
        return exported;
    };
    launch(
        start.clips, start.project, start.captionStyle,
        [sources, settings, database, gapFill](const core::CancellationToken& token,
                                               const ProgressSink& sink) {
            return gatherExportCaptionLines(sources, settings, *database, gapFill, token, sink);
        },
        start.fileTitles, lookOf);
}

// Exports with captions the caller already has, so the gather step just returns them. The model's
// current settings and burn-in switch still apply.
void ExportViewModel::exportClips(std::vector<core::Clip> clips, const core::Project& project,
                                  QHash<QUuid, captions::CaptionLines> captionsByClip,
                                  const captions::CaptionStyle& style) {
    if (isExporting_) return;
    launch(std::move(clips), project, style,
           [captionsByClip](const core::CancellationToken&, const ProgressSink&) {
               return GatheredCaptionLines{captionsByClip, {}};
           });
}

// Shared by both ways to start a run. On the calling thread it prepares the job and copies the
// state, then the worker gathers captions, builds the request and runs the service.
void ExportViewModel::launch(std::vector<core::Clip> clips, const core::Project& project,
                             const captions::CaptionStyle& style, Gather gather,
                             QHash<QUuid, QString> fileTitles,
                             std::function<ExportClip(const core::Clip&)> lookOf) {
    // Kept as launched, since finishRun() needs the titles and order of this run for
    // failureText(), and the opening's clips may carry other titles.
    runClips_ = clips;
    qCInfo(lcExportRun).noquote() << "[Export] Export started —" << clips.size()
                                  << "clip(s), project: \"" + project.title + "\"";
    // Has to come before job_ is read below, because it creates the job whose token and pointer
    // the worker uses.
    beginRun(static_cast<int>(clips.size()));
    exportPhaseDetail_ = tr("Loading captions…");
    emit changed();

    QPointer<core::Job> job(job_.get());
    const core::CancellationToken token = job_->token();
    core::DatabaseService* database = &store();
    const ExportSettings settings = settings_;
    const bool burnInCaptions = burnInCaptions_;
    const Runner run = services_.run
                           ? services_.run
                           : [](const BatchExportRequest& request, const ProgressSink& sink,
                                const core::CancellationToken& token) {
                                 return ExportService::shared().exportClips(request, sink, token);
                             };
    QPointer<ExportViewModel> self(this);
    // Progress reaches the model on its own thread, while this run is its run.
    const ProgressSink sink = [self, job](const Progress& progress) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, job, progress] {
                // Tested when the queued call runs, not when it is posted, so a model or job that
                // went away in between, or a newer run, makes the update a no-op.
                if (self && job && self->job_.get() == job) self->applyProgress(progress);
            },
            Qt::QueuedConnection);
    };
    // Captures by value, which also copies the objects behind the reference parameters, so the
    // worker does not depend on the caller's variables. It uses no member, so no pointer to the
    // model is captured.
    const auto work = [=](const core::CancellationToken& closing) -> RunResult {
        // Closing the sheet stops the run as its Cancel button does.
        const core::CancelHandlerScope link(closing, [token] { token.cancel(); });
        try {
            GatheredCaptionLines gathered = gather(token, sink);
            // A cancel during gathering may still let it return normally; this stops the run
            // before the service starts.
            token.throwIfCancelled();
            BatchExportRequest request;
            request.project = project;
            // Keeps the order of the list, on which failureText() relies when it matches files to
            // clips by position.
            for (const core::Clip& clip : clips) request.clips.push_back(lookOf(clip));
            request.captionsByClip = std::move(gathered.byClip);
            request.clipsWithoutTranscript = std::move(gathered.withoutTranscript);
            request.clipsWithOnlyNoise = std::move(gathered.onlyNoiseInRange);
            request.fileTitles = fileTitles;
            request.fallbackCaptionStyle = style;
            request.settings = settings;
            request.burnInCaptions = burnInCaptions;
            const int count = static_cast<int>(clips.size());
            for (int i = 0; i < count; ++i) {
                qCInfo(lcExportRun).noquote()
                    << QStringLiteral("[Export] FFmpeg command running \u2014 clip %1/%2: \"%3\"")
                           .arg(i + 1)
                           .arg(count)
                           .arg(clips[static_cast<size_t>(i)].title);
            }
            ExportOutcome outcome = run(request, sink, token);
            // Still on the worker, before the result is handed back. A run that failed or was
            // cancelled marks none of its clips, even those whose files were saved.
            if (outcome.status == ExportStatus::completed) markExported(clips, *database);
            return {std::move(outcome), {}, false};
        } catch (const core::CancelledError&) {
            return {std::nullopt, {}, true};
        } catch (const std::exception& e) {
            // Stopping a process can surface as an ordinary error, so the token decides whether
            // this counts as a cancel.
            return {std::nullopt, core::userMessage(e), token.isCancelled()};
        }
    };
    runs_.run(work, [this](const RunResult& result) {
        // finishRun() emits exportFinished() itself on each of its paths, while failRun() leaves
        // that to its caller; this way the signal goes out once per result.
        if (result.outcome) return finishRun(*result.outcome);
        failRun(result.error, result.cancelled);
        emit exportFinished();
    });
}

void ExportViewModel::applyProgress(const Progress& progress) {
    // cancelExport() clears the flag at once, so updates still arriving while the worker winds
    // down do not bring progress back.
    if (!isExporting_) return;
    if (job_)
        job_->report(
            {rawValue(progress.phase), progress.phaseDetail, progress.overallProgress, false});
    currentClipIndex_ = progress.clipIndex;
    clipPhaseProgress_ = core::clampFraction(progress.clipProgress);
    overallProgress_ = core::clampFraction(progress.overallProgress);
    currentClipTitle_ = progress.currentClipTitle;
    exportPhase_ = progress.phase;
    exportPhaseDetail_ = progress.phaseDetail;
    emit changed();
}

// Ends a run for which the service gave an answer. Anything but completed goes through failRun():
// a failure with the text listing saved and unsaved clips, a cancel with a message that failRun()
// replaces by its own.
void ExportViewModel::finishRun(const ExportOutcome& outcome) {
    if (outcome.status != ExportStatus::completed) {
        const bool cancelled = outcome.status == ExportStatus::cancelled;
        failRun(cancelled ? outcome.errorMessage : failureText(outcome, runClips_), cancelled);
        emit exportFinished();
        return;
    }
    qCInfo(lcExportRun).noquote() << "[Export] FFmpeg output:" << outcome.outputPaths.join(", ");
    if (job_) {
        for (const QString& path : outcome.outputPaths) job_->appendLog(path);
        job_->finish(core::Job::State::completed);
    }
    exportedFiles_ = outcome.outputPaths;
    warnings_ = outcome.warnings;
    for (const QString& warning : warnings_)
        qCWarning(lcExportRun).noquote() << "[Export] Completed with a warning:" << warning;
    // Set outright, so the bars end full whatever the last progress update said. The flags change
    // before the single changed(), so the sheet goes straight from progress to completion.
    overallProgress_ = 1.0;
    clipPhaseProgress_ = 1.0;
    isComplete_ = true;
    isExporting_ = false;
    emit changed();
    if (settings_.openFolderAfterExport && !outcome.outputPaths.isEmpty()) openOutputFolder();
    qCInfo(lcExportRun).noquote() << "[Export] Export complete —" << outcome.outputPaths.size()
                                  << "file(s) written";
    emit exportFinished();
}

// Ends a run without success and leaves a message that is not empty in error_, which the log line
// and the job rely on below. It does not emit exportFinished().
void ExportViewModel::failRun(const QString& message, bool cancelled) {
    isExporting_ = false;
    // Stopped by the user: what the service says of its stopped ffmpeg (a
    // killed process) is no cause worth showing; the cancel is.
    if (cancelled)
        error_ = cancelledMessage();
    else
        error_ = message.isEmpty() ? tr("An unknown error occurred.") : message;
    errorIsCancel_ = cancelled;
    qCInfo(lcExportRun).noquote() << "[Export] Export failed:" << *error_;
    if (job_)
        job_->finish(cancelled ? core::Job::State::cancelled : core::Job::State::failed, *error_);
    emit changed();
}

// Asks the run to stop and returns without waiting. The sheet leaves the progress screen right
// away; the cancel message follows when the worker's result reaches failRun(). Before the first
// run there is no job, so nothing is cancelled.
void ExportViewModel::cancelExport() {
    // The run's ffmpeg process ends through the job's token; the worker then
    // ends as cancelled.
    if (job_) job_->cancel();
    isExporting_ = false;
    emit changed();
}

void ExportViewModel::openOutputFolder() {
    const QString folder = settings_.outputFolder;
    if (services_.openFolder)
        services_.openFolder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Blocks the caller until runs_ has no work left. It does not cancel anything, so a long export is
// waited out in full.
void ExportViewModel::waitForRun() {
    runs_.waitForIdle();
}

}  // namespace vantorel::exporting
