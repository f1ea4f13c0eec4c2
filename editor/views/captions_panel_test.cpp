/*
 * Drives the captions panel inside a real editor window and checks what its controls write to the
 * style, the store and the settings. Tests open a PanelWorld through OPEN_PANEL, reach controls by
 * object name, click or set them, and read the result back from the model or the database. Steps
 * within a test build on the state left by the steps before, so their order matters. The template
 * list in QSettings and the shared brand kit store live outside PanelWorld, so tests write the
 * contents they need before relying on them. Work that finishes later is awaited by running the
 * event loop with a time limit.
 */
#include "editor/views/captions_panel.h"

#include "brandkit/brand_kit_store.h"
#include "captions/caption_font.h"
#include "captions/caption_template_store.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "editor/editor_cuts_model.h"
#include "editor/views/busy_indicator.h"
#include "editor/views/caption_style_tiles.h"
#include "editor/views/clip_editor_window.h"
#include "testing/event_loop.h"
#include "testing/test_pictures.h"
#include "transcription/project_transcription_preferences.h"
#include "transcription/views/transcription_language_picker.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <optional>

namespace vantorel::editor {
namespace {

using namespace captions;

// The window and panel are null until open() has succeeded, so the helpers below may only be used
// after that.
struct PanelWorld : testsupport::EditorWorld {
    std::unique_ptr<ClipEditorWindow> window;
    CaptionsPanel* panel = nullptr;

