#pragma once

#include "captions/clip_border_style.h"
#include "core/cancellation.h"
#include "core/project.h"
#include "core/transcript_segment.h"
#include "editor/player_backend.h"
#include "export/model/export_settings.h"
#include "language/title_generation.h"

#include <functional>
#include <memory>
#include <optional>

namespace vantorel::core {
class DatabaseService;
}
namespace vantorel::treatments {
class VoiceOverService;
}
namespace vantorel::language {
class LLMService;
}

namespace vantorel::editor {

// What the editor needs from the rest of the application.
struct ClipEditorServices {
    core::DatabaseService* store = nullptr;  // required
    // The preview player; without one the editor edits without playing.
    std::shared_ptr<PlayerBackend> player;
    // A failure the user must hear of (a save, a word edit, a copy to all clips).
    std::function<void(const QString&)> showError;
    // A passing notice (an automatic caption sync that failed).
    std::function<void(const QString&)> showBanner;
    // The speech engine for re-transcribing the clip: a 16 kHz mono WAV in,
    // segments on that file's timeline out. Called off the main thread.
    std::function<core::TranscriptSegments(const QString& wav, const core::CancellationToken&)>
        transcribe;
    // Where the clip's audio is cut for pause detection and re-transcription;
    // the application's temp folder when empty.
    QString workFolder;
    // The microphone recorder for voice-overs; none disables recording.
    treatments::VoiceOverService* voiceOver = nullptr;
    // The language model for hook lines and titles; the rules alone without one.
    language::LLMService* llm = nullptr;
    // Makes the title suggestions (called off the main thread); the title
    // machinery over `llm` (its offline road without one) when empty.
    std::function<QList<language::GeneratedTitle>(const language::TitleRequest&,
                                                  const core::CancellationToken&)>
        generateTitles;
    // The active brand kit's border, used when the clip stores none.
    captions::ClipBorderStyle defaultBorder;
    // Display aspect of the source when already known; else it is probed.
    std::optional<double> sourceAspectRatio;
    // The shape the export gives the clip (the stored export settings, or the
    // brand kit's when it applies to all clips). An uncropped clip is
    // previewed in it, placed as the export places it.
    exporting::ExportAspectRatio exportAspectRatio = exporting::ExportSettings{}.aspectRatio;
    int autoSaveDelayMs = 3000;
    int savedBadgeMs = 2000;
    int trackingResumeMs = 50;
    int voiceOverCountdownStepMs = 1000;
    // Asked when a suggestion found the language model unavailable: it tells
    // the user why (and what to do) in the application's banner.
    std::function<void()> checkLanguageModel;
    // How long a hook-line request to the language model may take.
    double hookRequestTimeoutSeconds = 45.0;
    // Seconds on a steady clock, for the playback clock's quiet windows; the
    // process's steady clock when empty.
    std::function<double()> clock;
};

// The editor's services as the application runs them: the shared store, a Qt
// player, the shared voice-over recorder and language model, the on-device
// recogniser in the project's language (read at each run), and the active
// brand kit's border. `showError` is how failures reach the user.
ClipEditorServices applicationEditorServices(const core::Project& project,
                                             std::function<void(const QString&)> showError);

}  // namespace vantorel::editor
