// Every road that opens a project's video, over the analysed talk in two
// states: its own copy of the talk with a master made by linking (the same
// file under a second name), as analysed; and the same once another video
// was written over it in place. Written over, each road refuses with the
// sentence that says to import the video again, reads nothing of the other
// video and writes nothing: the store's rows and the files on disk are as
// they were. As analysed, each does its work. A road added later gets its
// row in roads().
#include "analysis/heuristic_scanner_service.h"
#include "captions/export_caption_lines.h"
#include "chapters/chapter_export_service.h"
#include "chapters/chapter_generation_service.h"
#include "chapters/chapter_review_view_model.h"
#include "clips/clip_grid_test_support.h"
#include "core/database_service.h"
#include "core/source_video_access.h"
#include "core/temporary_folder_lease.h"
#include "customclip/custom_clip_service.h"
#include "customclip/custom_clip_test_support.h"
#include "customclip/views/custom_clip_creator_view_model.h"
#include "editor/clip_editor_test_support.h"
#include "export/editor_handoff.h"
#include "export/export_service.h"
#include "export/export_view_model.h"
#include "import/import_view_model.h"
#include "media/editing_media_service.h"
#include "media/thumbnail_cache.h"
#include "montage/montage_session.h"
#include "montage/montage_test_support.h"
#include "pipeline/analysis_run.h"
#include "pipeline/generate_more_rules.h"
#include "platform/text_recognition.h"
#include "social/post_render_request.h"
#include "social/social_tab_model.h"
#include "testing/analysed_talk.h"
#include "testing/console_lines.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace vantorel::app {
namespace {

namespace fx = vantorel::testing;
using clips::ClipGridViewModel;

constexpr int kRoadTimeoutMs = 240000;

// Each file under `folder` with its size and modification time; the stores,
// compared by their rows instead, are left out.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    if (folder.isEmpty()) return files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo info(it.next());
        if (info.fileName().contains(QStringLiteral(".db"))) continue;
        files << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

// Waits until the work a road left in the background has ended and handed
// back its results.
void settle() {
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            QCoreApplication::processEvents();
            return QThreadPool::globalInstance()->activeThreadCount() == 0;
        },
        kRoadTimeoutMs));
    QCoreApplication::processEvents();
}

// A recogniser that reads no on-screen titles.
class NoTitles : public platform::TextRecognizer {
public:
    std::vector<platform::TextObservation> recognize(const platform::ImageFrame&) const override {
        return {};
    }
};

// One road's world: the analysed talk's store with its moment pool (also the
// application's shared store, for the roads that read that one), and the
// project in one of its two states.
struct RoadWorld : montage::testsupport::TalkWorld {
    core::Project project;
    std::vector<core::Clip> clips;

    // `madeBy`: what the project's row says of how its master was made.
    explicit RoadWorld(bool rewritten,
                       const std::optional<QString>& madeBy = QStringLiteral("linking")) {
        project =
            rewritten ? fx::rewrittenTalkProject(dir.path()) : fx::linkedTalkProject(dir.path());
        project.cfrMasterMadeBy = madeBy;
        store.saveProject(project);
        // The analysis's own clips only, not the grid's made-up neighbours.
        clips = fx::analysedTalk().clips;
        for (const core::Clip& clip : store.fetchClips(project.id))
            if (std::none_of(clips.begin(), clips.end(),
                             [&](const core::Clip& c) { return c.id == clip.id; }))
                store.deleteClip(clip.id);
        core::DatabaseService::shared().open(dir.filePath("grid.db"));
        QDir().mkpath(out());
        // The process's lease on the temporary folder, taken by whatever uses
        // it first, is no road's writing.
        core::TemporaryFolderLease::hold();
    }
    ~RoadWorld() {
        settle();
        core::DatabaseService::shared().close();
    }

    QString out() const { return dir.filePath(QStringLiteral("out")); }
    const core::Clip& firstClip() const { return clips.front(); }

    // The paths the project's video is read from.
    bool isTheVideo(const QString& path) const {
        return !path.isEmpty() &&
               (path == project.sourceVideoURL || path == project.cfrMasterURL.value_or(QString()));
    }

    exporting::ExportSettings smallExport() const {
        exporting::ExportSettings settings;
        settings.outputFolder = out();
        settings.maxOutputShortEdge = 120;
        settings.quality = core::ExportQuality::low;
        settings.openFolderAfterExport = false;
        return settings;
    }
    exporting::ExportService exportService() const {
        exporting::ExportService::Services services;
        services.activeBrandKit = [] { return brandkit::BrandKit{}; };
        services.notificationsAllowed = [] { return false; };
        return exporting::ExportService(services);
    }
    chapters::ChapterGenerationService::GenerationContext chapterContext() {
        return {&store, llm.get(), std::make_shared<NoTitles>()};
    }
    editor::ClipEditorServices editorServices(std::shared_ptr<editor::PlayerBackend> player) {
        editor::ClipEditorServices s =
            editor::testsupport::servicesFor(store, dir.filePath("work"), std::move(player));
        s.showError = [this](const QString& message) { errors << message; };
        s.sourceAspectRatio = 160.0 / 120.0;
        return s;
    }
};

