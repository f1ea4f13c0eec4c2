/*
 * Drives the settings tab as a user would and compares three places: the widgets on screen, the
 * model's working copy and what the store has saved. A test prepares a kit, shows the tab, then
 * finds controls by object name and clicks, types or chooses. An edit reaches the working copy at
 * once and the store later, so checks on model.brandKit() and on store_.load() together pin down
 * when saving happens. The form is rebuilt after model changes, so control pointers are looked up
 * afresh. The model is declared before the tab that refers to it and therefore outlives it.
 */
#include "brandkit/views/brand_kit_settings_tab.h"

#include "brandkit/brand_fonts.h"
#include "brandkit/brand_kit_test_support.h"
#include "brandkit/views/brand_form_controls.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"
#include "ui/appearance.h"
#include "ui/compact_color_well.h"
#include "ui/toggle_switch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace vantorel;
using namespace vantorel::brandkit;
using namespace vantorel::brandkit::views;
namespace fx = vantorel::testing;

namespace {

// File choices are scripted: a test puts paths in answers_, the chooser hands them out in order,
// and requests_ records what was asked for.
class BrandKitTabTest : public vantorel::brandkit::testing::BrandScreenTest {
protected:
    void TearDown() override {
        // The theme is shared by the whole process and the screenshot test leaves it dark, so it
        // is put back to light before the next test.
        ui::Theme::shared().apply(ui::AppearancePreference::light);
        BrandScreenTest::TearDown();
    }
    // The tab at the settings window's size, shown, with our file chooser.
    std::unique_ptr<BrandKitSettingsTab> showTab(BrandKitSettingsViewModel& model) {
        // The chooser is set before the tab exists, so an upload click takes its path from
        // answers_. The tab keeps a reference to the model, which must live longer than the
        // returned pointer.
        model.setFileChooser(chooser());
        auto tab = std::make_unique<BrandKitSettingsTab>(model);
        tab->resize(620, 640);
        tab->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        return tab;
    }
    // The form is rebuilt after model changes; find a control once it is there.
    template <typename T>
    T* control(QWidget* tab, const QString& name) {
        // Polls until a visible widget of that name and type exists, and takes the last one if
        // several match. On a timeout the test is marked failed and null comes back, because a
        // function that returns a value cannot use ASSERT. The result may dangle after the next
        // rebuild.
        settle();
        T* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Controls replaced by a rebuild can linger until their deferred deletion runs.
            // Sending those deletions first, and clearing found on each poll, keeps a dying widget
            // from being returned.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            found = nullptr;
            for (T* candidate : tab->findChildren<T*>(name))
                if (candidate->isVisibleTo(tab)) found = candidate;
            return found != nullptr;
        })) << "no "
            << name.toStdString();
        return found;
    }
    // The first call delivers posted events, such as a queued rebuild. Deferred deletions are held
    // back by a plain call outside the event loop, so the second call names them and frees the
    // replaced widgets.
    void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A disabled button would swallow the mouse click silently and the test would fail somewhere
    // later, so the state is checked here. A failed ASSERT leaves this helper, not the calling
    // test.
    static void click(QAbstractButton* button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand. The index is set first so that a slot reading the box sees the new choice.
    static void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Checks only that the picture could be written; nothing compares its contents. Settling first
    // keeps a pending rebuild out of the picture.
    void shoot(QWidget* widget, const QString& name) {
        settle();
        EXPECT_TRUE(widget->grab().save(vantorel::testing::picturePath(name + ".png")));
    }
};

}  // namespace

