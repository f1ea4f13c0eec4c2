/*
 * Checks the brand, border, hook card and title parts of the clip editor against the view model,
 * the stored library and frames of a real export. Most editor tests open a BrandWorld, build a
 * window from it, click or type in a panel, then read the result back from the model, the store or
 * the preview layers. The geometry tests need no window: they call the overlays' static functions
 * or compare a drawn overlay with an exported frame. Tests in one process can see each other's
 * saved clip, so one that needs a starting state sets it itself. Work that finishes later is
 * awaited with qWaitFor before anything is read.
 */
#include "brandkit/brand_kit_store.h"
#include "brandkit/views/brand_template_view.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "editor/views/brand/border_section.h"
#include "editor/views/brand/brand_logo_preview_overlay.h"
#include "editor/views/brand/brand_panel.h"
#include "editor/views/brand/brand_preview_layers.h"
#include "editor/views/brand/clip_border_preview_overlay.h"
#include "editor/views/busy_indicator.h"
#include "editor/views/clip_editor_window.h"
#include "editor/views/preview_stage.h"
#include "editor/views/reframe_tab.h"
#include "editor/views/titles/hook_frame_editor.h"
#include "editor/views/titles/hook_frame_preview_overlay.h"
#include "editor/views/titles/title_panel.h"
#include "language/llm_service.h"
#include "language/title_scoring.h"
#include "language/views/seo_title_suggestions_view.h"
#include "render/clip_render_service.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/test_pictures.h"
#include "ui/appearance.h"
#include "ui/compact_color_well.h"
#include "ui/motion.h"
#include "ui/toggle_switch.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSlider>
#include <QTest>

#include <atomic>
#include <cmath>
#include <mutex>

namespace vantorel::editor {
namespace {

namespace fx = vantorel::testing;

// A copy of the analysed talk's store, editors opened on its first clip, and
// a brand kit library of two kits.
struct BrandWorld : testsupport::EditorWorld {
    // A kit with awkward text: a name of spaces, and a client with outer spaces and markup in it.
    // It has no logo, which lets a test see the logo leave the preview when this kit is chosen.
    brandkit::BrandKit personal;
    brandkit::BrandKit studio;

    // Opens the base world first, since the kits' files are placed in its folder, then stores both
    // kits with the studio one active. False means that the base world or the library save failed,
    // and OPEN_WORLD then ends the test.
    bool open() {
        if (!EditorWorld::open()) return false;

        personal.id = QUuid::createUuid();
        personal.name = QStringLiteral("   ");
        personal.clientName = QStringLiteral(" Acme <b>Corp</b> ");
        personal.introVideoPath = dir.filePath("intro.mp4");
        studio.id = QUuid::createUuid();
        studio.name = QStringLiteral("Studio");
        studio.logoPath = writeImage(dir.filePath("logo.png"), QSize(100, 50), Qt::red);
        studio.useCustomPosition = true;
        studio.logoOffsetX = 0.3;
        studio.logoOffsetY = 0.7;
        studio.logoSizeFraction = 0.4;
        studio.watermarkOpacity = 1.0;
        studio.autoHeadlineEnabled = true;
        // Half a second lies below the one second minimum of the hook card, so applying this kit
        // shows that the duration is raised to 1.0 and not copied as it is.
        studio.headlineStyle.duration = 0.5;
        studio.defaultBorderStyle.isEnabled = true;
        studio.defaultBorderStyle.colorHex = QStringLiteral("#00FF00");
        studio.primaryColorHex = QStringLiteral("#FFD400");
        // The order here is the order in the kit picker: personal is item 0, studio item 1. The
        // second value names the active kit, so panels start on the studio kit.
        return brandkit::BrandKitStore::shared().saveLibrary({{personal, studio}, studio.id});
    }

    // Writes a picture of one flat colour and hands back its path, so that it can be assigned
    // straight to a kit's logoPath. The flat colour lets a test find the logo again in an exported
    // frame by colour alone.
    static QString writeImage(const QString& path, QSize size, Qt::GlobalColor colour) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        image.save(path);
        return path;
    }