// What the store holds of the project.
struct StoreRows {
    std::optional<core::Project> project;
    std::vector<core::Clip> clips;
    std::optional<core::TranscriptSegments> transcript;
    bool operator==(const StoreRows&) const = default;
};

StoreRows rowsOf(RoadWorld& world) {
    return {world.store.fetchProject(world.project.id), world.store.fetchClips(world.project.id),
            world.store.loadLatestTranscript(world.project.id)};
}

// What a road did: what the user was told (errors, banners, refusals), and
// whether it did its work on the project's video.
struct RoadRun {
    QStringList said;
    bool worked = false;
    QString why;  // what it did instead, when it did not work
};

struct Road {
    const char* name;
    std::function<RoadRun(RoadWorld&)> run;
    // What the road needs in the store before it runs (not the road's writing).
    std::function<void(RoadWorld&)> prepare = nullptr;
    // A step inside another road (the export's caption fill) keeps what it
    // had without a word of its own: the road around it says the sentence.
    bool saysTheSentence = true;
};

void PrintTo(const Road& road, std::ostream* os) {
    *os << road.name;
}

QString errorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        return core::userMessage(error);
    }
    return {};
}

RoadRun exportRun(RoadWorld& w) {
    const auto outcome = w.exportService().exportClips({w.project,
                                                        {exporting::ExportClip::of(w.firstClip())},
                                                        {},
                                                        captions::CaptionStyle{},
                                                        w.smallExport()});
    return {QStringList{outcome.errorMessage},
            outcome.status == exporting::ExportStatus::completed && outcome.outputPaths.size() == 1,
            outcome.errorMessage};
}

// Export All from the grid; `watch` also hears the export's progress.
RoadRun exportAllWatching(RoadWorld& w, const exporting::ExportProgressCallback& watch) {
    exporting::ExportViewModel::Services services;
    services.store = &w.store;
    const exporting::ExportSettings settings = w.smallExport();
    services.loadSettings = [settings] { return settings; };
    services.saveSettings = [](const exporting::ExportSettings&) {};
    services.openFolder = [](const QString&) {};
    services.run = [&w, watch](const exporting::BatchExportRequest& request,
                               const exporting::ExportViewModel::ProgressSink& progress,
                               const core::CancellationToken& token) {
        return w.exportService().exportClips(
            request,
            [&](const exporting::ExportProgress& p) {
                if (watch) watch(p);
                if (progress) progress(p);
            },
            token);
    };
    exporting::ExportViewModel model(services);
    model.open(exporting::ExportViewModel::gridOpening(w.clips, w.project));
    model.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isExporting(); }, kRoadTimeoutMs));
    const QString error = model.error().value_or(QString());
    return {QStringList{error},
            model.isComplete() && model.exportedFiles().size() == int(w.clips.size()), error};
}

RoadRun exportAllRun(RoadWorld& w) {
    return exportAllWatching(w, {});
}

RoadRun postRenderRun(RoadWorld& w) {
    const render::ClipRenderRequest described =
        social::postRenderRequest(exporting::ExportClip::of(w.firstClip()), w.project,
                                  w.smallExport(), {}, social::postCaptionStyle());
    QString path;
    const QString error = errorOf([&] {
        path = w.exportService().exportClip(described, w.firstClip().title, w.out(),
                                            QStringLiteral("post.mp4"));
    });
    return {QStringList{error}, error.isEmpty() && QFileInfo(path).isFile(), error};
}

RoadRun editorPreviewRun(RoadWorld& w) {
    auto player = std::make_shared<editor::testsupport::FakePlayer>();
    {
        editor::ClipEditorViewModel editor(w.firstClip(), w.project, w.editorServices(player));
        settle();
        editor.close();
    }
    bool played = false;
    for (const QString& source : player->sources) played = played || w.isTheVideo(source);
    return {w.errors, played,
            QStringLiteral("the player was given: ") + player->sources.join(", ")};
}

RoadRun editorWaveformRun(RoadWorld& w) {
    editor::ClipEditorViewModel editor(
        w.firstClip(), w.project,
        w.editorServices(std::make_shared<editor::testsupport::FakePlayer>()));
    settle();
    const bool drawn = !editor.playback().waveformPeaks().empty();
    editor.close();
    return {w.errors, drawn, QStringLiteral("no waveform")};
}

RoadRun editorRetranscriptionRun(RoadWorld& w) {
    auto heard = std::make_shared<QStringList>();
    editor::ClipEditorServices services =
        w.editorServices(std::make_shared<editor::testsupport::FakePlayer>());
    services.transcribe = [heard](const QString& wav, const core::CancellationToken&) {
        *heard << wav;
        return fx::analysedTalk().transcript;  // a stand-in: what is said is not the point
    };
    editor::ClipEditorViewModel editor(w.firstClip(), w.project, services);
    settle();
    editor.captionText().retranscribeClip();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !editor.captionText().isTranscribing(); }, kRoadTimeoutMs));
    settle();
    QStringList said = w.errors;
    if (const auto& status = editor.captionText().transcribeStatusMessage()) said << *status;
    editor.close();
    return {said, !heard->isEmpty(), QStringLiteral("nothing was transcribed")};
}

