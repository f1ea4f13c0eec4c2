/*
 * Checks the string forms and orders of the transcription enums, the word timing check, and the
 * wording of the error messages. The enum tests parse good and nearly good strings, and for
 * languages also go from enumerator to text and back. The timing tests share a helper that lays
 * words out with uneven lengths and gaps, then change how many of ten words hold two tokens to
 * find the exact limit. The message tests compare whole sentences, so a change of wording has to
 * be made here as well.
 */
#include "transcription/transcription_types.h"
#include "transcription/transcription_error.h"

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::transcription;

namespace {

// Builds one segment whose words follow each other without overlap. The first runs from 0.0 to
// 0.21, the second from 0.28 to 0.63, and the third starts at 0.713. The segment ends after the
// last word's trailing gap.
core::TranscriptSegment segmentOf(const std::vector<QString>& texts) {
    std::vector<core::WordTiming> words;
    double t = 0.0;
    // The uneven lengths matter: the tests that expect true need hasMeasuredTimings to accept
    // these words, so that only the token count decides the result.
    const double durations[] = {0.21, 0.35, 0.18, 0.42, 0.27, 0.31, 0.24, 0.39, 0.2, 0.33};
    for (size_t i = 0; i < texts.size(); ++i) {
        // The 10 is the length of the array above and must change with it; longer word lists reuse
        // the lengths from the start.
        const double d = durations[i % 10];
        words.push_back(core::WordTiming::make(texts[i], t, t + d));
        // The gap cycles through 0.07, 0.083 and 0.096.
        t += d + 0.07 + 0.013 * double(i % 3);
    }
    return core::TranscriptSegment::make(0.0, t, "x", 1.0F, words);
}

}  // namespace

TEST(TranscriptionLanguageTest, RawValuesParseExactly) {
    EXPECT_EQ(transcriptionLanguageFromRawValue("en"), TranscriptionLanguage::english);
    EXPECT_EQ(transcriptionLanguageFromRawValue("auto"), TranscriptionLanguage::autoDetect);
    EXPECT_EQ(transcriptionLanguageFromRawValue("yue"), TranscriptionLanguage::cantonese);
    // Each string is a near miss: wrong case, a name in place of a code, nothing at all, and a
    // leading space. Together they show that the parser neither trims nor folds case.
    for (const char* bad : {"EN", "english", "", "Auto", " en"})
        EXPECT_FALSE(transcriptionLanguageFromRawValue(bad).has_value()) << bad;
    // The round trip also catches a raw value used twice, since the search would return the
    // earlier row for both languages.
    for (auto language : allTranscriptionLanguages())
        EXPECT_EQ(transcriptionLanguageFromRawValue(rawValue(language)), language);
}

TEST(TranscriptionLanguageTest, OrdersAndNames) {
    const auto& all = allTranscriptionLanguages();
    // Stops the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all.front(), TranscriptionLanguage::autoDetect);
    EXPECT_EQ(all[1], TranscriptionLanguage::english);
    EXPECT_EQ(all.back(), TranscriptionLanguage::russian);
    QStringList names;
    for (auto language : transcriptionLanguagePickerOrder()) names << displayName(language);
    // One joined string checks the order and the display names together, with autoDetect ahead of
    // Arabic although it is not first by alphabet rules alone.
    EXPECT_EQ(names.join(","),
              "Auto-detect,Arabic,Cantonese,Chinese,English,French,German,Hindi,Italian,"
              "Japanese,Korean,Polish,Portuguese,Russian,Spanish");
}

TEST(TranscriptionEnumsTest, EngineAndOutcomeRawValues) {
    EXPECT_EQ(transcriptionEngineFromRawValue("speechTranscriber"),
              TranscriptionEngine::speechTranscriber);
    EXPECT_EQ(transcriptionEngineFromRawValue("dictationTranscriber"),
              TranscriptionEngine::dictationTranscriber);
    // Differs from the valid value only in its capital S.
    EXPECT_FALSE(transcriptionEngineFromRawValue("SpeechTranscriber").has_value());
    EXPECT_EQ(rawValue(TranscriptionJobOutcome::emptyTranscriptNoSpeech),
              "emptyTranscriptNoSpeech");
    EXPECT_EQ(transcriptionJobOutcomeFromRawValue("localeNotSupported"),
              TranscriptionJobOutcome::localeNotSupported);
    EXPECT_FALSE(transcriptionJobOutcomeFromRawValue("Success").has_value());
}

