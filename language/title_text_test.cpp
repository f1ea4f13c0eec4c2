#include "language/title_text.h"

#include "language/language_test_support.h"

#include <gtest/gtest.h>

using namespace vantorel::language;

TEST(TitleText, CleanTitleText) {
    const std::pair<QString, QString> cases[] = {
        {"[ [Boot Care Basics] ]", "Boot Care Basics"},
        {"\"“‘Quoted Title’”'", "Quoted Title"},
        {"“Mixed ends\"", "Mixed ends"},
        {"Keeps \"inner\" quotes", "Keeps \"inner\" quotes"},
        {"Trailing commas , ; ,", "Trailing commas"},
        {"Keeps the dot.", "Keeps the dot."},
        {"Keeps the bang!", "Keeps the bang!"},
        {"  \n  ", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(cleanTitleText(in), out) << in.toStdString();
}

TEST(TitleText, ParseTitleListFromJson) {
    const QString reply =
        "Here are your hooks:\n[\"First hook line\", \" [Second hook] \", \"Third one\"]";
    EXPECT_EQ(parseTitleList(reply, 3),
              (QStringList{"First hook line", "Second hook", "Third one"}));
    EXPECT_EQ(parseTitleList(reply, 2), (QStringList{"First hook line", "Second hook"}));
    // Repeats stay on the JSON road.
    EXPECT_EQ(parseTitleList("[\"Same\", \"Same\"]", 3), (QStringList{"Same", "Same"}));
    // An array holding a number is not a list of titles: the line road takes over.
    EXPECT_EQ(parseTitleList("[\"a title\", 3]", 3), (QStringList{"a title\", 3"}));
}

TEST(TitleText, ParseTitleListFromLines) {
    EXPECT_EQ(parseTitleList("1. Alpha title\n2. Beta title\n3. Gamma title", 3),
              (QStringList{"Alpha title", "Beta title", "Gamma title"}));
    EXPECT_EQ(parseTitleList("- Dash line\n• Bullet line\n* Star line", 3),
              (QStringList{"Dash line", "Bullet line", "Star line"}));
    EXPECT_EQ(parseTitleList("10. Tips\n123. Keeps number", 3),
              (QStringList{"Tips", "123. Keeps number"}));
    EXPECT_EQ(parseTitleList("1.", 3), (QStringList{"1."}));
    EXPECT_EQ(parseTitleList("Same line\nSame line", 3), (QStringList{"Same line"}));
    EXPECT_EQ(parseTitleList("Just one plain line", 3), (QStringList{"Just one plain line"}));
    EXPECT_TRUE(parseTitleList("   \n ", 3).isEmpty());
    EXPECT_TRUE(parseTitleList("", 3).isEmpty());
}

TEST(TitleText, LengthsCountWhatUsersSee) {
    EXPECT_EQ(textLength(QString::fromUtf8("\xF0\x9F\x94\xA5 Fire")), 6);
    EXPECT_EQ(textLength("plain"), 5);
    EXPECT_EQ(textPrefix(QString::fromUtf8("\xF0\x9F\x94\xA5xyz"), 2),
              QString::fromUtf8("\xF0\x9F\x94\xA5x"));
}
