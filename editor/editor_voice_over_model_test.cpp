/*
 * Tests voice-over takes at two levels: through the full editor with a store behind it, and on the
 * voice-over model alone with plain variables in place of the editor. Both record from a
 * ToneBackend and replace the speech engine with a lambda that returns fixed words, so the
 * expected captions are known while recording, file handling and background work really run. Steps
 * build on each other, as a take must exist before it can be transcribed, saved, reverted or
 * deleted, and the waits keep the event loop running so that results can arrive.
 */
#include "editor/editor_voice_over_model.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "editor/clip_editor_view_model.h"
#include "editor/voice_over_take_files.h"
#include "treatments/audio_capture_backend.h"
#include "treatments/clip_audio_view_model.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/tone_microphone_test_support.h"
#include "treatments/voice_over_service.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace vantorel::editor {
namespace {

using treatments::testsupport::ToneBackend;

using testsupport::EditorWorld;

// Flattens the lines into one list of trimmed, lower-case words, so the checks do not depend on
// line breaks, added spaces or capitals.
QStringList words(const captions::CaptionLines& lines) {
    QStringList out;
    for (const auto& line : lines)
        for (const auto& word : line.wordTimings) out << word.word.trimmed().toLower();
    return out;
}

// A voice-over take is transcribed into the clip's own captions, kept beside
// the take, and never written into the project's transcript. A take that is
// discarded leaves no file behind, and the kept one survives.
TEST(ClipEditorVoiceOver, TakeStaysWithTheClip) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Project& project = world.project;
    const core::Clip clip = world.clips.front();
    core::DatabaseService& store = world.store;
    // Compared with the stored transcript after the first editor has closed, to show that the
    // take's words did not reach it.
    const auto transcriptBefore = store.loadLatestTranscript(project.id);

    treatments::VoiceOverService recorder(std::make_unique<ToneBackend>());
    recorder.refreshDevices();
    ClipEditorServices services = world.voiceOverServices(recorder);
    services.transcribe = [](const QString& audio, const core::CancellationToken&) {
        // The narration is in the take only; the clip's own audio (which the
        // editor may sync its captions to) says none of it.
        if (!QFileInfo(audio).fileName().startsWith(QStringLiteral("vo_")))
            return core::TranscriptSegments{};
        // Times count from the start of the take, not of the source.
        std::vector<core::WordTiming> said = {core::WordTiming::make("narrated", 0.4, 0.9),
                                              core::WordTiming::make("garden", 1.0, 1.4),
                                              core::WordTiming::make("story", 1.5, 1.9),
                                              core::WordTiming::make("today", 2.0, 2.5)};
        return core::TranscriptSegments{
            core::TranscriptSegment::make(0.4, 2.5, "narrated garden story today", 1.0F, said)};
    };

    // Records one take and returns once its transcription has ended. It never asks for a
    // transcription itself, so it relies on the editor starting one when the take is ready. With
    // EXPECT rather than ASSERT, a failed step is noted and the remaining steps still run.
    const auto record = [&recorder](ClipEditorViewModel& model) {
        EXPECT_TRUE(model.voiceOver().startVoiceOverRecording());
        EXPECT_FALSE(model.voiceOver().startVoiceOverRecording())
            << "a second start while counting";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return model.voiceOver().isRecordingVoiceOver(); }, 5000));
        // The meter passes 0.55 only after several chunks of the tone: the
        // take holds most of a second of sound when it stops.
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.currentLevel() > 0.55f; }, 5000));
        model.voiceOver().stopVoiceOverRecording();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Neither recording nor transcribing is also true in the gap before the
                // transcription starts; the status message tells that one has begun.
                return !model.voiceOver().isRecordingVoiceOver() &&
                       !model.captionText().isTranscribing() &&
                       model.captionText().transcribeStatusMessage().has_value();
            },
            20000));
    };

    QString firstTake;
    {
        ClipEditorViewModel model(clip, project, services);
        QStringList said;
        QObject::connect(&model.captionText(), &EditorCaptionTextModel::transcriptionStateChanged,
                         &model, [&] {
                             const QString now =
                                 model.captionText().transcribeStatusMessage().value_or(QString());
                             // Repeated notices with the same text are kept once, so the list
                             // holds the status changes in order.
                             if (!now.isEmpty() && (said.isEmpty() || said.back() != now))
                                 said << now;
                         });
        record(model);
        ASSERT_EQ(model.captionText().transcribeStatusMessage(),
                  QStringLiteral("Voice Over transcribed successfully."));
        EXPECT_EQ(said.mid(0, 2),
                  QStringList({QStringLiteral("Starting transcription from Voice Over…"),
                               QStringLiteral("Transcribing Voice Over…")}));
        ASSERT_TRUE(model.voiceOver().voiceOverPath());
        EXPECT_TRUE(model.voiceOver().voiceOverPath()->startsWith("Vantorel.ai/voiceovers/vo_"));
        EXPECT_EQ(words(model.captions()), QStringList({"narrated", "garden", "story", "today"}));
        EXPECT_NEAR(model.captions().front().wordTimings.front().start, 0.4, 0.05);
        EXPECT_TRUE(model.hasUnsavedChanges());
        // The stored path is relative and has to be resolved before the file can be looked up on
        // disk.
        firstTake = *treatments::VoiceOverPaths::resolve(model.voiceOver().voiceOverPath());
        // Closing saves the unsaved take, which the fetch from the store below depends on.
        EXPECT_TRUE(model.close());
    }
    EXPECT_EQ(store.loadLatestTranscript(project.id), transcriptBefore);
    const core::Clip saved = *store.fetchClip(clip.id);
    ASSERT_TRUE(saved.voiceOverPath);

    // Built from the stored clip and checked before anything new is recorded, so the words must
    // come from what was kept with the first take.
    ClipEditorViewModel reopened(saved, project, services);
    EXPECT_EQ(words(reopened.captions()), QStringList({"narrated", "garden", "story", "today"}));
    record(reopened);
    const QString secondTake =
        *treatments::VoiceOverPaths::resolve(reopened.voiceOver().voiceOverPath());
    EXPECT_NE(secondTake, firstTake);
    // The second take was never saved, so reverting removes its file and brings back the saved
    // path; the first file must still be there for it.
    reopened.revertChanges();
    EXPECT_FALSE(QFile::exists(secondTake));
    EXPECT_TRUE(QFile::exists(firstTake));
    EXPECT_EQ(reopened.voiceOver().voiceOverPath(), saved.voiceOverPath);

    // The checks below fix the order: after the delete the file still exists, and after the save
    // both the file and the stored path are gone.
    reopened.voiceOver().deleteVoiceOver();
    EXPECT_TRUE(QFile::exists(firstTake)) << "kept until a save drops it";
    EXPECT_TRUE(reopened.saveNow());
    EXPECT_FALSE(QFile::exists(firstTake));
    EXPECT_FALSE(store.fetchClip(clip.id)->voiceOverPath);
    EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();
}

