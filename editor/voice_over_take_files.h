#pragma once

#include <QString>

// The files of a recorded voice-over take: the take itself and, beside it,
// the captions transcribed from it.
namespace vantorel::editor {

// The captions of a take live beside it, so they go wherever the take goes.
QString voiceOverCaptionsFile(const QString& take);

// Removes the take and its captions file.
void removeVoiceOverTakeFiles(const QString& take);

}  // namespace vantorel::editor