    // Reads the clip from the store again instead of using the copy in clips, so a second call in
    // the same test sees what the first window saved. The clip must exist, as the result of the
    // fetch is dereferenced without a check.
    std::unique_ptr<ClipEditorWindow> openEditor() {
        const core::Clip clip = *store.fetchClip(clips.front().id);  // as last saved
        auto window = std::make_unique<ClipEditorWindow>(clip, project, servicesWithPlayer());
        window->resize(1180, 860);
        window->show();
        // Edits count once the editor has settled.
        (void)QTest::qWaitForWindowExposed(window.get());
        vantorel::testing::processPendingEvents();
        return window;
    }
};

// A macro and not a function because ASSERT_TRUE returns from the function it stands in: here that
// must be the test body itself. It also declares the world in the test's scope, so windows created
// after it are destroyed before it.
#define OPEN_WORLD(world) \
    BrandWorld world;     \
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString()

// Handles pending events before grabbing, so that layout changes and updates queued by the last
// click are in the picture. The name becomes part of the file name, so two shots with one name
// write to the same path.
QString shot(QWidget* widget, const QString& name) {
    vantorel::testing::processPendingEvents();
    const QString path =
        vantorel::testing::picturePath(QStringLiteral("brandhook_%1.png").arg(name));
    widget->grab().save(path);
    return path;
}

// A clip of a generated source rendered the way the export does, 180 × 320.
QImage exportFrame(const QString& folder,
                   const std::function<void(render::ClipRenderRequest&)>& set) {
    // The source is made once per folder and used again by later calls with that folder, as in the
    // logo test, which exports twice. The exports themselves get a fresh name each time.
    const QString source = QDir(folder).filePath("src.mp4");
    if (!QFileInfo::exists(source))
        fx::makeVideo(source, {.seconds = 2.0, .width = 640, .height = 360, .pattern = "testsrc2"});
    render::ClipRenderRequest request;
    request.sourcePath = source;
    request.endTime = 2.0;
    // A centred 9:16 cut of the 640 × 360 source: 0.31640625 × 640 = 202.5 wide by 360 high, and
    // the left edge is (1 − 0.31640625) / 2 = 0.341796875. With the short edge limited to 180 the
    // export comes out at 180 × 320.
    request.crop = {0.341796875, 0.0, 0.31640625, 1.0};
    request.settings.maxOutputShortEdge = 180;
    // The caller's function runs after these defaults are filled in, so it can add a border or a
    // watermark and could also replace any value set above.
    request.outputPath = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::Id128) + ".mp4");
    set(request);
    // The picture is taken at 1.0 s, the middle of the two second clip, well away from its first
    // and last frames.
    render::exportClip(request);
    return fx::grabFrame(request.outputPath, 1.0);
}

// The limits are loose because a colour that has been through video encoding does not come back
// exactly. A pixel of (60, 200, 70) still counts as #00FF00, while (100, 200, 70) does not, its
// red being over the limit.
bool isPureGreen(const QColor& c) {
    return c.green() > 180 && c.red() < 90 && c.blue() < 90;
}

TEST(BrandViews, BorderRingsScaleWithThePreview) {
    captions::ClipBorderStyle style;
    style.isEnabled = true;
    style.width = 24;
    // 24 is the width on a picture 1080 high, so at 540 the ring is 24 × 540 / 1080 = 12. Without
    // glow that one ring is the whole list.
    auto rings = ClipBorderPreviewOverlay::rings(style, 540);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_DOUBLE_EQ(rings[0].lineWidth, 12.0);
    style.glowEnabled = true;
    // Two glow rings now come before the main one. With w = 12 the glow is g = max(1.6 × 12, 4) =
    // 19.2, so the rearmost ring is 12 + 19.2 = 31.2 wide, and its blur of 10.56 is 0.55 × 19.2.
    rings = ClipBorderPreviewOverlay::rings(style, 540);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_NEAR(rings[0].lineWidth, 31.2, 1e-9);
    EXPECT_NEAR(rings[0].blur, 10.56, 1e-9);
    EXPECT_NEAR(rings[0].opacity, 0.45, 1e-9);
    // A small preview: never thinner than 1, a glow never under 4.
    style.width = 2;
    // 2 × 100 / 1080 is about 0.19, which is raised to 1. The glow is still on from above, and 1.6
    // × 1 is raised to 4, so the rearmost ring is 1 + 4 = 5 wide. The main ring is the last in the
    // list.
    rings = ClipBorderPreviewOverlay::rings(style, 100);
    EXPECT_DOUBLE_EQ(rings.back().lineWidth, 1.0);
    EXPECT_DOUBLE_EQ(rings.front().lineWidth, 5.0);
    // Being switched off wins over the glow, which is still on here: the list is empty, not just
    // without its main ring.
    style.isEnabled = false;
    EXPECT_TRUE(ClipBorderPreviewOverlay::rings(style, 540).empty());

    // The revolving ring turns once per cycle.
    style.mode = captions::ClipBorderMode::revolving;
    // 401 s is 100 whole cycles of 4 s plus 1 s, a quarter of a turn, hence 90 degrees. The border
    // is still switched off at this point, so the angle and the colours are worked out from the
    // style without regard to isEnabled.
    style.revolvingCycleSeconds = 4.0;
    EXPECT_NEAR(ClipBorderPreviewOverlay::revolvingAngle(style, 401.0), 90.0, 1e-6);
    EXPECT_EQ(ClipBorderPreviewOverlay::revolvingColors(style).size(), 12u);
    style.revolvingPalette = captions::RevolvingBorderPalette::custom;
    EXPECT_EQ(ClipBorderPreviewOverlay::revolvingColors(style).size(), 5u);
}

