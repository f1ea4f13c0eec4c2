#include "editor/clip_editor_test_support.h"
#include "editor/clip_editor_view_model.h"
#include "language/clip_metadata_generator.h"
#include "language/llm_service.h"
#include "language/title_scoring.h"
#include "testing/event_loop.h"
#include "testing/no_language_model.h"
#include "treatments/tone_microphone_test_support.h"
#include "treatments/voice_over_service.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace vantorel::editor {
namespace {

using language::GeneratedTitle;
using language::TitleGenerationStyle;
using language::TitleRequest;
using Titles = QList<GeneratedTitle>;
using testsupport::EditorWorld;

GeneratedTitle scored(const QString& text, int score) {
    GeneratedTitle t;
    t.text = text;
    t.hookScore = score;
    t.lengthClass = language::lengthClassFor(int(text.size()));
    t.formulaId = QStringLiteral("test");
    return t;
}

// A title generator the test steers: it records every request, can hold its
// answer until released, and answers with the titles it is given (or throws).
struct ScriptedTitles {
    std::mutex mutex;
    QList<TitleRequest> requests;
    Titles answer;
    bool fails = false;
    std::atomic<bool> held = false;
    QSemaphore release;

    void setAnswer(Titles titles, bool fail = false) {
        std::lock_guard lock(mutex);
        answer = std::move(titles);
        fails = fail;
    }
    TitleRequest lastRequest() {
        std::lock_guard lock(mutex);
        return requests.back();
    }
    int requestCount() {
        std::lock_guard lock(mutex);
        return int(requests.size());
    }
    auto generator() {
        return [this](const TitleRequest& request, const core::CancellationToken&) {
            bool hold = false;
            {
                std::lock_guard lock(mutex);
                requests << request;
                hold = held;
            }
            if (hold) release.acquire();
            std::lock_guard lock(mutex);
            if (fails) throw std::runtime_error("generator failed");
            return answer;
        };
    }
};

struct TitleWorld : testsupport::EditorWorld {
    ScriptedTitles script;

