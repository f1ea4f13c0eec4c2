#include "pipeline/processing_view_model.h"

#include "analysis/analysis_error.h"
#include "brandkit/brand_kit_store.h"
#include "captions/caption_style.h"
#include "captions/export_caption_lines.h"
#include "captions/subtitle_text.h"
#include "core/app_paths.h"
#include "core/clip_rationale.h"
#include "core/database_service.h"
#include "core/hardware_resource_coordinator.h"
#include "core/notification_center.h"
#include "language/language_model_watch.h"
#include "language/llm_service.h"
#include "media/editing_media_service.h"
#include "media/media_transcodes.h"
#include "pipeline/generate_more_rules.h"
#include "pipeline/new_clip_styles.h"
#include "platform/language_model.h"
#include "testing/console_lines.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/shared_fixture.h"
#include "transcription/word_timing_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>

using namespace vantorel;
using namespace vantorel::pipeline;
using Step = ProcessingViewModel::ProcessingStep;

namespace {

using NoModel = vantorel::testing::NoLanguageModel;

const QStringList& kTalk = vantorel::testing::gardenTalkSentences();

struct Fixture {
    QString video;
};

// The video `make` writes at the path it is given, built once per build of
// this binary and shared by its processes, named `name` + ".mp4".
Fixture sharedVideo(const QString& name, const std::function<QString(const QString&)>& make) {
    const QString file = name + QStringLiteral(".mp4");
    const QString folder = vantorel::testing::sharedFixtureFolder(
        QStringLiteral("processing-") + QString(name).replace(u' ', u'-'),
        [&](const QString& dir) { return !make(QDir(dir).filePath(file)).isEmpty(); });
    return {folder.isEmpty() ? QString() : QDir(folder).filePath(file)};
}

Fixture& talk() {
    static Fixture f = sharedVideo(QStringLiteral("garden talk"), [](const QString& path) {
        return vantorel::testing::makeSceneTalkVideo(path, kTalk, 1.6, 30.0);
    });
    return f;
}

struct PipelineRun {
    QTemporaryDir dir;
    core::DatabaseService store;
    std::shared_ptr<NoModel> backend = std::make_shared<NoModel>();
    std::unique_ptr<language::LLMService> llm;
    // The run's language-model watch, counting the checks it is asked for.
    language::LanguageModelWatch watch;
    int languageModelChecks = 0;
    core::Project project;
    ProcessingServices services;

    explicit PipelineRun(const QString& video, double duration = 0.0) {
        store.open(dir.filePath("store.db"));
        llm = std::make_unique<language::LLMService>(backend);
        watch.setAvailabilityProbe([this](auto answer) {
            ++languageModelChecks;
            answer(language::LanguageModelAvailability::notEnabled);
        });
        services.languageModelWatch = &watch;
        project = core::Project::create(QStringLiteral("Garden Talk"), video, duration);
        store.saveProject(project);
        services.store = &store;
        services.llm = llm.get();
        services.prepareEditingProxy = false;
        services.thumbnailFolder = dir.filePath("thumbs");
        services.exportsFolder = dir.filePath("exports");
    }
};

bool waitFinished(ProcessingViewModel& vm, int ms) {
    QSignalSpy spy(&vm, &ProcessingViewModel::finished);
    if (!vm.isRunning()) return true;
    return spy.wait(ms);
}

// Every status line a run shows, in order.
struct StatusLog {
    QStringList lines;
    explicit StatusLog(ProcessingViewModel& vm) {
        QObject::connect(&vm, &ProcessingViewModel::changed, &vm, [this, &vm] {
            if (lines.isEmpty() || lines.back() != vm.pipelineStatusMessage())
                lines << vm.pipelineStatusMessage();
        });
    }
    bool contains(const QString& line) const { return lines.contains(line); }
};

// The application-wide notices posted while it lives.
struct NoticeLog {
    QObject context;
    std::vector<std::pair<QString, QVariantMap>> notices;
    std::vector<QVariant> objects;
    NoticeLog(const QStringList& names) {
        for (const QString& name : names)
            core::NotificationCenter::shared().observe(
                name, &context, [this, name](const QVariantMap& info, const QVariant& object) {
                    notices.emplace_back(name, info);
                    objects.push_back(object);
                });
    }
    std::vector<QVariantMap> named(const QString& name) const {
        std::vector<QVariantMap> out;
        for (const auto& [n, info] : notices)
            if (n == name) out.push_back(info);
        return out;
    }
    // Notices are delivered on the GUI thread after the run's last change.
    bool waitFor(const QString& name) {
        return QTest::qWaitFor([&] { return !named(name).empty(); }, 10000);
    }
};

struct ScopedSetting {
    QString key;
    ScopedSetting(QString k, const QVariant& v) : key(std::move(k)) {
        QSettings().setValue(key, v);
    }
    ~ScopedSetting() { QSettings().remove(key); }
};

// The log lines written while it lives, from any thread.
class LogCapture {
public:
    LogCapture() {
        std::lock_guard lock(mutex());
        current() = this;
        previous() = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous());
        std::lock_guard lock(mutex());
        current() = nullptr;
    }
    QStringList lines() const {
        std::lock_guard lock(mutex());
        return lines_;
    }
    bool hasLineStartingWith(const QString& start) const {
        const QStringList all = lines();
        return std::any_of(all.begin(), all.end(),
                           [&](const QString& line) { return line.startsWith(start); });
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        {
            std::lock_guard lock(mutex());
            if (current()) current()->lines_ << text;
        }
        if (previous()) previous()(type, context, text);
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static LogCapture*& current() {
        static LogCapture* c = nullptr;
        return c;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler h = nullptr;
        return h;
    }
    QStringList lines_;
};

int masterFiles() {
    return int(
        QDir(core::AppPaths::tempDir()).entryList({"master_audio_*.wav"}, QDir::Files).size());
}

}  // namespace

