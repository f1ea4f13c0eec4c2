#include "export/export_service.h"

#include "brandkit/brand_kit_store.h"
#include "captions/caption_line_builder.h"
#include "captions/clip_border_style.h"
#include "captions/export_caption_lines.h"
#include "core/clip_framing.h"
#include "core/error.h"
#include "core/number_format.h"
#include "export/brand_bookends.h"
#include "export/caption_sidecars.h"
#include "export/export_logging.h"
#include "export/output_files.h"
#include "media/ffmpeg_error.h"
#include "media/media_probes.h"
#include "platform/notifier.h"
#include "render/clip_audio_mix.h"
#include "render/clip_render_builder.h"
#include "render/clip_render_service.h"
#include "render/export_failure.h"
#include "render/reframe_render_plan.h"
#include "treatments/model/audio_adjustments.h"
#include "treatments/model/video_adjustments.h"
#include "treatments/model/voice_over_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vantorel::exporting {

using media::FFmpegError;

namespace {

// The single-clip road (social posting and other one-off renders) and the
// export sheet's batch road differ in a few documented choices.
enum class Road { single, batch };

// Removes the files of a clip that did not finish, whatever way it ends.
struct PartialFiles {
    QStringList paths;
    ~PartialFiles() {
        for (const QString& path : paths) {
            QFile::remove(path);
            QFile::remove(render::audioMixScratchPath(path));
        }
    }
};

// The phase reports one clip's export makes; the road maps them onto its table.
struct ClipReports {
    std::function<void()> prepared;              // inputs gathered
    std::function<void(double)> rendering;       // render fraction
    std::function<void(bool voiceOver)> mixing;  // the audio step starts
    std::function<void()> finishing;             // sidecars and hand-off next
};

// One clip's finished files and the values its hand-off needs.
struct FinishedClip {
    QString outputPath;
    QStringList sidecarPaths;
    captions::CaptionLines captions;  // on the finished file's time line
    double introSeconds = 0.0;        // where the clip starts in the finished file
    ExportSettings effectiveSettings;
    bool captionsBurnedIn = false;
};

// The console lines naming the source a clip is rendered from.
void logSource(const QString& tag, const QString& lead, const QString& sourcePath,
               std::optional<double> masterRate, bool hasProxy) {
    qCInfo(lcExport).noquote() << tag + lead + QStringLiteral("using processing source: ") +
                                      QFileInfo(sourcePath).fileName();
    if (masterRate) {
        const double rate = *masterRate;
        qCInfo(lcExport).noquote()
            << tag + QStringLiteral("Using cached CFR master (%1fps)")
                         .arg(std::isfinite(rate) ? static_cast<qint64>(rate) : 0);
    }
    if (hasProxy) {
        qCInfo(lcExport).noquote()
            << tag + QStringLiteral("Proxy media exists but is safely ignored for export.");
    }
}

std::optional<double> readyMasterRate(const core::Project& project) {
    if (project.cfrMasterStatus != QLatin1String("ready")) return std::nullopt;
    return project.cfrMasterFrameRate.value_or(0.0);
}

void logSource(const core::Project& project, const QString& tag, const QString& lead) {
    logSource(tag, lead, core::shownVideoPath(project), readyMasterRate(project),
              project.editingMediaURL.has_value());
}

// What a clip's render shows: its look with the given caption lines,
// described by the one render builder for the road's destination.
render::ClipRenderRequest describeClipRender(Road road, const ExportClip& clip,
                                             const core::Project& project,
                                             const captions::CaptionLines& captionLines,
                                             const captions::CaptionStyle& style,
                                             const ExportSettings& settings, bool burnInCaptions,
                                             const brandkit::BrandKit& kit) {
    model::ClipLook look = clip.look;
    look.captionLines = captionLines;
    // The card draws its own line; the clip's hook is left to the hand-off.
    if (!clip.hookCardText.trimmed().isEmpty()) look.hookText = clip.hookCardText;
    render::RenderDestination destination = road == Road::single
                                                ? render::RenderDestination::post(settings)
                                                : render::RenderDestination::fileExport(settings);
    destination.burnInCaptions = burnInCaptions;
    destination.fallbackCaptionStyle = style;
    render::ClipRenderRequest request =
        render::buildClipRenderRequest(look, project, kit, destination);
    request.cfrMasterFrameRate = readyMasterRate(project);
    request.projectHasEditingProxy = project.editingMediaURL.has_value();
    return request;
}

// Fails with the user's words before anything is rendered: a source (of the
// project named `sourceTitle`) that is gone, or a trim too short to render.
void checkSourceAndTrim(const QString& source, const QString& sourceTitle, double start, double end,
                        const QString& clipTitle) {
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        throw core::Error(QStringLiteral("The source video of \"%1\" cannot be found at %2. "
                                         "Reconnect the video and try again.")
                              .arg(sourceTitle, QDir::toNativeSeparators(source)));
    }
    const double duration = std::max(end - start, 0.0);
    const QString window = CaptionSidecars::exportTimeLabel(start) + QChar(0x2013) +
                           CaptionSidecars::exportTimeLabel(end);
    if (duration < 0.5) {
        throw core::Error(QStringLiteral("Invalid clip trim (") + window +
                          QStringLiteral("). Adjust in/out points and try again."));
    }
    qCInfo(lcExport).noquote() << QStringLiteral("[Export] '%1' window %2 (%3s)")
                                      .arg(clipTitle, window, core::fixed(duration, 1));
}

