/*
 * Decodes WAV files into float samples and turns them into the 16 kHz mono 16-bit form used for
 * speech, and writes that form back out. parseFormat walks the chunks once and records where the
 * samples start and how many whole frames there are; WavReader relies on those numbers for all its
 * seeking and reading. readSpeechSamples chains the steps: read blocks, mix to mono, resample,
 * then round to 16 bits. Mixing comes before resampling because the resampler treats its input as
 * a single channel. Failures surface as SpeechAudioError.
 */
#include "platform/speech_engine_audio.h"

#include "core/atomic_file.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vantorel::platform {

namespace {

// Goes through unsigned char because plain char may be signed, and a byte such as 0xFF would then
// spread ones over the higher bits.
quint32 le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

quint16 le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | (u[1] << 8));
}

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw SpeechAudioError(
        QStringLiteral("Could not read audio file %1: %2").arg(QFileInfo(path).fileName(), why));
}

// Expects the file positioned at its start. Returns only formats that WavReader::read can decode,
// with a positive rate, channel count and frame size.
WavFormat parseFormat(QFile& file, const QString& path) {
    const qint64 fileSize = file.size();
    char header[12];
    if (file.read(header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        fail(path, QStringLiteral("not a WAV file"));

    WavFormat format;
    bool haveFormat = false;
    qint64 offset = 12;
    while (offset + 8 <= fileSize) {
        char chunk[8];
        file.seek(offset);
        if (file.read(chunk, 8) != 8) break;
        const quint32 size = le32(chunk + 4);
        const qint64 dataStart = offset + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) fail(path, QStringLiteral("damaged format chunk"));
            // Forty bytes cover the extensible layout. Anything longer can stay unread, since each
            // pass of the loop seeks to its chunk by offset.
            const QByteArray fmt = file.read(std::min<qint64>(size, 40));
            if (fmt.size() < 16) fail(path, QStringLiteral("damaged format chunk"));
            quint16 tag = le16(fmt.constData());
            // 0xFFFE marks the extensible layout, where the real format code is in the first two
            // bytes of the subformat field at offset 24.
            if (tag == 0xFFFE && fmt.size() >= 26) tag = le16(fmt.constData() + 24);
            format.channels = le16(fmt.constData() + 2);
            format.sampleRate = static_cast<int>(le32(fmt.constData() + 4));
            format.bitsPerSample = le16(fmt.constData() + 14);
            format.isFloat = tag == 3;
            if (tag != 1 && tag != 3)
                fail(path, QStringLiteral("compressed audio is not supported"));
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The frame size comes from the format chunk, so the data length can't be turned into
            // frames before that chunk has been seen.
            if (!haveFormat) fail(path, QStringLiteral("data before format"));
            // Streamed WAVs may announce a wrong size; trust the file instead.
            const qint64 available = fileSize - dataStart;
            // Zero and 0xFFFFFFFF are what a writer leaves when it did not know the length, so the
            // data is taken to run to the end of the file.
            const qint64 announced = size == 0xFFFFFFFFu || size == 0 ? available : size;
            const qint64 bytes = std::min(available, announced);
            const int frameBytes = format.channels * (format.bitsPerSample / 8);
            // Fewer than 8 bits per sample, or no channels, gives a frame size of 0, which must
            // not reach the division below.
            if (frameBytes <= 0) fail(path, QStringLiteral("invalid format"));
            format.dataOffset = dataStart;
            // Integer division drops a partial last frame: 1003 bytes of 16-bit stereo make 250
            // frames, with 3 bytes left over.
            format.frameCount = bytes / frameBytes;
            break;
        }
        // Chunks are padded to an even length and the padding is not counted in the size, so a
        // 5-byte chunk is followed by one extra byte.
        offset = dataStart + size + (size & 1);
    }
    // An offset of 0 means no data chunk was found, since a real one starts after the 12-byte file
    // header.
    if (!haveFormat || format.dataOffset == 0) fail(path, QStringLiteral("no audio data"));
    if (format.sampleRate <= 0 || format.channels <= 0)
        fail(path, QStringLiteral("invalid format"));
    const int bits = format.bitsPerSample;
    const bool supported =
        format.isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!supported) fail(path, QStringLiteral("unsupported sample size"));
    return format;
}

}  // namespace

WavFormat readWavFormat(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(path, file.errorString());
    return parseFormat(file, path);
}