// Follows one border through the section's controls into the model, then draws it twice, by the
// export and by the overlay, and compares the two pixel by pixel.
TEST(BrandViews, BorderSectionWritesTheClipsBorderAndMatchesTheExport) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    ClipEditorViewModel& model = window->model();
    window->selectTab(EditorTab::reframe);
    BorderSection* section = window->reframeTab()->borderSection();
    ASSERT_TRUE(section);

    // Off: only the switch is active.
    ASSERT_FALSE(model.borderStyle().isEnabled);
    EXPECT_FALSE(section->widthSlider()->isEnabled());
    EXPECT_FALSE(section->glowBox()->isEnabled());
    EXPECT_TRUE(section->enabledSwitch()->isEnabled());
    section->enabledSwitch()->click();
    EXPECT_TRUE(model.borderStyle().isEnabled);
    EXPECT_TRUE(model.hasUnsavedChanges());
    EXPECT_TRUE(section->widthSlider()->isEnabled());
    // Saving clears the unsaved mark left by the switch. Without it the next check could not tell
    // whether setting the same width counted as an edit.
    ASSERT_TRUE(model.saveNow());

    // The value it already has writes nothing.
    section->widthSlider()->setValue(static_cast<int>(model.borderStyle().width));
    EXPECT_FALSE(model.hasUnsavedChanges());
    section->widthSlider()->setValue(40);
    EXPECT_DOUBLE_EQ(model.borderStyle().width, 40.0);
    EXPECT_EQ(section->widthLabel()->text(), QStringLiteral("40"));
    // The label cuts the fraction off and does not round: 12.7 reads 12, not 13.
    EXPECT_EQ(BorderSection::widthText(12.7), QStringLiteral("12"));

    // Revolving adds the palette and speed; rainbow hides the colour.
    EXPECT_TRUE(section->paletteRow()->isHidden());
    // The rows are checked with isHidden and not isVisible, so the answer is about the row's own
    // state and does not depend on whether its parents are on screen.
    section->revolvingButton()->click();
    EXPECT_EQ(model.borderStyle().mode, captions::ClipBorderMode::revolving);
    EXPECT_FALSE(section->paletteRow()->isHidden());
    EXPECT_FALSE(section->speedRow()->isHidden());
    EXPECT_TRUE(section->colorWell()->isHidden());
    section->customPaletteButton()->click();
    EXPECT_FALSE(section->colorWell()->isHidden());
    // The slider runs against the number it sets, since it stands for speed: its right end gives
    // the shortest cycle, 1.0 s, and its left end the longest, 8.0 s.
    section->speedSlider()->setValue(section->speedSlider()->maximum());
    EXPECT_DOUBLE_EQ(model.borderStyle().revolvingCycleSeconds, 1.0);
    EXPECT_EQ(section->speedLabel()->text(), QStringLiteral("1.0s"));
    section->speedSlider()->setValue(section->speedSlider()->minimum());
    EXPECT_EQ(section->speedLabel()->text(), QStringLiteral("8.0s"));
    shot(window.get(), QStringLiteral("border_section"));

    // Solid green, 24 at 1080: the preview ring covers the band the export burns.
    section->solidButton()->click();
    // The section is still on revolving from the steps above, so solid is chosen first; the export
    // and the overlay then both get one plain green ring to compare.
    section->colorWell()->setHex(QStringLiteral("#00FF00"));
    section->widthSlider()->setValue(24);
    EXPECT_EQ(model.borderStyle().colorHex, QStringLiteral("#00FF00"));
    const captions::ClipBorderStyle border = model.borderStyle();
    const QImage burned = exportFrame(world.dir.path(), [&](auto& r) { r.borderStyle = border; });
    ASSERT_EQ(burned.size(), QSize(180, 320));
    ClipBorderPreviewOverlay overlay;
    // The overlay has the size of the exported frame, so the same coordinates mean the same place
    // in both pictures.
    overlay.resize(180, 320);
    overlay.setStyle(border);
    const QImage drawn = overlay.renderAt(0);
    int agree = 0;
    // At 320 high the ring is 24 × 320 / 1080, about 7.1 pixels wide, so 14 pixels cover the band
    // and about as much beyond it. Each step compares one pixel inwards from the left edge at mid
    // height and one inwards from the top edge at mid width.
    for (int x = 0; x < 14; ++x) {
        const bool inRing = drawn.pixelColor(x, 160).alphaF() > 0.5;
        agree += inRing == isPureGreen(burned.pixelColor(x, 160));
        agree += (drawn.pixelColor(90, x).alphaF() > 0.5) == isPureGreen(burned.pixelColor(90, x));
    }
    // There are 28 comparisons, 14 for each edge, so 26 leaves room for one differing pixel on
    // each band, where the ring covers only part of the pixel.
    EXPECT_GE(agree, 26);  // every pixel but the anti-aliased edge of each band
}

