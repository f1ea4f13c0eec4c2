#include "app/transcript_wiring.h"

#include "transcript/transcript_grid_command.h"

namespace vantorel::app {

void addTranscriptTools(clips::ClipGridActions& actions) {
    actions.commands.push_back(transcript::transcriptGridCommand());
}

}  // namespace vantorel::app
