#include "transcript/transcript_text.h"

#include <gtest/gtest.h>

namespace vantorel::transcript {
namespace {

TEST(TranscriptText, TimeLabelsRoundBeforeSplittingMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* word;
        const char* window;
    };
    const Case cases[] = {
        {59.96, "1:00.0", "1:00.0"},       {119.97, "2:00.0", "2:00.0"},
        {3599.97, "1:00:00.0", "60:00.0"}, {0.04, "0:00.0", "0:00.0"},
        {65.4, "1:05.4", "1:05.4"},        {-3.0, "0:00.0", "0:00.0"},
        {0.05, "0:00.1", "0:00.1"},        {3725.25, "1:02:05.3", "62:05.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wordTimeText(c.seconds), QString::fromUtf8(c.word)) << c.seconds;
        EXPECT_EQ(windowTimeText(c.seconds), QString::fromUtf8(c.window)) << c.seconds;
    }
}

TEST(TranscriptText, CompactDurations) {
    const std::pair<double, const char*> cases[] = {
        {36.4, "36s"}, {59.4, "59s"}, {59.5, "1m 0s"}, {65.0, "1m 5s"}, {-2.0, "0s"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(compactDurationText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(TranscriptText, FillerWordsAfterNormalising) {
    const std::pair<const char*, bool> cases[] = {
        {"Um,", true},  {"uh-huh", true},    {"Yeah.", true}, {"MHM!", true},
        {"yes", false}, {"umbrella", false}, {"", false},     {"don't", false}};
    for (const auto& [word, filler] : cases)
        EXPECT_EQ(isFillerWord(QString::fromUtf8(word)), filler) << word;
}

}  // namespace
}  // namespace vantorel::transcript
