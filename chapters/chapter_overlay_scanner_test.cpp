/*
 * Checks the overlay scanner from its text rules up to whole scans of generated videos. The rule
 * tests feed hand-made observations through addSightings() and compare the resulting map or cues
 * with tables of expected values. The scan tests replace the text recogniser with one that reports
 * a title for bright frames, so black and white scenes decide when a title is visible. That
 * recogniser also records how many frames it got and their sizes, from several threads.
 */
#include "chapters/chapter_overlay_scanner.h"

#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMutex>
#include <QTemporaryDir>

#include <atomic>
#include <set>
#include <string>
#include <utility>

using namespace vantorel;
using namespace vantorel::chapters;
namespace scanner = vantorel::chapters::ChapterOverlayScanner;

namespace {

// A title card: 8 % of the height tall, its lower edge at 70 % above the bottom.
platform::TextObservation line(const QString& text, float confidence = 0.9F, double top = 0.22,
                               double height = 0.08) {
    // The box uses the recogniser's layout, with y counted from the top; the defaults pass both
    // the size and the position test.
    return {text, confidence, {0.2, top, 0.6, height}};
}

// Goes through addSightings(), so a text that fails the title test gives an empty map.
SightingMap seen(const QString& text, std::initializer_list<double> times) {
    SightingMap map;
    for (double t : times) scanner::addSightings(map, t, {line(text)});
    return map;
}

}  // namespace

