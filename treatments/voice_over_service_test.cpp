/*
 * Tests the recorder with a generated microphone, so that levels and saved files can be compared
 * with calculated values. ToneBackend hands out ToneCapture objects, and the service handles them
 * like real devices; the saved M4A is then measured with ffmpeg. The tone comes from a timer, so
 * samples arrive only while the event loop runs, and the tests wait with qWaitFor for the meter to
 * rise before they stop. The last test uses the system's own audio input, and another checks the
 * voice-over paths alone.
 */
#include "treatments/voice_over_service.h"

#include "core/app_paths.h"
#include "core/temporary_folder_lease.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"
#include "testing/media_fixtures.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/qt_audio_capture_backend.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtConcurrent>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace vantorel::treatments {
namespace {

// A generated microphone: a sine tone at `amplitude`, 100 ms of PCM every
// 20 ms of wall time (faster than real time, which the file does not mind).
class ToneCapture : public AudioCapture {
public:
    // A chunk is 4410 samples, or 8820 bytes. sample_ runs on from chunk to chunk, so the sine has
    // no jump where two chunks meet. An amplitude of 0.25 peaks at 8192 of 32767.
    ToneCapture(double amplitude, bool startFails, bool silent)
        : amplitude_(amplitude), startFails_(startFails), silent_(silent) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QByteArray chunk(4410 * 2, '\0');
            for (int i = 0; i < 4410; ++i, ++sample_) {
                const double v = amplitude_ * std::sin(2 * M_PI * 1000.0 * sample_ / 44100.0);
                qToLittleEndian<qint16>(qint16(std::lround(v * 32767)), chunk.data() + 2 * i);
            }
            emit pcm(chunk);
        });
    }
    // Covers two kinds of bad device: one that reports an error at the start, and a silent one
    // that starts normally but never sends a sample, because its timer stays off.
    bool start(QString* error) override {
        if (startFails_) {
            *error = QStringLiteral("The microphone did not start recording.");
            return false;
        }
        if (!silent_) timer_.start();
        return true;
    }
    void stop() override { timer_.stop(); }

private:
    double amplitude_;
    bool startFails_;
    bool silent_;
    QTimer timer_;
    long long sample_ = 0;
};

// The public fields are the controls of a test. open() copies them into the new capture, so a
// change made between two recordings affects only the next one. opened counts the captures handed
// out, which shows whether the service got as far as the device.
class ToneBackend : public AudioCaptureBackend {
public:
    QList<MicrophoneInfo> devices;
    double amplitude = 0.25;
    bool startFails = false;
    bool silent = false;
    int opened = 0;

    QList<MicrophoneInfo> microphones() override { return devices; }
    std::unique_ptr<AudioCapture> open(const MicrophoneInfo& m, QString* error) override {
        // Refuses a microphone that is no longer in the list, as if it had been unplugged after it
        // was selected.
        if (!devices.contains(m)) {
            *error = "gone";
            return nullptr;
        }
        ++opened;
        return std::make_unique<ToneCapture>(amplitude, startFails, silent);
    }
};

const MicrophoneInfo kBuiltIn{"alsa_input.pci-0000_00_1f.3.analog-stereo", "Built-in Audio", true};
const MicrophoneInfo kUsb{"alsa_input.usb-Rode_NT-USB", "NT-USB", false};
const MicrophoneInfo kHeadset{"bluez_input.headset", "Headset", false};

// The service owns the backend, and the raw pointer only lets a test change devices and emit
// signals. It is valid as long as the service lives and must not be deleted here.
struct Recorder {
    ToneBackend* backend = new ToneBackend;
    std::unique_ptr<VoiceOverService> service;
    explicit Recorder(QList<MicrophoneInfo> devices) {
        // The list must be filled before the service is created, because the service's constructor
        // already reads it and selects a microphone.
        backend->devices = std::move(devices);
        service = std::make_unique<VoiceOverService>(std::unique_ptr<AudioCaptureBackend>(backend));
    }
};

// Decodes the file with ffmpeg and reads the overall RMS level from the log of its astats filter.
// The last match counts. Digital silence is logged as -inf, which the pattern does not match; -200
// then stands for no level and fails the comparisons in these tests.
double rmsDb(const QString& path) {
    const QString log = media::runFFmpegCapturingOutput(
        {"test", {}},
        {"-nostats", "-i", path, "-af", "astats=measure_overall=RMS_level:measure_perchannel=none",
         "-f", "null", "-"},
        false);
    QString last;
    auto it = QRegularExpression("RMS level dB: (-?[0-9.]+)").globalMatch(log);
    while (it.hasNext()) last = it.next().captured(1);
    return last.isEmpty() ? -200.0 : last.toDouble();
}