// Checks the placement rules on their own, then exports a red logo over the generated source and
// compares the red area found there with the rectangle the preview would use.
TEST(BrandViews, LogoSitsWhereTheExportPutsIt) {
    const QSizeF frame(180, 320);
    // A picture without width or without height has no proportions to keep, so no rectangle comes
    // back instead of one of zero size.
    EXPECT_FALSE(BrandLogoPreviewOverlay::placedRect(frame, {0, 50}, 0.2, 0.5, 0.5));
    EXPECT_FALSE(BrandLogoPreviewOverlay::placedRect(frame, {50, 0}, 0.2, 0.5, 0.5));
    // Half of the 180 wide frame is 90. The expected height is 90 × 1 / 400 = 0.225, so a picture
    // height of 0.5 counts as 1; taken as it is, it would give 0.1125.
    const auto thin = BrandLogoPreviewOverlay::placedRect(frame, {400, 0.5}, 0.5, 0.5, 0.5);
    ASSERT_TRUE(thin);
    EXPECT_DOUBLE_EQ(thin->height(), 90.0 / 400.0);

    QTemporaryDir dir;
    brandkit::BrandKit kit;
    kit.logoPath = BrandWorld::writeImage(dir.filePath("logo.png"), QSize(100, 50), Qt::red);
    kit.watermarkOpacity = 1.0;
    kit.logoSizeFraction = 0.4;
    // The offsets and the corner are set in both rounds, and useCustomPosition decides which of
    // them must count. The preview and the export have to make the same choice each time.
    for (const bool custom : {true, false}) {
        kit.useCustomPosition = custom;
        kit.logoOffsetX = 0.3;
        kit.logoOffsetY = 0.7;
        kit.watermarkPosition = brandkit::WatermarkPosition::topLeft;
        const QImage burned =
            exportFrame(dir.path(), [&](auto& r) { r.watermark = kit.logoWatermarkConfig(); });
        ASSERT_FALSE(burned.isNull());
        // Starts as a null rectangle. united() with a null rectangle gives back the other one, so
        // the first red pixel sets the box and later ones stretch it to the bounds of the logo.
        QRect red;
        for (int y = 0; y < burned.height(); ++y)
            for (int x = 0; x < burned.width(); ++x) {
                const QColor c = burned.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 70 && c.blue() < 70)
                    red = red.united(QRect(x, y, 1, 1));
            }
        // The export is 180 wide here: its corner margin of 10 pixels is 10/180 of the width.
        const auto placed = BrandLogoPreviewOverlay::logoRect(kit, frame, QSizeF(100, 50), 180);
        ASSERT_TRUE(placed);
        // The three pixels allow for whole pixel coordinates and for edges softened by scaling and
        // encoding. The logo is 0.4 × 180 = 72 wide, so a wrong corner or size would still miss by
        // far more.
        EXPECT_NEAR(red.center().x(), placed->center().x(), 3.0) << custom;
        EXPECT_NEAR(red.center().y(), placed->center().y(), 3.0) << custom;
        EXPECT_NEAR(red.width(), placed->width(), 3.0) << custom;
    }
}

TEST(BrandViews, BrandPanelChoosesAppliesResetsAndSwitchesTheLogo) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    ClipEditorViewModel& model = window->model();
    window->selectTab(EditorTab::brand);
    // The cast gives null if the tab holds another kind of panel, and the check after it ends the
    // test before the pointer is used.
    auto* panel = qobject_cast<BrandPanel*>(window->panel(EditorTab::brand));
    ASSERT_TRUE(panel);

    // Labels: a blank name is "Untitled Kit"; a client follows a dash.
    QComboBox* picker = panel->templatePicker();
    ASSERT_EQ(picker->count(), 2);
    // The client's outer spaces are trimmed but its tags stay as typed, because the name is text
    // and not markup.
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Untitled Kit — Acme <b>Corp</b>"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Studio"));
    EXPECT_EQ(panel->applyButton()->text(), QStringLiteral("Apply “Studio”"));
    EXPECT_EQ(panel->logoStatusLabel()->text(), QStringLiteral("Logo: ready"));
    EXPECT_EQ(panel->introOutroLabel()->text(), QStringLiteral("No intro/outro"));
    // The studio kit has no client, and "Personal" is the label's wording for that case. It has
    // nothing to do with the kit held in world.personal.
    EXPECT_EQ(panel->clientLabel()->text(), QStringLiteral("Personal"));
    // The preview draws the active kit's logo.
    BrandPreviewLayers* layers = window->previewStage()->brandLayers();
    EXPECT_TRUE(layers->logoOverlay()->showsLogo());

    // Choosing a kit changes the library, not the clip.
    const captions::CaptionStyle before = model.captionStyle();
    panel->selectBrandKit(world.personal.id);
    EXPECT_EQ(brandkit::BrandKitStore::shared().load().activeKitID, world.personal.id);
    EXPECT_EQ(model.captionStyle(), before);
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_EQ(panel->clientLabel()->text(), QStringLiteral("Acme <b>Corp</b>"));
    // Left to detect the format itself, a QLabel would take the tags for rich text and show a bold
    // word instead of the client's name as typed.
    EXPECT_EQ(panel->clientLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel->introOutroLabel()->text(), QStringLiteral("Intro ready"));
    // The personal kit has no logo, so the overlay must empty. The preview may follow a little
    // after the choice, so this is awaited and not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layers->logoOverlay()->showsLogo(); }, 2000));
    shot(window.get(), QStringLiteral("brand_panel_untitled"));

    // Back to the studio kit; then the library changes behind the panel's
    // back. Apply still applies the kit its label names.
    panel->selectBrandKit(world.studio.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layers->logoOverlay()->showsLogo(); }, 2000));
    // Changes the stored active kit while the panel keeps the snapshot it read earlier. The button
    // must go by that snapshot, or it would apply a kit other than the one the user reads on it.
    auto library = brandkit::BrandKitStore::shared().load();
    library.activeKitID = world.personal.id;
    ASSERT_TRUE(brandkit::BrandKitStore::shared().persist(library));
    EXPECT_EQ(panel->applyButton()->text(), QStringLiteral("Apply “Studio”"));
    panel->applyButton()->click();
    // The studio kit's primary colour has become the caption text colour, its default border the
    // clip's border, and its automatic headline the clip's hook card.
    EXPECT_EQ(model.captionStyle().textColorHex, QStringLiteral("#FFD400"));
    EXPECT_TRUE(model.borderStyle().isEnabled);
    EXPECT_TRUE(model.brand().hookFrameEnabled());
    EXPECT_DOUBLE_EQ(model.brand().hookFrameDuration(), 1.0);  // 0.5 s is raised to the 1 s minimum
    EXPECT_TRUE(model.hasUnsavedChanges());
    shot(window.get(), QStringLiteral("brand_panel_applied"));

    // Reset: clean large captions, on; no border; no hook card; duration kept.
    model.captionLook().setCaptionsEnabled(false);
    panel->resetButton()->click();
    EXPECT_EQ(model.captionStyle().size, captions::CaptionSize::large);
    EXPECT_TRUE(model.isCaptionsEnabled());
    EXPECT_EQ(model.borderStyle(), captions::ClipBorderStyle{});
    EXPECT_FALSE(model.brand().hookFrameEnabled());
    EXPECT_DOUBLE_EQ(model.brand().hookFrameDuration(), 1.0);

    // The logo switch belongs to the kit: stored, and the preview follows.
    panel->reloadBrandSnapshots();
    panel->selectBrandKit(world.studio.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layers->logoOverlay()->showsLogo(); }, 2000));
    panel->logoSwitch()->click();
    EXPECT_FALSE(brandkit::BrandKitStore::shared().load().activeKit().isEnabled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !layers->logoOverlay()->showsLogo(); }, 2000));

    // "Edit Brand Kit" opens the logo editor over the editor; closing it
    // reads the library again.
    panel->editButton()->click();
    auto* sheet = window->findChild<brandkit::views::BrandTemplateView*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 2000));
    // The kit is renamed in the store while the sheet is open. As persist sends no notice, the new
    // name on the button shows that closing the sheet made the panel read the library.
    auto edited = brandkit::BrandKitStore::shared().load();
    for (auto& kit : edited.kits)
        if (kit.id == world.studio.id) kit.name = QStringLiteral("Studio Two");
    ASSERT_TRUE(brandkit::BrandKitStore::shared().persist(edited));  // no notice
    sheet->reject();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel->applyButton()->text() == QStringLiteral("Apply “Studio Two”"); },
        2000));

    // A logo path whose file is no image is not reported as ready.
    QFile::remove(*world.studio.logoPath);
    fx::makeGarbageFile(*world.studio.logoPath);
    panel->reloadBrandSnapshots();
    EXPECT_EQ(panel->logoStatusLabel()->text(), QStringLiteral("Logo: not set"));
}