TEST(ProcessingViewModelTest, ProgressOnlyRisesAndStepsOnlyAdvance) {
    core::Project p = core::Project::create("x", "/nonexistent.mp4", 10);
    ProcessingViewModel vm(p, {});
    vm.reportProgress(Step::scanningHeuristics, QStringLiteral("scan"), true, 0.5);
    vm.reportProgress(Step::understandingVisuals, QStringLiteral("other"), false, 0.4);
    EXPECT_EQ(vm.currentStep(), Step::scanningHeuristics);
    EXPECT_EQ(vm.pipelineStatusMessage(), "scan");
    EXPECT_DOUBLE_EQ(vm.stepFraction(), 0.5);
    EXPECT_DOUBLE_EQ(vm.stepProgress(Step::understandingVisuals), 0.4);
    vm.reportProgress(Step::scanningHeuristics, QString(), false, 0.3);
    EXPECT_DOUBLE_EQ(vm.stepProgress(Step::scanningHeuristics), 0.5);
    EXPECT_EQ(vm.pipelineStatusMessage(), "scan");
    vm.reportProgress(Step::transcribing, std::nullopt, true, 0.6);
    EXPECT_EQ(vm.currentStep(), Step::transcribing);
    EXPECT_DOUBLE_EQ(vm.stepFraction(), 0.6);
    vm.reportProgress(Step::extractingAudio, QStringLiteral("back"), true, 1.0);
    EXPECT_EQ(vm.currentStep(), Step::transcribing);
    EXPECT_NEAR(vm.progress(), 0.1 + 0.05 + 0.06 + 0.24, 1e-9);
    EXPECT_EQ(ProcessingViewModel::title(Step::scanningHeuristics), "Scanning visuals & audio");
    EXPECT_EQ(ProcessingViewModel::stepFromTitle("Complete"), Step::complete);
    EXPECT_FALSE(ProcessingViewModel::stepFromTitle("Nope").has_value());
}

// Transcription runs beside the scans: both show as running, and a step
// that finished shows a tick even while it is still the current one.
TEST(ProcessingViewModelTest, OverlappingStepsRunTogether) {
    using State = ProcessingViewModel::StepState;
    core::Project p = core::Project::create("x", "/nonexistent.mp4", 10);
    ProcessingViewModel vm(p, {});
    vm.reportProgress(Step::extractingAudio, std::nullopt, true, 1.0);
    vm.reportProgress(Step::scanningHeuristics, QStringLiteral("scan"), true, 0.3);
    vm.reportProgress(Step::transcribing, QStringLiteral("so today we talk"), false, 0.2);
    const struct {
        Step step;
        State state;
    } overlap[] = {
        {Step::extractingAudio, State::done},         {Step::scanningHeuristics, State::running},
        {Step::understandingVisuals, State::pending}, {Step::transcribing, State::running},
        {Step::scoringWithAI, State::pending},
    };
    for (const auto& c : overlap) {
        SCOPED_TRACE(ProcessingViewModel::title(c.step).toStdString());
        EXPECT_EQ(vm.stepState(c.step), c.state);
    }
    EXPECT_EQ(vm.runningSteps(), (std::vector<Step>{Step::scanningHeuristics, Step::transcribing}));

    // Transcription ends first and the run moves on to it: a tick, not "running".
    vm.reportProgress(Step::transcribing, std::nullopt, false, 1.0);
    vm.reportProgress(Step::understandingVisuals, std::nullopt, true, 0.5);
    vm.reportProgress(Step::transcribing, std::nullopt, true, 1.0);
    EXPECT_EQ(vm.currentStep(), Step::transcribing);
    EXPECT_EQ(vm.stepState(Step::transcribing), State::done);
    EXPECT_EQ(vm.stepState(Step::scanningHeuristics), State::done);
    EXPECT_TRUE(vm.runningSteps().empty());
    vm.reportProgress(Step::scoringWithAI, std::nullopt, true, 0.1);
    EXPECT_EQ(vm.runningSteps(), std::vector<Step>{Step::scoringWithAI});
}

TEST(ProcessingViewModelTest, CompletionNoticeBody) {
    EXPECT_EQ(analysisCompleteBody("Talk", 5, 5), "5 clips ready in \"Talk\"");
    EXPECT_EQ(analysisCompleteBody("Talk", 1, 1), "1 clip ready in \"Talk\"");
    EXPECT_EQ(analysisCompleteBody("Talk", 0, 0), "0 clips ready in \"Talk\"");
    EXPECT_TRUE(analysisCompleteBody("Talk", 3, 5).endsWith(" \"Talk\""));
}

TEST(ProcessingViewModelTest, SrtTextAndCues) {
    core::TranscriptSegments t{core::TranscriptSegment::make(
        1.0, 2.5, "hello there", 1.0F,
        {core::WordTiming::make("hello", 1.0, 1.5), core::WordTiming::make("there", 1.6, 2.5)})};
    const auto cues = captionCues(t, 10.0);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(captions::SubtitleText::srtText(cues),
              "1\n00:00:01,000 --> 00:00:02,500\nhello there\n");
}

// New clips take the active brand kit's caption and border styles when the
// kit applies to all new clips, and keep the default look otherwise: the analysis
// run's saving stage and Generate More's (a clip from a result, then the styles).
TEST(NewClipStylesTest, SavedClipsTakeTheKitStylesOnlyWhenItAppliesToAllNewClips) {
    namespace bk = vantorel::brandkit;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    struct Case {
        const char* name;
        bool applyToAllNewClips;
    };
    for (const Case& c : {Case{"kit applies to new clips", true}, Case{"kit off", false}}) {
        SCOPED_TRACE(c.name);
        QSettings().remove(bk::BrandKitStore::settingsKey());
        QSettings().remove(bk::BrandKitStore::settingsNewerKey());
        bk::BrandKit kit = bk::BrandKit::makeDefault();
        kit.applyToAllNewClips = c.applyToAllNewClips;
        kit.defaultBorderStyle.isEnabled = true;
        kit.defaultBorderStyle.colorHex = QStringLiteral("#12AB34");
        ASSERT_TRUE(bk::BrandKitStore::shared().saveKit(kit));
        const bk::BrandKit stored = bk::BrandKitStore::shared().load().activeKit();
        ASSERT_EQ(stored.applyToAllNewClips, c.applyToAllNewClips);
        const QString kitCaption = stored.makeCaptionStyle().toJsonText();
        const QString kitBorder = stored.defaultBorderStyle.toJsonText();
        ASSERT_NE(kitCaption, bk::BrandKit::defaultLookBase().toJsonText());

        PipelineRun run(QStringLiteral("/nowhere/source.mp4"), 120.0);
        ProcessingViewModel vm(run.project, ProcessingOptions{}, run.services);
        core::ClipResult result;
        result.startTime = 10.0;
        result.endTime = 40.0;
        result.score = 70;
        result.transcriptText = QStringLiteral("The garden needs water every single morning.");
        vm.saveClips({result});
        const auto clips = run.store.fetchClips(run.project.id);
        ASSERT_EQ(clips.size(), 1u);

        core::Clip more = clipFromResult(result, run.project.id, QDateTime::currentDateTime());
        NewClipStyles::fromBrandKit().applyTo(more);

        if (c.applyToAllNewClips) {
            EXPECT_EQ(clips[0].captionStyleJSON, kitCaption);
            EXPECT_EQ(clips[0].borderStyleJSON, kitBorder);
            EXPECT_EQ(more.captionStyleJSON, kitCaption);
            EXPECT_EQ(more.borderStyleJSON, kitBorder);
        } else {
            // Saved clips start with the fixed default look; Generate More's
            // clips keep whatever look their saving gives them.
            EXPECT_EQ(clips[0].captionStyleJSON, bk::BrandKit::defaultLookBase().toJsonText());
            EXPECT_FALSE(clips[0].borderStyleJSON.has_value());
            EXPECT_FALSE(more.captionStyleJSON.has_value());
            EXPECT_FALSE(more.borderStyleJSON.has_value());
        }
    }
    QSettings().remove(bk::BrandKitStore::settingsKey());
    QSettings().remove(bk::BrandKitStore::settingsNewerKey());
    qputenv("XDG_DATA_HOME", savedDataHome);
}

