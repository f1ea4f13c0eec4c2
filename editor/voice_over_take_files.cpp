#include "editor/voice_over_take_files.h"

#include <QFile>

namespace vantorel::editor {

QString voiceOverCaptionsFile(const QString& take) {
    return take + QStringLiteral(".captions.json");
}

void removeVoiceOverTakeFiles(const QString& take) {
    QFile::remove(take);
    QFile::remove(voiceOverCaptionsFile(take));
}

}  // namespace vantorel::editor
