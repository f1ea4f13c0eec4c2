// One stored clip renders the same whichever road takes it: the grid's and
// the editor's export, the export sheet's posting pane, the editor's Social
// tab and a montage segment describe the same picture and sound, and differ
// only where their destination decides (the output file and its settings;
// a montage lays captions, the kit's images and no hook card of its own).
#include "app/editor_wiring.h"
#include "app/export_wiring.h"
#include "app/social_wiring.h"

#include "brandkit/brand_kit_store.h"
#include "clips/clip_grid_view.h"
#include "core/database_service.h"
#include "core/filler_cut_plan.h"
#include "editor/clip_editor_test_support.h"
#include "export/export_service.h"
#include "model/clip_look.h"
#include "montage/montage_segment_request.h"
#include "social/social_tab_model.h"
#include "social/views/social_tab_view.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <mutex>
#include <optional>

namespace vantorel::app {
namespace {

using render::ClipRenderRequest;

// The fields a request takes from the clip's look, with whether two requests
// agree on each; `withCard` adds the brand layers and the hook card, which a
// montage segment leaves to the montage.
QStringList lookDifferences(const ClipRenderRequest& a, const ClipRenderRequest& b, bool withCard) {
    const auto sameSplit = [](const std::optional<render::SplitLayout>& x,
                              const std::optional<render::SplitLayout>& y) {
        if (x.has_value() != y.has_value()) return false;
        return !x || (x->speakerA == y->speakerA && x->speakerB == y->speakerB &&
                      x->layoutMode == y->layoutMode);
    };
    const std::pair<const char*, bool> fields[] = {
        {"sourcePath", a.sourcePath == b.sourcePath},
        {"startTime", a.startTime == b.startTime},
        {"endTime", a.endTime == b.endTime},
        {"crop", a.crop == b.crop},
        {"splitLayout", sameSplit(a.splitLayout, b.splitLayout)},
        {"timelineWindows", a.timelineWindows == b.timelineWindows},
        {"keepSegments", a.keepSegments == b.keepSegments},
        {"captions", a.captions == b.captions},
        {"captionStyle", a.captionStyle == b.captionStyle},
        {"llmEmojis", a.llmEmojis == b.llmEmojis},
        {"colorAdjustments", a.colorAdjustments == b.colorAdjustments},
        {"audioAdjustments", a.audioAdjustments == b.audioAdjustments},
        {"voiceOverPath", a.voiceOverPath == b.voiceOverPath},
        {"borderStyle", a.borderStyle == b.borderStyle},
        {"hookStyle", a.hookStyle == b.hookStyle},
        {"watermark", !withCard || a.watermark == b.watermark},
        {"extraOverlays", !withCard || a.extraOverlays == b.extraOverlays},
        {"hookText", !withCard || a.hookText == b.hookText},
        {"hookCard", !withCard || a.hookCard == b.hookCard},
        {"aspectRatio", !withCard || a.settings.aspectRatio == b.settings.aspectRatio},
    };
    QStringList differing;
    for (const auto& [name, same] : fields)
        if (!same) differing << QString::fromLatin1(name);
    return differing;
}

// The sheet's export run, caught as the export service is handed it.
struct CaughtRun {
    std::mutex lock;
    std::optional<exporting::BatchExportRequest> request;