// The clip's captions only its hook stands in for: no stored speech over it,
// so the editor transcribes the clip by itself as it opens.
void keepOnlySpeechOutsideTheClip(RoadWorld& w) {
    core::Clip& clip = w.clips.front();
    clip.hookText = QStringLiteral("Grow more food in less space");
    core::TranscriptSegments outside;
    for (const core::TranscriptSegment& segment : fx::analysedTalk().transcript)
        if (segment.endTime <= clip.startTime || segment.startTime >= clip.endTime)
            outside.push_back(segment);
    w.store.saveTranscriptSegments(w.project.id, outside, "editorEdit",
                                   core::TranscriptCacheSource::editorEdit);
}

RoadRun editorCaptionRefreshRun(RoadWorld& w) {
    using CaptionSync = editor::EditorCaptionTextModel::CaptionSync;
    const QStringList spoken{"raised", "beds", "warm", "up", "early", "in", "spring"};
    auto heard = std::make_shared<std::atomic<int>>(0);
    editor::ClipEditorServices services =
        w.editorServices(std::make_shared<editor::testsupport::FakePlayer>());
    services.transcribe = [heard, spoken](const QString&, const core::CancellationToken&) {
        ++*heard;
        return editor::testsupport::engineWords(spoken, true);
    };
    editor::ClipEditorViewModel editor(w.firstClip(), w.project, services);
    EXPECT_NE(editor.captionText().captionSync(), CaptionSync::none) << "no refresh was planned";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return editor.captionText().captionSync() == CaptionSync::ended; }, kRoadTimeoutMs));
    settle();
    editor.close();
    QStringList stored;
    if (const auto transcript = w.store.loadLatestTranscript(w.project.id))
        for (const core::TranscriptSegment& segment : *transcript)
            for (const core::WordTiming& word : segment.wordTimings) stored << word.word.trimmed();
    return {
        w.errors, *heard > 0 && stored.join(' ').contains(spoken.join(' ')),
        QStringLiteral("heard %1 time(s); stored: %2").arg(heard->load()).arg(stored.join(' '))};
}

RoadRun editorAutoGradeRun(RoadWorld& w) {
    editor::ClipEditorViewModel editor(
        w.firstClip(), w.project,
        w.editorServices(std::make_shared<editor::testsupport::FakePlayer>()));
    settle();
    editor.colour().autoGrade(treatments::AutoGradeService::Scope::all);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.colour().isAutoGrading(); }, kRoadTimeoutMs));
    const QString error = editor.colour().autoGradeError().value_or(QString());
    editor.close();
    // The grade's own line, not the editor's banner as it opened.
    return {QStringList{error}, error.isEmpty(), error};
}

RoadRun editorAutoReframeRun(RoadWorld& w) {
    editor::ClipEditorViewModel editor(
        w.firstClip(), w.project,
        w.editorServices(std::make_shared<editor::testsupport::FakePlayer>()));
    settle();
    const core::CropRect before = editor.framing().cropRect();
    editor.framing().autoReframe();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.framing().isReframing(); }, kRoadTimeoutMs));
    const QString message = editor.framing().reframeMessage();
    const bool kept = editor.framing().cropRect() == before;
    editor.close();
    // Refused, the framing stays as it was.
    const bool refused = message.contains(fx::rewrittenTalkSentence());
    if (refused) {
        EXPECT_TRUE(kept);
    }
    return {QStringList{message},
            !refused && !message.isEmpty() &&
                !message.startsWith(QStringLiteral("Auto-Reframe could not")),
            message};
}

RoadRun editorRemoveFillersRun(RoadWorld& w) {
    fx::ConsoleLines console;
    editor::ClipEditorViewModel editor(
        w.firstClip(), w.project,
        w.editorServices(std::make_shared<editor::testsupport::FakePlayer>()));
    settle();
    editor.cuts().removeFillers();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !editor.cuts().isApplyingFillerCut(); }, kRoadTimeoutMs));
    const QString message = editor.cuts().fillerMessage();
    const bool cut = editor.cuts().hasFillerCut();
    editor.close();
    // The pauses were measured on the clip's sound.
    const bool heard =
        console.starting(QStringLiteral("[ClipEditor] Clip audio for pause detection failed"))
            .isEmpty();
    const bool refused = message.contains(fx::rewrittenTalkSentence());
    if (refused) {
        EXPECT_FALSE(cut);
    }
    return {QStringList{message}, !refused && heard && !message.isEmpty(), message};
}

RoadRun socialFramesRun(RoadWorld& w) {
    const core::Clip clip = w.firstClip();
    const core::Project project = w.project;
    social::SocialServices services;
    services.thumbnailDraftsFolder = w.dir.filePath("work/drafts");
    services.candidatesFolder = w.dir.filePath("work/frames");
    social::SocialTabModel model(
        [clip, project] {
            social::SocialClipContext context;
            context.clip = clip;
            context.project = project;
            context.title = clip.title;
            context.startTime = clip.startTime;
            context.endTime = clip.endTime;
            return context;
        },
        services);
    model.regenerateThumbnailCandidates();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isGeneratingCandidates(); }, kRoadTimeoutMs));
    const QString message = model.thumbnailValidationMessage().value_or(QString());
    bool framed = !model.thumbnailCandidates().empty();
    for (const social::ThumbnailCandidate& candidate : model.thumbnailCandidates())
        framed = framed && QFileInfo(candidate.filePath).isFile();
    return {QStringList{message}, framed,
            QStringLiteral("%1 frame(s): %2").arg(model.thumbnailCandidates().size()).arg(message)};
}

