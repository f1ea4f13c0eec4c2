/*
 * Checks the editor's audio model against a fake player and a temporary store of clips. One test
 * follows a mix from an edit to the player, through closing the editor, into the stored row and
 * back into a reopened editor. The other lets a recording countdown run out on a microphone that
 * fails, and checks that the clip stays as it was.
 */
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "editor/clip_editor_view_model.h"
#include "treatments/clip_audio_view_model.h"
#include "treatments/voice_over_service.h"

#include <gtest/gtest.h>

#include <QTest>

namespace vantorel::editor {
namespace {

using testsupport::EditorWorld;
using testsupport::FakePlayer;

// The editor and the Audio tab share one mix, the audio model's: each edit of
// it reaches the preview player, marks the clip, and is what a save stores
// and a reopened editor shows.
TEST(ClipEditorAudio, OneMixForEditorAndPanel) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    const core::Clip clip = world.clips.front();
    auto player = std::make_shared<FakePlayer>();
    treatments::AudioAdjustments edited;
    {
        // The inner scope destroys the first editor before the row is read, so the later checks
        // see what was stored and not what this model still holds.
        ClipEditorViewModel model(clip, world.project, world.servicesWithPlayer(player));
        treatments::ClipAudioViewModel& audio = model.audioModel();
        EXPECT_TRUE(audio.audioAdjustments().isDefault());
        EXPECT_FALSE(audio.service().selectedMicrophone()) << "no recorder: nothing to record";
        EXPECT_FALSE(model.voiceOver().startVoiceOverRecording());

        audio.updateAudioAdjustments([](auto& a) { a.volume = 0.5; });
        EXPECT_DOUBLE_EQ(audio.audioAdjustments().volume, 0.5);
        EXPECT_DOUBLE_EQ(player->volume, 0.5);
        EXPECT_TRUE(model.hasUnsavedChanges());
        EXPECT_TRUE(model.isAutoSavePending());

        // Replaces the whole mix in one update. Its volume stays 0.5 while the player goes to 0.0,
        // because the mute overrides the volume for the player without changing the stored number.
        treatments::AudioAdjustments whole = audio.audioAdjustments();
        whole.isMuted = true;
        // The voice-over gain takes no part in playerVolume; it is set here to show that it
        // survives the save.
        whole.voiceOverGainDb = -6;
        audio.updateAudioAdjustments([&](auto& a) { a = whole; });
        EXPECT_EQ(audio.audioAdjustments(), whole);
        EXPECT_TRUE(player->muted);
        EXPECT_DOUBLE_EQ(player->volume, 0.0);
        edited = whole;
        ASSERT_TRUE(model.close());
    }
    const core::Clip saved = world.stored(clip.id);
    EXPECT_EQ(treatments::AudioAdjustments::fromJSON(saved.audioAdjustmentsJSON), edited);
    ClipEditorViewModel reopened(saved, world.project, world.servicesWithPlayer(player));
    EXPECT_EQ(reopened.audioModel().audioAdjustments(), edited);
    EXPECT_TRUE(player->muted);
    EXPECT_FALSE(reopened.hasUnsavedChanges());

    // Reverting brings back the stored mix without marking anything.
    reopened.audioModel().resetAudioAdjustments();
    // The reset counts as an edit, which gives revertChanges something to undo.
    EXPECT_TRUE(reopened.hasUnsavedChanges());
    reopened.revertChanges();
    EXPECT_EQ(reopened.audioModel().audioAdjustments(), edited);
    EXPECT_FALSE(reopened.hasUnsavedChanges());
}

// A microphone that refuses to start.
class DeadCapture : public treatments::AudioCapture {
public:
    // Writes through the pointer without a check, so callers must pass a valid error string.
    bool start(QString* error) override {
        *error = QStringLiteral("The microphone did not start recording.");
        return false;
    }
    void stop() override {}
};

class DeadMicrophone : public treatments::AudioCaptureBackend {
public:
    QList<treatments::MicrophoneInfo> microphones() override { return {{"dead", "Dead", true}}; }
    // Opening succeeds and starting fails, so the failure comes after the service already has a
    // capture object.
    std::unique_ptr<treatments::AudioCapture> open(const treatments::MicrophoneInfo&,
                                                   QString*) override {
        return std::make_unique<DeadCapture>();
    }
};

// A recorder that does not start is reported when the countdown ends, the
// clip does not play, and the clip keeps the take it had.
TEST(ClipEditorAudio, RecorderThatDoesNotStartIsReported) {
    EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    treatments::VoiceOverService recorder(std::make_unique<DeadMicrophone>());
    recorder.refreshDevices();
    auto player = std::make_shared<FakePlayer>();
    ClipEditorViewModel model(world.clips.front(), world.project,
                              world.voiceOverServices(recorder, player));
    const auto takeBefore = model.voiceOver().voiceOverPath();
    // True here means that the countdown began. The microphone's failure shows up later, when the
    // countdown is over.
    ASSERT_TRUE(model.voiceOver().startVoiceOverRecording());
    // Waiting this way keeps the event loop running, which the countdown needs in order to
    // advance; the test gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.voiceOver().voiceOverCountdown(); }, 5000));
    EXPECT_FALSE(model.voiceOver().isRecordingVoiceOver());
    EXPECT_FALSE(player->playing);
    // The user sees one general sentence, not the text that DeadCapture wrote. The same sentence
    // is kept as the audio model's last error.
    EXPECT_EQ(world.errors, QStringList({"Cannot add audio output."}));
    EXPECT_EQ(model.audioModel().lastError(), "Cannot add audio output.");
    EXPECT_EQ(model.voiceOver().voiceOverPath(), takeBefore);
    EXPECT_FALSE(model.hasUnsavedChanges());
}

}  // namespace
}  // namespace vantorel::editor
