#pragma once

#include "core/clip.h"

#include <QString>

#include <optional>

namespace vantorel::pipeline {

// The looks a newly saved clip starts with: the active brand kit's caption
// and border styles when that kit applies to all new clips, none otherwise.
// Read once per saving stage, so every clip of one run gets the same look.
struct NewClipStyles {
    std::optional<QString> captionStyleJSON;
    std::optional<QString> borderStyleJSON;

    // From the brand kit store's styles for new clips.
    static NewClipStyles fromBrandKit();

    // Puts the kit's styles on the clip; where the kit gives none, the clip
    // keeps what the saving stage gave it.
    void applyTo(core::Clip& clip) const;
};

}  // namespace vantorel::pipeline
