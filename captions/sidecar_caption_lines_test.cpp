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

TEST(SidecarCaptionLinesTest, GroupsByTheSubtitleRules) {
    struct Case {
        const char* name;
        std::vector<core::WordTiming> words;
        QStringList expected;
    };
    auto joined = [](std::vector<core::WordTiming> a, const std::vector<core::WordTiming>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases = {
        {"empty and blank words", {core::WordTiming::make("  ", 0, 1)}, {}},
        {"short speech is one caption", spoken("we grew tomatoes"), {"we grew tomatoes"}},
        // Words of 5 letters: a row of 42 holds 7; a caption closes once its
        // text passes 42, so the 8th word opens the second row and ends it.
        {"rows of 42 characters",
         spoken("aaaaa bbbbb ccccc ddddd eeeee fffff ggggg hhhhh iiiii jjjjj kkkkk lllll "
                "mmmmm nnnnn ooooo ppppp",
                0.1),
         {"aaaaa bbbbb ccccc ddddd eeeee fffff ggggg hhhhh",
          "iiiii jjjjj kkkkk lllll mmmmm nnnnn ooooo ppppp"}},
        {"a sentence end closes after 2.5 s",
         joined(spoken("the soil matters most.", 0.7), spoken("water deeply", 0.3, 2.8)),
         {"the soil matters most.", "water deeply"}},
        {"a conjunction after 2 s opens a caption",
         spoken("water deeply once a week and early in the morning", 0.4),
         {"water deeply once a week", "and early in the morning"}},
        {"six and a half seconds at most",
         spoken("one two three four five six seven eight", 1.0),
         {"one two three four five six", "seven eight"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(sidecarCaptionLines(c.words, 42, 2, 6.5)), c.expected);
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