// A file that cannot be opened gives an empty array, while even an empty file has a 32-byte hash.
// A non-empty result therefore proves that the take exists.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(VoiceOverServiceTest, MicrophoneSelection) {
    struct Case {
        const char* name;
        QList<MicrophoneInfo> devices;
        std::optional<MicrophoneInfo> current;
        std::optional<MicrophoneInfo> expected;
    };
    // Each row gives the devices present, the current choice and the expected result. The rows
    // with kUsb as the current choice are the unplugged cases, since kUsb is not among their
    // devices.
    const Case cases[] = {
        {"external preferred", {kBuiltIn, kUsb}, std::nullopt, kUsb},
        {"only built-in", {kBuiltIn}, std::nullopt, kBuiltIn},
        {"none", {}, std::nullopt, std::nullopt},
        {"a present choice is kept", {kBuiltIn, kUsb}, kBuiltIn, kBuiltIn},
        {"unplugged choice falls to another external", {kBuiltIn, kHeadset}, kUsb, kHeadset},
        {"unplugged choice falls to built-in", {kBuiltIn}, kUsb, kBuiltIn},
        {"unplugged and nothing left", {}, kUsb, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VoiceOverService::chooseMicrophone(c.devices, c.current), c.expected);
    }

    // Hot plugging through the service.
    Recorder r({kBuiltIn});
    EXPECT_EQ(r.service->selectedMicrophone(), kBuiltIn);
    r.backend->devices = {kBuiltIn, kUsb};
    // The test emits the backend's signal itself. The connection is direct, so the service has
    // refreshed by the time emit returns and the checks need no waiting.
    emit r.backend->devicesChanged();
    EXPECT_EQ(r.service->availableMicrophones().size(), 2);
    EXPECT_EQ(r.service->selectedMicrophone(), kBuiltIn);  // a new device does not take over
    r.service->setSelectedMicrophone(kUsb);
    // The selected microphone disappears and no external one is left, so the selection falls back
    // to the built-in one.
    r.backend->devices = {kBuiltIn};
    emit r.backend->devicesChanged();
    EXPECT_EQ(r.service->selectedMicrophone(), kBuiltIn);
}

TEST(VoiceOverServiceTest, LevelMeter) {
    const std::pair<double, float> levels[] = {
        {-70, 0.0f}, {-60, 0.0f}, {-30, 0.5f}, {0, 1.0f}, {3, 1.0f}};
    // -60 lies on the lower edge and gives 0 through the formula, while -70 is cut off before it.
    // -30 gives 30 / 60 = 0.5, and 3 is held at 1.
    for (const auto& [db, level] : levels) {
        SCOPED_TRACE(db);
        EXPECT_FLOAT_EQ(VoiceOverService::levelFromDecibels(db), level);
    }
    float level = 0;
    // Each step adds 0.2 to 0.8 of the level before: 0.2, then 0.2 + 0.16 = 0.36, then 0.2 + 0.288
    // = 0.488.
    for (float want : {0.2f, 0.36f, 0.488f}) {
        level = VoiceOverService::smoothLevel(level, 1.0f);
        EXPECT_NEAR(level, want, 1e-6);
    }
    // Unclamped, these would be 0.2 * 5 + 0.8 = 1.8 and 0.2 * -1 = -0.2.
    EXPECT_EQ(VoiceOverService::smoothLevel(1.0f, 5.0f), 1.0f);
    EXPECT_EQ(VoiceOverService::smoothLevel(0.0f, -1.0f), 0.0f);
    QByteArray fullScale(200, '\0');
    // A square wave at full scale has an RMS equal to its peak. 32767 / 32768 is about -0.0003 dB,
    // well within the tolerance.
    for (int i = 0; i < 100; ++i)
        qToLittleEndian<qint16>(i % 2 ? 32767 : -32767, fullScale.data() + 2 * i);
    EXPECT_NEAR(VoiceOverService::decibelsOf(fullScale), 0.0, 0.01);
}

