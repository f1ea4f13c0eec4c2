/*
 * Drives the picker as a user would, through its menu and button, with a fake translation provider
 * and caption sources that each test can alter. Every test builds a catalog first and a picker on
 * top of it. Where menu contents matter, the test shows the picker and waits for the catalog's
 * refresh before looking. The provider and the language model backend are process-wide, so a test
 * that replaces one sets it again at its end. Results that arrive later are awaited with qWaitFor,
 * which keeps the event loop running.
 */
#include "captions/views/caption_translation_picker.h"
#include "captions/caption_translation_catalog.h"
#include "captions/caption_translation_test_support.h"
#include "captions/translation_provider.h"
#include "testing/no_language_model.h"
#include "testing/test_pictures.h"
#include "ui/design_tokens.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>

using namespace vantorel;
using namespace vantorel::captions;
using Catalog = CaptionTranslationCatalog;
using testing_support::sampleSources;
using testing_support::waitForRefresh;

namespace {

// A provider whose answers the test controls.
class FakeProvider : public TranslationProvider {
public:
    bool isAvailable() override { return true; }
    QStringList supportedLanguages() override { return {"de"}; }
    // Prefixes each text with the target code, so "hello" for "de" gives "de:hello". The result
    // alone then shows which language reached the provider.
    QStringList translate(const QStringList& texts, const QString&, const QString& target,
                          const core::CancellationToken&) override {
        QStringList out;
        for (const auto& t : texts) out << target + ":" + t;
        return out;
    }
};

}  // namespace

TEST(CaptionTranslationPicker, NoteButtonAndTranslatingState) {
    Catalog catalog(sampleSources());
    TranslationProvider::setShared(std::make_shared<FakeProvider>());
    // Points at the promise for the next click. It is null until a test step sets it, so no click
    // may happen before that, as the callback dereferences it.
    QPromise<void>* running = nullptr;
    std::shared_ptr<TranslationSession> received;
    // The callback keeps the session for inspection and hands back an unfinished future. The
    // picker stays in its translating state until the test finishes the promise.
    CaptionTranslationPicker picker(catalog, "en", [&](std::shared_ptr<TranslationSession> s) {
        received = s;
        running->start();
        return running->future();
    });
    picker.resize(360, 120);
    picker.show();
    // The menu is filled from the catalog's refresh, so the item count is only meaningful after
    // this wait and after pending events have run.
    waitForRefresh(catalog);
    QCoreApplication::processEvents();

    QComboBox* menu = picker.languageMenu();
    // Off plus four languages from the sample sources.
    ASSERT_EQ(menu->count(), 5);
    EXPECT_EQ(menu->itemText(0), "Off");
    // isHidden() reports the widget's own hidden flag, so these checks do not depend on whether
    // the window has really been drawn.
    EXPECT_TRUE(picker.translateButton()->isHidden());
    EXPECT_TRUE(picker.noteLabel()->isHidden());

    // Items are found by language code rather than by position, so the order of the menu does not
    // matter here. "ja" brings up the note and "de" does not, while both offer the button.
    menu->setCurrentIndex(menu->findData("ja"));
    EXPECT_FALSE(picker.noteLabel()->isHidden());
    EXPECT_FALSE(picker.translateButton()->isHidden());
    menu->setCurrentIndex(menu->findData("de"));
    EXPECT_TRUE(picker.noteLabel()->isHidden());

    // Translating: the button reads "Translating…" and cannot be pressed.
    QPromise<void> first;
    // Has to be set before the click, because the click runs the callback at once and the next
    // line already expects the session.
    running = &first;
    QTest::mouseClick(picker.translateButton(), Qt::LeftButton);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->sourceLanguage(), "en");
    EXPECT_EQ(received->targetLanguage(), "de");
    // Calls the session directly to show that it joins the chosen target to the shared provider.
    EXPECT_EQ(received->translate({"hello"}), QStringList{"de:hello"});
    EXPECT_EQ(picker.translateButton()->text(), "Translating…");
    EXPECT_FALSE(picker.translateButton()->isEnabled());
    picker.grab().save(vantorel::testing::picturePath("caption_translation_picker_busy.png"));
    // Finishing the promise only posts the news to the event loop, hence the wait before the
    // button is checked.
    first.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.translateButton()->isEnabled(); }, 5000));
    EXPECT_EQ(picker.translateButton()->text(), "Translate captions");

    // A failed translation also gives the button back.
    QPromise<void> second;
    running = &second;
    // Drops the first session, so the check after the click can only pass if the second click
    // delivered a new one.
    received.reset();
    QTest::mouseClick(picker.translateButton(), Qt::LeftButton);
    ASSERT_TRUE(received);
    EXPECT_FALSE(picker.translateButton()->isEnabled());
    // The exception must be stored before finish(), since a finished promise takes no further
    // result.
    second.setException(std::make_exception_ptr(TranslationError("failed")));
    second.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.translateButton()->isEnabled(); }, 5000));

    menu->setCurrentIndex(menu->findData("ja"));
    picker.grab().save(vantorel::testing::picturePath("caption_translation_picker.png"));
    // Index 0 is Off: with no target language there is nothing to start, and the button goes away
    // again.
    menu->setCurrentIndex(0);
    EXPECT_TRUE(picker.translateButton()->isHidden());
    TranslationProvider::setShared(nullptr);
}