    std::unique_ptr<ClipEditorViewModel> openModel(bool scripted = true) {
        auto s = servicesWithPlayer();
        if (scripted) s.generateTitles = script.generator();
        auto model =
            std::make_unique<ClipEditorViewModel>(*store.fetchClip(clips.front().id), project, s);
        // The suggestions made on opening are in before a test asks for more.
        if (!QTest::qWaitFor([&] { return !model->titles().isGeneratingTitles(); }, 20000))
            ADD_FAILURE() << "the suggestions made on opening never came";
        return model;
    }
};

#define OPEN_TITLE_WORLD(world) \
    TitleWorld world;           \
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString()

bool waitForTitles(ClipEditorViewModel& model) {
    return QTest::qWaitFor([&] { return !model.titles().isGeneratingTitles(); }, 20000);
}

QStringList texts(const Titles& titles) {
    QStringList out;
    for (const auto& t : titles) out << t.text;
    return out;
}

QString captionText(const ClipEditorViewModel& model) {
    QStringList lines;
    for (const auto& line : model.captions()) lines << line.text;
    return language::ClipMetadataGenerator::transcriptText(lines).trimmed();
}

// The generator is asked for viral titles when viral is picked and for
// professional ones (safe first) otherwise; its answer is ranked by
// hook score (equal scores keep the generator's order) and the best becomes
// the clip's title as an edit.
TEST(ClipEditorTitles, StyleReachesTheGeneratorAndTheBestTitleIsChosen) {
    OPEN_TITLE_WORLD(world);
    auto model = world.openModel();
    EXPECT_EQ(model->titles().selectedTitleStyle(), TitleGenerationStyle::viral);
    EXPECT_EQ(model->titles().selectedSEOTitleIndex(), -1);
    EXPECT_TRUE(model->titles().seoGeneratedTitles().isEmpty());

    world.script.setAnswer({scored("Low One", 30), scored("First Best", 80), scored("Middle", 55),
                            scored("Second Best", 80)});
    QSignalSpy styleChanges(&model->titles(), &EditorTitlesModel::selectedTitleStyleChanged);
    struct Case {
        TitleGenerationStyle picked;
        TitleGenerationStyle asked;
        bool safeFirst;
    };
    int rotation = 0;
    for (const Case& c :
         {Case{TitleGenerationStyle::professional, TitleGenerationStyle::professional, true},
          Case{TitleGenerationStyle::descriptive, TitleGenerationStyle::professional, true},
          Case{TitleGenerationStyle::viral, TitleGenerationStyle::viral, false}}) {
        SCOPED_TRACE(language::rawValue(c.picked).toStdString());
        model->titles().setSelectedTitleStyle(c.picked);
        ASSERT_TRUE(model->saveNow());
        model->titles().generateTitleSuggestions();
        ASSERT_TRUE(waitForTitles(*model));

        const TitleRequest request = world.script.lastRequest();
        EXPECT_EQ(request.style, c.asked);
        EXPECT_EQ(request.safeFirst, c.safeFirst);
        EXPECT_EQ(request.limit, 8);
        EXPECT_FALSE(request.projectTitle.has_value());
        EXPECT_EQ(request.transcript, captionText(*model));
        EXPECT_GT(request.rotation, rotation);  // every request asks for new wording
        rotation = request.rotation;

        EXPECT_EQ(texts(model->titles().seoGeneratedTitles()),
                  QStringList({"First Best", "Second Best", "Middle", "Low One"}));
        EXPECT_EQ(model->titles().titleOptions(), texts(model->titles().seoGeneratedTitles()));
        EXPECT_EQ(model->titles().selectedSEOTitleIndex(), 0);
        EXPECT_EQ(model->title(), QStringLiteral("First Best"));
        EXPECT_TRUE(model->hasUnsavedChanges());
    }
    // Picking the style already picked is no change.
    model->titles().setSelectedTitleStyle(TitleGenerationStyle::viral);
    EXPECT_EQ(styleChanges.count(), 3);

    // Choosing another option makes it the title; an index outside does nothing.
    ASSERT_TRUE(model->saveNow());
    model->titles().selectTitleOption(2);
    EXPECT_EQ(model->titles().selectedSEOTitleIndex(), 2);
    EXPECT_EQ(model->title(), QStringLiteral("Middle"));
    EXPECT_TRUE(model->hasUnsavedChanges());
    for (int outside : {-1, 4}) {
        model->titles().selectTitleOption(outside);
        EXPECT_EQ(model->titles().selectedSEOTitleIndex(), 2);
        EXPECT_EQ(model->title(), QStringLiteral("Middle"));
    }
    ASSERT_TRUE(model->saveNow());
    EXPECT_EQ(world.store.fetchClip(model->clip().id)->title, QStringLiteral("Middle"));
}

// A request empties both lists while it runs. One that yields nothing (or
// fails) leaves them empty and keeps the title and the selection; a title the
// user typed meanwhile is never replaced by the best suggestion.
TEST(ClipEditorTitles, WhatARequestLeavesWhenItYieldsNothingOrTheUserTyped) {
    OPEN_TITLE_WORLD(world);
    auto model = world.openModel();
    struct Case {
        const char* name;
        Titles answer;
        bool fails;
        QString typed;  // typed while the request runs, when not empty
        QStringList options;
        QString title;
        int index;
        bool unsaved;
    };
    const Case cases[] = {
        {"nothing", {}, false, {}, {}, "Gamma Title", 1, false},
        {"failure", {scored("Never Shown", 90)}, true, {}, {}, "Gamma Title", 1, false},
        {"typed",
         {scored("Delta Title", 40), scored("My Own Words", 20)},
         false,
         "My Own Words",
         {"Delta Title", "My Own Words"},
         "My Own Words",
         1,
         true},
        {"typed, not offered",
         {scored("Delta Title", 40)},
         false,
         "Something Else",
         {"Delta Title"},
         "Something Else",
         -1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the suggestions of a first request, the second one chosen and saved.
        world.script.setAnswer(
            {scored("Alpha Title", 50), scored("Beta Title", 70), scored("Gamma Title", 60)});
        model->titles().generateTitleSuggestions();
        ASSERT_TRUE(waitForTitles(*model));
        model->titles().selectTitleOption(1);
        ASSERT_EQ(model->title(), QStringLiteral("Gamma Title"));
        ASSERT_TRUE(model->saveNow());

        world.script.setAnswer(c.answer, c.fails);
        world.script.held = true;
        model->titles().generateTitleSuggestions();
        EXPECT_TRUE(model->titles().isGeneratingTitles());
        EXPECT_TRUE(model->titles().seoGeneratedTitles().isEmpty());
        EXPECT_TRUE(model->titles().titleOptions().isEmpty());
        if (!c.typed.isEmpty()) model->setTitle(c.typed);
        world.script.held = false;
        world.script.release.release();
        ASSERT_TRUE(waitForTitles(*model));
        EXPECT_EQ(model->titles().titleOptions(), c.options);
        EXPECT_EQ(texts(model->titles().seoGeneratedTitles()), c.options);
        EXPECT_EQ(model->title(), c.title);
        EXPECT_EQ(model->titles().selectedSEOTitleIndex(), c.index);
        EXPECT_EQ(model->hasUnsavedChanges(), c.unsaved);
    }
}

// What the titles are made from: the captions' words; when they are few, the
// transcript over the clip's range if it says more; without words, the hook.
TEST(ClipEditorTitles, TitlesAreMadeFromTheClipsWords) {
    OPEN_TITLE_WORLD(world);
    core::TranscriptSegments segments = world.openModel()->captionText().fullTranscriptSegments();
    ASSERT_GE(segments.size(), 2u);
    const core::TranscriptSegment& first = segments[0];
    const double gapStart = first.endTime + 0.2;
    const double gapEnd = segments[1].startTime - 0.2;
    ASSERT_GT(gapEnd - gapStart, 0.5) << "the talk has pauses between sentences";
    const double mid = (first.startTime + first.endTime) / 2;

    struct Case {
        const char* name;
        double start;
        double end;
        QString hook;
        std::optional<QString> asked;  // none: nothing is asked
    };
    const Case cases[] = {
        {"a moment of a sentence", mid, mid + 0.4, "Some hook", first.text.trimmed()},
        {"a pause, with a hook", gapStart, gapEnd, "Grow better tomatoes",
         QStringLiteral("Grow better tomatoes")},
        {"a pause, no hook", gapStart, gapEnd, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Clip clip = *world.store.fetchClip(world.clips.front().id);
        clip.startTime = c.start;
        clip.endTime = c.end;
        clip.hookText = c.hook;
        auto services = world.servicesWithPlayer();
        services.generateTitles = world.script.generator();
        world.script.setAnswer({scored("Any Title", 50)});
        ClipEditorViewModel model(clip, world.project, services);
        ASSERT_TRUE(waitForTitles(model));
        const int before = world.script.requestCount();
        model.titles().generateTitleSuggestions();
        ASSERT_TRUE(waitForTitles(model));
        if (c.asked) {
            ASSERT_EQ(world.script.requestCount(), before + 1);
            EXPECT_EQ(world.script.lastRequest().transcript, *c.asked);
            EXPECT_EQ(model.title(), QStringLiteral("Any Title"));
        } else {
            EXPECT_EQ(world.script.requestCount(), before);
            EXPECT_TRUE(model.titles().titleOptions().isEmpty());
            EXPECT_EQ(model.title(), clip.title);
            EXPECT_FALSE(model.hasUnsavedChanges());
        }
    }
}

// Title and hook edits count only while edit tracking is on: every keystroke
// marks the clip and restarts the autosave; the same text is no edit; a revert
// (tracking suspended) leaves nothing unsaved.
TEST(ClipEditorTitles, TitleAndHookEditsFollowEditTracking) {
    OPEN_TITLE_WORLD(world);
    auto model = world.openModel();
    const QString storedTitle = model->title();
    const QString storedHook = model->hookText();
    EXPECT_FALSE(model->hasUnsavedChanges());

    struct Edit {
        const char* name;
        std::function<void(const QString&)> set;
        std::function<QString()> get;
    };
    const Edit edits[] = {
        {"title", [&](const QString& t) { model->setTitle(t); }, [&] { return model->title(); }},
        {"hook", [&](const QString& t) { model->setHookText(t); },
         [&] { return model->hookText(); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        QString typed;
        for (const QChar ch : QStringLiteral("Soil")) {
            typed += ch;
            edit.set(typed);
            EXPECT_TRUE(model->hasUnsavedChanges());
            EXPECT_TRUE(model->isAutoSavePending());
            ASSERT_TRUE(model->saveNow());
            EXPECT_FALSE(model->isAutoSavePending());
        }
        edit.set(typed);
        EXPECT_FALSE(model->hasUnsavedChanges());
        EXPECT_FALSE(model->isAutoSavePending());
    }

    // A revert puts the stored texts back with tracking suspended.
    model->setTitle(QStringLiteral("Unsaved Title"));
    model->setHookText(QStringLiteral("Unsaved hook"));
    model->revertChanges();
    EXPECT_EQ(model->title(), QStringLiteral("Soil"));
    EXPECT_EQ(model->hookText(), QStringLiteral("Soil"));
    EXPECT_FALSE(model->hasUnsavedChanges());
    EXPECT_FALSE(model->isAutoSavePending());
    EXPECT_NE(storedTitle, model->title());
    EXPECT_NE(storedHook, model->hookText());
}

// A typed title is scored like the suggestions, against the clip's words.
TEST(ClipEditorTitles, TypedTitleIsScoredAgainstTheCaptions) {
    OPEN_TITLE_WORLD(world);
    auto model = world.openModel();
    const QString context = captionText(*model);
    ASSERT_FALSE(context.isEmpty());
    for (const QString& typed : {QStringLiteral("How To Grow Tomatoes"),
                                 QStringLiteral("10 Tips Nobody Tells You"), QStringLiteral("x")}) {
        const GeneratedTitle entry = model->titles().makeEditedTitleEntry(typed);
        EXPECT_EQ(entry, language::makeEditedTitle(typed, context)) << typed.toStdString();
        EXPECT_EQ(entry.formulaId, QStringLiteral("edited"));
    }
    // Nothing is stored by scoring.
    EXPECT_FALSE(model->hasUnsavedChanges());
}

// The title machinery itself: the model is asked in the style the pick stands
// for (viral, else professional), and when it fails the offline titles still
// come back scored and ranked.
TEST(ClipEditorTitles, StyleReachesTheLanguageModelPrompt) {
    OPEN_TITLE_WORLD(world);
    struct RecordingModel : testing::NoLanguageModel {
        RecordingModel() : NoLanguageModel(true) {}
        QJsonObject generateGuided(const platform::LanguageModelRequest& request,
                                   const QString& name, const core::json::OrderedObject& schema,
                                   const core::CancellationToken& token) override {
            {
                std::lock_guard lock(mutex);
                prompts << request.instructions + request.userText;
            }
            return NoLanguageModel::generateGuided(request, name, schema, token);
        }
        std::mutex mutex;
        QStringList prompts;
    };
    auto backend = std::make_shared<RecordingModel>();
    language::LLMService llm(backend);
    auto services = world.servicesWithPlayer();
    services.llm = &llm;
    ClipEditorViewModel model(*world.store.fetchClip(world.clips.front().id), world.project,
                              services);
    // Suggestions the editor asks for on opening (when the captions' timings
    // can be trusted) end first: their prompt is not one of the cases'.
    ASSERT_TRUE(waitForTitles(model));
    struct Case {
        TitleGenerationStyle style;
        QString line;
    };
    for (const Case& c :
         {Case{TitleGenerationStyle::professional, "Prefer clear SEO / search titles."},
          Case{TitleGenerationStyle::descriptive, "Prefer clear SEO / search titles."},
          Case{TitleGenerationStyle::viral, "Mix Safe SEO and curiosity hooks"}}) {
        SCOPED_TRACE(c.line.toStdString());
        model.titles().setSelectedTitleStyle(c.style);
        model.titles().generateTitleSuggestions();
        ASSERT_TRUE(waitForTitles(model));
        {
            std::lock_guard lock(backend->mutex);
            ASSERT_FALSE(backend->prompts.isEmpty());
            EXPECT_TRUE(backend->prompts.back().contains(c.line));
        }
        ASSERT_FALSE(model.titles().seoGeneratedTitles().isEmpty());
        EXPECT_LE(model.titles().seoGeneratedTitles().size(), 8);
        for (int i = 1; i < model.titles().seoGeneratedTitles().size(); ++i)
            EXPECT_GE(model.titles().seoGeneratedTitles()[i - 1].hookScore,
                      model.titles().seoGeneratedTitles()[i].hookScore);
        EXPECT_EQ(model.title(), model.titles().titleOptions().front());
    }
}

// Without a language model the titles are composed offline; closing the
// editor while a request runs drops its answer.
TEST(ClipEditorTitles, OfflineTitlesAndCloseDuringARequest) {
    OPEN_TITLE_WORLD(world);
    {
        auto model = world.openModel(false);
        model->titles().generateTitleSuggestions();
        ASSERT_TRUE(waitForTitles(*model));
        ASSERT_FALSE(model->titles().seoGeneratedTitles().isEmpty());
        EXPECT_EQ(model->title(), model->titles().titleOptions().front());
        EXPECT_EQ(model->titles().selectedSEOTitleIndex(), 0);
    }
    auto model = world.openModel();
    const QString title = model->title();
    world.script.setAnswer({scored("Too Late", 90)});
    world.script.held = true;
    model->titles().generateTitleSuggestions();
    ASSERT_TRUE(model->close());
    world.script.release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->titles().isGeneratingTitles(); }, 20000));
    vantorel::testing::processPendingEvents();  // a dropped answer would land here
    EXPECT_TRUE(model->titles().titleOptions().isEmpty());
    EXPECT_EQ(model->title(), title);
    EXPECT_EQ(world.store.fetchClip(model->clip().id)->title, title);
}

// Hook lines and titles on request; a title typed while titles are made is
// kept.
TEST(ClipEditorTitles, HookAndTitleSuggestionsOnRequest) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    language::LLMService llm(std::make_shared<testing::NoLanguageModel>(false));
    auto services = world.services(60000);
    services.llm = &llm;
    ClipEditorViewModel model(clip, world.project, services);
    EXPECT_EQ(model.title(), clip.title);

    model.titles().generateHookOptions();
    ASSERT_FALSE(model.titles().hookOptions().isEmpty());
    EXPECT_LE(model.titles().hookOptions().size(), 3);
    EXPECT_EQ(model.hookText(), model.titles().hookOptions().front());
    EXPECT_TRUE(model.hasUnsavedChanges());

    model.titles().generateTitleSuggestions();
    model.setTitle(QStringLiteral("Typed Meanwhile"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.titles().isGeneratingTitles(); }, 20000));
    ASSERT_FALSE(model.titles().titleOptions().isEmpty());
    EXPECT_EQ(model.title(), QStringLiteral("Typed Meanwhile"));
    model.titles().generateTitleSuggestions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.titles().isGeneratingTitles(); }, 20000));
    ASSERT_FALSE(model.titles().titleOptions().isEmpty());
    EXPECT_EQ(model.title(), model.titles().titleOptions().front());
    ASSERT_TRUE(model.saveNow());
    EXPECT_EQ(world.stored(clip.id).hookText, model.hookText());
}

