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

#include <algorithm>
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

// The project transcript as stored, and after the noise filter.
struct ExportTranscript {
    core::TranscriptSegments stored;
    core::TranscriptSegments clean;
};

// The project transcript, read once for every clip; empty when the store
// cannot be read.
ExportTranscript exportTranscript(core::DatabaseService& store, const core::Project& project) {
    try {
        ExportTranscript transcript;
        transcript.stored = captions::loadCaptionTranscript(store, project);
        transcript.clean =
            core::TranscriptQualityFilter::cleanTranscriptSegments(transcript.stored);
        return transcript;
    } catch (const std::exception& error) {
        qCWarning(lcExportCaptions).noquote()
            << "[Export] The transcript could not be read; captions come from the "
               "editor and voice-overs only:"
            << core::userMessage(error);
        return {};
    }
}

bool overlaps(double start, double end, const core::Clip& clip) {
    return end > clip.startTime && start < clip.endTime;
}

// Whether a stored segment holds a word heard inside the clip's range, or
// anywhere without a clip: a word, not a tag such as "[BLANK_AUDIO]" or a
// lone symbol.
bool heardWords(const core::TranscriptSegment& segment, const core::Clip* clip) {
    namespace Filter = core::TranscriptQualityFilter;
    if (clip && !overlaps(segment.startTime, segment.endTime, *clip)) return false;
    const auto heard = [](const QString& token) {
        const QString bare = Filter::stripNonSpeechTags(token.trimmed());
        return !Filter::isNonSpeechToken(bare) && !Filter::isSymbolNoiseToken(bare);
    };
    if (segment.wordTimings.empty())
        return std::ranges::any_of(segment.text.split(QLatin1Char(' '), Qt::SkipEmptyParts), heard);
    return std::ranges::any_of(segment.wordTimings, [&](const core::WordTiming& word) {
        return (!clip || overlaps(word.start, word.end, *clip)) && heard(word.word);
    });
}

bool anyHeard(const core::TranscriptSegments& segments, const core::Clip* clip) {
    return std::ranges::any_of(segments, [&](const core::TranscriptSegment& segment) {
        return heardWords(segment, clip);
    });
}

// Whether the transcript heard words in the clip's range and the noise filter
// left no line of them there.
bool onlyNoiseInRange(const ExportTranscript& transcript, const core::Clip& clip) {
    const bool kept =
        std::ranges::any_of(transcript.clean, [&](const core::TranscriptSegment& segment) {
            return overlaps(segment.startTime, segment.endTime, clip) &&
                   !core::TranscriptQualityFilter::isNoiseText(segment.text);
        });
    return !kept && anyHeard(transcript.stored, &clip);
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
    const ExportTranscript transcript = exportTranscript(store, sources.project);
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
            captions::exportCaptionLines(clip, transcript.clean, editorLines, frameRate);
        if (gapFill.extractAudio && gapFill.transcribe)
            lines = captions::exportCaptionLinesFillingGaps(
                lines, captions::exportCaptionLinesOrigin(editorLines), clip, sources.project,
                single, frameRate, gapFill);
        if (!lines.empty()) {
            captionsByClip.insert(clip.id, lines);
        } else if (onlyNoiseInRange(transcript, clip)) {
            gathered.onlyNoiseInRange.insert(clip.id);
        } else if (!anyHeard(transcript.stored, nullptr)) {
            // No transcript, or one without a word heard (only tags).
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
    if (!gathered.onlyNoiseInRange.isEmpty())
        qCWarning(lcExportCaptions).noquote()
            << "[Export] No caption lines are left in the range of"
            << gathered.onlyNoiseInRange.size() << "clip(s) after noise words were removed";
    gathered.byClip = std::move(captionsByClip);
    return gathered;
}

}  // namespace vantorel::exporting
