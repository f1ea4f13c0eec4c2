#pragma once

#include "clips/clip_grid_view.h"

namespace vantorel::core {
class DatabaseService;
}
namespace vantorel::language {
class LLMService;
}

namespace vantorel::app {

// Where the montage sheet reads and saves; the application's shared store and
// language model when left empty.
struct MontageWiring {
    core::DatabaseService* store = nullptr;
    const language::LLMService* llm = nullptr;
};

// Adds the grid's "Montage" (mode auto) and "Interview Clip" (mode talking
// head) tools, which open the montage sheet over the grid; a saved montage
// reloads the grid's clips. Opening a montage clip from its card plays the
// rendered file in the montage player; other clips keep the edit action that
// was set before this call.
void appendMontageCommands(clips::ClipGridActions& actions, MontageWiring wiring = {});

}  // namespace vantorel::app
