// The editor's Export renders what the editor shows: captions switched off
// stay off, a voice-over's words replace the speech it covers, and the hook
// card carries the hook as edited. Real renders of a generated talk (a dark
// still with espeak speech); the microphone is a generated tone.
#include "app/editor_wiring.h"

#include "brandkit/brand_kit_store.h"
#include "clips/clip_grid_view.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "editor/views/clip_editor_window.h"
#include "export/views/export_sheet.h"
#include "platform/secret_store.h"
#include "render/hook_card_renderer.h"
#include "social/clip_schedule_service.h"
#include "social/post_render_request.h"
#include "social/social_account_service.h"
#include "social/social_accounts.h"
#include "social/social_posting_service.h"
#include "social/social_settings_test_support.h"
#include "testing/media_fixtures.h"
#include "testing/test_http_server.h"
#include "treatments/tone_microphone_test_support.h"
#include "treatments/voice_over_service.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel::app {
namespace {

// Its qGray is (20 * 11 + 60 * 16 + 30 * 5) / 32 = 41, far under the 160 that drawnPixels counts
// as bright, so the still adds nothing to the count. Its red of 20 also keeps it apart from the
// red logo.
const QColor kBackground(20, 60, 30);

// Bright pixels outside the logo's corner: the talk is a dark still in dark
// bars, so anything bright was drawn over it (captions are white).
int drawnPixels(const QImage& frame) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            // The skipped corner is a third of the width by an eighth of the height. In a frame
            // 240 pixels wide that drops x from 0 to 79, so the mark's edges can't add to the
            // count.
            if (x < frame.width() / 3 && y < frame.height() / 8) continue;
            if (qGray(frame.pixel(x, y)) > 160) ++n;
        }
    return n;
}

// How far a frame is from a hook card, over the card's opaque panel (the
// picture shows through the rest).
double distanceToCard(const QImage& frame, const QString& hook,
                      const brandkit::BrandHeadlineStyle& style) {
    // The card is drawn at the frame's own size, so the same x and y can be read from both images.
    // Straight ARGB32 matters because pixel() would return colours already scaled by alpha from a
    // premultiplied image, and their gray values would come out too dark.
    const QImage card = render::drawHookCard(frame.width(), frame.height(), hook, style)
                            .convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int counted = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb c = card.pixel(x, y);
            // Alpha below 230 of 255 means the picture would mix into the colour, so such a pixel
            // says nothing about the card.
            if (qAlpha(c) < 230) continue;
            sum += std::abs(qGray(frame.pixel(x, y)) - qGray(c));
            ++counted;
        }
    // The result is the mean gray difference per opaque pixel. A card with no opaque pixel yields
    // 255, the largest difference there can be, so it reads as no match and there is no division
    // by zero.
    return counted ? sum / counted : 255.0;
}