TEST(ChapterOverlayScannerTest, TitleTestAcceptsSectionCardsAndRejectsTheRest) {
    // Several rows isolate one rule. The 61 letters and the nine words are all capitals and fail
    // only on length and word count, while the long "Step 1" row has ten words and passes because
    // a section prefix skips the word limit.
    const std::vector<std::pair<QString, bool>> cases{
        {"Step three: sanding", true},
        {"PART 2", true},
        {"chapter10", true},
        {"3. Sanding", true},
        {"12) Wrap-up", true},
        {"3.Sanding", false},
        {"1 - Intro", false},  // not a numbered prefix, and one capitalised word of three
        {"THE FINAL RESULT", true},
        {"Final Thoughts", true},
        {"welcome back", false},
        {"How to Fix a Leaky Tap", false},
        {"Subscribe for more", false},
        {"Follow me on Instagram", false},
        {"@woodshop", false},
        {"Visit example.com", false},
        {"A", false},
        {QString(61, QChar('A')), false},
        {"ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE", false},
        {"Step 1 one two three four five six seven eight", true},
        {"Ok", false},  // two letters are too few
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(scanner::looksLikeChapterTitle(text), expected) << text.toStdString();
}

TEST(ChapterOverlayScannerTest, OnlyLargeLinesAboveTheCaptionAreaCount) {
    SightingMap map;
    scanner::addSightings(map, 1.0,
                          {
                              line("Step 1", 0.9F, 0.22, 0.08),   // kept
                              line("Step 2", 0.9F, 0.71, 0.10),   // lower edge at 0.19
                              line("Step 3", 0.9F, 0.20, 0.039),  // too small
                              line("Step 4", 0.9F, 0.70, 0.10),   // lower edge at 0.20
                              line("  \n", 0.9F),                 // empty
                              line("subscribe now", 0.9F),        // noise
                          });
    // Only "Step 1" and "Step 4" survive. The latter sits right at the 0.2 limit and shows that
    // the limit itself is accepted.
    EXPECT_EQ(map.keys().size(), 2);
    ASSERT_TRUE(map.contains("step 1"));
    // Top 0.22 plus height 0.08 leaves 0.70 below the box; the tolerance absorbs floating-point
    // rounding.
    EXPECT_NEAR(map["step 1"].front().boundingBox.y, 0.70, 1e-9);  // lower-left origin
    EXPECT_TRUE(map.contains("step 4"));
}

TEST(ChapterOverlayScannerTest, SightingsGroupIntoRunsAndBannersAreDropped) {
    struct Case {
        const char* name;
        SightingMap map;
        double duration;
        std::vector<std::pair<double, int>> cues;  // time, persistence
    };
    std::vector<double> card;
    SightingMap tenToTwenty;
    for (int t = 10; t <= 20; ++t) scanner::addSightings(tenToTwenty, t, {line("Step 2")});
    SightingMap twice;
    // The 18 s between 12 and 30 exceed the 4 s gap, so one key yields two cues, with 3 and 6
    // sightings.
    for (int t : {10, 11, 12, 30, 31, 32, 33, 34, 35})
        scanner::addSightings(twice, t, {line("Step 2")});
    SightingMap banner;
    // Spans 60 of 100 s, above the 0.55 share, so the run is dropped although its sightings are
    // only 2 s apart.
    for (int t = 0; t <= 60; t += 2) scanner::addSightings(banner, t, {line("WOODSHOP")});
    SightingMap halfBanner;
    // Spans 50 of 100 s, a share of 0.5, and is kept with its 26 sightings.
    for (int t = 0; t <= 50; t += 2) scanner::addSightings(halfBanner, t, {line("WOODSHOP")});
    const std::vector<Case> cases{
        {"a card from 10 to 20 s", tenToTwenty, 90, {{10, 11}}},
        {"the card twice", twice, 90, {{10, 3}, {30, 6}}},
        {"a single sighting", seen("Step 2", {10}), 90, {}},
        {"4 s apart still joins", seen("Step 2", {10, 14}), 90, {{10, 2}}},
        {"4.5 s apart does not", seen("Step 2", {10, 14.5}), 90, {}},
        {"on screen for 60 % of the video", banner, 100, {}},
        {"on screen for half of it", halfBanner, 100, {{0, 26}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cues = scanner::buildCues(c.map, c.duration);
        // Must be an ASSERT: the loop below indexes both lists and would run past the end of the
        // shorter one.
        ASSERT_EQ(cues.size(), c.cues.size());
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].timestamp, c.cues[i].first);
            EXPECT_EQ(cues[i].persistenceCount, c.cues[i].second);
        }
    }

    // Differently spaced sightings share a key; the most confident text wins,
    // and the cues come out in time order whatever their texts.
    SightingMap mixed;
    // The doubled space and the capitals vanish in the key, so this and the next sighting form one
    // run under "step 1". Its text comes from the 0.95 sighting.
    scanner::addSightings(mixed, 40, {line("STEP  1", 0.6F)});
    scanner::addSightings(mixed, 41, {line("Step 1", 0.95F)});
    // Added last but seen first, so insertion order cannot produce the expected result.
    scanner::addSightings(mixed, 5, {line("Zebra Crossing")});
    scanner::addSightings(mixed, 6, {line("Zebra Crossing")});
    const auto cues = scanner::buildCues(mixed, 90);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].rawText, QStringLiteral("Zebra Crossing"));
    EXPECT_EQ(cues[1].rawText, QStringLiteral("Step 1"));
    EXPECT_FLOAT_EQ(cues[1].confidence, 0.95F);
}

TEST(ChapterOverlayScannerTest, SamplingFollowsTheVideoLength) {
    // The limits belong to the slower rate: 119.5 s gives 120 frames at one per second, 120 s
    // gives 60 at 0.5. For 600 s the rate is 0.33, hence 198, and 1.5 s is raised from 2 to 3.
    const std::vector<std::pair<double, int>> counts{
        {100, 100}, {119.5, 120}, {120, 60}, {600, 198}, {1800, 450}, {7200, 1800}, {1.5, 3}};
    for (const auto& [duration, frames] : counts)
        EXPECT_EQ(scanner::frameCount(duration), frames) << duration;
    // Sample 2 would fall at 2.0 s, past the end, and is capped at 1.5 - 0.05.
    EXPECT_DOUBLE_EQ(scanner::sampleTime(2, 1.5), 1.45);
    // 900 s is sampled at 0.33 per second, so one step is 1 / 0.33 s.
    EXPECT_NEAR(scanner::sampleTime(1, 900), 3.0303, 1e-3);
}

