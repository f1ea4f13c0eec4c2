#pragma once

#include <QString>

#include <optional>
#include <vector>

// The sample tables of an MP4 or QuickTime file, read from its index (the
// "moov" box) without touching the media data: the index of a 40-minute 1080p
// talk is a megabyte or two, its packets are gigabytes.
namespace vantorel::media {

// What the file's tracks are.
struct MP4Tracks {
    int video = 0;
    int sound = 0;
    int other = 0;                  // subtitles, time codes, chapters, data
    qint64 samplesInAllTracks = 0;  // the samples of every track together
    bool operator==(const MP4Tracks&) const = default;
};

struct MP4VideoTrackTiming {
    qint64 timescale = 0;                   // ticks per second of the track's times
    std::vector<qint64> presentationTimes;  // every sample's, in ticks, sorted
    MP4Tracks tracks;
    qint64 indexBytes = 0;  // the size of the file's index
};

// The first video track's timing: each sample's decoding time (its "stts"
// durations added up) plus its composition offset ("ctts"), sorted into
// presentation order. nullopt when the file is not an MP4 or QuickTime file,
// keeps its samples in fragments, has no video track, or its index is damaged
// or claims more samples than a file could hold; never throws.
std::optional<MP4VideoTrackTiming> readMP4VideoTrackTiming(const QString& path);

}  // namespace vantorel::media