// While a language model crafts hooks, the generate button shows a turning
// indicator and the wand above the placeholder bars pulses; both stop with it.
TEST(TitleViews, HookGenerationTurnsAndPulsesWhileItRuns) {
    OPEN_WORLD(world);
    // A model that says it is there and then fails: the rule lines follow.
    language::LLMService llm(std::make_shared<vantorel::testing::NoLanguageModel>(true));
    // The services hold a plain pointer to llm. It is declared before the window and so is
    // destroyed after it, which keeps the pointer good for as long as the window lives.
    ClipEditorServices services = world.servicesWithPlayer();
    services.llm = &llm;
    ClipEditorWindow window(world.clips.front(), world.project, std::move(services));
    window.resize(1180, 860);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ClipEditorViewModel& model = window.model();
    // The hook frame must be on before the generate button is used, because the editor shows just
    // its header and switch while it is off.
    model.brand().setHookFrameEnabled(true);
    window.selectTab(EditorTab::title);
    auto* panel = qobject_cast<TitlePanel*>(window.panel(EditorTab::title));
    ASSERT_TRUE(panel);
    HookFrameEditor* hook = panel->hookEditor();
    hook->generateButton()->click();
    // Read straight after the click with no wait between: the running state has to be set by the
    // click itself. If events were handled first, the quick failure of the model could already
    // have ended it.
    ASSERT_TRUE(model.titles().isGeneratingHook());
    ui::TurningIndicator* turning = busyIndicator(hook->generateButton());
    ASSERT_NE(turning, nullptr);
    EXPECT_TRUE(turning->isTurning());
    EXPECT_EQ(hook->generateButton()->text(), QStringLiteral("Generating…"));
    EXPECT_TRUE(ui::isMoving(hook->craftingWand(), "pulse"));
    hook->grab().save(
        vantorel::testing::picturePath(QStringLiteral("brandhook_hook_generating.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.titles().isGeneratingHook(); }, 10000));
    EXPECT_FALSE(turning->isRunning());
    EXPECT_TRUE(turning->isHidden());
    EXPECT_FALSE(ui::isMoving(hook->craftingWand(), "pulse"));
}

TEST(TitleViews, TitleAndHookFrameEditTheClipAndPersist) {
    OPEN_WORLD(world);
    // Kept outside the block, so the stored clip can be looked up once the window in the block is
    // gone.
    QUuid clipId;
    {
        auto window = world.openEditor();
        ClipEditorViewModel& model = window->model();
        clipId = model.clip().id;
        // Earlier tests in the same process may have left the clip's hook
        // frame on; this one starts from off.
        if (model.brand().hookFrameEnabled()) {
            model.brand().setHookFrameEnabled(false);
            ASSERT_TRUE(model.saveNow());
        }
        window->selectTab(EditorTab::title);
        auto* panel = qobject_cast<TitlePanel*>(window->panel(EditorTab::title));
        ASSERT_TRUE(panel);

        // Typing a title edits the clip.
        QPlainTextEdit* titleField = panel->suggestions()->titleField();
        ASSERT_TRUE(titleField);
        titleField->selectAll();
        QTest::keyClicks(titleField, QStringLiteral("Grow tomatoes"));
        EXPECT_EQ(model.title(), QStringLiteral("Grow tomatoes"));
        EXPECT_TRUE(model.hasUnsavedChanges());
        ASSERT_TRUE(model.saveNow());

        // Off: only the header and the switch.
        HookFrameEditor* hook = panel->hookEditor();
        EXPECT_FALSE(hook->hookField()->isVisible());
        hook->frameSwitch()->click();
        EXPECT_TRUE(model.brand().hookFrameEnabled());
        EXPECT_TRUE(model.hasUnsavedChanges());
        EXPECT_TRUE(hook->hookField()->isVisible());
        // The slider counts tenths of a second, so 10 to 20 is 1.0 to 2.0 s and 18 stands for 1.8
        // s.
        EXPECT_EQ(hook->durationSlider()->minimum(), 10);
        EXPECT_EQ(hook->durationSlider()->maximum(), 20);
        hook->durationSlider()->setValue(18);
        EXPECT_DOUBLE_EQ(model.brand().hookFrameDuration(), 1.8);
        EXPECT_EQ(hook->durationLabel()->text(), QStringLiteral("1.8s"));

        // Generated lines (by the rules here): the first becomes the hook.
        hook->generateButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.titles().isGeneratingHook(); }, 5000));
        ASSERT_FALSE(model.titles().hookOptions().isEmpty());
        EXPECT_EQ(model.hookText(), model.titles().hookOptions().front());
        EXPECT_EQ(hook->selectedIndex(), 0);
        EXPECT_EQ(hook->optionRows().size(), model.titles().hookOptions().size());
        // The rules may yield a single line, in which case there is no second row to choose.
        if (model.titles().hookOptions().size() > 1) {
            hook->optionRows().at(1)->click();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return model.hookText() == model.titles().hookOptions().at(1); }));
            EXPECT_EQ(model.hookText(), model.titles().hookOptions().at(1));
            EXPECT_EQ(hook->selectedIndex(), 1);
        }
        hook->hookField()->setPlainText(QStringLiteral("Stop <i>watering</i> at noon"));
        EXPECT_EQ(model.hookText(), QStringLiteral("Stop <i>watering</i> at noon"));
        shot(window.get(), QStringLiteral("title_panel"));

        // The preview shows the card until the duration, not after.
        HookFramePreviewOverlay* card = window->previewStage()->brandLayers()->hookOverlay();
        // The player's times are those of the source, so the card's own time is counted from the
        // clip's start. At 0 the card is up; at 1.9 it is past its 1.8 s and gone.
        model.playback().seek(model.startTime());
        EXPECT_TRUE(card->isCardShown());
        shot(window->previewStage()->card(), QStringLiteral("preview_hook_card"));
        model.playback().seek(model.startTime() + 1.9);
        EXPECT_FALSE(card->isCardShown());
        ASSERT_TRUE(model.saveNow());
        window->requestClose();
    }
    // Reopened, the clip still opens with its hook card.
    const model::HookCard stored = model::HookCard::fromJSON(world.stored(clipId).hookCardJSON);
    EXPECT_TRUE(stored.enabled);
    EXPECT_DOUBLE_EQ(stored.duration, 1.8);
    auto again = world.openEditor();
    EXPECT_TRUE(again->model().brand().hookFrameEnabled());
    EXPECT_DOUBLE_EQ(again->model().brand().hookFrameDuration(), 1.8);
    EXPECT_EQ(again->model().hookText(), QStringLiteral("Stop <i>watering</i> at noon"));
}

