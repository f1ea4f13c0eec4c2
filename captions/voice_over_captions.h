#pragma once

#include "captions/caption_line.h"

#include <QString>

#include <optional>

// The captions transcribed from a voice-over take, kept in a file beside the
// take so they go wherever the take goes. They stand in for the clip's speech
// wherever the clip is shown or rendered: the narration is what is heard.
namespace vantorel::captions::VoiceOverCaptions {

// "<take>.captions.json"
QString fileFor(const QString& take);

// The lines stored for a take (on the clip's timeline); nothing when the take
// has none or the file does not read (logged).
std::optional<CaptionLines> read(const QString& take);

}  // namespace vantorel::captions::VoiceOverCaptions
