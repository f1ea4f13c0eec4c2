#include "export/export_view_model.h"

#include "captions/voice_over_captions.h"
#include "core/database_service.h"
#include "core/error.h"
#include "core/progress.h"
#include "core/transcript_quality_filter.h"
#include "treatments/model/voice_over_paths.h"

#include <QDesktopServices>
#include <QFuture>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>

#include <cmath>

namespace vantorel::exporting {

namespace {
Q_LOGGING_CATEGORY(lcExportRun, "vantorel.export.run")

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The captions transcribed from the clip's voice-over take, when it has one
// inside the voice-overs folder.
std::optional<captions::CaptionLines> voiceOverCaptions(const core::Clip& clip) {
    const auto take = treatments::VoiceOverPaths::resolve(clip.voiceOverPath);
    if (!take) return std::nullopt;
    return captions::VoiceOverCaptions::read(*take);
}
}  // namespace

struct ExportViewModel::Worker {
    QFuture<void> future;
};

ExportViewModel::ExportViewModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    settings_ = services_.loadSettings ? services_.loadSettings() : ExportSettings::load();
    captionStyle_ = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
}

ExportViewModel::~ExportViewModel() {
    // A run still going stops; its worker finds this model gone and
    // reports nowhere.
    token_.cancel();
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

void ExportViewModel::setError(const std::optional<QString>& message) {
    error_ = message;
    emit changed();
}

void ExportViewModel::saveSettings() {
    if (services_.saveSettings)
        services_.saveSettings(settings_);
    else
        settings_.save();
}

double ExportViewModel::captionFrameRate(const ExportSettings& settings,
                                         const core::Project& project) {
    if (settings.frameRate >= 1) return settings.frameRate;
    if (project.cfrMasterFrameRate && *project.cfrMasterFrameRate > 0)
        return *project.cfrMasterFrameRate;
    return 30.0;
}

void ExportViewModel::beginRun(int clipCount) {
    ++generation_;
    token_ = core::CancellationToken();
    totalClips_ = clipCount;
    isExporting_ = true;
    isComplete_ = false;
    error_.reset();
    exportPhase_ = Phase::preparing;
    exportPhaseDetail_.clear();
    clipPhaseProgress_ = 0.0;
    overallProgress_ = 0.0;
    emit changed();
}

void ExportViewModel::startExport(const Start& start) {
    if (isExporting_) return;  // a second press while a run is under way
    if (start.clips.empty()) {
        setError(noClipsAvailableMessage());
        return;
    }
    const ExportSettings settings = settings_;
    core::DatabaseService* database = &store();
    const captions::CaptionGapFillServices gapFill = services_.gapFill;
    launch(start.clips, start.project, start.captionStyle,
           [=](const core::CancellationToken& token, const ProgressSink& sink) {
               // The project transcript, read once for every clip; a store
               // that cannot be read leaves editor lines only.
               core::TranscriptSegments transcript;
               try {
                   transcript = core::TranscriptQualityFilter::cleanTranscriptSegments(
                       captions::loadCaptionTranscript(*database, start.project));
               } catch (const std::exception& error) {
                   qCWarning(lcExportRun).noquote()
                       << "[Export] The transcript could not be read; captions come from the "
                          "editor and voice-overs only:"
                       << core::userMessage(error);
               }
               const double frameRate = captionFrameRate(settings, start.project);
               const bool single = start.clips.size() == 1;
               const int count = static_cast<int>(start.clips.size());
               QHash<QUuid, captions::CaptionLines> captionsByClip;
               for (int i = 0; i < count; ++i) {
                   token.throwIfCancelled();
                   const core::Clip& clip = start.clips[static_cast<size_t>(i)];
                   Progress report;
                   report.clipIndex = i;
                   report.totalClips = count;
                   report.currentClipTitle = clip.title;
                   report.phaseDetail =
                       count > 1 ? tr("Loading captions for clip %1 of %2").arg(i + 1).arg(count)
                                 : tr("Loading captions…");
                   sink(report);
                   // Editor and opener lines belong to the sheet's own clip.
                   std::optional<captions::CaptionLines> editorLines;
                   if (single && clip.id == start.sheetFirstClipId) {
                       if (start.editorCaptions)
                           editorLines = start.editorCaptions;
                       else if (!start.initialCaptions.empty())
                           editorLines = start.initialCaptions;
                   }
                   // A clip narrated over is captioned with the narration, as
                   // its editor shows it.
                   if (!editorLines || editorLines->empty()) editorLines = voiceOverCaptions(clip);
                   captions::CaptionLines lines =
                       captions::exportCaptionLines(clip, transcript, editorLines, frameRate);
                   if (gapFill.extractAudio && gapFill.transcribe)
                       lines = captions::exportCaptionLinesFillingGaps(
                           lines, captions::exportCaptionLinesOrigin(editorLines), clip,
                           start.project, single, frameRate, gapFill);
                   if (!lines.empty()) captionsByClip.insert(clip.id, lines);
               }
               // The user's burn-in switch stands: the lines are gathered for
               // the sidecars and the hand-off whether or not they are drawn in.
               qCInfo(lcExportRun).noquote()
                   << "[Export] Loaded captions for" << captionsByClip.size()
                   << "clip(s) — burnIn=" + boolText(settings.burnInCaptions);
               return captionsByClip;
           });
}

void ExportViewModel::exportClips(std::vector<core::Clip> clips, const core::Project& project,
                                  QHash<QUuid, captions::CaptionLines> captionsByClip,
                                  const captions::CaptionStyle& style) {
    if (isExporting_) return;
    launch(std::move(clips), project, style,
           [captionsByClip](const core::CancellationToken&, const ProgressSink&) {
               return captionsByClip;
           });
}

void ExportViewModel::launch(std::vector<core::Clip> clips, const core::Project& project,
                             const captions::CaptionStyle& style, Gather gather) {
    qCInfo(lcExportRun).noquote() << "[Export] Export started —" << clips.size()
                                  << "clip(s), project: \"" + project.title + "\"";
    beginRun(static_cast<int>(clips.size()));
    exportPhaseDetail_ = tr("Loading captions…");
    emit changed();

    const quint64 generation = generation_;
    const core::CancellationToken token = token_;
    const ExportSettings settings = settings_;
    const Runner run = services_.run
                           ? services_.run
                           : [](const BatchExportRequest& request, const ProgressSink& sink,
                                const core::CancellationToken& token) {
                                 return ExportService::shared().exportClips(request, sink, token);
                             };
    QPointer<ExportViewModel> self(this);
    // Results reach the model on its own thread, and only while it exists.
    auto post = [self](std::function<void(ExportViewModel&)> apply) {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, apply] {
                if (self) apply(*self);
            },
            Qt::QueuedConnection);
    };
    const ProgressSink sink = [post, generation](const Progress& progress) {
        post([generation, progress](ExportViewModel& vm) {
            vm.applyProgress(generation, progress);
        });
    };

    worker_ = std::make_shared<Worker>();
    worker_->future = QtConcurrent::run([=] {
        try {
            const QHash<QUuid, captions::CaptionLines> captionsByClip = gather(token, sink);
            token.throwIfCancelled();
            BatchExportRequest request;
            request.project = project;
            request.clips = clips;
            request.captionsByClip = captionsByClip;
            request.fallbackCaptionStyle = style;
            request.settings = settings;
            const int count = static_cast<int>(clips.size());
            for (int i = 0; i < count; ++i) {
                qCInfo(lcExportRun).noquote()
                    << QStringLiteral("[Export] FFmpeg command running \u2014 clip %1/%2: \"%3\"")
                           .arg(i + 1)
                           .arg(count)
                           .arg(clips[static_cast<size_t>(i)].title);
            }
            const ExportOutcome outcome = run(request, sink, token);
            post([generation, outcome](ExportViewModel& vm) { vm.finishRun(generation, outcome); });
        } catch (const core::CancelledError&) {
            post([generation](ExportViewModel& vm) {
                vm.failRun(generation, {}, true);
                emit vm.exportFinished();
            });
        } catch (const std::exception& e) {
            const QString message = core::userMessage(e);
            const bool cancelled = token.isCancelled();
            post([generation, message, cancelled](ExportViewModel& vm) {
                vm.failRun(generation, message, cancelled);
                emit vm.exportFinished();
            });
        }
    });
}

