// The one subtitle writer: time stamps, cue layout, text that would break a cue.
#include "captions/subtitle_text.h"

#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace vantorel::captions;

namespace {

// Cues as an SRT reader finds them: blocks separated by blank lines.
QStringList cueBlocks(const QString& srt) {
    // Two or more line feeds count as one separator, and empty parts are skipped, so a file that
    // ends in a blank line yields no extra block. A block keeps its inner line feeds: number,
    // times, then text.
    return srt.split(QRegularExpression(QStringLiteral("\n\n+")), Qt::SkipEmptyParts);
}

// The cases pin down how the fields are cut. 3661.9999 splits into 1 h, 1 min and 1 s, and its
// fraction gives 999.9, cut to 999. 1.001 is stored slightly below its decimal value, so its
// fraction times 1000 falls just under 1 and is cut to 000. Two digits are only the least width
// for hours, so 360000 s prints as 100, and a negative time is clamped to zero.
TEST(SubtitleText, TimestampsCutMilliseconds) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "00:00:00,000"},       {2.5, "00:00:02,500"},   {2.9999, "00:00:02,999"},
        {3661.9999, "01:01:01,999"}, {1.001, "00:00:01,000"}, {360000, "100:00:00,000"},
        {-0.5, "00:00:00,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SubtitleText::srtTimestamp(c.seconds), c.text);
    }
}

// The lines are given out of order on purpose. srtText sorts its own copy and numbers the cues
// afterwards, so "first" becomes cue 1, while plainText keeps the caller's order and gives "second
// first".
TEST(SubtitleText, CuesAreSortedNumberedAndSeparatedByOneBlankLine) {
    EXPECT_EQ(SubtitleText::srtText({}), "");
    const CaptionLines lines{CaptionLine::make("second", 2.0, 3.0),
                             CaptionLine::make("first", 0.5, 1.25)};
    EXPECT_EQ(SubtitleText::srtText(lines),
              "1\n00:00:00,500 --> 00:00:01,250\nfirst\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nsecond\n");
    EXPECT_EQ(SubtitleText::plainText(lines), "second first");
}

TEST(SubtitleText, LineBreaksInsideTextNeverSplitACue) {
    const struct {
        const char* name;
        QString text;
        QString cue;
    } cases[] = {
        {"blank line", QStringLiteral("so we\n\nbegan"), QStringLiteral("so we began")},
        {"windows break", QStringLiteral("so we\r\nbegan"), QStringLiteral("so we began")},
        {"paragraph separator", QStringLiteral("so we\u2029began"), QStringLiteral("so we began")},
        {"trailing break", QStringLiteral("so we began\n"), QStringLiteral("so we began")},
        {"plain spaces kept", QStringLiteral("so  we began"), QStringLiteral("so  we began")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second caption shows that the break stayed inside the first: a split would raise the
        // block count above 2.
        const CaptionLines lines{CaptionLine::make(c.text, 0.0, 1.0),
                                 CaptionLine::make("and then", 1.0, 2.0)};
        const QStringList blocks = cueBlocks(SubtitleText::srtText(lines));
        ASSERT_EQ(blocks.size(), 2);
        // Rows 0 and 1 are the number and the times, so row 2 is the text. value() gives an empty
        // string for a missing row, so a short block fails the comparison instead of reading out
        // of range.
        EXPECT_EQ(blocks[0].split('\n').value(2), c.cue);
        EXPECT_EQ(SubtitleText::plainText(lines), c.cue + " and then");
    }
}

// " \n " becomes one space and is then trimmed to nothing. Numbers come from the cues already
// written, so "two" is cue 2 although it is the third line.
TEST(SubtitleText, LinesWithoutTextGiveNoCue) {
    const CaptionLines lines{CaptionLine::make("one", 0.0, 1.0),
                             CaptionLine::make(" \n ", 1.0, 2.0),
                             CaptionLine::make("two", 2.0, 3.0)};
    EXPECT_EQ(SubtitleText::srtText(lines),
              "1\n00:00:00,000 --> 00:00:01,000\none\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\ntwo\n");
}

// What ffmpeg reads from a written SRT: the cue texts of its own SRT copy.
QStringList cuesFfmpegReads(const QString& srt) {
    QTemporaryDir dir;
    QFile in(dir.filePath("in.srt"));
    if (!in.open(QIODevice::WriteOnly)) return {};
    in.write(srt.toUtf8());
    // Closing flushes the text to disk before ffmpeg opens the file by name.
    in.close();
    QString error;
    if (!vantorel::testing::runFFmpeg(
            {"-y", "-v", "error", "-i", in.fileName(), "-c:s", "srt", dir.filePath("out.srt")},
            &error)) {
        ADD_FAILURE() << error.toStdString();
        // An empty list on failure also makes the caller's check for three cues fail.
        return {};
    }
    QFile out(dir.filePath("out.srt"));
    if (!out.open(QIODevice::ReadOnly)) return {};
    QStringList texts;
    for (const QString& block : cueBlocks(QString::fromUtf8(out.readAll()))) {
        texts << block.section('\n', 2);
    }
    return texts;
}

// Spoken words carry no control characters, but a title typed or pasted into
// the editor can: a NUL ends ffmpeg's reading of the whole file, and a line
// shaped like a timing line starts a cue of its own.
TEST(SubtitleText, StrayControlsAndTimingShapedTextKeepEveryCue) {
    const struct {
        const char* name;
        QString text;
        QString cue;
    } cases[] = {
        {"nul", QStringLiteral("so we") + QChar(0) + QStringLiteral(" began"),
         QStringLiteral("so we began")},
        {"escape", QStringLiteral("\x1b[31mred\x1b[0m alert"), QStringLiteral("[31mred[0m alert")},
        {"bell between words", QStringLiteral("ring\x07 the bell"),
         QStringLiteral("ring the bell")},
        {"timing line", QStringLiteral("00:00:09,000 --> 00:00:10,000"),
         QStringLiteral("00:00:09,000 -> 00:00:10,000")},
        {"tab kept", QStringLiteral("so\twe"), QStringLiteral("so\twe")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text under test sits between two ordinary captions, so a reader that stops early and
        // one that finds an additional cue both miss the count of 3.
        const CaptionLines lines{CaptionLine::make("first words", 0.0, 1.0),
                                 CaptionLine::make(c.text, 1.0, 2.0),
                                 CaptionLine::make("last words", 2.0, 3.0)};
        const QString srt = SubtitleText::srtText(lines);
        const QStringList blocks = cueBlocks(srt);
        ASSERT_EQ(blocks.size(), 3);
        EXPECT_EQ(blocks[1].section('\n', 2), c.cue);
        EXPECT_EQ(cuesFfmpegReads(srt).size(), 3);
        const QString plain = SubtitleText::plainText(lines);
        // Line feeds fail this check as well, since the tab is the one character below 0x20 let
        // through.
        EXPECT_FALSE(std::any_of(plain.begin(), plain.end(),
                                 [](QChar ch) { return ch.unicode() < 0x20 && ch != '\t'; }));
    }
}

}  // namespace