// The Title tab shows the editor model's style, scored suggestions and choice
// and writes every change back to it; a generation runs on when the tab is
// left, and a revert with the panel open marks nothing.
TEST(TitleViews, TitlePanelShowsAndEditsTheModelsSuggestions) {
    OPEN_WORLD(world);
    // The function below captures these by reference and may run on another thread, hence the
    // mutex and the atomic flag. They are declared before the window so that they outlive it.
    std::mutex mutex;
    QList<language::TitleGenerationStyle> askedStyles;
    QSemaphore answer;
    // Suggestions asked for on opening are answered at once; the generation
    // the test starts waits for its answer.
    std::atomic<bool> holdAnswers{false};
    auto services = world.servicesWithPlayer();
    services.generateTitles = [&](const language::TitleRequest& request,
                                  const core::CancellationToken&) {
        if (holdAnswers) {
            {
                // The lock ends with this inner block, before the wait on the semaphore. Held
                // through the wait, it would block anyone else who needs the list for as long as
                // the answer is held back.
                std::lock_guard lock(mutex);
                askedStyles << request.style;
            }
            answer.acquire();
        }
        const auto entry = [](const char* text, int score, QStringList tags, const char* tone,
                              const char* angle) {
            language::GeneratedTitle t;
            t.text = QString::fromUtf8(text);
            t.hookScore = score;
            t.styleTags = tags;
            t.lengthClass = language::lengthClassFor(int(t.text.size()));
            t.aggressiveness = QString::fromUtf8(tone);
            t.angleExplanation = QString::fromUtf8(angle);
            return t;
        };
        // Deliberately out of order, with scores 58, 82, 31 and 74, so that the sorting shows:
        // best first they are 82, 74, 58 and 31.
        return QList<language::GeneratedTitle>{
            entry("Why Tomatoes Need Deep Watering", 58, {"SafeSEO"}, "safeSEO",
                  "Plain answer to a common question"),
            entry("The Compost Trick That Doubled My Harvest", 82, {"Curiosity", "Result"},
                  "aggressiveHook", "Promises a concrete result"),
            entry("Garden Talk: Soil First", 31, {"Custom"}, "safeSEO", "Names the topic"),
            entry("Stop Watering Tomatoes At Noon", 74, {"Warning"}, "aggressiveHook",
                  "A mistake the viewer may be making"),
        };
    };
    const core::Clip clip = *world.store.fetchClip(world.clips.front().id);
    auto window = std::make_unique<ClipEditorWindow>(clip, world.project, services);
    window->resize(1180, 860);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    vantorel::testing::processPendingEvents();
    ClipEditorViewModel& model = window->model();
    // The request made on opening must be over before answers are held. Otherwise it could get
    // stuck on the semaphore, or be taken for the one the test starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.titles().isGeneratingTitles(); }, 20000));
    holdAnswers = true;
    window->selectTab(EditorTab::title);
    auto* panel = qobject_cast<TitlePanel*>(window->panel(EditorTab::title));
    ASSERT_TRUE(panel);
    language::SEOTitleSuggestionsView* list = panel->suggestions();
    QPlainTextEdit* field = list->titleField();
    ASSERT_TRUE(field);

    // The style is the model's, both ways; picking one is no edit of the clip.
    EXPECT_EQ(list->selectedStyle(), language::TitleGenerationStyle::viral);
    QPushButton* professional = nullptr;
    for (auto* b : list->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Professional")) professional = b;
    ASSERT_TRUE(professional);
    professional->click();
    EXPECT_EQ(model.titles().selectedTitleStyle(), language::TitleGenerationStyle::professional);
    model.titles().setSelectedTitleStyle(language::TitleGenerationStyle::descriptive);
    EXPECT_EQ(list->selectedStyle(), language::TitleGenerationStyle::descriptive);
    EXPECT_FALSE(professional->isChecked());
    EXPECT_FALSE(model.hasUnsavedChanges());

    // Generating, then leaving the tab: the request runs on, and its titles are
    // there, best first and the best chosen, when the tab shows again.
    list->generateButton()->click();
    EXPECT_TRUE(model.titles().isGeneratingTitles());
    EXPECT_FALSE(list->generateButton()->isEnabled());
    EXPECT_TRUE(list->loadingBlock()->isVisible());
    shot(panel, QStringLiteral("title_suggestions_generating"));
    // The tab is left before the answer is released, so the titles arrive while the panel is out
    // of sight. One release lets exactly one held request go on.
    window->selectTab(EditorTab::captions);
    answer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.titles().isGeneratingTitles(); }, 20000));
    window->selectTab(EditorTab::title);
    vantorel::testing::processPendingEvents();
    {
        // The model's style is descriptive here, yet the request carries professional. The list
        // having one entry also shows that the click led to a single request.
        std::lock_guard lock(mutex);
        // Any style but viral asks for professional titles.
        EXPECT_EQ(askedStyles, QList{language::TitleGenerationStyle::professional});
    }
    EXPECT_EQ(list->displayTitles(), model.titles().seoGeneratedTitles());
    ASSERT_EQ(model.titles().seoGeneratedTitles().size(), 4);
    EXPECT_EQ(model.titles().seoGeneratedTitles().front().hookScore, 82);
    EXPECT_EQ(model.title(), QStringLiteral("The Compost Trick That Doubled My Harvest"));
    EXPECT_EQ(field->toPlainText(), model.title());
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_TRUE(list->generateButton()->isEnabled());
    EXPECT_TRUE(list->suggestionList()->isVisible());
    // Three of the four titles have rows at first; the last one appears with the button that shows
    // all.
    ASSERT_EQ(list->suggestionRows().size(), 3);
    EXPECT_TRUE(model.hasUnsavedChanges());
    ASSERT_TRUE(model.saveNow());

    // Choosing a row makes it the title and the model's choice.
    list->suggestionRows().at(2)->click();
    // Index 2 in the sorted list is the title scored 58, which the generator returned first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.titles().selectedSEOTitleIndex() == 2; }));
    EXPECT_EQ(model.title(), QStringLiteral("Why Tomatoes Need Deep Watering"));
    EXPECT_EQ(field->toPlainText(), model.title());
    EXPECT_TRUE(model.hasUnsavedChanges());
    ASSERT_TRUE(model.saveNow());
    // The row already chosen is no new edit.
    list->suggestionRows().at(2)->click();
    vantorel::testing::processPendingEvents();
    EXPECT_FALSE(model.hasUnsavedChanges());

    // Every keystroke is an edit and is scored through the model.
    field->selectAll();
    // Saving at the end of each round clears the mark, so every letter has to set it anew. Without
    // the save, the first letter would satisfy the checks for all four.
    for (const QChar ch : QStringLiteral("Soil")) {
        QTest::keyClick(field, ch.toLatin1());
        EXPECT_TRUE(model.hasUnsavedChanges());
        EXPECT_TRUE(model.isAutoSavePending());
        ASSERT_TRUE(list->editedScore().has_value());
        EXPECT_EQ(*list->editedScore(), model.titles().makeEditedTitleEntry(model.title()));
        ASSERT_TRUE(model.saveNow());
    }
    EXPECT_EQ(model.title(), QStringLiteral("Soil"));
    EXPECT_TRUE(list->editedScoreLabel()->isVisible());
    EXPECT_TRUE(list->editedScoreLabel()->text().contains(
        QStringLiteral("Hook %1").arg(model.titles().makeEditedTitleEntry("Soil").hookScore)));

    // A revert shows the stored title and hook with nothing marked.
    QTest::keyClicks(field, QStringLiteral(" and seeds"));
    panel->hookEditor()->hookField()->setPlainText(QStringLiteral("Unsaved hook"));
    // "Soil" was saved after its last letter, so the revert goes back to it and not to the title
    // the clip had on opening. The new hook text was not saved, so the hook returns to that of the
    // clip as fetched.
    model.revertChanges();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->toPlainText() == QStringLiteral("Soil"); }));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Soil"));
    EXPECT_EQ(model.hookText(), clip.hookText);
    EXPECT_EQ(panel->hookEditor()->hookField()->toPlainText(), clip.hookText);
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_FALSE(model.isAutoSavePending());

    // The scored suggestions in both appearances, with every row shown.
    model.titles().selectTitleOption(0);
    list->showAllButton()->click();
    for (const auto appearance :
         {ui::AppearancePreference::light, ui::AppearancePreference::dark}) {
        ui::Theme::shared().apply(appearance);
        shot(window.get(), QStringLiteral("title_suggestions_%1").arg(ui::rawValue(appearance)));
    }
    // The theme is shared by the whole process, so it is put back to light for the tests that run
    // later.
    ui::Theme::shared().apply(ui::AppearancePreference::light);
}

