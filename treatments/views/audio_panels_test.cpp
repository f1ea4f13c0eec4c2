/*
 * Drives a shown audio panel as a user would, with a real view model and voice-over service on top
 * of a microphone backend that lives in memory. Edits go in through the panel's widgets and are
 * checked twice, in the model's adjustments and in what the panel shows. Recording runs the whole
 * path from countdown to finished take, fed by a generated tone. Steps that depend on timers wait
 * in qWaitFor, which keeps the event loop running; the rest are checked straight after the click
 * or signal. Pictures of the main states are saved along the way.
 */
#include "treatments/views/audio_panel_view.h"

#include "testing/test_pictures.h"
#include "treatments/clip_audio_view_model.h"
#include "treatments/views/level_bar.h"
#include "treatments/views/slider_row.h"
#include "treatments/views/voice_over_panel_view.h"
#include "treatments/voice_over_service.h"
#include "ui/appearance.h"
#include "ui/motion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace vantorel::treatments {
namespace {

// A microphone that delivers a steady sine tone from a timer, so a recording has real sound in it
// and the meter has something to show.
class HumCapture : public AudioCapture {
public:
    HumCapture() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // 2205 samples of 16 bits, two bytes for each, written little-endian whatever the
            // host's byte order. The peak of 20000 is about 0.61 of the 16-bit full scale of
            // 32767, so nothing clips.
            QByteArray chunk(2205 * 2, '\0');
            for (int i = 0; i < 2205; ++i, ++n_)
                qToLittleEndian<qint16>(qint16(20000 * std::sin(n_ * 0.07)), chunk.data() + 2 * i);
            emit pcm(chunk);
        });
    }
    bool start(QString*) override {
        timer_.start();
        return true;
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
    // Counts samples across chunks, not within one, so the sine goes on without a jump where two
    // chunks meet.
    long long n_ = 0;
};

// The list is public so that a test can swap it while the panel is up. Changing it announces
// nothing; the test emits devicesChanged itself when it wants the change announced.
class Devices : public AudioCaptureBackend {
public:
    QList<MicrophoneInfo> list{{"alsa_input.pci.analog", "Built-in Audio Analog Stereo", true},
                               {"alsa_input.usb-Rode", "NT-USB Microphone", false}};
    QList<MicrophoneInfo> microphones() override { return list; }
    std::unique_ptr<AudioCapture> open(const MicrophoneInfo&, QString*) override {
        return std::make_unique<HumCapture>();
    }
};

// Renders the widget with its children into a picture for a person to look at; the tests compare
// nothing with it.
void shoot(QWidget& widget, const QString& name) {
    widget.grab().save(vantorel::testing::picturePath(name));
}

// The member order matters: the service takes ownership of the backend, the model refers to the
// service and the view to the model. Destruction runs backwards, so the view goes first. The raw
// devices pointer is kept for changing the list and must not be deleted here.
struct Panel {
    Devices* devices = new Devices;
    VoiceOverService service{std::unique_ptr<AudioCaptureBackend>(devices)};
    ClipAudioViewModel model{service, "CLIP-9", {}, std::nullopt};
    AudioPanelView view{model};
    Panel() {
        // Shortens the countdown so that recording tests need not sit through it.
        model.setCountdownInterval(5);
        view.resize(380, 720);
        // isVisible() is false for a child of a window that was not shown, so the visibility
        // checks depend on this.
        view.show();
    }
};

