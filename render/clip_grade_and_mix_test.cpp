// A graded render moves the picture the way each colour control says, and the
// audio step mixes a voice-over at the set levels with the soundtrack ducked.
#include "media/ffmpeg_runner.h"
#include "render/clip_audio_mix.h"
#include "render/clip_render_service.h"
#include "testing/media_fixtures.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/voice_over_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <functional>

using namespace vantorel;
using namespace vantorel::render;
namespace fx = vantorel::testing;

namespace {

// A portrait source of every tone: a grey ramp from black (left) to white
// (right) over the top half, an orange ramp over the bottom half.
QString makeToneRamp(const QString& path) {
    QString error;
    // Luma climbs from 16 at the left edge to almost 235 at the right, the limited video range.
    // Chroma of 128 is neutral, which makes the top half grey; 90 and 170 tint the lower half
    // orange. Encoding at qp 0 keeps the ramp free of compression loss.
    const bool ok = fx::runFFmpeg(
        {"-y", "-v", "error", "-f", "lavfi", "-i", "color=c=gray:s=360x640:d=1.5:r=25", "-vf",
         "geq=lum='16+219*X/W':cb='if(gt(Y,H/2),90,128)':cr='if(gt(Y,H/2),170,128)'", "-c:v",
         "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p", path},
        &error);
    EXPECT_TRUE(ok) << error.toStdString();
    // EXPECT_TRUE records the failure but doesn't stop the test, so the empty path lets the caller
    // end it with an ASSERT.
    return ok ? path : QString();
}

// The fields hold running sums while measure walks the pixels and become means at the end. A count
// of 0 means no pixel fell in the range, and the other fields are then 0 too.
struct Stats {
    double luma = 0, r = 0, g = 0, b = 0;  // means, 0…255
    double lumaSpread = 0;                 // standard deviation of luma
    double chroma = 0;                     // mean max − min
    int count = 0;
};

// The Rec. 709 weights add up to 1, so a grey pixel of 100, 100, 100 has a luma of 100.
double lumaOf(QRgb px) {
    return 0.2126 * qRed(px) + 0.7152 * qGreen(px) + 0.0722 * qBlue(px);
}

// Stats of `image` over the pixels whose luma in `reference` lies in [lo, hi).
Stats measure(const QImage& image, const QImage& reference, double lo, double hi) {
    Stats s;
    double sumSquares = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels are picked by the reference, not by the image measured, so a grade that
            // shifts tones out of the range is still compared over the same pixels. One x, y
            // indexes both images, so they must have the same size.
            const double ref = lumaOf(reference.pixel(x, y));
            if (ref < lo || ref >= hi) continue;
            const QRgb px = image.pixel(x, y);
            const double l = lumaOf(px);
            s.luma += l;
            sumSquares += l * l;
            s.r += qRed(px);
            s.g += qGreen(px);
            s.b += qBlue(px);
            s.chroma += std::max({qRed(px), qGreen(px), qBlue(px)}) -
                        std::min({qRed(px), qGreen(px), qBlue(px)});
            ++s.count;
        }
    }
    // Leaves before the divisions below, which would otherwise be by zero.
    if (s.count == 0) return s;
    s.luma /= s.count;
    s.r /= s.count;
    s.g /= s.count;
    s.b /= s.count;
    s.chroma /= s.count;
    // Mean of the squares minus the square of the mean. Lumas of 50 and 150 give 12500 − 10000 =
    // 2500, a spread of 50. Rounding can take the difference just below zero on a flat picture,
    // and std::max keeps the root from becoming NaN.
    s.lumaSpread = std::sqrt(std::max(0.0, sumSquares / s.count - s.luma * s.luma));
    return s;
}

// Takes the first second of the 1.5 s ramp with the whole frame as crop. The short edge equals the
// ramp's width of 360, so no smaller size is asked for.
ClipRenderRequest rampRequest(const QString& source, const QString& output) {
    ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.0;
    request.endTime = 1.0;
    request.crop = {0.0, 0.0, 1.0, 1.0};
    request.outputPath = output;
    request.settings.maxOutputShortEdge = 360;
    return request;
}

// Starts from the default adjustments, so a case differs from the neutral render just in the
// control its function sets.
treatments::VideoAdjustments with(const std::function<void(treatments::VideoAdjustments&)>& f) {
    treatments::VideoAdjustments a;
    f(a);
    return a;
}

}  // namespace

