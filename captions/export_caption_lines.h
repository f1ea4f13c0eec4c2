#pragma once

#include "captions/caption_line.h"
#include "core/clip.h"
#include "core/filler_cut_plan.h"
#include "core/project.h"
#include "core/transcript_segment.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::core {
class DatabaseService;
}

// A clip's caption lines: from the editor's captions or the project's
// transcript, with the clip's filler-word cut plan applied, and an optional
// second transcription of the clip's audio that fills a long stretch without
// captions. Every line is on the clip's output timeline. The editor's preview,
// the export, the social posts and a voice-over's transcription all build
// their lines here, so a clip reads the same wherever it is shown.
namespace vantorel::captions {

// The transcript a project's clips are captioned from: the latest stored for
// the project, else the best stored for its source video; empty when there is
// none. Throws core::Error when the store cannot be read.
core::TranscriptSegments loadCaptionTranscript(core::DatabaseService& store,
                                               const core::Project& project);

// The lines of the transcript's words inside start...end, moved to the clip's
// timeline (0 at `start`), repaired, snapped to the frame rate and regrouped
// into display lines; the first opens with a capital. No cut plan is applied.
CaptionLines transcriptCaptionLines(const core::TranscriptSegments& segments, double start,
                                    double end, double frameRate);

// Where the lines handed to the gap filling came from.
enum class CaptionLinesOrigin {
    transcript,  // built from the project transcript
    editor,      // the user's own (possibly edited) captions: never replaced
};

// The editor's captions when given and not empty, else transcriptCaptionLines
// of the clip's range with the filler-cut plan applied.
CaptionLines exportCaptionLines(const core::Clip& clip, const core::TranscriptSegments& segments,
                                const std::optional<CaptionLines>& editorCaptions,
                                double frameRate);

// Which road exportCaptionLines takes for these editor captions.
CaptionLinesOrigin exportCaptionLinesOrigin(const std::optional<CaptionLines>& editorCaptions);

CaptionLines applyFillerCutPlan(const CaptionLines& lines, const core::Clip& clip,
                                double frameRate);

// The words of `text` (split at spaces) spread evenly over start...end.
std::vector<core::WordTiming> spreadWordsEvenly(const QString& text, double start, double end);

// The keep segments of the clip's stored cut plan; nothing when there is none,
// it does not decode, or it keeps nothing.
std::optional<std::vector<core::FillerCutPlan::TimeRange>> decodeClipFillerCutPlan(
    const core::Clip& clip);

// What the gap filling needs from the media engine, the transcription and the
// store. The export wires the real services in.
struct CaptionGapFillServices {
    // Writes the source's audio from `start` for at most `maxDuration` seconds
    // as a 16 kHz mono 16-bit WAV file. Throws core::Error on failure.
    std::function<void(const QString& sourcePath, const QString& wavPath, double start,
                       double maxDuration)>
        extractAudio;
    // Transcribes a WAV file (language detected) into segments whose times
    // count from the file's start. Throws core::Error on failure.
    std::function<core::TranscriptSegments(const QString& wavPath)> transcribe;
    // The transcript cache to update after an accepted fill; null: not updated.
    core::DatabaseService* database = nullptr;
};

// Largest silence between the words of the lines.
double largestCaptionGap(const CaptionLines& lines);
// The gap above which a clip of that length is re-transcribed: max(0.12 x D, 2).
double captionGapLimit(double clipDuration);

// When the largest gap between words exceeds the limit and re-transcription is
// allowed, transcribes the clip's audio again and returns the new lines if
// there are any and they leave a smaller gap; otherwise (or on any failure)
// returns `lines` unchanged. Lines of the editor origin (the user's edited
// captions, a narrated clip's voice-over captions) are never replaced by the
// source's speech. Blocking; run off the interface thread.
CaptionLines exportCaptionLinesFillingGaps(const CaptionLines& lines, CaptionLinesOrigin origin,
                                           const core::Clip& clip, const core::Project& project,
                                           bool allowRetranscribe, double frameRate,
                                           const CaptionGapFillServices& services);

// The project transcript after an accepted fill: cached segments outside the
// clip kept (those straddling its edges keep their words outside it), the new
// segments added, in start order.
core::TranscriptSegments mergeClipTranscript(const core::TranscriptSegments& cached,
                                             const core::TranscriptSegments& clipSegments,
                                             double clipStart, double clipEnd);

}  // namespace vantorel::captions
