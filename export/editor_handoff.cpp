/*
 * Turns the clips of an export run into documents a video editor can open. Each clip is probed and
 * planned first, then media paths are settled, and only then are documents written: per clip,
 * combined, read-me. One HandoffOutcome travels through the run, and writeDocument adds to its
 * file list or sets its error. A failed document ends the run early with the earlier files still
 * listed, while a failed read-me only adds a warning. Probing, opening, identifiers and
 * cancellation come in through HandoffEnvironment, so tests can replace them.
 */
#include "export/editor_handoff.h"

#include "core/source_video_access.h"
#include "export/caption_sidecars.h"
#include "export/handoff/fcp_library_service.h"
#include "export/handoff/fcpxml_service.h"
#include "export/handoff/handoff_files.h"
#include "export/handoff/handoff_logging.h"
#include "export/handoff/handoff_read_me.h"
#include "export/handoff/nle_handoff_plan.h"
#include "export/handoff/xmeml_document.h"
#include "media/media_probes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QThread>

#include <cmath>
#include <optional>

namespace vantorel::exporting {

namespace {

// From a worker thread the call is only queued, so this returns before the document is opened and
// the caller learns nothing of the result. Without an application object there is no thread to
// queue to, and the call is made directly.
void openOnMainThread(const QString& path) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        FCPLibraryService::openInFinalCutPro(path);
        return;
    }
    // The path is captured by value because the caller's string may be gone by the time the main
    // event loop runs the lambda.
    QMetaObject::invokeMethod(
        app, [path] { FCPLibraryService::openInFinalCutPro(path); }, Qt::QueuedConnection);
}

// The name of a document beside the clip's MP4: its name without the last
// extension, plus the document's.
QString besideOutputName(const QString& outputPath, const QString& extension) {
    // "Talk.v2.mp4" with "xml" gives "Talk.v2.xml": only the last extension is cut.
    return QFileInfo(outputPath).completeBaseName() + QLatin1Char('.') + extension;
}

// The result is positive in both dimensions: a core::Error and an empty picture size both end in
// the 1920x1080 default.
std::pair<int, int> probeSource(const core::ReadableVideo& video, const HandoffEnvironment& env) {
    try {
        const auto [w, h] = env.probeVideoSize(video.path());
        if (w > 0 && h > 0) return {w, h};
        qCWarning(lcHandoff).noquote()
            << "[Handoff] Could not probe source dimensions (no picture size); assuming 1920x1080";
    } catch (const core::Error& error) {
        qCWarning(lcHandoff).noquote() << "[Handoff] Could not probe source dimensions (" +
                                              error.userMessage() + "); assuming 1920x1080";
    }
    return {1920, 1080};
}

// Unlike probeSource this invents no size. An empty result tells the plan to compute the delivery
// size from the settings.
std::optional<std::pair<int, int>> probeRendered(const QString& path,
                                                 const HandoffEnvironment& env) {
    try {
        const auto size = env.probeVideoSize(path);
        if (size.first > 0 && size.second > 0) return size;
    } catch (const core::Error& error) {
        qCInfo(lcHandoff).noquote()
            << "[Handoff] probe of" << path << "failed:" << error.userMessage();
    }
    qCWarning(lcHandoff).noquote() << "[Handoff] Could not probe rendered clip " +
                                          QFileInfo(path).fileName() +
                                          "; using computed delivery size";
    return std::nullopt;
}

// Writes one document under the first free name; nothing (with the outcome's
// error set) on failure.
std::optional<QString> writeDocument(const QString& folder, const QString& fileName,
                                     const QString& text, const QStringList& companions,
                                     HandoffOutcome& outcome) {
    // The companions are extensions that must be free under the same name too, so a pair can share
    // one number.
    const HandoffWrite write = writeHandoffText(folder, fileName, text, companions);
    if (!write.written()) {
        outcome.error = QObject::tr("Could not write the editor hand-off file %1: %2")
                            .arg(fileName, write.error);
        return std::nullopt;
    }
    // The path actually taken is recorded, which can carry a number that fileName lacks.
    outcome.writtenFiles << write.path;
    return write.path;
}

// Whether a plain file at `path` already holds exactly `text`.
bool holdsText(const QString& path, const QString& text) {
    const QFileInfo info(path);
    // The link test is needed as well, since isFile() follows a link and is true for one that
    // leads to a plain file.
    if (info.isSymLink() || !info.isFile()) return false;
    QFile file(path);
    // Opened without text translation, so the comparison is byte for byte in UTF-8. A file that
    // cannot be opened counts as different.
    return file.open(QIODevice::ReadOnly) && file.readAll() == text.toUtf8();
}

}  // namespace