TEST(ClipGrade, EachRenderedColourControlMovesTheRenderInItsDirection) {
    QTemporaryDir dir;
    const QString source = makeToneRamp(dir.filePath("ramp.mp4"));
    ASSERT_FALSE(source.isEmpty());
    // The baseline is an ungraded render instead of the source, so that what rendering and
    // encoding do to the picture is in both sides of the comparison.
    const QString neutralPath = dir.filePath("neutral.mp4");
    exportClip(rampRequest(source, neutralPath));
    const QImage neutral = fx::grabFrame(neutralPath, 0.5);
    ASSERT_FALSE(neutral.isNull());

    // Tone ranges by the neutral render's luma.
    struct Range {
        double lo, hi;
    };
    // The upper bound is left out of a range, so 256 is needed to take in pure white at 255. The
    // middle range keeps shadows and highlights out of the midtone cases.
    const Range all{0, 256}, mids{30, 110};
    using Check = std::function<double(const Stats& before, const Stats& after)>;
    // Each check returns how far the render moved in the expected direction, positive when it went
    // the right way. That lets the loop judge all cases by one threshold.
    const Check lumaUp = [](auto& a, auto& b) { return b.luma - a.luma; };
    const Check lumaDown = [](auto& a, auto& b) { return a.luma - b.luma; };
    const Check spreadUp = [](auto& a, auto& b) { return b.lumaSpread - a.lumaSpread; };
    const Check chromaDown = [](auto& a, auto& b) { return a.chroma - b.chroma; };
    // Compares the gap between red and blue: going from R 120, B 100 to R 130, B 95 widens it from
    // 20 to 35 and counts as 15.
    const Check warmer = [](auto& a, auto& b) { return (b.r - b.b) - (a.r - a.b); };
    // Green is taken against the mean of red and blue, so a lift that is equal in all three
    // channels counts as nothing.
    const Check greener = [](auto& a, auto& b) {
        return b.g - (b.r + b.b) / 2 - (a.g - (a.r + a.b) / 2);
    };

    struct Case {
        const char* control;
        treatments::VideoAdjustments adjustments;
        Range range;
        Check moved;  // positive when the render moved the expected way
    };
    const Case cases[] = {
        {"exposure +50", with([](auto& a) { a.exposure = 50; }), all, lumaUp},
        {"exposure -50", with([](auto& a) { a.exposure = -50; }), all, lumaDown},
        {"brightness +30", with([](auto& a) { a.brightness = 30; }), all, lumaUp},
        {"contrast +50", with([](auto& a) { a.contrast = 50; }), all, spreadUp},
        {"saturation -80", with([](auto& a) { a.saturation = -80; }), all, chromaDown},
        {"midtones warmth +80", with([](auto& a) { a.midtonesWarmth = 80; }), mids, warmer},
        {"midtones tint -80", with([](auto& a) { a.midtonesTint = -80; }), mids, greener},
    };
    std::printf("%-24s %-8s %7s %7s %7s %7s  %s\n", "control", "range", "luma", "R", "G", "B",
                "moved");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // The cases share one output path, so the frame has to be grabbed before the next case
        // renders over it.
        ClipRenderRequest request = rampRequest(source, dir.filePath("graded.mp4"));
        request.colorAdjustments = c.adjustments;
        exportClip(request);
        const QImage graded = fx::grabFrame(request.outputPath, 0.5);
        ASSERT_FALSE(graded.isNull());
        // Both measurements select by the neutral frame, so their means cover the same pixels.
        const Stats before = measure(neutral, neutral, c.range.lo, c.range.hi);
        const Stats after = measure(graded, neutral, c.range.lo, c.range.hi);
        // Makes sure the range holds enough pixels for its means to count; with none, the stats
        // would be all zero.
        ASSERT_GT(before.count, 1000);
        const double moved = c.moved(before, after);
        std::printf("%-24s %3.0f-%-4.0f %+7.1f %+7.1f %+7.1f %+7.1f  %+.1f\n", c.control,
                    c.range.lo, c.range.hi, after.luma - before.luma, after.r - before.r,
                    after.g - before.g, after.b - before.b, moved);
        // The margin of 3 out of 255 keeps small encoding differences from passing as a move.
        EXPECT_GT(moved, 3.0) << "code values";
    }
}