// Follows one kit through choosing, renaming, an unsaved edit, creating a sibling and deleting it,
// reading the store after the steps to see what was written.
TEST_F(BrandKitTabTest, TemplatePaneChoosesEditsCreatesAndDeletesKits) {
    BrandKitLibrary library = BrandKitLibrary::makeDefault();
    BrandKit acme = BrandKit::makeDefault();
    acme.id = QUuid::createUuid();
    acme.name = "Acme";
    acme.clientName = "Acme Inc";
    // The default library already holds one kit, so Acme becomes index 1 and the picker lists two
    // entries.
    library.kits.push_back(acme);
    ASSERT_TRUE(store_.saveLibrary(library));
    BrandKitSettingsViewModel model(store_);
    auto tab = showTab(model);

    auto* picker = control<QComboBox>(tab.get(), "activeTemplate");
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(1), "Acme \u2014 Acme Inc");
    choose(picker, 1);
    EXPECT_EQ(model.brandKit().id, acme.id);

    auto* name = control<QLineEdit>(tab.get(), "templateName");
    EXPECT_EQ(name->text(), "Acme");
    // Selecting the old text makes the typed name replace it; without this the keys would be added
    // to "Acme".
    name->selectAll();
    QTest::keyClicks(name, "Acme Spring");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(store_.load().activeKit().name, "Acme Spring");

    auto* ratio = control<QComboBox>(tab.get(), "aspectRatio");
    choose(ratio, 2);  // 1:1 Square: waits for the next save
    // The store still has the portrait ratio here, which shows that the choice lives only in the
    // working copy so far.
    EXPECT_EQ(store_.load().activeKit().aspectRatio, exporting::ExportAspectRatio::portrait);
    // Creating a kit saves the pending edit first: stored kit 1 now has the square ratio. The new
    // kit is the third, and its expected name joins Acme's client name with that number.
    click(control<QPushButton>(tab.get(), "newKit"));
    const BrandKitLibrary stored = store_.load();
    ASSERT_EQ(stored.kits.size(), 3U);
    EXPECT_EQ(stored.kits[1].aspectRatio, exporting::ExportAspectRatio::square);
    EXPECT_EQ(model.brandKit().name, "Acme Inc Kit 3");
    EXPECT_EQ(control<QComboBox>(tab.get(), "activeTemplate")->currentText(),
              "Acme Inc Kit 3 \u2014 Acme Inc");

    QString askedTitle;
    bool answer = false;
    // The lambda captures answer by reference, so changing the variable later turns the same
    // confirmer from Cancel into Delete.
    tab->setDeleteConfirmer([&](const QString& title, const QString&) {
        askedTitle = title;
        return answer;
    });
    click(control<QPushButton>(tab.get(), "deleteKit"));
    EXPECT_EQ(askedTitle, "Delete \u201CAcme Inc Kit 3\u201D?");
    EXPECT_EQ(store_.load().kits.size(), 3U) << "Cancel keeps the template";
    answer = true;
    click(control<QPushButton>(tab.get(), "deleteKit"));
    EXPECT_EQ(store_.load().kits.size(), 2U);
}

// The delete question names the template as typed: a name that looks like
// markup is shown as its characters. Deleting cannot be undone, so Return
// answers Cancel.
TEST_F(BrandKitTabTest, TheDeleteQuestionShowsTheNameAsTyped) {
    BrandKitLibrary library = BrandKitLibrary::makeDefault();
    BrandKit marked = BrandKit::makeDefault();
    marked.id = QUuid::createUuid();
    marked.name = "<b>Big</b> & <i>Bold</i>";
    library.kits.push_back(marked);
    // Making the marked kit active lets the tab open on it, so the delete button asks about this
    // name.
    library.activeKitID = marked.id;
    ASSERT_TRUE(store_.saveLibrary(library));
    BrandKitSettingsViewModel model(store_);
    auto tab = showTab(model);
    ASSERT_EQ(model.brandKit().id, marked.id);

    // Starts at a value other than the expected one, so the test cannot pass if the message box is
    // never seen.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QString byReturn;
    // The click on delete does not return while the modal box is open, so the box has to be
    // answered from a timer started beforehand. It looks every 10 ms until a message box is the
    // active modal widget.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Stopped before the picture is taken, since that step delivers events and the handler
        // must not run a second time for the same box.
        answer.stop();
        format = box->textFormat();
        shown = box->text();
        shoot(box, "delete_question_marked_name");
        byReturn = box->defaultButton() ? box->defaultButton()->text() : QString();
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget inside the box, as a real key press would, or to the
        // box itself if the focus is elsewhere.
        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Return);
        // Closes a box that Return left open; otherwise its event loop would keep the test waiting
        // for good.
        if (box->isVisible()) box->reject();
    });
    answer.start();
    click(control<QPushButton>(tab.get(), "deleteKit"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, "Delete \u201C<b>Big</b> & <i>Bold</i>\u201D?");
    EXPECT_EQ(byReturn, "Cancel");
    EXPECT_EQ(store_.load().kits.size(), 2U) << "Return keeps the template";
}

