#pragma once

#include <QString>

#include <optional>

// Where the packets of a Matroska or WebM file end, read from the file's last
// clusters without touching the rest of its data. A browser's recorder writes
// its WebM as a live stream: no index, and no length in the file or its
// tracks, so the length is only known from the last packets. Reading them
// from the end costs a glance at the file's header and its last megabytes,
// however long the recording.
namespace vantorel::media {

struct MatroskaPacketEnds {
    // Seconds on the file's own time line where the first picture track's
    // and the first sound track's last packets end; 0 for a track the file
    // does not have or whose packets were not found.
    double picture = 0.0;
    double sound = 0.0;
};

// Reads `path`'s header (its tracks and time scale) and its last clusters:
// each packet ends at its time plus its stated duration, else its track's
// frame duration, else the mean spacing of the track's last packets. A
// packet cut off by the end of the file does not count. nullopt when the
// file is not Matroska or WebM, its header or last clusters cannot be read,
// or no picture or sound packet is found near its end; never throws.
std::optional<MatroskaPacketEnds> readMatroskaPacketEnds(const QString& path);

}  // namespace vantorel::media
