#pragma once

#include "core/clip.h"

#include <QString>
#include <QUuid>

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
    // The looks of the clips an analysis run saves for the project: captions
    // in the clean preset when the project was transcribed by dictation
    // without word timings (its words cannot light up one by one), else the
    // kit's caption style for new clips (its fixed default look when the kit
    // does not apply); the border from the kit.
    static NewClipStyles forSavedClips(const QUuid& projectId);

    // Puts the kit's styles on the clip; where the kit gives none, the clip
    // keeps what the saving stage gave it.
    void applyTo(core::Clip& clip) const;
};

}  // namespace vantorel::pipeline