TEST_F(BrandKitTabTest, CaptionsPaneColoursAndFonts) {
    BrandKitSettingsViewModel model(store_);
    auto tab = showTab(model);
    tab->selectPane(BrandKitSettingsTab::Pane::captions);
    control<ui::CompactColorWell>(tab.get(), "primaryColor")->setHex("#12ab34");
    // The colour was given in lower case and is stored in upper case.
    EXPECT_EQ(model.brandKit().primaryColorHex, "#12AB34");
    EXPECT_FALSE(control<ui::CompactColorWell>(tab.get(), "keywordColor")->isEnabled());
    click(control<ui::ToggleSwitch>(tab.get(), "keywordHighlighter"));
    EXPECT_TRUE(control<ui::CompactColorWell>(tab.get(), "keywordColor")->isEnabled());

    // A file that is no font says so where the font was picked.
    const QString notAFont = userPath("Brand Sans.ttf");
    {
        // The inner scope closes the file, which flushes the text to disk before the import reads
        // it.
        QFile file(notAFont);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a text file named as a font");
    }
    answers_ = {notAFont};
    click(control<QPushButton>(tab.get(), "uploadFont"));
    EXPECT_EQ(control<QLabel>(tab.get(), "assetError")->text(),
              "That file isn't a font Vantorel can use.");

    // One answer for each of the next two upload clicks. With the failed attempt before them that
    // makes the three requests checked below.
    answers_ = {userCopy(vantorel::brandkit::testing::kLatoRegular, "Brand Sans.ttf"),
                userCopy(vantorel::brandkit::testing::kComicNeueBold, "Brand Display.otf")};
    click(control<QPushButton>(tab.get(), "uploadFont"));
    // control() waits for a widget to appear, while here the message has to disappear, so the
    // labels are polled directly.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        settle();
        for (QLabel* label : tab->findChildren<QLabel*>("assetError"))
            if (label->isVisibleTo(tab.get())) return false;
        return true;
    })) << "a font that imports clears the message";
    click(control<QPushButton>(tab.get(), "uploadFont"));
    ASSERT_EQ(requests_.size(), 3U);
    EXPECT_TRUE(requests_.front().nameFilters.join(' ').contains("*.ttf"));
    auto* note = control<QLabel>(tab.get(), "customFontNote");
    const BrandKit stored = store_.load().activeKit();
    ASSERT_EQ(stored.customFonts.size(), 2U);
    // The first imported font stays the default after the second upload; the note moves to the
    // second only once setDefaultFont is clicked.
    EXPECT_EQ(note->text(), "New clips use custom font: " + stored.customFonts[0].displayName);
    EXPECT_EQ(stored.primaryColorHex, "#12AB34") << "the upload saved the colour too";
    EXPECT_TRUE(stored.keywordHighlighterEnabled);
    shoot(tab.get(), "tab_captions_fonts_light");

    click(control<QPushButton>(tab.get(), "setDefaultFont"));
    EXPECT_EQ(control<QLabel>(tab.get(), "customFontNote")->text(),
              "New clips use custom font: " + stored.customFonts[1].displayName);
    choose(control<QComboBox>(tab.get(), "builtinFont"), 0);
    settle();
    // Choosing a built-in font drops the custom default. The note may then be gone or merely
    // hidden, and both are accepted.
    EXPECT_TRUE(tab->findChildren<QLabel*>("customFontNote").isEmpty() ||
                !tab->findChild<QLabel*>("customFontNote")->isVisibleTo(tab.get()));
    EXPECT_FALSE(store_.load().activeKit().defaultCustomFont());
}

