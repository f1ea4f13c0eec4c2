#include "core/app_paths.h"
#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "editor/clip_editor_view_model.h"
#include "testing/event_loop.h"
#include "treatments/clip_audio_view_model.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/tone_microphone_test_support.h"
#include "treatments/voice_over_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <memory>

namespace vantorel::editor {
namespace {

enum class Stage { countdown, recording, finishing };
enum class Ending { close, revert, destroy };

struct CloseCase {
    const char* name;
    Stage stage;
    Ending ending;
    bool takeKept;  // the stored clip names a take afterwards
};

QStringList takesOnDisk() {
    return QDir(core::AppPaths::voiceoversDir())
        .entryList({QStringLiteral("vo_*")}, QDir::Files, QDir::Name);
}

// However the editor goes away while a take is counting, recording or being
// written, the take either ends up on the saved clip (as the close's flush
// saves every other edit) or is gone from disk with the rest of a discard:
// no file is left that no clip names, and nothing records afterwards.
TEST(ClipEditorVoiceOverClose, TakeInFlightIsSavedOrDropped) {
    const auto& talk = vantorel::testing::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();

    const CloseCase cases[] = {
        {"close while counting down", Stage::countdown, Ending::close, false},
        {"close while recording", Stage::recording, Ending::close, true},
        {"close while the take is written", Stage::finishing, Ending::close, true},
        {"editor destroyed while the take is written", Stage::finishing, Ending::destroy, true},
        {"discard while the take is written", Stage::finishing, Ending::revert, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(core::AppPaths::voiceoversDir()).removeRecursively();
        testsupport::EditorWorld world;
        ASSERT_TRUE(world.open());
        const core::Clip clip = world.clips.front();
        ASSERT_FALSE(clip.voiceOverPath);

        treatments::VoiceOverService recorder(
            std::make_unique<treatments::testsupport::ToneBackend>());
        recorder.refreshDevices();
        auto model = std::make_unique<ClipEditorViewModel>(clip, world.project,
                                                           world.voiceOverServices(recorder));
        if (c.stage == Stage::countdown) model->audioModel().setCountdownInterval(60000);
        ASSERT_TRUE(model->voiceOver().startVoiceOverRecording());
        if (c.stage != Stage::countdown) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return model->voiceOver().isRecordingVoiceOver(); }, 5000));
            // Several chunks of the tone are in the take before it stops.
            ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.currentLevel() > 0.55f; }, 5000));
        }
        if (c.stage == Stage::finishing) {
            model->voiceOver().stopVoiceOverRecording();
            ASSERT_TRUE(model->audioModel().isFinishingVO());
        }

        switch (c.ending) {
            case Ending::close:
                EXPECT_TRUE(model->close());
                break;
            case Ending::revert:
                model->revertChanges();
                EXPECT_FALSE(model->voiceOver().voiceOverPath());
                EXPECT_TRUE(model->close());
                break;
            case Ending::destroy:
                break;
        }
        if (c.ending != Ending::destroy) {
            EXPECT_FALSE(model->voiceOver().isRecordingVoiceOver());
            EXPECT_FALSE(model->voiceOver().voiceOverCountdown());
        }
        model.reset();
        // The model's end waited for its take's work; a finished take or a
        // late call it queued would land here.
        vantorel::testing::processPendingEvents();
        EXPECT_FALSE(recorder.isRecording());

        const auto saved = world.store.fetchClip(clip.id)->voiceOverPath;
        EXPECT_EQ(saved.has_value(), c.takeKept);
        QStringList expected;
        if (saved) {
            const auto take = treatments::VoiceOverPaths::resolve(saved);
            ASSERT_TRUE(take);
            EXPECT_GT(QFileInfo(*take).size(), 0);
            expected << QFileInfo(*take).fileName();
        }
        EXPECT_EQ(takesOnDisk(), expected);
        EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();
    }
}

}  // namespace
}  // namespace vantorel::editor
