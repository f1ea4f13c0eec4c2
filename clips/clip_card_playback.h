#pragma once

#include <QtGlobal>

namespace vantorel::clips {

// The stretch of a file a card plays inline, in player milliseconds: the
// clip's range, or the whole file (a rendered montage) once its length is
// known. Maps the seek line's share of the width to a position and back.
struct CardPlaybackRange {
    qint64 startMs = 0;
    qint64 endMs = -1;  // -1: to the end of the file

    // The end to use with a file of `durationMs` (0 while still unknown).
    qint64 effectiveEnd(qint64 durationMs) const;
    // Share of the range played at `positionMs`, 0…1; 0 while the end is unknown.
    double fractionAt(qint64 positionMs, qint64 durationMs) const;
    // Where a seek to `fraction` (clamped to 0…1) lands, inside the range.
    qint64 positionFor(double fraction, qint64 durationMs) const;
    // True once playback ran past the range and should loop to its start.
    bool isPastEnd(qint64 positionMs, qint64 durationMs) const;
};

}  // namespace vantorel::clips
