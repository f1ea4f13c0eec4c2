#pragma once

#include <QLoggingCategory>

// Logging categories of the transcription area. Lines carry the component's
// bracketed tag: "[Transcription]", "[TranscriptionEngine]", "[SpeechLocale]",
// "[AudioExtractionEngine]", "[CACHE GUARD]", "[WhisperBridge]".
Q_DECLARE_LOGGING_CATEGORY(lcTranscription)
Q_DECLARE_LOGGING_CATEGORY(lcTranscriptionEngine)
Q_DECLARE_LOGGING_CATEGORY(lcSpeechLocale)
Q_DECLARE_LOGGING_CATEGORY(lcAudioExtraction)
Q_DECLARE_LOGGING_CATEGORY(lcWhisperBridge)