// A file that can't be opened gives an empty string, which passes a check that some text is
// absent. Each caller therefore also checks for content that must be present.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Exports from the editor's own Export into `folder`, with the editor
// hand-off `handoff`; the stored burn-in switch is on, so only the editor's
// own switch can keep captions off.
QString exportFromEditorWindow(
    editor::ClipEditorWindow& window, const QString& folder,
    exporting::EditorHandoffFormat handoff = exporting::EditorHandoffFormat::off) {
    editor::ClipEditorViewModel& model = window.model();
    // The click goes through the wiring set up by wireEditorExport, so that call must have been
    // made on the window first. The sheet is then looked for as a child of the window, and if none
    // turns up the empty result fails the caller's assertion.
    window.exportButton()->click();
    exporting::views::ExportSheet* sheet = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (sheet = window.findChild<exporting::views::ExportSheet*>()); }))
        return {};
    // The sheet opens on the editor's state and asks for it again on Export.
    EXPECT_TRUE(sheet->input().resolveEditorSnapshot);
    EXPECT_EQ(sheet->burnInToggle()->isChecked(), model.isCaptionsEnabled());
    // With no look in the input, value_or compares against a default snapshot instead of reading
    // an empty optional.
    EXPECT_EQ(sheet->input().look.value_or(exporting::ExportEditorSnapshot{}).hookFrameText,
              model.effectiveHookText());
    exporting::ExportSettings& s = sheet->model().mutableSettings();
    s.outputFolder = folder;
    // A short edge of 240 and low quality keep these real renders quick. The posted render further
    // down uses the same two values so that its frames can be compared with these.
    s.maxOutputShortEdge = 240;
    s.quality = core::ExportQuality::low;
    sheet->model().setBurnInCaptions(true);
    s.exportSRT = true;
    // These two switches keep a test run from opening folders or raising notifications on the
    // desktop.
    s.openFolderAfterExport = false;
    s.sendNotification = false;
    s.setEditorHandoffFormat(handoff);
    sheet->startExport();
    // Not exporting is not enough on its own, as that could also hold before the export gets
    // going. The wait needs an outcome as well, either completion or an error, and gives up after
    // 240 seconds.
    const bool ended = QTest::qWaitFor(
        [&] {
            return !sheet->model().isExporting() &&
                   (sheet->model().isComplete() || sheet->model().error());
        },
        240000);
    // The path is copied out before the sheet is deleted. It stays empty on a timeout, an error or
    // an empty file list, and callers assert on that.
    const QString file =
        ended && sheet->model().isComplete() ? sheet->model().exportedFiles().value(0) : QString();
    // ADD_FAILURE is used because the ASSERT macros return without a value and can't be used in a
    // function that returns a QString.
    if (sheet->model().error()) ADD_FAILURE() << sheet->model().error()->toStdString();
    // Without this the next export from the same window could find this finished sheet through
    // findChild instead of the new one.
    delete sheet;
    return file;
}

