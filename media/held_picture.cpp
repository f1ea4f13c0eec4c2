#include "media/held_picture.h"

#include "core/number_format.h"
#include "media/ffmpeg_arguments.h"

#include <algorithm>
#include <cmath>

namespace vantorel::media {

namespace {

// The source rates a held picture keeps; outside them it is repeated at 30.
constexpr double kSlowestKeptRate = 10.0;
constexpr double kFastestKeptRate = 120.0;
constexpr double kDefaultRate = 30.0;

// A seek this close to the file's start is none.
constexpr double kNoSeek = 0.0005;

// Sound this much longer than the picture, or less, is the sound encoder's
// padding of its last block (an export's sound mixed again can end 0.1 s
// past its picture), no sound running on: the picture is not held for it.
// The export's length check allows its sound as much again.
constexpr double kSoundPadding = 0.25;

// Each tick takes the frame that starts within it, else the one still on
// show: a moving picture keeps the frames an exact seek would begin with, a
// slide or a pause fills every tick until the next frame. The last frame is
// held for the plan's hold.
QString heldTicks(const HeldPicture& plan) {
    QString filters =
        QStringLiteral("fps=") + pictureRateText(plan.rate) + QStringLiteral(":round=down");
    if (plan.holdSeconds > 0.0) {
        filters += QStringLiteral(",tpad=stop_mode=clone:stop_duration=") +
                   core::fixed(plan.holdSeconds, 6);
    }
    return filters;
}

}  // namespace

double heldSourceEnd(const MediaInfo& info) {
    const double picture = info.hasVideo ? info.pictureSeconds() : 0.0;
    const double sound = info.hasAudio ? info.soundSeconds() : 0.0;
    const double longest = std::max(sound, info.duration);
    if (picture > 0.0 && longest <= picture + kSoundPadding) return picture;
    return std::max({picture, longest, 0.0});
}

double heldPictureRate(const MediaInfo& info, double exportRate) {
    if (std::isfinite(exportRate) && exportRate > 0.0) return exportRate;
    if (info.frameRate >= kSlowestKeptRate && info.frameRate <= kFastestKeptRate)
        return info.frameRate;
    return kDefaultRate;
}

HeldPicture planHeldPicture(const MediaInfo& info, double end, double exportRate) {
    HeldPicture plan;
    plan.rate = heldPictureRate(info, exportRate);
    const double picture = info.pictureSeconds();
    const double source = heldSourceEnd(info);
    const double until = end > 0.0 && std::isfinite(end) ? std::min(end, source) : source;
    if (picture > 0.0 && until > picture) plan.holdSeconds = until - picture;
    return plan;
}

QStringList heldPictureSeek(double start) {
    if (!(start > kNoSeek) || !std::isfinite(start)) return {};
    return {QStringLiteral("-noaccurate_seek"), QStringLiteral("-ss"),
            formatFFmpegTimestamp(start)};
}

QString heldPictureFilters(const HeldPicture& plan) {
    return heldTicks(plan) + QStringLiteral(",trim=start=0,setpts=PTS-STARTPTS");
}

QString seekedSoundFilters() {
    return QStringLiteral("atrim=start=0,asetpts=PTS-STARTPTS");
}

QString pictureRateText(double rate) {
    if (!std::isfinite(rate) || rate <= 0.0) return QStringLiteral("30");
    const double rounded = std::round(rate);
    if (std::abs(rate - rounded) < 1e-6) return QString::number(static_cast<qint64>(rounded));
    const double ntsc = std::round(rate * 1.001);
    if (std::abs(rate - ntsc * 1000.0 / 1001.0) < 1e-4)
        return QStringLiteral("%1/1001").arg(static_cast<qint64>(ntsc) * 1000);
    return core::shortest(rate);
}

QString heldFramesFilters(const HeldPicture& plan, int frames) {
    return heldPictureFilters(plan) + QStringLiteral(",trim=end_frame=%1").arg(std::max(frames, 1));
}

QString heldWholePictureFilters(const HeldPicture& plan, double end) {
    QString filters = heldTicks(plan);
    if (std::isfinite(end) && end > 0.0)
        filters += QStringLiteral(",trim=end=") + core::fixed(end, 6);
    return filters;
}

}  // namespace vantorel::media
