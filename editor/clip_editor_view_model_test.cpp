#include "editor/clip_editor_view_model.h"
#include "brandkit/brand_kit.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "media/editing_media_service.h"
#include "render/reframe_render_plan.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cmath>

namespace vantorel::editor {
namespace {

using captions::CaptionTimingRepair::WordInsertPlacement;

using testsupport::EditorWorld;
using testsupport::FakePlayer;
using testsupport::waitForAutosave;

QStringList lineTexts(const captions::CaptionLines& lines) {
    QStringList texts;
    for (const auto& line : lines) texts << line.text;
    return texts;
}

const TrimWordItem* wordInside(const ClipEditorViewModel& model, int skip = 0) {
    for (const auto& word : model.wordTrimWords())
        if (word.absoluteStart > model.startTime() + 0.3 &&
            word.absoluteEnd < model.endTime() - 0.3 && skip-- <= 0)
            return &word;
    return nullptr;
}

// The editor's whole road on a clip made by the real pipeline: every edit
// lands in the store, and a new editor on the stored clip shows what was saved.
TEST(ClipEditor, EditsSurviveAutosaveAndReopen) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip original = world.clips.front();
    auto player = std::make_shared<FakePlayer>();
    auto services = world.services();
    services.player = player;
    ClipEditorViewModel model(original, world.project, services);
    EXPECT_FALSE(model.hasUnsavedChanges()) << "opening records nothing";
    ASSERT_FALSE(model.captions().empty());
    ASSERT_FALSE(model.captionsAreFromFallbackPlaceholder());

    // Trim with named steps, undo and redo.
    const double start = model.startTime();
    const double end = model.endTime();
    model.trim().setInPoint(start + 0.6);
    model.trim().nudgeOutPoint(-0.4);
    QUndoStack* steps = model.undoStack();
    ASSERT_EQ(steps->count(), 2);
    EXPECT_EQ(steps->undoText(), QStringLiteral("Nudge Out Point"));
    steps->undo();
    steps->undo();
    EXPECT_DOUBLE_EQ(model.startTime(), start);
    EXPECT_DOUBLE_EQ(model.endTime(), end);
    steps->redo();
    EXPECT_DOUBLE_EQ(model.startTime(), start + 0.6);
    EXPECT_EQ(steps->redoText(), QStringLiteral("Nudge Out Point"));
    model.trim().nudgeInPoint(0.0001);  // too small to be a step
    EXPECT_EQ(steps->index(), 1);

    // Word edits go to the project transcript.
    const TrimWordItem* target = wordInside(model);
    ASSERT_NE(target, nullptr);
    const TrimWordItem corrected = *target;
    ASSERT_TRUE(model.correctWord(corrected, QStringLiteral("Tomatoes")));
    const TrimWordItem* doomed = wordInside(model, 2);
    ASSERT_NE(doomed, nullptr);
    const TrimWordItem deleted = *doomed;
    ASSERT_TRUE(model.deleteWord(deleted));
    const TrimWordItem* anchor = wordInside(model, 4);
    ASSERT_NE(anchor, nullptr);
    ASSERT_TRUE(model.insertWord(*anchor, WordInsertPlacement::after, QStringLiteral("um")));
    const auto transcript = *world.store.loadLatestTranscript(world.project.id);
    QStringList stored;
    for (const auto& segment : transcript)
        for (const auto& word : segment.wordTimings)
            if (word.id == corrected.id || word.id == deleted.id) stored << word.word.trimmed();
    EXPECT_EQ(stored, QStringList({"Tomatoes"}));
    EXPECT_TRUE(lineTexts(model.captions()).join(' ').contains("Tomatoes"));

    // The inserted filler is cut; the cut is saved at once.
    model.removeFillers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isApplyingFillerCut(); }, 30000));
    ASSERT_FALSE(model.fillerKeepSegments().empty()) << model.fillerMessage().toStdString();
    EXPECT_TRUE(model.fillerMessage().startsWith("Removed "))
        << model.fillerMessage().toStdString();
    EXPECT_FALSE(lineTexts(model.captions()).join(' ').contains(QRegularExpression("\\bum\\b")));
    EXPECT_LT(model.effectiveDuration(), model.endTime() - model.startTime());
    EXPECT_TRUE(world.stored(original.id).fillerCutJSON.has_value());

    // Framing and caption look, then the autosave.
    model.framing().applyAspectRatio(9, 16);
    model.framing().setZoomLevel(1.5);
    model.captionLook().setCaptionTextColor(QStringLiteral("#FFCC00"));
    model.captionLook().updateCaptionStyle([](captions::CaptionStyle& s) { s.wordsPerRow = 2; });
    model.setTitle(QStringLiteral("Grow Tomatoes Right"));
    EXPECT_TRUE(model.hasUnsavedChanges());
    ASSERT_TRUE(waitForAutosave(model));
    EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();

    const core::Clip saved = world.stored(original.id);
    EXPECT_EQ(saved, model.buildEditedClip());
    EXPECT_EQ(saved.title, QStringLiteral("Grow Tomatoes Right"));

    ClipEditorViewModel reopened(saved, world.project, world.services());
    EXPECT_FALSE(reopened.hasUnsavedChanges());
    EXPECT_EQ(reopened.buildEditedClip(), saved);
    EXPECT_DOUBLE_EQ(reopened.startTime(), model.startTime());
    EXPECT_DOUBLE_EQ(reopened.endTime(), model.endTime());
    EXPECT_EQ(reopened.framing().cropRect(), model.framing().cropRect());
    EXPECT_EQ(reopened.framing().reframeTarget(), model.framing().reframeTarget());
    EXPECT_EQ(reopened.captionStyle(), model.captionStyle());
    EXPECT_EQ(reopened.fillerKeepSegments(), model.fillerKeepSegments());
    EXPECT_EQ(lineTexts(reopened.captions()), lineTexts(model.captions()));
    EXPECT_EQ(reopened.wordTrimWords(), model.wordTrimWords());
}