namespace {

// RMS level in dB of the band around `hz` (two band-pass stages, so a tone
// far away is left out).
double bandRmsDb(const QString& path, double hz) {
    // The width is given as a Q of 6, centre frequency over bandwidth: about 73 Hz wide at 440 Hz
    // and 500 Hz at 3 kHz. Neither band comes near the other tone.
    const QString band = QStringLiteral("bandpass=f=%1:width_type=q:w=6").arg(hz);
    const QString log = media::runFFmpegCapturingOutput(
        {"test", {}},
        {"-nostats", "-i", path, "-vn", "-af",
         band + "," + band + ",astats=measure_overall=RMS_level:measure_perchannel=none", "-f",
         "null", "-"},
        false);
    // FFmpeg prints the level in its log, and digital silence shows as "-inf", which the pattern
    // has to accept too. The last match wins if there are several.
    const auto matches = QRegularExpression("RMS level dB: (-?[0-9.]+|-inf)").globalMatch(log);
    QString last;
    auto it = matches;
    while (it.hasNext()) last = it.next().captured(1);
    if (last.isEmpty()) {
        // Marks the test as failed without throwing; the 0 merely lets the remaining checks run.
        ADD_FAILURE() << "no RMS level in: " << log.right(400).toStdString();
        return 0;
    }
    // Silence becomes a finite −200 dB, so the callers can subtract levels without getting
    // infinities or NaN.
    return last == "-inf" ? -200.0 : last.toDouble();
}

}  // namespace

