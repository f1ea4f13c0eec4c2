#pragma once

#include "core/cancellation.h"
#include "media/media_probes.h"
#include "treatments/model/video_adjustments.h"
#include "treatments/treatments_error.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// Proposes a colour grade for a clip from a few of its own frames: measures
// their tone and colour, maps the averages to a VideoAdjustments with fixed
// targets (mean luma 0.45, tonal spread 0.42…0.82, median 0.42, black level
// 0.04, colourfulness 0.28, neutral grey) and merges that into the clip's
// current grade by scope. Stateless; run it off the GUI thread.
namespace vantorel::treatments::AutoGradeService {

enum class Scope { all, light, color };

enum class GradeError { noFrames, invalidRange };

class AutoGradeError : public TreatmentsError {
public:
    explicit AutoGradeError(GradeError kind);
    GradeError kind() const { return kind_; }

private:
    GradeError kind_;
};

// The measures of one frame.
struct FrameStatistics {
    double meanLuma = 0;  // Rec. 709 luma, channels 0…1
    double p10 = 0;       // luma percentiles
    double p50 = 0;
    double p90 = 0;
    double highlightClip = 0;  // fraction of pixels with luma above 0.95
    double shadowClip = 0;     // fraction below 0.05
    double chroma = 0;         // mean max − min of the channels
    double warmCast = 0;       // mean R − mean B
    double magentaCast = 0;    // (mean R + mean B) / 2 − mean G
    bool operator==(const FrameStatistics&) const = default;
};

// 3…7 times (⌊d / 2⌋ + 1, clamped), spread evenly over 8 %…92 % of the range.
// Throws AutoGradeError(invalidRange) when the range is 0.05 s or shorter.
std::vector<double> frameTimes(double startTime, double endTime);

// The frames at `times`, each fitted within 320 × 320, from one ffmpeg run:
// each the picture on show at its time, as an export of that moment shows it
// (inside a slide, that slide). A frame that cannot be produced (a time past
// the end) is left out. Throws the media engine's FFmpegError or
// core::CancelledError.
std::vector<QImage> sampleFrames(
    const QString& videoPath, const std::vector<double>& times,
    const core::CancellationToken& token = core::CancellationToken::none());

// The ffmpeg arguments of that run on `videoPath`, which `info` describes:
// raw RGB frames on standard output, one a time.
QStringList sampleFramesArguments(const QString& videoPath, const media::MediaInfo& info,
                                  const std::vector<double>& times);

// The measures of a frame drawn at most 160 pixels wide; nullopt when the
// frame cannot be measured (no pixels), so it is skipped rather than counted
// as black.
std::optional<FrameStatistics> measureFrame(const QImage& frame);

// The first bin (of a 256-bin histogram of `count` pixels) whose running sum
// reaches ⌊q × count⌋, divided by 255; 1 when none does.
double percentile(const std::array<int, 256>& histogram, int count, double q);

// The grade for averaged measures: clamped, then rounded to one decimal.
VideoAdjustments gradeFromStatistics(const FrameStatistics& statistics);

// `all`: the graded value; `light`: its six tone fields over the current
// value; `color`: its saturation, warmth, tint and mix over the current value.
VideoAdjustments mergeByScope(const VideoAdjustments& graded, const VideoAdjustments& current,
                              Scope scope);

// The whole grade: sample, measure (skipping frames that cannot be measured),
// average, grade, merge. Throws AutoGradeError (invalidRange, or noFrames when
// no frame could be sampled and measured), FFmpegError or CancelledError.
VideoAdjustments autoGrade(const QString& videoPath, Scope scope, const VideoAdjustments& current,
                           double startTime, double endTime,
                           const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace vantorel::treatments::AutoGradeService
