#include "clips/clip_card_playback.h"

#include <algorithm>
#include <cmath>

namespace vantorel::clips {

qint64 CardPlaybackRange::effectiveEnd(qint64 durationMs) const {
    if (endMs >= 0) return durationMs > 0 ? std::min(endMs, durationMs) : endMs;
    return durationMs > 0 ? durationMs : -1;
}

double CardPlaybackRange::fractionAt(qint64 positionMs, qint64 durationMs) const {
    const qint64 end = effectiveEnd(durationMs);
    if (end <= startMs) return 0.0;
    return std::clamp(double(positionMs - startMs) / double(end - startMs), 0.0, 1.0);
}

qint64 CardPlaybackRange::positionFor(double fraction, qint64 durationMs) const {
    const qint64 end = effectiveEnd(durationMs);
    if (end <= startMs || !std::isfinite(fraction)) return startMs;
    const double share = std::clamp(fraction, 0.0, 1.0);
    // Never land exactly on the end: that would loop straight back to the start.
    const qint64 last = std::max(startMs, end - 1);
    return std::min(last, startMs + qint64(std::llround(share * double(end - startMs))));
}

bool CardPlaybackRange::isPastEnd(qint64 positionMs, qint64 durationMs) const {
    if (endMs < 0) return false;  // a whole file loops at its end of media
    return positionMs >= effectiveEnd(durationMs);
}

}  // namespace vantorel::clips
