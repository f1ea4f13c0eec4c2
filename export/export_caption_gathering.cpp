#include "export/export_caption_gathering.h"

#include "captions/voice_over_captions.h"
#include "core/database_service.h"
#include "core/error.h"
#include "core/source_video_access.h"
#include "core/transcript_quality_filter.h"
#include "media/media_probes.h"
#include "treatments/model/voice_over_paths.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <optional>

namespace vantorel::exporting {

namespace {
Q_LOGGING_CATEGORY(lcExportCaptions, "vantorel.export.run")

// The sheet's words, in the sheet's translation context.
QString sheetText(const char* text) {
    return QCoreApplication::translate("vantorel::exporting::ExportViewModel", text);
}

// The captions transcribed from the clip's voice-over take, when it has one
// inside the voice-overs folder.
std::optional<captions::CaptionLines> voiceOverCaptions(const core::Clip& clip) {
    const auto take = treatments::VoiceOverPaths::resolve(clip.voiceOverPath);
    if (!take) return std::nullopt;
    return captions::VoiceOverCaptions::read(*take);
}

// The project transcript, read once for every clip; empty when the store
// cannot be read.
core::TranscriptSegments exportTranscript(core::DatabaseService& store,
                                          const core::Project& project) {
    try {
        return core::TranscriptQualityFilter::cleanTranscriptSegments(
            captions::loadCaptionTranscript(store, project));
    } catch (const std::exception& error) {
        qCWarning(lcExportCaptions).noquote()
            << "[Export] The transcript could not be read; captions come from the "
               "editor and voice-overs only:"
            << core::userMessage(error);
        return {};
    }
}

}  // namespace

double exportCaptionFrameRate(const ExportSettings& settings, const core::Project& project) {
    if (settings.frameRate >= 1) return settings.frameRate;
    if (project.cfrMasterFrameRate && *project.cfrMasterFrameRate > 0)
        return *project.cfrMasterFrameRate;
    return 30.0;
}

GatheredCaptionLines gatherExportCaptionLines(const ExportCaptionSources& sources,
                                              const ExportSettings& settings,
                                              core::DatabaseService& store,
                                              const captions::CaptionGapFillServices& gapFill,
                                              const core::CancellationToken& token,
                                              const ExportProgressCallback& progress) {
    const core::TranscriptSegments transcript = exportTranscript(store, sources.project);
    const double frameRate = exportCaptionFrameRate(settings, sources.project);
    const bool single = sources.clips.size() == 1;
    const int count = static_cast<int>(sources.clips.size());
    QHash<QUuid, captions::CaptionLines> captionsByClip;
    GatheredCaptionLines gathered;
    // Whether a clip the transcript cannot caption may hold speech: asked once.
    std::optional<bool> sourceHasSound;
    for (int i = 0; i < count; ++i) {
        token.throwIfCancelled();
        const core::Clip& clip = sources.clips[static_cast<size_t>(i)];
        ExportProgress report;
        report.clipIndex = i;
        report.totalClips = count;
        report.currentClipTitle = clip.title;
        report.phaseDetail =
            count > 1 ? sheetText("Loading captions for clip %1 of %2").arg(i + 1).arg(count)
                      : sheetText("Loading captions…");
        if (progress) progress(report);
        // Editor and opener lines belong to the sheet's own clip.
        std::optional<captions::CaptionLines> editorLines;
        if (single && clip.id == sources.sheetFirstClipId) {
            if (sources.editorCaptions)
                editorLines = sources.editorCaptions;
            else if (!sources.initialCaptions.empty())
                editorLines = sources.initialCaptions;
        }
        // A clip narrated over is captioned with the narration, as its editor
        // shows it.
        if (!editorLines || editorLines->empty()) editorLines = voiceOverCaptions(clip);
        captions::CaptionLines lines =
            captions::exportCaptionLines(clip, transcript, editorLines, frameRate);
        if (gapFill.extractAudio && gapFill.transcribe)
            lines = captions::exportCaptionLinesFillingGaps(
                lines, captions::exportCaptionLinesOrigin(editorLines), clip, sources.project,
                single, frameRate, gapFill);
        if (!lines.empty()) {
            captionsByClip.insert(clip.id, lines);
        } else if (transcript.empty()) {
            if (!sourceHasSound)
                sourceHasSound =
                    media::probeHasAudioStream(core::ReadableVideo::open(sources.project).path());
            if (*sourceHasSound) gathered.withoutTranscript.insert(clip.id);
        }
    }
    // The user's burn-in switch stands: the lines are gathered for the
    // sidecars and the hand-off whether or not they are drawn in.
    qCInfo(lcExportCaptions).noquote()
        << "[Export] Loaded captions for" << captionsByClip.size()
        << QStringLiteral("clip(s) \u2014 burnIn=%1")
               .arg(sources.burnInCaptions ? QStringLiteral("true") : QStringLiteral("false"));
    if (!gathered.withoutTranscript.isEmpty())
        qCWarning(lcExportCaptions).noquote()
            << "[Export] No transcript to caption" << gathered.withoutTranscript.size()
            << "clip(s) from";
    gathered.byClip = std::move(captionsByClip);
    return gathered;
}

}  // namespace vantorel::exporting