TEST(ProcessingEndToEndTest, FullRoadSavesTitledClipsOnSentenceBoundaries) {
    const QString video = talk().video;
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 4;
    options.targetClipDuration = 30;
    const int mastersBefore = masterFiles();
    NoticeLog notices(
        {core::Notice::analysisCompleteInApp, core::Notice::longFormProcessingFinished});
    const LogCapture log;
    ProcessingViewModel vm(run.project, options, run.services);
    StatusLog status(vm);
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 900000));
    ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
    EXPECT_TRUE(vm.isComplete());
    // Narration over changing test patterns and no face: the faceless road.
    EXPECT_TRUE(status.contains("Faceless narration detected — finding action peaks…"))
        << status.lines.join(" | ").toStdString();
    EXPECT_TRUE(status.contains("Scanning visuals & audio for highlight windows…"));
    EXPECT_EQ(vm.currentStep(), Step::complete);
    EXPECT_EQ(vm.pipelineStatusMessage(), "Complete");
    EXPECT_DOUBLE_EQ(vm.progress(), 1.0);
    EXPECT_EQ(masterFiles(), mastersBefore);

    const auto clips = run.store.fetchClips(run.project.id);
    ASSERT_FALSE(clips.empty());
    EXPECT_LE(int(clips.size()), options.maxClips);
    std::vector<core::WordTiming> words;
    for (const auto& s : vm.transcriptSegments())
        for (const auto& w : s.wordTimings) words.push_back(w);
    const auto sentences = transcription::WordTimingHelpers::splitIntoSentences(words);
    for (const auto& c : clips) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_GT(c.viralityScore, 0);
        EXPECT_FALSE(c.title.isEmpty());
        EXPECT_FALSE(c.title.startsWith("Clip "));
        EXPECT_FALSE(c.hookText.isEmpty());
        EXPECT_FALSE(c.aiReason.isEmpty());
        ASSERT_TRUE(c.suggestedHashtags.has_value());
        EXPECT_FALSE(QJsonDocument::fromJson(c.suggestedHashtags->toUtf8()).array().isEmpty());
        EXPECT_TRUE(core::ClipRationale::fromJSON(c.rationaleJSON).has_value());
        EXPECT_TRUE(QFile::exists(vm.thumbnailPath(c.id)));
        EXPECT_TRUE(transcription::WordTimingHelpers::containsTimeNear(sentences, c.startTime));
        EXPECT_TRUE(transcription::WordTimingHelpers::isNearBoundary(sentences, c.endTime));
        EXPECT_GE(c.endTime - c.startTime, 3.0);
    }
    // The gate picks clips that do not overlap; landing on sentence boundaries
    // may then stretch one into a neighbour's sentence, but never onto it.
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = i + 1; j < clips.size(); ++j)
            EXPECT_FALSE(std::abs(clips[i].startTime - clips[j].startTime) < 0.25 &&
                         std::abs(clips[i].endTime - clips[j].endTime) < 0.25);
    // The recogniser's lower-case words come back as sentences: titles, hooks
    // and captions read as text, in each clip's own words.
    int punctuatedWords = 0;
    for (const auto& w : words) punctuatedWords += w.word.endsWith('.') || w.word.endsWith('?');
    std::printf("[Punctuation] garden talk: %d sentence ends for %lld spoken sentences\n",
                punctuatedWords, qlonglong(kTalk.size()));
    EXPECT_GE(punctuatedWords, int(kTalk.size()) / 2);
    QSet<QString> titles;
    for (const auto& c : clips) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_TRUE(c.title.front().isUpper());
        EXPECT_TRUE(c.hookText.front().isUpper());
        EXPECT_NE(c.hookText, "Watch until the end");
        titles.insert(c.title.toLower());
        const auto lines =
            captions::exportCaptionLines(c, vm.transcriptSegments(), std::nullopt, 30.0);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.front().text.front().isUpper()) << lines.front().text.toStdString();
        std::printf("[Punctuation] clip %.1f–%.1f s \"%s\" hook \"%s\" captions \"%s\"\n",
                    c.startTime, c.endTime, qPrintable(c.title), qPrintable(c.hookText),
                    qPrintable(lines.front().text));
    }
    EXPECT_EQ(int(titles.size()), int(clips.size()));
    const auto stored = run.store.fetchProject(run.project.id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->analysisDurationSeconds.has_value());

    ASSERT_TRUE(notices.waitFor(core::Notice::analysisCompleteInApp));
    const auto complete = notices.named(core::Notice::analysisCompleteInApp);
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(complete[0].value("title").toString(), "Garden Talk");
    EXPECT_EQ(complete[0].value("projectId").toUuid(), run.project.id);
    EXPECT_EQ(complete[0].value("clipCount").toInt(), int(clips.size()));
    EXPECT_EQ(complete[0].value("requestedCount").toInt(), 4);
    EXPECT_EQ(complete[0].value("messagingTarget").toInt(), 4);
    // Before scoring, the language model's watch was asked for a check.
    EXPECT_EQ(run.languageModelChecks, 1);
    // The project was stored without a length: the source is measured, not
    // planned as six hours of segments.
    EXPECT_EQ(run.project.duration, 0.0);
    EXPECT_TRUE(notices.named(core::Notice::longFormProcessingFinished).empty());
    EXPECT_FALSE(status.lines.join(" | ").contains("Long-form:"));

    // Each timed step logs its start and then its seconds; the topic summary,
    // asked once, logs only its seconds.
    const QStringList lines = log.lines();
    auto firstMatch = [&](const QString& pattern, qsizetype from) {
        const QRegularExpression re("^" + pattern + "$");
        for (qsizetype i = from; i < lines.size(); ++i)
            if (re.match(lines[i]).hasMatch()) return i;
        return qsizetype(-1);
    };
    const QString seconds = QStringLiteral(" — \\d+\\.\\d\\ds");
    for (const char* step :
         {"Audio extraction", "Visual understanding", "AI scoring", "Save clips", "Thumbnails"}) {
        SCOPED_TRACE(step);
        const QString name = QRegularExpression::escape("[TIMER] " + QString(step));
        const qsizetype start = firstMatch(name + " start", 0);
        ASSERT_GE(start, 0);
        EXPECT_GT(firstMatch(name + " done" + seconds, start + 1), start);
    }
    EXPECT_GE(firstMatch(QRegularExpression::escape("[TIMER] Topic summary") + seconds, 0), 0);
}

