/*
 * Drives the picker with a scripted engine that offers only chosen locales, and checks the menu
 * rows, the note, the tooltip and the signal. The first test stays in the state before loading,
 * and the second shows the widget and runs the event loop until the catalog has loaded. The last
 * one checks only the font scaling. In each test the engine, catalog and picker are declared in
 * that order, so the picker is destroyed before the catalog it refers to.
 */
#include "transcription/views/transcription_language_picker.h"
#include "testing/scripted_speech_engine.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::transcription;

namespace {

QStringList entries(QComboBox* menu) {
    QStringList out;
    for (int i = 0; i < menu->count(); ++i) out << menu->itemText(i);
    return out;
}

}  // namespace

TEST(TranscriptionLanguagePickerTest, BeforeLoadingEverythingIsAvailable) {
    vantorel::testing::ScriptedSpeechEngine engine;
    engine.speech.locales = {platform::SpeechLocale("en-US")};
    SpeechLocaleCatalog catalog(&engine,
                                [] { return std::vector{platform::SpeechLocale("en-US")}; });
    // The picker is not shown here, so its showEvent does not ask for a load.
    TranscriptionLanguagePicker picker(catalog);
    EXPECT_EQ(picker.menu()->count(), 15);
    EXPECT_FALSE(entries(picker.menu()).contains("Not available on this computer"));
    // Uses isHidden because isVisible would be false for any child of a window that is not shown,
    // whatever the note's own state.
    EXPECT_TRUE(picker.note()->isHidden());
    EXPECT_EQ(picker.menu()->toolTip(), "Language used for on-device transcription.");
}

TEST(TranscriptionLanguagePickerTest, UnavailableChoiceShowsNoteSectionAndHelp) {
    vantorel::testing::ScriptedSpeechEngine engine;
    engine.speech.locales = {platform::SpeechLocale("en-US")};
    SpeechLocaleCatalog catalog(&engine,
                                [] { return std::vector{platform::SpeechLocale("en-US")}; });
    TranscriptionLanguagePicker picker(catalog, true);
    // Chosen before the load, when French still counts as available; the load must then move it to
    // the lower section without losing the selection.
    picker.setSelection(TranscriptionLanguage::french);
    picker.resize(320, 120);
    picker.show();
    // The load is queued by the show and needs the event loop, which this wait runs for up to 5
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return catalog.isLoaded(); }, 5000));

    const QStringList items = entries(picker.menu());
    EXPECT_EQ(items.mid(0, 2), (QStringList{"Auto-detect", "English"}));
    const int header = items.indexOf("Not available on this computer");
    ASSERT_GT(header, 0);
    // Searches from the header on, so French has to be in the unavailable section.
    EXPECT_TRUE(items.mid(header).contains("French"));
    EXPECT_EQ(picker.menu()->currentText(), "French");
    EXPECT_TRUE(picker.note()->isVisible());
    EXPECT_TRUE(picker.note()->text().startsWith("French isn"));
    EXPECT_EQ(picker.note()->accessibleName(), "French is not available on this computer");
    EXPECT_TRUE(picker.menu()->toolTip().startsWith("French isn"));
    // The note has only just appeared, so the layout is brought up to date before the picture is
    // taken.
    picker.layout()->activate();
    QCoreApplication::processEvents();
    picker.grab().save(vantorel::testing::picturePath("transcription_language_picker.png"));

    // Created after setSelection, so that earlier signal is not counted.
    QSignalSpy spy(&picker, &TranscriptionLanguagePicker::selectionChanged);
    // A change of index from code raises the same signal as a user's choice, so this runs the menu
    // handler and not setSelection.
    picker.menu()->setCurrentIndex(picker.menu()->findText("English"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(picker.selection(), TranscriptionLanguage::english);
    EXPECT_TRUE(picker.note()->isHidden());
}

// The screens' fonts are sized in pixels: the note is still the smaller line
// (and no font is given a negative size).
TEST(TranscriptionLanguagePickerTest, TheNoteIsSmallerInPixelSizedFonts) {
    vantorel::testing::ScriptedSpeechEngine engine;
    SpeechLocaleCatalog catalog(&engine, {});
    QWidget screen;
    QFont pixels = screen.font();
    pixels.setPixelSize(20);
    // Set before the picker is built, because the constructor works out the note's size from the
    // font it inherits.
    screen.setFont(pixels);
    // The picker is a stack object with a parent, so it must be declared after the screen: it then
    // goes first and detaches itself, and the screen does not try to delete it.
    TranscriptionLanguagePicker picker(catalog, true, &screen);
    // 20 * 0.85 = 17.
    EXPECT_EQ(picker.note()->font().pixelSize(), 17);
}
