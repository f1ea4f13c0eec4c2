#pragma once

// Shared by the custom clip tests: the creator's player, and a store holding
// a copy of the analysed talk.

#include "clips/clip_grid_test_support.h"
#include "editor/clip_editor_test_support.h"

#include <memory>

namespace vantorel::customclip::testsupport {

using editor::testsupport::FakePlayer;

// Plays nothing; seeks land at once and report back on the next event-loop
// turn. It starts muted, so a test sees the creator unmute it.
inline std::unique_ptr<FakePlayer> makeCreatorPlayer() {
    auto player = std::make_unique<FakePlayer>(true);
    player->muted = true;
    return player;
}

}  // namespace vantorel::customclip::testsupport
