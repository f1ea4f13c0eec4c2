#include "language/views/seo_title_suggestions_view.h"
#include "language/language_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel::language;

namespace {

SEOTitleSuggestionsView::Inputs editorInputs() {
    return {"SEO Title Options", "Generate AI Titles", "Generating…", false,
            "SEO title for TikTok, Reels & Shorts…"};
}

GeneratedTitle entry(const QString& text, int score, const QString& aggressiveness = "safeSEO") {
    return {text,
            score,
            {"Curiosity", "AI", "SafeSEO", "Extra"},
            "Standard",
            "LLM title — curiosity archetype",
            "llm_curiosity",
            aggressiveness};
}

}  // namespace

TEST(SEOTitleSuggestionsView, OptionsStandInWhenNoTitlesWereGenerated) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setOptions({"First option title", "Second option title"});
    const auto titles = view.displayTitles();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0].hookScore, 0);
    EXPECT_EQ(titles[0].formulaId, "legacy");
    EXPECT_EQ(titles[0].aggressiveness, "safeSEO");
    EXPECT_EQ(view.suggestionRows().size(), 2);
    view.setGeneratedTitles({entry("Generated title wins", 80)});
    EXPECT_EQ(view.displayTitles().size(), 1);
    EXPECT_EQ(view.displayTitles()[0].text, "Generated title wins");
}

TEST(SEOTitleSuggestionsView, ShowAllTogglesTheFourthRow) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setGeneratedTitles(
        {entry("One title here", 80), entry("Two title here", 60), entry("Three title here", 40)});
    EXPECT_TRUE(view.showAllButton()->isHidden());
    view.setGeneratedTitles({entry("One title here", 80), entry("Two title here", 60),
                             entry("Three title here", 40), entry("Four title here", 30)});
    EXPECT_FALSE(view.showAllButton()->isHidden());
    EXPECT_TRUE(view.showAllButton()->text().endsWith("4"));
    EXPECT_EQ(view.suggestionRows().size(), 3);
    view.showAllButton()->click();
    EXPECT_EQ(view.suggestionRows().size(), 4);
    EXPECT_EQ(view.showAllButton()->text(), "Show less");
    view.showAllButton()->click();
    EXPECT_EQ(view.suggestionRows().size(), 3);
}

TEST(SEOTitleSuggestionsView, ChoosingARowWritesTheBindings) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setRescore([](const QString& text) { return entry(text, 61); });
    view.setGeneratedTitles({entry("One title here", 80), entry("Two title here", 60)});
    QSignalSpy index(&view, &SEOTitleSuggestionsView::selectedIndexChanged);
    QSignalSpy title(&view, &SEOTitleSuggestionsView::customTitleChanged);
    view.suggestionRows()[1]->click();
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index.first().first().toInt(), 1);
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title.first().first().toString(), "Two title here");
    EXPECT_EQ(view.customTitle(), "Two title here");
    EXPECT_EQ(view.selectedIndex(), 1);
    EXPECT_FALSE(view.editedScoreLabel()->isHidden());
    EXPECT_TRUE(view.editedScoreLabel()->text().contains("Hook 61"));
    view.setSelectedIndex(7);  // outside the rows: nothing marked, nothing breaks
    EXPECT_EQ(view.suggestionRows().size(), 2);
}

TEST(SEOTitleSuggestionsView, TypingRescoresAndClearingHidesTheScore) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setRescore([](const QString& text) { return entry(text, int(text.size())); });
    auto* field = view.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "Boots");
    EXPECT_EQ(view.customTitle(), "Boots");
    EXPECT_TRUE(view.editedScoreLabel()->text().contains("Hook 5"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(view.editedScoreLabel()->isHidden());
}

TEST(SEOTitleSuggestionsView, LoadingHidesTheListAndDisablesTheButton) {
    SEOTitleSuggestionsView view(editorInputs());
    view.setGeneratedTitles({entry("One title here", 80)});
    QSignalSpy regenerate(&view, &SEOTitleSuggestionsView::regenerateRequested);
    view.generateButton()->click();
    EXPECT_EQ(regenerate.size(), 1);
    view.setLoading(true);
    EXPECT_FALSE(view.generateButton()->isEnabled());
    EXPECT_TRUE(view.generateButton()->text().contains("Generating…"));
    EXPECT_TRUE(view.suggestionList()->isHidden());
    EXPECT_FALSE(view.loadingBlock()->isHidden());
    view.setLoading(false);
    EXPECT_FALSE(view.suggestionList()->isHidden());
    EXPECT_TRUE(view.suggestionsVisible());
}

TEST(SEOTitleSuggestionsView, ScoreColoursAndStyle) {
    SEOTitleSuggestionsView view(editorInputs());
    const SEOTitleSuggestionsView::Look look;
    EXPECT_EQ(view.scoreColor(44), look.textSecondary);
    EXPECT_EQ(view.scoreColor(45), look.orange);
    EXPECT_EQ(view.scoreColor(69), look.orange);
    EXPECT_EQ(view.scoreColor(70), look.green);
    QSignalSpy style(&view, &SEOTitleSuggestionsView::selectedStyleChanged);
    const auto buttons = view.findChildren<QPushButton*>();
    for (auto* b : buttons)
        if (b->text() == "Descriptive") b->click();
    ASSERT_EQ(style.size(), 1);
    EXPECT_EQ(view.selectedStyle(), TitleGenerationStyle::descriptive);
}

TEST(SEOTitleSuggestionsView, EmptyAndNotLoadingShowsNothingBelowTheField) {
    SEOTitleSuggestionsView view(editorInputs());
    EXPECT_TRUE(view.suggestionList()->isHidden());
    EXPECT_TRUE(view.loadingBlock()->isHidden());
}

TEST(SEOTitleSuggestionsView, Screenshot) {
    QWidget frame;
    frame.setStyleSheet("background: #1c1c1e;");
    SEOTitleSuggestionsView view(editorInputs(), &frame);
    view.setGeneratedTitles({entry("Why Leather Boots Crack in Winter", 82),
                             entry("Keep Leather Boots Soft for Years", 64, "aggressiveHook"),
                             entry("Leather Boots: The Key Moment", 40),
                             entry("What Leather Boots Actually Means", 30)});
    view.setRescore([](const QString& text) { return entry(text, 72); });
    view.resize(420, 640);
    frame.resize(420, 640);
    frame.show();
    view.suggestionRows()[0]->click();
    QApplication::processEvents();
    const QString path = "/tmp/seo_title_suggestions_view.png";
    EXPECT_TRUE(frame.grab().save(path));
    view.setLoading(true);
    QApplication::processEvents();
    EXPECT_TRUE(frame.grab().save("/tmp/seo_title_suggestions_view_loading.png"));
}
