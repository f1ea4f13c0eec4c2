#pragma once

#include "core/cancellation.h"
#include "platform/text_recognition.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

// Section titles shown in the picture ("Step 2: Sanding", numbered headings,
// large caption cards): sampled frames from the ffmpeg pipe, read by the
// platform's text recogniser, filtered to title-like lines high and large
// enough in the frame, grouped into runs of repeated sightings.
namespace vantorel::chapters {

// A box in normalised frame coordinates with its origin at the lower-left corner.
struct CueBox {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const CueBox&) const = default;
};

// One on-screen title: a run of sightings of the same line.
struct ChapterOverlayCue {
    QUuid id;
    double timestamp = 0.0;  // first sighting of the run
    QString rawText;         // the most confident sighting's text, trimmed
    float confidence = 0.0F;
    CueBox boundingBox;
    int persistenceCount = 0;  // sightings in the run, at least 2
    bool operator==(const ChapterOverlayCue&) const = default;
};

// One accepted line in one sampled frame.
struct OverlaySighting {
    double time = 0.0;  // the frame's sample time
    QString text;
    float confidence = 0.0F;
    CueBox boundingBox;
};

using SightingMap = QHash<QString, std::vector<OverlaySighting>>;

namespace ChapterOverlayScanner {

// Frames per second sampled for a video of this length.
double samplingRate(double duration);
// Frames sampled: duration × rate rounded up, at least 3.
int frameCount(double duration);
// Time of sample i: i / rate, at most duration − 0.05.
double sampleTime(int index, double duration);

// Reads the frames and returns the cues in time order. A file that cannot be
// decoded gives no cues; only cancellation throws (core::CancelledError).
// `progress` gets fractions 0...1 (may be empty).
std::vector<ChapterOverlayCue> scan(
    const QString& videoPath, double duration, const std::function<void(double)>& progress,
    const platform::TextRecognizer& recognizer = *platform::vision::textRecognizer(),
    const core::CancellationToken& token = core::CancellationToken::none());

// Adds the lines of one frame that pass the size, position and title tests.
void addSightings(SightingMap& sightings, double time,
                  const std::vector<platform::TextObservation>& observations);

bool looksLikeChapterTitle(const QString& text);
// On the lower-cased text: calls to action, links, handles.
bool isNoise(const QString& lowercased);
// Lower-cased, white-space runs as one space, trimmed.
QString normalizedKey(const QString& text);

// Runs of each key's sightings (at most 4 s apart, at least two sightings, not
// on screen for 55 % of the video or more), one cue per run, in time order.
std::vector<ChapterOverlayCue> buildCues(const SightingMap& sightings, double duration);
ChapterOverlayCue cueFromRun(const std::vector<OverlaySighting>& run);

}  // namespace ChapterOverlayScanner
}  // namespace vantorel::chapters