// One window exports twice, first with captions off and no voice-over, then with both, and later
// the same clip is posted. The order matters: the first file must be rendered before the narration
// is recorded, and the post is compared with a frame of the second.
TEST(EditorExportEndToEnd, TheExportShowsTheEditorsCaptionsVoiceOverAndHook) {
    QTemporaryDir dir;
    QImage still(320, 240, QImage::Format_RGB32);
    still.fill(kBackground);
    const QString video = vantorel::testing::makeStillTalkVideo(
        dir.filePath("talk.mp4"), still,
        {QStringLiteral("water the tomatoes early every morning before the sun gets hot")}, 0.3);
    ASSERT_FALSE(video.isEmpty());
    const double length = vantorel::testing::probeDuration(video);
    // The clip below ends at 3.5 seconds, so the talk has to be longer than that.
    ASSERT_GT(length, 3.5);

    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath("vantorel.db"));
    const core::Project project = core::Project::create(QStringLiteral("Garden"), video, length);
    store.saveProject(project);
    // The speech engine's words: no case, no punctuation, over the whole talk.
    const QStringList spoken =
        QStringLiteral("water the tomatoes early every morning before the sun gets hot").split(' ');
    std::vector<core::WordTiming> words;
    // The words share the talk evenly, less 0.1 seconds at each end. With a length of 4.6 and 11
    // words the step is 4.4 / 11 = 0.4: the first word runs from 0.1 to 0.46, the second starts at
    // 0.5, and the last ends at 4.46, inside the segment's end of 4.5. The last tenth of each step
    // is a gap.
    const double step = (length - 0.2) / spoken.size();
    for (int i = 0; i < spoken.size(); ++i)
        words.push_back(core::WordTiming::make(spoken[i], 0.1 + i * step, 0.1 + (i + 0.9) * step));
    store.saveTranscriptSegments(
        project.id,
        {core::TranscriptSegment::make(0.1, length - 0.1, spoken.join(' '), 1.0F, words)},
        QStringLiteral("test"), core::TranscriptCacheSource::editorEdit);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("Water Early");
    // This stored hook must differ from the one set in the editor later, since the opening frame
    // is measured against both cards.
    clip.hookText = QStringLiteral("Good soil starts here");
    clip.startTime = 0.0;
    clip.endTime = 3.5;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    store.saveClip(clip);

    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(QColor(255, 0, 0));
    ASSERT_TRUE(logo.save(dir.filePath("logo.png")));
    // The kit is saved and made active before the window opens and before anything is rendered.
    // The second test saves and activates a kit of its own, so it doesn't depend on this one.
    brandkit::BrandKit kit = brandkit::BrandKit::makeDefault();
    kit.logoPath = dir.filePath("logo.png");
    kit.watermarkPosition = brandkit::WatermarkPosition::topLeft;
    kit.watermarkOpacity = 1.0;
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveKit(kit));
    ASSERT_TRUE(brandkit::BrandKitStore::shared().setActiveKit(kit.id));

    // The narration as the engine hears it; the clip's own audio gives the talk.
    const QStringList narrated =
        QStringLiteral("narrated garden story told slowly today").split(' ');
    // The services hold a plain pointer to the recorder. It is declared before the window and so
    // is destroyed after it.
    treatments::VoiceOverService recorder(std::make_unique<treatments::testsupport::ToneBackend>());
    recorder.refreshDevices();
    editor::ClipEditorServices services;
    services.store = &store;
    services.player = std::make_shared<editor::testsupport::FakePlayer>();
    services.voiceOver = &recorder;
    services.voiceOverCountdownStepMs = 5;
    services.workFolder = dir.filePath("work");
    services.sourceAspectRatio = 4.0 / 3.0;
    // A minute's delay means the test can't count on an automatic save. The edits are written by
    // saveNow before the clip is read back for the post.
    services.autoSaveDelayMs = 60000;
    // Capturing by value gives the callback its own copies of the word lists and the length, so it
    // doesn't depend on this scope's variables whenever it is run.
    services.transcribe = [=](const QString& wav, const core::CancellationToken&) {
        // The file name decides which words are heard: a name starting with "vo_" gets the
        // narration, anything else gets the talk.
        if (!QFileInfo(wav).fileName().startsWith(QStringLiteral("vo_")))
            return core::TranscriptSegments{
                core::TranscriptSegment::make(0.1, length - 0.1, spoken.join(' '), 1.0F, words)};
        std::vector<core::WordTiming> said;
        // A word starts every half second and lasts 0.4 seconds. The sixth, at i = 5, runs from
        // 2.8 to 3.2, which is where the segment ends.
        for (int i = 0; i < narrated.size(); ++i)
            said.push_back(core::WordTiming::make(narrated[i], 0.3 + i * 0.5, 0.3 + i * 0.5 + 0.4));
        return core::TranscriptSegments{
            core::TranscriptSegment::make(0.3, 3.2, narrated.join(' '), 1.0F, said)};
    };

    clips::ClipGridView grid(project, clips::ClipGridActions{});
    editor::ClipEditorWindow window(clip, project, services);
    wireEditorExport(window, grid);
    window.resize(1180, 860);
    window.show();
    editor::ClipEditorViewModel& model = window.model();
    // Captions must have arrived before the steps below. Otherwise an export with none would look
    // the same as one with captions switched off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.captions().empty(); }, 10000));

    const auto exportFromEditor = [&](const QString& folder) {
        return exportFromEditorWindow(window, folder);
    };

    // 1. Captions off, the hook edited and its card on.
    model.captionLook().setCaptionsEnabled(false);
    model.setHookText(QStringLiteral("Stop watering at noon"));
    model.brand().setHookFrameEnabled(true);
    const QString captionsOff = exportFromEditor(dir.filePath("off"));
    ASSERT_FALSE(captionsOff.isEmpty());

    // 2. A voice-over recorded and transcribed, captions back on.
    ASSERT_TRUE(model.voiceOver().startVoiceOverRecording());
    // Starting only begins a countdown, with steps of 5 ms here, so a true return doesn't yet mean
    // that recording is under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.voiceOver().isRecordingVoiceOver(); }, 5000));
    // Some of the tone is in the take before it stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.currentLevel() > 0.3F; }, 5000));
    model.voiceOver().stopVoiceOverRecording();
    // The take is transcribed when it stops.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The status text is needed beside the two flags. Both flags could be false in the
            // moment between the end of the take and the start of its transcription.
            return !model.voiceOver().isRecordingVoiceOver() &&
                   !model.captionText().isTranscribing() &&
                   model.captionText().transcribeStatusMessage() ==
                       QStringLiteral("Voice Over transcribed successfully.");
        },
        30000))
        << model.captionText().transcribeStatusMessage().value_or(QString()).toStdString();
    model.captionLook().setCaptionsEnabled(true);
    const QString captionsOn = exportFromEditor(dir.filePath("on"));
    ASSERT_FALSE(captionsOn.isEmpty());

    // The picture: nothing drawn over the talk where captions were off, the
    // captions where they were on; the kit's logo in both.
    const QImage offFrame = vantorel::testing::grabFrame(captionsOff, 2.6);
    // Both frames are taken at 2.6 seconds, before the clip's end at 3.5 and late enough for the
    // hook card to be gone. A card still showing would spoil the count for the captions-off frame.
    const QImage onFrame = vantorel::testing::grabFrame(captionsOn, 2.6);
    ASSERT_FALSE(offFrame.isNull());
    ASSERT_FALSE(onFrame.isNull());
    // The bounds are set well apart: a few stray bright pixels from encoding are tolerated, while
    // real caption text has to pass 300.
    EXPECT_LT(drawnPixels(offFrame), 40);
    EXPECT_GT(drawnPixels(onFrame), 300);
    for (const QImage* frame : {&offFrame, &onFrame}) {
        // One point inside the mark is sampled. In a frame 240 wide it is x = 10 + 240 * 15 / 200
        // = 28 and y = 14. High red rules out the background, and low green rules out white.
        const QColor mark = frame->pixelColor(10 + frame->width() * 15 / 200, 10 + 4);
        EXPECT_GT(mark.red(), 200);
        EXPECT_LT(mark.green(), 80);
    }

    // The hook card opens the clip with the hook as edited.
    const QImage opening = vantorel::testing::grabFrame(captionsOff, 0.5);
    // Setting the variable to a folder keeps the frames and the expected card for viewing by eye.
    // It has no effect on the checks.
    if (qEnvironmentVariableIsSet("VANTOREL_SAVE_TEST_FRAMES")) {
        const QDir out(qEnvironmentVariable("VANTOREL_SAVE_TEST_FRAMES"));
        opening.save(out.filePath("editor_export_hook.png"));
        offFrame.save(out.filePath("editor_export_captions_off.png"));
        onFrame.save(out.filePath("editor_export_voice_over.png"));
        render::drawHookCard(opening.width(), opening.height(), "Stop watering at noon",
                             kit.headlineStyle)
            .save(out.filePath("editor_export_expected_card.png"));
    }
    // The two distances are compared with each other because encoding noise and the panel the
    // cards have in common add to both. If the stored hook's card is 30 away, the edited one must
    // be under 24.
    const double edited = distanceToCard(opening, "Stop watering at noon", kit.headlineStyle);
    const double stored = distanceToCard(opening, "Good soil starts here", kit.headlineStyle);
    EXPECT_LT(edited, stored * 0.8) << edited << " vs " << stored;

    // The subtitles: the narration's words replace the talk's.
    const QString srt = readText(QFileInfo(captionsOn).path() + "/" +
                                 QFileInfo(captionsOn).completeBaseName() + ".srt");
    EXPECT_TRUE(srt.contains(QStringLiteral("garden story"), Qt::CaseInsensitive))
        << srt.toStdString();
    // "tomatoes" is only in the talk, so finding it would mean the covered speech had stayed in
    // the subtitles. The check above already fails on an empty file.
    EXPECT_FALSE(srt.contains(QStringLiteral("tomatoes"), Qt::CaseInsensitive))
        << srt.toStdString();

    // The same clip posted to a local YouTube: rendered on the export's road,
    // it carries the kit's logo and shows what the export shows.
    vantorel::testing::TestHttpServer youtube([&](const vantorel::testing::HttpRequest& r) {
        // The upload takes two requests. The first is answered with a Location that points back at
        // this server, and the video then arrives as the body sent to /yt-session. The handler may
        // refer to the server it is being passed to because it runs only once a request comes in.
        if (r.path == "/upload/youtube/v3/videos")
            return vantorel::testing::HttpResponse{
                200, "{}", {{"Location", youtube.base().toString().toUtf8() + "/yt-session"}}};
        if (r.path == "/yt-session") return vantorel::testing::HttpResponse{200, R"({"id":"v1"})"};
        return vantorel::testing::HttpResponse{404, ""};
    });
    platform::MemorySecretStore secrets;
    secrets.items[social::SocialAccountService::kYouTubeItem] =
        social::encodeAccount(social::YouTubeAccount{"UC1", "Garden", "", "yt-token", "rt",
                                                     QDateTime::currentDateTimeUtc().addDays(1)});
    social::SocialAccountService accounts(secrets, social::testing::settingsFor(youtube));
    // The schedules are kept in this variable through the two callbacks, which hold it by
    // reference, so it must be declared before the service and outlive it.
    std::optional<QByteArray> schedulesStored;
    social::ClipScheduleService schedules(
        {[&] { return schedulesStored; }, [&](const QByteArray& d) { schedulesStored = d; }, {}},
        nullptr, [] { return QDateTime::currentDateTimeUtc(); });
    social::SocialPostingService posting(accounts, schedules, social::PostingNotifications(),
                                         social::testing::settingsFor(youtube));
    posting.setResumeStatePath(dir.filePath("resume.json"));
    exporting::ExportSettings postSettings;
    postSettings.maxOutputShortEdge = 240;
    postSettings.quality = core::ExportQuality::low;
    // The post is built from the clip as stored, so the edited hook has to reach the database
    // before fetchClip. The captions and their style come straight from the live model.
    ASSERT_TRUE(model.saveNow());
    const core::Clip posted = *store.fetchClip(clip.id);
    social::SocialPostingService::YouTubePost post;
    post.render =
        social::postRenderRequest(exporting::ExportClip::of(posted), project, postSettings,
                                  model.captions(), model.captionStyle(), true);
    post.clipTitle = posted.title;
    post.metadata.title = posted.title;
    posting.postToYouTube(post);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posting.isPosting(); }, 240000));
    ASSERT_EQ(posting.postingError(), "");
    const QString uploaded = dir.filePath("uploaded.mp4");
    {
        QFile file(uploaded);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The body goes into a file because grabFrame takes a path, and the inner scope closes
        // that file before it is read. With no request recorded, value(0) gives an empty body and
        // the size check below fails.
        file.write(youtube.requestsTo("/yt-session").value(0).body);
    }
    const QImage postedFrame = vantorel::testing::grabFrame(uploaded, 2.6);
    // Equal sizes are a precondition for the loop below, which reads both images at the same
    // coordinates.
    ASSERT_EQ(postedFrame.size(), onFrame.size());
    const QColor mark = postedFrame.pixelColor(10 + postedFrame.width() * 15 / 200, 10 + 4);
    EXPECT_GT(mark.red(), 200);
    EXPECT_LT(mark.green(), 80);
    int differing = 0;
    for (int y = 0; y < onFrame.height(); ++y)
        for (int x = 0; x < onFrame.width(); ++x)
            if (std::abs(qGray(postedFrame.pixel(x, y)) - qGray(onFrame.pixel(x, y))) > 60)
                ++differing;
    // The two files are separate encodes, so small differences are expected. A pixel counts only
    // when its gray is off by more than 60, and fewer than one in a hundred may be: in a frame of
    // 240 by 400 that is under 960 of 96000.
    EXPECT_LT(differing, onFrame.width() * onFrame.height() / 100);

    // The model works on the store it was given, so it is closed first. The temporary folder,
    // declared first, is removed last, after the database has been closed.
    window.model().close();
    store.close();
}