TEST(ClipEditor, FailedSaveStaysUnsavedAndIsReported) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.services(60000));
    model.setTitle(QStringLiteral("Never Stored"));
    world.store.close();
    EXPECT_FALSE(model.saveNow());
    EXPECT_TRUE(model.hasUnsavedChanges());
    EXPECT_FALSE(model.showSavedConfirmation());
    EXPECT_EQ(world.errors.size(), 1);
    EXPECT_FALSE(model.close()) << "closing reports the unsaved edit";
}

// Closing within the autosave pause writes the edit instead of dropping it.
TEST(ClipEditor, ClosingFlushesThePendingAutosave) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    {
        ClipEditorViewModel model(clip, world.project, world.services(60000));
        model.captionLook().setCaptionsEnabled(false);
        ASSERT_TRUE(model.isAutoSavePending());
        EXPECT_TRUE(model.close());
    }
    const auto style = captions::CaptionStyle::decode(*world.stored(clip.id).captionStyleJSON);
    ASSERT_TRUE(style);
    EXPECT_FALSE(style->isEnabled);
    {
        // Destroyed without the close flow (the window torn down).
        ClipEditorViewModel model(world.stored(clip.id), world.project, world.services(60000));
        model.setTitle(QStringLiteral("Kept On Teardown"));
    }
    EXPECT_EQ(world.stored(clip.id).title, QStringLiteral("Kept On Teardown"));
}

TEST(ClipEditor, RevertRestoresTheStoredClipWithoutWriting) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    ClipEditorViewModel model(clip, world.project, world.services(60000));
    model.setTitle(QStringLiteral("Discard Me"));
    model.trim().setInPoint(clip.startTime + 1.0);
    model.revertChanges();
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_FALSE(model.isAutoSavePending());
    EXPECT_EQ(model.title(), clip.title);
    EXPECT_DOUBLE_EQ(model.startTime(), clip.startTime);
    EXPECT_EQ(world.stored(clip.id), clip);
}

// A revert reloads the stored look; a clip that stores none keeps the look
// the user picked (the stored row has nothing to go back to).
TEST(ClipEditor, RevertKeepsTheLookOfAClipThatStoresNone) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    captions::CaptionStyle stored = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    stored.size = captions::CaptionSize::small;
    const struct {
        const char* name;
        std::optional<QString> json;
        captions::CaptionSize after;
        bool enabledAfter;
    } cases[] = {
        {"no stored look", std::nullopt, captions::CaptionSize::medium, false},
        {"unreadable stored look", QStringLiteral("{not json"), captions::CaptionSize::medium,
         false},
        {"stored look", stored.toJsonText(), captions::CaptionSize::small, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Clip clip = world.clips.front();
        clip.captionStyleJSON = c.json;
        ClipEditorViewModel model(clip, world.project, world.services(60000));
        model.captionLook().updateCaptionStyle(
            [](captions::CaptionStyle& s) { s.size = captions::CaptionSize::medium; });
        model.captionLook().setCaptionsEnabled(false);
        model.revertChanges();
        EXPECT_EQ(model.captionStyle().size, c.after);
        EXPECT_EQ(model.isCaptionsEnabled(), c.enabledAfter);
        EXPECT_FALSE(model.hasUnsavedChanges());
    }
}