TEST(ClipAudioMix, VoiceOverMixesAtTheSetLevelsWithTheSoundtrackDucked) {
    QTemporaryDir dir;
    // The soundtrack is a 440 Hz tone; the voice-over a 3 kHz one, so each
    // can be measured in the mix on its own.
    const QString source = fx::makeVideo(
        dir.filePath("src.mp4"), {.seconds = 2.5, .width = 320, .height = 240, .toneHz = 440});
    QString error;
    const QString voice = dir.filePath("vo_clip.m4a");
    ASSERT_TRUE(fx::runFFmpeg({"-y", "-v", "error", "-f", "lavfi", "-i",
                               "sine=frequency=3000:sample_rate=44100:duration=1.2", "-af",
                               "volume=0.5", "-ac", "1", "-c:a", "aac", "-b:a", "128k", voice},
                              &error))
        << error.toStdString();

    ClipRenderRequest base;
    // The clip lasts 2 s, from 0.25 to 2.25, which is longer than the 1.2 s voice; the voice level
    // is corrected for that below.
    base.sourcePath = source;
    base.startTime = 0.25;
    base.endTime = 2.25;
    base.crop = {0.0, 0.0, 1.0, 1.0};
    base.settings.maxOutputShortEdge = 240;
    base.outputPath = dir.filePath("plain.mp4");
    exportClip(base);
    // The soundtrack is compared with a plain render, which went through the same export, while
    // the voice is compared with its own file.
    const double sourceDb = bandRmsDb(base.outputPath, 440);
    const double voiceDb = bandRmsDb(voice, 3000);

    using treatments::AudioAdjustments;
    struct Case {
        const char* name;
        AudioAdjustments mix;
        bool withVoice;
        double sourceChangeDb;  // expected level of the soundtrack against the plain render
        double voiceChangeDb;   // expected level of the voice against its file (voice cases)
    };
    // Half the amplitude is 20·log10(0.5) = −6.02 dB.
    AudioAdjustments half;
    half.volume = 0.5;
    AudioAdjustments noDuck;
    noDuck.duckOriginalWhenVoiceOver = false;
    noDuck.voiceOverGainDb = -6;
    // Ducking by 0.9 leaves a tenth of the soundtrack, −20 dB, and a voice at 1.5 rises by about
    // 3.5 dB. The second would fail if gains were capped at 1.
    AudioAdjustments strongDuck;
    strongDuck.duckAmount = 0.9;
    strongDuck.voiceOverVolume = 1.5;
    AudioAdjustments muted;
    muted.isMuted = true;
    // The default mix leaves 0.15 of the soundtrack, about −16.5 dB. The −200 of the muted case
    // marks silence and is not compared as a level.
    const Case cases[] = {
        {"volume 50 % without a voice-over", half, false, -6.02, 0},
        {"default mix ducks the soundtrack by 85 %", {}, true, 20 * std::log10(0.15), 0},
        {"ducking off, voice -6 dB", noDuck, true, 0, -6},
        {"duck 90 %, voice at 150 %", strongDuck, true, 20 * std::log10(0.1), 20 * std::log10(1.5)},
        {"muted soundtrack keeps the voice", muted, true, -200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRenderRequest request = base;
        request.outputPath = dir.filePath("mixed.mp4");
        request.audioAdjustments = c.mix;
        if (c.withVoice) request.voiceOverPath = voice;
        std::vector<QString> messages;
        exportClip(request, [&](const core::Progress& p) {
            if (!p.message.isEmpty()) messages.push_back(p.message);
        });
        // The scratch file must be gone once the export returns, since applyAudioMix leaves its
        // removal to the caller.
        EXPECT_FALSE(QFile::exists(audioMixScratchPath(request.outputPath)));
        EXPECT_NEAR(fx::probeDuration(request.outputPath), 2.0, 0.15);
        // The progress message shows which branch of applyAudioMix ran; a plan of kind none sends
        // no message.
        EXPECT_NE(std::find(messages.begin(), messages.end(),
                            c.withVoice ? QStringLiteral("Mixing voice over audio…")
                                        : QStringLiteral("Applying audio mix…")),
                  messages.end());
        const double sourceChange = bandRmsDb(request.outputPath, 440) - sourceDb;
        std::printf("%-44s soundtrack %+6.1f dB (want %+6.1f)", c.name, sourceChange,
                    c.sourceChangeDb);
        // An expected level below −100 dB means silence. Lossy encoding may leave a trace in the
        // band, so a drop of more than 40 dB is enough.
        if (c.sourceChangeDb < -100) {
            EXPECT_LT(sourceChange, -40);
        } else {
            EXPECT_NEAR(sourceChange, c.sourceChangeDb, 1.0);
        }
        if (c.withVoice) {
            // At an unchanged gain the raw difference comes out near −2.2 dB, which the correction
            // in the check brings back to 0.
            const double voiceChange = bandRmsDb(request.outputPath, 3000) - voiceDb;
            std::printf("  voice %+6.1f dB (want %+6.1f)", voiceChange, c.voiceChangeDb);
            // The voice is 1.2 s of a 2 s clip: its RMS over the clip is lower
            // by 10·log10(2 / 1.2).
            EXPECT_NEAR(voiceChange + 10 * std::log10(2.0 / 1.2), c.voiceChangeDb, 1.0);
        }
        std::printf("\n");
    }
}

// The steps build on one request, so their order matters: each expectation holds for the settings
// made up to that point.
TEST(ClipAudioMix, PlanFollowsTheMixAndTheVoiceOver) {
    ClipRenderRequest request;
    request.outputPath = "/exports/My Clip.mp4";
    EXPECT_EQ(audioMixScratchPath(request.outputPath), "/exports/temp_My Clip.mp4");
    EXPECT_EQ(planAudioMix(request, true).kind, AudioMixPlan::Kind::none);
    // A mix that is set but left at its defaults has to plan the same as no mix at all.
    request.audioAdjustments = treatments::AudioAdjustments{};
    EXPECT_EQ(planAudioMix(request, true).kind, AudioMixPlan::Kind::none);
    // 6 dB is a factor of 10^(6/20) = 1.995, so a cap at 1 would show in the gain below.
    request.audioAdjustments->gainDb = 6;
    EXPECT_EQ(planAudioMix(request, true).kind, AudioMixPlan::Kind::volume);
    EXPECT_NEAR(planAudioMix(request, true).sourceGain, 1.995, 1e-3);  // unclamped
    EXPECT_EQ(planAudioMix(request, false).kind, AudioMixPlan::Kind::none);
    // The file need not exist: planning looks just at the path, and its presence is checked when
    // the plan is applied.
    request.voiceOverPath = "/data/voiceovers/vo_1.m4a";
    const auto plan = planAudioMix(request, true);
    EXPECT_EQ(plan.kind, AudioMixPlan::Kind::voiceOver);
    // The set gain and the duck multiply: 1.995 × 0.15 is about 0.299.
    EXPECT_NEAR(plan.sourceGain, 1.995 * 0.15, 1e-3);
    EXPECT_EQ(planAudioMix(request, false).sourceGain, 0.0);
}

namespace {

// A generated microphone: `chunks` blocks of 100 ms of a 3 kHz tone at half
// scale, then silence from the device (nothing more delivered).
class GeneratedVoice : public treatments::AudioCapture {
public:
    // Blocks of 100 ms go out every 15 ms, so a take is delivered faster than real time. The timer
    // needs a running event loop; without one no sound arrives.
    explicit GeneratedVoice(int chunks) : left_(chunks) {
        timer_.setInterval(15);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // With 12 chunks, ticks 1 to 12 each send a block and bring the count down to 0; tick
            // 13 finds 0 and stops the timer.
            if (left_-- <= 0) return timer_.stop();
            // 4410 samples are 100 ms at 44.1 kHz, and each 16-bit mono sample takes two bytes.
            QByteArray chunk(4410 * 2, '\0');
            // n_ is not reset between blocks, so the tone runs on as one unbroken wave.
            for (int i = 0; i < 4410; ++i, ++n_) {
                const double v = 0.5 * std::sin(2 * M_PI * 3000.0 * n_ / 44100.0);
                qToLittleEndian<qint16>(qint16(std::lround(v * 32767)), chunk.data() + 2 * i);
            }
            emit pcm(chunk);
        });
    }
    bool start(QString*) override {
        timer_.start();
        return true;
    }
    void stop() override { timer_.stop(); }
    // Becomes true within the tick that sends the last block. The emit happens in that same tick,
    // so a waiter on the same thread sees it once the block is out.
    bool done() const { return left_ <= 0; }

private:
    int left_;
    long long n_ = 0;
    QTimer timer_;
};

