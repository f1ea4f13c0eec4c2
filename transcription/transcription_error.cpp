/*
 * Builds the transcription errors, pairing a kind that code can branch on with a payload and a
 * full English sentence for the user. The constructor is private, so outside code gets new errors
 * from these factories. The payload keeps the bare name, path or message without the wording
 * around it.
 */
#include "transcription/transcription_error.h"

namespace vantorel::transcription {

TranscriptionError TranscriptionError::modelNotFound(const QString& modelName) {
    return {Kind::modelNotFound, modelName,
            QStringLiteral("Model '%1' not found. Please download it first.").arg(modelName)};
}

TranscriptionError TranscriptionError::modelLoadFailed(const QString& modelName) {
    return {Kind::modelLoadFailed, modelName,
            QStringLiteral("Failed to load model '%1'. Try re-downloading.").arg(modelName)};
}

TranscriptionError TranscriptionError::audioFileNotFound(const QString& path) {
    return {Kind::audioFileNotFound, path, QStringLiteral("Audio file not found at: ") + path};
}

TranscriptionError TranscriptionError::transcriptionFailed(const QString& message) {
    return {Kind::transcriptionFailed, message, QStringLiteral("Transcription failed: ") + message};
}

TranscriptionError TranscriptionError::localeNotSupported(const QString& languageDisplayName) {
    return {Kind::localeNotSupported, languageDisplayName,
            languageDisplayName +
                QString::fromUtf8(" isn\u2019t available for on-device transcription on this "
                                  "computer. Choose a language that\u2019s listed as available.")};
}

TranscriptionError TranscriptionError::transcriptionTimedOut() {
    // Nothing identifies a timeout, so the payload is empty. The 90 seconds is fixed text, so it
    // must be edited by hand if the time limit changes.
    return {Kind::transcriptionTimedOut, QString(),
            QStringLiteral("Transcription timed out after 90 seconds with no progress. Try again "
                           "or use a shorter clip.")};
}

TranscriptionError TranscriptionError::modelDeleteFailed(const QString& fileName,
                                                         const QString& reason) {
    // Both values go into one arg() call, so a "%2" inside a file name stays as it is instead of
    // being replaced by the reason. The reason appears in the message but not in the payload.
    return {Kind::modelDeleteFailed, fileName,
            QString::fromUtf8("\u201c%1\u201d could not be removed: %2").arg(fileName, reason)};
}

}  // namespace vantorel::transcription
