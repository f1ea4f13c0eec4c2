/*
 * Checks how SpeechLocaleCatalog picks an engine and locale, and how its availability answers
 * change with a refresh. The resolution tests pass literal locale lists to the static resolver, so
 * they need no engine or catalog object. The catalog tests inject a scripted engine and a fixed
 * preferred list, which keeps the desktop's own languages out of the result. The last test instead
 * uses the shared engine and so depends on what that engine lists.
 */
#include "transcription/speech_locale_catalog.h"
#include "testing/scripted_speech_engine.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace vantorel;
using namespace vantorel::transcription;
using platform::SpeechLocale;

namespace {

std::vector<SpeechLocale> locales(std::initializer_list<const char*> ids) {
    std::vector<SpeechLocale> out;
    for (const char* id : ids) out.emplace_back(QString::fromLatin1(id));
    return out;
}

// The three lists share one type, so a swapped order would still compile: speech, dictation,
// preferred.
std::optional<TranscriptionEngineResolution> resolve(TranscriptionLanguage language,
                                                     std::initializer_list<const char*> speech,
                                                     std::initializer_list<const char*> dictation,
                                                     std::initializer_list<const char*> preferred) {
    return SpeechLocaleCatalog::resolveAmongLocales(language, locales(speech), locales(dictation),
                                                    locales(preferred));
}

}  // namespace

// Named languages must find a locale of their own language; the preferred list only steers the
// region.
TEST(SpeechLocaleCatalogTest, ResolvesNamedLanguages) {
    struct Case {
        const char* name;
        TranscriptionLanguage language;
        std::initializer_list<const char*> speech, dictation, preferred;
        std::optional<TranscriptionEngineResolution> expected;
    };
    using E = TranscriptionEngine;
    // In the first case the region is GB, from en-GB at the front. No French locale has it, so the
    // table's FR wins, and the later fr-CA is ignored. In the Spanish case no region is given; the
    // table tries ES, then MX, which matches mx, and the identifier comes back spelled as listed.
    // In the last case Japanese is preferred but not installed, so the result is empty rather than
    // en-US.
    const std::vector<Case> cases = {
        {"region from first preferred only; table decides",
         TranscriptionLanguage::french,
         {"fr-CA", "fr-FR"},
         {},
         {"en-GB", "fr-CA"},
         TranscriptionEngineResolution{E::speechTranscriber, "fr-FR"}},
        {"table order AU before IN",
         TranscriptionLanguage::english,
         {"en-IN", "en-AU"},
         {},
         {"de"},
         TranscriptionEngineResolution{E::speechTranscriber, "en-AU"}},
        {"preferred region wins",
         TranscriptionLanguage::english,
         {"en-US", "en-GB"},
         {},
         {"en-GB"},
         TranscriptionEngineResolution{E::speechTranscriber, "en-GB"}},
        {"dictation fallback",
         TranscriptionLanguage::german,
         {"en-US"},
         {"de-AT"},
         {"en-US"},
         TranscriptionEngineResolution{E::dictationTranscriber, "de-AT"}},
        {"case-insensitive codes",
         TranscriptionLanguage::spanish,
         {"ES-mx"},
         {},
         {},
         TranscriptionEngineResolution{E::speechTranscriber, "ES-mx"}},
        {"first candidate when no table region",
         TranscriptionLanguage::english,
         {"en-PH"},
         {},
         {},
         TranscriptionEngineResolution{E::speechTranscriber, "en-PH"}},
        {"unsupported", TranscriptionLanguage::japanese, {"en-US"}, {}, {"ja-JP"}, std::nullopt},
    };
    // The case name is printed on failure, since the loop reports the same source line for each
    // case.
    for (const auto& c : cases)
        EXPECT_EQ(resolve(c.language, c.speech, c.dictation, c.preferred), c.expected) << c.name;
}

