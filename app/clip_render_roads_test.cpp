// One stored clip renders the same whichever road takes it: the grid's and
// the editor's export, the export sheet's posting pane, the editor's Social
// tab and a montage segment describe the same picture and sound, and differ
// only where their destination decides (the output file and its settings;
// a montage lays captions, the kit's images and no hook card of its own).
// The project has a transcript, so every road has the clip's caption lines,
// and the montage's own lines over a segment of a clip without a cut plan
// say the same words. A second test renders one look on five roads and
// compares the frames.
#include "app/editor_wiring.h"
#include "app/export_wiring.h"
#include "app/social_wiring.h"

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
#include "montage/montage_timeline.h"
#include "social/social_tab_model.h"
#include "social/views/social_tab_view.h"
#include "testing/media_fixtures.h"
#include "testing/scoped_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vantorel::app {
namespace {

using render::ClipRenderRequest;

// The words the caption lines say, in order, whatever ids the road that
// made them gave them.
QString spokenWords(const captions::CaptionLines& lines) {
    QStringList said;
    for (const auto& line : lines)
        for (const auto& w : line.wordTimings) said << w.word;
    return said.join(' ');
}

// The clip both tests render, from 0.5 s to `end`, before its look is set.
core::Clip wateringClip(const core::Project& project, double end) {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("Water Early");
    clip.hookText = QStringLiteral("good soil starts here");
    clip.startTime = 0.5;
    clip.endTime = end;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    return clip;
}

// What a road draws of its own besides the clip's picture and sound.
struct Layers {
    bool card = true;      // the brand layers, the hook card and the shape
    bool captions = true;  // the clip's caption lines
};

// A generated 5-second video of `height` lines in a fresh store, its project
// saved, and a brand kit with a red logo as the active kit.
struct RoadsProject {
    core::Project project;
    brandkit::BrandKit kit;
};

std::optional<RoadsProject> openRoadsProject(const QTemporaryDir& dir, int height) {
    vantorel::testing::VideoFixture spec;
    spec.seconds = 5;
    spec.width = 320;
    spec.height = height;
    const QString video = vantorel::testing::makeVideo(dir.filePath("talk.mp4"), spec);
    if (video.isEmpty()) return std::nullopt;
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath("vantorel.db"));
    RoadsProject opened{core::Project::create(QStringLiteral("Garden"), video, 5.0), {}};
    store.saveProject(opened.project);
    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(QColor(255, 0, 0));
    if (!logo.save(dir.filePath("logo.png"))) return std::nullopt;
    brandkit::BrandKit kit = brandkit::BrandKit::makeDefault();
    kit.logoPath = dir.filePath("logo.png");
    if (!brandkit::BrandKitStore::shared().saveKit(kit) ||
        !brandkit::BrandKitStore::shared().setActiveKit(kit.id))
        return std::nullopt;
    opened.kit = brandkit::BrandKitStore::shared().load().activeKit();
    return opened;
}

// The fields a request takes from the clip's look, with whether two requests
// agree on each, among them the layers the road draws: a montage segment
// leaves captions, brand layers and the hook card to the montage, and a post
// from the Social tab burns no captions.
QStringList lookDifferences(const ClipRenderRequest& a, const ClipRenderRequest& b, Layers layers) {
    const bool withCard = layers.card;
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
        {"captions", !layers.captions || spokenWords(a.captions) == spokenWords(b.captions)},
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
    // The brand kit this test makes active stays with it.
    const vantorel::testing::ScopedSettings keepSettings;
    QTemporaryDir dir;
    const auto opened = openRoadsProject(dir, 180);
    ASSERT_TRUE(opened);
    const core::Project& project = opened->project;
    const brandkit::BrandKit& kit = opened->kit;
    auto& store = core::DatabaseService::shared();
    // The project's words as the transcriber gives them: lowercase, without
    // punctuation, each timed to its own length.
    const auto spoken = [](double start, const QString& text) {
        std::vector<core::WordTiming> words;
        double at = start;
        for (const QString& word : text.split(' ')) {
            const double length = 0.1 + 0.04 * word.size();  // longer words take longer
            words.push_back(core::WordTiming::make(word, at, at + length));
            at += length + 0.05;
        }
        return core::TranscriptSegment::make(start, at - 0.05, text, 0.9F, words);
    };
    const core::TranscriptSegments transcript = {
        spoken(0.3, QStringLiteral("good soil starts here with compost")),
        spoken(2.3, QStringLiteral("and water every morning before the sun"))};
    store.saveTranscriptSegments(project.id, transcript, QStringLiteral("base"),
                                 core::TranscriptCacheSource::whisperPrecise);
    ASSERT_TRUE(store.loadLatestTranscript(project.id));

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
        core::Clip clip = wateringClip(project, 4.0);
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

        const struct {
            const char* road;
            ClipRenderRequest request;
            Layers layers;
        } roads[] = {
            {"the grid's export", *gridExport, {}},
            {"the sheet's posting pane", pane.renderRequest(0), {}},
            {"the Social tab", tab.renderRequest(), {true, false}},
        };
        for (const auto& [road, request, layers] : roads) {
            EXPECT_EQ(lookDifferences(*editorExport, request, layers).join(", "), QString())
                << road << " against the editor's export";
        }
        EXPECT_EQ(lookDifferences(*editorExport, segment, {false, false}).join(", "), QString())
            << "a montage segment against the editor's export";
        EXPECT_FALSE(segment.watermark || segment.hookText || segment.burnInCaptions)
            << "the montage lays its own";

        // The caption lines are the transcript's words over the clip, the
        // same on every road; the Social tab's post shows none. The montage's
        // own lines over a segment of the clip, which it lays over its whole
        // length, say the same words; of a clip with a cut plan it keeps the
        // words of each stretch it plays, which need not be the words the
        // clip's own cut captions keep.
        ASSERT_FALSE(editorExport->captions.empty());
        EXPECT_TRUE(roads[2].request.captions.empty() && !roads[2].request.burnInCaptions);
        montage::MontagePlan whole;
        whole.segments = {{stored.id, stored.startTime, stored.endTime,
                           montage::Transition::hardCut, montage::Transition::hardCut, std::nullopt,
                           0.5}};
        montage::MontagePlan plan;  // the stretches the montage plays
        for (const auto& piece : montage::segmentPieces(whole, {segment}))
            plan.segments.push_back(piece.segment);
        const auto layout = montage::MontageTimeline::layout(plan.segments);
        if (!segment.keepSegments) {
            EXPECT_EQ(spokenWords(montage::MontageTimeline::remapCaptionLines(
                          transcript, plan.segments, layout, editorExport->captionStyle,
                          layout.totalDuration, 30)),
                      spokenWords(editorExport->captions));
        }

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

// The same look gives the same pictures whichever road renders it: the
// editor's export, the grid's export of the clip, Export All, a post from the
// editor's Social tab and the clip as a stretch of a montage (after the hook
// card, which a montage does not open with). Real renders; the frames are
// compared pixel by pixel.
TEST(ClipRenderRoads, EveryRoadRendersTheSameFramesForTheSameLook) {
    // The stored settings and brand kit this test writes stay with it.
    const vantorel::testing::ScopedSettings keepSettings;
    QTemporaryDir dir;
    const auto opened = openRoadsProject(dir, 240);
    ASSERT_TRUE(opened);
    const core::Project& project = opened->project;
    const brandkit::BrandKit& kit = opened->kit;
    auto& store = core::DatabaseService::shared();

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
    core::Clip clip = wateringClip(project, 4.5);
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