namespace {

// About two minutes of narration with no pause between its sentences, over
// test patterns: cohesive groups longer than a clip, which the packer splits.
Fixture& continuousTalk() {
    static Fixture f = sharedVideo(QStringLiteral("continuous talk"), [](const QString& path) {
        const QString& text = vantorel::testing::gardenTalkText();
        return vantorel::testing::makeTalkVideo(path, text + ' ' + text + ' ' + text);
    });
    return f;
}

struct Span {
    double start = 0.0;
    double end = 0.0;
    double length() const { return end - start; }
};

// The (before, after) ranges of the log lines that start with `tag` and end
// in "a–bs → c–ds".
std::vector<std::pair<Span, Span>> movedRanges(const QStringList& lines, const QString& tag) {
    static const QRegularExpression move(
        QStringLiteral("([\\d.]+)–([\\d.]+)s → ([\\d.]+)–([\\d.]+)s$"));
    std::vector<std::pair<Span, Span>> out;
    for (const QString& line : lines) {
        if (!line.startsWith(tag)) continue;
        const auto m = move.match(line);
        if (!m.hasMatch()) continue;
        out.push_back({{m.captured(1).toDouble(), m.captured(2).toDouble()},
                       {m.captured(3).toDouble(), m.captured(4).toDouble()}});
    }
    return out;
}

}  // namespace

// Asked for 5 clips of 30 s and then of 15 s, the real road packs, nudges and
// gates the talk by the length rules: with no length settings every target
// under a minute packs to at most 35 s; a split may leave a head up to 0.4 of
// that longer and a short group merged into a neighbour adds at most the
// 10 s minimum; the faceless nudge cuts a clip to the 30 s maximum; the
// sentence gate then moves each edge within its reach onto a sentence edge.
TEST(ProcessingEndToEndTest, ClipLengthsFollowThePackingAndGateRules) {
    const QString video = continuousTalk().video;
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    constexpr double kPackMax = 35.0;
    constexpr double kLongestPacked = 1.4 * kPackMax + 10.0;
    constexpr double kLongestNudged = 30.0;
    constexpr double kEarlierReach = 6.0 + 0.08;  // the gate's retry reach
    constexpr double kLaterReach = 12.0 + 0.08;
    for (const double target : {30.0, 15.0}) {
        SCOPED_TRACE(target);
        // The second ask is a project of its own over the same source: it
        // reuses the first one's transcript.
        core::Project project = run.project;
        if (target != 30.0) {
            project = core::Project::create(QStringLiteral("Garden Talk"), video, 0.0);
            run.store.saveProject(project);
        }
        ProcessingOptions options;
        options.language = transcription::TranscriptionLanguage::english;
        options.maxClips = 5;
        options.targetClipDuration = target;
        options.settings = RunSettings{};
        const LogCapture log;
        ProcessingViewModel vm(project, options, run.services);
        vm.startProcessing();
        ASSERT_TRUE(waitFinished(vm, 900000));
        ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
        const QStringList lines = log.lines();

        const QRegularExpression pack(QStringLiteral(
            "^\\[SemanticPack\\] video=\\d+s maxClips=5 target=(\\d+)s packMax=(\\d+)s$"));
        const auto packLine = std::find_if(
            lines.begin(), lines.end(), [&](const QString& l) { return pack.match(l).hasMatch(); });
        ASSERT_NE(packLine, lines.end()) << lines.join('\n').toStdString();
        EXPECT_EQ(pack.match(*packLine).captured(1).toInt(), int(target));
        EXPECT_EQ(pack.match(*packLine).captured(2).toInt(), int(kPackMax));

        const auto nudges = movedRanges(lines, QStringLiteral("[FacelessVO] nudge #"));
        for (const auto& [before, after] : nudges)
            EXPECT_LE(after.length(), kLongestNudged + 0.1) << after.start << "–" << after.end;
        const auto snaps = movedRanges(lines, QStringLiteral("[BoundaryGate] snapped "));
        for (const auto& [before, after] : snaps) {
            SCOPED_TRACE(QString::asprintf("%.2f–%.2f → %.2f–%.2f", before.start, before.end,
                                           after.start, after.end)
                             .toStdString());
            EXPECT_GE(after.start, before.start - kEarlierReach - 0.01);
            EXPECT_LE(after.start, before.start + kLaterReach + 0.01);
            EXPECT_GE(after.end, before.end - kEarlierReach - 0.01);
            EXPECT_LE(after.end, before.end + kLaterReach + 0.01);
        }

        std::vector<core::WordTiming> words;
        for (const auto& segment : vm.transcriptSegments())
            for (const auto& w : segment.wordTimings) words.push_back(w);
        const auto sentences = transcription::WordTimingHelpers::splitIntoSentences(words);
        const auto clips = run.store.fetchClips(project.id);
        ASSERT_FALSE(clips.empty());
        EXPECT_LE(int(clips.size()), options.maxClips);
        for (const auto& clip : clips) {
            const Span landed{clip.startTime, clip.endTime};
            SCOPED_TRACE(
                QString::asprintf("clip %.2f–%.2f", landed.start, landed.end).toStdString());
            EXPECT_TRUE(
                transcription::WordTimingHelpers::containsTimeNear(sentences, landed.start));
            EXPECT_TRUE(transcription::WordTimingHelpers::isNearBoundary(sentences, landed.end));
            EXPECT_GE(landed.length(), 3.0);
            // What the gate was given: the packed segment, or the nudge's range.
            Span given = landed;
            for (const auto& [before, after] : snaps)
                if (std::abs(after.start - landed.start) < 0.006 &&
                    std::abs(after.end - landed.end) < 0.006)
                    given = before;
            const bool nudged = std::any_of(nudges.begin(), nudges.end(), [&](const auto& n) {
                return std::abs(n.second.start - given.start) < 0.051 &&
                       std::abs(n.second.end - given.end) < 0.051;
            });
            EXPECT_LE(given.length(), (nudged ? kLongestNudged + 0.1 : kLongestPacked) + 0.01);
            std::printf("[ClipLengths] target %.0f s: %.2f–%.2f s (%.2f s) from %s %.2f–%.2f s\n",
                        target, landed.start, landed.end, landed.length(),
                        nudged ? "nudge" : "pack", given.start, given.end);
        }
    }
}