    bool open() {
        if (!EditorWorld::open()) return false;
        // A second clip with its own ID is saved before the window opens, to give "apply to all"
        // something to write to. The window edits clips[0]; clips[1] is only in the store.
        core::Clip other = clips.front();
        other.id = QUuid::createUuid();
        store.saveClip(other);
        clips.push_back(other);
        window = std::make_unique<ClipEditorWindow>(clips.front(), project, servicesWithPlayer());
        window->resize(1180, 900);
        window->show();
        panel = window->panel(EditorTab::captions)->findChild<CaptionsPanel*>();
        // findChild searches descendants only, so the case where the tab's widget is itself the
        // panel needs the cast.
        if (!panel) panel = qobject_cast<CaptionsPanel*>(window->panel(EditorTab::captions));
        return panel != nullptr;
    }
    ClipEditorViewModel& model() { return window->model(); }
    // This hands on the model's reference, so a test that compares before and after has to take a
    // copy first.
    const CaptionStyle& style() { return model().captionStyle(); }
    // Returns null if the panel has no child of that type and name; callers that use the result
    // directly rely on the control being there.
    template <typename T>
    T* find(const QString& name) {
        return panel->findChild<T*>(name);
    }
    // The assertion returns from this helper only. The test goes on after a missing button, with
    // the failure recorded.
    void click(const QString& name) {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    }
    // Events are processed first so that pending layout and repaint work is in the pictures. One
    // picture shows the window as the user sees it, the other the whole panel, including what is
    // scrolled out of view.
    void shot(const QString& name) {
        vantorel::testing::processPendingEvents();
        // The panel fits the side column without being cut off.
        EXPECT_LE(panel->minimumSizeHint().width(), window->panelScrollArea()->viewport()->width())
            << name.toStdString();
        window->grab().save(
            vantorel::testing::picturePath(QStringLiteral("captions_%1.png").arg(name)));
        panel->grab().save(
            vantorel::testing::picturePath(QStringLiteral("captions_%1_whole.png").arg(name)));
    }
};

// A macro rather than a function, because a failed ASSERT_TRUE must leave the test itself, and the
// world has to live in the test's scope.
#define OPEN_PANEL(world) \
    PanelWorld world;     \
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString()

TEST(CaptionsPanel, PresetsLooksAndTheBurnInSwitch) {
    OPEN_PANEL(w);
    w.shot("panel_presets");
    // A grid preset keeps the offset, the backdrop shape and the line count.
    w.model().captionLook().updateCaptionStyle([](CaptionStyle& s) {
        // Stacking on with no line count takes the fallback in applyCaptionPreset, which is why 2
        // lines and 4 words per row are expected after the click.
        s.stackedDuoEnabled = true;
        s.linesPerScreen.reset();
        s.verticalOffset = 0.3;
        s.backdropShape = CaptionBackdropShape::pill;
        s.backdropCornerRoundness = 0.9;
    });
    w.click("presetTile Bold");
    EXPECT_EQ(w.panel->selectedPreset(), CaptionPreset::bold);
    EXPECT_EQ(w.style().linesPerScreen, 2);
    EXPECT_TRUE(w.style().stackedDuoEnabled);
    EXPECT_EQ(w.style().wordsPerRow, 4);
    EXPECT_DOUBLE_EQ(w.style().verticalOffset, 0.3);
    EXPECT_EQ(w.style().backdropShape, CaptionBackdropShape::pill);
    EXPECT_DOUBLE_EQ(w.style().backdropCornerRoundness, 0.9);
    EXPECT_EQ(w.style().activeWordStyle, ActiveWordStyle::colorFill);
    EXPECT_TRUE(w.find<CaptionStyleThumbnail>("presetTile Bold")->isSelected());

    w.click("presetTile Outline");
    EXPECT_EQ(w.style().textEffect, CaptionTextEffect::outline);
    EXPECT_DOUBLE_EQ(w.style().textEffectIntensity, 0.75);
    EXPECT_EQ(w.style().outlineColorHex, QStringLiteral("#000000"));
    EXPECT_FALSE(w.style().shadowEnabled);

    // None changes only the switch and the tag; the switch brings Custom and the Font tab.
    const CaptionStyle before = w.style();
    w.click("presetTile None");
    EXPECT_FALSE(w.model().isCaptionsEnabled());
    // Comparing the whole style with an edited copy also catches a change in a field that nobody
    // thought to list.
    CaptionStyle expected = before;
    expected.isEnabled = false;
    expected.stylePreset = StylePreset::none;
    EXPECT_EQ(w.style(), expected);
    auto* burn = w.find<QCheckBox>("burnCaptions");
    ASSERT_NE(burn, nullptr);
    EXPECT_FALSE(burn->isChecked());
    burn->click();
    EXPECT_TRUE(w.model().isCaptionsEnabled());
    EXPECT_EQ(w.panel->selectedPreset(), CaptionPreset::custom);
    EXPECT_EQ(w.panel->settingsTab(), CaptionSettingsTab::font);
    // The switch writes isEnabled alone, so the tag left by None remains while the panel's
    // selection has moved on to Custom.
    EXPECT_EQ(w.style().stylePreset, StylePreset::none);
    // Switching on has moved the panel to the Font tab; this goes back so that the look tiles show
    // in the next picture.
    w.panel->setSettingsTab(CaptionSettingsTab::presets);

    // A look: selected alone, offset kept; after an aspect change it is fitted
    // again while the user's later edits stay.
    w.model().framing().applyAspectRatio(16, 9);
    // The frame is 16:9 at this point, so the later step to 9:16 is a real change of ratio and not
    // one that is skipped as equal.
    w.click("lookTile punch");
    EXPECT_EQ(w.panel->selectedGalleryLookID(), QStringLiteral("punch"));
    EXPECT_DOUBLE_EQ(w.style().verticalOffset, 0.3);
    // The Custom tile is among these. A look sets the selected preset to custom, so this checks
    // that the look still hides that selection.
    for (auto* tile : w.panel->findChildren<CaptionStyleThumbnail*>())
        EXPECT_FALSE(tile->isSelected()) << tile->objectName().toStdString();
    EXPECT_TRUE(w.find<CaptionGalleryTile>("lookTile punch")->isSelected());
    w.shot("panel_look_selected");
    // Two edits that survive in different ways: the colour is found by comparison with the look's
    // base, while the offset is carried over directly.
    w.model().captionLook().updateCaptionStyle([](CaptionStyle& s) {
        s.textColorHex = QStringLiteral("#33CC99");
        s.verticalOffset = -0.2;
    });
    w.model().framing().applyAspectRatio(9, 16);
    // The expected values come from the first look in the list, so "punch" has to stay first for
    // this comparison to hold.
    CaptionStyle look = CaptionGalleryLook::all().front().style;
    look.adaptToAspectRatio(9.0 / 16.0);
    EXPECT_EQ(w.style().textColorHex, QStringLiteral("#33CC99"));
    EXPECT_DOUBLE_EQ(w.style().verticalOffset, -0.2);
    // The user did not touch these two fields, so they must come from the look fitted to the new
    // ratio.
    EXPECT_EQ(w.style().wordsPerRow, look.wordsPerRow);
    EXPECT_EQ(w.style().size, look.size);
    EXPECT_EQ(w.panel->selectedGalleryLookID(), QStringLiteral("punch"));

    // A preset clears the look; switching off selects None.
    w.click("presetTile Clean");
    EXPECT_FALSE(w.panel->selectedGalleryLookID());
    // The switch is on at this point, so the click turns it off and the selection goes to None.
    burn->click();
    EXPECT_EQ(w.panel->selectedPreset(), CaptionPreset::none);
    EXPECT_FALSE(w.style().isEnabled);
}

TEST(CaptionsPanel, FontAndEffectsWriteTheStyle) {
    OPEN_PANEL(w);
    w.click("captionSubTab Font");
    EXPECT_EQ(w.panel->subTabStack()->currentWidget(), w.panel->fontPage());
    auto* weight = w.find<QComboBox>("fontWeight");
    weight->setCurrentIndex(2);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it by hand. The same is done for the other menus.
    emit weight->activated(2);
    EXPECT_TRUE(w.style().isFontBold);
    EXPECT_EQ(weight->currentText(), QStringLiteral("Bold"));
    w.click("fontSize XL");
    EXPECT_EQ(w.style().size, CaptionSize::extraLarge);
    w.click("fontCase Uppercase");
    EXPECT_TRUE(w.style().forceAllCaps);
    w.click("fontItalic");
    EXPECT_TRUE(w.style().isItalic);
    // The slider counts half pixels: position 13 is stored as 6.5.
    w.find<QSlider>("fontStroke")->setValue(13);
    EXPECT_DOUBLE_EQ(w.style().strokeWidth, 6.5);
    // The value label has no name to search for. It is found as the last label in the slider's
    // row, so a label added after it would break this check.
    EXPECT_EQ(w.panel->findChild<QSlider*>("fontStroke")
                  ->parentWidget()
                  ->findChildren<QLabel*>()
                  .last()
                  ->text(),
              QStringLiteral("6.5 px"));
    auto* family = w.find<QComboBox>("fontFamily");
    family->setCurrentIndex(3);
    emit family->activated(3);
    EXPECT_EQ(w.style().fontName, CaptionFont::bebasNeue);
    EXPECT_FALSE(w.style().customFontFamilyName);
    w.shot("panel_font");

    w.click("captionSubTab Effects");
    // The stroke width survives a change of edge style.
    auto* edge = w.find<QComboBox>("edgeStyle");
    // The entry is found by its text, so the order of the edge styles may change without touching
    // the test.
    const int glow = edge->findText(QStringLiteral("Glow"));
    edge->setCurrentIndex(glow);
    emit edge->activated(glow);
    EXPECT_EQ(w.style().textEffect, CaptionTextEffect::glow);
    EXPECT_DOUBLE_EQ(w.style().strokeWidth, 6.5);
    // A half-typed colour is not stored; a whole one is, resetting the intensity.
    w.model().captionLook().updateCaptionStyle(
        [](CaptionStyle& s) { s.textEffectIntensity = 0.7; });
    const auto outline = w.style().outlineColorHex;
    auto* field = w.find<QLineEdit>("edgeColorField");
    field->setFocus();
    field->clear();
    // The field holds "#12" after this, and "#12AB34" after the second typing. The intensity was
    // set to 0.7 beforehand so that the return to 0.75 can be seen.
    QTest::keyClicks(field, QStringLiteral("#12"));
    EXPECT_EQ(w.style().outlineColorHex, outline);
    QTest::keyClicks(field, QStringLiteral("AB34"));
    EXPECT_EQ(w.style().outlineColorHex, QStringLiteral("#12AB34"));
    EXPECT_DOUBLE_EQ(w.style().textEffectIntensity, 0.75);
    // Five digits are no complete colour, and the refusal is reported by the return value.
    EXPECT_FALSE(w.panel->applyEdgeColor(QStringLiteral("#12AB3")));

    w.click("linesPerScreen 2");
    EXPECT_TRUE(w.style().stackedDuoEnabled);
    EXPECT_EQ(w.style().wordsPerRow, 4);
    // Choosing two lines has just set 4 words. Picking 2 and going back to one line shows that the
    // user's number is kept.
    w.click("maxWordsPerLine 2");
    w.click("linesPerScreen 1");
    EXPECT_FALSE(w.style().stackedDuoEnabled);
    EXPECT_EQ(w.style().wordsPerRow, 2);

    // One step of the slider is an offset of 0.05, and a positive offset reads as "Higher".
    w.find<QSlider>("verticalFineTune")->setValue(1);
    EXPECT_DOUBLE_EQ(w.style().verticalOffset, 0.05);
    EXPECT_EQ(w.find<QLabel>("fineTuneStatus")->text(), QStringLiteral("Higher"));

    // The box is a toggle, so it is clicked only when off; a blind click could hide the backdrop
    // controls' subject.
    if (!w.style().pillBackdropEnabled) w.find<QCheckBox>("backgroundBox")->click();
    w.model().captionLook().updateCaptionStyle(
        [](CaptionStyle& s) { s.backdropCornerRoundness = 0.8; });
    // Choosing the bar replaces the roundness: 0.8 becomes 0.35, and the label has to follow with
    // 35%.
    w.click("backdropShape Full Bar");
    EXPECT_EQ(w.style().backdropShape, CaptionBackdropShape::bar);
    EXPECT_DOUBLE_EQ(w.style().backdropCornerRoundness, 0.35);
    EXPECT_EQ(w.find<QLabel>("backdropRoundnessValue")->text(), QStringLiteral("35%"));

    auto* highlight = w.find<QCheckBox>("highlightSpokenWord");
    if (!highlight->isChecked()) highlight->click();
    w.click("activeWordStyle Box");
    EXPECT_EQ(w.style().effectiveActiveWordStyle(), ActiveWordStyle::box);
    highlight->click();
    EXPECT_EQ(w.style().effectiveActiveWordStyle(), ActiveWordStyle::none);
    EXPECT_EQ(w.style().animation, CaptionAnimation::static_);
    highlight->click();
    // Switching the highlight on again gives the colour fill, not the box chosen earlier: the
    // former style is not remembered.
    EXPECT_EQ(w.style().effectiveActiveWordStyle(), ActiveWordStyle::colorFill);
    w.shot("panel_effects");
}

// The Family menu lists the built-in fonts, then the kit's own. A choice puts
// that font into the style (a kit font the library no longer holds falls back
// to the default font), and the menu shows the font the style then holds.
TEST(CaptionsPanel, FamilyMenuOffersBuiltInAndKitFonts) {
    OPEN_PANEL(w);
    // filePath only builds a path and no font file is written here, so the test depends on the
    // kit's records alone.
    const brandkit::BrandCustomFont house{QUuid::createUuid(), QStringLiteral("House Sans"),
                                          w.dir.filePath("house.ttf"), QStringLiteral("HouseSans"),
                                          false};
    const brandkit::BrandCustomFont lost{QUuid::createUuid(), QStringLiteral("Lost Serif"),
                                         w.dir.filePath("lost.ttf"), QStringLiteral("LostSerif"),
                                         false};
    brandkit::BrandKit kit;
    kit.id = QUuid::createUuid();
    kit.name = QStringLiteral("Studio");
    kit.customFonts = {house};
    // Only the first font is in the saved library. The second is added to the local copy
    // afterwards, so the panel lists a font that the library does not know.
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveLibrary({{kit}, kit.id}));
    kit.customFonts.push_back(lost);  // shown by the kit, gone from the library
    w.panel->setBrandKit(kit);