// An uncropped clip is previewed in the frame its export will have, not in
// the source's shape (unless the export keeps that shape); a cropped one in
// its crop's shape whatever the export says.
TEST(ClipEditor, UncroppedClipPreviewsInTheExportsFrame) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    using A = exporting::ExportAspectRatio;
    core::Clip uncropped = world.clips.front();
    uncropped.cropRectJSON.reset();
    core::Clip cropped = uncropped;
    core::ClipReframeData framing;
    framing.primaryCrop = {0.1, 0.0, 0.6, 1.0};  // 4:5 of the 4:3 talk video
    cropped.cropRectJSON = framing.toJsonText();
    const struct {
        const char* name;
        const core::Clip& clip;
        A exportAspect;
        double shown;
    } cases[] = {
        {"9:16 export", uncropped, A::portrait, 9.0 / 16.0},
        {"square export", uncropped, A::square, 1.0},
        {"4:5 export", uncropped, A::portrait45, 0.8},
        {"16:9 export", uncropped, A::landscape, 16.0 / 9.0},
        {"source-shaped export", uncropped, A::source, 4.0 / 3.0},
        {"cropped clip, square export", cropped, A::square, 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto services = world.services(60000);
        services.exportAspectRatio = c.exportAspect;
        ClipEditorViewModel model(c.clip, world.project, services);
        EXPECT_NEAR(model.previewAspectRatio(), c.shown, 1e-9);
        EXPECT_FALSE(model.hasUnsavedChanges());
        EXPECT_EQ(core::ClipReframeData::fromJSON(model.buildEditedClip().cropRectJSON).primaryCrop,
                  core::ClipReframeData::fromJSON(c.clip.cropRectJSON).primaryCrop);
    }
}

// Opening keeps the stored framing and title, whatever the source's shape.
TEST(ClipEditor, OpeningNeverRewritesFramingOrTitle) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    core::ClipReframeData framing;
    framing.primaryCrop = {0.1, 0.0, 0.6, 1.0};  // 4:5 of the 4:3 talk video
    clip.cropRectJSON = framing.toJsonText();
    world.store.updateClip(clip);
    auto services = world.services(60000);
    services.sourceAspectRatio.reset();
    ClipEditorViewModel model(clip, world.project, services);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isPreviewGeometryReady(); }, 10000));
    EXPECT_NEAR(model.sourceVideoAspectRatio(), 4.0 / 3.0, 0.01);
    EXPECT_EQ(model.framing().cropRect(), framing.primaryCrop);
    EXPECT_NEAR(model.previewAspectRatio(), 0.8, 1e-9);
    EXPECT_EQ(model.title(), clip.title);
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_EQ(core::ClipReframeData::fromJSON(model.buildEditedClip().cropRectJSON).primaryCrop,
              framing.primaryCrop);
}

// A word edit that cannot be stored leaves everything as it was and says so.
TEST(ClipEditor, FailedWordEditIsReportedAndUndone) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.services(60000));
    const auto words = model.wordTrimWords();
    const auto lines = lineTexts(model.captions());
    const TrimWordItem* target = wordInside(model);
    ASSERT_NE(target, nullptr);
    const TrimWordItem word = *target;
    world.store.close();
    EXPECT_FALSE(model.correctWord(word, QStringLiteral("changed")));
    EXPECT_FALSE(model.deleteWord(word));
    EXPECT_EQ(world.errors.size(), 2);
    EXPECT_EQ(model.wordTrimWords(), words);
    EXPECT_EQ(lineTexts(model.captions()), lines);
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_FALSE(model.isProcessingEdit());
}

TEST(ClipEditor, ReplaceAllAndMaskingLiveInTheTranscript) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    ClipEditorViewModel model(clip, world.project, world.services(60000));
    const TrimWordItem* target = wordInside(model);
    ASSERT_NE(target, nullptr);
    const QString search = target->text;
    const int matches = model.countWordMatches(search, false);
    ASSERT_GT(matches, 0);
    EXPECT_EQ(model.replaceAllWords(search, QStringLiteral("damn"), false), matches);
    EXPECT_EQ(model.replaceAllWords(QStringLiteral("damn"), QStringLiteral("damn"), true), 0);
    const int inClip = int(std::count_if(
        model.wordTrimWords().begin(), model.wordTrimWords().end(), [&](const auto& w) {
            return w.text == "damn" && w.absoluteStart < model.endTime() &&
                   w.absoluteEnd > model.startTime();
        }));
    EXPECT_EQ(model.censorProfanity(), inClip);
    // The masks are stored in the transcript, so every caption built from it
    // (a fresh editor, an export) leaves the word out.
    int masked = 0;
    const auto storedTranscript = *world.store.loadLatestTranscript(world.project.id);
    for (const auto& segment : storedTranscript)
        for (const auto& word : segment.wordTimings) masked += word.word.trimmed() == kBleep;
    EXPECT_EQ(masked, inClip);
    ClipEditorViewModel reopened(clip, world.project, world.services(60000));
    const QString text = lineTexts(reopened.captions()).join(' ');
    EXPECT_FALSE(text.contains("damn", Qt::CaseInsensitive)) << text.toStdString();
}

