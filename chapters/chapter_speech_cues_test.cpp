#include "chapters/chapter_speech_cues.h"

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::chapters;
namespace gen = vantorel::chapters::ChapterGenerationService;
using Kind = ChapterSpeechCue::Kind;

namespace {

// Words one second apart from `start`, as the speech engine stores them.
core::TranscriptSegments spoken(const QString& text, double start = 0.0) {
    std::vector<core::WordTiming> words;
    const QStringList tokens = text.split(' ', Qt::SkipEmptyParts);
    for (int i = 0; i < tokens.size(); ++i)
        words.push_back(core::WordTiming::make(tokens[i], start + i, start + i + 0.8));
    return {core::TranscriptSegment::make(start, start + tokens.size(), text, 1.0F, words)};
}

}  // namespace

TEST(ChapterSpeechCuesTest, MarkersInWordTimingsBecomeCues) {
    struct Case {
        const char* text;
        std::vector<std::pair<double, QString>> cues;  // time, marker
        Kind kind;
    };
    const std::vector<Case> cases{
        {"step three grab the sandpaper", {{0, "step 3"}}, Kind::numberedStep},
        {"this is part 25 of it", {}, Kind::numberedStep},
        {"see chapter 0 here", {}, Kind::numberedStep},
        {"and tip 7. is good", {{1, "tip 7"}}, Kind::numberedStep},
        {"we are done. Secondly, we sand", {{3, "second"}}, Kind::numberedStep},
        {"we are done secondly we sand", {}, Kind::numberedStep},
        {"ok moving on to the wiring", {{1, "moving on"}}, Kind::discourse},
        {"ok next week we glue", {{1, "next"}}, Kind::discourse},
        {"then next were the legs", {{1, "next"}}, Kind::discourse},
        {"and in conclusion it works", {{1, "conclusion"}}, Kind::discourse},
        {"now let's talk about paint", {{0, "now let's"}}, Kind::discourse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto cues = gen::speechCues(spoken(c.text));
        ASSERT_EQ(cues.size(), c.cues.size());
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].timestamp, c.cues[i].first);
            EXPECT_EQ(cues[i].markerText, c.cues[i].second);
            EXPECT_EQ(cues[i].kind, c.kind);
            EXPECT_FALSE(cues[i].titleSeed.isEmpty());
        }
    }
    // The seed comes from the words after the marker.
    EXPECT_EQ(gen::speechCues(spoken("step three grab the sandpaper")).front().titleSeed,
              QStringLiteral("Grab the sandpaper"));
    EXPECT_EQ(gen::speechCues(spoken("moving on to the wiring")).front().titleSeed,
              QStringLiteral("The wiring"));
    EXPECT_EQ(gen::speechCues(spoken("moving on the wiring")).front().titleSeed,
              QStringLiteral("The wiring"));
    // Nothing after the marker: its own words, capitalised.
    EXPECT_EQ(gen::speechCues(spoken("and step two")).front().titleSeed, QStringLiteral("Step 2"));
}

TEST(ChapterSpeechCuesTest, CloseCuesKeepTheFirstUnlessANumberedStepFollowsADiscourseCue) {
    const auto cue = [](double t, Kind kind, const QString& marker) {
        return ChapterSpeechCue{QUuid::createUuid(), t, marker, marker, kind};
    };
    const auto kept = [](const std::vector<ChapterSpeechCue>& cues) {
        QStringList markers;
        for (const auto& c : cues) markers << c.markerText;
        return markers;
    };
    EXPECT_EQ(
        kept(gen::dedupeCues({cue(10, Kind::discourse, "a"), cue(15, Kind::numberedStep, "b")}, 8)),
        QStringList{"b"});
    EXPECT_EQ(kept(gen::dedupeCues(
                  {cue(10, Kind::numberedStep, "a"), cue(15, Kind::numberedStep, "b")}, 8)),
              QStringList{"a"});
    EXPECT_EQ(
        kept(gen::dedupeCues({cue(18, Kind::discourse, "c"), cue(10, Kind::discourse, "a")}, 8)),
        (QStringList{"a", "c"}));
    const auto replaced =
        gen::dedupeCues({cue(10, Kind::discourse, "a"), cue(15, Kind::numberedStep, "b")}, 8);
    EXPECT_EQ(replaced.front().timestamp, 15);
}

