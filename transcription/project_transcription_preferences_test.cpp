/*
 * Round-trips preferences through the real QSettings store, then plants malformed text to check
 * the readers' fallbacks. Each test works under a freshly created UUID, so values left by earlier
 * runs do not affect it. SaveAndRead is one sequence: later checks depend on what earlier saves
 * left under the same project.
 */
#include "transcription/project_transcription_preferences.h"

#include <gtest/gtest.h>

#include <QSettings>

using namespace vantorel::transcription;
namespace Prefs = vantorel::transcription::ProjectTranscriptionPreferences;

namespace {
// The resolved locale stays es-ES whatever language is passed.
TranscriptionJobResult job(TranscriptionEngine engine, const QString& language, bool timings) {
    TranscriptionJobResult r;
    r.engine = engine;
    r.requestedLanguage = language;
    r.resolvedLocale = QStringLiteral("es-ES");
    r.hasWordLevelTimings = timings;
    return r;
}
}  // namespace

TEST(ProjectTranscriptionPreferences, NothingStored) {
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(Prefs::savedLanguage(id), TranscriptionLanguage::autoDetect);
    EXPECT_FALSE(Prefs::savedEngine(id));
    // This tests for an empty optional; a stored false would fail here.
    EXPECT_FALSE(Prefs::savedWordTimings(id));
    EXPECT_FALSE(Prefs::usesDictationWithoutWordTimings(id));
}

TEST(ProjectTranscriptionPreferences, SaveAndRead) {
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(Prefs::languageKey(id),
              "vantorel.project.language." + id.toString(QUuid::WithoutBraces).toUpper());
    Prefs::save(job(TranscriptionEngine::dictationTranscriber, "es", false), id);
    EXPECT_EQ(Prefs::savedLanguage(id), TranscriptionLanguage::spanish);
    EXPECT_EQ(Prefs::savedEngine(id), TranscriptionEngine::dictationTranscriber);
    EXPECT_EQ(Prefs::savedWordTimings(id), false);
    EXPECT_TRUE(Prefs::usesDictationWithoutWordTimings(id));
    EXPECT_EQ(QSettings().value(Prefs::resolvedLocaleKey(id)).toString(), QStringLiteral("es-ES"));

    // An unknown language leaves the stored one; the other keys are written.
    Prefs::save(job(TranscriptionEngine::dictationTranscriber, "", true), id);
    EXPECT_EQ(Prefs::savedLanguage(id), TranscriptionLanguage::spanish);
    EXPECT_EQ(Prefs::savedWordTimings(id), true);
    // The engine is still dictation; the stored true for timings alone turns this off.
    EXPECT_FALSE(Prefs::usesDictationWithoutWordTimings(id));

    Prefs::save(job(TranscriptionEngine::speechTranscriber, "yue", false), id);
    EXPECT_EQ(Prefs::savedLanguage(id), TranscriptionLanguage::cantonese);
    // Timings are false again, so here the engine decides.
    EXPECT_FALSE(Prefs::usesDictationWithoutWordTimings(id));

    // The capital S does not match, as engine text is compared case-sensitively.
    QSettings().setValue(Prefs::engineKey(id), QStringLiteral("SpeechTranscriber"));
    EXPECT_FALSE(Prefs::savedEngine(id));
    QSettings().setValue(Prefs::languageKey(id), QStringLiteral("ES"));
    EXPECT_EQ(Prefs::savedLanguage(id), TranscriptionLanguage::autoDetect);
}