// "Apply to all" writes only the named column of the other clips and says
// how many it wrote.
TEST(ClipEditor, ApplyToAllWritesOnlyTheNamedColumn) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip other = world.clips.front();
    other.id = QUuid::createUuid();
    other.title = QStringLiteral("Other Clip");
    world.store.saveClip(other);
    const core::Clip self = world.clips.front();
    ClipEditorViewModel model(self, world.project, world.services(60000));
    // A change made elsewhere after the editor opened must survive.
    core::Clip renamed = other;
    renamed.title = QStringLiteral("Renamed Meanwhile");
    world.store.updateClip(renamed);

    treatments::VideoAdjustments grade;
    grade.saturation = 40;
    model.setColorAdjustments(grade);
    model.framing().applyAspectRatio(1, 1);
    const auto colour = model.applyColorAdjustmentsToAllClips();
    const auto framing = model.applyReframeToAllClips();
    const int others = int(world.clips.size());  // every analysed clip but this one, plus `other`
    EXPECT_EQ(colour.written, others);
    EXPECT_EQ(framing.written, others);
    const core::Clip after = world.stored(other.id);
    EXPECT_EQ(after.title, QStringLiteral("Renamed Meanwhile"));
    EXPECT_EQ(treatments::VideoAdjustments::fromJSON(after.colorAdjustmentsJSON), grade);
    const auto copied = core::ClipReframeData::fromJSON(after.cropRectJSON);
    EXPECT_EQ(copied.primaryCrop, model.framing().cropRect());
    EXPECT_FALSE(copied.sceneAwareEnabled);
    EXPECT_EQ(world.stored(self.id), self) << "the edited clip's own row is left to its save";

    world.store.close();
    const auto failed = model.applyCaptionStyleToAllClips();
    EXPECT_EQ(failed.written, 0);
    EXPECT_EQ(failed.failed, 1);
    EXPECT_EQ(world.errors.size(), 1);
}

// A translator that waits to be let go, and can fail on one line.
class GatedTranslation : public captions::TranslationProvider {
public:
    bool isAvailable() override { return true; }
    QStringList supportedLanguages() override { return {"fr"}; }
    QStringList translate(const QStringList& texts, const QString&, const QString&,
                          const core::CancellationToken&) override {
        while (!open.load()) QThread::msleep(2);
        QStringList out;
        for (const QString& text : texts) {
            if (!failOn.isEmpty() && text.contains(failOn))
                throw captions::TranslationError("offline");
            out << QStringLiteral("[fr] ") + text;
        }
        return out;
    }
    std::atomic<bool> open{false};
    QString failOn;
};

std::shared_ptr<captions::TranslationSession> sessionOf(
    const std::shared_ptr<GatedTranslation>& provider) {
    return std::make_shared<captions::TranslationSession>("en", "fr", provider);
}

TEST(ClipEditor, TranslationIsAllOrNothingAndStaleResultsAreDropped) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorViewModel model(world.clips.front(), world.project, world.services(60000));
    const auto before = lineTexts(model.captions());
    ASSERT_GE(before.size(), 2);

    auto session = std::make_shared<GatedTranslation>();
    QSignalSpy finished(&model, &ClipEditorViewModel::translationFinished);
    model.translateCaptions(sessionOf(session));
    session->open = true;
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    for (const auto& text : lineTexts(model.captions())) EXPECT_TRUE(text.startsWith("[fr] "));
    // The preview chunks show the translated words.
    ASSERT_FALSE(model.captionChunks().empty());
    EXPECT_EQ(model.captionChunks().front().words.front().word.trimmed(), QStringLiteral("[fr]"));

    // A trim while the translation runs makes its result stale.
    auto late = std::make_shared<GatedTranslation>();
    model.translateCaptions(sessionOf(late));
    model.trim().nudgeOutPoint(-0.5);
    const auto trimmed = lineTexts(model.captions());
    late->open = true;
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    EXPECT_EQ(lineTexts(model.captions()), trimmed);

    auto failing = std::make_shared<GatedTranslation>();
    failing->failOn = trimmed.last();
    failing->open = true;
    model.translateCaptions(sessionOf(failing));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(lineTexts(model.captions()), trimmed);
}

