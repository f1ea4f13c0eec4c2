#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The one place that turns "which codec, how good" into encoder arguments.
// Software encoders (libx264, libx265 with CRF and a preset) by default; the
// VAAPI hardware encoders when a render device is present and a test encode on
// it works. HEVC in MP4 is tagged "hvc1" so players recognise it.
namespace vantorel::media {

enum class VideoCodec { h264, h265 };

// What the encode is for: the three export qualities, the constant-frame-rate
// master (kept close to the source) and the editing proxy (fixed bit rate).
enum class EncodePurpose { high, medium, low, master, proxy };

struct EncoderProfile {
    QString encoder;  // "libx264", "libx265", "h264_vaapi", "hevc_vaapi"
    bool hardware = false;
    QStringList deviceArguments;  // global options, placed before the first "-i"
    QString uploadFilter;         // appended to the video chain before encoding; empty in software
    QStringList codecArguments;   // "-c:v" and its rate-control options
};

// The libx264 preset of a master encoded in software ("ultrafast"): the
// fastest whose exported clips look as good as those of "veryfast", the
// preset of every other encode (measured with bench/master_bench).
QString masterSoftwarePreset();

// Chooses the encoder. With `allowHardware` false (or no working device) the
// software encoder is used.
EncoderProfile encoderProfile(VideoCodec codec, EncodePurpose purpose, bool allowHardware = true);

// Software-only profile, for callers that need identical output everywhere
// (tests, benchmarks comparing against a bare ffmpeg run).
EncoderProfile softwareEncoderProfile(VideoCodec codec, EncodePurpose purpose);

// The VAAPI render device that passed a test encode for `codec`, if any.
// Probed once per process; VANTOREL_DISABLE_HW_ENCODE=1 turns hardware off.
std::optional<QString> workingVaapiDevice(VideoCodec codec);

// Adds the upload step of a hardware profile to a filter graph: appends one
// chain reading `label` and returns the label to map. Software profiles
// return `label` unchanged.
QString appendUploadChain(const EncoderProfile& profile, QStringList& chains, const QString& label);

}  // namespace vantorel::media