TEST(TranscriptionEnumsTest, ResolutionsCompareEngineAndLocale) {
    const TranscriptionEngineResolution a{TranscriptionEngine::speechTranscriber, "en-US"};
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro argument at the comma.
    EXPECT_EQ(a, (TranscriptionEngineResolution{TranscriptionEngine::speechTranscriber, "en-US"}));
    // This and the next check change one field each, so an equality that ignored either field
    // would fail.
    EXPECT_NE(a, (TranscriptionEngineResolution{TranscriptionEngine::speechTranscriber, "en-GB"}));
    EXPECT_NE(a,
              (TranscriptionEngineResolution{TranscriptionEngine::dictationTranscriber, "en-US"}));
}

TEST(DetectWordLevelTimingsTest, NeedsMeasuredSingleTokenWords) {
    // These three stay below the minimum of two words: no segments, a segment made without passing
    // word timings, and a single word.
    EXPECT_FALSE(detectWordLevelTimings({}));
    EXPECT_FALSE(detectWordLevelTimings({core::TranscriptSegment::make(0, 1, "hi")}));
    EXPECT_FALSE(detectWordLevelTimings({segmentOf({"one"})}));

    std::vector<QString> words = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    EXPECT_TRUE(detectWordLevelTimings({segmentOf(words)}));
    // Four of ten words now hold two tokens, and 4 * 2 = 8 is below 10.
    for (int i = 0; i < 4; ++i) words[i] = "in the";
    EXPECT_TRUE(detectWordLevelTimings({segmentOf(words)}));
    words[4] = "in the";  // exactly half hold two tokens
    // 5 * 2 = 10 is not below 10, so the limit itself counts as phrase-level timing.
    EXPECT_FALSE(detectWordLevelTimings({segmentOf(words)}));
}

TEST(DetectWordLevelTimingsTest, CountsTokensAtAnyWhitespace) {
    std::vector<QString> words = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    // Spaces around a word must not make it count as several tokens.
    for (int i = 0; i < 4; ++i) words[i] = "  well  ";
    EXPECT_TRUE(detectWordLevelTimings({segmentOf(words)}));
    for (int i = 0; i < 5; ++i) words[i] = "well\nthen";
    EXPECT_FALSE(detectWordLevelTimings({segmentOf(words)}));
    // U+2028 is the Unicode line separator, which the pattern matches only with its Unicode option
    // on. Without that option these words would count as single tokens and the result would turn
    // true.
    for (int i = 0; i < 5; ++i) words[i] = QString::fromUtf8("well\u2028then");
    EXPECT_FALSE(detectWordLevelTimings({segmentOf(words)}));
}

TEST(TranscriptionErrorTest, MessagesReadAsTheUserSeesThem) {
    // The path holds a space to show that it is inserted as it stands, without quotes or escapes.
    EXPECT_EQ(TranscriptionError::audioFileNotFound("/tmp/a b.wav").userMessage(),
              "Audio file not found at: /tmp/a b.wav");
    EXPECT_EQ(TranscriptionError::modelNotFound("ggml-base.en").userMessage(),
              "Model 'ggml-base.en' not found. Please download it first.");
    EXPECT_EQ(TranscriptionError::modelLoadFailed("m").userMessage(),
              "Failed to load model 'm'. Try re-downloading.");
    EXPECT_EQ(TranscriptionError::transcriptionFailed("boom").userMessage(),
              "Transcription failed: boom");
    // The apostrophes are U+2019 and not the ASCII sign, so the expected text is decoded from
    // UTF-8.
    EXPECT_EQ(TranscriptionError::localeNotSupported("French").userMessage(),
              QString::fromUtf8("French isn\u2019t available for on-device transcription on this "
                                "computer. Choose a language that\u2019s listed as available."));
    EXPECT_EQ(TranscriptionError::transcriptionTimedOut().userMessage(),
              "Transcription timed out after 90 seconds with no progress. Try again or use a "
              "shorter clip.");
    // The kind is checked apart from the text, so code can tell errors apart without reading the
    // message.
    EXPECT_EQ(TranscriptionError::audioFileNotFound("/x").kind(),
              TranscriptionError::Kind::audioFileNotFound);
}
