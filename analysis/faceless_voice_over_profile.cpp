/*
 * Sorts a video into one of three profiles by testing the transcript first, then faces in sampled
 * frames, then the sound. When the caller brings no face sample, classifyFacelessProfile gets one
 * through sampleFaceHitRate, which picks the times, grabs the frames in one call and passes them
 * to faceSampleOf for counting. A sampling error ends as talkingHead, whereas an empty sample has
 * a hit rate of 0 and goes on to the sound test.
 */
#include "analysis/faceless_voice_over_profile.h"

#include "analysis/analysis_logging.h"
#include "analysis/media_pipes.h"
#include "analysis/semantic_segmentation.h"
#include "platform/vision_service.h"

namespace vantorel::analysis::FacelessVoiceOver {

// Each time is the middle of one of count equal stretches, so the very start and end are not
// sampled: 10 s and 4 samples give 1.25, 3.75, 6.25 and 8.75. A count of 0 or less gives an empty
// list.
std::vector<double> faceSampleTimes(double duration, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) times.push_back((i + 0.5) * duration / count);
    return times;
}

bool frameHasFace(const platform::ImageFrame& frame) {
    return !platform::vision::detectFaces(frame).empty();
}

FaceSample sampleFaceHitRate(const QString& path, int count, const core::CancellationToken& token) {
    const MediaInfo info = probeMedia(path, token);
    // Written as a negated comparison so that a NaN duration is turned away too.
    if (!(info.duration > kShortestSampledSeconds) || count <= 0 || !info.hasVideo) return {};
    // One ffmpeg seeks to every sample.
    const auto frames = grabFrames(path, info, faceSampleTimes(info.duration, count), kMaxFrameSide,
                                   kMaxFrameSide, platform::PixelFormat::Bgr24, token);
    return faceSampleOf(frames, token);
}

FaceSample faceSampleOf(const std::vector<platform::ImageFrame>& frames,
                        const core::CancellationToken& token) {
    // One frame after another keeps one face detector loaded instead of one
    // per frame (the ten of them at once added about 70 MB to the analysis's
    // peak while the speech decoders were loaded).
    FaceSample sample;
    for (const auto& frame : frames) {
        token.throwIfCancelled();
        ++sample.sampled;
        try {
            if (frameHasFace(frame)) ++sample.faces;
        } catch (const platform::VisionError&) {
            // The frame still counts as sampled.
        }
    }
    // Notices a cancellation that came during the last frame, or when there were no frames to loop
    // over.
    token.throwIfCancelled();
    return sample;
}

FacelessProfile classifyFacelessProfile(
    const QString& path, const core::TranscriptSegments& transcript,
    const SegmentationChoices& choices, const std::optional<AudioBackdrop>& backdrop,
    const std::optional<ASMRAudioAnalyzer::AudioFeatures>& features,
    std::optional<FaceSample> faceSample, const core::CancellationToken& token) {
    if (!SemanticSegmentation::isSpeechRich(transcript, choices))
        return FacelessProfile::silentOrASMR;
    if (!faceSample) {
        try {
            faceSample = sampleFaceHitRate(path, kDefaultFrames, token);
        } catch (const std::exception& error) {
            qCInfo(lcFacelessVO).noquote()
                << QStringLiteral(
                       "[FacelessVO] Face sample failed — defaulting to talkingHead (safe): ") +
                       QString::fromUtf8(error.what());
            return FacelessProfile::talkingHead;
        }
    }
    // Of 10 frames, 4 with a face (0.40) reach the 0.35 limit and 3 (0.30) do not.
    if (faceSample->sampled > 0 && faceSample->hitRate() >= kTalkingHeadRate) {
        qCInfo(lcFacelessVO).noquote()
            << QString::asprintf("[FacelessVO] talkingHead faceHitRate=%.2f (%d/%d)",
                                 faceSample->hitRate(), faceSample->faces, faceSample->sampled);
        return FacelessProfile::talkingHead;
    }
    // A backdrop, when present, decides alone, even with no windows; features count only without
    // one. Music 0.60 with speech 0.10 is a music bed, music 0.60 with speech 0.30 is not.
    const bool musicBed = backdrop
                              ? backdrop->windowCount >= 1 && backdrop->musicFraction >= 0.45 &&
                                    backdrop->speechFraction < 0.2
                              : (features && features->isLikelyMusicBed);
    if (musicBed) {
        qCInfo(lcFacelessVO).noquote()
            << QStringLiteral("[FacelessVO] music-bed with thin speech — silentOrASMR");
        return FacelessProfile::silentOrASMR;
    }
    // A logged speech or music of -1.00 means there was no backdrop.
    qCInfo(lcFacelessVO).noquote()
        << QString::asprintf("[FacelessVO] facelessWithVO faceHitRate=%.2f speech=%.2f music=%.2f",
                             faceSample->hitRate(), backdrop ? backdrop->speechFraction : -1.0,
                             backdrop ? backdrop->musicFraction : -1.0);
    return FacelessProfile::facelessWithVO;
}

}  // namespace vantorel::analysis::FacelessVoiceOver
