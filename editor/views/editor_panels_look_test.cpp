// The captions, title and brand panels at the usual and the smallest window,
// light and dark: nothing is cut off at the side column's edge, the caption
// style cards read clearly, and every screen is saved for a look.

#include "brandkit/brand_kit_store.h"
#include "editor/clip_editor_test_support.h"
#include "editor/views/brand/brand_panel.h"
#include "editor/views/caption_style_tiles.h"
#include "editor/views/captions_panel.h"
#include "editor/views/clip_editor_window.h"
#include "editor/views/live_caption_overlay.h"
#include "editor/views/preview_stage.h"
#include "editor/views/titles/hook_frame_editor.h"
#include "editor/views/titles/title_panel.h"
#include "testing/event_loop.h"
#include "testing/test_pictures.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/toggle_switch.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

#include <cmath>
#include <map>

namespace vantorel::editor {
namespace {

namespace DS = ui::DS;

// WCAG relative luminance and contrast ratio of two opaque colours.
double luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Look {
    const char* name;
    ui::AppearancePreference appearance;
};
constexpr Look kLooks[] = {{"light", ui::AppearancePreference::light},
                           {"dark", ui::AppearancePreference::dark}};
const QSize kSizes[] = {{1280, 800}, {1100, 760}};

struct PanelsWorld : testsupport::EditorWorld {
    brandkit::BrandKit kit;
    std::unique_ptr<ClipEditorWindow> window;