namespace {

// Reads a title in every bright frame and counts the frames it was given.
class CountingRecognizer : public platform::TextRecognizer {
public:
    // recognize() is const and runs on several workers at once, so the records are mutable; the
    // counter is atomic and the set has its own mutex.
    mutable std::atomic<int> frames{0};
    mutable QMutex mutex;
    mutable std::set<std::pair<int, int>> sizes;
    std::vector<platform::TextObservation> recognize(const platform::ImageFrame& f) const override {
        ++frames;
        {
            QMutexLocker lock(&mutex);
            sizes.emplace(f.width, f.height);
        }
        // Also prevents a division by zero in the average below. Such a frame has already been
        // counted and its size recorded.
        if (f.isEmpty()) return {};
        long sum = 0;
        for (std::size_t i = 0; i < f.byteCount(); ++i) sum += f.pixels[i];
        // The average brightness decides: a white scene lies above 128 and shows the title, a
        // black one shows nothing.
        if (sum / long(f.byteCount()) < 128) return {};
        return {line("Step 1")};
    }
};

}  // namespace

TEST(ChapterOverlayScannerTest, ScanReadsOneFramePerSampleAndReportsProgress) {
    QTemporaryDir dir;
    const QString video =
        vantorel::testing::makeSceneVideo(dir.filePath("v.mp4"), {"black", "white", "black"}, 4.0);
    ASSERT_FALSE(video.isEmpty());
    CountingRecognizer recognizer;
    std::vector<double> progress;
    // 12 s are sampled once per second. The white scene covers samples 4 to 7, which gives one run
    // of four sightings starting at 4.0; its span of 3 s is a quarter of the video, well below the
    // banner share.
    const auto cues = scanner::scan(
        video, 12.0, [&](double f) { progress.push_back(f); }, recognizer);
    EXPECT_EQ(recognizer.frames.load(), 12);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].timestamp, 4.0);
    EXPECT_EQ(cues[0].persistenceCount, 4);
    ASSERT_FALSE(progress.empty());
    // The first frame reports 0 / 12; the final 1.0 comes after all workers are done.
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);

    CountingRecognizer none;
    // A duration of exactly 1.0 is refused before the file is opened, so the recogniser gets no
    // frame. The empty progress function must be accepted too.
    EXPECT_TRUE(scanner::scan(video, 1.0, {}, none).empty());
    EXPECT_EQ(none.frames.load(), 0);
    // An unreadable file gives no cues, not an error.
    const QString garbage = vantorel::testing::makeGarbageFile(dir.filePath("g.mp4"));
    EXPECT_TRUE(scanner::scan(garbage, 30.0, {}, none).empty());
}

// Titles are recognised at the picture's own size, however large: a small
// card text on a large source keeps every pixel it has.
TEST(ChapterOverlayScannerTest, FramesAreReadAtTheVideosOwnSize) {
    // Small, large and upright pictures, so a limit on either width or height would show up.
    const std::pair<int, int> sizes[] = {{320, 240}, {1280, 720}, {540, 960}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        QTemporaryDir dir;
        const QString video = vantorel::testing::makeSceneVideo(
            dir.filePath("v.mp4"), {"white", "black"}, 1.0, width, height, 5);
        ASSERT_FALSE(video.isEmpty());
        CountingRecognizer recognizer;
        scanner::scan(video, 2.0, {}, recognizer);
        EXPECT_GT(recognizer.frames.load(), 0);
        // The set holds each distinct size once; a single entry means that every frame arrived
        // unscaled.
        EXPECT_EQ(recognizer.sizes, (std::set<std::pair<int, int>>{{width, height}}));
    }
}
