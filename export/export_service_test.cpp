// Real exports of small generated clips through the export service: the files
// a user gets (codec, size, length, burned captions, sidecars, brand intro and
// outro), the batch's progress, cancellation, failures and what they leave.
#include "export/export_service.h"
#include "core/clip_framing.h"
#include "core/database_service.h"
#include "core/error.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"
#include "testing/console_lines.h"
#include "testing/media_fixtures.h"
#include "treatments/model/audio_adjustments.h"
#include "treatments/model/voice_over_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <future>
#include <mutex>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace vantorel;
using namespace vantorel::exporting;
namespace fx = vantorel::testing;

namespace {

// One frame at 25 frames per second, 0.04 s. The duration checks allow this much, plus a
// millisecond for rounding, because a cut can land a frame to either side.
constexpr double kFrame = 1.0 / 25.0;

// Gives each test a temporary folder, a store, a four-second source video and a project that
// points at it. Tests change kit_ and read notices_; the services made by service() reach both
// through their callbacks, so the fixture must outlive them.
class ExportServiceTest : public ::testing::Test {
protected:
    // The folder has to be valid before any path is built from it. The ASSERTs stop the setup at
    // once, so no test body runs with a missing source.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // On Linux, QStandardPaths takes the user's data location from XDG_DATA_HOME. It is
        // redirected before the store opens and before any voice-over path is asked for, so
        // nothing lands in the real data folder; TearDown puts the saved value back.
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
        database_.open(dir_.filePath("store.db"));
        source_ = fx::makeVideo(dir_.filePath("source.mp4"),
                                {.seconds = 4.0, .width = 320, .height = 240, .pattern = "color"});
        ASSERT_FALSE(source_.isEmpty());
        project_ = core::Project::create(QStringLiteral("Launch"), source_, 4.0);
        database_.saveProject(project_);
    }
    // The store is closed here, while its folder still exists; dir_ deletes the folder later, when
    // the fixture itself is destroyed.
    void TearDown() override {
        database_.close();
        qputenv("XDG_DATA_HOME", savedDataHome_);
    }

    // Builds a fresh service on every call, but all of them share this fixture's state. The kit is
    // copied at the moment the service asks for it, so a test can change kit_ between exports and
    // the next one sees the change.
    ExportService service() {
        ExportService::Services s;
        s.activeBrandKit = [this] { return kit_; };
        s.notificationsAllowed = [] { return true; };
        // Keeps a notice as "title | body", the form the expectations compare with. The lock lets
        // a service post from a thread other than the test's.
        s.notify = [this](const QString& title, const QString& body) {
            std::lock_guard lock(noticeMutex_);
            notices_ << title + QStringLiteral(" | ") + body;
        };
        return ExportService(s);
    }

    ExportSettings settings() const {
        ExportSettings s;
        // The out folder is not created here, so the exports have to make it themselves; several
        // tests rely on it being absent until then.
        s.outputFolder = dir_.filePath("out");
        s.maxOutputShortEdge = 180;  // small renders keep the tests quick
        s.openFolderAfterExport = false;
        return s;
    }

    // Saves the clip first and then returns a copy. What a test changes on that copy (voice-over,
    // framing, audio) does not reach the store unless it is saved again; it reaches the export
    // through ExportClip::of.
    core::Clip clip(const QString& title, double start, double end) {
        core::Clip c;
        c.id = QUuid::createUuid();
        c.projectId = project_.id;
        c.title = title;
        c.startTime = start;
        c.endTime = end;
        c.createdAt = QDateTime::currentDateTimeUtc();
        database_.saveClip(c);
        return c;
    }