    exporting::ExportViewModel::Services services() {
        exporting::ExportViewModel::Services s;
        s.run = [this](const exporting::BatchExportRequest& r,
                       const exporting::ExportViewModel::ProgressSink&,
                       const core::CancellationToken&) {
            const std::lock_guard guard(lock);
            request = r;
            exporting::ExportOutcome outcome;
            outcome.status = exporting::ExportStatus::cancelled;
            return outcome;
        };
        s.store = &core::DatabaseService::shared();
        s.openFolder = [](const QString&) {};
        return s;
    }
    bool caught() {
        const std::lock_guard guard(lock);
        return request.has_value();
    }
};

// Presses Export on `sheet` and returns the render the export service
// describes for the clip it was handed.
std::optional<ClipRenderRequest> exportRequest(exporting::views::ExportSheet& sheet, CaughtRun& run,
                                               const QString& folder) {
    QDir().mkpath(folder);
    sheet.model().mutableSettings().outputFolder = folder;
    sheet.startExport();
    if (!QTest::qWaitFor([&] { return run.caught(); }, 60000)) return std::nullopt;
    sheet.model().waitForRun();
    const exporting::BatchExportRequest& batch = *run.request;
    if (batch.clips.size() != 1) return std::nullopt;
    return exporting::ExportService::shared().describeRender(batch, batch.clips.front());
}

TEST(ClipRenderRoads, OneStoredClipRendersTheSameOnEveryRoad) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture spec;
    spec.seconds = 5;
    spec.width = 320;
    spec.height = 180;
    const QString video = vantorel::testing::makeVideo(dir.filePath("talk.mp4"), spec);
    ASSERT_FALSE(video.isEmpty());
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath("vantorel.db"));
    const core::Project project = core::Project::create(QStringLiteral("Garden"), video, 5.0);
    store.saveProject(project);

    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(QColor(255, 0, 0));
    ASSERT_TRUE(logo.save(dir.filePath("logo.png")));
    brandkit::BrandKit kit = brandkit::BrandKit::makeDefault();
    kit.logoPath = dir.filePath("logo.png");
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveKit(kit));
    ASSERT_TRUE(brandkit::BrandKitStore::shared().setActiveKit(kit.id));
    kit = brandkit::BrandKitStore::shared().load().activeKit();

    captions::CaptionStyle bold = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
    captions::ClipBorderStyle border;
    border.isEnabled = true;
    border.colorHex = QStringLiteral("#33CC66");
    treatments::VideoAdjustments grade;
    grade.brightness = 0.1;
    grade.saturation = 0.25;
    treatments::AudioAdjustments mix;
    mix.volume = 0.6;
    core::FillerCutPlan cuts;
    cuts.keepSegments = {{0.5, 1.6}, {2.0, 3.5}};
    cuts.removedCount = 1;

    const struct {
        const char* name;
        std::function<void(core::Clip&)> look;
    } cases[] = {
        {"a clip with nothing of its look stored", [](core::Clip&) {}},
        {"a clip edited and stored",
         [&](core::Clip& c) {
             c.captionStyleJSON = bold.toJsonText();
             c.borderStyleJSON = border.toJsonText();
             c.colorAdjustmentsJSON = grade.toJSONText();
             c.audioAdjustmentsJSON = mix.toJSONText();
             c.fillerCutJSON = cuts.toJsonText();
             c.hookCardJSON = model::HookCard{true, 1.8}.toJSONText();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.title = QStringLiteral("Water Early");
        clip.hookText = QStringLiteral("good soil starts here");
        clip.startTime = 0.5;
        clip.endTime = 4.0;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        c.look(clip);
        store.saveClip(clip);
        const core::Clip stored = *store.fetchClip(clip.id);

        clips::ClipGridView grid(project, clips::ClipGridActions{});
        editor::ClipEditorViewModel editor(
            stored, project, editor::testsupport::servicesFor(store, dir.filePath("work")));

        CaughtRun fromEditor;
        const exporting::ExportEditorSnapshot opened = editorExportSnapshot(editor);
        std::unique_ptr<exporting::views::ExportSheet> editorSheet(openEditorExportSheet(
            grid, opened, [&] { return editorExportSnapshot(editor); }, nullptr,
            fromEditor.services()));
        editorSheet->setAttribute(Qt::WA_DeleteOnClose, false);
        const social::ExportSocialPaneInput paneInput = exportSocialPaneInput(*editorSheet);
        const auto editorExport = exportRequest(*editorSheet, fromEditor, dir.filePath("out"));
        ASSERT_TRUE(editorExport);
        editorSheet.reset();

        CaughtRun fromGrid;
        std::unique_ptr<exporting::views::ExportSheet> gridSheet(
            openExportSheet(grid, {stored}, fromGrid.services()));
        gridSheet->setAttribute(Qt::WA_DeleteOnClose, false);
        const auto gridExport = exportRequest(*gridSheet, fromGrid, dir.filePath("out"));
        ASSERT_TRUE(gridExport);
        gridSheet.reset();

        const social::ExportSocialPaneModel pane(paneInput, social::SocialServices{});
        const social::SocialTabModel tab([&] { return social::views::editorContext(editor); },
                                         social::SocialServices{});
        const ClipRenderRequest segment =
            montage::segmentRenderRequest(stored, project, exporting::ExportSettings::load(), kit);

        const std::pair<const char*, ClipRenderRequest> roads[] = {
            {"the grid's export", *gridExport},
            {"the sheet's posting pane", pane.renderRequest(0)},
            {"the Social tab", tab.renderRequest()},
        };
        for (const auto& [road, request] : roads) {
            EXPECT_EQ(lookDifferences(*editorExport, request, true).join(", "), QString())
                << road << " against the editor's export";
        }
        EXPECT_EQ(lookDifferences(*editorExport, segment, false).join(", "), QString())
            << "a montage segment against the editor's export";
        EXPECT_FALSE(segment.watermark || segment.hookText || segment.burnInCaptions)
            << "the montage lays its own";

        // What they agree on is the stored look, not a default all roads share.
        const model::ClipLook look = model::ClipLook::of(stored);
        EXPECT_TRUE(editorExport->captionStyle.captionPreset() ==
                    look.captionStyleOr(model::ClipLook::defaultCaptionStyle()).captionPreset());
        EXPECT_EQ(editorExport->borderStyle, look.border ? look.border : kit.defaultBorderStyle);
        EXPECT_EQ(editorExport->keepSegments, look.keepSegments);
        EXPECT_EQ(editorExport->hookCard.enabled, look.hookCard.enabled);
        EXPECT_EQ(editorExport->watermark.has_value(), kit.logoWatermarkConfig().has_value());
    }
}

}  // namespace
}  // namespace vantorel::app