// Re-transcribing the clip replaces only its own stretch of the project
// transcript; words of the same cached segments outside the clip stay.
TEST(ClipEditor, RetranscriptionKeepsWordsOutsideTheClip) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    const auto cached = *world.store.loadLatestTranscript(world.project.id);
    // One segment spanning the whole talk, so it reaches into the clip.
    std::vector<core::WordTiming> all;
    for (const auto& s : cached) all.insert(all.end(), s.wordTimings.begin(), s.wordTimings.end());
    auto whole = core::TranscriptSegment::make(all.front().start, all.back().end, "x", 1.0F, all);
    world.store.saveTranscriptSegments(world.project.id, {whole}, "editorEdit",
                                       core::TranscriptCacheSource::editorEdit);
    auto services = world.services(60000);
    services.transcribe = [](const QString& wav, const core::CancellationToken&) {
        EXPECT_TRUE(QFile::exists(wav));
        // File time: the clip starts two seconds into the cut audio.
        const QStringList said = {"freshly", "watered", "beans",  "climb",    "every",
                                  "sunny",   "morning", "before", "breakfast"};
        std::vector<core::WordTiming> words;
        double t = 2.1;
        for (const QString& word : said) {
            const double length = 0.18 + 0.03 * word.size();
            words.push_back(core::WordTiming::make(word, t, t + length));
            t += length + 0.07 + 0.02 * (word.size() % 3);
        }
        return core::TranscriptSegments{
            core::TranscriptSegment::make(2.1, t, said.join(' '), 1.0F, words)};
    };
    ClipEditorViewModel model(clip, world.project, services);
    model.retranscribeClip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isTranscribing(); }, 20000));
    ASSERT_EQ(model.transcribeStatusMessage(), QStringLiteral("Retranscription complete!"))
        << model.transcribeStatusMessage().value_or("").toStdString();
    const auto merged = *world.store.loadLatestTranscript(world.project.id);
    int outside = 0;
    int outsideBefore = 0;
    QStringList inside;
    for (const auto& w : all)
        if (w.end <= clip.startTime || w.start >= clip.endTime) ++outsideBefore;
    for (const auto& s : merged)
        for (const auto& w : s.wordTimings)
            if (w.start >= clip.startTime && w.end <= clip.endTime) {
                inside << w.word.trimmed();
            } else {
                ++outside;
                EXPECT_TRUE(w.end <= clip.startTime || w.start >= clip.endTime);
            }
    EXPECT_EQ(outside, outsideBefore);
    EXPECT_EQ(inside.join(' '),
              QStringLiteral("freshly watered beans climb every sunny morning before breakfast"));
    EXPECT_TRUE(
        lineTexts(model.captions()).join(' ').contains("watered beans", Qt::CaseInsensitive))
        << lineTexts(model.captions()).join(' ').toStdString();
}

// What a speech engine gives for the cut audio (file time, first word at
// `firstWord`): measured words vary in length and gap, spread words are
// evenly timed.
core::TranscriptSegments engineWords(const QStringList& said, bool measured,
                                     double firstWord = 2.1) {
    std::vector<core::WordTiming> words;
    double t = firstWord;
    for (const QString& word : said) {
        const double length = measured ? 0.18 + 0.03 * word.size() : 0.4;
        words.push_back(core::WordTiming::make(word, t, t + length));
        t += length + (measured ? 0.07 + 0.02 * (word.size() % 3) : 0.1);
    }
    return {core::TranscriptSegment::make(firstWord, t, said.join(' '), 1.0F, words)};
}