TEST(TitleViews, HookCardShowsUpToItsDuration) {
    struct Case {
        QString text;
        double duration;
        double time;
        bool shown;
    };
    // Any comparison with NaN is false, so a check for time up to the duration hides the card when
    // the time is unknown. Turned round into "not after the duration", it would show it.
    const double nan = std::nan("");
    // The end counts as inside: at 1.5 of 1.5 s the card is still up, at 1.501 it is gone. There
    // is no lower limit, so a time before the start shows it too, and an empty text shows nothing
    // at any time.
    for (const Case& c : {Case{"Hook", 1.5, 0.0, true}, Case{"Hook", 1.5, 1.5, true},
                          Case{"Hook", 1.5, 1.501, false}, Case{"Hook", 2.0, -1.0, true},
                          Case{"Hook", 1.5, nan, false}, Case{"", 1.5, 0.0, false}}) {
        EXPECT_EQ(HookFramePreviewOverlay::isShown(c.text, c.duration, c.time), c.shown)
            << c.text.toStdString() << " " << c.time;
    }
}

TEST(BrandViews, PreviewStacksLogoBorderAndHookCard) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    ClipEditorViewModel& model = window->model();
    window->selectTab(EditorTab::brand);
    auto* panel = qobject_cast<BrandPanel*>(window->panel(EditorTab::brand));
    ASSERT_TRUE(panel);
    // Applying the studio kit switches on the border and the hook card together, and its logo is
    // already the active one, so all three layers have something to draw.
    panel->applyButton()->click();
    model.setHookText(QStringLiteral("The one habit that saves your garden"));
    // 0.2 s into the clip lies within the card's 1.0 s, so the card is up when the picture is
    // taken.
    model.playback().seek(model.startTime() + 0.2);
    BrandPreviewLayers* layers = window->previewStage()->brandLayers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return layers->logoOverlay()->showsLogo(); }, 2000));
    EXPECT_TRUE(layers->hookOverlay()->isCardShown());
    EXPECT_EQ(layers->borderOverlay()->style(), model.borderStyle());
    EXPECT_EQ(layers->size(), window->previewStage()
                                  ->card()
                                  ->findChild<QWidget*>(QStringLiteral("previewSurface"))
                                  ->size());
    const QImage preview = window->previewStage()->card()->grab().toImage();
    preview.save(vantorel::testing::picturePath(QStringLiteral("brandhook_preview_layers.png")));
    shot(window.get(), QStringLiteral("editor_brand_applied"));
}

}  // namespace
}  // namespace vantorel::editor