    bool open() {
        if (!EditorWorld::open()) return false;
        kit.id = QUuid::createUuid();
        // A long name must not widen the side column.
        kit.name = QStringLiteral("Studio North Seasonal Gardening Campaign");
        kit.clientName = QStringLiteral("Greenfield Landscaping Cooperative");
        QImage logo(QSize(120, 60), QImage::Format_ARGB32);
        logo.fill(QColor("#E5484D"));
        logo.save(dir.filePath("logo.png"));
        kit.logoPath = dir.filePath("logo.png");
        kit.watermarkOpacity = 1.0;
        kit.autoHeadlineEnabled = true;
        kit.defaultBorderStyle.isEnabled = true;
        kit.defaultBorderStyle.colorHex = QStringLiteral("#FFD400");
        kit.primaryColorHex = QStringLiteral("#FFD400");
        if (!brandkit::BrandKitStore::shared().saveLibrary({{kit}, kit.id})) return false;
        window = std::make_unique<ClipEditorWindow>(clips.front(), project, servicesWithPlayer());
        window->resize(kSizes[0]);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // The hook card choice is kept per clip in the settings every test of
    // this binary shares: the clip opens for the next test as it was.
    ~PanelsWorld() {
        window.reset();
        if (!clips.empty())
            QSettings().remove(EditorBrandModel::hookFrameSettingsKey(clips.front().id));
    }

    QWidget* viewport() const { return window->panelScrollArea()->viewport(); }

    void shot(QWidget* widget, const QString& name) const {
        vantorel::testing::processPendingEvents();
        widget->grab().save(
            vantorel::testing::picturePath(QStringLiteral("panels_%1.png").arg(name)));
    }
};

#define OPEN_WORLD(world) \
    PanelsWorld world;    \
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString()

// Every shown control of `panel` lies inside the side column's width and is at
// least as wide as its content needs, so no text is cut off. Controls inside
// a scroller of their own (the look gallery, template chips) scroll instead.
void expectNothingCutOff(QWidget* panel, QWidget* viewport) {
    EXPECT_LE(panel->minimumSizeHint().width(), viewport->width());
    for (QWidget* child : panel->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(panel) || child->isWindow()) continue;
        bool scrolled = false;
        for (QWidget* p = child->parentWidget(); p && p != panel; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p->parentWidget()) &&
                p == static_cast<QAbstractScrollArea*>(p->parentWidget())->viewport())
                scrolled = true;
        if (scrolled || qobject_cast<QScrollBar*>(child)) continue;
        const QRect r(child->mapTo(viewport, QPoint(0, 0)), child->size());
        const std::string name =
            (child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                           : child->objectName())
                .toStdString();
        EXPECT_GE(r.left(), 0) << name;
        EXPECT_LE(r.right(), viewport->width() - 1) << name;
        // Nor does it stick out of the box that holds it.
        EXPECT_LE(child->geometry().right(), child->parentWidget()->width() - 1) << name;
        // A segment narrower than its label shows only part of its words.
        if (auto* b = qobject_cast<QPushButton*>(child);
            b && b->isCheckable() && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << name;
        }
    }
}

// Every section header shows its symbol: a name missing from the symbol set
// would leave an empty gap before the title.
void expectHeaderSymbols(QWidget* panel) {
    for (QWidget* header : panel->findChildren<QWidget*>(QStringLiteral("sectionHeader"))) {
        auto* mark = header->findChild<QLabel*>();
        ASSERT_NE(mark, nullptr);
        const QString title = header->findChild<QLabel*>(QStringLiteral("sectionTitle"))->text();
        const QImage image = mark->pixmap().toImage();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 128;
        EXPECT_TRUE(drawn) << title.toStdString();
    }
}

TEST(EditorPanelsLook, CaptionsPanelFitsAndReadsAtEverySizeAndLook) {
    OPEN_WORLD(w);
    w.window->selectTab(EditorTab::captions);
    auto* panel = w.window->panel(EditorTab::captions)->findChild<CaptionsPanel*>();
    if (!panel) panel = qobject_cast<CaptionsPanel*>(w.window->panel(EditorTab::captions));
    ASSERT_NE(panel, nullptr);
    // The spoken-word row shows all its choices.
    w.window->model().captionLook().updateCaptionStyle([](captions::CaptionStyle& s) {
        s.isEnabled = true;
        s.setActiveWordStyle(captions::ActiveWordStyle::emojiReact);
    });
    const CaptionSettingsTab tabs[] = {CaptionSettingsTab::presets, CaptionSettingsTab::font,
                                       CaptionSettingsTab::effects};
    expectHeaderSymbols(panel);
    for (const Look& look : kLooks) {
        ui::Theme::shared().apply(look.appearance);
        for (const QSize& size : kSizes) {
            w.window->resize(size);
            std::map<CaptionSettingsTab, int> stackHeights;
            for (CaptionSettingsTab tab : tabs) {
                const QString name =
                    QStringLiteral("captions_%1_%2_%3")
                        .arg(captionSettingsTabTitle(tab).toLower(), QString::fromLatin1(look.name))
                        .arg(size.width());
                SCOPED_TRACE(name.toStdString());
                panel->setSettingsTab(tab);
                vantorel::testing::processPendingEvents();
                expectNothingCutOff(panel, w.viewport());
                stackHeights[tab] = panel->subTabStack()->height();
                w.shot(w.window.get(), name);
                w.shot(panel, name + QStringLiteral("_whole"));
            }
            // The sub-tab area is as tall as the page shown, not as the tallest page.
            EXPECT_LT(stackHeights[CaptionSettingsTab::font],
                      stackHeights[CaptionSettingsTab::effects]);
        }
    }
    ui::Theme::shared().apply(ui::AppearancePreference::light);
}

// The style cards are dark samples on a light or dark panel: their outline,
// their names and the panel's cards must stand out from what lies behind.
TEST(EditorPanelsLook, StyleTilesAndCardsStandOutInBothLooks) {
    OPEN_WORLD(w);
    w.window->selectTab(EditorTab::captions);
    auto* panel = w.window->panel(EditorTab::captions)->findChild<CaptionsPanel*>();
    if (!panel) panel = qobject_cast<CaptionsPanel*>(w.window->panel(EditorTab::captions));
    ASSERT_NE(panel, nullptr);
    panel->setSettingsTab(CaptionSettingsTab::presets);
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        ui::Theme::shared().apply(look.appearance);
        vantorel::testing::processPendingEvents();
        auto* tile = panel->findChild<CaptionStyleThumbnail*>(QStringLiteral("presetTile Bold"));
        auto* lookTile = panel->findChild<CaptionGalleryTile*>();
        ASSERT_NE(tile, nullptr);
        ASSERT_NE(lookTile, nullptr);
        const QImage image = tile->grab().toImage();
        const QImage whole = panel->grab().toImage();
        // What lies behind a tile, read just beside it.
        const QPoint beside = tile->mapTo(panel, QPoint(-3, tile->height() / 2));
        const QPoint besideLook = lookTile->mapTo(panel, QPoint(-3, lookTile->height() / 2));
        ASSERT_TRUE(whole.rect().contains(beside));
        ASSERT_TRUE(whole.rect().contains(besideLook));
        const QColor behind = whole.pixelColor(beside);
        const QColor behindLook = whole.pixelColor(besideLook);
        // The tile stands out from the panel: by its dark face or by its outline.
        const QColor face = image.pixelColor(image.width() / 2, 3);
        const QColor ring = image.pixelColor(image.width() / 2, 0);
        EXPECT_GE(std::max(contrast(face, behind), contrast(ring, behind)), 1.4)
            << face.name().toStdString() << " / " << ring.name().toStdString() << " on "
            << behind.name().toStdString();
        // The looks' names are read on the card that holds them, as clearly
        // in the light look as in the dark one.
        EXPECT_GE(contrast(DS::textSecondary(), behindLook), 5.5)
            << behindLook.name().toStdString();
        QWidget* holder = tile->parentWidget();
        w.shot(holder, QStringLiteral("style_cards_%1").arg(QString::fromLatin1(look.name)));

        // The effects' cards show their outline against the side column.
        panel->setSettingsTab(CaptionSettingsTab::effects);
        vantorel::testing::processPendingEvents();
        QWidget* card = nullptr;
        for (QWidget* c : panel->findChildren<QWidget*>(QStringLiteral("captionCard")))
            if (!card && c->isVisible()) card = c;
        ASSERT_NE(card, nullptr);
        const QImage effects = panel->grab().toImage();
        const QPoint edge = card->mapTo(panel, QPoint(0, card->height() / 2));
        const QColor outline = effects.pixelColor(edge);
        const QColor column = effects.pixelColor(edge - QPoint(3, 0));
        EXPECT_GE(contrast(outline, column), 1.3)
            << outline.name().toStdString() << " on " << column.name().toStdString();
        // Every padded card of the panel is drawn as a card, whatever its name.
        panel->setSettingsTab(CaptionSettingsTab::font);
        vantorel::testing::processPendingEvents();
        const QImage page = panel->grab().toImage();
        for (const char* name : {"fontSection", "captionActions", "advancedCard"}) {
            auto* box = panel->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(box, nullptr) << name;
            const QPoint left = box->mapTo(panel, QPoint(0, box->height() / 2));
            EXPECT_NE(page.pixelColor(left + QPoint(4, 0)).name(),
                      page.pixelColor(left - QPoint(3, 0)).name())
                << name;
        }
        panel->setSettingsTab(CaptionSettingsTab::presets);
    }
    ui::Theme::shared().apply(ui::AppearancePreference::light);
}