// A clip whose hook is empty exports the hook card the preview shows: the
// hook line made from the title and the captions. That line is the card's,
// not the clip's: Final Cut gets no hook note or keyword the clip lacks.
TEST(EditorExportEndToEnd, AnEmptyHookExportsTheGeneratedHookCard) {
    QTemporaryDir dir;
    QImage still(320, 240, QImage::Format_RGB32);
    still.fill(kBackground);
    const QString said = QStringLiteral("water the tomatoes early every morning before the sun");
    const QString video =
        vantorel::testing::makeStillTalkVideo(dir.filePath("talk.mp4"), still, {said}, 0.3);
    ASSERT_FALSE(video.isEmpty());
    const double length = vantorel::testing::probeDuration(video);
    ASSERT_GT(length, 3.0);

    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath("vantorel.db"));
    const core::Project project = core::Project::create(QStringLiteral("Garden"), video, length);
    store.saveProject(project);
    const QStringList spoken = said.split(' ');
    std::vector<core::WordTiming> words;
    // This is the spacing used in the first test. Here there are nine words, so a length of 3.8
    // gives 3.6 / 9 = 0.4 seconds each.
    const double step = (length - 0.2) / spoken.size();
    for (int i = 0; i < spoken.size(); ++i)
        words.push_back(core::WordTiming::make(spoken[i], 0.1 + i * step, 0.1 + (i + 0.9) * step));
    store.saveTranscriptSegments(
        project.id, {core::TranscriptSegment::make(0.1, length - 0.1, said, 1.0F, words)},
        QStringLiteral("test"), core::TranscriptCacheSource::editorEdit);
    // The hook text is left unset, and the clip's end at 3.0 is what the length check above allows
    // for.
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("Water Early");
    clip.startTime = 0.0;
    clip.endTime = 3.0;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    store.saveClip(clip);
    brandkit::BrandKit kit = brandkit::BrandKit::makeDefault();
    ASSERT_TRUE(brandkit::BrandKitStore::shared().saveKit(kit));
    ASSERT_TRUE(brandkit::BrandKitStore::shared().setActiveKit(kit.id));

    editor::ClipEditorServices services;
    services.store = &store;
    services.player = std::make_shared<editor::testsupport::FakePlayer>();
    services.workFolder = dir.filePath("work");
    services.sourceAspectRatio = 4.0 / 3.0;
    services.autoSaveDelayMs = 60000;
    clips::ClipGridView grid(project, clips::ClipGridActions{});
    editor::ClipEditorWindow window(clip, project, services);
    wireEditorExport(window, grid);
    window.resize(1180, 860);
    window.show();
    editor::ClipEditorViewModel& model = window.model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.captions().empty(); }, 10000));

    // The hook emptied, its card on, no captions over the picture.
    model.setHookText(QString());
    model.brand().setHookFrameEnabled(true);
    model.captionLook().setCaptionsEnabled(false);
    // The line is read after the hook is emptied and kept as the expected card text. It must not
    // be empty, or there would be no generated hook to look for.
    const QString hook = model.effectiveHookText();
    ASSERT_FALSE(hook.isEmpty());
    const QString file = exportFromEditorWindow(window, dir.filePath("out"),
                                                exporting::EditorHandoffFormat::finalCut);
    ASSERT_FALSE(file.isEmpty());
    // The Final Cut document is looked for beside the exported video, under the same base name.
    const QString document =
        readText(QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() + ".fcpxml");
    EXPECT_FALSE(document.contains(QStringLiteral("Hook: "))) << document.toStdString();
    QStringList keywords;
    // Excluding ">" keeps a match inside a single keyword tag, and the group captures only what
    // stands between the quotes of its value.
    const QRegularExpression keyword(QStringLiteral("<keyword [^>]*value=\"([^\"]*)\""));
    for (auto it = keyword.globalMatch(document); it.hasNext();) keywords << it.next().captured(1);
    // The whole list is compared, in order, so an extra keyword made from the hook fails, and so
    // does a missing document, which gives an empty list.
    EXPECT_EQ(keywords, (QStringList{QStringLiteral("Vantorel"), core::rawValue(clip.category)}))
        << document.toStdString();

    // The card opens the clip; the picture after it shows none.
    const QImage opening = vantorel::testing::grabFrame(file, 0.5);
    const QImage later = vantorel::testing::grabFrame(file, 2.6);
    ASSERT_FALSE(opening.isNull());
    ASSERT_FALSE(later.isNull());
    // The later frame of the same file is the baseline, measured against the same card. The limit
    // is stricter than the first test's 0.8 because that one compares two cards with a common
    // panel, while here one frame has no card at all: 60 without it requires less than 30 with it.
    const double withCard = distanceToCard(opening, hook, kit.headlineStyle);
    const double without = distanceToCard(later, hook, kit.headlineStyle);
    EXPECT_LT(withCard, without * 0.5) << withCard << " vs " << without;

    window.model().close();
    store.close();
}

}  // namespace
}  // namespace vantorel::app