TEST(AudioPanelsTest, SourceSectionEditsTheMix) {
    Panel p;
    EXPECT_FALSE(p.view.resetButton()->isEnabled());
    EXPECT_EQ(p.view.effectiveLabel()->text(), "100% · +0.0 dB");
    EXPECT_FALSE(p.view.voiceOverMixSection()->isVisible());
    shoot(p.view, "audio_panel_default.png");

    // setText() does not emit editingFinished, so the test emits it to commit the text as Return
    // would.
    p.view.gainRow()->field()->setText("6");
    emit p.view.gainRow()->field()->editingFinished();
    EXPECT_EQ(p.model.audioAdjustments().gainDb, 6);
    // The label shows the gain as a factor too: 10^(6/20) is 1.995, shown as 200%.
    EXPECT_EQ(p.view.effectiveLabel()->text(), "200% · +6.0 dB");
    EXPECT_TRUE(p.view.resetButton()->isEnabled());

    p.view.volumeRow()->field()->setText("250 %");  // clamped into 0…200 %
    emit p.view.volumeRow()->field()->editingFinished();
    // 250 % is read as 2.5 and clamped to 2, the top of the row's range.
    EXPECT_EQ(p.model.audioAdjustments().volume, 2);

    p.view.muteSwitch()->click();
    EXPECT_TRUE(p.model.audioAdjustments().isMuted);
    // Silence has no finite level in decibels, so the label shows a floor of -96.
    EXPECT_EQ(p.view.effectiveLabel()->text(), "0% · -96.0 dB");
    EXPECT_FALSE(p.view.volumeRow()->isEnabled());
    // Dimmed through its colours, with no effect on it.
    EXPECT_DOUBLE_EQ(ui::dimming(p.view.gainRow()), 0.45);
    EXPECT_EQ(p.view.gainRow()->graphicsEffect(), nullptr);
    // Measures how strongly text is drawn. Faded dark text on a light ground has a lighter darkest
    // pixel, so a higher result means fainter.
    const auto ink = [](QWidget* w) {  // the darkest pixel drawn
        const QImage shot = w->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        return darkest;
    };
    // Taken while muted and kept, because Reset below brings the full colours back before the
    // comparison.
    const int dimmedInk = ink(p.view.gainRow()->titleLabel());
    shoot(p.view, "audio_panel_muted.png");

    p.view.resetButton()->click();
    EXPECT_TRUE(p.model.audioAdjustments().isDefault());
    EXPECT_FALSE(p.view.muteSwitch()->isChecked());
    EXPECT_TRUE(p.view.volumeRow()->isEnabled());
    EXPECT_DOUBLE_EQ(ui::dimming(p.view.volumeRow()), 1.0);
    EXPECT_GT(dimmedInk, ink(p.view.gainRow()->titleLabel()) + 40);  // fainter while muted

    // Typed text: a comma decimal, no number restores the shown value.
    EXPECT_EQ(SliderRow::parseTyped(" 12,5 ", false), 12.5);
    EXPECT_EQ(SliderRow::parseTyped("85 %", true), 0.85);
    EXPECT_FALSE(SliderRow::parseTyped("loud", false));
    EXPECT_EQ(SliderRow::formatValue(0.85, true), "85.0 %");
    // -5.97 lies 0.03 from a whole number and loses its decimal; 3.25 lies 0.25 away, keeps one,
    // and its half is rounded up.
    EXPECT_EQ(SliderRow::formatValue(-5.97, false), "-6");
    EXPECT_EQ(SliderRow::formatValue(3.25, false), "3.3");
}