TEST(ProcessingEndToEndTest, CancellingLeavesNoRowsOrFiles) {
    const QString video = talk().video;
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 4;
    options.targetClipDuration = 30;
    options.projectMadeForThisRun = true;
    const int mastersBefore = masterFiles();
    ProcessingViewModel vm(run.project, options, run.services);
    bool cancelled = false;
    // Well before the run saves anything: the speech is still being heard.
    QObject::connect(&vm, &ProcessingViewModel::changed, &vm, [&] {
        if (!cancelled && vm.stepProgress(Step::transcribing) > 0.0) {
            cancelled = true;
            vm.cancelProcessing();
        }
    });
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 900000));
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(vm.isCancelled());
    EXPECT_FALSE(vm.isComplete());
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    EXPECT_TRUE(run.store.fetchClips(run.project.id).empty());
    EXPECT_FALSE(run.store.fetchProject(run.project.id).has_value());
    EXPECT_TRUE(QDir(run.services.thumbnailFolder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(masterFiles(), mastersBefore);
}

TEST(ProcessingEndToEndTest, CaptionsOnlyWritesReadableSrtAndKeepsOtherSourcesFile) {
    QTemporaryDir media;
    const QString video = vantorel::testing::makeSceneTalkVideo(
        media.filePath("clip.mp4"), {kTalk[0], kTalk[1], kTalk[2]}, 1.0, 10.0);
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    QDir().mkpath(run.services.exportsFolder);
    const QString foreign = QDir(run.services.exportsFolder).filePath("clip.srt");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:01,000\nother\n\n");
    }
    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.exportMode = core::ExportMode::captionsOnly;
    NoticeLog notices({core::Notice::captionsOnlyExportCompleted});
    ProcessingViewModel vm(run.project, options, run.services);
    // Whoever hears the notice finds the run already complete with its file.
    std::optional<std::pair<bool, QString>> stateAtNotice;
    QObject context;
    core::NotificationCenter::shared().observe(
        core::Notice::captionsOnlyExportCompleted, &context,
        [&](const QVariantMap&, const QVariant&) {
            if (!stateAtNotice) stateAtNotice.emplace(vm.isComplete(), vm.captionsOnlyOutputPath());
        });
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 300000));
    ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
    EXPECT_TRUE(vm.isComplete());
    const QString srt = vm.captionsOnlyOutputPath();
    ASSERT_FALSE(srt.isEmpty());
    ASSERT_TRUE(notices.waitFor(core::Notice::captionsOnlyExportCompleted));
    EXPECT_EQ(notices.named(core::Notice::captionsOnlyExportCompleted)[0].value("path").toString(),
              srt);
    ASSERT_TRUE(stateAtNotice.has_value());
    EXPECT_TRUE(stateAtNotice->first);
    EXPECT_EQ(stateAtNotice->second, srt);
    EXPECT_NE(srt, foreign);
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("other"));
    // Cues follow the subtitle rules: at most two rows of 42 characters, times
    // on the 30-fps grid.
    QFile written(srt);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList blocks =
        QString::fromUtf8(written.readAll()).split("\n\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(blocks.isEmpty());
    static const QRegularExpression stamp(R"((\d\d):(\d\d):(\d\d),(\d\d\d))");
    for (const QString& block : blocks) {
        SCOPED_TRACE(block.toStdString());
        const QStringList rows = block.split('\n');
        ASSERT_GE(rows.size(), 3);
        EXPECT_LE(rows[2].size(), 2 * 42 + 1);
        auto it = stamp.globalMatch(rows[1]);
        while (it.hasNext()) {
            const auto m = it.next();
            const double seconds = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 +
                                   m.captured(3).toInt() + m.captured(4).toInt() / 1000.0;
            EXPECT_NEAR(seconds * 30.0, std::round(seconds * 30.0), 0.05);
        }
    }
    const QString ass = run.dir.filePath("back.ass");
    EXPECT_TRUE(vantorel::testing::runFFmpeg({"-y", "-v", "error", "-i", srt, ass}));
    EXPECT_GT(QFileInfo(ass).size(), 0);
    EXPECT_TRUE(run.store.fetchClips(run.project.id).empty());
}

// A source without speech still gets its caption file: one with no cues,
// written and announced like any other, so the user sees what was found.
TEST(ProcessingEndToEndTest, CaptionsOnlyWithoutSpeechWritesAnEmptyFile) {
    QTemporaryDir media;
    vantorel::testing::VideoFixture spec;
    spec.seconds = 4;
    spec.withAudio = true;
    spec.toneHz = 0.0;
    const QString video = vantorel::testing::makeVideo(media.filePath("silent.mp4"), spec);
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    ProcessingOptions options;
    options.exportMode = core::ExportMode::captionsOnly;
    NoticeLog notices({core::Notice::captionsOnlyExportCompleted});
    ProcessingViewModel vm(run.project, options, run.services);
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 120000));
    EXPECT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
    EXPECT_TRUE(vm.isComplete());
    const QString srt = vm.captionsOnlyOutputPath();
    EXPECT_EQ(QFileInfo(srt).fileName(), "silent.srt");
    EXPECT_TRUE(QFileInfo::exists(srt));
    EXPECT_EQ(QFileInfo(srt).size(), 0);
    ASSERT_TRUE(notices.waitFor(core::Notice::captionsOnlyExportCompleted));
    EXPECT_EQ(notices.named(core::Notice::captionsOnlyExportCompleted)[0].value("path").toString(),
              srt);
}

TEST(ProcessingEndToEndTest, CancellingARunOverAnExistingProjectKeepsIt) {
    QTemporaryDir media;
    vantorel::testing::VideoFixture spec;
    spec.seconds = 4;
    spec.withAudio = true;
    const QString video = vantorel::testing::makeVideo(media.filePath("kept.mp4"), spec);
    ASSERT_FALSE(video.isEmpty());
    for (const auto mode : {core::ExportMode::captionsOnly, core::ExportMode::fullPipeline}) {
        PipelineRun run(video);
        ProcessingOptions options;
        options.exportMode = mode;
        ProcessingViewModel vm(run.project, options, run.services);
        vm.startProcessing();
        vm.cancelProcessing();
        ASSERT_TRUE(waitFinished(vm, 120000));
        EXPECT_TRUE(vm.isCancelled());
        EXPECT_TRUE(run.store.fetchProject(run.project.id).has_value());
    }
}