    auto* family = w.find<QComboBox>("fontFamily");
    const int builtins = static_cast<int>(allCases<CaptionFont>().size());
    // The rows used below are counted from the end of the built-in fonts, so a wrong count must
    // stop the test here.
    ASSERT_EQ(family->count(), builtins + 2);
    EXPECT_EQ(family->itemText(builtins), QStringLiteral("House Sans"));
    EXPECT_EQ(family->itemText(builtins + 1), QStringLiteral("Lost Serif"));
    const int fallback = family->findText(captions::displayName(CaptionFont::sfProBold));
    // Each case gives the row to pick, the font, the custom family expected in the style, and the
    // row the menu should then show. A kit font leaves fontName at the default and puts its own
    // name in the family; for the lost font the row shown differs from the row picked.
    const struct {
        const char* name;
        int row;
        CaptionFont font;
        std::optional<QString> family;
        int shown;
    } cases[] = {
        {"the kit's font", builtins, CaptionFont::sfProBold, QStringLiteral("HouseSans"), builtins},
        {"a built-in font", 3, CaptionFont::bebasNeue, std::nullopt, 3},
        {"a kit font the library lost", builtins + 1, CaptionFont::sfProBold, std::nullopt,
         fallback},
    };
    // The cases run on one style in this order, so the built-in font also proves that the family
    // left by the kit's font is cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        family->setCurrentIndex(c.row);
        emit family->activated(c.row);
        EXPECT_EQ(w.style().fontName, c.font);
        EXPECT_EQ(w.style().customFontFamilyName, c.family);
        // The ID and the family name must be set or empty together, or the style would point to
        // half a font.
        EXPECT_EQ(w.style().customFontId.has_value(), c.family.has_value());
        EXPECT_EQ(family->currentIndex(), c.shown);
    }
}