// No clip's picture is kept in memory from an earlier road: each is drawn
// from the video or not at all.
void forgetThumbnails(RoadWorld&) {
    media::clearThumbnailMemoryCaches();
}

RoadRun clipThumbnailsRun(RoadWorld& w) {
    pipeline::ProcessingServices services = fx::offlineProcessingServices(w.dir.path());
    services.store = &w.store;
    services.llm = w.llm.get();
    const QString folder = w.dir.filePath("work/thumbs");
    services.thumbnailFolder = folder;
    pipeline::AnalysisRun(w.project, pipeline::ProcessingOptions{}, services)
        .generateClipThumbnails({w.firstClip()}, {});
    const bool drawn = QFileInfo::exists(media::thumbnailFilePath(w.firstClip().id, folder));
    media::clearThumbnailMemoryCaches();
    return {{}, drawn, QStringLiteral("no thumbnail in ") + folder};
}

RoadRun retryRun(RoadWorld& w) {
    pipeline::ProcessingOptions retry;
    retry.maxClips = 2;
    retry.projectMadeForThisRun = false;
    pipeline::ProcessingServices services = fx::offlineProcessingServices(w.dir.path());
    services.store = &w.store;
    services.llm = w.llm.get();
    const auto outcome = pipeline::AnalysisRun(w.project, retry, services).run();
    return {QStringList{outcome.error}, outcome.kind == pipeline::RunOutcome::Kind::completed,
            outcome.error};
}

// Most of the talk uncovered again, so that Generate More has something to look for.
void keepTheOpeningClip(RoadWorld& w) {
    for (const core::Clip& clip : w.clips)
        if (clip.startTime > 0.0) w.store.deleteClip(clip.id);
    w.clips = w.store.fetchClips(w.project.id);
}

RoadRun generateMoreRun(RoadWorld& w) {
    auto model = std::make_unique<ClipGridViewModel>(w.project, w.services());
    clips::testsupport::waitForTitlePasses(*model);
    QSignalSpy done(model.get(), &ClipGridViewModel::generateMoreFinished);
    model->generateMore();
    EXPECT_TRUE(done.wait(kRoadTimeoutMs));
    const QString banner = model->generateMoreBanner().value_or(QString());
    QStringList said = w.errors;
    said << banner;
    const bool found = banner == pipeline::GenerateMoreText::noneFound ||
                       banner.startsWith(QStringLiteral("Added"));
    return {said, found, banner};
}

RoadRun proxyRun(RoadWorld& w) {
    const QString error =
        errorOf([&] { media::EditingMediaService::prepareEditingProxy(w.project); });
    const auto row = w.store.fetchProject(w.project.id);
    const bool made = error.isEmpty() && row && row->editingMediaStatus == "ready" &&
                      QFileInfo::exists(media::EditingMediaService::proxyPath(w.project.id));
    return {QStringList{error}, made, error};
}

// The master copy begun and never finished: the project row says "none"
// with the source's fingerprint as it was when the copy began.
void leaveTheMasterUnfinished(RoadWorld& w) {
    w.project.cfrMasterStatus = QStringLiteral("none");
    w.project.cfrMasterURL.reset();
    w.project.cfrMasterMadeBy.reset();
    w.store.saveProject(w.project);
}

RoadRun unfinishedMasterRun(RoadWorld& w) {
    core::Project made;
    const QString error =
        errorOf([&] { made = media::EditingMediaService::resumeCFRMaster(w.project, w.store); });
    const QString master = made.cfrMasterURL.value_or(QString());
    return {{},
            error.isEmpty() && made.cfrMasterStatus == QLatin1String("ready") &&
                QFileInfo(master).isFile() && !w.isTheVideo(master),
            error + QStringLiteral(" master: ") + made.cfrMasterStatus + QLatin1Char(' ') + master};
}

RoadRun montageRun(RoadWorld& w) {
    montage::MontageSession session(w.project, w.moments, montage::MontageMode::processShowcase,
                                    w.montageServices(120));
    session.setTargetDuration(montage::TargetDurationChoice::seconds15);
    session.runAnalysis();
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.phase() == montage::MontagePhase::review; },
                                kRoadTimeoutMs));
    session.exportMasterEdit();
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.phase() != montage::MontagePhase::exporting; },
                                kRoadTimeoutMs));
    const QString error = session.exportError().value_or(QString());
    return {QStringList{error},
            session.phase() == montage::MontagePhase::done && session.savedClip().has_value(),
            error};
}

RoadRun chaptersRun(RoadWorld& w) {
    std::vector<chapters::Chapter> made;
    const QString error = errorOf([&] {
        made =
            chapters::ChapterGenerationService::generate(w.project, true, {}, w.chapterContext());
    });
    return {QStringList{error}, !made.empty(), error};
}

