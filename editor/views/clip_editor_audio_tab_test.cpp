#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "editor/views/clip_editor_window.h"
#include "testing/event_loop.h"
#include "testing/test_pictures.h"
#include "treatments/clip_audio_view_model.h"
#include "treatments/tone_microphone_test_support.h"
#include "treatments/views/audio_panel_view.h"
#include "treatments/views/slider_row.h"
#include "treatments/views/voice_over_panel_view.h"
#include "treatments/voice_over_service.h"
#include "ui/appearance.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace vantorel::editor {
namespace {

using testsupport::FakePlayer;

// Setting the text does not send returnPressed, so the key click is what commits the value, as it
// would for a user.
void pressReturn(QLineEdit* field, const QString& text) {
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Pending events are handled first so that layout and repaints caused by the last step are in the
// picture. Nothing is compared with it; it is there to be looked at.
QString shot(QWidget* widget, const QString& name) {
    vantorel::testing::processPendingEvents();
    const QString path = vantorel::testing::picturePath(QStringLiteral("audio_%1.png").arg(name));
    widget->grab().save(path);
    return path;
}

// Flattens the lines into one list in spoken order, trimmed and in lower case, so the checks
// depend neither on how the captions are broken into lines nor on their capitals.
QStringList words(const captions::CaptionLines& lines) {
    QStringList out;
    for (const auto& line : lines)
        for (const auto& word : line.wordTimings) out << word.word.trimmed().toLower();
    return out;
}

// Gives null if the tab's panel is of another type, so callers assert on the result before they
// use it.
treatments::AudioPanelView* audioTab(ClipEditorWindow& window) {
    window.selectTab(EditorTab::audio);
    return qobject_cast<treatments::AudioPanelView*>(window.panel(EditorTab::audio));
}

// The Audio tab on a clip made by the real pipeline: levels, a voice-over
// recorded from a generated input and transcribed into the clip's captions,
// its mix, its preview over the muted clip, then save and reopen.
TEST(ClipEditorAudioTab, LevelsVoiceOverPreviewSaveAndReopen) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    core::DatabaseService& store = world.store;
    const core::Project& project = world.project;
    const core::Clip clip = world.clips.front();
    // Kept from before the recording and compared after the save, to show that the narration went
    // into the clip's captions and left the project's transcript alone.
    const auto transcriptBefore = store.loadLatestTranscript(project.id);

    treatments::VoiceOverService recorder(std::make_unique<treatments::testsupport::ToneBackend>());
    recorder.refreshDevices();
    auto player = std::make_shared<FakePlayer>();
    ClipEditorServices services = world.voiceOverServices(recorder, player);
    // The narration is heard in the take; the clip's own audio, which the
    // editor may sync its captions to meanwhile, gives no new words.
    services.transcribe = [](const QString& audio, const core::CancellationToken&) {
        // The recorder's files are told apart by their "vo_" prefix. Any other audio gives no
        // segments, so the three words below can reach the captions only through the take.
        if (!QFileInfo(audio).fileName().startsWith(QStringLiteral("vo_")))
            return core::TranscriptSegments{};
        std::vector<core::WordTiming> said = {core::WordTiming::make("narrated", 0.4, 0.9),
                                              core::WordTiming::make("garden", 1.0, 1.4),
                                              core::WordTiming::make("story", 1.5, 1.9)};
        return core::TranscriptSegments{
            core::TranscriptSegment::make(0.4, 1.9, "narrated garden story", 1.0F, said)};
    };

    // Declared outside the block so that it outlives the first window. That window is destroyed at
    // the end of the block, so the second one has only the saved clip to work from.
    core::Clip saved;
    {
        ClipEditorWindow window(clip, project, services);
        window.resize(1180, 860);
        window.show();
        ClipEditorViewModel& model = window.model();
        treatments::AudioPanelView* panel = audioTab(window);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->resetButton()->isEnabled());
        // Full volume is a factor of 1, which is 0 dB. Together with the disabled reset button
        // this shows that the clip starts without adjustments.
        EXPECT_EQ(panel->effectiveLabel()->text(), QStringLiteral("100% · +0.0 dB"));
        EXPECT_FALSE(panel->voiceOverMixSection()->isVisible());

        // Levels: the preview follows, the editor is unsaved.
        pressReturn(panel->volumeRow()->field(), QStringLiteral("50"));
        // The field takes a percentage while the model and the player hold a factor: 50 becomes
        // 0.5. The label's decibels follow from it, as 20 × log10(0.5) is about -6.02 and is shown
        // as -6.0.
        EXPECT_DOUBLE_EQ(model.audioModel().audioAdjustments().volume, 0.5);
        EXPECT_DOUBLE_EQ(player->volume, 0.5);
        EXPECT_EQ(panel->effectiveLabel()->text(), QStringLiteral("50% · -6.0 dB"));
        EXPECT_TRUE(panel->resetButton()->isEnabled());
        EXPECT_TRUE(model.hasUnsavedChanges());
        EXPECT_EQ(window.saveStateLabel()->text(), QStringLiteral("Unsaved changes"));

        // Record: countdown, the clip plays from its start, stop, transcribe.
        treatments::VoiceOverPanelView* vo = panel->voiceOverPanel();
        EXPECT_EQ(vo->microphonePicker()->currentText(), QStringLiteral("Tone"));
        QTest::mouseClick(vo->recordButton(), Qt::LeftButton);
        // Recording begins only after the countdown, so the test waits for the model's state
        // instead of checking right after the click.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model.voiceOver().isRecordingVoiceOver(); }, 5000));
        EXPECT_TRUE(vo->stopButton()->isVisible());
        EXPECT_TRUE(player->playing);
        // Waits until the generated tone has really been heard, so that stopping does not leave a
        // take without sound.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.currentLevel() > 0.1f; }, 5000));
        QTest::mouseClick(vo->stopButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // All three must hold together: the take is shown, recording has ended and the
                // transcription is done. Checking the captions after the first alone could be too
                // early.
                return vo->recordedSection()->isVisible() &&
                       !model.voiceOver().isRecordingVoiceOver() &&
                       !model.captionText().isTranscribing();
            },
            20000));
        EXPECT_FALSE(player->playing);
        EXPECT_TRUE(vo->recordButton()->isVisible());
        EXPECT_TRUE(vo->fileNameLabel()->toolTip().startsWith(QStringLiteral("vo_")));
        EXPECT_TRUE(vo->fileNameLabel()->toolTip().endsWith(QStringLiteral(".m4a")));
        EXPECT_EQ(words(model.captions()), QStringList({"narrated", "garden", "story"}));
        EXPECT_TRUE(panel->voiceOverMixSection()->isVisible());

        // The voice-over's mix and ducking.
        pressReturn(panel->voiceOverGainRow()->field(), QStringLiteral("-6"));
        // Here the field takes decibels and the label gives the percentage: 10^(-6/20) is about
        // 0.501, shown as 50%.
        EXPECT_EQ(panel->voiceOverEffectiveLabel()->text(), QStringLiteral("50% · -6.0 dB"));
        EXPECT_TRUE(panel->duckAmountRow()->isVisible());
        // 60 is entered as a percentage and read back as 0.6. Ducking is then switched off and on
        // again, which hides and shows the row, and the value must survive both.
        pressReturn(panel->duckAmountRow()->field(), QStringLiteral("60"));
        panel->duckSwitch()->click();
        EXPECT_FALSE(panel->duckAmountRow()->isVisible());
        panel->duckSwitch()->click();
        EXPECT_DOUBLE_EQ(panel->duckAmountRow()->value(), 0.6);
        shot(&window, QStringLiteral("tab_light"));
        QScrollBar* scroll = window.panelScrollArea()->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        shot(&window, QStringLiteral("tab_mix_light"));
        // The theme is shared by the whole process, so it is set back to light after the dark
        // pictures; otherwise later steps and tests would run in the dark one.
        ui::Theme::shared().apply(ui::AppearancePreference::dark);
        shot(&window, QStringLiteral("tab_mix_dark"));
        scroll->setValue(0);
        shot(&window, QStringLiteral("tab_dark"));
        ui::Theme::shared().apply(ui::AppearancePreference::light);

        // Preview: the take plays over the muted clip from its start; when
        // it stops the clip is heard with its mix again. (This machine has no
        // sound device, so the take is opened without an output and its clock
        // does not run to its end.)
        model.audioModel().setPreviewAudioDetached(true);
        // The playhead is moved two seconds into the clip first. Without that, finding the player
        // at the clip's start would not prove that the preview goes back there.
        model.playback().seek(model.startTime() + 2.0);
        QTest::mouseClick(vo->playButton(), Qt::LeftButton);
        EXPECT_TRUE(player->muted);
        EXPECT_TRUE(player->playing);
        EXPECT_DOUBLE_EQ(player->position(), model.startTime());
        QMediaPlayer* take = model.audioModel().voiceOverPlayer();
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(take->source().toLocalFile(), *model.audioModel().voiceOverPath());
        // The media loads asynchronously, so the take has to be playing with a known duration
        // before it is stopped. If the wait runs out, the player's own error text is printed.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return take->playbackState() == QMediaPlayer::PlayingState && take->duration() > 0;
            },
            15000))
            << take->errorString().toStdString();
        EXPECT_TRUE(player->muted);
        // Stopping the take by hand stands for its end, and the clip must be unmuted at once.
        take->stop();
        EXPECT_FALSE(player->muted);
        model.playback().pause();

        ASSERT_TRUE(model.saveNow());
        saved = *store.fetchClip(clip.id);
    }
    EXPECT_EQ(store.loadLatestTranscript(project.id), transcriptBefore)
        << "the narration never enters the source transcript";
    ASSERT_TRUE(saved.voiceOverPath);

    // Reopened: the tab shows what was saved.
    ClipEditorWindow window(saved, project, services);
    window.resize(1180, 860);
    window.show();
    ClipEditorViewModel& model = window.model();
    treatments::AudioPanelView* panel = audioTab(window);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(model.audioModel().audioAdjustments(),
              treatments::AudioAdjustments::fromJSON(saved.audioAdjustmentsJSON));
    EXPECT_DOUBLE_EQ(panel->volumeRow()->value(), 0.5);
    EXPECT_DOUBLE_EQ(panel->voiceOverGainRow()->value(), -6);
    EXPECT_DOUBLE_EQ(panel->duckAmountRow()->value(), 0.6);
    EXPECT_TRUE(panel->duckSwitch()->isChecked());
    EXPECT_EQ(model.voiceOver().voiceOverPath(), saved.voiceOverPath);
    EXPECT_EQ(words(model.captions()), QStringList({"narrated", "garden", "story"}));
    treatments::VoiceOverPanelView* vo = panel->voiceOverPanel();
    EXPECT_TRUE(vo->recordedSection()->isVisible());
    EXPECT_TRUE(panel->voiceOverMixSection()->isVisible());
    // Opening a clip and filling its controls must not count as an edit. This is checked before
    // the take is removed, because the removal does make the clip unsaved.
    EXPECT_FALSE(model.hasUnsavedChanges());

    // Removing the take hides its sections and gives the clip its own words.
    vo->deleteButton()->click();
    EXPECT_FALSE(vo->recordedSection()->isVisible());
    EXPECT_FALSE(panel->voiceOverMixSection()->isVisible());
    // Only a difference from the narrated words is required, as the clip's own words come from the
    // analysed talk and are not fixed here.
    EXPECT_NE(words(model.captions()), QStringList({"narrated", "garden", "story"}));
    EXPECT_TRUE(model.hasUnsavedChanges());
    // Checked last so that it covers errors gathered in both windows; any that were gathered are
    // printed with the failure.
    EXPECT_TRUE(world.errors.isEmpty()) << world.errors.join('\n').toStdString();
}

}  // namespace
}  // namespace vantorel::editor