TEST_F(BrandKitTabTest, OverlayPanesImportAndSwitch) {
    BrandKitSettingsViewModel model(store_);
    auto tab = showTab(model);

    tab->selectPane(BrandKitSettingsTab::Pane::logo);
    answers_ = {userImage("Mark.PNG", QColor("#E11D48"))};
    click(control<QPushButton>(tab.get(), "selectLogo"));
    EXPECT_TRUE(control<ImagePreview>(tab.get(), "logoPreview")->hasImage());
    // Switches on the placing by hand, so that choosing a corner has something to clear. Index 0
    // is the top left corner.
    model.editKit([](BrandKit& k) { k.useCustomPosition = true; });
    choose(control<QComboBox>(tab.get(), "watermarkPosition"), 0);
    EXPECT_FALSE(model.brandKit().useCustomPosition);
    EXPECT_EQ(model.brandKit().watermarkPosition, WatermarkPosition::topLeft);
    auto* opacity = control<QSlider>(tab.get(), "watermarkOpacity");
    // Going to the slider's own maximum checks that its upper end means an opacity of 1.0 without
    // relying on its range.
    opacity->setValue(opacity->maximum());
    EXPECT_DOUBLE_EQ(model.brandKit().watermarkOpacity, 1.0);
    EXPECT_EQ(control<QLabel>(tab.get(), "watermarkOpacityValue")->text(), "100%");

    tab->selectPane(BrandKitSettingsTab::Pane::overlay);
    // Without a picture the switch is disabled. Selecting one enables it and turns it on, and
    // removing the picture disables it again.
    EXPECT_FALSE(control<ui::ToggleSwitch>(tab.get(), "ctaEnabled")->isEnabled());
    answers_ = {userImage("follow.png", QColor("#2563EB"), {120, 40})};
    click(control<QPushButton>(tab.get(), "selectCta"));
    auto* show = control<ui::ToggleSwitch>(tab.get(), "ctaEnabled");
    EXPECT_TRUE(show->isEnabled());
    EXPECT_TRUE(show->isChecked());
    click(show);
    EXPECT_FALSE(model.brandKit().ctaEnabled);
    click(control<QPushButton>(tab.get(), "removeCta"));
    EXPECT_FALSE(control<ui::ToggleSwitch>(tab.get(), "ctaEnabled")->isEnabled());
    EXPECT_FALSE(store_.load().activeKit().ctaEnabled) << "Remove saved the switched-off state";

    tab->selectPane(BrandKitSettingsTab::Pane::intro);
    EXPECT_EQ(control<QLabel>(tab.get(), "introName")->text(), "No intro");
    answers_ = {fx::makeVideo(userPath("sting.mov"), {.seconds = 1.0})};
    click(control<QPushButton>(tab.get(), "upload.intro"));
    // The chosen file was sting.mov, but the name shown is intro.mov: the slot's name with the
    // extension kept.
    EXPECT_EQ(control<QLabel>(tab.get(), "introName")->text(), "intro.mov");
    EXPECT_EQ(control<QPushButton>(tab.get(), "upload.intro")->text(), "Replace");
    EXPECT_TRUE(control<ui::ToggleSwitch>(tab.get(), "apply.intro")->isChecked());
    EXPECT_FALSE(control<ui::ToggleSwitch>(tab.get(), "apply.outro")->isEnabled());
    EXPECT_FALSE(control<QComboBox>(tab.get(), "autoTransition")->isEnabled());
    click(control<ui::ToggleSwitch>(tab.get(), "autoTransitionEnabled"));
    EXPECT_TRUE(control<QComboBox>(tab.get(), "autoTransition")->isEnabled());
    choose(control<QComboBox>(tab.get(), "autoTransition"), 4);
    EXPECT_EQ(model.brandKit().autoTransition, BrandAutoTransition::slide);

    // A failed import shows its message on every pane until one succeeds.
    answers_ = {userPath("missing.mov")};
    click(control<QPushButton>(tab.get(), "upload.outro"));
    EXPECT_EQ(control<QLabel>(tab.get(), "assetError")->text(), "Could not copy outro video.");
    tab->selectPane(BrandKitSettingsTab::Pane::logo);
    EXPECT_EQ(control<QLabel>(tab.get(), "assetError")->text(), "Could not copy outro video.");

    // Leaving the tab stores what waited for a save.
    tab->hide();
    const BrandKit stored = store_.load().activeKit();
    EXPECT_TRUE(stored.autoTransitionEnabled);
    EXPECT_EQ(stored.autoTransition, BrandAutoTransition::slide);
    EXPECT_EQ(stored.watermarkPosition, WatermarkPosition::topLeft);
    EXPECT_TRUE(stored.introVideoPath);
}