// Three chapters the rules take for the talk, stored as the review stores them.
void cacheChapters(RoadWorld& w) {
    const std::vector<chapters::Chapter> list{
        chapters::Chapter::make(0, "Intro", chapters::ChapterSource::opener),
        chapters::Chapter::make(10, "Soil", chapters::ChapterSource::speech),
        chapters::Chapter::make(20, "Water", chapters::ChapterSource::speech)};
    w.project = chapters::ChapterExportService::saveCached(list, w.project, w.store);
}

RoadRun chapterCacheRun(RoadWorld& w) {
    std::vector<chapters::Chapter> answered;
    const QString error = errorOf([&] {
        answered =
            chapters::ChapterGenerationService::generate(w.project, false, {}, w.chapterContext());
    });
    const auto cached = chapters::ChapterExportService::decodeCached(w.project.chaptersJSON);
    return {QStringList{error}, cached && answered == cached->chapters, error};
}

RoadRun chapterReviewRun(RoadWorld& w) {
    chapters::ChapterReviewViewModel::Dependencies dependencies;
    dependencies.generation = w.chapterContext();
    chapters::ChapterReviewViewModel review(w.project, dependencies);
    review.loadOnAppear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !review.isGenerating(); }, kRoadTimeoutMs));
    const auto cached = chapters::ChapterExportService::decodeCached(w.project.chaptersJSON);
    const QString error = review.errorMessage().value_or(QString());
    return {QStringList{error}, cached && review.chapters() == cached->chapters, error};
}

RoadRun customClipServiceRun(RoadWorld& w) {
    customclip::CustomClipServices services;
    services.store = &w.store;
    services.llm = w.llm.get();
    services.workFolder = w.dir.filePath("work");
    services.savePreferences = false;
    auto reads = std::make_shared<int>(0);
    services.extractAudio = [reads](const QString&, const QString&, double, double,
                                    const core::CancellationToken&) {
        ++*reads;
        throw core::Error(QStringLiteral("no sound in this test"));
    };
    const core::TranscriptSegments& talk = fx::analysedTalk().transcript;
    std::optional<core::Clip> made;
    const QString error = errorOf([&] {
        made = customclip::CustomClipService(services).createCustomClip(
            w.project, talk.front().startTime, talk.back().endTime);
    });
    return {QStringList{error}, made && w.store.fetchClip(made->id).has_value(), error};
}

RoadRun customClipCreatorRun(RoadWorld& w) {
    int players = 0;
    auto reads = std::make_shared<QStringList>();
    customclip::CreatorServices services;
    services.makePlayer = [&players] {
        ++players;
        return customclip::testsupport::makeCreatorPlayer();
    };
    services.loadTranscript = [&w](const QUuid& id) { return w.store.loadLatestTranscript(id); };
    services.loadWaveform = [reads](const QString& path, int, const core::CancellationToken&) {
        *reads << path;
        return std::vector<float>(8, 0.5F);
    };
    services.showError = [&w](const QString& message) { w.errors << message; };
    customclip::CustomClipCreatorViewModel model(w.project, w.project.sourceVideoURL, std::nullopt,
                                                 services);
    model.prepare();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isWaveformLoading(); }, kRoadTimeoutMs));
    model.tearDown();
    bool drawn = false;
    for (const QString& path : *reads) drawn = drawn || w.isTheVideo(path);
    return {w.errors, players > 0 && drawn, QStringLiteral("no player or no waveform")};
}

RoadRun gridRun(RoadWorld& w) {
    auto model = std::make_unique<ClipGridViewModel>(w.project, w.services());
    clips::testsupport::waitForTitlePasses(*model);
    return {w.errors, w.isTheVideo(model->cardVideo()),
            QStringLiteral("the cards play: ") + model->cardVideo()};
}

// The clip's finished file, as the export leaves it before the hand-off.
QString finishedClip(const RoadWorld& w) {
    return w.out() + QStringLiteral("/opening.mp4");
}

void exportTheClip(RoadWorld& w) {
    fx::writeFileBytes(finishedClip(w), "a finished clip");
}

RoadRun editorHandoffRun(RoadWorld& w) {
    const QString finished = finishedClip(w);
    exporting::ExportSettings settings = w.smallExport();
    settings.setEditorHandoffFormat(exporting::EditorHandoffFormat::both);
    exporting::HandoffEnvironment desktop;
    desktop.probeVideoSize = [](const QString&) { return std::pair{160, 120}; };
    desktop.openDocument = [](const QString&) {};
    const auto outcome =
        exporting::writeEditorHandoff({{exporting::ExportClip::of(w.firstClip()), finished, {}, 1}},
                                      w.project, settings, desktop);
    return {QStringList{outcome.error}, !outcome.failed() && !outcome.writtenFiles.isEmpty(),
            outcome.error};
}

