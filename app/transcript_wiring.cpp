#include "app/transcript_wiring.h"

#include "editor/views/clip_editor_window.h"
#include "transcript/transcript_grid_command.h"
#include "transcript/word_trim_transcript_view.h"

namespace vantorel::app {

void addTranscriptTools(clips::ClipGridActions& actions) {
    actions.commands.push_back(transcript::transcriptGridCommand());
    // The clip editor trims and corrects at words in a column beside the preview.
    editor::ClipEditorExtensions::shared().makeWordTrimColumn =
        [](editor::ClipEditorViewModel& model, QWidget* parent) -> QWidget* {
        return new transcript::WordTrimTranscriptView(model, parent);
    };
}

}  // namespace vantorel::app
