// SRT and plain-text sidecars: time formats, cue layout, the intro shift.
#include "export/caption_sidecars.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vantorel;
using namespace vantorel::exporting;

namespace {

TEST(CaptionSidecarText, TimeFormats) {
    const std::vector<std::pair<double, const char*>> srt{
        {0.0, "00:00:00,000"},   {2.5, "00:00:02,500"},     {3661.9999, "01:01:01,999"},
        {1.001, "00:00:01,000"}, {360000, "100:00:00,000"},
    };
    for (const auto& [seconds, text] : srt) EXPECT_EQ(CaptionSidecars::srtTimestamp(seconds), text);
    const std::vector<std::pair<double, const char*>> labels{
        {75.5, "1:15.500"}, {3600, "60:00.000"}, {0.25, "0:00.250"}};
    for (const auto& [seconds, text] : labels) {
        EXPECT_EQ(CaptionSidecars::exportTimeLabel(seconds), text);
    }
}

TEST(CaptionSidecarText, CuesAreSortedNumberedAndUnchanged) {
    using captions::CaptionLine;
    EXPECT_EQ(CaptionSidecars::srtText({}), "");
    const captions::CaptionLines lines{CaptionLine::make("second\nrow", 2.0, 3.0),
                                       CaptionLine::make("first", 0.5, 1.25)};
    EXPECT_EQ(CaptionSidecars::srtText(lines),
              "1\n00:00:00,500 --> 00:00:01,250\nfirst\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nsecond\nrow\n");
    EXPECT_EQ(CaptionSidecars::plainText(lines), "second\nrow first");

    core::WordTiming w;
    w.word = "first";
    w.start = 0.5;
    w.end = 1.0;
    const auto moved = CaptionSidecars::shifted({CaptionLine::make("first", 0.5, 1.25, {w})}, 2.0);
    EXPECT_DOUBLE_EQ(moved[0].startTime, 2.5);
    EXPECT_DOUBLE_EQ(moved[0].endTime, 3.25);
    EXPECT_DOUBLE_EQ(moved[0].wordTimings[0].start, 2.5);
    EXPECT_DOUBLE_EQ(moved[0].wordTimings[0].end, 3.0);
}

// A reader splits cues at blank lines: a caption holding one must still give
// exactly one cue, numbered in turn.
TEST(CaptionSidecarText, ACaptionWithABlankLineStaysOneCue) {
    using captions::CaptionLine;
    const captions::CaptionLines lines{CaptionLine::make("so\n\nwhat now", 0.5, 1.5),
                                       CaptionLine::make("next\r\n\r\nline", 2.0, 3.0)};
    const QString srt = CaptionSidecars::srtText(lines);
    EXPECT_EQ(srt,
              "1\n00:00:00,500 --> 00:00:01,500\nso\nwhat now\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nnext\nline\n");
    EXPECT_EQ(srt.split("\n\n").size(), 2);
}

TEST(CaptionSidecarFiles, WrittenOnlyWithCaptionsAndSwitches) {
    QTemporaryDir dir;
    const QString video = dir.filePath("Talk 2.mp4");
    ExportSettings s;
    s.exportSRT = true;
    s.exportTXT = true;
    EXPECT_TRUE(CaptionSidecars::write(video, {}, s).isEmpty());
    const captions::CaptionLines lines{captions::CaptionLine::make("hello there", 0, 1)};
    EXPECT_EQ(CaptionSidecars::write(video, lines, s),
              QStringList({dir.filePath("Talk 2.srt"), dir.filePath("Talk 2.txt")}));
    QFile txt(dir.filePath("Talk 2.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(txt.readAll(), "hello there");
    s.exportSRT = false;
    EXPECT_EQ(CaptionSidecars::sidecarSuffixes(s, true), QStringList{"txt"});
    // An unwritable place is skipped, not an error.
    EXPECT_TRUE(CaptionSidecars::write(dir.filePath("missing/clip.mp4"), lines, s).isEmpty());
}

}  // namespace