// checkSourceAndTrim, then a voice-over the clip names that is outside its
// folder or missing. Every road checks a described render with this.
void checkClipCanRender(const render::ClipRenderRequest& described, const QString& sourceTitle,
                        const QString& clipTitle) {
    checkSourceAndTrim(described.sourcePath, sourceTitle, described.startTime, described.endTime,
                       clipTitle);
    if (!described.storedVoiceOverPath) return;
    const auto voiceOver = treatments::VoiceOverPaths::resolve(described.storedVoiceOverPath);
    if (!voiceOver) {
        throw core::Error(QStringLiteral("The voice-over of \"%1\" is not in the voice-overs "
                                         "folder. Record it again, or remove it, and export "
                                         "again.")
                              .arg(clipTitle));
    }
    if (!QFileInfo(*voiceOver).isFile()) {
        throw core::Error(QStringLiteral("The voice-over recording of \"%1\" is missing. "
                                         "Record it again, or remove it, and export again.")
                              .arg(clipTitle));
    }
}

// Renders a described clip to its output path with the audio step, then joins
// the kit's intro and outro on. Returns the intro's length.
double renderWithBookends(const render::ClipRenderRequest& request, const brandkit::BrandKit& kit,
                          const ClipReports& reports, const core::CancellationToken& token) {
    // The same plan the render makes: a mix change on a clip without sound
    // has nothing to scale and runs no audio step.
    const bool hasAudioStep =
        render::planAudioMix(request, media::probeHasAudioStream(request.sourcePath)).kind !=
        render::AudioMixPlan::Kind::none;
    bool mixingReported = false;
    // The render gives its picture 90 % of its fraction and the audio step the
    // rest; the picture is shown below the audio step's mark (0.95 of the
    // clip's encoding) so the fraction never steps back when the mix starts.
    constexpr double kPictureShare = 0.9;
    constexpr double kMixingMark = 0.95;
    render::exportClip(
        request,
        [&](const core::Progress& p) {
            if (!hasAudioStep) {
                if (reports.rendering) reports.rendering(p.fraction);
            } else if (p.fraction < kPictureShare) {
                if (reports.rendering) reports.rendering(p.fraction / kPictureShare * kMixingMark);
            } else if (!mixingReported) {
                mixingReported = true;
                if (reports.mixing) reports.mixing(request.voiceOverPath.has_value());
            }
        },
        token);
    token.throwIfCancelled();
    try {
        return appendBrandBookends(request.outputPath, kit, request.settings, token);
    } catch (const FFmpegError& error) {
        throw render::ExportFailure::translate(error);
    }
}