RoadRun captionFillRun(RoadWorld& w) {
    const core::Clip& clip = w.firstClip();
    const double length = clip.endTime - clip.startTime;
    // Words only at the clip's two ends: a hole the fill transcribes again.
    const auto word = [](const char* text, double start, double end) {
        return captions::CaptionLine::make(QString::fromLatin1(text), start, end,
                                           {core::WordTiming::make(text, start, end)});
    };
    const captions::CaptionLines holed{word("hello", 0.0, 0.4),
                                       word("goodbye", length - 0.4, length)};
    auto reads = std::make_shared<QStringList>();
    captions::CaptionGapFillServices services;
    services.extractAudio = [reads](const QString& source, const QString& wav, double, double) {
        *reads << source;
        fx::writeFileBytes(wav, "RIFF");
    };
    services.transcribe = [clip](const QString&) {
        // The talk's own words, heard from the window's start 2 s before the clip.
        const double windowStart = std::max(clip.startTime - 2.0, 0.0);
        core::TranscriptSegments heard;
        for (const core::TranscriptSegment& segment : fx::analysedTalk().transcript) {
            std::vector<core::WordTiming> words;
            for (const core::WordTiming& w : segment.wordTimings)
                words.push_back(
                    core::WordTiming::make(w.word, w.start - windowStart, w.end - windowStart));
            heard.push_back(core::TranscriptSegment::make(segment.startTime - windowStart,
                                                          segment.endTime - windowStart,
                                                          segment.text, 1.0F, words));
        }
        return heard;
    };
    services.database = &w.store;
    const captions::CaptionLines lines = captions::exportCaptionLinesFillingGaps(
        holed, captions::CaptionLinesOrigin::transcript, clip, w.project, true, 30.0, services);
    bool read = false;
    for (const QString& path : *reads) read = read || w.isTheVideo(path);
    return {{},
            read && lines != holed,
            QStringLiteral("the hole was left in a clip of %1 s, %2 lines read")
                .arg(length)
                .arg(reads->size())};
}

const std::vector<Road>& roads() {
    static const std::vector<Road> all{
        {"Export", exportRun},
        {"ExportAll", exportAllRun},
        {"PostRender", postRenderRun},
        {"EditorPreview", editorPreviewRun},
        {"EditorWaveform", editorWaveformRun},
        {"EditorRetranscription", editorRetranscriptionRun},
        {"EditorCaptionRefresh", editorCaptionRefreshRun, keepOnlySpeechOutsideTheClip},
        {"EditorAutoGrade", editorAutoGradeRun},
        {"EditorAutoReframe", editorAutoReframeRun},
        {"EditorRemoveFillers", editorRemoveFillersRun},
        {"SocialFrames", socialFramesRun},
        {"ClipThumbnails", clipThumbnailsRun, forgetThumbnails, false},
        {"Retry", retryRun},
        {"GenerateMore", generateMoreRun, keepTheOpeningClip},
        {"EditingProxy", proxyRun},
        {"UnfinishedMaster", unfinishedMasterRun, leaveTheMasterUnfinished, false},
        {"Montage", montageRun},
        {"Chapters", chaptersRun},
        {"ChapterCache", chapterCacheRun, cacheChapters},
        {"ChapterReview", chapterReviewRun, cacheChapters},
        {"CustomClipService", customClipServiceRun},
        {"CustomClipCreator", customClipCreatorRun},
        {"Grid", gridRun},
        {"EditorHandoff", editorHandoffRun, exportTheClip},
        {"CaptionFill", captionFillRun, nullptr, false},
    };
    return all;
}

class RewrittenVideoRoads : public ::testing::TestWithParam<Road> {
protected:
    static void SetUpTestSuite() { (void)fx::analysedTalk(); }
    void SetUp() override {
        const auto& talk = fx::analysedTalk();
        ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
        // Each run scans again rather than reading another run's kept scores.
        analysis::HeuristicScannerService::shared().forget(
            talk.project.id.toString(QUuid::WithoutBraces));
    }
};

// Refused with the sentence, nothing read of the other video, nothing written.
void expectRefused(const Road& road, RoadWorld& world) {
    const QString sentence = fx::rewrittenTalkSentence();
    if (road.prepare) road.prepare(world);
    const StoreRows rowsBefore = rowsOf(world);
    const QStringList filesBefore = filesUnder(world.dir.path());
    const QStringList dataBefore = filesUnder(qEnvironmentVariable("XDG_DATA_HOME"));

    const RoadRun run = road.run(world);
    settle();

    EXPECT_FALSE(run.worked) << "the other video was used";
    if (road.saysTheSentence) {
        EXPECT_TRUE(std::any_of(run.said.begin(), run.said.end(), [&](const QString& s) {
            return s.contains(sentence);
        })) << run.said.join(" | ").toStdString();
    }
    EXPECT_TRUE(rowsOf(world) == rowsBefore) << "the store was written";
    EXPECT_EQ(filesUnder(world.dir.path()).join('\n').toStdString(),
              filesBefore.join('\n').toStdString());
    EXPECT_EQ(filesUnder(qEnvironmentVariable("XDG_DATA_HOME")).join('\n').toStdString(),
              dataBefore.join('\n').toStdString());
}

TEST_P(RewrittenVideoRoads, ARewrittenVideoIsRefusedAndNothingIsWritten) {
    RoadWorld world(true);
    expectRefused(GetParam(), world);
}

// The master is the user's file under a second name whatever the row says
// of how it was made: a value another build wrote, or none, holds it too.
TEST_P(RewrittenVideoRoads, ARewrittenVideoIsRefusedWhateverTheRowSaysOfItsMaster) {
    RoadWorld world(true, QStringLiteral("Copying "));
    expectRefused(GetParam(), world);
}

