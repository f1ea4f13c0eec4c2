// One stored clip renders the same whichever road takes it: the grid's and
// the editor's export, the export sheet's posting pane, the editor's Social
// tab and a montage segment describe the same picture and sound, and differ
// only where their destination decides (the output file and its settings;
// a montage lays captions, the kit's images and no hook card of its own).
// The project has a transcript, so every road has the clip's caption lines,
// and the montage's own lines over a segment of a clip without a cut plan
// say the same words.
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
#include "montage/montage_render.h"
#include "montage/montage_segment_request.h"
#include "montage/montage_timeline.h"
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

// The words the caption lines say, in order, whatever ids the road that
// made them gave them.
QString spokenWords(const captions::CaptionLines& lines) {
    QStringList said;
    for (const auto& line : lines)
        for (const auto& w : line.wordTimings) said << w.word;
    return said.join(' ');
}

// What a road draws of its own besides the clip's picture and sound.
struct Layers {
    bool card = true;      // the brand layers, the hook card and the shape
    bool captions = true;  // the clip's caption lines
};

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

}  // namespace
}  // namespace vantorel::app
