// One clip's look gives the same pictures whichever road renders it: the
// editor's export, the grid's export of the clip, Export All, a post from the
// editor's Social tab and the clip as a stretch of a montage (after the hook
// card, which a montage does not open with). Real renders of a generated
// video; the frames are compared pixel by pixel.
#include "app/editor_wiring.h"
#include "app/export_wiring.h"

#include "brandkit/brand_kit_store.h"
#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "core/database_service.h"
#include "core/filler_cut_plan.h"
#include "editor/clip_editor_test_support.h"
#include "export/export_service.h"
#include "export/views/export_sheet.h"
#include "model/clip_look.h"
#include "montage/montage_render.h"
#include "montage/montage_segment_request.h"
#include "social/social_tab_model.h"
#include "social/views/social_tab_view.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace vantorel::app {
namespace {

// Mean difference of two frames in grey levels; 255 when they differ in size.
double frameDistance(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return 255.0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (a.width() * a.height());
}

// Presses Export on a sheet whose run renders for real and returns the
// finished files, in clip order.
QStringList exportFromSheet(exporting::views::ExportSheet* sheet, const QString& folder) {
    std::unique_ptr<exporting::views::ExportSheet> owned(sheet);
    owned->setAttribute(Qt::WA_DeleteOnClose, false);
    QDir().mkpath(folder);
    owned->model().mutableSettings().outputFolder = folder;
    owned->startExport();
    const bool ended = QTest::qWaitFor(
        [&] {
            return !owned->model().isExporting() &&
                   (owned->model().isComplete() || owned->model().error());
        },
        240000);
    if (owned->model().error()) ADD_FAILURE() << owned->model().error()->toStdString();
    return ended && owned->model().isComplete() ? owned->model().exportedFiles() : QStringList();
}

TEST(ClipRenderFrames, EveryRoadRendersTheSameFramesForTheSameLook) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture spec;
    spec.seconds = 5;
    spec.width = 320;
    spec.height = 240;
    const QString video = vantorel::testing::makeVideo(dir.filePath("talk.mp4"), spec);
    ASSERT_FALSE(video.isEmpty());
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath("vantorel.db"));
    const core::Project project = core::Project::create(QStringLiteral("Garden"), video, 5.0);
    store.saveProject(project);

    QImage logo(48, 24, QImage::Format_ARGB32);
    logo.fill(QColor(255, 0, 0));
    ASSERT_TRUE(logo.save(dir.filePath("logo.png")));
    brandkit::BrandKit kit = brandkit::BrandKit::makeDefault();
    kit.logoPath = dir.filePath("logo.png");
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveKit(kit));
    ASSERT_TRUE(brandkit::BrandKitStore::shared().setActiveKit(kit.id));
    kit = brandkit::BrandKitStore::shared().load().activeKit();

    // Small, quick renders on every road: the stored settings are what each
    // road starts from.
    exporting::ExportSettings settings = exporting::ExportSettings::defaults();
    settings.outputSize = exporting::ExportOutputSize::source;
    settings.quality = core::ExportQuality::low;
    settings.openFolderAfterExport = false;
    settings.sendNotification = false;
    settings.outputFolder = dir.filePath("out");
    settings.save();

    // The look: a crop, a grade, a border, a cut and a hook card.
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("Water Early");
    clip.hookText = QStringLiteral("good soil starts here");
    clip.startTime = 0.5;
    clip.endTime = 4.5;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    core::ClipReframeData framing;
    framing.primaryCrop = {0.2, 0.0, 0.42, 1.0};
    clip.cropRectJSON = framing.toJsonText();
    treatments::VideoAdjustments grade;
    grade.brightness = 20;
    grade.saturation = -60;
    clip.colorAdjustmentsJSON = grade.toJSONText();
    captions::ClipBorderStyle border;
    border.isEnabled = true;
    border.colorHex = QStringLiteral("#33CC66");
    clip.borderStyleJSON = border.toJsonText();
    core::FillerCutPlan cuts;
    cuts.keepSegments = {{0.0, 1.6}, {2.2, 4.0}};
    cuts.removedCount = 1;
    clip.fillerCutJSON = cuts.toJsonText();
    clip.hookCardJSON = model::HookCard{true, 1.2}.toJSONText();
    store.saveClip(clip);
    // A second, plain clip, so Export All renders a batch.
    core::Clip other = clip;
    other.id = QUuid::createUuid();
    other.title = QStringLiteral("Mulch Later");
    other.startTime = 3.0;
    other.endTime = 4.0;
    other.cropRectJSON.reset();
    other.colorAdjustmentsJSON.reset();
    other.borderStyleJSON.reset();
    other.fillerCutJSON.reset();
    other.hookCardJSON.reset();
    store.saveClip(other);
    const core::Clip stored = *store.fetchClip(clip.id);

    clips::ClipGridView grid(project, clips::ClipGridActions{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.viewModel().clips().size() == 2; }, 10000));
    editor::ClipEditorViewModel editor(
        stored, project, editor::testsupport::servicesFor(store, dir.filePath("work")));

    QHash<QString, QString> files;
    files["the editor's export"] =
        exportFromSheet(
            openEditorExportSheet(grid, editorExportSnapshot(editor),
                                  [&] { return editorExportSnapshot(editor); }, nullptr, {}),
            dir.filePath("editor"))
            .value(0);
    files["the grid's export"] =
        exportFromSheet(openExportSheet(grid, {stored}, {}), dir.filePath("grid")).value(0);
    const std::vector<core::Clip> all = grid.viewModel().clips();
    const QStringList batch = exportFromSheet(openExportSheet(grid, all, {}), dir.filePath("all"));
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].id == clip.id) files["Export All"] = batch.value(static_cast<int>(i));
    const social::SocialTabModel tab([&] { return social::views::editorContext(editor); },
                                     social::SocialServices{});
    files["a post"] = exporting::ExportService::shared().exportClip(
        tab.renderRequest(), stored.title, dir.filePath("post"), QStringLiteral("post"));
    // The clip as the one stretch of a montage, with the kit's logo laid over
    // the whole as a montage lays it.
    montage::MontageRenderRequest montage;
    montage.source = project.playbackSourcePath();
    montage.output = dir.filePath("montage.mp4");
    montage.plan.segments = {{QUuid::createUuid(), stored.startTime, stored.endTime,
                              montage::Transition::hardCut, montage::Transition::hardCut,
                              std::nullopt, 0.5}};
    montage.segmentLooks = {
        montage::segmentRenderRequest(stored, project, exporting::ExportSettings::load(), kit)};
    montage.settings = montage.segmentLooks.front().settings;
    montage.watermark = kit.logoWatermarkConfig();
    files["a montage segment"] = montage::exportMontage(montage).outputPath;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        ASSERT_TRUE(QFileInfo(it.value()).isFile()) << it.key().toStdString();

    // Inside the hook card, then twice after it, either side of the cut.
    const QString reference = files["the editor's export"];
    for (const double at : {0.5, 1.4, 2.6}) {
        SCOPED_TRACE(at);
        const QImage expected = vantorel::testing::grabFrame(reference, at);
        ASSERT_FALSE(expected.isNull());
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // A montage opens with no clip's hook card.
            if (at < 1.2 && it.key() == QLatin1String("a montage segment")) continue;
            const QImage frame = vantorel::testing::grabFrame(it.value(), at);
            if (qEnvironmentVariableIsSet("VANTOREL_SAVE_TEST_FRAMES")) {
                QString name = it.key();
                name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_"));
                frame.save(QDir(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES"))
                               .filePath(QStringLiteral("roads_%1_%2.png").arg(name).arg(at)));
            }
            EXPECT_LT(frameDistance(frame, expected), 2.0) << it.key().toStdString();
        }
    }
    // What they agree on is the look: the border's green at the edge.
    const QImage frame = vantorel::testing::grabFrame(reference, 2.6);
    const QColor edge = frame.pixelColor(frame.width() / 2, 1);
    EXPECT_GT(edge.green(), 150);
    EXPECT_LT(edge.red(), 120);
}

}  // namespace
}  // namespace vantorel::app