TEST(VoiceOverServiceTest, StartWithoutMicrophoneAndStopWithoutStart) {
    Recorder r({});
    const QString target = *VoiceOverPaths::fileForClip("CLIP-1");
    try {
        r.service->startRecording(target);
        ADD_FAILURE() << "no error";
    } catch (const VoiceOverError& error) {
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.userMessage(), "No microphone selected.");
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(r.service->isRecording());
    // The missing selection is noticed before the backend is asked, so no device was opened.
    EXPECT_EQ(r.backend->opened, 0);
    // Stopping without a recording is not an error; it gives no path.
    EXPECT_FALSE(r.service->stopRecording().has_value());
    EXPECT_EQ(r.service->currentLevel(), 0.0f);
}

// A recording from a generated tone: a mono 44.1 kHz AAC M4A at the target,
// at the tone's level; the meter followed it while recording.
TEST(VoiceOverServiceTest, RecordsGeneratedInputToM4A) {
    Recorder r({kBuiltIn});
    r.backend->amplitude = 0.25;  // −15 dBFS RMS for a sine
    const QString target = *VoiceOverPaths::fileForClip("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    QSignalSpy recording(r.service.get(), &VoiceOverService::isRecordingChanged);
    r.service->startRecording(target);
    EXPECT_TRUE(r.service->isRecording());
    // The take is written under this process's lease on the temporary
    // folder, so another instance's start-up sweep leaves it alone.
    EXPECT_TRUE(QFileInfo::exists(core::TemporaryFolderLease::ownPath()));
    // The tone reads about 0.75, and the level approaches it by a fifth of the gap with each
    // chunk. After 8 chunks it is 0.75 * (1 - 0.8^8), about 0.62, so the wait normally ends after
    // some 160 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.service->currentLevel() > 0.6f; }, 5000));
    EXPECT_LT(r.service->currentLevel(), 0.8f);  // −15 dB reads 0.75
    const auto saved = r.service->stopRecording();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, QFileInfo(target).absoluteFilePath());
    EXPECT_FALSE(r.service->isRecording());
    EXPECT_EQ(r.service->currentLevel(), 0.0f);
    // One signal for the start and one for the stop.
    EXPECT_EQ(recording.count(), 2);

    const media::MediaInfo info = media::probeMedia(*saved);
    EXPECT_EQ(info.audioCodec, "aac");
    EXPECT_EQ(info.audioChannels, 1);
    EXPECT_EQ(info.audioSampleRate, 44100);
    // A sine's RMS is its amplitude divided by the square root of 2: 0.25 gives 0.177, or -15.05
    // dB. The tolerance leaves room for the lossy AAC encoding.
    EXPECT_NEAR(rmsDb(*saved), -15.05, 1.0);
    // The pattern is the prefix that the service gives its scratch files.
    EXPECT_TRUE(QDir(core::AppPaths::tempDir()).entryList({"vantorel_vo_*"}).isEmpty());
    // The path has to survive the round trip through its stored form.
    EXPECT_EQ(VoiceOverPaths::resolve(VoiceOverPaths::storedPath(*saved)), *saved);
}

// A second take replaces the first only once it is finished: a device that
// does not start, or gives no sound, keeps the earlier take as it was.
TEST(VoiceOverServiceTest, FailedReRecordKeepsTheEarlierTake) {
    Recorder r({kUsb});
    const QString target = *VoiceOverPaths::fileForClip("clip-7");
    r.service->startRecording(target);
    // Two chunks bring the meter to about 0.27 and the third to about 0.37, so at least 300 ms of
    // sound are in the take.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.service->currentLevel() > 0.3f; }, 5000));
    ASSERT_TRUE(r.service->stopRecording().has_value());
    const QByteArray first = digest(target);
    ASSERT_FALSE(first.isEmpty());

    // The device still opens, but its start() returns false. The exception has to come from
    // startRecording itself, not later from the stop.
    r.backend->startFails = true;
    try {
        r.service->startRecording(target);
        ADD_FAILURE() << "a recorder that did not start was not reported";
    } catch (const VoiceOverError& error) {
        EXPECT_EQ(error.code(), 3);
        EXPECT_EQ(error.userMessage(), "Cannot add audio output.");
    }
    EXPECT_FALSE(r.service->isRecording());
    EXPECT_EQ(digest(target), first);

    r.backend->startFails = false;
    // This recording starts without an error. Its scratch file holds only the 44-byte header at
    // the stop, and finishTake throws before it encodes anything.
    r.backend->silent = true;
    r.service->startRecording(target);
    EXPECT_THROW(r.service->stopRecording(), VoiceOverError);
    EXPECT_EQ(digest(target), first);

    // A good take does replace it.
    r.backend->silent = false;
    // A quieter tone makes the new file differ from the first and gives it a level of its own:
    // 0.05 divided by the square root of 2 is about -29 dB. The meter heads for about 0.52 this
    // time, hence the lower threshold below.
    r.backend->amplitude = 0.05;
    r.service->startRecording(target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.service->currentLevel() > 0.2f; }, 5000));
    ASSERT_TRUE(r.service->stopRecording().has_value());
    EXPECT_NE(digest(target), first);
    EXPECT_NEAR(rmsDb(target), -29.0, 1.0);
}