WavReader::WavReader(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::ReadOnly)) fail(path, file_.errorString());
    format_ = parseFormat(file_, path);
    seek(0);
}

WavReader::~WavReader() = default;

// Out-of-range frames are clamped to the start or end; at the end, the next read returns 0. The
// file offset and position_ are set together so that both name the same frame.
void WavReader::seek(qint64 frame) {
    position_ = std::clamp<qint64>(frame, 0, format_.frameCount);
    const qint64 frameBytes = format_.channels * (format_.bitsPerSample / 8);
    file_.seek(format_.dataOffset + position_ * frameBytes);
}

qint64 WavReader::read(qint64 frames, std::vector<float>& out) {
    out.clear();
    // Stops at the last frame of the data chunk, so chunks stored after it are never decoded as
    // sound.
    const qint64 wanted = std::min(frames, format_.frameCount - position_);
    if (wanted <= 0) return 0;
    const int sampleBytes = format_.bitsPerSample / 8;
    const qint64 frameBytes = format_.channels * sampleBytes;
    bytes_.resize(static_cast<size_t>(wanted * frameBytes));
    const qint64 got = file_.read(bytes_.data(), wanted * frameBytes);
    if (got < 0)
        throw SpeechAudioError(QStringLiteral("Could not read audio: %1").arg(file_.errorString()));
    // The file may yield less than was asked for; only whole frames that arrived are decoded and
    // counted in position_.
    const qint64 n = got / frameBytes;
    out.resize(static_cast<size_t>(n * format_.channels));
    const char* p = bytes_.data();
    for (size_t i = 0; i < out.size(); ++i, p += sampleBytes) {
        switch (format_.bitsPerSample) {
            case 8:
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1.0 and 255
                // becomes about 0.992.
                out[i] = (static_cast<unsigned char>(*p) - 128) / 128.0F;
                break;
            case 16:
                out[i] = static_cast<qint16>(le16(p)) / 32768.0F;
                break;
            case 24: {
                const auto* u = reinterpret_cast<const unsigned char*>(p);
                qint32 v = qint32(u[0]) | (qint32(u[1]) << 8) | (qint32(u[2]) << 16);
                // Bit 23 is the sign; copying it into the top byte makes 0xFFFFFF come out as -1
                // rather than 16777215.
                if (v & 0x800000) v |= ~0xFFFFFF;
                out[i] = v / 8388608.0F;
                break;
            }
            default:
                if (format_.isFloat) {
                    const quint32 bits = le32(p);
                    float f;
                    // Copying the bytes reinterprets the bit pattern as a float without breaking
                    // the aliasing rules.
                    std::memcpy(&f, &bits, sizeof f);
                    out[i] = f;
                } else {
                    out[i] = static_cast<float>(static_cast<qint32>(le32(p)) / 2147483648.0);
                }
        }
    }
    position_ += n;
    return n;
}

