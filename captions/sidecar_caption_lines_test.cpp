#include "captions/sidecar_caption_lines.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace vantorel;
using namespace vantorel::captions::SidecarCaptionLines;

namespace {

// Words of `text` one after another, `seconds` each.
std::vector<core::WordTiming> spoken(const QString& text, double seconds = 0.3,
                                     double start = 0.0) {
    std::vector<core::WordTiming> out;
    double t = start;
    for (const QString& w : text.split(' ', Qt::SkipEmptyParts)) {
        out.push_back(core::WordTiming::make(w, t, t + seconds));
        t += seconds;
    }
    return out;
}

QStringList texts(const captions::CaptionLines& lines) {
    QStringList out;
    for (const auto& l : lines) out << l.text;
    return out;
}

}  // namespace

// The recogniser writes lower-case words without punctuation; the transcript's
// punctuation step adds sentence stops and capitals (names the dictionary
// lists capitalised), so only those shapes appear below.
TEST(SidecarCaptionLinesTest, GroupsByTheSubtitleRules) {
    struct Case {
        const char* name;
        std::vector<core::WordTiming> words;
        QStringList expected;
        int maxCharsPerRow = 42;
    };
    auto joined = [](std::vector<core::WordTiming> a, const std::vector<core::WordTiming>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // 41 characters: the next word needs the second row.
    const QString fullRow = "water plant seeds every light green leafy";
    const std::vector<Case> cases = {
        {"empty and blank words", {core::WordTiming::make("  ", 0, 1)}, {}},
        {"short speech is one caption", spoken("we grew tomatoes"), {"we grew tomatoes"}},
        // Words of 5 letters: a row of 42 holds 7, a caption two rows.
        {"two rows of 42 characters",
         spoken(fullRow + " sweet basil thyme grows large under clear skies daily", 0.1),
         {fullRow + " sweet basil thyme grows large under clear", "skies daily"}},
        {"a word longer than a row is a caption of its own",
         spoken("pneumonoultramicroscopicsilicovolcanoconiosis is rare", 0.3),
         {"pneumonoultramicroscopicsilicovolcanoconiosis", "is rare"}},
        {"a sentence end closes after 2.5 s",
         joined(spoken("the soil matters most.", 0.7), spoken("water deeply", 0.3, 2.8)),
         {"the soil matters most.", "water deeply"}},
        {"a sentence end closes a caption longer than a row",
         spoken("Basil grows best in warm soil with plenty of light. Water it daily.", 0.1),
         {"Basil grows best in warm soil with plenty of light.", "Water it daily."}},
        {"a short sentence goes on in the same caption",
         spoken("Water it daily. Basil loves sun.", 0.3),
         {"Water it daily. Basil loves sun."}},
        {"a conjunction past 2 s opens a caption",
         spoken("we dig deep holes and fill them", 0.42),
         {"we dig deep holes", "and fill them"}},
        {"a conjunction before 2 s with less than a row joins",
         spoken("we dig deep holes and fill them", 0.38),
         {"we dig deep holes and fill them"}},
        {"a conjunction after a full row opens a caption",
         spoken("water plant seeds every light green leaves and grow", 0.1),
         {"water plant seeds every light green leaves", "and grow"}},
        {"six and a half seconds at most",
         spoken("one two three four five six seven eight", 1.0),
         {"one two three four five six", "seven eight"}},
        // Rows of 10: "the" moves down to "garden", so "bed" no longer fits.
        {"an article moves to the next row with its word",
         spoken("aaaa the garden bed", 0.1),
         {"aaaa the garden", "bed"},
         10},
        {"a name overflowing the second row stays whole",
         spoken(fullRow + " we drove north for hours to reach Paris Texas today", 0.1),
         {fullRow + " we drove north for hours to reach Paris Texas", "today"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(sidecarCaptionLines(c.words, c.maxCharsPerRow, 2, 6.5)), c.expected);
    }
}

TEST(SidecarCaptionLinesTest, EveryWordAndLineIsNewAndKeepsItsTimes) {
    // "the" keeps "garden" with it past 6.5 s; the caption still ends there.
    std::vector<core::WordTiming> words = spoken("we walked past the", 1.0);
    words.back().end = 6.4;
    words.push_back(core::WordTiming::make("garden", 6.4, 7.0, true, 4));
    words[0].speakerID = 3;
    const auto lines = sidecarCaptionLines(words, 42, 2, 6.5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "we walked past the garden");
    EXPECT_DOUBLE_EQ(lines[0].startTime, 0.0);
    EXPECT_DOUBLE_EQ(lines[0].endTime, 6.5);
    EXPECT_FALSE(lines[0].firstLineWordCount.has_value());
    ASSERT_EQ(lines[0].wordTimings.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        const auto& w = lines[0].wordTimings[i];
        EXPECT_EQ(w.word, words[i].word);
        EXPECT_DOUBLE_EQ(w.start, words[i].start);
        EXPECT_DOUBLE_EQ(w.end, words[i].end);
        EXPECT_NE(w.id, words[i].id);
        EXPECT_FALSE(w.speakerID.has_value());
    }
}

TEST(SidecarCaptionLinesTest, ArticlesMoveToTheNextRowAndNamesStayTogether) {
    // Row one ends on "the": it moves down with its noun, in one caption.
    const auto lines = sidecarCaptionLines(spoken("aaaa the garden", 0.1), 10, 2, 6.5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "aaaa the garden");
    struct Pair {
        QString previous;
        QString next;
        bool together;
    };
    // Capitals and length are judged without the quotes and stops around a
    // word: a name opening a quotation stays one name.
    const std::vector<Pair> pairs = {
        {"the", "garden", true},      {"\"The", "garden", true},  {"(a", "view", true},
        {"New", "York", true},        {"\"New", "York", true},    {"New", "York.", true},
        {"Dr.", "Smith", true},       {"(Los", "Angeles)", true}, {"I", "Went", false},
        {"\"I", "Went", false},       {"N.", "York", false},      {"New", "\"Y\"", false},
        {"new", "York", false},       {"New", "york", false},     {"new", "york", false},
        {"\u00C9mile", "Zola", true}, {"...", "York", false},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE((p.previous + " | " + p.next).toStdString());
        EXPECT_EQ(keepWordsTogether(p.previous, p.next), p.together);
    }
    // A very short word still lasts 0.04 s; a caption never passes the limit.
    const auto shortWord = makeSidecarCaptionLine({core::WordTiming::make("a", 1.0, 1.01)}, 6.5);
    EXPECT_DOUBLE_EQ(shortWord.endTime, 1.04);
    const auto longWords = makeSidecarCaptionLine(spoken("one two", 5.0), 6.5);
    EXPECT_DOUBLE_EQ(longWords.endTime, 6.5);
}