void ExportViewModel::applyProgress(quint64 generation, const Progress& progress) {
    if (generation != generation_ || !isExporting_) return;
    currentClipIndex_ = progress.clipIndex;
    clipPhaseProgress_ = core::clampFraction(progress.clipProgress);
    overallProgress_ = core::clampFraction(progress.overallProgress);
    currentClipTitle_ = progress.currentClipTitle;
    exportPhase_ = progress.phase;
    exportPhaseDetail_ = progress.phaseDetail;
    emit changed();
}

void ExportViewModel::finishRun(quint64 generation, const ExportOutcome& outcome) {
    if (generation != generation_) return;
    if (outcome.status != ExportStatus::completed) {
        failRun(generation, outcome.errorMessage, outcome.status == ExportStatus::cancelled);
        emit exportFinished();
        return;
    }
    qCInfo(lcExportRun).noquote() << "[Export] FFmpeg output:" << outcome.outputPaths.join(", ");
    exportedFiles_ = outcome.outputPaths;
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

void ExportViewModel::failRun(quint64 generation, const QString& message, bool cancelled) {
    if (generation != generation_) return;
    isExporting_ = false;
    // Stopped by the user: what the service says of its stopped ffmpeg (a
    // killed process) is no cause worth showing; the cancel is.
    if (cancelled)
        error_ = cancelledMessage();
    else
        error_ = message.isEmpty() ? tr("An unknown error occurred.") : message;
    qCInfo(lcExportRun).noquote() << "[Export] Export failed:" << *error_;
    emit changed();
}

void ExportViewModel::cancelExport() {
    // The run's ffmpeg process ends through the token; the worker then ends
    // as cancelled.
    token_.cancel();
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

void ExportViewModel::waitForRun() {
    if (worker_) worker_->future.waitForFinished();
}

}  // namespace vantorel::exporting
