/*
 * Checks the classifier at three levels: whole sounds generated through ffmpeg, the layout of the
 * windows, and the rules fed with hand-written features. A separate test pins the scale and bin
 * position of the FFT. The sound cases judge the label that wins the most windows, so a single odd
 * window at an edge does not fail them, and they print each window's features on failure.
 */
#include "platform/sound_classifier.h"

#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <map>

using namespace vantorel::platform;

namespace {

// decode() resamples to this rate and the classifiers are built with it; the two must agree or
// times and frequencies come out scaled.
constexpr int kRate = 16000;

// Mono float samples at 16 kHz from an ffmpeg lavfi source or a file.
std::vector<float> decode(const QStringList& input) {
    // The raw file lives in a temporary directory that is removed on return, so the samples have
    // to be copied out first.
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("out.f32"));
    QStringList args{QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                     QStringLiteral("-loglevel"), QStringLiteral("error")};
    args << input << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-ar")
         << QString::number(kRate) << QStringLiteral("-f") << QStringLiteral("f32le") << raw;
    QString error;
    if (!vantorel::testing::runFFmpeg(args, &error)) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    QFile file(raw);
    // This path records no failure itself; the caller notices it by the empty result.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // The integer division drops an incomplete trailing sample. The copy below takes the bytes as
    // they are, which relies on a little-endian host to match f32le.
    std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

std::vector<float> lavfi(const QString& source) {
    return decode({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source});
}

// The label most windows put on top.
QString dominantLabel(const std::vector<SoundWindowResult>& windows, std::string* details) {
    // Windows without any label vote as "-", so they can outvote a real label instead of being
    // ignored. Details are appended for each window, and the pointer must not be null.
    std::map<QString, int> votes;
    for (const auto& w : windows) {
        const QString top =
            w.classifications.empty() ? QStringLiteral("-") : w.classifications.front().identifier;
        ++votes[top];
        const auto& f = w.features;
        *details += QStringLiteral(
                        "t=%1 top=%2 (%3) db=%4 env=%5 quiet=%6 flat=%7 cent=%8 harm=%9 voiced=%10 "
                        "spread=%11 onsets=%12 low=%13 high=%14\n")
                        .arg(w.start)
                        .arg(top)
                        .arg(w.classifications.empty() ? 0.0 : w.classifications.front().confidence,
                             0, 'f', 2)
                        .arg(f.levelDb, 0, 'f', 1)
                        .arg(f.envelopeVariation, 0, 'f', 2)
                        .arg(f.quietShare, 0, 'f', 2)
                        .arg(f.flatness, 0, 'f', 3)
                        .arg(f.centroidHz, 0, 'f', 0)
                        .arg(f.harmonicity, 0, 'f', 2)
                        .arg(f.voicedShare, 0, 'f', 2)
                        .arg(f.pitchSpread, 0, 'f', 1)
                        .arg(f.onsetRate, 0, 'f', 1)
                        .arg(f.lowShare, 0, 'f', 2)
                        .arg(f.highShare, 0, 'f', 2)
                        .toStdString();
    }
    QString best;
    int most = 0;
    for (const auto& [label, count] : votes) {
        // The map iterates in label order and the comparison is strict, so a tie goes to the label
        // that sorts first. With no windows the result is an empty string, which no case accepts.
        if (count > most) {
            best = label;
            most = count;
        }
    }
    return best;
}

}  // namespace

TEST(SoundClassifier, LabelsGeneratedSounds) {
    // accepted lists several labels where neighbouring rules differ mainly by spectral centroid,
    // as click and tap do.
    struct Case {
        const char* name;
        std::vector<float> samples;
        QStringList accepted;
    };
    // Must outlive the case list below, because the speech file is decoded while that list is
    // being built.
    QTemporaryDir dir;
    const QString speech = vantorel::testing::makeSpeech(
        dir.filePath(QStringLiteral("speech.wav")),
        QStringLiteral(
            "The quick brown fox jumps over the lazy dog. We measured every sample twice, then "
            "wrote the numbers down before lunch."));
    // Each source aims at one rule. The clicks last 2 ms and come four times a second, the rate at
    // which the percussive onset ramp is full. The thumps are 80 Hz bursts twice a second, below
    // the 250 Hz edge of the low band. The escaped commas keep ffmpeg from reading them as filter
    // separators.
    const std::vector<Case> cases{
        {"tone",
         lavfi(QStringLiteral("sine=frequency=440:sample_rate=16000:duration=4")),
         {"music"}},
        {"chord",
         lavfi(QStringLiteral(
             "aevalsrc=exprs=0.2*sin(2*PI*261.63*t)+0.2*sin(2*PI*329.63*t)+0.2*sin(2*PI*392*t):"
             "s=16000:d=4")),
         {"music"}},
        {"clicks",
         lavfi(QStringLiteral("aevalsrc=exprs=if(lt(mod(t\\,0.25)\\,0.002)\\,0.9*sin(2*PI*3000*t)"
                              "\\,0):s=16000:d=4")),
         {"click", "tap"}},
        {"thumps",
         lavfi(QStringLiteral(
             "aevalsrc=exprs=if(lt(mod(t\\,0.5)\\,0.04)\\,0.9*sin(2*PI*80*t)\\,0):s=16000:d=4")),
         {"thump_thud"}},
        {"noise bursts",
         lavfi(QStringLiteral(
             "aevalsrc=exprs=if(lt(mod(t\\,0.5)\\,0.15)\\,0.5*(2*random(0)-1)\\,0):s=16000:d=4")),
         {"crumpling_crinkling", "tearing", "crushing"}},
        {"silence", lavfi(QStringLiteral("anullsrc=r=16000:cl=mono:d=4")), {"silence"}},
        {"speech", decode({QStringLiteral("-i"), speech}), {"speech"}},
    };
    const SoundClassifier classifier(kRate);
    for (const auto& c : cases) {
        // An empty decode would otherwise show up only as a wrong label.
        ASSERT_FALSE(c.samples.empty()) << c.name;
        std::string details;
        const QString label = dominantLabel(classifier.classify(c.samples), &details);
        EXPECT_TRUE(c.accepted.contains(label)) << c.name << " → " << label.toStdString() << "\n"
                                                << details;
    }
}

