#pragma once

#include "core/cancellation.h"
#include "core/clip_framing.h"
#include "platform/image_frame.h"
#include "platform/vision_service.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantorel::treatments {

// A point of the source frame, normalised, origin at the top-left corner.
struct FocusPoint {
    double x = 0.5;
    double y = 0.5;
    bool operator==(const FocusPoint&) const = default;
};

// One crop per speaker for the two-speaker layouts: A is the person on the
// left of the frame, B the person on the right.
struct SpeakerCrops {
    core::CropRect speakerA;
    core::CropRect speakerB;
    FocusPoint focusA;
    FocusPoint focusB;
    bool operator==(const SpeakerCrops&) const = default;
};

// Where the people of a clip are, so it can be cropped to another aspect
// ratio around them. Keeps no state: safe to call from any thread, and every
// analysis runs on the caller's thread (off the GUI thread).
class ReframingService {
public:
    static ReframingService& shared();

    // The crop of the target aspect (only the ratio of width to height counts)
    // centred on the clip's subject: up to 12 frames from start to end, each
    // giving the centre of its face, else of its body, else of its salient
    // object. Without any point the fallback point (the clip's stored salient
    // point), else the centre. Frames that cannot be read are skipped; never
    // throws but core::CancelledError.
    core::CropRect detectSubjectFocus(
        const QString& videoPath, double start, double end, double targetWidth, double targetHeight,
        double sourceAspect, std::optional<FocusPoint> fallback = {},
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    // One crop of the panel's shape per speaker, from the faces of up to 10
    // frames one second apart, split at the middle of the frame. The crops use
    // the source's own shape, read from the file. Never throws but
    // core::CancelledError.
    SpeakerCrops detectSpeakerCrops(
        const QString& videoPath, double start, double end, double panelWidth, double panelHeight,
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    // Single-frame detections, rectangles normalised with a top-left origin.
    // They throw platform::VisionError when the picture cannot be analysed.
    // The primary face is the first one the detector reports, not the largest.
    std::optional<platform::NormalizedRect> detectPrimaryFace(
        const platform::ImageFrame& frame) const;
    std::vector<platform::NormalizedRect> detectFaces(const platform::ImageFrame& frame) const;
    std::optional<platform::NormalizedRect> detectBodyBounds(
        const platform::ImageFrame& frame) const;
    // The centre of the largest salient object.
    std::optional<FocusPoint> detectSalientPoint(const platform::ImageFrame& frame) const;

    // The subject of one frame: the primary face's centre, else the body's,
    // else the salient point; nothing when none is found or a detector fails
    // (logged).
    std::optional<FocusPoint> subjectPoint(const platform::ImageFrame& frame) const;

    // ---- The rules, plain so they can be checked without video ----

    // Frame times of subject focus: n = ⌈max(end − start, 0.1)⌉ kept to
    // 1 ... 12, spread from start to start + span inclusive (start alone for one).
    static std::vector<double> subjectFocusTimes(double start, double end);
    // Frame times of speaker detection: start + i for i below the whole
    // seconds of the range, at most 10; none for a range under one second.
    static std::vector<double> speakerFrameTimes(double start, double end);

    // The largest crop of the target ratio (width over height) that fits the
    // source ratio, centred on the focus and kept inside the frame; the full
    // frame when the two ratios are within 0.01.
    static core::CropRect cropAround(FocusPoint focus, double targetRatio, double sourceRatio);

    // Boxes whose centre lies left of the middle go to A, the rest to B. When
    // only one side has any, that side is sorted by centre and halved, A
    // taking the first ⌊count / 2⌋ (so a lone face is speaker B).
    struct SpeakerGroups {
        std::vector<platform::NormalizedRect> a;
        std::vector<platform::NormalizedRect> b;
    };
    static SpeakerGroups splitSpeakerFaces(const std::vector<platform::NormalizedRect>& boxes);
    // The face a frame is framed on: the first the detector reports, none
    // when it reports none.
    static std::optional<platform::NormalizedRect> primaryFaceOf(
        const std::vector<platform::NormalizedRect>& faces);
    // The mean of the boxes' centres; the frame's centre for none.
    static FocusPoint speakerFocus(const std::vector<platform::NormalizedRect>& boxes);
    // The speaker's crop: the panel's shape against the source's, around the focus.
    static core::CropRect speakerCrop(FocusPoint focus, double panelRatio, double sourceRatio);
    // Crops and focus points of both groups.
    static SpeakerCrops speakerCropsFromFaces(const std::vector<platform::NormalizedRect>& boxes,
                                              double panelRatio, double sourceRatio);
};

}  // namespace vantorel::treatments
