#pragma once

#include "core/cancellation.h"
#include "core/clip.h"
#include "core/error.h"
#include "core/progress.h"
#include "core/project.h"
#include "core/source_video_access.h"
#include "core/transcript_segment.h"
#include "transcription/transcription_types.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::core {
class DatabaseService;
}
namespace vantorel::language {
class LLMService;
}
namespace vantorel::analysis {
class HeuristicScannerService;
}

namespace vantorel::customclip {

// A hand-made clip could not be made; the message is the text the user sees.
class CustomClipError : public core::Error {
public:
    using core::Error::Error;
};

// How a hand-chosen range was rated.
struct CustomClipScore {
    qint64 score = 0;  // 1...100
    core::ClipCategory category = core::ClipCategory::insight;
    QString reason;
    std::optional<QString> rationaleJSON;
    QString hookText;
    QString title;
};

// What the service works with. Empty members mean the application's own
// services (the shared store, model, scanner, media engine and recogniser).
struct CustomClipServices {
    core::DatabaseService* store = nullptr;
    const language::LLMService* llm = nullptr;
    const analysis::HeuristicScannerService* scanner = nullptr;
    // Writes `maxDuration` seconds of the source's audio from `start` as a
    // 16 kHz mono WAV. Throws core::Error.
    std::function<void(const QString& source, const QString& wav, double start, double maxDuration,
                       const core::CancellationToken& token)>
        extractAudio;
    // Transcribes a WAV file in the detected language; times count from the
    // file's start. Throws core::Error.
    std::function<transcription::TranscriptionJobResult(const QString& wav,
                                                        const core::CancellationToken& token)>
        transcribe;
    // The caption and border styles a new clip starts with.
    std::function<std::optional<QString>()> captionStyleJSON;
    std::function<std::optional<QString>()> borderStyleJSON;
    // Told, on the working thread, that the clip was saved but its range could
    // not be transcribed for captions; the screen that asked presents the
    // message. Without it the failure is only logged.
    std::function<void(const QString& message)> onCaptionFailure;
    // Where the range audio is written while it is transcribed; empty: the
    // application's temporary folder.
    QString workFolder;
    // Whether a fresh range transcription updates the project's stored
    // transcription preferences.
    bool savePreferences = true;
};

// Turns a range of a project's source that the user chose by hand into a
// finished clip: checks the range, transcribes it for word-timed captions
// (merged into the project's transcript), gives it a title and a hook from
// its words, scores it (language model, then the project's analysed moments,
// then picture, sound and speech density) and saves it. Blocking: run it off
// the GUI thread. Holds no state beyond its services.
class CustomClipService {
public:
    static constexpr double kMinimumLength = 1.0;
    static constexpr double kAudioPad = 2.0;
    static constexpr double kMinimumAudioWindow = 0.5;
    static inline const QString kPlaceholderTitle = QStringLiteral("Custom Clip");

    explicit CustomClipService(CustomClipServices services = {});

    // The stored clip. Throws CustomClipError for a refused range or when no
    // project library is open, the store's error when saving fails, and
    // core::CancelledError. A failed final update leaves the row as it was
    // first saved (the clip is kept, untitled and unscored); a cancelled
    // creation removes it again, as nothing was asked for any more.
    core::Clip createCustomClip(
        const core::Project& project, double start, double end,
        const core::ProgressCallback& progress = {},
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    // The project's transcript with the range freshly transcribed (or the
    // cached one when its words already caption the range). Never throws
    // except core::CancelledError; a failed transcription is reported back
    // through onCaptionFailure and gives the cached transcript.
    core::TranscriptSegments transcribeRangeForCaptions(
        const core::Project& project, const core::SourceVideoHandle& handle, double start,
        double end, double duration,
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    CustomClipScore scoreRange(
        const core::Project& project, const QString& text, double start, double end,
        const core::CancellationToken& token = core::CancellationToken::none()) const;
    std::optional<CustomClipScore> scoreFromMomentPool(const QUuid& projectId, double start,
                                                       double end) const;
    // `scanKey`: the key the project's scan kept its per-second lists under.
    CustomClipScore heuristicScore(const QString& text, double start, double end,
                                   const QString& scanKey = {}) const;

    // ---- Pure helpers -------------------------------------------------------
    // The refusal message for a range, or none when it can be saved.
    static std::optional<QString> rangeError(double start, double end, double projectDuration);
    // A segment of audio that starts at `offset` on the source, cut to
    // start...end: words overlapping the range stay, clipped to it, with
    // fresh ids and no speaker. None without such words.
    static std::optional<core::TranscriptSegment> clipSegmentToRange(
        const core::TranscriptSegment& segment, double offset, double start, double end);
    // What the transcript says inside the range: its own words, not those of a
    // segment that starts before it or runs past it.
    static QString rangeTranscriptText(const core::TranscriptSegments& segments, double start,
                                       double end);
    // True when words counted from the range's start already caption a range
    // of that length: measured timings, enough words spread over it without
    // long holes, and a real text.
    static bool rangeTimingsUsable(const std::vector<core::WordTiming>& words, double length);
    static core::ClipCategory heuristicCategory(const QString& text, double visualScore,
                                                double audioScore);
    // "<PROJECT-UUID>_custom_<whole seconds of start>.wav".
    static QString rangeAudioFileName(const QUuid& projectId, double start);
    // The title and hook a range's text gives; empty when it gives none.
    static std::pair<QString, QString> titleAndHook(const QString& text,
                                                    const QString& projectTitle);

private:
    // `title`, or another of the text's titles when a sibling clip has it.
    QString titleOfItsOwn(const core::Clip& clip, const QString& title, const QString& text) const;
    core::DatabaseService& store() const;
    const language::LLMService& llm() const;
    const analysis::HeuristicScannerService& scanner() const;
    void reportCaptionFailure(const QString& message) const;

    CustomClipServices services_;
};

}  // namespace vantorel::customclip