TEST(SpeechLocaleCatalogTest, ResolvesAutoThroughPreferredLanguages) {
    using E = TranscriptionEngine;
    // The first preferred language decides: no fr-CA is installed, so the table leads to fr-FR,
    // and en-US is not reached even though it would match exactly.
    EXPECT_EQ(
        resolve(TranscriptionLanguage::autoDetect, {"en-US", "fr-FR"}, {}, {"fr-CA", "en-US"}),
        (TranscriptionEngineResolution{E::speechTranscriber, "fr-FR"}));
    // A later preferred language on the speech list beats an earlier one that
    // only dictation has.
    EXPECT_EQ(resolve(TranscriptionLanguage::autoDetect, {"en-US"}, {"de-DE"}, {"de-DE", "en-GB"}),
              (TranscriptionEngineResolution{E::speechTranscriber, "en-US"}));
    // Speech has no German, so the dictation pass runs. It finds no CH region and takes DE from
    // the table.
    EXPECT_EQ(resolve(TranscriptionLanguage::autoDetect, {"en-US"}, {"de-DE"}, {"de-CH"}),
              (TranscriptionEngineResolution{E::dictationTranscriber, "de-DE"}));
    // Desktop languages that match no installed model: the installed model's
    // language, so an English video on a Japanese desktop is still heard.
    EXPECT_EQ(resolve(TranscriptionLanguage::autoDetect, {"en-US"}, {}, {"ja-JP"}),
              (TranscriptionEngineResolution{E::speechTranscriber, "en-US"}));
    // Without preferred languages both loops do nothing, and the first speech locale is taken.
    EXPECT_EQ(resolve(TranscriptionLanguage::autoDetect, {"en-US"}, {}, {}),
              (TranscriptionEngineResolution{E::speechTranscriber, "en-US"}));
    // The same fallback with an empty speech list ends at the first dictation locale.
    EXPECT_EQ(resolve(TranscriptionLanguage::autoDetect, {}, {"de-DE"}, {"ja-JP"}),
              (TranscriptionEngineResolution{E::dictationTranscriber, "de-DE"}));
    // No model at all: nothing.
    EXPECT_FALSE(resolve(TranscriptionLanguage::autoDetect, {}, {}, {"ja-JP"}));
    // A named language still needs its own model.
    EXPECT_FALSE(resolve(TranscriptionLanguage::japanese, {"en-US"}, {}, {"ja-JP"}));
}

// Covers the state before and after the first refresh on one catalog, so the order of the steps
// matters.
TEST(SpeechLocaleCatalogTest, EverythingAvailableUntilLoaded) {
    vantorel::testing::ScriptedSpeechEngine engine;
    engine.speech.locales = locales({"en-US"});
    // The preferred language is deliberately one that the engine lacks, so auto-detect can only
    // stay available through the installed-model fallback.
    SpeechLocaleCatalog catalog(&engine, [] { return locales({"ja-JP"}); });
    EXPECT_FALSE(catalog.isLoaded());
    for (auto language : allTranscriptionLanguages()) EXPECT_TRUE(catalog.isAvailable(language));
    // The full picker count. After the refresh it splits into 2 available and 13 unavailable, so
    // no language is lost or listed twice.
    EXPECT_EQ(catalog.availableLanguages().size(), 15u);
    EXPECT_TRUE(catalog.unavailableLanguages().empty());

    // The spy has to be attached before refresh, which emits the signal before it returns.
    QSignalSpy spy(&catalog, &SpeechLocaleCatalog::changed);
    catalog.refresh();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(catalog.isLoaded());
    EXPECT_EQ(catalog.availableLanguages(),
              (std::vector<TranscriptionLanguage>{TranscriptionLanguage::autoDetect,
                                                  TranscriptionLanguage::english}));
    const auto unavailable = catalog.unavailableLanguages();
    ASSERT_EQ(unavailable.size(), 13u);
    // Auto-detect with preferred languages no engine supports falls back to
    // the installed model, so it stays available.
    EXPECT_TRUE(catalog.isAvailable(TranscriptionLanguage::autoDetect));
    // First and last entries show that the unavailable list keeps the picker order; auto-detect
    // and English are left out.
    EXPECT_EQ(unavailable.front(), TranscriptionLanguage::arabic);
    EXPECT_EQ(unavailable.back(), TranscriptionLanguage::spanish);
}

// The dictation list repeats en-US in another letter case. It must be recognised as a duplicate,
// keep the speech list's spelling and leave the order of the rest alone.
TEST(SpeechLocaleCatalogTest, UnionKeepsFirstOfEachLocale) {
    vantorel::testing::ScriptedSpeechEngine engine;
    engine.speech.locales = locales({"en-US", "fr-FR"});
    engine.dictation.locales = locales({"EN-us", "de-DE"});
    SpeechLocaleCatalog catalog(&engine, [] { return locales({"en-US"}); });
    catalog.refresh();
    QStringList ids;
    for (const auto& l : catalog.supportedLocales()) ids << l.bcp47();
    EXPECT_EQ(ids.join(","), "en-US,fr-FR,de-DE");
}

// A null engine makes the catalog use SpeechEngine::shared(). The preferred list is still
// injected, so the desktop's languages cannot change the outcome.
TEST(SpeechLocaleCatalogTest, BuiltInEngineOffersEnglishOnly) {
    SpeechLocaleCatalog catalog(nullptr, [] { return locales({"en-US"}); });
    catalog.refresh();
    EXPECT_TRUE(catalog.isAvailable(TranscriptionLanguage::english));
    EXPECT_TRUE(catalog.isAvailable(TranscriptionLanguage::autoDetect));
    EXPECT_FALSE(catalog.isAvailable(TranscriptionLanguage::french));
    EXPECT_TRUE(catalog.dictationLocales().empty());
}