// A clip's video in the folder from its described render: the steps both
// roads share. The single-clip road makes the folder and reports its inputs
// gathered before it checks the clip; the batch checks each clip first.
// Renders with the audio step and the kit's intro and outro under a temporary
// name, then gives the video the first free name of `fileName` (and of its
// `companions`). Returns the render as finished, its output path the video's.
render::ClipRenderRequest publishRender(Road road, render::ClipRenderRequest request,
                                        const QString& folder, const QString& fileName,
                                        const QStringList& companions,
                                        const std::function<void()>& checkClip,
                                        const brandkit::BrandKit& kit, const ClipReports& reports,
                                        const core::CancellationToken& token,
                                        double* introSeconds) {
    token.throwIfCancelled();
    auto prepareFolder = [&] {
        // A folder the batch cannot make says why; a single clip's says it is not writable.
        OutputFiles::prepareFolder(folder, road == Road::batch
                                               ? OutputFiles::FolderCreationFailure::systemReason
                                               : OutputFiles::FolderCreationFailure::notWritable);
        OutputFiles::removeAbandonedPartials(folder);
        if (reports.prepared) reports.prepared();
    };
    if (road == Road::single) prepareFolder();
    checkClip();
    checkBrandBookends(kit);
    if (road == Road::batch) prepareFolder();

    PartialFiles partial;
    request.outputPath = OutputFiles::partialPath(folder);
    partial.paths << request.outputPath;
    *introSeconds = renderWithBookends(request, kit, reports, token);
    token.throwIfCancelled();
    request.outputPath = OutputFiles::publish(request.outputPath, folder, fileName, companions);
    partial.paths.clear();
    qCInfo(lcExport).noquote() << "[Export] Wrote" << QFileInfo(request.outputPath).fileName();
    return request;
}

// Renders one clip into the export folder with its sidecars.
FinishedClip exportOneClip(Road road, const ExportClip& clip, const core::Project& project,
                           const captions::CaptionLines& captionLines,
                           const captions::CaptionStyle& style, const ExportSettings& settings,
                           bool burnInCaptions, const brandkit::BrandKit& kit,
                           const ClipReports& reports, const core::CancellationToken& token,
                           const std::optional<QString>& fileTitle = std::nullopt) {
    const QString fileName = OutputFiles::fileNameForTitle(fileTitle.value_or(clip.title));
    // The name is free for its sidecars and its editor documents too.
    QStringList companions = CaptionSidecars::sidecarSuffixes(settings, !captionLines.empty());
    if (includesFinalCut(settings.editorHandoffFormat())) companions << QStringLiteral("fcpxml");
    if (includesPremiereResolve(settings.editorHandoffFormat()))
        companions << QStringLiteral("xml");
    FinishedClip done;
    const render::ClipRenderRequest described =
        describeClipRender(road, clip, project, captionLines, style, settings, burnInCaptions, kit);
    const render::ClipRenderRequest finished = publishRender(
        road, described, settings.outputFolder, fileName, companions,
        [&] { checkClipCanRender(described, project.title, clip.title); }, kit, reports, token,
        &done.introSeconds);

    // Sidecars follow the video, moved by the intro so they play in step with
    // the joined video. A full disk fails the whole clip: its video goes too.
    done.outputPath = finished.outputPath;
    done.effectiveSettings = finished.settings;
    done.captionsBurnedIn = finished.burnInCaptions;
    done.captions = CaptionSidecars::shifted(captionLines, done.introSeconds);
    if (reports.finishing) reports.finishing();
    try {
        done.sidecarPaths = CaptionSidecars::write(done.outputPath, done.captions, settings);
    } catch (...) {
        QFile::remove(done.outputPath);
        throw;
    }
    return done;
}

ExportProgress singleProgress(const ExportClip& clip, double clipProgress, double overall,
                              ExportPhase phase, const QString& detail) {
    return {0, 1, clipProgress, overall, clip.title, phase, detail};
}

QString renderingDetail(double fraction) {
    return QStringLiteral("Rendering video\u2026 %1%")
        .arg(static_cast<int>(std::min(fraction, 1.0) * 100.0));
}

}  // namespace

ExportService& ExportService::shared() {
    static ExportService instance;
    return instance;
}

ExportService::ExportService() : ExportService(Services{}) {}