TEST(ChapterSpeechCuesTest, TextWithoutWordTimingsIsSearchedWithThePattern) {
    const core::TranscriptSegments segments{
        core::TranscriptSegment::make(10, 20, "ok so in conclusion thanks"),
        core::TranscriptSegment::make(40, 50, "Section 2 covers wiring"),
        core::TranscriptSegment::make(70, 80, "Step 3 sanding the edges")};
    const auto cues = gen::speechCues(segments);
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_NEAR(cues[0].timestamp, 10 + 6.0 / 26.0 * 10, 1e-9);
    EXPECT_EQ(cues[0].markerText, QStringLiteral("in conclusion"));
    EXPECT_EQ(cues[0].kind, Kind::discourse);
    EXPECT_EQ(cues[1].kind, Kind::discourse);  // "section" is not a step here
    EXPECT_EQ(cues[2].markerText, QStringLiteral("step 3"));
    EXPECT_EQ(cues[2].kind, Kind::numberedStep);
}

TEST(ChapterSpeechCuesTest, EngineWordsGiveARunThatEndsOnWhatItNames) {
    // The recogniser writes lower case without stops: a seed is a run of the
    // speaker's words, cut where the next clause begins and ending on the last
    // thing it names, never content words picked out of the sentence.
    const std::vector<std::pair<QString, QString>> cases{
        {"and then we went to the market and bought some fresh bread", "Went to the market"},
        {"okay so the next thing i want to show you is the tripod", "The next thing"},
        {"alright now let's talk about pricing because that's where most people get it wrong",
         "Let's talk about pricing"},
        {"so what are the features you see in ottawa you want to visit",
         "The features you see in ottawa"},
        {"i was born in a small town and my father was a carpenter", "Born in a small town"},
    };
    for (const auto& [words, seed] : cases) {
        SCOPED_TRACE(words.toStdString());
        const QString made = gen::titleSeed(words, "F");
        EXPECT_EQ(made, seed);
        EXPECT_TRUE(words.contains(made.toLower())) << made.toStdString();
    }
    // The same rule titles a spoken cue from the words after its marker.
    EXPECT_EQ(
        gen::speechCues(spoken("moving on to the market and then the bakery")).front().titleSeed,
        QStringLiteral("The market"));
}

TEST(ChapterSpeechCuesTest, TitleSeedIsARunOfTheFirstSentencesOwnWords) {
    // Sentences as the transcription gives them: the recogniser's lower-case
    // words with the capitals and stops the transcription adds.
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"So, um okay let's glue the frame. Then", "F", "Let's glue the frame"},
        {"okay so um", "Fallback", "Fallback"},
        {"the of and", "F", "the of and"},
        {"  ", "Step 2", "Step 2"},
        {"measure the wide oak board twice then cut three clean tokens", "F",
         "Measure the wide oak board"},
        {"So what are the features you see in Ottawa you want to visit.", "F",
         "The features you see in Ottawa"},
        {"And the first shop was near the train station.", "F", "The first shop"},
    };
    for (const auto& [text, fallback, seed] : cases)
        EXPECT_EQ(gen::titleSeed(text, fallback), seed) << text.toStdString();
    EXPECT_LE(gen::titleSeed(QString(80, 'a'), "F").size(), 50);
}

TEST(ChapterSpeechCuesTest, TopicShiftsNeedASpeechRichTranscript) {
    EXPECT_TRUE(gen::topicShiftCues(spoken("hello there"), 600).empty());
    // A long talk of sentences with pauses: boundaries after 2 s, in time
    // order, at most 20, each titled.
    core::TranscriptSegments talk;
    for (int i = 0; i < 40; ++i) {
        const QString text = QStringLiteral(
            "gardeners water tomatoes early morning because leaves dry quickly sunshine.");
        auto s = spoken(text, i * 15.0);
        talk.push_back(s.front());
    }
    const auto cues = gen::topicShiftCues(talk, 600);
    EXPECT_LE(cues.size(), 20u);
    for (std::size_t i = 0; i < cues.size(); ++i) {
        EXPECT_GE(cues[i].timestamp, 2.0);
        EXPECT_EQ(cues[i].kind, Kind::semantic);
        EXPECT_EQ(cues[i].markerText, QStringLiteral("topic"));
        EXPECT_FALSE(cues[i].titleSeed.isEmpty());
        if (i > 0) {
            EXPECT_GT(cues[i].timestamp, cues[i - 1].timestamp);
        }
    }
}