// Opening the editor on a clip with real speech offers titles and hook lines
// from its words: the title stays, an empty or stock hook takes the first
// line, a hook of the user's own stays, and none of it is an edit.
TEST(ClipEditorTitles, OpeningOffersSuggestionsWithoutEditing) {
    OPEN_TITLE_WORLD(world);
    const struct {
        const char* name;
        QString hook;
        bool replaced;
    } cases[] = {
        {"no hook", QString(), true},
        {"stock hook", QStringLiteral("Watch until the end"), true},
        {"own hook", QStringLiteral("Tomatoes hate cold feet"), false},
    };
    // Five seconds of continuous speech with measured-looking word timings, as
    // the speech engine gives them (no case, no punctuation inside words).
    const QStringList said =
        QStringLiteral("compost feeds the soil for years so beans climb the corn").split(' ');
    std::vector<core::WordTiming> words;
    double t = 10.1;
    for (const QString& word : said) {
        words.push_back(core::WordTiming::make(word, t, t + 0.28 + 0.01 * word.size()));
        t += 0.45 + 0.01 * word.size();
    }
    world.store.saveTranscriptSegments(
        world.project.id, {core::TranscriptSegment::make(10.1, t, said.join(' '), 1.0F, words)},
        "editorEdit", core::TranscriptCacheSource::editorEdit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Clip clip = *world.store.fetchClip(world.clips.front().id);
        clip.startTime = 10.0;
        clip.endTime = t + 0.1;
        clip.hookText = c.hook;
        world.store.updateClip(clip);
        world.script.setAnswer({scored("Offered Title", 70), scored("Another Title", 40)});
        const int before = world.script.requestCount();
        auto services = world.services();
        services.generateTitles = world.script.generator();
        ClipEditorViewModel model(clip, world.project, services);
        EXPECT_TRUE(model.titles().hasAutoGeneratedMetadata());
        ASSERT_TRUE(waitForTitles(model));
        EXPECT_EQ(world.script.requestCount(), before + 1);
        EXPECT_EQ(model.titles().titleOptions(), QStringList({"Offered Title", "Another Title"}));
        EXPECT_EQ(model.titles().selectedSEOTitleIndex(), -1);
        EXPECT_EQ(model.title(), clip.title);

        const QString context = captionText(model);
        ASSERT_FALSE(model.titles().hookOptions().isEmpty());
        EXPECT_LE(model.titles().hookOptions().size(), 3);
        for (const QString& line : model.titles().hookOptions())
            EXPECT_TRUE(EditorTitlesModel::isUsableHook(line, context)) << line.toStdString();
        EXPECT_EQ(model.hookText(), c.replaced ? model.titles().hookOptions().front() : c.hook);
        EXPECT_FALSE(model.hasUnsavedChanges());
        EXPECT_FALSE(model.isAutoSavePending());

        // The filled-in hook is saved with the next save; a revert keeps the
        // suggestions and makes no new ones.
        model.revertChanges();
        EXPECT_FALSE(model.titles().isGeneratingTitles());
        EXPECT_EQ(world.script.requestCount(), before + 1);
        ASSERT_TRUE(model.saveNow());
        EXPECT_EQ(world.store.fetchClip(clip.id)->hookText, model.hookText());
    }
}

