// SRT and plain-text sidecars: the message time label, the intro shift, the files.
#include "export/caption_sidecars.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vantorel;
using namespace vantorel::exporting;

namespace {

// The cases cover padding and long times: 3600 seconds stay 60 minutes, and 0.25 keeps its zero
// minute. The fractions are exact in binary, so cutting to milliseconds loses nothing.
TEST(CaptionSidecarText, TimeFormats) {
    const std::vector<std::pair<double, const char*>> labels{
        {75.5, "1:15.500"}, {3600, "60:00.000"}, {0.25, "0:00.250"}};
    for (const auto& [seconds, text] : labels) {
        EXPECT_EQ(CaptionSidecars::exportTimeLabel(seconds), text);
    }
}

TEST(CaptionSidecarText, IntroShiftMovesLinesAndWords) {
    using captions::CaptionLine;
    core::WordTiming w;
    w.word = "first";
    w.start = 0.5;
    w.end = 1.0;
    // The line ends at 1.25 but its word at 1.0, so after a shift of 2 the expected ends differ,
    // 3.25 and 3.0, and a mix-up of the two would show.
    const auto moved = CaptionSidecars::shifted({CaptionLine::make("first", 0.5, 1.25, {w})}, 2.0);
    EXPECT_DOUBLE_EQ(moved[0].startTime, 2.5);
    EXPECT_DOUBLE_EQ(moved[0].endTime, 3.25);
    EXPECT_DOUBLE_EQ(moved[0].wordTimings[0].start, 2.5);
    EXPECT_DOUBLE_EQ(moved[0].wordTimings[0].end, 3.0);
}

// A reader splits cues at blank lines: a caption holding one must still give
// exactly one cue in the written file, numbered in turn.
TEST(CaptionSidecarFiles, ACaptionWithABlankLineStaysOneCue) {
    using captions::CaptionLine;
    QTemporaryDir dir;
    ExportSettings s;
    s.exportSRT = true;
    // With TXT off, the single path expected from write() can only be the SRT.
    s.exportTXT = false;
    // One blank line uses bare line feeds and the other carriage returns as well; both must
    // collapse to a single space.
    const captions::CaptionLines lines{CaptionLine::make("so\n\nwhat now", 0.5, 1.5),
                                       CaptionLine::make("next\r\n\r\nline", 2.0, 3.0)};
    ASSERT_EQ(CaptionSidecars::write(dir.filePath("Talk.mp4"), lines, s).size(), 1);
    QFile srt(dir.filePath("Talk.srt"));
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    EXPECT_EQ(srt.readAll(),
              "1\n00:00:00,500 --> 00:00:01,500\nso what now\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nnext line\n");
}

TEST(CaptionSidecarFiles, WrittenOnlyWithCaptionsAndSwitches) {
    QTemporaryDir dir;
    const QString video = dir.filePath("Talk 2.mp4");
    ExportSettings s;
    s.exportSRT = true;
    s.exportTXT = true;
    // Both switches are on here, so the empty result comes from the missing captions alone.
    EXPECT_TRUE(CaptionSidecars::write(video, {}, s).isEmpty());
    const captions::CaptionLines lines{captions::CaptionLine::make("hello there", 0, 1)};
    // The space in the video's name must survive, with only the suffix replaced, and the SRT comes
    // before the TXT.
    EXPECT_EQ(CaptionSidecars::write(video, lines, s),
              QStringList({dir.filePath("Talk 2.srt"), dir.filePath("Talk 2.txt")}));
    QFile txt(dir.filePath("Talk 2.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    // The text is compared whole, so a trailing newline would fail the test.
    EXPECT_EQ(txt.readAll(), "hello there");
    s.exportSRT = false;
    EXPECT_EQ(CaptionSidecars::sidecarSuffixes(s, true), QStringList{"txt"});
    // An unwritable place is skipped, not an error.
    EXPECT_TRUE(CaptionSidecars::write(dir.filePath("missing/clip.mp4"), lines, s).isEmpty());
}

}  // namespace
