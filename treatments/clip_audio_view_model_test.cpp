#include "treatments/clip_audio_view_model.h"

#include "treatments/model/voice_over_paths.h"
#include "treatments/voice_over_service.h"

#include <QAudioOutput>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace vantorel::treatments {
namespace {

class SineCapture : public AudioCapture {
public:
    explicit SineCapture(bool fails) : fails_(fails) {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QByteArray chunk(2205 * 2, '\0');
            for (int i = 0; i < 2205; ++i, ++n_)
                qToLittleEndian<qint16>(qint16(8000 * std::sin(n_ * 0.1)), chunk.data() + 2 * i);
            emit pcm(chunk);
        });
    }
    bool start(QString* error) override {
        if (fails_) *error = QStringLiteral("The microphone did not start recording.");
        if (!fails_) timer_.start();
        return !fails_;
    }
    void stop() override { timer_.stop(); }

private:
    bool fails_;
    QTimer timer_;
    long long n_ = 0;
};

class SineBackend : public AudioCaptureBackend {
public:
    bool fails = false;
    QList<MicrophoneInfo> microphones() override { return {{"mic", "Desk Mic", false}}; }
    std::unique_ptr<AudioCapture> open(const MicrophoneInfo&, QString*) override {
        return std::make_unique<SineCapture>(fails);
    }
};

struct Fixture {
    SineBackend* backend = new SineBackend;
    VoiceOverService service{std::unique_ptr<AudioCaptureBackend>(backend)};
    ClipAudioViewModel model{service, "CLIP-42", {}, std::nullopt};
    Fixture() {
        model.setCountdownInterval(5);
        model.setAutoSaveDelay(5);
    }
};

TEST(ClipAudioViewModelTest, LevelText) {
    const std::pair<double, const char*> cases[] = {
        {1, "100% · +0.0 dB"},        {0, "0% · -96.0 dB"},      {2, "200% · +6.0 dB"},
        {0.125, "13% · -18.1 dB"},    {0.999, "100% · -0.0 dB"}, {0.00011, "0% · -79.2 dB"},
        {31.698, "3170% · +30.0 dB"}, {0.0001, "0% · -96.0 dB"}, {0.005, "1% · -46.0 dB"},
    };
    for (const auto& [gain, text] : cases) {
        SCOPED_TRACE(gain);
        EXPECT_EQ(ClipAudioViewModel::levelText(gain).toStdString(), text);
    }
    const std::pair<double, LevelBand> bands[] = {{0, LevelBand::green},
                                                  {0.6, LevelBand::green},
                                                  {0.61, LevelBand::yellow},
                                                  {0.85, LevelBand::yellow},
                                                  {0.86, LevelBand::red}};
    for (const auto& [level, band] : bands) EXPECT_EQ(levelBand(level), band) << level;
}

TEST(ClipAudioViewModelTest, EditsApplyMarkAndSave) {
    Fixture f;
    QAudioOutput output;
    f.model.setPreviewAudioOutput(&output);
    QSignalSpy saves(&f.model, &ClipAudioViewModel::saveRequested);

    f.model.updateAudioAdjustments([](auto& a) { a.volume = 1.0; });  // equal: nothing
    EXPECT_FALSE(f.model.hasUnsavedChanges());

    f.model.suspendEditTracking = true;
    f.model.updateAudioAdjustments([](auto& a) { a.volume = 0.5; });
    EXPECT_FLOAT_EQ(output.volume(), 0.5f);  // the player follows
    EXPECT_FALSE(f.model.hasUnsavedChanges());

    f.model.suspendEditTracking = false;
    f.model.updateAudioAdjustments([](auto& a) { a.isMuted = true; });
    EXPECT_TRUE(output.isMuted());
    EXPECT_TRUE(f.model.hasUnsavedChanges());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves.count() == 1; }, 2000));

    f.model.updateAudioAdjustments([](auto& a) {
        a.isMuted = false;
        a.volume = 2;
        a.voiceOverGainDb = -6;
    });
    EXPECT_FLOAT_EQ(output.volume(), 1.0f);  // the player only attenuates
    f.model.resetAudioAdjustments();
    EXPECT_TRUE(f.model.audioAdjustments().isDefault());
}

TEST(ClipAudioViewModelTest, CountdownRecordStopAndDelete) {
    Fixture f;
    QSignalSpy started(&f.model, &ClipAudioViewModel::recordingStarted);
    f.model.startVoiceOverRecording(std::nullopt);  // no microphone: nothing
    EXPECT_FALSE(f.model.voCountdown());

    std::vector<int> counts;
    QObject::connect(&f.model, &ClipAudioViewModel::recordingStateChanged, &f.model, [&] {
        if (f.model.voCountdown()) counts.push_back(*f.model.voCountdown());
    });
    f.model.startVoiceOverRecording(f.service.selectedMicrophone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model.isRecordingVO(); }, 2000));
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(started.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.service.currentLevel() > 0.1f; }, 2000));

    f.model.stopVoiceOverRecording();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model.voiceOverPath().has_value(); }, 10000));
    EXPECT_FALSE(f.model.isRecordingVO());
    EXPECT_TRUE(f.model.hasUnsavedChanges());
    EXPECT_EQ(*f.model.storedVoiceOverPath(), "Vantorel.ai/voiceovers/vo_CLIP-42.m4a");
    EXPECT_TRUE(QFile::exists(*f.model.voiceOverPath()));

    const QString path = *f.model.voiceOverPath();
    f.model.deleteVoiceOver();
    EXPECT_FALSE(f.model.voiceOverPath());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ClipAudioViewModelTest, FailedStartBringsBackRecordAndKeepsTheTake) {
    Fixture f;
    f.backend->fails = true;
    f.model.startVoiceOverRecording(f.service.selectedMicrophone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.voCountdown(); }, 2000));
    EXPECT_FALSE(f.model.isRecordingVO());
    EXPECT_EQ(f.model.lastError(), "Cannot add audio output.");

    // A clip opened with a take outside the folder does not show it.
    ClipAudioViewModel outside(f.service, "X", {}, QStringLiteral("/etc/passwd"));
    EXPECT_FALSE(outside.voiceOverPath());
}

}  // namespace
}  // namespace vantorel::treatments