namespace {

const QStringList kShortTalk = {kTalk[0], kTalk[1], kTalk[2], kTalk[3], kTalk[4], kTalk[5]};

Fixture& shortTalk() {
    static Fixture f = sharedVideo(QStringLiteral("short talk"), [](const QString& path) {
        return vantorel::testing::makeSceneTalkVideo(path, kShortTalk, 1.2, 12.0);
    });
    return f;
}

}  // namespace

TEST(ProcessingEndToEndTest, FastScanModesReachSavedClips) {
    const QString video = shortTalk().video;
    ASSERT_FALSE(video.isEmpty());
    const ScopedSetting fast(kFastPipelineSetting, true);
    const QString scanDone = "[TIMER] Fast Pipeline V2: Unified Visual Scan done — ";
    struct Case {
        const char* name;
        HardwareProfile hardware;
        bool showsScanStep;
        QStringList logLines;  // in this order
        QString absentLine;
    };
    const std::vector<Case> cases{
        {"serial",
         {2, 4000000000ULL, 0},
         true,
         {"[TIMER] Fast Pipeline V2: Transcription start (SERIAL)",
          "[TIMER] Fast Pipeline V2: Unified Visual Scan start (SERIAL)", scanDone},
         "[TIMER] Fast Pipeline V2: Transcription & Visuals (PARALLEL) start"},
        {"parallel",
         {16, 64000000000ULL, 0},
         false,
         {"[TIMER] Fast Pipeline V2: Transcription & Visuals (PARALLEL) start", scanDone},
         "[TIMER] Fast Pipeline V2: Transcription start (SERIAL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LogCapture log;
        PipelineRun run(video);
        run.services.hardware = c.hardware;
        ProcessingOptions options;
        options.language = transcription::TranscriptionLanguage::english;
        options.maxClips = 2;
        options.targetClipDuration = 15;
        ProcessingViewModel vm(run.project, options, run.services);
        StatusLog status(vm);
        vm.startProcessing();
        ASSERT_TRUE(waitFinished(vm, 600000));
        ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
        EXPECT_TRUE(vm.isComplete());
        EXPECT_FALSE(vm.transcriptSegments().empty());
        EXPECT_EQ(status.contains("Scanning visuals…"), c.showsScanStep)
            << status.lines.join(" | ").toStdString();
        EXPECT_FALSE(status.contains("Scanning visuals & audio for highlight windows…"));
        const auto clips = run.store.fetchClips(run.project.id);
        EXPECT_FALSE(clips.empty());
        EXPECT_LE(int(clips.size()), options.maxClips);
        for (const auto& clip : clips) EXPECT_TRUE(QFile::exists(vm.thumbnailPath(clip.id)));

        // The stage lines of the mode, in order; the scan's ends with its seconds.
        const QStringList lines = log.lines();
        qsizetype from = 0;
        for (const QString& expected : c.logLines) {
            const auto at = std::find_if(lines.begin() + from, lines.end(),
                                         [&](const QString& l) { return l.startsWith(expected); });
            ASSERT_NE(at, lines.end()) << expected.toStdString();
            if (expected == scanDone) {
                EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(scanDone) +
                                               "\\d+\\.\\d\\ds$")
                                .match(*at)
                                .hasMatch())
                    << at->toStdString();
            }
            from = at - lines.begin() + 1;
        }
        EXPECT_FALSE(log.hasLineStartingWith(c.absentLine));
    }
}

TEST(ProcessingEndToEndTest, TalkingHeadSkipsTheFacelessPeaks) {
    QTemporaryDir media;
    const QString video = vantorel::testing::makeStillTalkVideo(
        media.filePath("face talk.mp4"), vantorel::testing::drawnFace(true), kShortTalk, 1.2);
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 2;
    options.targetClipDuration = 15;
    const vantorel::testing::ConsoleLines console;
    ProcessingViewModel vm(run.project, options, run.services);
    StatusLog status(vm);
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 600000));
    ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
    EXPECT_TRUE(vm.isComplete());
    EXPECT_FALSE(status.contains("Faceless narration detected — finding action peaks…"))
        << status.lines.join(" | ").toStdString();
    // The faces were looked for in the picture scan's own frames.
    EXPECT_EQ(
        console.starting("[FacelessVO] Face sample of 10 frame(s) from the picture scan's read")
            .size(),
        1);
    EXPECT_FALSE(run.store.fetchClips(run.project.id).empty());
}

// No shot gets an activity label here, so a focus prompt is matched against
// the words spoken in each shot once the transcript is in.
TEST(ProcessingEndToEndTest, AFocusPromptIsMatchedAgainstTheSpokenWords) {
    const QString video = shortTalk().video;
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 2;
    options.targetClipDuration = 15;
    options.customPrompt = QStringLiteral("garden soil water plants");
    const vantorel::testing::ConsoleLines console;
    ProcessingViewModel vm(run.project, options, run.services);
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 600000));
    ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
    const QStringList lines =
        console.starting("[Pipeline] Focus prompt matched against the spoken words of ");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].contains(" of 0 of ")) << lines[0].toStdString();
    EXPECT_FALSE(
        lines[0].startsWith("[Pipeline] Focus prompt matched against the spoken words of 0 "))
        << lines[0].toStdString();
}