TEST(EditorPanelsLook, TitleAndBrandPanelsFitAtEverySizeAndLook) {
    OPEN_WORLD(w);
    ClipEditorViewModel& model = w.window->model();
    // Brand applied (logo, border, hook card), captions with emoji reactions.
    w.window->selectTab(EditorTab::brand);
    auto* brand = qobject_cast<BrandPanel*>(w.window->panel(EditorTab::brand));
    ASSERT_NE(brand, nullptr);
    brand->applyButton()->click();
    model.captionLook().updateCaptionStyle([](captions::CaptionStyle& s) {
        s.isEnabled = true;
        s.setActiveWordStyle(captions::ActiveWordStyle::emojiReact);
    });
    model.setHookText(QStringLiteral("The one habit that saves your garden"));
    w.window->selectTab(EditorTab::title);
    auto* title = qobject_cast<TitlePanel*>(w.window->panel(EditorTab::title));
    ASSERT_NE(title, nullptr);
    if (!model.brand().hookFrameEnabled()) title->hookEditor()->frameSwitch()->click();
    // Generated hook lines (by the rules here) show as options under the field.
    title->hookEditor()->generateButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.titles().isGeneratingHook(); }, 5000));
    model.setHookText(QStringLiteral("The one habit that saves your garden"));
    model.playback().seek(model.startTime() + 0.4);

    const EditorTab tabs[] = {EditorTab::title, EditorTab::brand, EditorTab::reframe};
    for (const Look& look : kLooks) {
        ui::Theme::shared().apply(look.appearance);
        for (const QSize& size : kSizes) {
            w.window->resize(size);
            for (EditorTab tab : tabs) {
                const QString name =
                    QStringLiteral("%1_%2_%3")
                        .arg(editorTabTitle(tab).toLower(), QString::fromLatin1(look.name))
                        .arg(size.width());
                SCOPED_TRACE(name.toStdString());
                w.window->selectTab(tab);
                vantorel::testing::processPendingEvents();
                expectNothingCutOff(w.window->panel(tab), w.viewport());
                w.shot(w.window.get(), name);
                w.shot(w.window->panel(tab), name + QStringLiteral("_whole"));
            }
            w.shot(w.window->previewStage()->card(), QStringLiteral("preview_%1_%2")
                                                         .arg(QString::fromLatin1(look.name))
                                                         .arg(size.width()));
        }
    }
    ui::Theme::shared().apply(ui::AppearancePreference::light);

    // A reaction over the captions, border and logo, inside the picture.
    const auto events = model.emojiReactTimeline();
    ASSERT_FALSE(events.empty());
    w.window->resize(kSizes[0]);
    model.playback().seek(model.startTime() + events.front().startTime + 0.4);
    LiveCaptionOverlay* overlay = w.window->previewStage()->captionOverlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isEmojiVisible(); }, 3000));
    EXPECT_TRUE(QRectF(overlay->rect()).contains(overlay->emojiRect()));
    w.shot(w.window->previewStage()->card(), QStringLiteral("preview_emoji"));
}

}  // namespace
}  // namespace vantorel::editor
