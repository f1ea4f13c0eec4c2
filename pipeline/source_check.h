#pragma once

#include "core/cancellation.h"
#include "core/error.h"
#include "media/media_probes.h"

#include <QString>

namespace vantorel::pipeline {

// A source the analysis cannot take, said in one sentence a user can act on.
// The media tools' own lines stay in `details` for the log and a details view.
class SourceCheckError : public core::Error {
public:
    enum class Kind { missing, unreadable, noStreams, noAudio, noVideo };

    SourceCheckError(Kind kind, const QString& message, const QString& details = {})
        : core::Error(message), kind_(kind), details_(details) {}

    Kind kind() const { return kind_; }
    const QString& details() const { return details_; }

private:
    Kind kind_;
    QString details_;
};

// What a source holds, read once from its streams before a project is made
// or a run starts. A source is audio-only when it has sound and no picture,
// whatever its file name ends in (album art does not count as a picture).
struct SourceCheck {
    media::MediaInfo info;
    bool isAudioOnly = false;

    // Reads `path`. Throws SourceCheckError: missing (not a regular file),
    // unreadable (no tool can read it, or it has no length), noStreams
    // (neither sound nor picture), noAudio (a picture without sound: nothing
    // to transcribe). ffmpeg being absent throws the media engine's own error.
    static SourceCheck read(const QString& path,
                            const core::CancellationToken& token = core::CancellationToken::none());

    // Throws SourceCheckError::noVideo when clips are asked of a sound-only source.
    void requirePicture() const;

    static QString missingMessage();
    static QString unreadableMessage();
    static QString noStreamsMessage();
    static QString noAudioMessage();  // "Audio extraction failed: No audio track found in source"
    static QString noVideoMessage();
};

}  // namespace vantorel::pipeline