    // Everything in the export folder, hidden files included.
    QStringList folderEntries() const {
        // A folder that does not exist lists as empty, so the same check covers "never made" and
        // "made but left clean". Sorting by name fixes the order for whole-list comparisons, and
        // the hidden files bring in leftovers whose names start with a dot.
        return QDir(dir_.filePath("out"))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Times count from the clip's start, not the source's: a line at 0.5 in a clip cut from 1.0 to
    // 3.0 shows half a second into the export.
    static captions::CaptionLines bigCaption(double start, double end) {
        return {captions::CaptionLine::make(QStringLiteral("HELLO"), start, end)};
    }

    // Declared before database_, so it is destroyed after it: members go in reverse order, and the
    // folder must not vanish under an open store.
    QTemporaryDir dir_;
    QByteArray savedDataHome_;
    core::DatabaseService database_;
    QString source_;
    core::Project project_;
    brandkit::BrandKit kit_;
    // Guards notices_, which the notify callback fills and the tests read.
    std::mutex noticeMutex_;
    QStringList notices_;
};

// The picture's own length (the container's also counts the sound's padding).
double videoDuration(const QString& path) {
    // Asks ffprobe for the first video stream only. With csv=p=0 it prints the bare number without
    // a section name, so the trimmed output can be parsed directly.
    media::ToolRun run;
    run.purpose = {QStringLiteral("Reading a test file"), {}};
    run.arguments = {"-v",  "error",         "-select_streams",
                     "v:0", "-show_entries", "stream=duration",
                     "-of", "csv=p=0",       path};
    const auto result = media::runTool(media::MediaTool::ffprobe, run);
    bool ok = false;
    const double seconds = QString::fromUtf8(result.standardOutput).trimmed().toDouble(&ok);
    // Output that is no number, as for a missing file or a stream without a duration, gives -1,
    // which no expected length is near.
    return ok ? seconds : -1.0;
}

// Mean absolute difference of two frames per channel, 0...255.
double frameDifference(const QImage& a, const QImage& b) {
    // Unreadable or differently sized frames count as the largest difference there is, so a check
    // that two pictures match fails instead of reading past a row.
    if (a.isNull() || b.isNull() || a.size() != b.size()) return 255.0;
    // RGB32 stores a pixel in four bytes laid out as a QRgb, which is what makes the row casts
    // below valid whatever format the frames were grabbed in.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    // Three channels per pixel go into the sum. For example, two frames of 2 x 1 pixels where one
    // pixel differs by 30 in each channel give 90 / (3 * 2 * 1) = 15.
    return sum / (3.0 * x.width() * x.height());
}

// Loudest sample of a file's sound as 16-bit mono, 0...32767.
int peakSample(const QString& path, const QString& scratch) {
    // ffmpeg decodes the sound to headerless little-endian samples in the scratch file and
    // overwrites what was there. Mixing to one channel leaves a single stream of two-byte samples
    // to walk; a failed decode returns -1.
    if (!fx::runFFmpeg(
            {"-y", "-i", path, "-vn", "-ac", "1", "-ar", "8000", "-f", "s16le", scratch})) {
        return -1;
    }
    QFile f(scratch);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pcm = f.readAll();
    int peak = 0;
    // Steps a whole sample at a time; the i + 1 bound drops an odd byte at the end and makes an
    // empty file yield 0.
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
        // The low byte comes first. Going through quint8 keeps a byte above 127 from spreading its
        // sign over the other one: 0x34 0x12 becomes 0x1234 = 4660, and 0xFF 0xFF becomes -1,
        // which counts as 1.
        const qint16 s = static_cast<qint16>(static_cast<quint8>(pcm[i]) |
                                             (static_cast<quint8>(pcm[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

// Exports the same second of the source in three shapes and checks the file, its name and the
// progress reports of a single-clip run.
TEST_F(ExportServiceTest, OneClipIsAPlayableFileAtTheChosenShape) {
    struct Case {
        ExportAspectRatio aspect;
        int width, height;
    };
    // The settings cap the short edge at 180, so the long edge of the 9:16 and 16:9 shapes is 180
    // * 16 / 9 = 320, and a square is 180 both ways.
    const std::vector<Case> cases{{ExportAspectRatio::portrait, 180, 320},
                                  {ExportAspectRatio::square, 180, 180},
                                  {ExportAspectRatio::landscape, 320, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.aspect).toStdString());
        ExportSettings s = settings();
        s.aspectRatio = c.aspect;
        std::vector<ExportProgress> reports;
        // The title carries a colon on purpose: it may not stay in a file name, and the name check
        // below expects a dash in its place, "Shape- ".
        const auto result =
            service().exportClip({ExportClip::of(clip("Shape: " + rawValue(c.aspect), 0.5, 1.5)),
                                  project_,
                                  {},
                                  captions::CaptionStyle{},
                                  s},
                                 [&](const ExportProgress& p) { reports.push_back(p); });
        const media::MediaInfo info = media::probeMedia(result.outputPath);
        EXPECT_EQ(info.videoCodec, "h264");
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        // The clip runs from 0.5 to 1.5, so the picture should last one second, give or take a
        // frame.
        EXPECT_NEAR(videoDuration(result.outputPath), 1.0, kFrame + 1e-3);
        EXPECT_TRUE(QFileInfo(result.outputPath).fileName().startsWith("Shape- "));
        // Guards front() and back() below, which are undefined on an empty vector.
        ASSERT_GE(reports.size(), 3u);
        EXPECT_EQ(reports.front().phase, ExportPhase::preparing);
        // With one clip, the run's fraction equals the clip's own. The first report stands a
        // quarter of the way through the first third: 0.25 / 3 = 1/12.
        EXPECT_DOUBLE_EQ(reports.front().overallProgress, 1.0 / 12.0);
        EXPECT_EQ(reports.back().phaseDetail, "Writing sidecars & metadata");
        for (size_t i = 1; i < reports.size(); ++i) {
            // Equal neighbours are allowed, and 1e-9 absorbs rounding; a real step backwards would
            // make the bar jump back.
            EXPECT_GE(reports[i].overallProgress, reports[i - 1].overallProgress - 1e-9);
            EXPECT_EQ(reports[i].totalClips, 1);
        }
    }
    // Nothing but the finished files remains in the folder.
    EXPECT_EQ(folderEntries().size(), cases.size());
}

// The single export and the batch choose a shape by different rules, and this table pins both. A
// change to one road should leave the rows of the other as they are.
TEST_F(ExportServiceTest, TwoSpeakerAndBrandShapeRulesOfBothRoads) {
    using A = ExportAspectRatio;
    struct Case {
        const char* name;
        bool batch;
        bool twoSpeakers;
        A settingsAspect;
        bool kitApplies;  // the kit's shape (square) applies to all clips
        std::pair<int, int> size;
    };
    // In a single export, two speakers turn 16:9 into 9:16, but a kit that applies to all clips
    // overrides even that. In a batch, two speakers set to 16:9 become 9:16 and the kit's square
    // does not touch them; set to 9:16 already, they do take the square. Rows three and four
    // differ only in the shape chosen in the settings.
    const std::vector<Case> cases{
        {"single: two speakers go 9:16", false, true, A::landscape, false, {180, 320}},
        {"single: the kit's shape wins", false, true, A::landscape, true, {180, 180}},
        {"batch: two speakers set wide stay 9:16", true, true, A::landscape, true, {180, 320}},
        {"batch: two speakers set 9:16 take the kit's", true, true, A::portrait, true, {180, 180}},
        {"batch: one speaker takes the kit's", true, false, A::landscape, true, {180, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The local variable hides the fixture's method of the same name, even in its own
        // initializer, so the call needs this->.
        core::Clip clip = this->clip(c.name, 0.0, 1.0);
        if (c.twoSpeakers) {
            core::ClipReframeData framing;
            // The side-by-side layout, stored as text on the clip, is what marks it as holding two
            // speakers.
            framing.layoutMode = core::ReframeLayoutMode::sideBySide;
            clip.cropRectJSON = framing.toJsonText();
        }
        // kit_ is shared by all rows, so the flag is set on every pass, false included; otherwise
        // a row would inherit the one before it.
        kit_.applyToAllNewClips = c.kitApplies;
        kit_.aspectRatio = A::square;
        ExportSettings s = settings();
        s.aspectRatio = c.settingsAspect;
        QString path;
        if (c.batch) {
            // The two requests order their fields differently: the batch takes the project first
            // and then a list of clips, the single export the clip first. The third field is a map
            // by clip here and plain lines there.
            const auto outcome = service().exportClips(
                {project_, {ExportClip::of(clip)}, {}, captions::CaptionStyle{}, s});
            ASSERT_EQ(outcome.outputPaths.size(), 1);
            path = outcome.outputPaths[0];
        } else {
            path =
                service()
                    .exportClip({ExportClip::of(clip), project_, {}, captions::CaptionStyle{}, s})
                    .outputPath;
        }
        EXPECT_EQ(fx::probeVideoSize(path), c.size);
    }
}

// Captions are burned only when the export's switch and the clip's own
// caption switch (the editor's) are both on; the sidecars keep the lines.
TEST_F(ExportServiceTest, CaptionsAreBurnedOnlyWhenTheSwitchIsOn) {
    // Exports a one-second clip and returns the path the service chose. The same title is used
    // each time, so the returned path, not a fixed name, is what tells the files apart.
    const auto render = [&](bool burnIn, bool withCaptions, bool clipCaptionsOn) {
        const ExportSettings s = settings();
        // Two styles are in play: this one goes with the request and keeps its defaults, while the
        // one stored on the clip carries the editor's switch under test.
        captions::CaptionStyle style;
        core::Clip c = clip("Burn", 0.0, 1.0);
        captions::CaptionStyle stored;
        stored.isEnabled = clipCaptionsOn;
        c.captionStyleJSON = stored.toJsonText();
        return service()
            .exportClip({ExportClip::of(c), project_,
                         withCaptions ? bigCaption(0.0, 1.0) : captions::CaptionLines{}, style, s,
                         burnIn})
            .outputPath;
    };
    // The reference picture: both switches on but no lines to draw. The other renders differ from
    // it only by what the captions add.
    const QImage none = fx::grabFrame(render(true, false, true), 0.5);
    const struct {
        const char* name;
        bool burnIn;
        bool clipCaptionsOn;
        bool drawn;
    } cases[] = {{"both on", true, true, true},
                 {"export switch off", false, true, false},
                 {"clip's captions off", true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Grabbed at 0.5, in the middle of a caption that spans the whole clip. Encoding is lossy,
        // so equal pictures still differ a little: below 0.5 counts as nothing drawn, above 1.0 as
        // drawn, and the gap between keeps noise from deciding.
        const QImage frame = fx::grabFrame(render(c.burnIn, true, c.clipCaptionsOn), 0.5);
        if (c.drawn)
            EXPECT_GT(frameDifference(frame, none), 1.0);
        else
            EXPECT_LT(frameDifference(frame, none), 0.5);
    }
}

// The burned reactions come from the same suggestions the editor's preview
// reads, so the render carries the clip's own.
TEST_F(ExportServiceTest, TheRenderCarriesTheClipsEmojiSuggestions) {
    core::Clip c = clip("Emoji", 0.0, 1.0);
    // A clip without a rationale has no suggestions at all, which shows that the ones found below
    // come from the clip. describeRender is enough to see them; nothing is encoded in this test.
    EXPECT_FALSE(
        service().describeRender({ExportClip::of(c), project_, {}, {}, settings()}).llmEmojis);
    core::ClipRationale rationale;
    rationale.llmEmojis = std::vector<core::ClipRationale::LLMEmoji>{
        {QStringLiteral("\U0001F680"), QStringLiteral("launch day")}};
    c.rationaleJSON = rationale.toJsonText();
    const auto described =
        service().describeRender({ExportClip::of(c), project_, {}, {}, settings()});
    // Stops the test before the dereference below if the description carries no suggestions.
    ASSERT_TRUE(described.llmEmojis);
    EXPECT_EQ(*described.llmEmojis, *rationale.llmEmojis);
}

// Exports once with both bookends and once with neither, to show that the length and the subtitle
// times move with what is really joined.
TEST_F(ExportServiceTest, IntroAndOutroJoinAndSidecarsFollowTheIntro) {
    const QString intro =
        fx::makeVideo(dir_.filePath("intro.mp4"),
                      {.seconds = 1.0, .width = 320, .height = 240, .pattern = "smptebars"});
    // The outro has no sound while the intro and the clip do, so the join also has to cope with a
    // part that lacks an audio stream.
    const QString outro = fx::makeVideo(
        dir_.filePath("outro.mp4"),
        {.seconds = 1.5, .width = 320, .height = 240, .withAudio = false, .pattern = "testsrc"});
    kit_.introVideoPath = intro;
    kit_.outroVideoPath = outro;
    kit_.introEnabled = kit_.outroEnabled = true;
    ExportSettings s = settings();
    s.exportSRT = s.exportTXT = true;
    // The clip is 2 s long and its caption runs from 0.5 to 1.5 on the clip's own clock.
    const auto result = service().exportClip({ExportClip::of(clip("Bookends", 1.0, 3.0)), project_,
                                              bigCaption(0.5, 1.5), captions::CaptionStyle{}, s});

    // The joined video runs intro, clip, outro (the clip may carry two frames
    // of encoder delay at its start).
    const double expected = fx::probeDuration(intro) + 2.0 + fx::probeDuration(outro);
    // Nominally 1.0 + 2.0 + 1.5 = 4.5 s. The centre is shifted by a frame and the tolerance is
    // two, so the check accepts about 4.46 to 4.62: one frame short or up to three long.
    EXPECT_NEAR(videoDuration(result.outputPath), expected + kFrame, 2 * kFrame + 1e-3);
    // The subtitles come first and the plain text second; the indexes below depend on that order.
    ASSERT_EQ(result.sidecarPaths.size(), 2);
    // ffmpeg reads the subtitles back, a second later than the clip had them.
    const QString reread = dir_.filePath("reread.srt");
    // Passing through ffmpeg proves the file parses as subtitles and gives the times one fixed
    // spelling to search for.
    ASSERT_TRUE(fx::runFFmpeg({"-y", "-i", result.sidecarPaths[0], reread}));
    QFile srt(reread);
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    // The intro's second is added to both ends: 0.5 becomes 1.5 and 1.5 becomes 2.5.
    EXPECT_TRUE(srt.readAll().contains("00:00:01,500 --> 00:00:02,500"));
    QFile txt(result.sidecarPaths[1]);
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(txt.readAll(), "HELLO");
    // The full listing also shows that neither the render before the join nor any list of parts
    // was left in the folder.
    EXPECT_EQ(folderEntries(), QStringList({"Bookends.mp4", "Bookends.srt", "Bookends.txt"}));

    // A switched-off or missing intro leaves the clip as rendered.
    kit_.outroEnabled = false;
    // The two bookends drop out for different reasons: the outro by its switch, the intro because
    // its file is gone while its switch stays on. A missing intro is passed over, unlike an
    // unreadable one, which fails the export.
    QFile::remove(intro);
    const auto plain = service().exportClip({ExportClip::of(clip("Bookends", 1.0, 3.0)),
                                             project_,
                                             {},
                                             captions::CaptionStyle{},
                                             settings()});
    // The first export still holds the plain name, so this one is numbered instead of overwriting
    // it. Its length is the clip's bare 2 s.
    EXPECT_TRUE(plain.outputPath.endsWith("/Bookends 2.mp4"));
    EXPECT_NEAR(videoDuration(plain.outputPath), 2.0, kFrame + 1e-3);
}

// Two exports that start together must not both decide that the same name is free.
TEST_F(ExportServiceTest, ConcurrentExportsOfOneTitleWriteTwoFiles) {
    // The clip is made and saved before the threads start, so the threads do not call into
    // database_ through the fixture. They share one service, whose exportClip can be called on a
    // const object.
    const core::Clip c = clip("Same title", 0.0, 1.0);
    const ExportService svc = service();
    auto one = [&] {
        return svc
            .exportClip({ExportClip::of(c), project_, {}, captions::CaptionStyle{}, settings()})
            .outputPath;
    };
    // The async policy forces a thread for each call; the default policy may defer the work until
    // get() and run the two exports one after the other.
    auto a = std::async(std::launch::async, one);
    auto b = std::async(std::launch::async, one);
    const QString first = a.get();
    const QString second = b.get();
    EXPECT_NE(first, second);
    // Either thread may claim the plain name first, so the pair is compared as a set.
    EXPECT_EQ(QSet<QString>({QFileInfo(first).fileName(), QFileInfo(second).fileName()}),
              QSet<QString>({"Same title.mp4", "Same title 2.mp4"}));
    for (const QString& path : {first, second}) {
        // A full-length picture in both files shows that neither export wrote over the other's.
        EXPECT_NEAR(videoDuration(path), 1.0, kFrame + 1e-3);
    }
    EXPECT_EQ(folderEntries().size(), 2);
}

// A file where the export folder would go: the batch says why the folder
// cannot be made; a single clip says the folder cannot be written.
TEST_F(ExportServiceTest, AFolderThatCannotBeMadeIsReportedByEachRoad) {
    // No folder can be made below a regular file, whatever rights the user has, so the failure
    // does not depend on who runs the tests.
    QFile blocker(dir_.filePath("taken"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportSettings blocked = settings();
    blocked.outputFolder = dir_.filePath("taken/exports");
    const ExportOutcome batch =
        service().exportClips({project_, {ExportClip::of(clip("One", 0.0, 1.0))}, {}, {}, blocked});
    // The batch returns its failure as an outcome with a message; the single export throws, so its
    // half of the test needs a try block.
    EXPECT_EQ(batch.status, ExportStatus::failed);
    EXPECT_EQ(batch.errorMessage,
              "Could not create the export folder " + blocked.outputFolder + ": Not a directory.");
    EXPECT_TRUE(batch.outputPaths.isEmpty());
    try {
        service().exportClip({ExportClip::of(clip("One", 0.0, 1.0)), project_, {}, {}, blocked});
        ADD_FAILURE() << "exported into a file";
    } catch (const media::FFmpegError& error) {
        EXPECT_EQ(error.kind(), media::FFmpegError::Kind::outputFolderNotWritable);
    }
}

// Walks through the ways an export is refused or breaks, with the folder listing checked along the
// way, and ends with a clip just long enough to pass.
TEST_F(ExportServiceTest, RefusedInputsLeaveNothingBehind) {
    // A quarter of a second, under the half second that the last export here shows to be enough.
    core::Clip shortClip = clip("Short", 1.0, 1.25);
    core::Clip strayVoice = clip("Stray", 0.0, 1.0);
    // A stored path that climbs out of the voice-overs folder has to be refused for where it
    // points, before the question of whether a file is there.
    strayVoice.voiceOverPath = QStringLiteral("../../etc/passwd");
    core::Clip missingVoice = clip("Missing", 0.0, 1.0);
    // A proper path inside the voice-overs folder, for which no recording is ever written. That
    // separates "missing" from "in the wrong place".
    missingVoice.voiceOverPath = treatments::VoiceOverPaths::storedPath(
        *treatments::VoiceOverPaths::fileForClip(missingVoice.id.toString(QUuid::WithoutBraces)));
    struct Case {
        core::Clip clip;
        QString message;
    };
    // The message shows times as minutes, seconds and milliseconds, so 1.25 s reads 0:01.250.
    const std::vector<Case> cases{
        {shortClip, QString::fromUtf8("Invalid clip trim (0:01.000\u2013"
                                      "0:01.250). Adjust in/out points and try again.")},
        {strayVoice,
         "The voice-over of \"Stray\" is not in the voice-overs folder. Record it "
         "again, or remove it, and export again."},
        {missingVoice,
         "The voice-over recording of \"Missing\" is missing. Record it again, or "
         "remove it, and export again."},
    };
    // A file export and a post's render refuse each clip with the same words.
    for (const auto& c : cases) {
        const ClipExportRequest request{
            ExportClip::of(c.clip), project_, {}, captions::CaptionStyle{}, settings()};
        try {
            service().exportClip(request);
            ADD_FAILURE() << "exported " << c.clip.title.toStdString();
        } catch (const core::Error& error) {
            EXPECT_EQ(error.userMessage().toStdString(), c.message.toStdString());
        }
        try {
            // The post's road takes a description of the render, then a title, a folder and a file
            // name. describeRender is called inside the try, so the refusal may come from either
            // step.
            service().exportClip(service().describeRender(request), c.clip.title,
                                 settings().outputFolder, QStringLiteral("post.mp4"));
            ADD_FAILURE() << "rendered a post of " << c.clip.title.toStdString();
        } catch (const core::Error& error) {
            EXPECT_EQ(error.userMessage().toStdString(), c.message.toStdString());
        }
    }
    // Checked after all three clips have been refused on both roads, six attempts in all.
    EXPECT_EQ(folderEntries(), QStringList());

    // A render or a join that fails takes its temporary files with it.
    core::Project broken = project_;
    // Only the copy points at the garbage file; project_ keeps the good source for the exports
    // that follow.
    broken.sourceVideoURL = fx::makeGarbageFile(dir_.filePath("garbage.mp4"));
    EXPECT_THROW(service().exportClip({ExportClip::of(clip("Broken", 0.0, 1.0)),
                                       broken,
                                       {},
                                       captions::CaptionStyle{},
                                       settings()}),
                 core::Error);
    // An intro that is no video is refused before the clip is rendered.
    kit_.introVideoPath = fx::makeGarbageFile(dir_.filePath("garbage-intro.mp4"));
    // Stays true once any report says encoding, whatever comes later. If it is still false
    // afterwards, the bad intro was found before time was spent on the clip.
    bool rendered = false;
    try {
        service().exportClip({ExportClip::of(clip("Bad intro", 0.0, 1.0)),
                              project_,
                              {},
                              captions::CaptionStyle{},
                              settings()},
                             [&](const ExportProgress& p) {
                                 rendered = rendered || p.phase == ExportPhase::encoding;
                             });
        ADD_FAILURE() << "exported with a bad intro";
    } catch (const core::Error& error) {
        EXPECT_EQ(error.userMessage().toStdString(),
                  "The brand kit's intro video \"garbage-intro.mp4\" can't be read as a video: it "
                  "may be incomplete, damaged or not a video at all. Replace it or turn off "
                  "\u201CApply intro\u201D in Settings \u203A Brand Kit \u203A Intro, then export "
                  "again.");
    }
    EXPECT_FALSE(rendered);
    // Without this, the exports below would be refused for the intro and not for their own reason.
    kit_.introVideoPath.reset();
    // Cancelled before the export starts, so it has to be noticed without waiting for progress;
    // the empty braces pass no progress callback.
    core::CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(service().exportClip({ExportClip::of(clip("Cancelled", 0.0, 1.0)),
                                       project_,
                                       {},
                                       captions::CaptionStyle{},
                                       settings()},
                                      {}, cancelled),
                 core::CancelledError);
    EXPECT_EQ(folderEntries(), QStringList());
    // A clip of exactly half a second renders.
    EXPECT_NO_THROW(service().exportClip({ExportClip::of(clip("Half", 1.0, 1.5)),
                                          project_,
                                          {},
                                          captions::CaptionStyle{},
                                          settings()}));
}

// A post's render names its source as the file export does: the processing
// source, the master it reads and the proxy it leaves alone.
TEST_F(ExportServiceTest, BothSingleClipRoadsNameTheirSourceAlike) {
    core::Project withMaster = project_;
    // The master points at the real source file so that it can be read, and its 30 fps is simply
    // what the log line repeats. The proxy path names a file this test does not create: the
    // expected line follows from the field being set, and a render that read the proxy would have
    // nothing to open.
    withMaster.cfrMasterStatus = QStringLiteral("ready");
    withMaster.cfrMasterURL = source_;
    withMaster.cfrMasterFrameRate = 30.0;
    withMaster.editingMediaURL = dir_.filePath("proxy.mp4");
    const core::Clip c = clip("Named", 0.0, 1.0);
    const ClipExportRequest request{
        ExportClip::of(c), withMaster, {}, captions::CaptionStyle{}, settings()};
    // Keeps the export's own lines except those that speak of a window, so that only the ones
    // naming the source and its substitutes are compared.
    const auto sourceLines = [](const fx::ConsoleLines& console) {
        QStringList lines;
        for (const QString& line : console.starting(QStringLiteral("[Export] ")))
            if (!line.contains(QLatin1String(" window "))) lines << line;
        return lines;
    };
    QStringList fileExport, post;
    {
        // Each road gets its own capture in its own scope, so the lines of one cannot be counted
        // for the other. They are read before the capture ends.
        fx::ConsoleLines console;
        service().exportClip(request);
        fileExport = sourceLines(console);
    }
    {
        fx::ConsoleLines console;
        // describeRender runs inside the capture too, so lines it prints count as the post's.
        service().exportClip(service().describeRender(request), c.title, dir_.filePath("post"),
                             QStringLiteral("post.mp4"));
        post = sourceLines(console);
    }
    const QStringList expected{
        QStringLiteral("[Export] Exporting using processing source: source.mp4"),
        QStringLiteral("[Export] Using cached CFR master (30fps)"),
        QStringLiteral("[Export] Proxy media exists but is safely ignored for export.")};
    // Only the first three lines are fixed; later ones may follow. On a shorter list mid() returns
    // what there is, so a missing line shows as a mismatch.
    EXPECT_EQ(fileExport.mid(0, 3), expected);
    EXPECT_EQ(post.mid(0, 3), expected);
}

// The single clip's road makes its folder and reports its inputs gathered
// before it checks the clip: with both a folder that cannot be made and a
// trim too short, it names the folder; the batch checks each clip first.
TEST_F(ExportServiceTest, TheSingleRoadMakesItsFolderBeforeItChecksTheClip) {
    const QString trim = QString::fromUtf8(
        "Invalid clip trim (0:01.000\u20130:01.250). Adjust in/out points and try again.");
    QFile blocker(dir_.filePath("a file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Two faults at once, a folder that cannot be made and a clip of 0.25 s: the message that
    // comes back tells which check ran first.
    ExportSettings unmakeable = settings();
    unmakeable.outputFolder = dir_.filePath("a file/out");
    const core::Clip shortClip = clip("Short", 1.0, 1.25);

    // Left empty if nothing is thrown, which the check after the try block turns into a failure.
    QString single;
    try {
        service().exportClip(
            {ExportClip::of(shortClip), project_, {}, captions::CaptionStyle{}, unmakeable});
    } catch (const core::Error& error) {
        single = error.userMessage();
    }
    EXPECT_FALSE(single.isEmpty());
    EXPECT_NE(single, trim) << "the folder comes first";
    BatchExportRequest batch;
    batch.project = project_;
    batch.clips = {ExportClip::of(shortClip)};
    batch.settings = unmakeable;
    // The same clip and the same folder as above, yet the opposite message: the batch gets to the
    // trim before it makes the folder.
    EXPECT_EQ(service().exportClips(batch).errorMessage, trim) << "the batch checks the clip first";

    // In a folder it can make, the inputs are reported gathered, then the trim refused.
    QStringList details;
    try {
        service().exportClip(
            {ExportClip::of(shortClip), project_, {}, captions::CaptionStyle{}, settings()},
            [&](const ExportProgress& p) { details << p.phaseDetail; });
        ADD_FAILURE() << "exported a clip of a quarter second";
    } catch (const core::Error& error) {
        EXPECT_EQ(error.userMessage(), trim);
    }
    // Exactly one report: the inputs were gathered and the trim was refused before any other step
    // could speak.
    EXPECT_EQ(details, QStringList{"Loading captions & settings"});
    // The folder made for the refused clip stays, but empty.
    EXPECT_TRUE(QFileInfo(settings().outputFolder).isDir());
    EXPECT_EQ(folderEntries(), QStringList());
}

// Three clips in one batch, each with its own sound: one muted, one left alone, one muted under a
// voice-over. The same run also covers numbering, sidecars, progress and the closing notice.
TEST_F(ExportServiceTest, BatchReportsNotifiesAndAppliesEachClipsAudio) {
    treatments::AudioAdjustments muted;
    muted.isMuted = true;
    core::Clip quiet = clip("Twin", 0.0, 1.0);
    quiet.audioAdjustmentsJSON = muted.toJSONText();
    // Shares the muted clip's title, so the second file has to be numbered.
    const core::Clip loud = clip("Twin", 1.0, 2.0);
    // A muted clip with a spoken voice-over in the voice-overs folder.
    core::Clip voiced = clip("Voiced", 0.0, 1.5);
    const QString take =
        *treatments::VoiceOverPaths::fileForClip(voiced.id.toString(QUuid::WithoutBraces));
    // The data home is new for each test, so the voice-overs folder has to be made before ffmpeg
    // can write the take into it.
    QDir().mkpath(QFileInfo(take).absolutePath());
    ASSERT_TRUE(fx::runFFmpeg(
        {"-y", "-i", fx::makeSpeech(dir_.filePath("vo.wav"), "hello there"), "-c:a", "aac", take}));
    voiced.voiceOverPath = treatments::VoiceOverPaths::storedPath(take);
    // With its own sound muted, whatever is heard in this clip's export must come from the
    // voice-over.
    voiced.audioAdjustmentsJSON = muted.toJSONText();
    BatchExportRequest request{
        project_,
        {ExportClip::of(quiet), ExportClip::of(loud), ExportClip::of(voiced)},
        {},
        captions::CaptionStyle{},
        settings()};
    // Only this clip gets lines, so only "Twin 2" gets a subtitle file, although the setting is on
    // for the whole batch.
    request.captionsByClip.insert(loud.id, bigCaption(0.0, 1.0));
    request.settings.exportSRT = true;
    request.settings.setEditorHandoffFormat(EditorHandoffFormat::finalCut);
    std::vector<ExportProgress> reports;
    const ExportOutcome outcome =
        service().exportClips(request, [&](const ExportProgress& p) { reports.push_back(p); });

    ASSERT_EQ(outcome.status, ExportStatus::completed) << outcome.errorMessage.toStdString();
    ASSERT_EQ(outcome.outputPaths.size(), 3);
    EXPECT_TRUE(outcome.outputPaths[0].endsWith("/Twin.mp4"));
    EXPECT_TRUE(outcome.outputPaths[1].endsWith("/Twin 2.mp4"));
    EXPECT_EQ(outcome.sidecarPaths, QStringList{dir_.filePath("out/Twin 2.srt")});
    // The muted clip is silent; the other keeps its tone. A hand-off outcome,
    // whatever it is, never takes the finished files away.
    EXPECT_LT(peakSample(outcome.outputPaths[0], dir_.filePath("a.raw")), 64);
    EXPECT_GT(peakSample(outcome.outputPaths[1], dir_.filePath("b.raw")), 1000);
    EXPECT_GT(peakSample(outcome.outputPaths[2], dir_.filePath("c.raw")), 1000);
    for (const QString& path : outcome.outputPaths) EXPECT_TRUE(QFile::exists(path));

    // Progress: the documented rows, the run's fraction never going back.
    auto has = [&](const QString& detail, double overall) {
        return std::any_of(reports.begin(), reports.end(), [&](const ExportProgress& p) {
            return p.phaseDetail == detail && std::abs(p.overallProgress - overall) < 1e-9;
        });
    };
    // The run's fraction is (clip index + the clip's own fraction) / 3. Here (0 + 1/12) / 3 is
    // about 0.028.
    EXPECT_TRUE(has("Loading captions & settings", (0 + 1.0 / 12.0) / 3));
    // The encoding third starts at 1/3, and this report is 95 percent through it: 1/3 + 0.95/3 =
    // 0.65 of the clip, so 0.217 of the run. The third clip's mix, two clips further on, stands at
    // (2 + 0.65) / 3 = 0.883.
    EXPECT_TRUE(has("Applying audio mix\u2026", (0 + 1.0 / 3.0 + 0.95 / 3.0) / 3));
    EXPECT_TRUE(has("Mixing voice over audio\u2026", (2 + 1.0 / 3.0 + 0.95 / 3.0) / 3));
    EXPECT_TRUE(has("Clip 1 complete", (0 + 5.0 / 6.0) / 3));
    EXPECT_TRUE(has("Clip 3 complete", (2 + 5.0 / 6.0) / 3));
    // The hand-off comes after all clips but is counted inside the last one's share: 2/3 +
    // 0.9333/3 is about 0.978, past the 0.944 of "Clip 3 complete", so the bar still moves
    // forward.
    EXPECT_TRUE(has("Writing FCPXML sidecars", 2.0 / 3 + 0.9333333333333333 / 3));
    EXPECT_EQ(reports.back().phaseDetail, "Export complete");
    EXPECT_EQ(reports.back().currentClipTitle, "Voiced");
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].overallProgress, reports[i - 1].overallProgress - 1e-9);
    }

    // One notice for the whole batch, not one for each clip.
    EXPECT_EQ(notices_, QStringList{QString::fromUtf8(
                            "Export Complete | \u2702\uFE0F Launch \u2014 3 clips exported "
                            "successfully")});
}

// A failed hand-off must be reported as a failure without costing the user the videos already
// rendered.
TEST_F(ExportServiceTest, AFailedHandoffFailsTheExportAndKeepsItsVideos) {
    // A Final Cut library whose media folder cannot be made (a file holds its
    // name): copying the clips into it fails the hand-off.
    const QString library = dir_.filePath("Main.fcpbundle");
    ASSERT_TRUE(QDir().mkpath(library));
    // The first file gives the folder the look of a library; the second takes the name that the
    // media folder needs. Both are empty and close as the loop variable goes out of scope.
    for (const char* name : {"/CurrentVersion.flexolibrary", "/Original Media"}) {
        QFile file(library + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ExportSettings handoff = settings();
    handoff.setEditorHandoffFormat(EditorHandoffFormat::finalCut);
    handoff.fcpLibraryPath = library;
    handoff.copyMediaToFCPLibrary = true;

    struct Case {
        const char* name;
        bool batch;
        QString video;
    };
    // The order matters: both rows use one title, and the first row's video is meant to stay, so
    // the batch's comes out as "Hand 2.mp4".
    for (const Case& c :
         {Case{"single clip", false, "out/Hand.mp4"}, Case{"batch", true, "out/Hand 2.mp4"}}) {
        SCOPED_TRACE(c.name);
        const core::Clip one = clip("Hand", 0.0, 1.0);
        database_.saveClip(one);
        QString message;
        if (c.batch) {
            const ExportOutcome outcome = service().exportClips(
                {project_, {ExportClip::of(one)}, {}, captions::CaptionStyle{}, handoff});
            EXPECT_EQ(outcome.status, ExportStatus::failed);
            // A failed outcome still lists the finished video, so a caller can show it.
            EXPECT_EQ(outcome.outputPaths, QStringList{dir_.filePath(c.video)});
            message = outcome.errorMessage;
            EXPECT_TRUE(notices_.isEmpty()) << "no completion notice for a failed export";
        } else {
            try {
                service().exportClip(
                    {ExportClip::of(one), project_, {}, captions::CaptionStyle{}, handoff});
                ADD_FAILURE() << "a failed hand-off must fail the export";
            } catch (const core::Error& error) {
                message = error.userMessage();
            }
        }
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(QFile::exists(dir_.filePath(c.video))) << "the finished video stays";
    }
}

// Burning captions into clips that may hold speech but have no lines (their
// project's transcript is gone) is not a success: the outcome says which.
// A clip's file takes the name it was given.
TEST_F(ExportServiceTest, CaptionsMissingFromSpokenClipsAreNamedAndFilesTakeTheirGivenName) {
    const core::Clip one = clip("One", 0.0, 1.0);
    const core::Clip two = clip("Two", 1.0, 2.0);
    for (const bool burnIn : {true, false}) {
        SCOPED_TRACE(burnIn ? "burn-in on" : "burn-in off");
        BatchExportRequest request{project_,
                                   {ExportClip::of(one), ExportClip::of(two)},
                                   {},
                                   captions::CaptionStyle{},
                                   settings()};
        request.burnInCaptions = burnIn;
        request.clipsWithoutTranscript = {one.id, two.id};
        // Only the first clip is given a file name; the second falls back to its title.
        request.fileTitles.insert(one.id, "Given Name");
        const ExportOutcome outcome = service().exportClips(request);
        // Missing captions leave the status completed: the files are good, and the problem travels
        // in the warnings.
        ASSERT_EQ(outcome.status, ExportStatus::completed) << outcome.errorMessage.toStdString();
        ASSERT_EQ(outcome.outputPaths.size(), 2);
        // The second pass finds the first one's files in the folder, so its names carry a 2.
        EXPECT_TRUE(outcome.outputPaths[0].endsWith("/Given Name.mp4") ||
                    outcome.outputPaths[0].endsWith("/Given Name 2.mp4"))
            << outcome.outputPaths[0].toStdString();
        EXPECT_TRUE(outcome.outputPaths[1].endsWith("/Two.mp4") ||
                    outcome.outputPaths[1].endsWith("/Two 2.mp4"))
            << outcome.outputPaths[1].toStdString();
        std::lock_guard lock(noticeMutex_);
        if (burnIn) {
            // Built by the service's own function from the names of the affected clips and the
            // size of the batch; this check pins that the same text reaches both the outcome and
            // the notice.
            const QString warning = ExportService::uncaptionedWarning({"One", "Two"}, 2);
            EXPECT_EQ(outcome.warnings, QStringList{warning});
            EXPECT_EQ(notices_, QStringList{"Export Finished With Problems | \u2702\uFE0F Launch "
                                            "\u2014 " +
                                            warning});
        } else {
            EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.join(' ').toStdString();
            EXPECT_TRUE(notices_.last().startsWith("Export Complete | "))
                << notices_.last().toStdString();
        }
        // Emptied so that the next pass compares only its own notice.
        notices_.clear();
    }
    EXPECT_EQ(ExportService::uncaptionedWarning({"One"}, 2),
              "No captions were burned into \u201COne\u201D: this project has no transcript to "
              "caption it from. Re-analyze the video to transcribe it again (your clips are "
              "kept), then export again.");
}

// The captions warning says why a clip has no lines: a project without a
// transcript is told to re-analyze; where noise words were all the transcript
// heard in a clip's range, the warning says so and sends nobody to re-analyze;
// a clip with lines, or one nothing was said in, is no problem.
TEST_F(ExportServiceTest, TheCaptionsWarningSaysWhyAClipHasNoLines) {
    const core::Clip one = clip("One", 0.0, 1.0);
    const core::Clip two = clip("Two", 1.0, 2.0);
    // The words fill the line from 0.0 to 0.9 without gaps and end inside the one-second clip.
    captions::CaptionLines spoken{captions::CaptionLine::make(
        "beans grow fast", 0.0, 0.9,
        {core::WordTiming::make("beans", 0.0, 0.3), core::WordTiming::make("grow", 0.3, 0.6),
         core::WordTiming::make("fast", 0.6, 0.9)})};
    const QString noTranscriptForOne =
        "No captions were burned into \u201COne\u201D: this project has no transcript to "
        "caption it from. Re-analyze the video to transcribe it again (your clips are kept), "
        "then export again.";
    const QString onlyNoiseInBoth =
        "No captions were burned into any of the 2 clips: no caption lines are left in their "
        "ranges after noise words were removed from the transcript.";
    const QString onlyNoiseInTwo =
        "No captions were burned into \u201CTwo\u201D: no caption lines are left in its range "
        "after noise words were removed from the transcript.";
    // Each row puts the clips into the two sets independently. A clip without lines that is in
    // neither set, like "Two" in the first and last rows, is not named, because nothing was said
    // in it. When every clip is affected the warning counts them, otherwise it names the one.
    const struct {
        const char* name;
        QSet<QUuid> withoutTranscript;
        QSet<QUuid> onlyNoise;
        bool oneHasLines;
        QStringList warnings;
    } cases[] = {
        {"no transcript", {one.id}, {}, false, {noTranscriptForOne}},
        {"only noise in every clip's range", {}, {one.id, two.id}, false, {onlyNoiseInBoth}},
        {"only noise in one clip's range", {}, {two.id}, true, {onlyNoiseInTwo}},
        {"lines in one, nothing said in the other", {}, {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The burn-in switch is left at its default, and the expected warnings show that this
        // means on.
        BatchExportRequest request{project_,
                                   {ExportClip::of(one), ExportClip::of(two)},
                                   {},
                                   captions::CaptionStyle{},
                                   settings()};
        if (c.oneHasLines) request.captionsByClip.insert(one.id, spoken);
        request.clipsWithoutTranscript = c.withoutTranscript;
        request.clipsWithOnlyNoise = c.onlyNoise;
        const ExportOutcome outcome = service().exportClips(request);
        ASSERT_EQ(outcome.status, ExportStatus::completed) << outcome.errorMessage.toStdString();
        EXPECT_EQ(outcome.warnings, c.warnings) << outcome.warnings.join('\n').toStdString();
        std::lock_guard lock(noticeMutex_);
        ASSERT_FALSE(notices_.isEmpty());
        // Both sides are yes-or-no values: the notice speaks of problems exactly when the row
        // expects a warning.
        EXPECT_EQ(notices_.last().startsWith("Export Finished With Problems | "),
                  !c.warnings.isEmpty())
            << notices_.last().toStdString();
        notices_.clear();
    }
}

// Stops one batch by cancelling, a second by a bad clip, and runs a third with nothing in it, all
// in the same folder, so the later listings include the earlier files.
TEST_F(ExportServiceTest, BatchCancelledOrFailedKeepsFinishedClipsOnly) {
    // The second clip is the longest, 2.5 s, which leaves encoding time in which the cancel can
    // take hold.
    const std::vector<ExportClip> clips{ExportClip::of(clip("One", 0.0, 1.0)),
                                        ExportClip::of(clip("Two", 1.0, 3.5)),
                                        ExportClip::of(clip("Three", 0.0, 1.0))};
    // Cancelled while the second clip renders.
    core::CancellationToken token;
    const ExportOutcome cancelled = service().exportClips(
        {project_, clips, {}, captions::CaptionStyle{}, settings()},
        [&](const ExportProgress& p) {
            // Index 1 is the second clip, so the first is finished by then; waiting until its
            // progress passes 0.1 makes sure the cancel hits a render under way.
            if (p.clipIndex == 1 && p.phase == ExportPhase::encoding && p.clipProgress > 0.1) {
                token.cancel();
            }
        },
        token);
    EXPECT_EQ(cancelled.status, ExportStatus::cancelled);
    EXPECT_TRUE(cancelled.errorMessage.isEmpty());
    // The finished clip is kept, the half-made second one is gone and the third was never begun.
    // Cancelling is no error, so there is neither a message nor a notice.
    EXPECT_EQ(cancelled.outputPaths, QStringList{dir_.filePath("out/One.mp4")});
    EXPECT_EQ(folderEntries(), QStringList{"One.mp4"});
    EXPECT_TRUE(notices_.isEmpty());

    // A clip that cannot be exported stops the run with its message.
    std::vector<ExportClip> withBad = clips;
    // Shortens the clip to 0.2 s in the request's copy, under the half-second minimum.
    withBad[1].look.endTime = withBad[1].look.startTime + 0.2;
    const ExportOutcome failed =
        service().exportClips({project_, withBad, {}, captions::CaptionStyle{}, settings()});
    EXPECT_EQ(failed.status, ExportStatus::failed);
    EXPECT_EQ(failed.failedClipTitle, "Two");
    EXPECT_TRUE(failed.errorMessage.startsWith("Invalid clip trim"));
    // "One 2.mp4" shows that the first clip was rendered before the second was checked: a clip is
    // judged when its turn comes, not all of them up front. The third is absent because the run
    // stops at the failure. A space sorts before a full stop, hence the order.
    EXPECT_EQ(folderEntries(), QStringList({"One 2.mp4", "One.mp4"}));

    // Nothing to export still reports the end.
    std::vector<ExportProgress> reports;
    const ExportOutcome empty =
        service().exportClips({project_, {}, {}, captions::CaptionStyle{}, settings()},
                              [&](const ExportProgress& p) { reports.push_back(p); });
    EXPECT_EQ(empty.status, ExportStatus::completed);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].currentClipTitle, "Done");
    // The list was not cleared in this test, so a count of one also proves that the failed run
    // posted no notice.
    EXPECT_EQ(notices_.size(), 1);
    EXPECT_TRUE(notices_[0].contains(QString::fromUtf8("\u2014 0 clips exported")));
}

}  // namespace