// Sets the two callbacks only; the identifier source and the cancellation token keep their member
// defaults.
HandoffEnvironment HandoffEnvironment::standard() {
    HandoffEnvironment env;
    env.probeVideoSize = [](const QString& path) {
        const auto size = media::probeVideoSize(path);
        return std::pair{size.width, size.height};
    };
    env.openDocument = openOnMainThread;
    return env;
}

HandoffOutcome writeEditorHandoff(const std::vector<HandoffInput>& inputs,
                                  const core::Project& project, const ExportSettings& settings) {
    return writeEditorHandoff(inputs, project, settings, HandoffEnvironment::standard());
}

// Problems with the source video, the library copy or a document come back in outcome.error;
// cancellation leaves as an exception. No document is written until the whole list of clips is
// planned, so a cancel in the planning loop leaves none behind.
HandoffOutcome writeEditorHandoff(const std::vector<HandoffInput>& inputs,
                                  const core::Project& project, const ExportSettings& settings,
                                  const HandoffEnvironment& env) {
    HandoffOutcome outcome;
    const EditorHandoffFormat format = settings.editorHandoffFormat();
    // The error stays empty here, so failed() is false and the caller sees a success with no
    // files.
    if (inputs.empty() || format == EditorHandoffFormat::off) return outcome;

    // The documents lay the clips out over the project's video. One written
    // over since its analysis (after the clips were rendered) would give the
    // editor another picture under them: nothing is written.
    std::optional<core::ReadableVideo> video;
    try {
        // The optional keeps the opened video alive past the try block, because its path is needed
        // for each plan below.
        video = core::ReadableVideo::open(project);
    } catch (const core::SourceChangedError& error) {
        outcome.error = error.userMessage();
        return outcome;
    }
    // Probed once, as the clips of a run share the project's video.
    const auto [sourceWidth, sourceHeight] = probeSource(*video, env);
    std::vector<NLEClipPayload> payloads;
    payloads.reserve(inputs.size());
    for (const auto& input : inputs) {
        env.cancellation.throwIfCancelled();
        HandoffPlanInputs planInputs{sourceWidth, sourceHeight,
                                     probeRendered(input.outputPath, env), video->path()};
        auto plan = makeHandoffPlan(input.clip, input.outputPath, project, settings, planInputs);
        // The documents' time line starts at the clip's first frame. A brand
        // intro in front of it moves the clip (and its captions) later in the
        // finished file: the captions come back to clip time, and a plan that
        // cuts from the finished file starts after the intro.
        const double intro =
            std::isfinite(input.introSeconds) ? std::max(input.introSeconds, 0.0) : 0.0;
        // A plan on the source is left alone, since the intro exists only in the finished file.
        // With a 1 s intro, a rendered segment of 0 to 1 s becomes 1 to 2 s. A negative or
        // non-finite intro has already become 0.
        if (intro > 0.0 && plan.media.kind == NLEHandoffPlan::Media::Kind::rendered) {
            for (auto& segment : plan.segments) {
                segment.sourceStart += intro;
                segment.sourceEnd += intro;
            }
        }
        // Captions shift whichever media the plan uses: 1.6 s in the finished file with a 1 s
        // intro becomes 0.6 s.
        payloads.push_back({input.clip, input.outputPath,
                            CaptionSidecars::shifted(input.captions, -intro), input.clipNumber,
                            std::move(plan), input.captionsBurnedIn});
    }
    for (const auto& payload : payloads) {
        // Using the rendered file is a normal result, so it is logged and adds no warning for the
        // user.
        if (payload.plan.fallbackReason) {
            qCInfo(lcHandoff).noquote()
                << "[Handoff] '" + payload.clip.title +
                       "' references the rendered file: " + *payload.plan.fallbackReason;
        }
    }

    // Clips first map to their own MP4s; library copies replace those entries below. The key is
    // the clip id, so ids within a run must differ.
    NLEGenerationContext context{project, settings, std::nullopt, {}, sourceWidth, sourceHeight};
    for (const auto& payload : payloads)
        context.mediaPathsByClipID.insert(payload.clip.id, payload.outputPath);

    // A library that does not validate is passed over without an error, and the documents point at
    // the MP4s where they are.
    if (!settings.fcpLibraryPath.isEmpty() &&
        FCPLibraryService::validateLibrary(settings.fcpLibraryPath)) {
        // Set even when no media is copied, so the documents can still name the library.
        context.libraryPath = settings.fcpLibraryPath;
        if (settings.copyMediaToFCPLibrary) {
            std::vector<std::pair<QUuid, QString>> pairs;
            for (const auto& payload : payloads)
                pairs.emplace_back(payload.clip.id, payload.outputPath);
            // Copying comes before any document because the documents contain the copied paths. A
            // failed copy therefore ends the run with no document written.
            try {
                const auto copies = FCPLibraryService::copyMediaIntoLibrary(
                    pairs, settings.fcpLibraryPath, env.cancellation);
                for (auto it = copies.cbegin(); it != copies.cend(); ++it)
                    context.mediaPathsByClipID.insert(it.key(), it.value());
            } catch (const core::Error& error) {
                outcome.error = error.userMessage();
                return outcome;
            }
        }
    }

    // Catches a cancel that arrived during the last probe or copy, before the first document is
    // started.
    env.cancellation.throwIfCancelled();
    // Every document takes the first free name, as the clips do: a file of an
    // earlier export (another project of the same title) is never replaced.
    std::optional<QString> firstFinalCut;
    for (const auto& payload : payloads) {
        // Taken from the clip's own path, which need not lie in the settings' output folder.
        const QString clipFolder = QFileInfo(payload.outputPath).absolutePath();
        if (includesFinalCut(format)) {
            const auto path = writeDocument(
                clipFolder, besideOutputName(payload.outputPath, QStringLiteral("fcpxml")),
                FCPXMLService::makeDocument({payload}, context, false, env.uuids), {}, outcome);
            if (!path) return outcome;
            if (!firstFinalCut) firstFinalCut = path;
        }
        // No companion is passed, so a clip's two documents look for their free names separately.
        if (includesPremiereResolve(format) &&
            !writeDocument(clipFolder, besideOutputName(payload.outputPath, QStringLiteral("xml")),
                           makeXMEMLDocument({payload}, context, false, env.uuids), {}, outcome))
            return outcome;
    }

    // The run's folder; the first MP4's folder when the settings name none.
    const QString folderPath = settings.outputFolder.isEmpty()
                                   ? QFileInfo(inputs.front().outputPath).absolutePath()
                                   : settings.outputFolder;
    QDir folder(folderPath);
    if (!folder.exists() && !QDir().mkpath(folderPath)) {
        outcome.error = QObject::tr("Could not create the export folder %1.").arg(folderPath);
        return outcome;
    }

    std::optional<QString> combinedFinalCut;
    if (payloads.size() >= 2) {
        // The pair shares one name: the Final Cut file's free name is free
        // for the other too.
        QString premiereName = handoffProjectFileName(project.title, QStringLiteral("xml"));
        // Final Cut goes first because its free name decides the other's. If "My_Talk_Vantorel
        // 2.xml" exists and number 1 is used up, the pair becomes number 3.
        if (includesFinalCut(format)) {
            combinedFinalCut = writeDocument(
                folderPath, handoffProjectFileName(project.title, QStringLiteral("fcpxml")),
                FCPXMLService::makeDocument(payloads, context, true, env.uuids),
                includesPremiereResolve(format) ? QStringList{QStringLiteral("xml")}
                                                : QStringList{},
                outcome);
            if (!combinedFinalCut) return outcome;
            // Derived from the path written, not from the title, so a number added to the first
            // file carries over.
            premiereName = besideOutputName(*combinedFinalCut, QStringLiteral("xml"));
        }
        if (includesPremiereResolve(format) &&
            !writeDocument(folderPath, premiereName,
                           makeXMEMLDocument(payloads, context, true, env.uuids), {}, outcome))
            return outcome;
    }

    // The read-me: one already there with the same words serves this run too.
    const QString readMe = makeHandoffReadMe(project.title, format, payloads);
    const QString readMePath = folder.filePath(handoffReadMeFileName());
    // A read-me with other words is kept, and the new one takes the next free name.
    if (holdsText(readMePath, readMe)) {
        outcome.writtenFiles << readMePath;
    } else if (const HandoffWrite write =
                   writeHandoffText(folderPath, handoffReadMeFileName(), readMe);
               write.written()) {
        outcome.writtenFiles << write.path;
    } else {
        // The documents are complete by now, so this is reported as a warning and failed() stays
        // false.
        qCWarning(lcHandoff).noquote() << "[Handoff] Could not write the read-me:" << write.error;
        outcome.warnings << QObject::tr(
                                "The read-me that explains the editor files was not "
                                "written: %1")
                                .arg(write.error);
    }

    if (settings.openFCPAfterExport && includesFinalCut(format) && env.openDocument) {
        // Without a combined file the first clip's document is opened. It is set at this point:
        // inputs is not empty, the format includes Final Cut, and a failed write has already
        // returned.
        env.openDocument(combinedFinalCut ? *combinedFinalCut : *firstFinalCut);
    }
    return outcome;
}

}  // namespace vantorel::exporting