TEST_P(RewrittenVideoRoads, TheVideoAsAnalysedIsRead) {
    RoadWorld world(false);
    const Road& road = GetParam();
    if (road.prepare) road.prepare(world);
    const RoadRun run = road.run(world);
    settle();
    EXPECT_TRUE(run.worked) << run.why.toStdString();
    for (const QString& said : run.said)
        EXPECT_FALSE(said.contains(QStringLiteral("changed since it was analyzed")))
            << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, RewrittenVideoRoads, ::testing::ValuesIn(roads()),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.name);
                         });

// The talk as analysed, written over in place once Export All's first render
// has begun reading it: whatever ffmpeg made of the two videos, nothing is
// saved, and the user reads the sentence, not that the export or the master
// file is broken.
TEST(RewrittenWhileRead, ExportAllSaysTheSentenceAndSavesNothing) {
    const auto& talk = fx::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    RoadWorld world(false);
    const QByteArray other = fx::fileBytes(fx::makeAnotherVideo(world.dir.path()));
    ASSERT_FALSE(other.isEmpty());
    const StoreRows rowsBefore = rowsOf(world);
    const QString video = world.project.sourceVideoURL;
    auto written = std::make_shared<std::atomic<bool>>(false);

    const RoadRun run = exportAllWatching(world, [=](const exporting::ExportProgress& p) {
        if (p.phase != exporting::ExportPhase::encoding || p.clipProgress <= 0.0 ||
            written->exchange(true))
            return;
        fx::writeOverInPlace(video, other);
    });
    settle();

    ASSERT_TRUE(written->load()) << "no render began: " << run.why.toStdString();
    EXPECT_FALSE(run.worked);
    EXPECT_TRUE(run.why.contains(fx::rewrittenTalkSentence())) << run.why.toStdString();
    EXPECT_FALSE(run.why.contains(QStringLiteral("incomplete")));
    EXPECT_FALSE(run.why.contains(QStringLiteral("cfr_master")));
    EXPECT_TRUE(filesUnder(world.out()).isEmpty())
        << filesUnder(world.out()).join('\n').toStdString();
    EXPECT_TRUE(rowsOf(world) == rowsBefore) << "the store was written";
}

// ---- Importing the video again ---------------------------------------------------------
// The sentence says to import the video again. Done so over the analysed
// talk's own file, on the import screen's route (the project handed to the
// analysis while its master is copied beside it) and with its options, the
// new project hears the file as it is now: written over by another talk, the
// words are the other talk's; left as analysed, the analysis's stored words
// are reused.

// Another talk, about as long as the analysed one, on another subject.
const QStringList& otherTalkSentences() {
    static const QStringList sentences{
        "Welcome back to the workshop where we repair old bicycles.",
        "Today the chain on this racing bike keeps slipping off.",
        "First we clean every link with a brush and some degreaser.",
        "Then we check the rear derailleur for a bent hanger.",
        "A bent hanger throws the gears out of line very quickly.",
        "We straighten it gently with a special alignment tool.",
        "Next we adjust the cable tension until shifting feels crisp.",
        "A drop of oil on each roller keeps the drivetrain quiet.",
        "Finally we test ride the bike around the parking lot.",
        "Bring your bicycle next week and we will tune the brakes.",
    };
    return sentences;
}

// The words of a talk as the speech engine gives them: lower case, letters
// and apostrophes only.
QStringList spokenWords(const QString& text) {
    QStringList words;
    for (QString word : text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        word.remove(QRegularExpression(QStringLiteral("[^a-z']")));
        if (!word.isEmpty()) words << word;
    }
    return words;
}

QStringList wordsOf(const core::TranscriptSegments& transcript) {
    QStringList words;
    for (const core::TranscriptSegment& segment : transcript)
        for (const core::WordTiming& word : segment.wordTimings) words << spokenWords(word.word);
    return words;
}

// The share of `talk`'s words, said only there and not in `other`, that
// `heard` holds.
double shareHeard(const QStringList& heard, const QStringList& talk, const QStringList& other) {
    QStringList own;
    for (const QString& word : talk)
        if (word.size() > 3 && !other.contains(word) && !own.contains(word)) own << word;
    if (own.isEmpty()) return 0.0;
    int found = 0;
    for (const QString& word : own) found += heard.contains(word) ? 1 : 0;
    return double(found) / double(own.size());
}

// The bytes of `talk` with its pictures on an even 30 fps grid and its sound
// as it is: a file whose master the import copies beside the analysis.
QByteArray atThirtyFramesASecond(const QString& talk, const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("at 30 fps.mp4"));
    QString error;
    if (!fx::runFFmpeg(
            {"-y",      "-hide_banner", "-loglevel", "error",   "-i",   talk,   "-vf",
             "fps=30",  "-fps_mode",    "cfr",       "-r",      "30",   "-c:v", "libx264",
             "-preset", "ultrafast",    "-pix_fmt",  "yuv420p", "-c:a", "copy", path},
            &error)) {
        ADD_FAILURE() << "the talk could not be set at 30 fps: " << error.toStdString();
        return {};
    }
    const QByteArray bytes = fx::fileBytes(path);
    QFile::remove(path);
    return bytes;
}

