#pragma once

#include "media/media_probes.h"

#include <QString>

// How every export reads a stretch of a source's sound from its seek point
// (media/held_picture.h): a clip and its cut plan, a post's render and a
// montage's segments. Where the source's sound has ended before the stretch
// begins (a clip after the talk, over the rest of the picture), the read is
// silence as long as the stretch lasts in the source, not the source's sound
// track: a sound read that gives nothing would leave the clip without a
// sound track, and in Matroska and WebM it costs the picture its last frame.
namespace vantorel::media {

struct SoundRead {
    bool silent = false;   // silence in place of the source's sound
    double seconds = 0.0;  // how long the silence lasts
    int sampleRate = 0;    // the source's sound's own, so joins need no conversion
    int channels = 0;
    bool operator==(const SoundRead&) const = default;
};

// The read of `info`'s sound from `start` seconds of the source for
// `seconds`: silent when less than a sliver of the sound is left at `start`,
// lasting as long as the source does past `start`, at most `seconds`.
SoundRead planSoundRead(const MediaInfo& info, double start, double seconds);

// The chain, without its output label, that reads input `input`'s sound as
// `plan` says: "[N:a]atrim=start=0,asetpts=PTS-STARTPTS" (the source's sound
// from the seek point), or "anullsrc=r=R:cl=L,atrim=duration=D" (silence).
QString soundReadFilters(const SoundRead& plan, int input = 0);

}  // namespace vantorel::media
