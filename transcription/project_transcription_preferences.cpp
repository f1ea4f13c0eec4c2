/*
 * Stores and reads back, per project, how its speech was transcribed. Writers and readers build
 * their keys with the same helpers and open a short-lived QSettings, so the settings store is the
 * one state they share. Missing or unrecognised values come back as autoDetect or an empty
 * optional, so callers can ask about a project that was never saved.
 */
#include "transcription/project_transcription_preferences.h"

#include <QSettings>

namespace vantorel::transcription::ProjectTranscriptionPreferences {

namespace {
// QUuid gives lower-case text, so the upper-casing is part of the key; dropping it could leave
// values already stored unread.
QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}
}  // namespace

QString languageKey(const QUuid& projectId) {
    return QStringLiteral("vantorel.project.language.") + idText(projectId);
}
QString engineKey(const QUuid& projectId) {
    return QStringLiteral("vantorel.project.engine.") + idText(projectId);
}
QString wordTimingsKey(const QUuid& projectId) {
    return QStringLiteral("vantorel.project.wordTimings.") + idText(projectId);
}
QString resolvedLocaleKey(const QUuid& projectId) {
    return QStringLiteral("vantorel.project.resolvedLocale.") + idText(projectId);
}

void save(const TranscriptionJobResult& result, const QUuid& projectId) {
    QSettings settings;
    // An unknown value is skipped, so an earlier choice survives the save.
    if (const auto language = transcriptionLanguageFromRawValue(result.requestedLanguage)) {
        settings.setValue(languageKey(projectId), rawValue(*language));
    }
    // These texts must match those in savedEngine letter for letter.
    settings.setValue(engineKey(projectId),
                      result.engine == TranscriptionEngine::dictationTranscriber
                          ? QStringLiteral("dictationTranscriber")
                          : QStringLiteral("speechTranscriber"));
    settings.setValue(wordTimingsKey(projectId), result.hasWordLevelTimings);
    settings.setValue(resolvedLocaleKey(projectId), result.resolvedLocale);
}

TranscriptionLanguage savedLanguage(const QUuid& projectId) {
    const QString text = QSettings().value(languageKey(projectId)).toString();
    return transcriptionLanguageFromRawValue(text).value_or(TranscriptionLanguage::autoDetect);
}

void saveLanguage(TranscriptionLanguage language, const QUuid& projectId) {
    QSettings().setValue(languageKey(projectId), rawValue(language));
}

std::optional<TranscriptionEngine> savedEngine(const QUuid& projectId) {
    const QString text = QSettings().value(engineKey(projectId)).toString();
    if (text == QLatin1String("speechTranscriber")) return TranscriptionEngine::speechTranscriber;
    if (text == QLatin1String("dictationTranscriber"))
        return TranscriptionEngine::dictationTranscriber;
    return std::nullopt;
}

std::optional<bool> savedWordTimings(const QUuid& projectId) {
    const QVariant value = QSettings().value(wordTimingsKey(projectId));
    // Tells a missing value from a stored false, since toBool gives false for both.
    if (!value.isValid()) return std::nullopt;
    return value.toBool();
}

bool usesDictationWithoutWordTimings(const QUuid& projectId) {
    const auto timings = savedWordTimings(projectId);
    // An empty engine compares unequal, and timings must be tested before it is dereferenced.
    return savedEngine(projectId) == TranscriptionEngine::dictationTranscriber && timings &&
           !*timings;
}

}  // namespace vantorel::transcription::ProjectTranscriptionPreferences
