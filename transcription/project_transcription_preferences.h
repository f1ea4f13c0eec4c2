#pragma once

#include "transcription/transcription_types.h"

#include <QString>
#include <QUuid>

#include <optional>

// How each project's speech was last transcribed, kept in the user settings
// under keys made of a fixed prefix and the project's upper-case UUID text.
// Safe to call from any thread.
namespace vantorel::transcription::ProjectTranscriptionPreferences {

QString languageKey(const QUuid& projectId);        // "vantorel.project.language.<UUID>"
QString engineKey(const QUuid& projectId);          // "vantorel.project.engine.<UUID>"
QString wordTimingsKey(const QUuid& projectId);     // "vantorel.project.wordTimings.<UUID>"
QString resolvedLocaleKey(const QUuid& projectId);  // "vantorel.project.resolvedLocale.<UUID>"

// Records the job's language (only when it is a known raw value), engine,
// word-timing flag and resolved locale.
void save(const TranscriptionJobResult& result, const QUuid& projectId);

// The stored language; autoDetect when none or not a known raw value.
TranscriptionLanguage savedLanguage(const QUuid& projectId);
// Stores a language choice directly (import screen, captions tab).
void saveLanguage(TranscriptionLanguage language, const QUuid& projectId);
std::optional<TranscriptionEngine> savedEngine(const QUuid& projectId);
std::optional<bool> savedWordTimings(const QUuid& projectId);
// Dictation engine with word timings stored and false.
bool usesDictationWithoutWordTimings(const QUuid& projectId);

}  // namespace vantorel::transcription::ProjectTranscriptionPreferences
