#pragma once

#include "core/clip_framing.h"
#include "core/filler_cut_plan.h"
#include "core/transcript_segment.h"
#include "export/model/export_settings.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// Small values and pure rules of the clip editor: the enumerations the editor
// state uses, the word item of the word-trim list, text replacement in a
// word, framing arithmetic, trim clamps and the jump-cut time measures.
namespace vantorel::editor {

using TimeRange = core::FillerCutPlan::TimeRange;

// Which media the editor plays: anything but `original` plays the editing
// proxy whenever it is usable.
enum class PlaybackMediaPreference { original, proxyPreferred, proxyOnly };
QString rawValue(PlaybackMediaPreference value);
std::optional<PlaybackMediaPreference> playbackMediaPreferenceFromRaw(const QString& text);

// What a tap on a word inside the range sets.
enum class WordTrimMode { setStart, setEnd };

// Which speaker panel the two-speaker tools edit.
enum class SpeakerLayer { a, b };
QString rawValue(SpeakerLayer value);

// Where the playhead goes after a trim.
enum class TrimPlayheadAction { seekToStart, keep };

// One word of the word-trim list, on the source timeline. `id` is the id of
// the transcript word it shows.
struct TrimWordItem {
    QUuid id;
    QString text;
    double absoluteStart = 0.0;
    double absoluteEnd = 0.0;
    std::optional<qint64> speakerID;

    bool operator==(const TrimWordItem&) const = default;
};
size_t qHash(const TrimWordItem& item, size_t seed = 0);

// The word with `search` replaced: the whole trimmed word when it matches, else
// its core without leading and trailing punctuation or symbols, which are put
// back around the replacement. Nothing when the word or the search is empty,
// or nothing matches.
std::optional<QString> replacementForWord(const QString& word, const QString& search,
                                          const QString& replacement, bool caseSensitive);

// Some segment overlaps start...end (strictly).
bool rangeHasTranscript(const core::TranscriptSegments& segments, double start, double end);

// ---- framing ----------------------------------------------------------------

// x, y ≤ 0.001 and width, height ≥ 0.999.
bool isFullFrame(const core::CropRect& crop);

// Width over height of the exported frame for an export shape; none for the
// source's own shape.
std::optional<double> exportFrameAspect(exporting::ExportAspectRatio aspect);

// Target shape units (width, height) of a stored crop on a source of
// `sourceAspect` (width / height): a full-frame crop is 16:9, which stands
// for the whole source frame; a crop whose picture shape lies within 0.06 of
// 1:1, 4:3 or 16:9 takes that ratio; any other crop (a 4:5 or freeform one
// too) opens as 9:16. 4:5 is a shape of the export settings only.
std::pair<double, double> inferredReframeTarget(const core::CropRect& crop, double sourceAspect);

// The largest crop of shape targetW:targetH on a source of `sourceAspect`,
// centred on the focus point and kept inside the frame; the full frame when
// the shapes agree within 0.01.
core::CropRect fittedCrop(double targetWidth, double targetHeight, double sourceAspect,
                          double focusX = 0.5, double focusY = 0.5);

// The crop of a speaker panel: the panel's largest size divided by the zoom
// (zoom below 1 counts as 1, sizes at least 0.05), centred on the given point
// and kept inside the frame.
core::CropRect speakerCrop(double maxWidth, double maxHeight, double zoom, double centreX,
                           double centreY);
// Largest crop of a speaker panel: 9:16 panels side by side, 9:8 stacked.
std::pair<double, double> speakerMaxSize(core::ReframeLayoutMode layout, double sourceAspect);

// ---- trim ---------------------------------------------------------------------

inline constexpr double kMinimumClipLength = 0.5;
inline constexpr double kTrimChangeThreshold = 0.0005;

struct TrimRange {
    double start = 0.0;
    double end = 0.0;
    bool operator==(const TrimRange&) const = default;
};

// The range of length `duration` centred on the current one, shifted to stay
// inside 0...sourceDuration; nothing for a duration that is not positive.
// A source duration that is not positive sets no upper bound.
std::optional<TrimRange> rangeForDuration(TrimRange current, double duration,
                                          double sourceDuration);
double clampedInPoint(TrimRange current, double time);
double clampedOutPoint(TrimRange current, double time, double sourceDuration);
// The range grown to include the word, with where the playhead goes.
std::pair<TrimRange, TrimPlayheadAction> rangeExpandedToWord(TrimRange current,
                                                             const TrimWordItem& word,
                                                             double sourceDuration);
bool rangeMoved(TrimRange before, TrimRange after);

// ---- jump-cut time measures (keep segments are clip offsets) -----------------

// Index of the keep segment holding cut-timeline time `cutTime` (0.001 s
// tolerance at each joint); the last index when past the end, 0 for none.
int compressedSegmentIndex(const std::vector<TimeRange>& keepSegments, double cutTime);

// Where playback from source time `sourceTime` continues: the time itself in a
// kept stretch, else the start of the next kept stretch; nothing when no kept
// stretch lies ahead.
std::optional<double> nextKeptSourceTime(const std::vector<TimeRange>& keepSegments,
                                         double sourceTime, double clipStart);

// "Removed 3.5s of filler/pauses · new length 0:42".
QString fillerCutSummary(double removedSeconds, double newLength);

// ---- copies to the other clips -------------------------------------------------------

// How a copy to every other clip of the project went.
struct ApplyToAllResult {
    int written = 0;
    int failed = 0;
    QString error;  // the store's word on the last failure
};

// ---- profanity ------------------------------------------------------------------

inline const QString kBleep = QStringLiteral("[bleep]");
// The word trimmed of punctuation and white space, lower-cased, is one of the
// masked words.
bool isMaskedProfanity(const QString& word);

}  // namespace vantorel::editor