// New words for the clip (transcribed again, or narrated over it) make new
// suggestions: titles are asked for again, the hook options come from the new
// words, and a stock hook takes the first of them.
TEST(ClipEditorTitles, NewWordsOfTheClipMakeNewSuggestions) {
    OPEN_TITLE_WORLD(world);
    const QStringList spoken =
        QStringLiteral("compost feeds the soil for years so beans climb the corn").split(' ');
    const QStringList fresh =
        QStringLiteral("raised beds warm up early so roots stay dry in spring").split(' ');
    const core::TranscriptSegments stored = testsupport::engineWords(spoken, true, 10.1);
    core::Clip clip = *world.store.fetchClip(world.clips.front().id);
    clip.startTime = 10.0;
    clip.endTime = stored.front().endTime + 0.2;
    clip.hookText.clear();
    world.store.updateClip(clip);

    treatments::VoiceOverService recorder(std::make_unique<treatments::testsupport::ToneBackend>());
    recorder.refreshDevices();
    auto services = world.voiceOverServices(recorder);
    services.generateTitles = world.script.generator();
    services.transcribe = [&](const QString& audio, const core::CancellationToken&) {
        // The take's words count from its start; the clip's cut audio starts
        // two seconds before the clip.
        const bool take = QFileInfo(audio).fileName().startsWith(QStringLiteral("vo_"));
        return testsupport::engineWords(fresh, true, take ? 0.1 : 2.1);
    };
    const struct {
        const char* name;
        std::function<void(ClipEditorViewModel&)> newWords;
        QString done;
    } cases[] = {
        {"re-transcribed",
         [](ClipEditorViewModel& model) { model.captionText().retranscribeClip(); },
         QStringLiteral("Retranscription complete!")},
        {"narrated",
         [&recorder](ClipEditorViewModel& model) {
             ASSERT_TRUE(model.voiceOver().startVoiceOverRecording());
             ASSERT_TRUE(
                 QTest::qWaitFor([&] { return model.voiceOver().isRecordingVoiceOver(); }, 5000));
             ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.currentLevel() > 0.3F; }, 5000));
             model.voiceOver().stopVoiceOverRecording();
         },
         QStringLiteral("Voice Over transcribed successfully.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.store.saveTranscriptSegments(world.project.id, stored, "editorEdit",
                                           core::TranscriptCacheSource::editorEdit);
        ClipEditorViewModel model(clip, world.project, services);
        ASSERT_TRUE(waitForTitles(model));
        const int before = world.script.requestCount();
        const QStringList opened = model.titles().hookOptions();
        ASSERT_FALSE(opened.isEmpty());
        model.setHookText(QStringLiteral("Watch until the end"));

        c.newWords(model);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !model.captionText().isTranscribing() &&
                       !model.voiceOver().isRecordingVoiceOver() &&
                       model.captionText().transcribeStatusMessage() == c.done;
            },
            20000))
            << model.captionText().transcribeStatusMessage().value_or("").toStdString();
        ASSERT_TRUE(waitForTitles(model));
        const QString context = captionText(model);
        EXPECT_TRUE(context.contains(QStringLiteral("roots stay dry"), Qt::CaseInsensitive))
            << context.toStdString();
        EXPECT_EQ(world.script.requestCount(), before + 1);
        ASSERT_FALSE(model.titles().hookOptions().isEmpty());
        EXPECT_NE(model.titles().hookOptions(), opened);
        for (const QString& line : model.titles().hookOptions())
            EXPECT_TRUE(EditorTitlesModel::isUsableHook(line, context)) << line.toStdString();
        EXPECT_EQ(model.hookText(), model.titles().hookOptions().front());
        model.revertChanges();
    }
}