TEST(ProcessingEndToEndTest, LongFormRoadPostsItsNotices) {
    // A stored length just past one segment sends a short video down the
    // segmented road; the second segment lies past the real end of the file.
    const QString video = shortTalk().video;
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video, 1800.5);
    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 2;
    options.targetClipDuration = 15;
    NoticeLog notices(
        {core::Notice::clipMetadataDidUpdate, core::Notice::projectPartialResultsReady,
         core::Notice::longFormProcessingFinished, core::Notice::analysisCompleteInApp});
    ProcessingViewModel vm(run.project, options, run.services);
    StatusLog status(vm);
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 600000));
    ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
    EXPECT_TRUE(vm.isComplete());
    ASSERT_EQ(vm.longFormSegments().size(), 2u);
    // The segment's speech is transcribed window by window: its progress
    // shows a step between the ends.
    const QStringList partway =
        status.lines.filter(QRegularExpression("^Segment 1/2: transcribing… ([1-9]|[1-9][0-9])%$"));
    EXPECT_GE(partway.size(), 1) << status.lines.join(" | ").toStdString();
    // The words are on the source's time line, within the file.
    ASSERT_FALSE(vm.transcriptSegments().empty());
    for (const auto& segment : vm.transcriptSegments()) {
        EXPECT_GE(segment.startTime, 0.0);
        EXPECT_LE(segment.endTime, vantorel::testing::probeDuration(video) + 0.5);
    }
    const int saved = int(run.store.fetchClips(run.project.id).size());
    ASSERT_GT(saved, 0);
    EXPECT_EQ(vm.unlockedClipCount(), saved);
    ASSERT_TRUE(notices.waitFor(core::Notice::longFormProcessingFinished));

    const auto partial = notices.named(core::Notice::projectPartialResultsReady);
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].value("projectId").toUuid(), run.project.id);
    EXPECT_EQ(partial[0].value("segmentIndex").toInt(), 0);
    EXPECT_GT(partial[0].value("clipCount").toInt(), 0);
    const auto finished = notices.named(core::Notice::longFormProcessingFinished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].value("clipCount").toInt(), saved);
    const auto metadata = notices.named(core::Notice::clipMetadataDidUpdate);
    ASSERT_GE(metadata.size(), 2u);  // after the segment that saved clips, and at the end
    for (const auto& m : metadata) EXPECT_EQ(m.value("projectId").toUuid(), run.project.id);
    // The project travels with the notices the clip grid opens.
    for (size_t i = 0; i < notices.notices.size(); ++i)
        if (notices.notices[i].first == core::Notice::longFormProcessingFinished) {
            EXPECT_EQ(notices.objects[i].value<core::Project>().id, run.project.id);
        }
    // One language-model check, before the first segment is scored.
    EXPECT_EQ(run.languageModelChecks, 1);
    // Order at the end: metadata, completion, finished.
    QStringList order;
    for (const auto& [name, info] : notices.notices) order << name;
    EXPECT_EQ(order.back(), core::Notice::longFormProcessingFinished);
    EXPECT_EQ(order[order.size() - 2], core::Notice::analysisCompleteInApp);
    EXPECT_EQ(order[order.size() - 3], core::Notice::clipMetadataDidUpdate);
}

TEST(ProcessingEndToEndTest, FailingOrCancelledScansStopTheTranscription) {
    const QString video = shortTalk().video;
    ASSERT_FALSE(video.isEmpty());
    struct Case {
        const char* name;
        bool cancelRun;  // else the scene scan fails on its own
    };
    for (const Case c : {Case{"scene scan fails", false}, Case{"run cancelled", true}}) {
        SCOPED_TRACE(c.name);
        PipelineRun run(video);
        // The scene scan waits until the transcription holds the speech
        // engine, so what stops the stage meets a transcription under way.
        std::atomic<bool> sawTranscription{false};
        std::atomic<bool> sawCancel{false};
        run.services.sceneScan =
            [&, c](const QString&, double, int,
                   const core::CancellationToken& token) -> std::vector<core::ActivitySegment> {
            for (int i = 0; i < 3000 && !token.isCancelled() && !sawTranscription; ++i) {
                sawTranscription = core::HardwareResourceCoordinator::shared().isBusy();
                QThread::msleep(20);
            }
            if (!c.cancelRun)
                throw analysis::AnalysisError(QStringLiteral("The scenes could not be read."));
            for (int i = 0; i < 3000 && !token.isCancelled(); ++i) QThread::msleep(20);
            sawCancel = token.isCancelled();
            token.throwIfCancelled();
            return {};
        };
        ProcessingOptions options;
        options.language = transcription::TranscriptionLanguage::english;
        options.maxClips = 2;
        options.targetClipDuration = 15;
        const int mastersBefore = masterFiles();
        ProcessingViewModel vm(run.project, options, run.services);
        vm.startProcessing();
        if (c.cancelRun) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return sawTranscription.load(); }, 120000));
            vm.cancelProcessing();
        }
        ASSERT_TRUE(waitFinished(vm, 300000));
        EXPECT_TRUE(sawTranscription);
        EXPECT_FALSE(vm.isComplete());
        EXPECT_EQ(vm.isCancelled(), c.cancelRun);
        EXPECT_EQ(sawCancel.load(), c.cancelRun);
        EXPECT_EQ(vm.errorMessage(),
                  c.cancelRun ? QString() : QStringLiteral("The scenes could not be read."));
        // The transcription was stopped, not waited out: a finished pass
        // stores its transcript for the project.
        EXPECT_TRUE(vm.transcriptSegments().empty());
        EXPECT_FALSE(run.store.loadLatestTranscript(run.project.id).has_value());
        EXPECT_TRUE(run.store.fetchClips(run.project.id).empty());
        EXPECT_TRUE(run.store.fetchProject(run.project.id).has_value());
        EXPECT_EQ(masterFiles(), mastersBefore);
        EXPECT_FALSE(core::HardwareResourceCoordinator::shared().isBusy());
    }
}

