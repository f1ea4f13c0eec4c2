/*
 * Finds a take's captions file and deletes the two together.
 */
#include "editor/voice_over_take_files.h"

#include "captions/voice_over_captions.h"

#include <QFile>

namespace vantorel::editor {

QString voiceOverCaptionsFile(const QString& take) {
    return captions::VoiceOverCaptions::fileFor(take);
}

void removeVoiceOverTakeFiles(const QString& take) {
    QFile::remove(take);
    // A take without captions is no problem: removing a missing file just returns false.
    QFile::remove(voiceOverCaptionsFile(take));
}

}  // namespace vantorel::editor