TEST(CaptionTranslationPicker, SaysWhenTranslationIsUnavailable) {
    Catalog::Sources none = sampleSources();
    // An empty language list stands for a machine that cannot translate. The other sample sources
    // stay as they are.
    none.translationLanguages = [] { return QStringList{}; };
    Catalog catalog(none);
    // No translate action is needed, as the button is never pressed in this test.
    CaptionTranslationPicker picker(catalog, "en", {});
    picker.resize(360, 100);
    picker.show();
    waitForRefresh(catalog);
    QCoreApplication::processEvents();
    // Only Off is left.
    EXPECT_EQ(picker.languageMenu()->count(), 1);
    EXPECT_TRUE(picker.viewModel().isUnavailable());
    // The picker has no accessor for the unavailable label, so it is looked up by the start of its
    // text among the child labels.
    const auto labels = picker.findChildren<QLabel*>();
    const bool shown = std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
        return !l->isHidden() && l->text().startsWith("Translation is unavailable");
    });
    EXPECT_TRUE(shown);
    picker.grab().save(
        vantorel::testing::picturePath("caption_translation_picker_unavailable.png"));
}

// Translation comes and goes with the language model: when the model starts,
// the languages appear without reopening the editor, and when it stops, the
// picker says so again.
TEST(CaptionTranslationPicker, FollowsTheLanguageModelStartingAndStopping) {
    // Kept so that the last line can put the shared backend back for the tests that follow.
    const auto previous = platform::LanguageModelBackend::shared();
    const auto model = std::make_shared<vantorel::testing::NoLanguageModel>();
    platform::LanguageModelBackend::setShared(model);
    // Declared before the catalog, whose source reads it by reference, so it outlives the catalog.
    // It is atomic so that a read on another thread is well defined.
    std::atomic<bool> running = false;
    Catalog::Sources sources = sampleSources();
    sources.translationLanguages = [&running] {
        return running ? QStringList{"de", "ja"} : QStringList{};
    };
    Catalog catalog(sources);
    CaptionTranslationPicker picker(catalog, "en", {});
    picker.resize(360, 100);
    picker.show();
    waitForRefresh(catalog);
    ASSERT_TRUE(picker.viewModel().isUnavailable());

    // Leaves out the Off entry, so this counts languages only.
    const auto offered = [&] { return picker.languageMenu()->count() - 1; };
    // The flag changes before the signal goes out, because a refresh started by the signal reads
    // it.
    running = true;
    emit model->availabilityChanged(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return offered() == 2; }, 5000));
    EXPECT_FALSE(picker.viewModel().isUnavailable());

    running = false;
    emit model->availabilityChanged(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.viewModel().isUnavailable(); }, 5000));
    EXPECT_EQ(offered(), 0);

    // Shown again after it found no model, it asks again.
    running = true;
    // No signal is sent this time, so the languages can only come back through the picker being
    // shown again.
    picker.hide();
    picker.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return offered() == 2; }, 5000));
    platform::LanguageModelBackend::setShared(previous);
}

// Its texts are in the caption fonts and the secondary text colour.
TEST(CaptionTranslationPicker, TextsInTheCaptionFonts) {
    // The picker is never shown here, so fonts and colours must be in place straight after
    // construction.
    Catalog catalog(sampleSources());
    CaptionTranslationPicker picker(catalog, "en", {});
    QLabel* title = nullptr;
    // The button carries the same words but is not a QLabel, so only the title can match.
    for (QLabel* label : picker.findChildren<QLabel*>())
        if (label->text() == "Translate captions") title = label;
    ASSERT_TRUE(title);
    for (QLabel* label : {title, picker.noteLabel()}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->font().pixelSize(), ui::DS::fontCaption().pixelSize());
        // Reads the colour through the label's own foreground role, the one it paints its text
        // with.
        EXPECT_EQ(label->palette().color(label->foregroundRole()), ui::DS::textSecondary());
    }
    EXPECT_EQ(picker.translateButton()->font().pixelSize(),
              ui::DS::fontCaptionStrong().pixelSize());
    EXPECT_EQ(picker.translateButton()->font().weight(), ui::DS::fontCaptionStrong().weight());
}