namespace {

// Presses Cancel from the run's own thread at one moment of its road, as a
// user's click that lands right then would.
struct CancelAt : RunObserver {
    enum class Moment { thumbnailsStart, completion };
    Moment moment;
    AnalysisRun* run = nullptr;
    std::atomic<int> presses{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> completingSeen{false};
    explicit CancelAt(Moment m) : moment(m) {}
    void press() {
        if (presses++ == 0) stopped = run->cancel();
    }
    void progress(const core::Progress& p) override {
        if (moment == Moment::thumbnailsStart && p.phase == RunPhase::generatingThumbnails) press();
    }
    void completing() override { completingSeen = true; }
    void completed(const QString&, const QString&) override {
        if (moment == Moment::completion) press();
    }
};

}  // namespace

// Once the clips are saved the run is complete: a cancel that arrives while
// the thumbnails are made, or as the run announces its end, keeps them.
TEST(ProcessingEndToEndTest, CancelAfterTheClipsAreSavedKeepsThem) {
    const QString video = shortTalk().video;
    ASSERT_FALSE(video.isEmpty());
    struct Case {
        const char* name;
        CancelAt::Moment moment;
    };
    for (const Case& c : {Case{"thumbnails start", CancelAt::Moment::thumbnailsStart},
                          Case{"run completes", CancelAt::Moment::completion}}) {
        SCOPED_TRACE(c.name);
        PipelineRun run(video);
        ProcessingOptions options;
        options.language = transcription::TranscriptionLanguage::english;
        options.maxClips = 2;
        options.targetClipDuration = 15;
        options.projectMadeForThisRun = true;
        CancelAt observer(c.moment);
        AnalysisRun analysis(run.project, options, run.services, &observer);
        observer.run = &analysis;
        // On a worker, as the processing screen runs it.
        QFuture<RunOutcome> running = QtConcurrent::run([&analysis] { return analysis.run(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return running.isFinished(); }, 600000));
        const RunOutcome outcome = running.result();
        ASSERT_GE(observer.presses.load(), 1);
        EXPECT_FALSE(observer.stopped.load());
        EXPECT_TRUE(observer.completingSeen.load());
        EXPECT_EQ(outcome.kind, RunOutcome::Kind::completed) << outcome.error.toStdString();
        const auto clips = run.store.fetchClips(run.project.id);
        ASSERT_FALSE(clips.empty());
        EXPECT_EQ(clips.size(), analysis.savedClips().size());
        // The work after saving carried on: every clip has its preview.
        for (const auto& clip : clips) EXPECT_TRUE(QFile::exists(analysis.thumbnailPath(clip.id)));
        EXPECT_TRUE(run.store.fetchProject(run.project.id).has_value());
    }
}

// The processing screen's side: Cancel is refused once the run completes, so
// a fresh import keeps its project and clips.
TEST(ProcessingEndToEndTest, CancelPressedAsTheRunCompletesKeepsTheNewProject) {
    const QString video = shortTalk().video;
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 2;
    options.targetClipDuration = 15;
    options.projectMadeForThisRun = true;
    ProcessingViewModel vm(run.project, options, run.services);
    bool pressed = false;
    bool couldCancelWhenPressed = true;
    QObject::connect(&vm, &ProcessingViewModel::changed, &vm, [&] {
        if (pressed || !vm.isComplete()) return;
        pressed = true;
        couldCancelWhenPressed = vm.canCancel();
        vm.cancelProcessing();
    });
    EXPECT_TRUE(vm.canCancel());
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 600000));
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(couldCancelWhenPressed);
    EXPECT_FALSE(vm.canCancel());
    EXPECT_TRUE(vm.isComplete());
    EXPECT_FALSE(vm.isCancelled());
    EXPECT_TRUE(run.store.fetchProject(run.project.id).has_value());
    const auto clips = run.store.fetchClips(run.project.id);
    EXPECT_FALSE(clips.empty());
    EXPECT_EQ(clips.size(), vm.savedClips().size());
}

// The completion notice counts the clips the analysis found. A second run over
// the same project finds the clips the project already has: it saves none of
// them again, and its notice still counts them.
TEST(ProcessingEndToEndTest, CompletionNoticeCountsTheClipsFound) {
    const QString video = shortTalk().video;
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 2;
    options.targetClipDuration = 15;
    std::vector<int> counted;
    size_t savedByFirst = 0;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        NoticeLog notices({core::Notice::analysisCompleteInApp});
        ProcessingViewModel vm(run.project, options, run.services);
        vm.startProcessing();
        ASSERT_TRUE(waitFinished(vm, 600000));
        ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
        ASSERT_TRUE(notices.waitFor(core::Notice::analysisCompleteInApp));
        counted.push_back(
            notices.named(core::Notice::analysisCompleteInApp).front().value("clipCount").toInt());
        if (pass == 0) savedByFirst = run.store.fetchClips(run.project.id).size();
    }
    ASSERT_GT(savedByFirst, 0u);
    EXPECT_EQ(counted[0], int(savedByFirst));
    EXPECT_EQ(run.store.fetchClips(run.project.id).size(), savedByFirst);
    EXPECT_EQ(counted[1], counted[0]);
}

// Without a stored summary the scoring step shows its topic line even when
// nothing was said; a silent source just gets no summary.
TEST(ProcessingEndToEndTest, ASilentSourceStillShowsTheTopicStep) {
    QTemporaryDir media;
    vantorel::testing::VideoFixture spec;
    spec.seconds = 14;
    spec.toneHz = 0.0;
    const QString video = vantorel::testing::makeVideo(media.filePath("silent.mp4"), spec);
    ASSERT_FALSE(video.isEmpty());
    PipelineRun run(video);
    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 2;
    ProcessingViewModel vm(run.project, options, run.services);
    StatusLog status(vm);
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 600000));
    ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
    EXPECT_TRUE(vm.transcriptSegments().empty());
    EXPECT_TRUE(status.contains("Silent/ASMR content detected — extracting action clips…"));
    EXPECT_TRUE(status.contains("Summarizing video topic…"))
        << status.lines.join(" | ").toStdString();
    const auto stored = run.store.fetchProject(run.project.id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(stored->topicSummaryJSON.has_value());
}

// A master recorded on the row while the run read the source (it was copied
// beside the analysis) is what the project opens from then on: the run keeps
// reading the source it started with, and the proxy made after it stems from
// the master, so the editor can use it.
TEST(ProcessingEndToEndTest, TheProxyAfterTheRunStemsFromAMasterRecordedDuringIt) {
    const QString video = shortTalk().video;
    ASSERT_FALSE(video.isEmpty());
    QTemporaryDir dir;
    auto& store = core::DatabaseService::shared();
    store.open(dir.filePath("store.db"));
    struct CloseStore {
        ~CloseStore() { core::DatabaseService::shared().close(); }
    } closeStore;
    PipelineRun run(video);
    run.services.store = &store;
    run.services.prepareEditingProxy = true;
    const core::Project asStarted = run.project;  // no master yet
    store.saveProject(asStarted);
    const media::CFRMasterResult master = media::makeCFRMaster(video, 0.0);
    core::Project recorded = asStarted;
    recorded.cfrMasterURL = master.path;
    recorded.cfrMasterStatus = QStringLiteral("ready");
    recorded.cfrMasterFrameRate = master.frameRate;
    store.updateProjectCfrMaster(recorded);

    ProcessingOptions options;
    options.language = transcription::TranscriptionLanguage::english;
    options.maxClips = 2;
    options.targetClipDuration = 15;
    ProcessingViewModel vm(asStarted, options, run.services);
    vm.startProcessing();
    ASSERT_TRUE(waitFinished(vm, 600000));
    ASSERT_TRUE(vm.errorMessage().isEmpty()) << vm.errorMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto row = store.fetchProject(asStarted.id);
            return row && row->editingMediaStatus != QLatin1String("none") &&
                   row->editingMediaStatus != QLatin1String("generating");
        },
        120000));
    const auto row = store.fetchProject(asStarted.id);
    EXPECT_EQ(row->editingMediaStatus, QStringLiteral("ready"));
    EXPECT_EQ(row->editingMediaSourceFingerprint.value_or(QString()).toStdString(),
              media::EditingMediaService::sourceFingerprint(master.path).toStdString());
    EXPECT_TRUE(media::EditingMediaService::isProxyUsable(*row, master.path));
    media::EditingMediaService::deleteProxy(asStarted.id);
    QFile::remove(master.path);
}