std::vector<float> mixToMono(const std::vector<float>& interleaved, int channels) {
    if (channels <= 1) return interleaved;
    std::vector<float> mono(interleaved.size() / static_cast<size_t>(channels));
    for (size_t f = 0; f < mono.size(); ++f) {
        float sum = 0.0F;
        for (int c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
        mono[f] = sum / static_cast<float>(channels);
    }
    return mono;
}

// Equal rates, empty input or a rate of zero or less return the samples unchanged. Otherwise the
// output has floor(size * toRate / fromRate) samples, give or take rounding in the ratio.
std::vector<float> resampleMono(const std::vector<float>& samples, int fromRate, int toRate) {
    if (fromRate == toRate || samples.empty() || fromRate <= 0 || toRate <= 0) return samples;
    std::vector<float> source = samples;
    if (toRate < fromRate) {
        // Low-pass below the new Nyquist frequency (Hann-windowed sinc) so the
        // dropped band does not fold back into speech frequencies.
        constexpr int kHalf = 24;
        // From 48000 to 16000 this is 0.15 cycles per sample, or 7200 Hz, which leaves room below
        // the new limit of 8000 Hz for the filter's gradual roll-off.
        const double cutoff = 0.45 * toRate / fromRate;  // cycles per input sample
        std::vector<double> taps(2 * kHalf + 1);
        double sum = 0.0;
        for (int k = -kHalf; k <= kHalf; ++k) {
            const double x = 2.0 * M_PI * cutoff * k;
            const double sinc = k == 0 ? 1.0 : std::sin(x) / x;
            // Dividing by kHalf + 1 keeps the outermost taps slightly above zero, so all 49
            // contribute.
            const double window = 0.5 + 0.5 * std::cos(M_PI * k / (kHalf + 1));
            taps[k + kHalf] = 2.0 * cutoff * sinc * window;
            sum += taps[k + kHalf];
        }
        // Scaling the taps to a sum of 1 keeps the signal's level: a constant input comes out
        // unchanged.
        for (double& t : taps) t /= sum;
        const auto n = static_cast<std::ptrdiff_t>(samples.size());
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            double acc = 0.0;
            for (int k = -kHalf; k <= kHalf; ++k) {
                // Past either end the nearest edge sample is repeated, which avoids a fade towards
                // silence there. Input is read from samples and written to source, so filtered
                // values never feed back into the sum.
                const std::ptrdiff_t j = std::clamp<std::ptrdiff_t>(i + k, 0, n - 1);
                acc += taps[k + kHalf] * samples[static_cast<size_t>(j)];
            }
            source[static_cast<size_t>(i)] = static_cast<float>(acc);
        }
    }
    const double ratio = static_cast<double>(fromRate) / toRate;
    const size_t count = static_cast<size_t>(std::floor(samples.size() / ratio));
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) {
        // At 44100 to 16000 the ratio is 2.75625, so output sample 1 lies at 2.75625 and blends
        // about 24% of input 2 with 76% of input 3.
        const double pos = i * ratio;
        const size_t k = static_cast<size_t>(pos);
        const double frac = pos - static_cast<double>(k);
        const float a = source[std::min(k, source.size() - 1)];
        const float b = source[std::min(k + 1, source.size() - 1)];
        out[i] = static_cast<float>(a + (b - a) * frac);
    }
    return out;
}

std::int16_t toPcm16(float sample) {
    const float scaled = std::round(sample * 32768.0F);
    // Full scale 1.0 scales to 32768, one more than 16 bits can hold, so it is limited to 32767;
    // -1.0 fits exactly as -32768.
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0F, 32767.0F));
}

// Holds the whole recording in memory. A file already in speech format comes back with its exact
// values, because dividing and multiplying by 32768 loses nothing for 16-bit samples.
std::vector<std::int16_t> readSpeechSamples(const QString& path) {
    WavReader reader(path);
    const WavFormat& format = reader.format();
    std::vector<float> all;
    all.reserve(static_cast<size_t>(format.frameCount * format.channels));
    std::vector<float> block;
    while (reader.read(1 << 16, block) > 0) all.insert(all.end(), block.begin(), block.end());
    std::vector<float> mono = mixToMono(all, format.channels);
    all = {};
    mono = resampleMono(mono, format.sampleRate, kSpeechSampleRate);
    std::vector<std::int16_t> pcm(mono.size());
    std::transform(mono.begin(), mono.end(), pcm.begin(), toPcm16);
    return pcm;
}

void writeSpeechWav(const QString& path, const std::int16_t* samples, std::size_t count) {
    const quint32 dataBytes = static_cast<quint32>(count * 2);
    QByteArray header;
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) header.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](quint16 v) {
        header.append(static_cast<char>(v & 0xFF));
        header.append(static_cast<char>(v >> 8));
    };
    header.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. One
    // second of speech has 32000 data bytes and stores 32036 here.
    put32(36 + dataBytes);
    header.append("WAVEfmt ");
    put32(16);
    // Format code 1 is integer PCM; the next 1 is the channel count.
    put16(1);
    put16(1);
    put32(kSpeechSampleRate);
    // Bytes per second, then bytes per frame: one channel of two bytes gives 32000 and 2.
    put32(kSpeechSampleRate * 2);
    put16(2);
    put16(16);
    header.append("data");
    put32(dataBytes);
    // Samples are written little-endian, which is the host order here.
    static_assert(std::endian::native == std::endian::little);
    const auto written = core::AtomicFile::write(
        path, {QByteArrayView(header), QByteArrayView(reinterpret_cast<const char*>(samples),
                                                      static_cast<qsizetype>(dataBytes))});
    if (!written)
        throw SpeechAudioError(QStringLiteral("Could not write audio file %1: %2")
                                   .arg(QFileInfo(path).fileName(), written.reason));
}

}  // namespace vantorel::platform