// Each way a re-transcription the user asked for can end is said as it is:
// complete only when the words reached the project transcript; shown for
// this session when their timing is approximate (the transcript cache takes
// only measured timings) or the transcript could not be written; the filler
// cut is reported cleared only when there was one.
TEST(ClipEditor, RetranscriptionOutcomesSayWhatHappened) {
    const QStringList spoken = {"freshly", "watered", "beans",  "climb",    "every",
                                "sunny",   "morning", "before", "breakfast"};
    const QString sessionOnly = QStringLiteral(
        "Captions ready for this session only — the project transcript could not be updated.");
    const QString clearedCut =
        QStringLiteral("Re-transcribe cleared filler cuts. Tap Remove Fillers to re-apply.");
    enum class Engine { measured, spread, silence, fails };
    const struct {
        const char* name;
        Engine engine;
        bool storeClosed = false;
        bool fillerCut = false;
        QString status;
        bool stored = false;
        QString shownWord;  // in the captions afterwards; empty: captions as before
        double lead = 0.1;  // from the clip's start to the first word
    } cases[] = {
        {"measured words", Engine::measured, false, false,
         QStringLiteral("Retranscription complete!"), true, QStringLiteral("watered")},
        {"measured words over a filler cut", Engine::measured, false, true,
         QStringLiteral("Retranscription complete!"), true, QStringLiteral("watered")},
        {"evenly spread words", Engine::spread, false, true,
         QStringLiteral("Captions ready (approximate word sync)."), false,
         QStringLiteral("watered")},
        // Caption lines snap to frames; words starting between two frames
        // must still read as spread.
        {"evenly spread words between frames", Engine::spread, false, false,
         QStringLiteral("Captions ready (approximate word sync)."), false,
         QStringLiteral("watered"), 1.8 + 0.5 / 30.0},
        {"store closed", Engine::measured, true, false, sessionOnly, false,
         QStringLiteral("watered")},
        {"silence",
         Engine::silence,
         false,
         false,
         QStringLiteral("No speech detected in this clip."),
         false,
         {}},
        {"engine fails",
         Engine::fails,
         false,
         false,
         QStringLiteral("Transcription failed: The speech model is missing."),
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
        core::Clip clip = world.clips.front();
        if (c.fillerCut) {
            core::FillerCutPlan plan;
            plan.keepSegments = {{0, 2}, {3, clip.endTime - clip.startTime}};
            clip.fillerCutJSON = plan.toJsonText();
        }
        const auto cachedBefore = world.store.loadLatestTranscript(world.project.id);
        auto services = world.services(60000);
        const Engine engine = c.engine;
        // The clip's audio is cut from two seconds before it, or from the
        // source's start when the clip begins sooner.
        const double firstWord = clip.startTime - std::max(clip.startTime - 2.0, 0.0) + c.lead;
        services.transcribe = [=](const QString&, const core::CancellationToken&) {
            switch (engine) {
                case Engine::measured:
                    return engineWords(spoken, true, firstWord);
                case Engine::spread:
                    return engineWords(spoken, false, firstWord);
                case Engine::silence:
                    return core::TranscriptSegments{};
                case Engine::fails:
                    break;
            }
            throw core::Error(QStringLiteral("The speech model is missing."));
        };
        ClipEditorViewModel model(clip, world.project, services);
        const QStringList captionsBefore = lineTexts(model.captions());
        QStringList said;
        QObject::connect(&model, &ClipEditorViewModel::transcriptionStateChanged, &model, [&] {
            const QString now = model.transcribeStatusMessage().value_or(QString());
            if (said.isEmpty() || said.back() != now) said << now;
        });
        if (c.storeClosed) world.store.close();
        model.retranscribeClip();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isTranscribing(); }, 20000));
        if (c.storeClosed) world.store.open(world.dir.filePath("editor.db"));
        EXPECT_EQ(model.transcribeStatusMessage().value_or(QString()), c.status);
        EXPECT_EQ(said.mid(0, 3), QStringList({QStringLiteral("Starting transcription…"),
                                               QStringLiteral("Extracting clip audio…"),
                                               QStringLiteral("Transcribing clip audio…")}));
        const auto cachedAfter = world.store.loadLatestTranscript(world.project.id);
        EXPECT_EQ(cachedAfter != cachedBefore, c.stored);
        const QString shown = lineTexts(model.captions()).join(' ');
        if (c.shownWord.isEmpty()) {
            EXPECT_EQ(lineTexts(model.captions()), captionsBefore);
        } else {
            EXPECT_TRUE(shown.contains(c.shownWord)) << shown.toStdString();
            EXPECT_TRUE(model.fillerKeepSegments().empty());
            EXPECT_FALSE(model.buildEditedClip().fillerCutJSON.has_value());
        }
        EXPECT_EQ(model.fillerMessage(),
                  c.fillerCut && !c.shownWord.isEmpty() ? clearedCut : QString());
        // What a reopened editor shows: the new words only when they were stored.
        ClipEditorViewModel reopened(clip, world.project, world.services(60000));
        EXPECT_EQ(lineTexts(reopened.captions()).join(' ').contains(c.shownWord) &&
                      !c.shownWord.isEmpty(),
                  c.stored);
    }
}

// Remove Fillers and a re-transcription both work on the clip's audio and
// rewrite the captions' timing: while one runs the other is refused.
TEST(ClipEditor, RemoveFillersWaitsForARetranscription) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto services = world.services(60000);
    services.transcribe = [=](const QString&, const core::CancellationToken& token) {
        entered->store(true);
        while (!release->load() && !token.isCancelled()) QThread::msleep(5);
        return engineWords({"raised", "beds", "warm", "up", "early", "in", "spring"}, true);
    };
    ClipEditorViewModel model(world.clips.front(), world.project, services);
    model.retranscribeClip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered->load(); }, 20000));
    model.removeFillers();
    EXPECT_FALSE(model.isApplyingFillerCut());
    EXPECT_EQ(model.fillerMessage(),
              QStringLiteral("Wait for the re-transcription to finish, then remove fillers."));
    release->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isTranscribing(); }, 20000));
    EXPECT_EQ(model.transcribeStatusMessage(), QStringLiteral("Retranscription complete!"));
    model.removeFillers();
    EXPECT_TRUE(model.isApplyingFillerCut());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isApplyingFillerCut(); }, 30000));
}

// An automatic caption sync whose transcription fails says so in a passing
// banner; the status line belongs to the runs the user asks for.
TEST(ClipEditor, FailedAutomaticCaptionSyncShowsABanner) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    clip.hookText = QStringLiteral("Grow more food in less space");
    core::TranscriptSegments outside;
    const auto cached = *world.store.loadLatestTranscript(world.project.id);
    for (const auto& segment : cached)
        if (segment.endTime <= clip.startTime || segment.startTime >= clip.endTime)
            outside.push_back(segment);
    world.store.saveTranscriptSegments(world.project.id, outside, "editorEdit",
                                       core::TranscriptCacheSource::editorEdit);
    QStringList banners;
    auto services = world.services(60000);
    services.showBanner = [&banners](const QString& message) { banners << message; };
    services.transcribe = [](const QString&,
                             const core::CancellationToken&) -> core::TranscriptSegments {
        throw core::Error(QStringLiteral("The speech model is missing."));
    };
    ClipEditorViewModel model(clip, world.project, services);
    ASSERT_TRUE(model.captionsAreFromFallbackPlaceholder());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banners.isEmpty(); }, 20000));
    EXPECT_EQ(banners, QStringList({QStringLiteral("Caption sync failed — showing approximate "
                                                   "timings. The speech model is missing.")}));
    EXPECT_FALSE(model.transcribeStatusMessage().has_value());
    EXPECT_TRUE(model.captionsAreFromFallbackPlaceholder());
}

