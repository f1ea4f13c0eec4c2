/*
 * Turns a render request into the text of an ffmpeg filter graph and its argument list, without
 * running anything. The geometry is planned first and fixes the sizes and the cut, window and
 * split switches; the layout stage reads them to trim and frame the picture; the command builder
 * then adds overlays, sound and watermarks. Between planning and building the command, the caller
 * fills in how the picture and the sound are read. Stages are joined by one running label, each
 * drawing on the picture the last one ended in. Overlay inputs are numbered by position, so the
 * order in which stages take numbers must match the order of the "-i" arguments.
 */
#include "render/clip_render_graph.h"

#include "core/number_format.h"
#include "media/ffmpeg_arguments.h"
#include "render/reframe_render_plan.h"

#include <algorithm>
#include <cmath>

namespace vantorel::render {

using media::appendUploadChain;
using media::EncodePurpose;
using media::EncoderProfile;
using media::filterGraphPath;
using media::formatFFmpegTimestamp;
using media::VideoCodec;
using media::VideoSize;

namespace {

QString f3(double v) {
    return core::fixed(v, 3);
}

// The quotes keep the commas inside between() from being read as filter separators. Both ends
// count: 1.5 and 2.25 give enable='between(t,1.500,2.250)'.
QString enableBetween(double start, double end) {
    return QStringLiteral("enable='between(t,%1,%2)'").arg(f3(start), f3(end));
}

// No grade gives an empty list, which callers can append or test without a special case.
QStringList adjustments(const ClipRenderRequest& request) {
    return request.colorAdjustments ? request.colorAdjustments->ffmpegFilters() : QStringList{};
}

// The whole clip in one framing: a real crop is cut out and scaled, anything else is scaled and
// padded to the output. The grade comes after the scaling and so works on output-size frames.
RenderGraph singleCropStage(const ClipRenderRequest& request, const RenderGeometry& g) {
    const bool cropped = isCropped(request.crop);
    QStringList filters;
    if (cropped)
        filters << cropAndScaleFilters(request.crop, g.srcW, g.srcH, g.outW, g.outH);
    else
        filters << scalePadFilter(request.settings, std::nullopt, g.outW, g.outH);
    filters << adjustments(request);
    // The chain text below ends in a comma before this part, so it needs a filter here even when
    // there is nothing to do; "null" passes frames through.
    const QString tail = filters.isEmpty() ? QStringLiteral("null") : filters.join(',');
    // trim keeps the original timestamps, so setpts moves the first frame to 0, the zero that the
    // overlays' enable times count from.
    return {{QStringLiteral("[0:v]trim=duration=%1,setpts=PTS-STARTPTS,%2[vid]")
                 .arg(g.durationText, tail)},
            QStringLiteral("[vid]")};
}

// Two speakers from one picture. The trimmed picture is split because a filter's output label can
// feed only one chain, and each speaker's crop needs its own copy.
RenderGraph splitStage(const ClipRenderRequest& request, const RenderGeometry& g) {
    const bool sideBySide =
        request.splitLayout->layoutMode != core::ReframeLayoutMode::stackedInterview;
    QStringList chains;
    chains << QStringLiteral("[0:v]trim=duration=%1,setpts=PTS-STARTPTS,split=2[va][vb]")
                  .arg(g.durationText);
    chains << splitLayoutChains(*request.splitLayout, g.srcW, g.srcH, g.outW, g.outH,
                                {QStringLiteral("[va]"), QStringLiteral("[vb]"),
                                 sideBySide ? QStringLiteral("[left]") : QStringLiteral("[top]"),
                                 sideBySide ? QStringLiteral("[right]") : QStringLiteral("[bot]"),
                                 QStringLiteral("[vstack_raw]")});
    const QStringList adjust = adjustments(request);
    // The grade runs once on the joined picture, so both panels get the same one; "null" stands in
    // when there is none.
    chains << QStringLiteral("[vstack_raw]") +
                  (adjust.isEmpty() ? QStringLiteral("null") : adjust.join(',')) +
                  QStringLiteral("[vstacked_pre]");
    chains << QStringLiteral("[vstacked_pre]null[vstacked]");
    return {chains, QStringLiteral("[vstacked]")};
}

}  // namespace

QStringList splitLayoutChains(const SplitLayout& split, int srcW, int srcH, int outW, int outH,
                              const SplitLabels& labels, const QStringList& after) {
    const bool sideBySide = split.layoutMode != core::ReframeLayoutMode::stackedInterview;
    // The panel halves the width or the height, never below 1, because scale reads a size of 0 as
    // "keep the input's".
    const int panelW = sideBySide ? (outW < 2 ? 1 : outW / 2) : outW;
    const int panelH = sideBySide ? outH : (outH < 2 ? 1 : outH / 2);
    // Scales until the panel is covered, then crops the excess, so no bars appear. Stacked in
    // 1080x1920, a panel is 1080x960: a 960x1080 speaker crop grows to 1080x1215 and loses 255
    // rows.
    const QString panel =
        QStringLiteral(",scale=%1:%2:force_original_aspect_ratio=increase:flags=lanczos,crop=%1:%2")
            .arg(panelW)
            .arg(panelH);
    QStringList stack{(sideBySide ? QStringLiteral("hstack") : QStringLiteral("vstack")) +
                      QStringLiteral("=inputs=2")};
    stack << after;
    // Panel A is named first in the stack, which puts it on the left or on top.
    return {labels.inA + cropFilter(split.speakerA, srcW, srcH) + panel + labels.panelA,
            labels.inB + cropFilter(split.speakerB, srcW, srcH) + panel + labels.panelB,
            labels.panelA + labels.panelB + stack.join(',') + labels.out};
}

// Leaves the picture and sound reading plans at their defaults; the caller sets them before the
// command is built.
RenderGeometry planRenderGeometry(const ClipRenderRequest& request, VideoSize source,
                                  bool hasAudio) {
    RenderGeometry g;
    if (request.timelineWindows) g.keptWindows = foldShortWindows(*request.timelineWindows);
    const bool split = request.splitLayout.has_value();
    // A split layout rules out both crop windows and jump cuts. Without one, the two can be on
    // together, and the cut stage then takes the windows along.
    g.timelineReframe = !g.keptWindows.empty() && !split;
    g.useJumpCuts = request.keepSegments && !request.keepSegments->empty() && !split;
    // With cuts the length comes from the cut plan, not from start and end. Otherwise it is at
    // least 0.1 s, so a clip starting and ending at 5.0 still has a positive duration.
    g.clipDuration = g.useJumpCuts ? core::FillerCutPlan::keptDuration(*request.keepSegments)
                                   : std::max(request.endTime - request.startTime, 0.1);
    // One text for the picture's trim and the sound's, so both are cut at the same value.
    g.durationText = core::fixed(g.clipDuration, 6);
    g.srcW = source.width;
    g.srcH = source.height;
    g.hasAudio = hasAudio;

    const auto& settings = request.settings;
    exporting::Dimensions size = settings.outputDimensions(g.srcW, g.srcH);
    // One output size has to hold for the whole clip, so with several windows the first one's crop
    // decides it. A split is sized from the full frame, since its crops only fill panels.
    if (!split && (isCropped(request.crop) || g.timelineReframe)) {
        const core::CropRect c =
            clampedToFrame(g.timelineReframe ? g.keptWindows.front().crop : request.crop);
        size = settings.croppedOutputDimensions(g.srcW, g.srcH, c.x, c.y, c.width, c.height);
    }
    // The cap comes last, so it holds whichever way the size was found.
    std::tie(g.outW, g.outH) = settings.capToMaxShortEdge(size.first, size.second);
    return g;
}

// The order of the tests matters: cuts are tried before windows because the cut stage can apply
// windows too, while the window stage knows nothing of cuts.
RenderGraph buildLayoutStage(const ClipRenderRequest& request, const RenderGeometry& g) {
    if (request.splitLayout) return splitStage(request, g);
    if (g.useJumpCuts) {
        const bool applyCrop = isCropped(request.crop) || g.timelineReframe;
        const auto windows = g.timelineReframe ? std::optional(g.keptWindows) : std::nullopt;
        return {keepSegmentConcatFilters(*request.keepSegments, g.hasAudio, g.srcW, g.srcH, g.outW,
                                         g.outH, request.settings, request.colorAdjustments,
                                         request.crop, windows, applyCrop),
                QStringLiteral("[vid]")};
    }
    if (g.timelineReframe) {
        return {reframeWindowConcatFilters(g.keptWindows, g.hasAudio, g.srcW, g.srcH, g.outW,
                                           g.outH, request.colorAdjustments, g.clipDuration),
                QStringLiteral("[vid]")};
    }
    return singleCropStage(request, g);
}

// Finiteness is tested first because clamp would hand a NaN straight back. A stored -0.5 becomes
// 0, and an infinity of either sign becomes 1.
double overlayOpacity(double stored) {
    // ffmpeg refuses an "aa" outside -2...2, and above 1 means nothing to us:
    // a stored 3.5 draws the logo opaque instead of failing the render.
    return std::isfinite(stored) ? std::clamp(stored, 0.0, 1.0) : 1.0;
}

// 1080 wide gives 237 (237.6 cut down); widths under 328 get 72 and widths from 1182 up get 260.
int emojiOverlaySize(int outputWidth) {
    return std::clamp(static_cast<int>(outputWidth * 0.22), 72, 260);
}

VideoCodec renderCodec(const exporting::ExportSettings& settings) {
    return settings.codec == exporting::ExportCodec::h265 ? VideoCodec::h265 : VideoCodec::h264;
}

EncodePurpose renderPurpose(const exporting::ExportSettings& settings) {
    switch (settings.quality) {
        case core::ExportQuality::high:
            return EncodePurpose::high;
        case core::ExportQuality::medium:
            return EncodePurpose::medium;
        case core::ExportQuality::low:
            return EncodePurpose::low;
    }
    // Reached only by a value outside the three named qualities, which is encoded as high.
    return EncodePurpose::high;
}

// Inputs are laid out as source, source again for its sound when read apart, backdrops, hook card,
// emojis, ring or glow, watermarks. A new overlay needs its number taken and its "-i" added at the
// same place in that order.
RenderCommand buildRenderCommand(const ClipRenderRequest& request, const RenderGeometry& g,
                                 RenderGraph graph, const RenderOverlays& o,
                                 const EncoderProfile& profile) {
    QStringList& chains = graph.chains;
    // A reference into the graph: each stage reads the current picture from it and must leave its
    // own output label here, or the next stage draws on the wrong picture.
    QString& label = graph.videoLabel;
    // The source's picture and sound, read from the seek point by the one
    // rule every export reads a source with. The sound comes through an
    // input of its own on the same file, seeked alike, as a montage reads
    // it: from one input, a picture held for long leaves its ticks waiting
    // on the sound's packets up to the source's next frame, and a still's
    // export takes a third more memory than a moving picture's.
    const bool soundApart = g.hasAudio && !g.sound.silent;
    // The rename has to come before the reading chain is put in front, since that chain must keep
    // its own "[0:v]".
    chains.replaceInStrings(QStringLiteral("[0:v]"), QStringLiteral("[vsrc]"));
    QStringList read{QStringLiteral("[0:v]") + media::heldPictureFilters(g.picture) +
                     QStringLiteral("[vsrc]")};
    if (g.hasAudio) {
        chains.replaceInStrings(media::soundTrackInput(), QStringLiteral("[asrc]"));
        read << media::soundReadFilters(g.sound, soundApart ? 1 : 0) + QStringLiteral("[asrc]");
    }
    chains = read + chains;
    const int n = static_cast<int>(o.backdrops.size());
    // With the sound read apart, three backdrops take inputs 2, 3 and 4 and the next overlay takes
    // 5.
    const int firstOverlayInput = soundApart ? 2 : 1;

    // Caption backdrops: the inputs after the source's.
    for (int i = 0; i < n; ++i) {
        const auto& e = o.backdrops[static_cast<size_t>(i)];
        chains << QStringLiteral("[%1:v]scale=%2:%3:flags=lanczos,format=rgba[bds%4]")
                      .arg(i + firstOverlayInput)
                      .arg(e.width)
                      .arg(e.height)
                      .arg(i);
        chains << QStringLiteral("%1[bds%2]overlay=%3:%4:%5[bd%2]")
                      .arg(label)
                      .arg(i)
                      .arg(e.x)
                      .arg(e.y)
                      .arg(enableBetween(e.startTime, e.endTime));
        label = QStringLiteral("[bd%1]").arg(i);
    }
    int nextInput = n + firstOverlayInput;
    // The number is taken here though the card is drawn after the emojis, because its file is
    // listed before theirs.
    const int hookInput = o.hookCardPath ? nextInput++ : -1;

    // Drawn after the backdrops, so the words lie on top of their pills.
    if (o.assPath) {
        QString ass = QStringLiteral("ass=filename=") + filterGraphPath(*o.assPath);
        if (o.fontsDir) ass += QStringLiteral(":fontsdir=") + filterGraphPath(*o.fontsDir);
        chains << label + ass + QStringLiteral("[vsub]");
        label = QStringLiteral("[vsub]");
    }
    for (size_t i = 0; i < o.emojis.size(); ++i) {
        const auto& e = o.emojis[i];
        // The height of -1 follows from the width and keeps the image's proportions.
        chains << QStringLiteral("[%1:v]scale=%2:-1:flags=lanczos,format=rgba[es%3]")
                      .arg(nextInput++)
                      .arg(o.emojiSize)
                      .arg(i);
        chains << QStringLiteral("%1[es%2]overlay=(W-w)/2:%3:%4[ae%2]")
                      .arg(label)
                      .arg(i)
                      .arg(o.emojiY)
                      .arg(enableBetween(e.startTime, e.endTime));
        label = QStringLiteral("[ae%1]").arg(i);
    }
    // Comes after captions and emojis, so the card covers them while it shows.
    if (o.hookCardPath) {
        chains << QStringLiteral("[%1:v]scale=%2:%3:flags=lanczos,format=rgba[hooksc]")
                      .arg(hookInput)
                      .arg(g.outW)
                      .arg(g.outH);
        // The card starts with the clip, so an upper limit is enough: a stored 3.5 s is written as
        // 2.00.
        chains << label + QStringLiteral("[hooksc]overlay=0:0:enable='lte(t\\,%1)'[vhooks]")
                              .arg(core::fixed(std::min(o.hookDuration, 2.0), 2));
        label = QStringLiteral("[vhooks]");
    }
    // The ring replaces the drawn line and its glow; either way the stage ends in "[vborder]".
    if (o.ring) {
        chains << QStringLiteral("[%1:v]format=rgba,scale=%2:%3:flags=neighbor[ring]")
                      .arg(nextInput++)
                      .arg(g.outW)
                      .arg(g.outH);
        chains << label + QStringLiteral("[ring]overlay=0:0[vborder]");
        label = QStringLiteral("[vborder]");
    } else if (o.borderLine) {
        // A glow counts only together with a line. The argument list tests the same pair, and the
        // two must agree or every later input number shifts.
        if (o.glowPath) {
            chains << QStringLiteral("[%1:v]format=rgba,scale=%2:%3:flags=lanczos[glow]")
                          .arg(nextInput++)
                          .arg(g.outW)
                          .arg(g.outH);
            chains << label + QStringLiteral("[glow]overlay=0:0[vglow]");
            label = QStringLiteral("[vglow]");
        }
        chains << label + QStringLiteral("drawbox=x=0:y=0:w=iw:h=ih:color=%1:t=%2[vborder]")
                              .arg(o.borderLine->color)
                              .arg(o.borderLine->width);
        label = QStringLiteral("[vborder]");
    }
    // Brings the picture to one pixel format and a fixed label, from which the watermarks or the
    // final mapping go on.
    chains << label + QStringLiteral("format=yuv420p[outv]");

    QString graphText = chains.join(';');
    if (g.hasAudio) {
        graphText += ';';
        // With cuts or windows the sound has already been cut and joined by the layout stage as
        // "[acat]"; otherwise it is trimmed here to the picture's length.
        graphText += (g.useJumpCuts || g.timelineReframe)
                         ? QStringLiteral("[acat]asetpts=PTS-STARTPTS[aout]")
                         : QStringLiteral("[asrc]atrim=duration=%1,asetpts=PTS-STARTPTS[aout]")
                               .arg(g.durationText);
    }
    RenderCommand command;
    command.loggedGraph = graphText;

    const int firstWatermarkInput = nextInput;
    QStringList watermarkChains;
    for (size_t i = 0; i < o.watermarks.size(); ++i) {
        const auto& w = o.watermarks[i];
        const double fraction =
            w.customScaleFraction ? *w.customScaleFraction : brandkit::widthFraction(w.size);
        const double scaled = fraction * g.outW;
        // A fraction of 0.15 on 1080 gives 162. The upper bound is applied before the cast,
        // because converting a double too large for int is undefined; a negative or non-finite
        // width ends as 8.
        const int width =
            std::max(8, std::isfinite(scaled) ? static_cast<int>(std::min(scaled, 1.0e6)) : 8);
        // Each mark is laid on the result of the one before, so later ones lie on top. Two marks
        // run from "[outv]" through "[ovt0]" to "[out]".
        const QString previous =
            i == 0 ? QStringLiteral("[outv]") : QStringLiteral("[ovt%1]").arg(i - 1);
        const QString next = i + 1 == o.watermarks.size() ? QStringLiteral("[out]")
                                                          : QStringLiteral("[ovt%1]").arg(i);
        // The image gets an alpha channel before "aa" scales it, so its own transparency is kept
        // and the opacity multiplies it.
        watermarkChains << QStringLiteral(
                               "[%1:v]scale=%2:-1,format=rgba,colorchannelmixer=aa=%3[ov%4]")
                               .arg(firstWatermarkInput + static_cast<int>(i))
                               .arg(width)
                               .arg(core::shortest(overlayOpacity(w.opacity)))
                               .arg(i);
        watermarkChains << previous + QStringLiteral("[ov%1]overlay=").arg(i) + overlayPosition(w) +
                               next;
    }
    QString mapped = QStringLiteral("[outv]");
    if (!watermarkChains.isEmpty()) {
        graphText += ';' + watermarkChains.join(';');
        mapped = QStringLiteral("[out]");
    }
    QStringList uploadChains;
    // Has to follow all the drawing, and its returned label is the one mapped, whether or not it
    // added a chain.
    mapped = appendUploadChain(profile, uploadChains, mapped);
    if (!uploadChains.isEmpty()) graphText += ';' + uploadChains.join(';');
    command.mappedVideoLabel = mapped;

    // The span in the source, including stretches a cut plan drops, so it can be longer than the
    // clip's duration that ends the output.
    const double range = std::max(request.endTime - request.startTime, 0.1);
    QStringList& a = command.arguments;
    a << "-hide_banner"
      << "-y" << profile.deviceArguments;
    // Both readings of the source get the same seek, which keeps picture and sound on one zero. A
    // start within 0.01 s of the beginning is read without seeking.
    const QStringList seek =
        request.startTime > 0.01 ? media::heldPictureSeek(request.startTime) : QStringList{};
    a << seek << "-i" << request.sourcePath;
    if (soundApart) a << seek << "-i" << request.sourcePath;
    a << "-t" << formatFFmpegTimestamp(range) << "-avoid_negative_ts"
      << "make_zero";
    for (const auto& e : o.backdrops) a << "-i" << e.imagePath;
    if (o.hookCardPath) a << "-i" << *o.hookCardPath;
    for (const auto& e : o.emojis) a << "-i" << e.imagePath;
    // The pattern repeats without end, so it covers a clip of any length. Its rate must stand
    // before its own "-i" to apply to it.
    if (o.ring) {
        a << "-stream_loop"
          << "-1"
          << "-framerate" << core::fixed(o.ring->frameRate, 4) << "-i" << o.ring->patternPath;
    } else if (o.borderLine && o.glowPath) {
        a << "-loop"
          << "1"
          << "-t" << formatFFmpegTimestamp(range) << "-i" << *o.glowPath;
    }
    for (const auto& w : o.watermarks) a << "-i" << w.imagePath;
    a << "-filter_complex" << graphText << "-map" << mapped;
    if (g.hasAudio)
        a << "-map"
          << "[aout]";
    a << profile.codecArguments << "-threads"
      << "0";
    if (g.hasAudio)
        a << "-async"
          << "1";
    // A rate of 0 or less adds no rate option here.
    if (request.settings.frameRate > 0) {
        a << "-vsync"
          << "cfr"
          << "-r" << QString::number(request.settings.frameRate);
    }
    a << "-c:a"
      << "aac"
      << "-b:a"
      << "192k"
      << "-shortest";
    // Standing after the last input, this limit belongs to the output and ends it at the planned
    // length, even with an endlessly repeating ring.
    a << "-t" << formatFFmpegTimestamp(g.clipDuration);
    a << "-y" << request.outputPath;
    return command;
}

}  // namespace vantorel::render