// A logo placed by hand in the logo template editor still shows its stored
// corner in the picker, which changes nothing until a corner is chosen; the
// pane offers no placing of its own.
TEST_F(BrandKitTabTest, ALogoPlacedByHandShowsItsStoredCorner) {
    BrandKitSettingsViewModel model(store_);
    // Edited before the tab is built, so the pane opens on a logo that is already placed by hand.
    model.editKit([](BrandKit& k) {
        k.useCustomPosition = true;
        k.watermarkPosition = WatermarkPosition::bottomLeft;
    });
    auto tab = showTab(model);
    tab->selectPane(BrandKitSettingsTab::Pane::logo);
    EXPECT_EQ(control<QComboBox>(tab.get(), "watermarkPosition")->currentText(), "Bottom Left");
    // Filling the picker must not count as a choice, or merely opening the pane would discard the
    // placing by hand.
    EXPECT_TRUE(model.brandKit().useCustomPosition);
    QStringList shown;
    for (QAbstractButton* b : tab->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(tab.get())) shown << b->text();
    for (QLabel* l : tab->findChildren<QLabel*>())
        if (l->isVisibleTo(tab.get())) shown << l->text();
    for (const QString& text : shown) {
        EXPECT_FALSE(text.contains("Position Logo")) << text.toStdString();
        EXPECT_FALSE(text.contains("by hand")) << text.toStdString();
    }
    // Proves that visible texts were collected at all; with an empty list the two checks above
    // would pass without testing anything.
    EXPECT_TRUE(shown.contains("Select Logo (PNG/JPG)"));
}

// Every pane of a well-filled kit, in light and dark appearance, for a person
// to look at: nothing clipped, overlapping or unreadable.
TEST_F(BrandKitTabTest, ScreenshotsOfEveryPane) {
    BrandKitSettingsViewModel model(store_);
    model.setFileChooser(chooser());
    // The order must match the four import calls below: logo, overlay image, font, intro video.
    answers_ = {userImage("logo.png", QColor("#F59E0B")),
                userImage("cta.png", QColor("#2563EB"), {120, 40}),
                userCopy(vantorel::brandkit::testing::kLatoRegular, "Brand Sans.ttf"),
                fx::makeVideo(userPath("intro.mp4"), {.seconds = 1.0})};
    model.importLogo();
    model.importOverlayImage();
    model.importCustomFont();
    model.importIntroVideo();
    model.editKit([](BrandKit& k) {
        k.clientName = "Acme Inc";
        k.autoHeadlineEnabled = true;
        k.defaultBorderStyle.isEnabled = true;
        k.defaultBorderStyle.mode = captions::ClipBorderMode::revolving;
        k.defaultBorderStyle.revolvingPalette = captions::RevolvingBorderPalette::custom;
    });
    model.saveBrandKit();
    answers_ = {userPath("missing.mov")};
    model.importOutroVideo();  // leaves the error line showing
    auto tab = showTab(model);
    for (const auto appearance :
         {ui::AppearancePreference::light, ui::AppearancePreference::dark}) {
        // The theme changes while the tab is open, so the second round also exercises the switch
        // from light to dark on live widgets.
        ui::Theme::shared().apply(appearance);
        const QString suffix = appearance == ui::AppearancePreference::dark
                                   ? QStringLiteral("_dark")
                                   : QStringLiteral("_light");
        for (int i = 0; i < BrandKitSettingsTab::paneTitles().size(); ++i) {
            // The cast relies on paneTitles() listing the panes in enum order. For example, i = 2
            // selects the logo pane and, in the light round, writes "tab_logo_light".
            tab->selectPane(static_cast<BrandKitSettingsTab::Pane>(i));
            shoot(tab.get(), "tab_" + BrandKitSettingsTab::paneTitles().at(i).toLower() + suffix);
        }
        tab->selectPane(BrandKitSettingsTab::Pane::border);
        // The border was enabled above, so this click turns it off and should disable its
        // controls. The click at the end of the loop turns it on again, giving the dark round the
        // same start.
        click(control<ui::ToggleSwitch>(tab.get(), "borderEnabled"));
        EXPECT_FALSE(control<QComboBox>(tab.get(), "borderStyle")->isEnabled());
        EXPECT_FALSE(control<QSlider>(tab.get(), "borderWidth")->isEnabled());
        shoot(tab.get(), "tab_border_off" + suffix);
        click(control<ui::ToggleSwitch>(tab.get(), "borderEnabled"));
    }
}