// Without an editor: the voice-over model records through the audio model it
// is given and reads the rest from plain values. The take plays the clip from
// its start and ends with it; asked to transcribe while the captions are being
// synced, it waits for the sync and then gives the take's words as the clip's
// captions, with the word that the transcription ended.
TEST(ClipEditorVoiceOver, RecordsAndTranscribesWithoutAnEditor) {
    QTemporaryDir dir;
    treatments::VoiceOverService recorder(std::make_unique<ToneBackend>());
    recorder.refreshDevices();
    const QUuid clipId = QUuid::createUuid();
    treatments::ClipAudioViewModel audio(recorder, clipId.toString(QUuid::WithoutBraces).toUpper(),
                                         {}, std::nullopt);
    audio.setCountdownInterval(5);

    // A start other than zero tells the time lines apart: a word 0.4 s into the take lies at 10.4
    // on the source, and the captions must give it as 0.4 again.
    const TrimRange range{10.0, 13.0};
    bool playing = false;
    double previewTime = 0.0;
    bool syncing = true;
    bool transcribing = false;
    QString status;
    int notices = 0;
    captions::CaptionLines shown;
    // The callbacks capture the locals above by reference, so the test steers the model by
    // changing them, and they have to outlive it.
    VoiceOverDraft d;
    d.clipId = clipId;
    d.range = [&] { return range; };
    d.workFolder = [&] { return dir.path(); };
    d.backgroundToken = [] { return core::CancellationToken(); };
    d.transcribe = [](const QString&, const core::CancellationToken&) {
        std::vector<core::WordTiming> said = {core::WordTiming::make("narrated", 0.4, 0.9),
                                              core::WordTiming::make("garden", 1.0, 1.4)};
        return core::TranscriptSegments{
            core::TranscriptSegment::make(0.4, 1.4, "narrated garden", 1.0F, said)};
    };
    d.playFromStart = [&] {
        playing = true;
        // The time stands still at 10.0 from here, below the stop point of about 12.98, so the
        // take runs until the test moves it.
        previewTime = range.start;
    };
    d.pausePreview = [&] { playing = false; };
    d.playingTime = [&]() -> std::optional<double> {
        if (!playing) return std::nullopt;
        return previewTime;
    };
    d.isSyncingCaptions = [&] { return syncing; };
    d.isTranscribing = [&] { return transcribing; };
    d.setTranscribing = [&](bool running) { transcribing = running; };
    d.setTranscribeStatus = [&](const QString& text) { status = text; };
    d.transcriptionStateChanged = [&] { ++notices; };
    d.showTakeCaptions = [&](const captions::CaptionLines& lines) { shown = lines; };
    EditorVoiceOverModel voiceOver(audio, d);

    ASSERT_TRUE(voiceOver.startVoiceOverRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return voiceOver.isRecordingVoiceOver(); }, 5000));
    EXPECT_TRUE(playing) << "the clip plays under the take";
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.currentLevel() > 0.55f; }, 5000));
    // The model's next timer tick reads 13.0 and stops the take; the test never calls
    // stopVoiceOverRecording.
    previewTime = range.end;  // the preview reached the clip's end
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !voiceOver.isRecordingVoiceOver() && audio.voiceOverPath().has_value(); },
        10000));
    EXPECT_FALSE(playing);
    const QString take = *audio.voiceOverPath();
    EXPECT_TRUE(QFile::exists(take));

    voiceOver.transcribeVoiceOver();
    EXPECT_TRUE(transcribing);
    EXPECT_EQ(status, QStringLiteral("Transcribing Voice Over…"));
    EXPECT_TRUE(shown.empty()) << "waits for the caption sync";
    // Changing the flag alone does nothing: the model looks at it again when it is told of a
    // change.
    syncing = false;
    voiceOver.captionTranscriptionChanged();
    // A failed run would clear transcribing as well, so the wait asks for captions too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transcribing && !shown.empty(); }, 20000));
    EXPECT_EQ(status, QStringLiteral("Voice Over transcribed successfully."));
    EXPECT_EQ(words(shown), QStringList({"narrated", "garden"}));
    EXPECT_NEAR(shown.front().wordTimings.front().start, 0.4, 0.05);
    EXPECT_GT(notices, 0);
    EXPECT_TRUE(QFile::exists(voiceOverCaptionsFile(take)));
    // The recorder is never pointed at dir, so the take's files are removed by hand.
    removeVoiceOverTakeFiles(take);
}

}  // namespace
}  // namespace vantorel::editor