TEST(CaptionsPanel, TemplatesToolsAndLanguage) {
    OPEN_PANEL(w);
    // Starts from an empty list whatever the settings hold. The panel has its own copy, hence the
    // reload after the removal.
    QSettings().remove(CaptionTemplateStore::kSettingsKey);
    w.panel->reloadCaptionTemplates();
    // isVisibleTo asks whether the widget would show if the panel did, so the answer does not
    // depend on the panel itself being on screen.
    EXPECT_FALSE(w.find<QWidget>("loadTemplate")->isVisibleTo(w.panel));

    // Names are stored trimmed; the same name replaces that template's style.
    w.click("saveTemplate");
    auto* name = w.find<QLineEdit>("templateName");
    name->setText(QStringLiteral("  Garden & look \t"));
    // The Return key saves here and the button saves further down, so both ways are covered.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(w.panel->templates().size(), 1u);
    EXPECT_EQ(w.panel->templates()[0].name, QStringLiteral("Garden & look"));
    // Shown as typed: the ampersand is no shortcut marker.
    EXPECT_EQ(w.find<QPushButton>("templateChip")->text(), QStringLiteral("Garden && look"));
    // The ID is kept to show that saving under the same name updates the entry: one template
    // before, one after, with the same ID.
    const QUuid id = w.panel->templates()[0].id;
    w.model().captionLook().updateCaptionStyle([](CaptionStyle& s) {
        s.textColorHex = QStringLiteral("#FF8800");
        s.stylePreset = StylePreset::custom;
    });
    w.click("saveTemplate");
    name->setText(QStringLiteral("Garden & look"));
    w.click("templateSave");
    ASSERT_EQ(w.panel->templates().size(), 1u);
    EXPECT_EQ(w.panel->templates()[0].id, id);
    EXPECT_TRUE(w.find<QWidget>("loadTemplate")->isVisibleTo(w.panel));
    w.shot("panel_actions");

    // Loading a custom-tagged template opens the Font tab.
    w.click("presetTile Bold");
    // Bold was applied just before, so the orange text and the Font tab can only come from loading
    // the template.
    w.panel->loadCaptionTemplate(w.panel->templates()[0]);
    EXPECT_EQ(w.style().textColorHex, QStringLiteral("#FF8800"));
    EXPECT_EQ(w.panel->settingsTab(), CaptionSettingsTab::font);

    // A stored list that cannot be read is left alone and said so.
    QSettings().setValue(CaptionTemplateStore::kSettingsKey, QByteArray("{not a list"));
    w.panel->reloadCaptionTemplates();
    EXPECT_TRUE(w.find<QLabel>("templateError")->isVisibleTo(w.panel));
    w.click("saveTemplate");
    name->setText(QStringLiteral("New one"));
    w.click("templateSave");
    // The exact bytes are compared after a save and after a delete, since either one could replace
    // the unreadable list with a new one.
    EXPECT_EQ(QSettings().value(CaptionTemplateStore::kSettingsKey).toByteArray(),
              QByteArray("{not a list"));
    w.panel->deleteCaptionTemplate(id);
    EXPECT_EQ(QSettings().value(CaptionTemplateStore::kSettingsKey).toByteArray(),
              QByteArray("{not a list"));
    // Removes the broken value so that it does not remain in the settings after this test.
    QSettings().remove(CaptionTemplateStore::kSettingsKey);

    // Apply to all asks first: Cancel writes nothing; "Apply to All" writes
    // the other clip and says so.
    const auto otherStyle = [&] {
        // Reads from the database on each call, not from the window, so it shows what was really
        // saved. If no style can be decoded, the default style's colour is returned.
        return CaptionStyle::decode(
                   w.store.fetchClip(w.clips[1].id)->captionStyleJSON.value_or(QString()).toUtf8())
            .value_or(CaptionStyle{})
            .textColorHex;
    };
    const QString otherBefore = otherStyle();
    // If the other clip already had this colour, writing it would go unnoticed, so the test stops
    // here.
    ASSERT_NE(otherBefore, QStringLiteral("#FF8800"));
    // Cancel comes first, because its check needs the other clip to be still unchanged.
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "apply" : "cancel");
        QStringList seen;
        QTimer answer;
        // The dialog runs its own event loop, so the click on the button does not return until the
        // box is closed. The answer therefore has to come from a timer started beforehand.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The timer may fire before the box is up; it then simply tries again on its next
            // turn.
            if (!box) return;
            answer.stop();
            seen << box->text();
            for (QAbstractButton* b : box->buttons())
                seen << QStringLiteral("%1:%2").arg(b->text().remove(u'&')).arg(box->buttonRole(b));
            QAbstractButton* choice = apply ? box->findChild<QAbstractButton*>("applyAllConfirm")
                                            : box->button(QMessageBox::Cancel);
            // If the expected button is missing, the box is still closed. Otherwise the dialog
            // would wait without end and the test would hang instead of failing.
            if (choice)
                choice->click();
            else
                box->reject();
        });
        answer.start(0);
        w.click("applyStyleToAll");
        // The order of dialog buttons differs between platforms, so the texts are sorted before
        // comparing. The question stays first, as "Apply this" sorts before "Apply to".
        seen.sort();
        EXPECT_EQ(seen,
                  QStringList({QStringLiteral("Apply this caption style to all clips in "
                                              "the project?"),
                               QStringLiteral("Apply to All:%1").arg(QMessageBox::DestructiveRole),
                               QStringLiteral("Cancel:%1").arg(QMessageBox::RejectRole)}));
        EXPECT_EQ(otherStyle(), apply ? QStringLiteral("#FF8800") : otherBefore);
    }
    auto* badge = w.find<QLabel>("applyAllBadge");
    EXPECT_TRUE(badge->isVisibleTo(w.panel));
    EXPECT_TRUE(badge->text().contains(QStringLiteral("Applied to all clips")));
    EXPECT_EQ(CaptionStyle::decode(
                  w.store.fetchClip(w.clips[1].id)->captionStyleJSON.value_or(QString()).toUtf8())
                  ->textColorHex,
              QStringLiteral("#FF8800"));

    // Removing fillers and restoring them: the captions get their timing back and the clip is
    // saved.
    const auto original = w.model().captions();
    // The status line comes in from the top as it fades in, as the cut
    // starts: seen as the panel takes its first message. The result takes
    // its place later, after the fade on a loaded machine.
    auto* fillerStatus = w.find<QLabel>("fillerStatus");
    // Empty means that no message was seen. Only the first one is judged, since later messages may
    // arrive when the label is already at rest.
    std::optional<bool> statusCameAway;
    // Qt calls slots in the order they were connected. This one is added after the window was
    // built, so a slot the panel has on the same signal runs before it.
    const auto watch = QObject::connect(
        &w.model().cuts(), &EditorCutsModel::fillerCutStateChanged, fillerStatus, [&] {
            if (!w.model().cuts().fillerMessage().isEmpty() && !statusCameAway)
                statusCameAway = fillerStatus->isVisible() && ui::isAwayFromRest(fillerStatus);
        });
    w.click("fillerButton");
    // The cut is measured in the background; the button waits meanwhile.
    auto* filler = w.find<QPushButton>("fillerButton");
    // Checked right after the click, before the event loop runs again, so the button must be
    // disabled by the click itself.
    EXPECT_FALSE(filler->isEnabled());
    ASSERT_NE(busyIndicator(filler), nullptr);
    EXPECT_TRUE(busyIndicator(filler)->isTurning());
    // Waiting runs the event loop, which lets the background result come in; a cut that takes over
    // 30 seconds fails the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.model().cuts().isApplyingFillerCut(); }, 30000));
    EXPECT_TRUE(filler->isEnabled());
    EXPECT_FALSE(busyIndicator(filler)->isRunning());
    // Stops the watch before filler words are restored below, so that later state changes do not
    // reach it.
    QObject::disconnect(watch);
    if (!w.model().cuts().fillerMessage().isEmpty()) {
        EXPECT_TRUE(fillerStatus->isVisible());
        EXPECT_EQ(fillerStatus->text(), w.model().cuts().fillerMessage());
        ASSERT_EQ(statusCameAway, std::optional<bool>(true));
        // Brings the fade to its end at once, so the check for a removed graphics effect does not
        // depend on timing.
        ui::finishMotions(w.panel);
        EXPECT_EQ(fillerStatus->graphicsEffect(), nullptr);
    }
    EXPECT_FALSE(w.model().fillerKeepSegments().empty());
    // EXPECT does not stop the test, so this condition keeps the restore step from clicking a
    // button that would start another cut.
    if (!w.model().fillerKeepSegments().empty()) {
        EXPECT_EQ(w.find<QPushButton>("fillerButton")->text(),
                  QStringLiteral("Restore Filler Words"));
        w.click("fillerButton");
        EXPECT_TRUE(w.model().fillerKeepSegments().empty());
        EXPECT_EQ(w.model().captions(), original);
        // Restoring saves by itself: nothing is left unsaved, and the stored clip no longer holds
        // a filler cut.
        EXPECT_FALSE(w.model().hasUnsavedChanges());
        EXPECT_FALSE(w.store.fetchClip(w.clips[0].id)->fillerCutJSON.has_value());
    }
    EXPECT_EQ(w.find<QPushButton>("fillerButton")->text(),
              QStringLiteral("Remove Filler Words (Korvane)"));
    // These labels show messages made at run time; as plain text, characters such as < appear as
    // they are instead of being read as markup.
    EXPECT_EQ(w.find<QLabel>("fillerStatus")->textFormat(), Qt::PlainText);
    EXPECT_EQ(w.find<QLabel>("transcribeStatus")->textFormat(), Qt::PlainText);

    // The language choice is stored for the project at once.
    auto* picker = w.find<transcription::TranscriptionLanguagePicker>("transcriptionLanguage");
    ASSERT_NE(picker, nullptr);
    auto* menu = picker->menu();
    // The entry is found by its text, and -1 marks that it was not found, which stops the test
    // before the index is used.
    int spanish = -1;
    for (int i = 0; i < menu->count(); ++i)
        if (menu->itemText(i).contains(QStringLiteral("Spanish"))) spanish = i;
    ASSERT_GE(spanish, 0);
    menu->setCurrentIndex(spanish);
    emit menu->activated(spanish);
    // The value is read from the saved preferences under the project's ID with no save step in
    // between, so the choice itself must have stored it.
    EXPECT_EQ(transcription::ProjectTranscriptionPreferences::savedLanguage(w.project.id),
              transcription::TranscriptionLanguage::spanish);
    // The picker's note is in the panel's caption font and secondary colour.
    QLabel* note = picker->note();
    EXPECT_EQ(note->font().pixelSize(), ui::DS::fontCaption().pixelSize());
    EXPECT_EQ(note->palette().color(note->foregroundRole()), ui::DS::textSecondary());
}