ExportService::ExportService(Services services) : services_(std::move(services)) {
    if (!services_.activeBrandKit) {
        services_.activeBrandKit = [] {
            return brandkit::BrandKitStore::shared().load().activeKit();
        };
    }
    if (!services_.notificationsAllowed) {
        services_.notificationsAllowed = [] { return platform::Notifier::shared().isAvailable(); };
    }
    if (!services_.notify) {
        services_.notify = [](const QString& title, const QString& body) {
            // The notifier lives on the interface thread.
            QCoreApplication* app = QCoreApplication::instance();
            if (!app) return;
            QMetaObject::invokeMethod(
                app, [title, body] { platform::Notifier::shared().notify(title, body); },
                Qt::QueuedConnection);
        };
    }
}

ClipExportResult ExportService::exportClip(const ClipExportRequest& request,
                                           const ExportProgressCallback& progress,
                                           const core::CancellationToken& token) const {
    const ExportClip& clip = request.clip;
    logSource(request.project, QStringLiteral("[Export] "), QStringLiteral("Exporting "));
    ClipReports reports;
    if (progress) {
        reports.prepared = [&] {
            progress(singleProgress(clip, 0.0, 1.0 / 12.0, ExportPhase::preparing,
                                    QStringLiteral("Loading captions & settings")));
        };
        reports.rendering = [&](double f) {
            const double overall = f <= 0 ? 1.0 / 3.0 : 1.0 / 3.0 + std::min(f, 1.0) / 3.0;
            progress(singleProgress(clip, f, overall, ExportPhase::encoding, renderingDetail(f)));
        };
        reports.mixing = [&](bool voiceOver) {
            progress(singleProgress(clip, 0.95, 1.0 / 3.0 + 0.95 / 3.0, ExportPhase::encoding,
                                    voiceOver ? QStringLiteral("Mixing voice over audio\u2026")
                                              : QStringLiteral("Applying audio mix\u2026")));
        };
        reports.finishing = [&] {
            progress(singleProgress(clip, 0.5, 2.0 / 3.0 + 0.5 / 3.0, ExportPhase::finalizing,
                                    QStringLiteral("Writing sidecars & metadata")));
        };
    }
    const FinishedClip done = exportOneClip(
        Road::single, clip, request.project, request.captions, request.captionStyle,
        request.settings, request.burnInCaptions, services_.activeBrandKit(), reports, token);
    ClipExportResult result;
    result.outputPath = done.outputPath;
    result.sidecarPaths = done.sidecarPaths;
    result.handoff = writeEditorHandoff(
        {{clip, done.outputPath, done.captions, 1, done.introSeconds, done.captionsBurnedIn}},
        request.project, done.effectiveSettings);
    // A hand-off the user asked for and did not get fails the export; the
    // video and its sidecars stay where they were written.
    if (result.handoff.failed()) {
        qCWarning(lcExport).noquote() << "[Handoff] " + result.handoff.error;
        throw core::Error(result.handoff.error);
    }
    return result;
}

render::ClipRenderRequest ExportService::describeRender(const ClipExportRequest& request) const {
    return describeClipRender(Road::single, request.clip, request.project, request.captions,
                              request.captionStyle, request.settings, request.burnInCaptions,
                              services_.activeBrandKit());
}

render::ClipRenderRequest ExportService::describeRender(const BatchExportRequest& request,
                                                        const ExportClip& clip) const {
    return describeClipRender(Road::batch, clip, request.project,
                              request.captionsByClip.value(clip.id, captions::CaptionLines{}),
                              request.fallbackCaptionStyle, request.settings,
                              request.burnInCaptions, services_.activeBrandKit());
}

QString ExportService::exportClip(const render::ClipRenderRequest& described, const QString& title,
                                  const QString& folder, const QString& fileName,
                                  const core::CancellationToken& token) const {
    logSource(QStringLiteral("[Export] "), QStringLiteral("Exporting "), described.sourcePath,
              described.cfrMasterFrameRate, described.projectHasEditingProxy);
    double introSeconds = 0.0;
    return publishRender(
               Road::single, described, folder, fileName, {},
               [&] { checkClipCanRender(described, title, title); }, services_.activeBrandKit(), {},
               token, &introSeconds)
        .outputPath;
}