// A language model that reports itself there and answers every request with
// the same text, or holds every request until it is cancelled.
class ScriptedHookModel : public testing::NoLanguageModel {
public:
    ScriptedHookModel(QString answer, bool hangs)
        : NoLanguageModel(true), answer_(std::move(answer)), hangs_(hangs) {}
    QString generate(const platform::LanguageModelRequest&,
                     const core::CancellationToken& token) override {
        if (!hangs_) return answer_;
        while (!token.isCancelled()) QThread::msleep(5);
        throw core::CancelledError();
    }

private:
    QString answer_;
    bool hangs_;
};

// Hook lines from the language model when it answers in time; the rule lines
// otherwise, with a banner saying so when the model is there, and the model's
// availability checked when it is not.
TEST(ClipEditorTitles, HookLinesFromTheModelOrTheRules) {
    OPEN_TITLE_WORLD(world);
    const QStringList modelLines = {"Compost feeds the soil for years",
                                    "Beans love to climb the corn"};
    const struct {
        const char* name;
        std::shared_ptr<platform::LanguageModelBackend> backend;
        bool fromModel;
        bool banner;
        bool availabilityChecked;
        double timeout = 20.0;
    } cases[] = {
        {"model answers",
         std::make_shared<ScriptedHookModel>(
             QStringLiteral(
                 R"(["Compost feeds the soil for years", "Beans love to climb the corn"])"),
             false),
         true, false, false},
        {"model runs out of time", std::make_shared<ScriptedHookModel>(QString(), true), false,
         true, false, 0.3},
        {"no model", std::make_shared<testing::NoLanguageModel>(false), false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        language::LLMService llm(c.backend);
        QStringList banners;
        int checks = 0;
        auto services = world.services();
        services.generateTitles = world.script.generator();
        services.llm = &llm;
        services.hookRequestTimeoutSeconds = c.timeout;
        services.showBanner = [&banners](const QString& message) { banners << message; };
        services.checkLanguageModel = [&checks] { ++checks; };
        ClipEditorViewModel model(*world.store.fetchClip(world.clips.front().id), world.project,
                                  services);
        ASSERT_TRUE(waitForTitles(model));
        ASSERT_TRUE(model.saveNow());

        model.titles().generateHookOptions();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.titles().isGeneratingHook(); }, 20000));
        const QStringList rules = EditorTitlesModel::ruleBasedHooks(captionText(model)).mid(0, 3);
        EXPECT_EQ(model.titles().hookOptions(), c.fromModel ? modelLines : rules);
        EXPECT_EQ(model.hookText(), model.titles().hookOptions().front());
        EXPECT_TRUE(model.hasUnsavedChanges());
        EXPECT_EQ(banners,
                  c.banner ? QStringList{"Hooks generated from your transcript."} : QStringList{});
        EXPECT_EQ(checks, c.availabilityChecked ? 1 : 0);
        ASSERT_TRUE(model.close());
    }
}

TEST(EditorHookLines, RulesFallBackAndFilter) {
    EXPECT_EQ(EditorTitlesModel::ruleBasedHooks(""), QStringList({"Watch until the end"}));
    EXPECT_EQ(EditorTitlesModel::ruleBasedHooks("too short"), QStringList({"Watch until the end"}));
    const QString talk = QStringLiteral(
        "Compost feeds the soil for years. Beans love to climb the corn. Water early in the "
        "morning before the sun gets hot.");
    const auto hooks = EditorTitlesModel::ruleBasedHooks(talk);
    ASSERT_FALSE(hooks.isEmpty());
    for (const auto& hook : hooks)
        EXPECT_TRUE(talk.contains(hook.chopped(1)) || talk.contains(hook));
    EXPECT_FALSE(EditorTitlesModel::isUsableHook("Too bad", talk));  // 7 characters
    EXPECT_TRUE(EditorTitlesModel::isUsableHook("Beans love corn!", talk));
    EXPECT_FALSE(EditorTitlesModel::isUsableHook(QString(91, 'a'), talk));
}

}  // namespace
}  // namespace vantorel::editor
