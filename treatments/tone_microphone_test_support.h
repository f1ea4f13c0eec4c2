#pragma once

#include "treatments/audio_capture_backend.h"

#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <memory>

// A microphone for tests: it hums a 440 Hz tone, 100 ms of sound every 20 ms,
// so a take fills quickly and the input meter moves.
namespace vantorel::treatments::testsupport {

class ToneCapture : public AudioCapture {
public:
    ToneCapture() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QByteArray chunk(4410 * 2, '\0');
            for (int i = 0; i < 4410; ++i, ++sample_)
                qToLittleEndian<qint16>(
                    qint16(std::lround(8000 * std::sin(2 * M_PI * 440.0 * sample_ / 44100.0))),
                    chunk.data() + 2 * i);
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
    long long sample_ = 0;
};

class ToneBackend : public AudioCaptureBackend {
public:
    QList<MicrophoneInfo> microphones() override { return {{"tone", "Tone", true}}; }
    std::unique_ptr<AudioCapture> open(const MicrophoneInfo&, QString*) override {
        return std::make_unique<ToneCapture>();
    }
};

}  // namespace vantorel::treatments::testsupport