class GeneratedInput : public treatments::AudioCaptureBackend {
public:
    // Points at the capture opened last without owning it; the caller of open holds the
    // unique_ptr. It is valid just as long as that owner keeps the capture.
    GeneratedVoice* last = nullptr;
    QList<treatments::MicrophoneInfo> microphones() override {
        return {{"generated", "Generated voice", false}};
    }
    std::unique_ptr<treatments::AudioCapture> open(const treatments::MicrophoneInfo&,
                                                   QString*) override {
        // Twelve blocks of 100 ms make the 1.2 s take the test expects.
        auto capture = std::make_unique<GeneratedVoice>(12);
        last = capture.get();
        return capture;
    }
};

}  // namespace

// End to end: a take recorded by the voice-over recorder from a generated
// input is mixed into the render at its level, over the ducked soundtrack.
TEST(ClipAudioMix, RecordedVoiceOverMixesWithDucking) {
    QTemporaryDir dir;
    // The recorder takes ownership on the next line; the raw pointer stays behind so the test can
    // watch the capture, and must not be deleted.
    auto* input = new GeneratedInput;
    treatments::VoiceOverService recorder{std::unique_ptr<treatments::AudioCaptureBackend>(input)};
    const QString take = *treatments::VoiceOverPaths::fileForClip("mix-test");
    recorder.startRecording(take);
    // qWaitFor runs the event loop that drives the generator's timer. The null check covers the
    // time before a capture has been opened, and the wait gives up after 10 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->last && input->last->done(); }, 10000));
    const auto saved = recorder.stopRecording();
    ASSERT_TRUE(saved.has_value());
    EXPECT_NEAR(fx::probeDuration(*saved), 1.2, 0.1);

    const QString source = fx::makeVideo(
        dir.filePath("src.mp4"), {.seconds = 2.5, .width = 320, .height = 240, .toneHz = 440});
    ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.25;
    request.endTime = 2.25;
    request.crop = {0.0, 0.0, 1.0, 1.0};
    request.settings.maxOutputShortEdge = 240;
    request.outputPath = dir.filePath("plain.mp4");
    exportClip(request);
    // Measured before the path and the mix change, as the same request is used again for the mixed
    // render.
    const double sourceDb = bandRmsDb(request.outputPath, 440);

    treatments::AudioAdjustments mix;  // ducking on at 85 %
    mix.voiceOverGainDb = -3;
    request.audioAdjustments = mix;
    request.voiceOverPath = *saved;
    request.outputPath = dir.filePath("mixed.mp4");
    exportClip(request);
    const double ducked = bandRmsDb(request.outputPath, 440) - sourceDb;
    // The mixed voice is compared with the saved take, so whatever recording did to its level
    // drops out. The last term, about 2.2 dB, makes up for the voice filling 1.2 s of the 2 s
    // clip.
    const double voice =
        bandRmsDb(request.outputPath, 3000) - bandRmsDb(*saved, 3000) + 10 * std::log10(2.0 / 1.2);
    std::printf("recorded take: soundtrack %+.1f dB (want %+.1f), voice %+.1f dB (want -3.0)\n",
                ducked, 20 * std::log10(0.15), voice);
    EXPECT_NEAR(ducked, 20 * std::log10(0.15), 1.0);
    EXPECT_NEAR(voice, -3.0, 1.0);
}
