#include "media/sound_read.h"

#include "core/number_format.h"
#include "media/ffmpeg_arguments.h"
#include "media/held_picture.h"

#include <algorithm>
#include <cmath>

namespace vantorel::media {

namespace {

// Sound left at the read's start below this is its encoder's last block, no
// sound to keep: what little a read of it gives would be all the read gives.
constexpr double kSoundSliver = 0.05;

// Silence shorter than this is none (atrim takes a duration of 0 as no limit).
constexpr double kShortestSilence = 0.001;

constexpr int kDefaultSampleRate = 48000;

}  // namespace

SoundRead planSoundRead(const MediaInfo& info, double start, double seconds) {
    SoundRead plan;
    if (!info.hasAudio || !std::isfinite(start) || !std::isfinite(seconds)) return plan;
    const double soundEnd = info.soundSeconds();
    if (!(soundEnd > 0.0) || soundEnd > std::max(start, 0.0) + kSoundSliver) return plan;
    plan.silent = true;
    const double sourceLeft = heldSourceEnd(info) - std::max(start, 0.0);
    plan.seconds = std::max(std::min(seconds, sourceLeft), kShortestSilence);
    plan.sampleRate = info.audioSampleRate > 0 ? info.audioSampleRate : kDefaultSampleRate;
    plan.channels = info.audioChannels == 1 ? 1 : 2;
    return plan;
}

QString soundReadFilters(const SoundRead& plan, int input) {
    if (!plan.silent) return soundTrackInput(input) + seekedSoundFilters();
    return QStringLiteral("anullsrc=r=%1:cl=%2,atrim=duration=%3")
        .arg(plan.sampleRate)
        .arg(plan.channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"))
        .arg(core::fixed(plan.seconds, 6));
}

}  // namespace vantorel::media
