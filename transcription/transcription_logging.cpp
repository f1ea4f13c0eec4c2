/*
 * Defines the area's logging categories, whose shared dotted prefix lets one filter rule such as
 * vantorel.transcription* switch them together.
 */
#include "transcription/transcription_logging.h"

Q_LOGGING_CATEGORY(lcTranscription, "vantorel.transcription")
Q_LOGGING_CATEGORY(lcTranscriptionEngine, "vantorel.transcription.engine")
Q_LOGGING_CATEGORY(lcSpeechLocale, "vantorel.transcription.locale")
Q_LOGGING_CATEGORY(lcAudioExtraction, "vantorel.transcription.audio")
Q_LOGGING_CATEGORY(lcWhisperBridge, "vantorel.transcription.whisper")
