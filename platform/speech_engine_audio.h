#pragma once

#include "core/error.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Reading and writing the PCM WAV files the speech layer works on. Speech
// audio is 16 kHz mono 16-bit; other PCM WAVs (8/16/24/32-bit integer or
// 32-bit float, any rate and channel count) can be read and converted.
namespace vantorel::platform {

// Raised for a file that is missing, unreadable or not a PCM WAV.
class SpeechAudioError : public core::Error {
public:
    using Error::Error;
};

inline constexpr int kSpeechSampleRate = 16000;

struct WavFormat {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    qint64 frameCount = 0;  // frames in the data chunk
    qint64 dataOffset = 0;  // byte offset of the first sample

    bool isSpeechFormat() const {
        return sampleRate == kSpeechSampleRate && channels == 1 && bitsPerSample == 16 && !isFloat;
    }
    double durationSeconds() const {
        return sampleRate > 0 ? static_cast<double>(frameCount) / sampleRate : 0.0;
    }
};

// Reads a WAV file's format from its RIFF chunks. Throws SpeechAudioError.
WavFormat readWavFormat(const QString& path);

// Streams the frames of a PCM WAV as floats (full scale 1.0), several channels
// interleaved. Throws SpeechAudioError when the file cannot be opened or is
// not a PCM WAV.
class WavReader {
public:
    explicit WavReader(const QString& path);
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    const WavFormat& format() const { return format_; }
    qint64 position() const { return position_; }
    void seek(qint64 frame);
    // Reads up to `frames` frames, appending channels * n floats to `out`
    // (cleared first); returns n, 0 at the end. Throws on a read error.
    qint64 read(qint64 frames, std::vector<float>& out);

private:
    QFile file_;
    WavFormat format_;
    qint64 position_ = 0;
    std::vector<char> bytes_;
};

// The whole file as 16 kHz mono 16-bit samples, converting rate and channels
// when the file is in another PCM format. Throws SpeechAudioError.
std::vector<std::int16_t> readSpeechSamples(const QString& path);

// Mixes interleaved frames down to mono (mean of channels).
std::vector<float> mixToMono(const std::vector<float>& interleaved, int channels);
// Rate conversion of a mono signal: a windowed-sinc low-pass before
// downsampling, then linear interpolation.
std::vector<float> resampleMono(const std::vector<float>& samples, int fromRate, int toRate);
std::int16_t toPcm16(float sample);

// Writes 16 kHz mono 16-bit samples as a WAV file, replacing an existing one.
// Throws SpeechAudioError when the file cannot be written.
void writeSpeechWav(const QString& path, const std::int16_t* samples, std::size_t count);
inline void writeSpeechWav(const QString& path, const std::vector<std::int16_t>& samples) {
    writeSpeechWav(path, samples.data(), samples.size());
}

}  // namespace vantorel::platform