ExportOutcome ExportService::exportClips(const BatchExportRequest& request,
                                         const ExportProgressCallback& progress,
                                         const core::CancellationToken& token) const {
    ExportOutcome outcome;
    const int n = static_cast<int>(request.clips.size());
    std::vector<HandoffInput> handoffInputs;
    QStringList uncaptioned;  // titles of clips asked to burn captions they did not have
    QStringList onlyNoise;    // the same, where every word in range was removed as noise
    auto report = [&](int i, double clipProgress, double overall, const QString& title,
                      ExportPhase phase, const QString& detail) {
        if (progress) progress({i, n, clipProgress, overall, title, phase, detail});
    };

    for (int i = 0; i < n; ++i) {
        const ExportClip& clip = request.clips[static_cast<size_t>(i)];
        try {
            token.throwIfCancelled();
            const captions::CaptionLines captionLines =
                request.captionsByClip.value(clip.id, captions::CaptionLines{});
            report(i, 0.0, (i + 1.0 / 12.0) / n, clip.title, ExportPhase::preparing,
                   QStringLiteral("Loading captions & settings"));
            logSource(request.project, QStringLiteral("[Batch Export] "),
                      QStringLiteral("Exporting clip %1 ").arg(i));

            ClipReports reports;
            reports.rendering = [&](double x) {
                const double p = std::clamp(x, 0.0, 1.0);
                report(i, std::min(x, 1.0), (i + 1.0 / 3.0 + p / 3.0) / n, clip.title,
                       ExportPhase::encoding, renderingDetail(x));
            };
            reports.mixing = [&](bool voiceOver) {
                report(i, 0.95, (i + 1.0 / 3.0 + 0.95 / 3.0) / n, clip.title, ExportPhase::encoding,
                       voiceOver ? QStringLiteral("Mixing voice over audio\u2026")
                                 : QStringLiteral("Applying audio mix\u2026"));
            };
            reports.finishing = [&] {
                report(i, 1.0, (i + 5.0 / 6.0) / n, clip.title, ExportPhase::finalizing,
                       QStringLiteral("Clip %1 complete").arg(i + 1));
            };
            const auto fileTitle = request.fileTitles.contains(clip.id)
                                       ? std::optional<QString>(request.fileTitles.value(clip.id))
                                       : std::nullopt;
            const FinishedClip done = exportOneClip(
                Road::batch, clip, request.project, captionLines, request.fallbackCaptionStyle,
                request.settings, request.burnInCaptions, services_.activeBrandKit(), reports,
                token, fileTitle);
            if (done.captionsBurnedIn && captionLines.empty()) {
                if (request.clipsWithoutTranscript.contains(clip.id))
                    uncaptioned << clip.title;
                else if (request.clipsWithOnlyNoise.contains(clip.id))
                    onlyNoise << clip.title;
            }
            outcome.outputPaths << done.outputPath;
            outcome.sidecarPaths << done.sidecarPaths;
            handoffInputs.push_back({clip, done.outputPath, done.captions, i + 1, done.introSeconds,
                                     done.captionsBurnedIn});
        } catch (const core::CancelledError&) {
            outcome.status = ExportStatus::cancelled;
        } catch (const core::Error& error) {
            outcome.status = token.isCancelled() ? ExportStatus::cancelled : ExportStatus::failed;
            outcome.errorMessage = error.userMessage();
        } catch (const std::exception& error) {
            outcome.status = token.isCancelled() ? ExportStatus::cancelled : ExportStatus::failed;
            outcome.errorMessage = QString::fromUtf8(error.what());
        }
        if (outcome.status != ExportStatus::completed) {
            if (outcome.status == ExportStatus::cancelled) {
                outcome.errorMessage.clear();
                qCInfo(lcExport).noquote()
                    << QStringLiteral("[Batch Export] Cancelled after %1 of %2 clip(s)")
                           .arg(outcome.outputPaths.size())
                           .arg(n);
            } else {
                outcome.failedClipTitle = clip.title;
                qCWarning(lcExport).noquote() << QStringLiteral("[Batch Export] Clip %1 failed: %2")
                                                     .arg(i)
                                                     .arg(outcome.errorMessage);
            }
            return outcome;
        }
    }

    if (request.settings.editorHandoffFormat() != EditorHandoffFormat::off &&
        !handoffInputs.empty()) {
        report(n - 1, 1.0, (n - 1.0) / n + 0.9333333333333333 / n,
               QStringLiteral("Writing FCPXML\u2026"), ExportPhase::finalizing,
               QStringLiteral("Writing FCPXML sidecars"));
        outcome.handoff = writeEditorHandoff(handoffInputs, request.project, request.settings);
        outcome.warnings << outcome.handoff.warnings;
        // The run fails with the hand-off's words; its videos stay.
        if (outcome.handoff.failed()) {
            qCWarning(lcExport).noquote() << "[Handoff] " + outcome.handoff.error;
            outcome.status = ExportStatus::failed;
            outcome.errorMessage = outcome.handoff.error;
            return outcome;
        }
    }
    if (!onlyNoise.isEmpty()) {
        const QString warning = onlyNoiseWarning(onlyNoise, n);
        qCWarning(lcExport).noquote() << "[Batch Export]" << warning;
        outcome.warnings.prepend(warning);
    }
    if (!uncaptioned.isEmpty()) {
        const QString warning = uncaptionedWarning(uncaptioned, n);
        qCWarning(lcExport).noquote() << "[Batch Export]" << warning;
        outcome.warnings.prepend(warning);
    }
    if (request.settings.sendNotification) {
        postCompletionNotice(request.project.title, static_cast<int>(outcome.outputPaths.size()),
                             outcome.warnings);
    }
    report(n > 0 ? n - 1 : 0, 1.0, 1.0, n > 0 ? request.clips.back().title : QStringLiteral("Done"),
           ExportPhase::finalizing, QStringLiteral("Export complete"));
    return outcome;
}