// The Family menu follows the active brand kit while the editor is open:
// a font added to the kit, and another kit chosen.
TEST(CaptionsPanel, FamilyMenuFollowsTheActiveBrandKit) {
    OPEN_PANEL(w);
    auto* family = w.find<QComboBox>("fontFamily");
    ASSERT_NE(family, nullptr);
    const int builtins = static_cast<int>(allCases<CaptionFont>().size());
    const auto font = [&](const QString& name) {
        // Every call makes a new ID, while the display name, file name and family name are built
        // from the one name given.
        return brandkit::BrandCustomFont{
            QUuid::createUuid(), name, w.dir.filePath(name + QStringLiteral(".ttf")), name, false};
    };
    brandkit::BrandKit studio;
    studio.id = QUuid::createUuid();
    studio.name = QStringLiteral("Studio");
    studio.customFonts = {font(QStringLiteral("House Sans"))};
    brandkit::BrandKit plain;
    plain.id = QUuid::createUuid();
    plain.name = QStringLiteral("Plain");
    // The ID beside the list names the active kit. The panel is not told directly here, so the new
    // font can only reach the menu through the store.
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveLibrary({{studio, plain}, studio.id}));
    // The update may arrive after saveLibrary has returned, so the count is awaited for up to 5
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return family->count() == builtins + 1; }, 5000));
    EXPECT_EQ(family->itemText(builtins), QStringLiteral("House Sans"));
    studio.customFonts.push_back(font(QStringLiteral("Second Serif")));
    // The active kit stays the same and only its contents grow, so reacting to a change of the
    // active ID alone would not pass.
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveLibrary({{studio, plain}, studio.id}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return family->count() == builtins + 2; }, 5000));
    EXPECT_EQ(family->itemText(builtins + 1), QStringLiteral("Second Serif"));
    // Now only the active ID changes. The other kit has no fonts, so the menu must shrink to the
    // built-in ones.
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveLibrary({{studio, plain}, plain.id}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return family->count() == builtins; }, 5000));
}

}  // namespace
}  // namespace vantorel::editor
