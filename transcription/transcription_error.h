#pragma once

#include "core/error.h"

#include <QString>

namespace vantorel::transcription {

// The transcription area's error; its message is the text the user sees.
class TranscriptionError : public core::Error {
public:
    enum class Kind {
        modelNotFound,
        modelLoadFailed,
        audioFileNotFound,
        transcriptionFailed,
        localeNotSupported,
        transcriptionTimedOut,
        modelDeleteFailed,
    };

    static TranscriptionError modelNotFound(const QString& modelName);
    static TranscriptionError modelLoadFailed(const QString& modelName);
    static TranscriptionError audioFileNotFound(const QString& path);
    static TranscriptionError transcriptionFailed(const QString& message);
    static TranscriptionError localeNotSupported(const QString& languageDisplayName);
    static TranscriptionError transcriptionTimedOut();
    // A downloaded model file that could not be removed; `reason` is the
    // file system's own description.
    static TranscriptionError modelDeleteFailed(const QString& fileName, const QString& reason);

    Kind kind() const { return kind_; }
    // The path, model name, message or language name the error carries.
    const QString& payload() const { return payload_; }

private:
    TranscriptionError(Kind kind, QString payload, const QString& message)
        : Error(message), kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    QString payload_;
};

}  // namespace vantorel::transcription