TEST(AudioPanelsTest, RecordAVoiceOverThroughThePanel) {
    Panel p;
    VoiceOverPanelView& vo = *p.view.voiceOverPanel();
    EXPECT_EQ(vo.microphonePicker()->count(), 2);
    EXPECT_EQ(vo.microphonePicker()->currentText(), "NT-USB Microphone");  // external first
    EXPECT_TRUE(vo.recordButton()->isEnabled());
    EXPECT_FALSE(vo.recordedSection()->isVisible());

    // Index 0 is the built-in microphone, so the picker keeps the backend's order; the external
    // one was merely preselected at index 1.
    vo.microphonePicker()->setCurrentIndex(0);
    EXPECT_EQ(p.service.selectedMicrophone()->name, "Built-in Audio Analog Stereo");

    // Replaces the interval of 5 set by Panel with a longer one, so that the states between two
    // numbers last long enough to be checked.
    p.model.setCountdownInterval(400);
    vo.recordButton()->click();
    EXPECT_TRUE(vo.countdownLabel()->isVisible());
    EXPECT_EQ(vo.countdownLabel()->text(), "3");
    EXPECT_FALSE(vo.recordButton()->isVisible());
    EXPECT_FALSE(vo.stopButton()->isVisible());
    // Each number grows from almost nothing about its centre as it fades in;
    // the one before shrinks away as it fades out.
    const auto pose = [](QLabel* label) { return ui::motionPose(label); };
    // No event has been processed since the click, so the label must already be in its starting
    // pose here.
    ASSERT_TRUE(ui::isAwayFromRest(vo.countdownLabel()));
    EXPECT_LT(pose(vo.countdownLabel()).scale, 0.5);
    EXPECT_LT(pose(vo.countdownLabel()).opacity, 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vo.countdownLabel()->text() == "2"; }, 5000));
    EXPECT_TRUE(vo.leavingCountdownLabel()->isVisible());
    EXPECT_EQ(vo.leavingCountdownLabel()->text(), "3");
    // Waits until the 2 has grown part of the way, so the picture shows both numbers in motion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pose(vo.countdownLabel()).scale > 0.4; }));
    shoot(p.view, "voice_over_countdown_halfway.png");
    // Jumps the running motions to their end instead of waiting for them, which makes the checks
    // at rest independent of timing.
    ui::finishMotions(&vo);
    EXPECT_EQ(vo.countdownLabel()->graphicsEffect(), nullptr);  // at rest, no effect
    EXPECT_FALSE(vo.leavingCountdownLabel()->isVisible());
    shoot(p.view, "voice_over_countdown.png");

    ASSERT_TRUE(QTest::qWaitFor([&] { return p.model.isRecordingVO(); }, 5000));
    // The level comes from the generated tone, so this also shows that samples reach the meter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vo.levelBar()->level() > 0.7; }, 5000));
    EXPECT_TRUE(vo.stopButton()->isVisible());
    EXPECT_FALSE(vo.recordButton()->isVisible());
    shoot(vo, "voice_over_recording.png");

    vo.stopButton()->click();
    // The take appears some time after Stop, hence a wait with a generous limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vo.recordedSection()->isVisible(); }, 10000));
    EXPECT_TRUE(vo.recordButton()->isVisible());
    // The file is named after the clip's id, CLIP-9, given to the model in Panel.
    EXPECT_EQ(vo.fileNameLabel()->toolTip(), "vo_CLIP-9.m4a");
    // The take's two symbol buttons carry no help texts.
    for (QToolButton* button : {vo.playButton(), vo.deleteButton()})
        EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_TRUE(p.view.voiceOverMixSection()->isVisible());
    EXPECT_EQ(vo.levelBar()->level(), 0.0);
    EXPECT_FALSE(vo.transcribeButton()->isEnabled());  // no transcriber here
    EXPECT_EQ(p.view.voiceOverEffectiveLabel()->text(), "100% · +0.0 dB");
    shoot(p.view, "audio_panel_with_voice_over.png");

    // Ducking switch hides the amount and keeps it.
    p.view.duckAmountRow()->field()->setText("60");
    emit p.view.duckAmountRow()->field()->editingFinished();
    // The switch starts on, so the first click turns ducking off and the second turns it on again
    // with the typed 60 % still stored as 0.6.
    p.view.duckSwitch()->click();
    EXPECT_FALSE(p.view.duckAmountRow()->isVisible());
    p.view.duckSwitch()->click();
    EXPECT_TRUE(p.view.duckAmountRow()->isVisible());
    EXPECT_DOUBLE_EQ(p.model.audioAdjustments().duckAmount, 0.6);

    p.model.deleteVoiceOver();
    EXPECT_FALSE(vo.recordedSection()->isVisible());
    EXPECT_FALSE(p.view.voiceOverMixSection()->isVisible());
}

// A take that cannot start is reported by the editor, not by the panel: the
// panel itself shows no error line and offers Record again.
TEST(AudioPanelsTest, AFailedStartLeavesNoErrorLineInThePanel) {
    // Still lists both microphones, so Record is enabled and the failure comes when the chosen one
    // is opened. Panel creates its own Devices, so this test builds the same chain by hand.
    class Unopenable : public Devices {
    public:
        std::unique_ptr<AudioCapture> open(const MicrophoneInfo&, QString*) override {
            return nullptr;
        }
    };
    auto* devices = new Unopenable;
    VoiceOverService service{std::unique_ptr<AudioCaptureBackend>(devices)};
    ClipAudioViewModel model{service, "CLIP-9", {}, std::nullopt};
    model.setCountdownInterval(5);
    AudioPanelView view{model};
    view.resize(380, 720);
    view.show();
    VoiceOverPanelView& vo = *view.voiceOverPanel();

    vo.recordButton()->click();
    // The wait must succeed before the loop below: every string contains the empty string, so an
    // empty error would match each label.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.lastError().isEmpty(); }, 5000));
    EXPECT_TRUE(vo.recordButton()->isVisible());
    for (const QLabel* label : vo.findChildren<QLabel*>()) {
        // A hidden label may hold any text; what counts is what the user can see.
        if (!label->isVisible()) continue;
        EXPECT_FALSE(label->text().contains(model.lastError())) << label->text().toStdString();
    }
    shoot(vo, "voice_over_failed_start.png");
}