// A clip whose captions are only a placeholder is transcribed by itself,
// once, shortly after opening.
TEST(ClipEditor, PlaceholderCaptionsAreTranscribedAutomatically) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    clip.hookText = QStringLiteral("Grow more food in less space");
    // Only speech outside the clip is known.
    const auto cached = *world.store.loadLatestTranscript(world.project.id);
    core::TranscriptSegments outside;
    for (const auto& segment : cached)
        if (segment.endTime <= clip.startTime || segment.startTime >= clip.endTime)
            outside.push_back(segment);
    ASSERT_FALSE(outside.empty());
    world.store.saveTranscriptSegments(world.project.id, outside, "editorEdit",
                                       core::TranscriptCacheSource::editorEdit);
    std::atomic<int> runs{0};
    auto services = world.services(60000);
    services.transcribe = [&runs](const QString&, const core::CancellationToken&) {
        ++runs;
        const QStringList said = {"raised", "beds", "warm", "up", "early", "in", "spring"};
        std::vector<core::WordTiming> words;
        double t = 2.2;
        for (const QString& word : said) {
            words.push_back(core::WordTiming::make(word, t, t + 0.3 + 0.02 * word.size()));
            t += 0.45 + 0.03 * word.size();
        }
        return core::TranscriptSegments{
            core::TranscriptSegment::make(2.2, t, said.join(' '), 1.0F, words)};
    };
    ClipEditorViewModel model(clip, world.project, services);
    EXPECT_TRUE(model.captionsAreFromFallbackPlaceholder());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !model.captionsAreFromFallbackPlaceholder(); }, 20000));
    // A run nobody asked for says nothing in the status line.
    EXPECT_FALSE(model.transcribeStatusMessage().has_value());
    EXPECT_TRUE(
        QStringList(lineTexts(model.captions())).join(' ').contains("beds", Qt::CaseInsensitive));
    // A second automatic run would be asked for by the refresh delay (450 ms),
    // armed before this timer of twice that, and done on the shared pool.
    bool refreshDue = false;
    QTimer::singleShot(900, Qt::PreciseTimer, [&] { refreshDue = true; });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return refreshDue && QThreadPool::globalInstance()->activeThreadCount() == 0; },
        20000));
    vantorel::testing::processPendingEvents();
    EXPECT_EQ(runs.load(), 1);
}

// Playback of a cut clip skips the removed stretch and stops at the kept end.
TEST(ClipEditor, PlaybackSkipsCutGaps) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    clip.startTime = 10;
    clip.endTime = 20;
    core::FillerCutPlan plan;
    plan.keepSegments = {{0, 2}, {3, 5}};
    clip.fillerCutJSON = plan.toJsonText();
    auto player = std::make_shared<FakePlayer>();
    auto services = world.services(60000);
    services.player = player;
    double now = 100.0;
    services.clock = [&now] { return now; };
    ClipEditorViewModel model(clip, world.project, services);
    EXPECT_DOUBLE_EQ(model.effectiveDuration(), 4.0);
    model.seek(13.5);
    EXPECT_DOUBLE_EQ(model.clipPlaybackTime(), 2.5);
    EXPECT_DOUBLE_EQ(model.sourceTimeForClipTime(2.5), 13.5);

    model.seek(12.4);  // inside the removed gap
    model.play();
    EXPECT_DOUBLE_EQ(player->position(), 13.0);
    // For half a second after the restart the player's stale word on where
    // it is neither stops playback nor moves it.
    player->advanceTo(14.99);
    model.playbackTick();
    EXPECT_TRUE(model.isPlaying());
    EXPECT_DOUBLE_EQ(player->position(), 14.99);
    now += 0.6;
    player->advanceTo(12.5);
    model.playbackTick();
    EXPECT_DOUBLE_EQ(player->position(), 13.0);
    player->advanceTo(14.99);
    model.playbackTick();
    EXPECT_FALSE(model.isPlaying());
    model.setLoopsPreview(true);
    model.play();
    EXPECT_DOUBLE_EQ(player->position(), 10.0);
    now += 0.6;
    player->advanceTo(15.0);
    model.playbackTick();
    EXPECT_TRUE(model.isPlaying());
    EXPECT_TRUE(player->playing);
    EXPECT_DOUBLE_EQ(player->position(), 10.0);
    model.setLoopsPreview(false);

    // The end of a drag opens the same window.
    now += 0.6;
    model.scrubToSourceTime(14.99);
    model.endScrub();
    model.playbackTick();
    EXPECT_TRUE(model.isPlaying());
    now += 0.6;
    model.playbackTick();
    EXPECT_FALSE(model.isPlaying());

    // Jumps pause, then land on the first kept moment or half a second before
    // the kept end.
    const struct {
        const char* name;
        void (ClipEditorViewModel::*jump)();
        double lands;
    } jumps[] = {{"to end", &ClipEditorViewModel::jumpToEnd, 14.5},
                 {"to start", &ClipEditorViewModel::jumpToStart, 10.0}};
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.name);
        model.seek(13.5);
        model.play();
        ASSERT_TRUE(model.isPlaying());
        (model.*j.jump)();
        EXPECT_FALSE(model.isPlaying());
        EXPECT_FALSE(player->playing);
        EXPECT_DOUBLE_EQ(model.currentTime(), j.lands);
        EXPECT_DOUBLE_EQ(player->position(), j.lands);
    }

    treatments::AudioAdjustments loud;
    loud.volume = 2.0;
    loud.gainDb = 6;
    model.setAudioAdjustments(loud);
    EXPECT_DOUBLE_EQ(player->volume, 1.0);
    loud.isMuted = true;
    model.setAudioAdjustments(loud);
    EXPECT_DOUBLE_EQ(player->volume, 0.0);
    EXPECT_TRUE(player->muted);
}

