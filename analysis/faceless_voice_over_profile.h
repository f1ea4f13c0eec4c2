#pragma once

#include "analysis/asmr_audio_analyzer.h"
#include "analysis/audio_event_scanner.h"
#include "analysis/semantic_segmentation.h"
#include "core/cancellation.h"
#include "core/transcript_segment.h"
#include "platform/image_frame.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantorel::analysis {

enum class FacelessProfile { talkingHead, facelessWithVO, silentOrASMR };

// Frames sampled and frames with at least one face.
struct FaceSample {
    int sampled = 0;
    int faces = 0;
    double hitRate() const { return sampled > 0 ? double(faces) / sampled : 0.0; }
};

// Decides whether a speech video is a talking head, a faceless video under a
// voice-over, or quiet content carried by music or ambience.
namespace FacelessVoiceOver {

inline constexpr int kDefaultFrames = 10;
inline constexpr int kMaxFrameSide = 640;
inline constexpr double kTalkingHeadRate = 0.35;
// How far after its time a sampled frame may be.
inline constexpr double kFrameTolerance = 0.15;
// Below this length no frame is sampled.
inline constexpr double kShortestSampledSeconds = 0.5;

// (i + 0.5) × duration ÷ n for i = 0 ... n - 1.
std::vector<double> faceSampleTimes(double duration, int count);

// Frames that cannot be decoded are skipped; a failed face test counts as a
// frame without a face. Throws AnalysisError when the file's duration cannot
// be read; CancelledError.
FaceSample sampleFaceHitRate(
    const QString& path, int count,
    const core::CancellationToken& token = core::CancellationToken::none());

// The face sample of frames already decoded (at most kMaxFrameSide on each
// side, in the order of the sample's times): the faces looked for one frame
// after another on the calling thread, one detector for all of them.
// CancelledError.
FaceSample faceSampleOf(const std::vector<platform::ImageFrame>& frames,
                        const core::CancellationToken& token = core::CancellationToken::none());

// True when the face detector finds a face. Throws platform::VisionError.
bool frameHasFace(const platform::ImageFrame& frame);

// Never throws (a failed sample gives the safe talkingHead).
FacelessProfile classifyFacelessProfile(
    const QString& path, const core::TranscriptSegments& transcript,
    const SegmentationChoices& choices, const std::optional<AudioBackdrop>& backdrop,
    const std::optional<ASMRAudioAnalyzer::AudioFeatures>& features,
    std::optional<FaceSample> faceSample = std::nullopt,
    const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace FacelessVoiceOver
}  // namespace vantorel::analysis