TEST(VoiceOverServiceTest, PathsStayInTheVoiceOverFolder) {
    // A clip id becomes part of a file name, so ids with a path separator give no path at all.
    EXPECT_FALSE(VoiceOverPaths::fileForClip("../../etc/passwd"));
    EXPECT_FALSE(VoiceOverPaths::fileForClip(""));
    EXPECT_FALSE(VoiceOverPaths::fileForClip("a/b"));
    const QString inside = *VoiceOverPaths::fileForClip("ABC");
    // The stored form is relative and starts at the application's folder; resolve() turns it back
    // into an absolute path.
    EXPECT_EQ(VoiceOverPaths::storedPath(inside), "Vantorel.ai/voiceovers/vo_ABC.m4a");
    EXPECT_EQ(VoiceOverPaths::resolve(QStringLiteral("Vantorel.ai/voiceovers/vo_ABC.m4a")),
              QFileInfo(inside).absoluteFilePath());
    // Stored values that must not resolve. Among them are an absolute path, one that climbs out of
    // the folder with "..", the voice-over folder itself and a file in a sibling folder.
    const std::optional<QString> outside[] = {
        std::nullopt,
        QString(),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("Vantorel.ai/voiceovers/../vantorel.db"),
        QStringLiteral("Vantorel.ai/voiceovers"),
        QStringLiteral("Vantorel.ai/exports/x.m4a")};
    for (const auto& stored : outside) {
        SCOPED_TRACE(stored.value_or("<none>").toStdString());
        EXPECT_FALSE(VoiceOverPaths::resolve(stored).has_value());
    }
}

// The system's own capture path: with a sound server, a tone played into the
// default sink is recorded from an input that hears it. Under the desktop
// session that is PulseAudio's null sink with its monitor remapped into a
// source ("pactl load-module module-remap-source master=null.monitor"), since
// Qt does not list monitors as inputs. Skipped where there is no audio input.
TEST(VoiceOverServiceTest, RecordsFromTheSystemAudioInput) {
    auto backend = std::make_unique<QtAudioCaptureBackend>();
    if (backend->microphones().isEmpty()) {
        GTEST_SKIP() << "no audio input here; run under the desktop session for a sound server";
    }
    // The device check above has to come first, because the backend is moved into the service
    // here.
    VoiceOverService service(std::move(backend));
    QTemporaryDir dir;
    const QString tone = testing::makeToneWav(dir.filePath("tone.wav"), 2.0, 44100, 1, 1000, 0.5);
    const QString target = *VoiceOverPaths::fileForClip("system-input");
    // Recording starts before the player, so the beginning of the tone is not missed.
    service.startRecording(target);
    // The player runs on a worker thread because this thread must keep its event loop going for
    // the capture. The lambda copies the path, so it does not depend on the local variable.
    QFuture<bool> player = QtConcurrent::run([tone] { return testing::runTool("paplay", {tone}); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isFinished(); }, 20000));
    EXPECT_TRUE(player.result());
    // The tone's last buffers are in once the meter has fallen back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.currentLevel() < 0.3f; }, 5000));
    const auto saved = service.stopRecording();
    ASSERT_TRUE(saved.has_value());
    const media::MediaInfo info = media::probeMedia(*saved);
    EXPECT_EQ(info.audioCodec, "aac");
    EXPECT_EQ(info.audioChannels, 1);
    EXPECT_EQ(info.audioSampleRate, 44100);
    const double level = rmsDb(*saved);
    std::printf("recorded from %s: %.1f dB RMS over %.2f s\n",
                qPrintable(service.selectedMicrophone()->name), level, info.audioDuration);
    // If the tone filled only half of the recording, the mean would drop by 3 dB to about -12. The
    // limit of -25 allows for much more silence than that, or for a quieter input.
    EXPECT_GT(level, -25.0);  // the tone plays at -9 dBFS; silence around it lowers the mean
}

}  // namespace
}  // namespace vantorel::treatments