// The language model's emoji suggestions for the clip (its rationale) come
// up over the words they name, in the preview as in the export.
TEST(ClipEditor, EmojiReactionsTakeTheClipsSuggestions) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Clip clip = world.clips.front();
    std::vector<core::WordTiming> words;
    {
        ClipEditorViewModel plain(clip, world.project, world.services(60000));
        for (const auto& line : plain.captions())
            words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    }
    ASSERT_GE(words.size(), 3u);
    const core::WordTiming& first = words[1];
    const QString phrase = first.word.trimmed() + ' ' + words[2].word.trimmed();
    const QString unicorn = QString::fromUcs4(U"\U0001F984");
    core::ClipRationale rationale = clip.decodedRationale().value_or(
        core::ClipRationale::signalExplanation(0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5));
    rationale.llmEmojis = std::vector<core::ClipRationale::LLMEmoji>{{unicorn, phrase}};
    clip.rationaleJSON = rationale.toJsonText();

    ClipEditorViewModel model(clip, world.project, world.services(60000));
    const auto reactions = model.emojiReactTimeline();
    const auto suggested = std::find_if(reactions.begin(), reactions.end(),
                                        [&](const auto& e) { return e.emoji == unicorn; });
    ASSERT_NE(suggested, reactions.end()) << phrase.toStdString();
    EXPECT_EQ(suggested->triggerWord, first.word);
    EXPECT_DOUBLE_EQ(suggested->startTime, std::max(0.0, first.start - 0.38));
    EXPECT_EQ(reactions,
              captions::emojiReactionsForCaptionLines(model.captions(), rationale.llmEmojis));
}

// A proxy the player cannot decode is dropped for the source; the project
// row changes only in its editing-media columns.
TEST(ClipEditor, FailedProxyFallsBackToTheSource) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::Project project = world.project;
    const QString source = project.playbackSourcePath();
    const QString proxy = media::EditingMediaService::proxyPath(project.id);
    ASSERT_TRUE(QFile::copy(source, proxy));
    project.editingMediaStatus = QStringLiteral("ready");
    project.editingMediaURL = proxy;
    project.editingMediaSourceFingerprint = media::EditingMediaService::sourceFingerprint(source);
    world.store.saveProject(project);

    auto player = std::make_shared<FakePlayer>();
    auto services = world.services(60000);
    services.player = player;
    ClipEditorViewModel model(world.clips.front(), project, services);
    EXPECT_EQ(model.currentPlaybackMediaType(), QStringLiteral("proxy"));
    EXPECT_EQ(player->source(), proxy);
    world.store.updateProjectTitle(project.id, QStringLiteral("Renamed In The Hub"),
                                   QDateTime::currentDateTimeUtc());

    emit player->failed(QStringLiteral("decoder error"));
    EXPECT_EQ(model.currentPlaybackMediaType(), QStringLiteral("original"));
    EXPECT_EQ(player->source(), source);
    EXPECT_FALSE(QFile::exists(proxy));
    const core::Project stored = *world.store.fetchProject(project.id);
    EXPECT_EQ(stored.title, QStringLiteral("Renamed In The Hub"));
    EXPECT_EQ(stored.editingMediaStatus, QStringLiteral("failed"));
    // A failure of the source itself changes nothing more.
    emit player->failed(QStringLiteral("again"));
    EXPECT_EQ(player->source(), source);
}

}  // namespace
}  // namespace vantorel::editor
