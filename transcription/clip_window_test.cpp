/*
 * Checks the window arithmetic on made-up transcripts whose pauses and sentence ends are known
 * exactly. addSentence builds the words, startWord the user's pick, and expectRange compares with
 * a small tolerance; most cases go through clipWindowForStartWord, while pauseBoundaries and
 * shrinkLongClipWindow are also called directly.
 */
#include "transcription/clip_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace vantorel;
using namespace vantorel::transcription;
using core::WordTiming;

namespace {

// Words of 0.3 s every 0.4 s from `from` to `to`, the last one ending a sentence.
void addSentence(std::vector<WordTiming>& words, double from, double to) {
    // The 1e-9 keeps a last word that rounding in the repeated 0.4 steps would push just past the
    // end.
    for (double t = from; t + 0.3 <= to + 1e-9; t += 0.4) {
        words.push_back(WordTiming::make(QStringLiteral("word"), t, t + 0.3));
    }
    // Stretches the last word so that the sentence ends exactly at `to`; the range must hold at
    // least one word, or an earlier sentence's last word would be changed.
    words.back().end = to;
    words.back().word = QStringLiteral("end.");
}

WordTiming startWord(double at) {
    return WordTiming::make(QStringLiteral("w"), at, at + 0.3);
}

void expectRange(const ClipWindow::Range& r, double start, double end) {
    EXPECT_NEAR(r.start, start, 1e-6);
    EXPECT_NEAR(r.end, end, 1e-6);
}

}  // namespace

TEST(ClipWindow, PauseBoundaries) {
    EXPECT_TRUE(ClipWindow::pauseBoundaries({}).empty());
    std::vector<WordTiming> words{WordTiming::make("a", 1, 2), WordTiming::make("b", 3.2, 4),
                                  WordTiming::make("c", 4.5, 5)};
    // Exact comparison works because the boundaries are copied from the words, not calculated.
    EXPECT_EQ(ClipWindow::pauseBoundaries(words), (std::vector<double>{1, 2, 3.2, 5}));
}

TEST(ClipWindow, NoWordsUsesTheWordItself) {
    // 30–30.3 lengthened to the 1 s minimum (30–31), then padded evenly to 12 s.
    expectRange(ClipWindow::clipWindowForStartWord(startWord(30), {}, 100, 1), 24.5, 36.5);
    // An 8 s video cannot hold 12 s, so the padding is skipped and 2–3 remains.
    const auto shortVideo = ClipWindow::clipWindowForStartWord(startWord(2), {}, 8, 1);
    EXPECT_GE(shortVideo.start, 0.0);
    EXPECT_LE(shortVideo.end, 8.0);
    EXPECT_GE(shortVideo.end - shortVideo.start, 1.0);
}

TEST(ClipWindow, SentenceOfTwentySecondsIsKept) {
    std::vector<WordTiming> words;
    addSentence(words, 0, 9.5);
    addSentence(words, 10, 30);
    addSentence(words, 30.4, 40);
    expectRange(ClipWindow::clipWindowForStartWord(startWord(15), words, 100, 1), 10, 30);
}

TEST(ClipWindow, ShortSentenceTakesNextPausesAndPads) {
    std::vector<WordTiming> words;
    addSentence(words, 97.0, 98.5);
    addSentence(words, 100, 105);
    addSentence(words, 106.5, 108);
    // The sentence 100–105 first grows to the boundaries 98.5 and 106.5, then gets 8.5 s on each
    // side.
    expectRange(ClipWindow::clipWindowForStartWord(startWord(101), words, 200, 1), 90, 115);
    auto shuffled = words;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    expectRange(ClipWindow::clipWindowForStartWord(startWord(101), shuffled, 200, 1), 90, 115);
}

TEST(ClipWindow, ShortSentenceInLongSpeechIsCutAroundTheAnchor) {
    std::vector<WordTiming> words;
    addSentence(words, 0, 97.9);
    addSentence(words, 98.2, 103);
    addSentence(words, 103.3, 200);
    // Gaps of 0.3 s are no pauses, so the boundaries are just 0 and 200, and the cut is 100 ±
    // 17.5.
    expectRange(ClipWindow::clipWindowForStartWord(startWord(100), words, 300, 1), 82.5, 117.5);
}

TEST(ClipWindow, LongSentenceIsCutAroundTheAnchor) {
    std::vector<WordTiming> words;
    addSentence(words, 100, 160);
    // The one pair, 100–160, is too long to be taken as it stands.
    expectRange(ClipWindow::clipWindowForStartWord(startWord(130), words, 300, 1), 112.5, 147.5);
}

TEST(ClipWindow, ShortVideoStaysInside) {
    std::vector<WordTiming> words;
    addSentence(words, 0.5, 3);
    addSentence(words, 3.3, 7.8);
    for (double at : {0.5, 4.0, 7.0}) {
        const auto r = ClipWindow::clipWindowForStartWord(startWord(at), words, 8, 1);
        EXPECT_GE(r.start, 0.0) << at;
        EXPECT_LE(r.end, 8.0) << at;
        EXPECT_LT(r.start, r.end) << at;
    }
}

TEST(ClipWindow, ShrinkPrefersPausePairNearTwentyFive) {
    std::vector<WordTiming> words;
    addSentence(words, 0, 20);
    addSentence(words, 22, 47);  // pause 20..22, 47..49
    addSentence(words, 49, 80);
    double s = 0;
    double e = 80;
    // Of the pairs around 30, 22–47 lasts exactly 25 s and costs 0, while 20–47 costs 2.
    ClipWindow::shrinkLongClipWindow(s, e, words, 30);
    EXPECT_NEAR(s, 22, 1e-9);
    EXPECT_NEAR(e, 47, 1e-9);
}
