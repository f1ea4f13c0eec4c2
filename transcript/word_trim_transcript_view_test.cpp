#include "transcript/word_trim_transcript_view.h"

#include "clips/clip_grid_test_support.h"
#include "editor/clip_editor_view_model.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace vantorel::transcript {
namespace {

using namespace clips::testsupport;
using editor::TrimWordItem;

TEST(WordTrimText, SpeakerTurnsAndFindReplaceLines) {
    const auto word = [](std::optional<qint64> speaker) {
        TrimWordItem item;
        item.speakerID = speaker;
        return item;
    };
    const auto items =
        speakerTurns({word(1), word(std::nullopt), word(1), word(2), word(std::nullopt), word(8)});
    std::vector<qint64> labels;
    for (const auto& item : items)
        if (item.speaker) labels.push_back(*item.speaker);
    EXPECT_EQ(labels, (std::vector<qint64>{1, 2, 1, 8}));
    EXPECT_EQ(items.size(), 10u);
    EXPECT_TRUE(speakerTurns({}).empty());

    const std::tuple<const char*, const char*, int, const char*> lines[] = {
        {"", "x", 0, "Enter a word to find."},
        {"teh", " teh ", 3, "Find and replacement are the same."},
        {"teh", "the", 0, "No matches found."},
        {"teh", "the", 1, "1 occurrence"},
        {"teh", "the", 4, "4 occurrences"}};
    for (const auto& [find, replace, count, text] : lines)
        EXPECT_EQ(findReplaceStatus(QString::fromUtf8(find), QString::fromUtf8(replace), count),
                  QString::fromUtf8(text));
}

class WordTrimViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(analysedTalk().error.isEmpty()) << analysedTalk().error.toStdString();
        world.seedFromTalk();
        editor::ClipEditorServices services;
        services.store = &world.store;
        services.showError = [this](const QString& m) { errors << m; };
        services.sourceAspectRatio = 160.0 / 120.0;
        services.workFolder = world.dir.path();
        clip = analysedTalk().clips.front();
        model =
            std::make_unique<editor::ClipEditorViewModel>(clip, analysedTalk().project, services);
        view = std::make_unique<WordTrimTranscriptView>(*model);
        view->resize(WordTrimTranscriptView::kWidth, 620);
        view->show();
        QTest::qWait(30);
    }

    int indexOf(const std::function<bool(const TrimWordItem&)>& test) const {
        const auto& words = model->wordTrimWords();
        for (std::size_t i = 0; i < words.size(); ++i)
            if (test(words[i])) return int(i);
        return -1;
    }

    GridWorld world;
    core::Clip clip;
    QStringList errors;
    std::unique_ptr<editor::ClipEditorViewModel> model;
    std::unique_ptr<WordTrimTranscriptView> view;
};

TEST_F(WordTrimViewTest, TrimsAtWordsAndCorrectsThem) {
    ASSERT_GE(model->wordTrimWords().size(), 6u);
    // A click in Set In mode moves the in point to the second word inside the clip.
    const int first = indexOf([&](const TrimWordItem& w) { return view->isInClip(w); });
    ASSERT_GE(first, 0);
    const int target = first + 1;
    const TrimWordItem word = model->wordTrimWords()[std::size_t(target)];
    ASSERT_TRUE(view->isInClip(word));
    view->setInButton()->click();
    QTest::mouseClick(view->flow(), Qt::LeftButton, {}, view->wordRect(target).center());
    EXPECT_NEAR(model->startTime(), word.absoluteStart, 1e-6);
    view->grab().save(QDir::temp().filePath("word-trim-column.png"));

    // Correct a word, then replace it everywhere through the sheet.
    ASSERT_TRUE(view->editWord(target, QStringLiteral("tomatoe")));
    EXPECT_TRUE(model->wordTrimWords()[std::size_t(target)].text.contains("tomatoe"));
    FindReplaceAllDialog* sheet = view->openFindReplace(QStringLiteral("tomatoe"));
    sheet->replaceField()->setText(QStringLiteral(" tomatoe "));
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("Find and replacement are the same."));
    EXPECT_FALSE(sheet->replaceButton()->isEnabled());
    sheet->replaceField()->setText(QStringLiteral("tomato"));
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("1 occurrence"));
    sheet->grab().save(QDir::temp().filePath("word-trim-find-replace.png"));
    sheet->replaceButton()->click();
    EXPECT_TRUE(model->wordTrimWords()[std::size_t(target)].text.contains("tomato"));
    EXPECT_FALSE(model->wordTrimWords()[std::size_t(target)].text.contains("tomatoe"));
    EXPECT_TRUE(view->errorLabel()->isHidden());
}

TEST_F(WordTrimViewTest, FailedWordEditsAreShown) {
    ASSERT_FALSE(model->wordTrimWords().empty());
    const QString before = model->wordTrimWords().front().text;
    world.store.close();
    EXPECT_FALSE(view->editWord(0, QStringLiteral("changed")));
    EXPECT_FALSE(view->errorLabel()->isHidden());
    EXPECT_FALSE(view->errorLabel()->text().isEmpty());
    EXPECT_EQ(model->wordTrimWords().front().text, before);
    view->grab().save(QDir::temp().filePath("word-trim-error.png"));
}

}  // namespace
}  // namespace vantorel::transcript