TEST(SoundClassifier, WindowsCoverTheInputAndLabelsAreKnown) {
    const SoundClassifier classifier(kRate);
    // 41600 zero samples. The window at 2.0 s has 9600 of them, above the 8000 needed to be kept,
    // and reaches the end, so none starts at 2.5 s.
    const std::vector<float> samples(std::size_t(kRate * 2.6), 0.0f);
    const auto windows = classifier.classify(samples);
    // 1 s windows every 0.5 s: starts 0, 0.5, 1, 1.5 (full), 2.0 (0.6 s, kept).
    ASSERT_EQ(windows.size(), 5u);
    EXPECT_DOUBLE_EQ(windows.back().start, 2.0);
    EXPECT_NEAR(windows.back().duration, 0.6, 1e-9);
    for (const auto& w : windows) {
        for (const auto& c : w.classifications)
            EXPECT_TRUE(SoundClassifier::knownLabels().contains(c.identifier));
    }
    EXPECT_TRUE(classifier.classify({}).empty());
}

TEST(SoundClassifier, RulesOnFeatureTables) {
    // 20 dB below the silence boundary is where that rule reaches its full 0.99, and it returns
    // before any other label is scored.
    SoundFeatures quiet;
    quiet.levelDb = -70;
    EXPECT_EQ(SoundClassifier::classifyFeatures(quiet).front().identifier,
              QStringLiteral("silence"));

    // Flatness 0.01 and harmonicity 0.95 both make tonal 1, and the default envelope variation of
    // 0 makes steady 1, so music scores 0.95.
    SoundFeatures tone;
    tone.levelDb = -12;
    tone.harmonicity = 0.95;
    tone.flatness = 0.01;
    tone.voicedShare = 1.0;
    tone.centroidHz = 440;
    EXPECT_EQ(SoundClassifier::classifyFeatures(tone).front().identifier, QStringLiteral("music"));

    SoundFeatures talk = tone;
    // Variation 0.8 turns steady to 0 and modulated to 1, which removes music although the
    // harmonicity copied from tone stays high. With voiced at 1 and noisy at 0, speech scores
    // 0.95.
    talk.envelopeVariation = 0.8;
    talk.voicedShare = 0.55;
    talk.flatness = 0.05;
    talk.centroidHz = 900;
    EXPECT_EQ(SoundClassifier::classifyFeatures(talk).front().identifier, QStringLiteral("speech"));
}

TEST(RealFftTest, PowerOfASineSitsInItsBin) {
    // Exactly 32 cycles fit in the 1024 samples, so no window is needed and nothing leaks into
    // other bins beyond rounding.
    RealFft fft(1024);
    ASSERT_TRUE(fft.isValid());
    std::vector<float> input(1024);
    for (int i = 0; i < 1024; ++i)
        input[std::size_t(i)] = float(std::sin(2.0 * M_PI * 32.0 * i / 1024.0));
    std::vector<double> power;
    fft.power(input.data(), power);
    ASSERT_EQ(power.size(), 513u);
    // A unit sine on a bin has magnitude N / 2 = 512 in an unscaled transform, so the squared
    // value is 262144. Scaling the output of power() would break this.
    EXPECT_NEAR(power[32], 512.0 * 512.0, 1.0);
    EXPECT_LT(power[31], 1e-6);
    // Odd sizes are refused at construction and leave the object invalid.
    EXPECT_FALSE(RealFft(7).isValid());
}