void ExportService::postCompletionNotice(const QString& projectTitle, int count,
                                         const QStringList& warnings) const {
    if (!services_.notificationsAllowed || !services_.notificationsAllowed()) return;
    if (!warnings.isEmpty()) {
        // Not a success: the notice says what is missing.
        services_.notify(QStringLiteral("Export Finished With Problems"),
                         QStringLiteral("\u2702\uFE0F ") + projectTitle +
                             QStringLiteral(" \u2014 ") + warnings.front());
        return;
    }
    services_.notify(QStringLiteral("Export Complete"), completionNoticeBody(projectTitle, count));
}

namespace {
// The clips a captions warning names: by title, or all of them.
QString uncaptionedClips(const QStringList& titles, int clipCount) {
    QStringList quoted;
    for (const QString& title : titles) quoted << QStringLiteral("\u201C%1\u201D").arg(title);
    return titles.size() == clipCount && clipCount > 1
               ? QStringLiteral("any of the %1 clips").arg(clipCount)
               : quoted.join(QStringLiteral(", "));
}
}  // namespace

QString ExportService::uncaptionedWarning(const QStringList& titles, int clipCount) {
    return QStringLiteral(
               "No captions were burned into %1: this project has no transcript to caption "
               "%2 from. Re-analyze the video to transcribe it again (your clips are kept), "
               "then export again.")
        .arg(uncaptionedClips(titles, clipCount),
             titles.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

QString ExportService::onlyNoiseWarning(const QStringList& titles, int clipCount) {
    return QStringLiteral(
               "No captions were burned into %1: no caption lines are left in %2 after "
               "noise words were removed from the transcript.")
        .arg(uncaptionedClips(titles, clipCount),
             titles.size() == 1 ? QStringLiteral("its range") : QStringLiteral("their ranges"));
}

QString ExportService::completionNoticeBody(const QString& projectTitle, int count) {
    return QStringLiteral("\u2702\uFE0F ") + projectTitle + QStringLiteral(" \u2014 ") +
           QString::number(count) + QStringLiteral(" clips exported successfully");
}

}  // namespace vantorel::exporting