// Writes `bytes` over the file in place (every name of it changes), dated
// `secondsLater` after now.
void writeOver(const QString& video, const QByteArray& bytes, int secondsLater) {
    ASSERT_FALSE(bytes.isEmpty());
    fx::writeFileBytes(video, bytes);
    QFile touched(video);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(secondsLater),
                        QFileDevice::FileModificationTime);
}

struct ImportAgain {
    const char* name;
    bool rewritten;
};

TEST(RewrittenVideoImportAgain, TheNewProjectHasTheWordsOfTheVideoAsItIsNow) {
    const auto& talk = fx::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    const QStringList oldTalk = spokenWords(fx::analysedTalkSentences().join(' '));
    const QStringList otherTalk = spokenWords(otherTalkSentences().join(' '));
    for (const ImportAgain c :
         {ImportAgain{"ImportAgain", true}, ImportAgain{"ImportAgainUnchanged", false}}) {
        SCOPED_TRACE(c.name);
        RoadWorld world(false);
        // The analysed talk's own file, its sound as heard, at a rate the
        // import copies; its row records the file as it is.
        const QString video = world.project.sourceVideoURL;
        writeOver(video, atThirtyFramesASecond(video, world.dir.path()), -60);
        if (HasFatalFailure()) return;
        world.project.cfrMasterSourceFingerprint = core::fileFingerprint(video);
        world.store.saveProject(world.project);
        ASSERT_EQ(world.store.loadLatestTranscript(world.project.id), talk.transcript)
            << "the analysis's words are not stored for its project";
        if (c.rewritten) {
            const QString other = fx::makeSceneTalkVideo(world.dir.filePath("other talk.mp4"),
                                                         otherTalkSentences(), 1.6, 12.0, 160, 120);
            ASSERT_FALSE(other.isEmpty()) << "the other talk could not be made";
            writeOver(video, atThirtyFramesASecond(other, world.dir.path()), 0);
            if (HasFatalFailure()) return;
            ASSERT_NE(core::fileFingerprint(video), world.project.cfrMasterSourceFingerprint);
        }

        importer::ImportViewModel screen;
        QSignalSpy imported(&screen, &importer::ImportViewModel::importFinished);
        screen.importFile(video);
        if (imported.isEmpty()) {
            ASSERT_TRUE(imported.wait(kRoadTimeoutMs));
        }
        ASSERT_TRUE(screen.isReadyToAnalyze()) << screen.errorMessage().value_or("").toStdString();
        QSignalSpy prepared(&screen, &importer::ImportViewModel::projectPrepared);
        QSignalSpy recorded(&screen, &importer::ImportViewModel::masterRecorded);
        screen.prepareProject(world.store);
        if (prepared.isEmpty()) {
            ASSERT_TRUE(prepared.wait(kRoadTimeoutMs));
        }
        const auto fresh = prepared.front().front().value<core::Project>();
        ASSERT_NE(fresh.id, world.project.id);
        ASSERT_EQ(fresh.sourceVideoURL, video);
        // Handed on while its master is copied: the analysis reads the file.
        ASSERT_EQ(fresh.cfrMasterStatus, QStringLiteral("none"));

        pipeline::ProcessingServices services =
            fx::offlineProcessingServices(world.dir.filePath("work"));
        services.store = &world.store;
        services.llm = world.llm.get();
        fx::ConsoleLines console;
        const pipeline::RunOutcome outcome =
            pipeline::AnalysisRun(
                fresh,
                screen.processingOptions(importer::ClipCount::three, importer::ClipLength::auto_),
                services)
                .run();
        const bool reused =
            !console.starting(QStringLiteral("[Transcription] Reused cached transcript")).isEmpty();
        // The master copied beside the run is recorded before the screen goes.
        if (recorded.isEmpty()) {
            EXPECT_TRUE(recorded.wait(kRoadTimeoutMs));
        }
        settle();
        ASSERT_EQ(outcome.kind, pipeline::RunOutcome::Kind::completed)
            << outcome.error.toStdString();

        const auto stored = world.store.loadLatestTranscript(fresh.id);
        ASSERT_TRUE(stored.has_value()) << "the new project has no words";
        const QStringList heard = wordsOf(*stored);
        const QString said = heard.join(' ');
        if (c.rewritten) {
            EXPECT_FALSE(reused) << "the old video's words were reused";
            EXPECT_NE(said, wordsOf(talk.transcript).join(' '));
            // The engine hears synthetic speech roughly: a good part of
            // the other talk's own words, next to none of the old talk's.
            const double newShare = shareHeard(heard, otherTalk, oldTalk);
            const double oldShare = shareHeard(heard, oldTalk, otherTalk);
            EXPECT_GE(newShare, 0.2) << said.toStdString();
            EXPECT_LE(oldShare, 0.05) << oldShare << ": " << said.toStdString();
        } else {
            EXPECT_TRUE(reused) << "the unchanged video was transcribed again";
            EXPECT_EQ(said.toStdString(), wordsOf(talk.transcript).join(' ').toStdString());
        }
        // The analysed project keeps its own words either way.
        EXPECT_EQ(world.store.loadLatestTranscript(world.project.id), talk.transcript);
    }
}

}  // namespace
}  // namespace vantorel::app