// Without a microphone the panel says so and what to do instead of showing an
// empty list; one plugged in later takes the note's place.
TEST(AudioPanelsTest, NoMicrophoneIsToldAndAPluggedInOneReplacesTheNote) {
    Panel p;
    VoiceOverPanelView& vo = *p.view.voiceOverPanel();
    // A copy, because the cases overwrite the backend's list.
    const QList<MicrophoneInfo> plugged = p.devices->list;
    struct Case {
        const char* name;
        QList<MicrophoneInfo> devices;
        bool noteShown;
        bool canRecord;
    };
    // The cases run in order on one panel, so the last one checks the way back from a microphone
    // to none.
    const Case cases[] = {
        {"none", {}, true, false},
        {"one plugged in", plugged.mid(0, 1), false, true},
        {"unplugged again", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.devices->list = c.devices;
        emit p.devices->devicesChanged();
        EXPECT_EQ(vo.noMicrophoneNote()->isVisible(), c.noteShown);
        EXPECT_EQ(vo.microphonePicker()->isVisible(), !c.noteShown);
        EXPECT_EQ(vo.recordButton()->isEnabled(), c.canRecord);
        if (c.noteShown) {
            EXPECT_TRUE(vo.noMicrophoneNote()->text().startsWith("No microphone was found."));
            EXPECT_TRUE(vo.noMicrophoneNote()->text().contains("sound settings"));
        }
    }
}

// A system that does not announce a microphone plugged in (or pulled out)
// still gets it into the shown list, without leaving the tab.
TEST(AudioPanelsTest, AnUnannouncedMicrophoneStillAppearsWhileThePanelShows) {
    Panel p;
    VoiceOverPanelView& vo = *p.view.voiceOverPanel();
    const QList<MicrophoneInfo> plugged = p.devices->list;
    p.devices->list.clear();
    emit p.devices->devicesChanged();
    ASSERT_TRUE(vo.noMicrophoneNote()->isVisible());
    // Changed without emitting devicesChanged, so the panel has to find the microphone by itself.
    // The same goes for the clear() further down.
    p.devices->list = plugged.mid(1, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return vo.microphonePicker()->isVisible(); }, 10000));
    EXPECT_FALSE(vo.noMicrophoneNote()->isVisible());
    EXPECT_EQ(vo.microphonePicker()->currentText(), plugged[1].name);
    EXPECT_TRUE(vo.recordButton()->isEnabled());
    p.devices->list.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return vo.noMicrophoneNote()->isVisible(); }, 10000));
    EXPECT_FALSE(vo.recordButton()->isEnabled());
}

TEST(AudioPanelsTest, NoMicrophoneDisablesRecordAndMeterColours) {
    Panel p;
    p.devices->list.clear();
    emit p.devices->devicesChanged();
    VoiceOverPanelView& vo = *p.view.voiceOverPanel();
    EXPECT_EQ(vo.microphonePicker()->count(), 0);
    EXPECT_FALSE(vo.recordButton()->isEnabled());
    shoot(vo, "voice_over_no_microphone.png");

    LevelBar bar;
    // Each limit belongs to the band below it: 0.6 is still green and 0.85 still yellow.
    const std::pair<double, QColor> colours[] = {
        {0.6, Qt::green}, {0.61, Qt::yellow}, {0.85, Qt::yellow}, {0.86, Qt::red}};
    for (const auto& [level, colour] : colours) {
        bar.setLevel(level);
        EXPECT_EQ(bar.fillColor(), colour) << level;
    }
}

}  // namespace
}  // namespace vantorel::treatments
