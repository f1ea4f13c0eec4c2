#include "montage/montage_render.h"

#include "captions/core_ass_generator.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "core/number_format.h"
#include "export/output_files.h"
#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/frame_grab.h"
#include "media/held_picture.h"
#include "media/media_probes.h"
#include "media/sound_read.h"
#include "montage/montage_logging.h"
#include "render/clip_render_graph.h"
#include "render/clip_render_service.h"
#include "render/export_failure.h"
#include "render/filter_graph_builders.h"
#include "render/reframe_render_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>
#include <limits>

namespace vantorel::montage {

namespace {

constexpr double kShortestPiece = 0.01;

SegmentPiece lookOf(const MontageSegment& segment, const render::ClipRenderRequest* look) {
    SegmentPiece piece;
    piece.segment = segment;
    if (!look) return piece;
    piece.crop = look->crop;
    piece.split = look->splitLayout;
    if (look->colorAdjustments && !look->colorAdjustments->isDefault())
        piece.colour = look->colorAdjustments;
    if (look->borderStyle && look->borderStyle->isEnabled) piece.border = look->borderStyle;
    const treatments::AudioAdjustments mix =
        look->audioAdjustments.value_or(treatments::AudioAdjustments{});
    if (look->voiceOverPath && !look->voiceOverPath->isEmpty()) {
        piece.voiceOver = look->voiceOverPath;
        piece.sourceGain = mix.duckedSourceGain();
        piece.voiceOverGain = mix.effectiveVoiceOverGain();
    } else if (!mix.isDefault()) {
        piece.sourceGain = mix.effectiveSourceGain();
    }
    return piece;
}

// The montage as planned: its segments joined, each ending on a whole
// frame; the song's sound for the whole of it, else the source's where its
// segments have sound. A segment's picture lasts as long as the source does
// (its last frame held past the end of its picture stream); what of a
// segment lies past the end of the source, or of its sound, is not expected
// of it. A source whose length is unknown (`info` absent) is taken to last.
render::ExportFailure::ExpectedLength montageLength(const QString& source, const MontagePlan& plan,
                                                    const MontageTimeline::Layout& layout,
                                                    const std::optional<media::MediaInfo>& info) {
    render::ExportFailure::ExpectedLength expected;
    expected.stretches = std::max(static_cast<int>(plan.segments.size()), 1);
    expected.pictureAtLeast = expected.pictureAtMost = layout.totalDuration;
    expected.sourceFrame = render::ExportFailure::longestFrame(source);
    double pictureEnd = std::numeric_limits<double>::max();
    double soundEnd = std::numeric_limits<double>::max();
    if (info) {
        pictureEnd = media::heldSourceEnd(*info);
        soundEnd = info->hasAudio ? info->soundSeconds() : 0.0;
    }
    const auto pastEnd = [&](double end) {
        double missing = 0.0;
        for (const MontageSegment& segment : plan.segments)
            missing += std::max(segment.sourceEnd - std::max(segment.sourceStart, end), 0.0);
        return missing;
    };
    expected.pictureAtLeast = std::max(layout.totalDuration - pastEnd(pictureEnd), 0.0);
    if (plan.hasSong())
        expected.soundSeconds = layout.totalDuration;
    else if (soundEnd > 0.0)
        expected.soundSeconds = std::max(layout.totalDuration - pastEnd(soundEnd), 0.0);
    return expected;
}

}  // namespace

std::vector<SegmentPiece> segmentPieces(const MontagePlan& plan,
                                        const std::vector<render::ClipRenderRequest>& looks) {
    std::vector<SegmentPiece> pieces;
    for (size_t i = 0; i < plan.segments.size(); ++i) {
        const MontageSegment& segment = plan.segments[i];
        const render::ClipRenderRequest* look = i < looks.size() ? &looks[i] : nullptr;
        const SegmentPiece whole = lookOf(segment, look);
        // Stretches on the segment's own time line, with their crops.
        std::vector<std::pair<core::FillerCutPlan::TimeRange, core::CropRect>> stretches;
        if (look && !look->splitLayout) {
            const treatments::ExportWindows windows =
                look->timelineWindows ? render::foldShortWindows(*look->timelineWindows)
                                      : treatments::ExportWindows{};
            if (look->keepSegments && !look->keepSegments->empty()) {
                for (const auto& kept : *look->keepSegments)
                    stretches.push_back({kept, windows.empty() ? look->crop
                                                               : render::cropAtMidpoint(
                                                                     kept, windows, look->crop)});
            } else {
                for (const auto& window : windows)
                    stretches.push_back({{window.start, window.end}, window.crop});
            }
        }
        if (stretches.empty()) {
            pieces.push_back(whole);
            continue;
        }
        const size_t first = pieces.size();
        double played = 0.0;  // of the segment so far, where the next stretch starts in its take
        for (const auto& [range, crop] : stretches) {
            const double start = std::max(segment.sourceStart + range.start, segment.sourceStart);
            const double end = std::min(segment.sourceStart + range.end, segment.sourceEnd);
            if (end - start <= kShortestPiece) continue;
            SegmentPiece piece = whole;
            piece.segment.sourceStart = start;
            piece.segment.sourceEnd = end;
            piece.segment.transitionIn = Transition::hardCut;
            piece.segment.transitionOut = Transition::hardCut;
            piece.crop = crop;
            piece.voiceOverOffset = played;
            played += end - start;
            pieces.push_back(piece);
        }
        if (pieces.size() == first) {
            // Nothing of the cut plan lies inside the segment: it plays whole.
            pieces.push_back(whole);
            continue;
        }
        pieces[first].segment.transitionIn = segment.transitionIn;
        pieces.back().segment.transitionOut = segment.transitionOut;
    }
    return pieces;
}

void prepareBorderImages(std::vector<SegmentPiece>& pieces, int width, int height,
                         const QString& folder) {
    struct Made {
        captions::ClipBorderStyle border;
        render::BorderImages images;
    };
    std::vector<Made> made;
    for (SegmentPiece& piece : pieces) {
        if (!piece.border) continue;
        const captions::ClipBorderStyle& border = *piece.border;
        const bool revolving = border.mode == captions::ClipBorderMode::revolving;
        if (!revolving && !border.glowEnabled) continue;
        auto it = std::find_if(made.begin(), made.end(),
                               [&](const Made& m) { return m.border == border; });
        if (it == made.end()) {
            made.push_back({border, render::makeBorderImages(border, width, height, folder)});
            it = made.end() - 1;
        }
        piece.borderRing = it->images.ring;
        piece.borderGlow = it->images.glow;
    }
}

namespace MontageExportArguments {

namespace {
// Segments that follow each other in the source with at most this much
// between them share a read: decoding the gap costs less than seeking.
constexpr double kLongestSkippedGap = 10.0;
// The decoding threads the reads share: each read keeps its decoder, and the
// frames it holds, for the whole render.
constexpr int kDecoderThreadsInAll = 16;
// The encoder's threads: each holds frames of the montage's size, and more
// than this makes the render no faster at the encoder's speed.
constexpr int kEncoderThreads = 8;

QString f6(double v) {
    return QString::asprintf("%.6f", v);
}
QString f3(double v) {
    return QString::asprintf("%.3f", v);
}

// Shortest text that reads back as the same number, with a digit after the point.
QString shortestDecimal(double v) {
    for (int p = 1; p <= 15; ++p) {
        const QString c = QString::number(v, 'f', p);
        if (c.toDouble() == v) return c;
    }
    return QString::number(v, 'f', 15);
}

// A frame rate as ffmpeg reads it: whole rates without a point.
QString rateText(double fps) {
    if (fps == std::floor(fps)) return QString::number(qint64(fps));
    return shortestDecimal(fps);
}
}  // namespace

exporting::Dimensions outputSize(const exporting::ExportSettings& settings, int sw, int sh,
                                 const CropFraction& crop) {
    auto [w, h] = crop.isWholeFrame() ? settings.outputDimensions(sw, sh)
                                      : settings.croppedOutputDimensions(sw, sh, crop.x, crop.y,
                                                                         crop.width, crop.height);
    return settings.capToMaxShortEdge(std::max(w, 1), std::max(h, 1));
}

QString xfadeName(Transition t) {
    switch (t) {
        case Transition::crossFade:
            return QStringLiteral("fade");
        case Transition::fadeBlack:
            return QStringLiteral("fadeblack");
        case Transition::fadeWhite:
            return QStringLiteral("fadewhite");
        case Transition::zoom:
            return QStringLiteral("zoomin");
        case Transition::hardCut:
            break;
    }
    return QStringLiteral("fade");
}

QString escapeFilterPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    p.replace(QLatin1String("'"), QLatin1String("'\\''"));
    p.replace(QLatin1String(":"), QLatin1String("\\:"));
    p.replace(QLatin1String(" "), QLatin1String("\\ "));
    return p;
}

std::vector<SourceRead> sourceReads(const std::vector<MontageSegment>& segments) {
    std::vector<SourceRead> reads;
    for (int i = 0; i < int(segments.size()); ++i) {
        const MontageSegment& segment = segments[size_t(i)];
        const double start = std::max(segment.sourceStart, 0.0);
        const double end = start + MontageTimeline::segmentDuration(segment);
        if (!reads.empty()) {
            SourceRead& last = reads.back();
            // A blend would hold the outgoing segment's last frames until the
            // read reached the incoming one's first: blended segments read apart.
            const bool cut = MontageTimeline::overlap(segment.transitionIn) <= 0.0;
            if (cut && start >= last.end && start - last.end <= kLongestSkippedGap) {
                last.end = end;
                last.count += 1;
                continue;
            }
        }
        reads.push_back({start, end, i, 1});
    }
    return reads;
}

int decoderThreads(int reads) {
    if (reads <= 1) return 0;
    return std::max(kDecoderThreadsInAll / reads, 1);
}

MontageGraph buildGraph(const QString& source, const MontagePlan& plan,
                        const exporting::ExportSettings& settings, int sw, int sh,
                        bool sourceHasAudio, const MontageTimeline::Layout& layout,
                        const CropFraction& crop, const std::vector<SegmentPiece>& pieces,
                        const std::optional<media::MediaInfo>& sourceInfo) {
    MontageGraph g;
    const int n = int(plan.segments.size());
    const auto [w, h] = outputSize(settings, sw, sh, crop);
    const bool song = plan.hasSong();
    const bool audio = sourceHasAudio && !song;
    // The source is read stretch by stretch, each read through an input of
    // its own that seeks to where it starts: frames are decoded only for
    // what plays (and the short gaps between segments that follow each other
    // in the source), and none waits in memory for a segment that plays
    // later than one after it in the source. The picture and the sound of a
    // read are inputs of their own, so that reading one never makes the
    // other's frames wait for their turn.
    const std::vector<SourceRead> reads = sourceReads(plan.segments);
    const int readCount = int(reads.size());
    const int threads = decoderThreads(readCount);
    // Each read begins at the frame on show where it starts and shows every
    // frame until the next one's time, at one even rate, the last held
    // as long as the source lasts (up to the read's end): a slide shown since
    // long before the read, a few pictures over a long talk or a picture
    // that stops before its sound play as the source shows them.
    const auto heldPlan = [&](const SourceRead& read) {
        if (sourceInfo) return media::planHeldPicture(*sourceInfo, read.end, settings.frameRate);
        media::HeldPicture plan;
        plan.rate = settings.frameRate > 0 ? settings.frameRate : plan.rate;
        return plan;
    };
    const auto readArguments = [&](const SourceRead& read, const char* without) {
        QStringList a;
        if (threads > 0) a << "-threads" << QString::number(threads);
        a << media::heldPictureSeek(read.start) << without << "-i" << source;
        return a;
    };
    for (const SourceRead& read : reads) g.inputArgs << readArguments(read, "-an");
    if (audio)
        for (const SourceRead& read : reads) g.inputArgs << readArguments(read, "-vn");
    const int songInput = audio ? 2 * readCount : readCount;
    if (song) g.inputArgs << "-i" << *plan.songFilePath;
    int nextInput = song ? songInput + 1 : songInput;

    // Where each segment starts in its read.
    std::vector<double> inRead(size_t(n), 0.0);
    for (int r = 0; r < readCount; ++r) {
        const SourceRead& read = reads[size_t(r)];
        QString split = QStringLiteral("[%1:v]").arg(r) +
                        media::heldPictureFilters(heldPlan(read)) +
                        QStringLiteral(",split=%1").arg(read.count);
        // A read that starts after the source's sound has ended is silence
        // as long as it lasts, as in the clip's own render.
        const media::SoundRead sound =
            sourceInfo ? media::planSoundRead(*sourceInfo, read.start, read.end - read.start)
                       : media::SoundRead{};
        QString asplit = media::soundReadFilters(sound, readCount + r) +
                         QStringLiteral(",asplit=%1").arg(read.count);
        for (int i = read.first; i < read.first + read.count; ++i) {
            split += QStringLiteral("[vc%1]").arg(i);
            asplit += QStringLiteral("[ac%1]").arg(i);
            inRead[size_t(i)] = std::max(plan.segments[size_t(i)].sourceStart, 0.0) - read.start;
        }
        g.filterParts << split;
        if (audio) g.filterParts << asplit;
    }
    const bool blends = std::any_of(layout.segments.begin(), layout.segments.end(),
                                    [](const auto& l) { return l.usesXfade; });
    const bool wholeFrame = crop.isWholeFrame();
    for (int i = 0; i < n; ++i) {
        const double s = inRead[size_t(i)];
        const double d = MontageTimeline::segmentDuration(plan.segments[i]);
        QStringList chain{QStringLiteral("trim=start=%1:duration=%2").arg(f6(s), f6(d)),
                          QStringLiteral("setpts=PTS-STARTPTS")};
        if (settings.frameRate > 0)
            // The second trim keeps the segment its own length: the rate
            // filter rounds its end up by as much as a frame, and the joins
            // would drift by that much per segment.
            chain << QStringLiteral("fps=%1").arg(rateText(settings.frameRate))
                  << QStringLiteral("trim=duration=%1").arg(f6(d));
        const SegmentPiece* look = size_t(i) < pieces.size() ? &pieces[size_t(i)] : nullptr;
        const QString out = QStringLiteral("[v%1]").arg(i);
        // The border, as the clip's own render draws it: a revolving ring is
        // an image loop laid over the picture (nothing when its frames could
        // not be made); a static border is its edge, over its glow when it
        // has one. The images are inputs after the source and the song.
        QStringList edge;
        std::optional<int> ringInput, glowInput;
        if (look && look->border) {
            const auto& border = *look->border;
            if (border.mode == captions::ClipBorderMode::revolving) {
                if (look->borderRing) {
                    ringInput = nextInput++;
                    g.inputArgs << "-stream_loop"
                                << "-1"
                                << "-framerate" << core::fixed(look->borderRing->frameRate, 4)
                                << "-i" << look->borderRing->patternPath;
                }
            } else {
                if (look->borderGlow) {
                    glowInput = nextInput++;
                    g.inputArgs << "-loop"
                                << "1"
                                << "-i" << *look->borderGlow;
                }
                edge << QStringLiteral("drawbox=x=0:y=0:w=iw:h=ih:color=%1:t=%2")
                            .arg(render::borderFilterColor(border.colorHex))
                            .arg(border.scaledWidth(h));
            }
        }
        const bool imaged = ringInput || glowInput;
        const QString framed = imaged ? QStringLiteral("[vf%1]").arg(i) : out;
        QStringList finish;  // after the framing: the grade, then the edge
        if (look && look->colour) finish << look->colour->ffmpegFilters();
        if (!imaged) finish << edge;
        if (look && look->split) {
            // Two speakers side by side or stacked, each panel filled from
            // its own crop, as the clip's own render lays them out.
            const render::SplitLayout& split = *look->split;
            const bool sideBySide = split.layoutMode != core::ReframeLayoutMode::stackedInterview;
            QStringList after;
            if (sideBySide ? std::max(w / 2, 1) * 2 != w : std::max(h / 2, 1) * 2 != h)
                after << QStringLiteral("scale=%1:%2:flags=lanczos").arg(w).arg(h);
            after << finish;
            chain << QStringLiteral("split=2[sa%1][sb%1]").arg(i);
            g.filterParts << QStringLiteral("[vc%1]").arg(i) + chain.join(',');
            g.filterParts << render::splitLayoutChains(
                split, sw, sh, w, h,
                {QStringLiteral("[sa%1]").arg(i), QStringLiteral("[sb%1]").arg(i),
                 QStringLiteral("[pa%1]").arg(i), QStringLiteral("[pb%1]").arg(i), framed},
                after);
        } else {
            if (look && render::isCropped(look->crop)) {
                chain << render::cropAndScaleFilters(look->crop, sw, sh, w, h);
            } else {
                std::optional<QSize> cropped;
                if (!wholeFrame) {
                    cropped = QSize(int(crop.width * sw), int(crop.height * sh));
                    chain << QStringLiteral("crop=%1:%2:%3:%4")
                                 .arg(cropped->width())
                                 .arg(cropped->height())
                                 .arg(int(crop.x * sw))
                                 .arg(int(crop.y * sh));
                }
                chain << render::scalePadFilter(settings, cropped, w, h);
            }
            chain << finish;
            g.filterParts << QStringLiteral("[vc%1]").arg(i) + chain.join(',') + framed;
        }
        if (ringInput) {
            g.filterParts << QStringLiteral("[%1:v]format=rgba,scale=%2:%3:flags=neighbor[ring%4]")
                                 .arg(*ringInput)
                                 .arg(w)
                                 .arg(h)
                                 .arg(i);
            // The loops never end of themselves: the segment's picture ends them.
            g.filterParts << framed + QStringLiteral("[ring%1]overlay=0:0:shortest=1").arg(i) + out;
        } else if (glowInput) {
            g.filterParts << QStringLiteral("[%1:v]format=rgba,scale=%2:%3:flags=lanczos[glow%4]")
                                 .arg(*glowInput)
                                 .arg(w)
                                 .arg(h)
                                 .arg(i);
            g.filterParts << framed + QStringLiteral("[glow%1]overlay=0:0:shortest=1,").arg(i) +
                                 edge.join(',') + out;
        }
        if (audio) {
            const auto gain = [](double g) {
                return core::fixed(std::isfinite(g) && g > 0 ? g : 0.0, 4);
            };
            QString level;
            if (look && (look->voiceOver || std::abs(look->sourceGain - 1.0) >= 0.001))
                level = QStringLiteral(",volume=") + gain(look->sourceGain);
            const QString cut =
                QStringLiteral("[ac%1]atrim=start=%2:duration=%3,asetpts=PTS-STARTPTS%4")
                    .arg(i)
                    .arg(f6(s), f6(d), level);
            if (look && look->voiceOver) {
                // The take over the ducked soundtrack, as the clip's own mix
                // lays it; silence after the take's end.
                const int take = nextInput++;
                g.inputArgs << "-i" << *look->voiceOver;
                g.filterParts << cut + QStringLiteral("[as%1]").arg(i);
                g.filterParts << QStringLiteral(
                                     "[%1:a]atrim=start=%2:duration=%3,asetpts=PTS-STARTPTS,"
                                     "volume=%4,apad[vo%5]")
                                     .arg(take)
                                     .arg(f6(look->voiceOverOffset), f6(d),
                                          gain(look->voiceOverGain))
                                     .arg(i);
                g.filterParts << QStringLiteral(
                                     "[as%1][vo%1]amix=inputs=2:duration=first:dropout_"
                                     "transition=0:normalize=0[a%1]")
                                     .arg(i);
            } else {
                g.filterParts << cut + QStringLiteral("[a%1]").arg(i);
            }
        }
    }

    QString video = "[v0]", sound = audio ? "[a0]" : "";
    if (n > 1) {
        QStringList runVideo, runAudio;
        int k = 0;
        double runStart = 0.0;
        for (int j = 1; j < n; ++j) {
            const auto& l = layout.segments[j];
            if (l.usesXfade) {
                g.filterParts << video + QStringLiteral(
                                             "[v%1]xfade=transition=%2:duration=%3:"
                                             "offset=%4[xv%5]")
                                             .arg(j)
                                             .arg(xfadeName(plan.segments[j].transitionIn),
                                                  f3(l.transitionInDuration),
                                                  f3(l.montageStart - runStart))
                                             .arg(k);
                video = QStringLiteral("[xv%1]").arg(k);
                if (audio) {
                    g.filterParts << sound + QStringLiteral("[a%1]acrossfade=d=%2[xa%3]")
                                                 .arg(j)
                                                 .arg(f3(l.transitionInDuration))
                                                 .arg(k);
                    sound = QStringLiteral("[xa%1]").arg(k);
                }
                ++k;
            } else {
                runVideo << video;
                runAudio << sound;
                video = QStringLiteral("[v%1]").arg(j);
                sound = audio ? QStringLiteral("[a%1]").arg(j) : QString();
                runStart = l.montageStart;
            }
        }
        runVideo << video;
        runAudio << sound;
        if (runVideo.size() > 1) {
            QString concat;
            for (int p = 0; p < runVideo.size(); ++p)
                concat += runVideo[p] + (audio ? runAudio[p] : QString());
            concat += QStringLiteral("concat=n=%1:v=1:a=%2").arg(runVideo.size()).arg(audio);
            concat += audio ? QStringLiteral("[montageV][montageA]") : QStringLiteral("[montageV]");
            g.filterParts << concat;
            video = "[montageV]";
            sound = audio ? "[montageA]" : "";
        }
    }
    if (blends) {
        // A cross-fade makes ffmpeg settle the joined picture on 4:4:4, which
        // the encoder keeps and few players or platforms take: the finished
        // picture is brought back to 4:2:0.
        g.filterParts << video + QStringLiteral("format=yuv420p[montageV420]");
        video = QStringLiteral("[montageV420]");
    }
    if (song) {
        const double t = std::max(layout.totalDuration, 0.01);
        g.filterParts << QStringLiteral(
                             "[%2:a]atrim=duration=%1,asetpts=PTS-STARTPTS,apad=whole_dur="
                             "%1[songA]")
                             .arg(f6(t))
                             .arg(songInput);
        sound = "[songA]";
    }
    g.mapVideoLabel = video;
    g.mapAudioLabel = sound;
    g.overlayBaseIndex = nextInput;
    g.usesSongAudio = song;
    return g;
}

QStringList buildArguments(const MontageGraph& g, const QStringList& extraInputs,
                           const exporting::ExportSettings& settings, const QString& output) {
    QStringList args = g.inputArgs;
    args << extraInputs;
    args << "-filter_complex" << g.filterParts.join(';') + QLatin1Char('\n');
    args << "-map" << g.mapVideoLabel;
    if (!g.mapAudioLabel.isEmpty())
        args << "-map" << g.mapAudioLabel << "-c:a"
             << "aac"
             << "-b:a"
             << "192k";
    args << "-c:v"
         << (settings.codec == exporting::ExportCodec::h265 ? QStringLiteral("libx265")
                                                            : QStringLiteral("libx264"));
    args << "-threads" << QString::number(kEncoderThreads);
    args << "-crf";
    switch (settings.quality) {
        case core::ExportQuality::high:
            args << "18";
            break;
        case core::ExportQuality::medium:
            args << "23";
            break;
        case core::ExportQuality::low:
            args << "28";
            break;
    }
    args << "-preset"
         << "ultrafast"
         << "-movflags"
         << "+faststart"
         << "-y" << output;
    return args;
}

}  // namespace MontageExportArguments

MontageRenderResult exportMontage(const MontageRenderRequest& request,
                                  const core::ProgressCallback& progress,
                                  const core::CancellationToken& token) {
    using namespace MontageExportArguments;
    if (request.plan.segments.empty())
        throw media::FFmpegError::stepFailed(
            QStringLiteral("This montage has no moments to put in it; add at least one, then "
                           "export again."));
    if (request.expectedSource) core::requireUnchanged(*request.expectedSource);
    {
        // A logo or overlay that cannot be drawn is said before any ffmpeg runs.
        QStringList images;
        if (request.watermark) images << request.watermark->imagePath;
        for (const auto& o : request.extraOverlays) images << o.imagePath;
        render::ExportFailure::refuseUnusableImages(images);
    }
    const media::VideoSize size = media::probeVideoSize(request.source);
    const auto [w, h] = outputSize(request.settings, size.width, size.height, request.crop);
    const bool hasAudio = media::probeHasAudioStream(request.source);
    std::optional<media::MediaInfo> info;
    try {
        info = media::probeMedia(request.source);
    } catch (const media::FFmpegError& error) {
        qCWarning(lcMontage).noquote()
            << "[Montage] Source length unknown, checking the montage's own:"
            << error.userMessage();
    }
    // The plan as the stretches it plays once each segment's cut plan and
    // framing windows are laid out: the timeline, the captions and the
    // graph all run on them.
    std::vector<SegmentPiece> pieces = segmentPieces(request.plan, request.segmentLooks);
    MontagePlan plan = request.plan;
    plan.segments.clear();
    for (const SegmentPiece& piece : pieces) plan.segments.push_back(piece.segment);
    const MontageTimeline::Layout layout = MontageTimeline::layout(plan.segments);
    // The border images live as long as the render, in the application's
    // temporary folder, where what a killed render leaves goes at the next start.
    std::optional<QTemporaryDir> borderFolder;
    if (std::any_of(pieces.begin(), pieces.end(), [](const SegmentPiece& p) {
            return p.border &&
                   (p.border->glowEnabled || p.border->mode == captions::ClipBorderMode::revolving);
        })) {
        borderFolder.emplace(
            core::AppPaths::scratchPath(QStringLiteral("vantorel_montage_border_XXXXXX")));
        if (borderFolder->isValid())
            prepareBorderImages(pieces, w, h, borderFolder->path());
        else
            qCWarning(lcMontage).noquote()
                << "[Montage] No folder for the border images; borders are drawn without them:"
                << borderFolder->errorString();
    }
    MontageGraph graph = buildGraph(request.source, plan, request.settings, size.width, size.height,
                                    hasAudio, layout, request.crop, pieces, info);
    MontageRenderResult result;
    result.duration = layout.totalDuration;

    QString scriptPath;
    struct ScriptCleanup {
        QString* path;
        ~ScriptCleanup() {
            media::removeTemporaryFiles(path->isEmpty() ? std::nullopt : std::optional(*path),
                                        std::nullopt);
        }
    } cleanup{&scriptPath};

    if (request.burnCaptions) {
        captions::CaptionStyle style = request.captionStyle;
        style.isEnabled = true;
        const double fps = request.settings.frameRate > 0 ? request.settings.frameRate : 30.0;
        const auto lines = MontageTimeline::remapCaptionLines(
            request.transcript, plan.segments, layout, style, layout.totalDuration, fps);
        const auto events = captions::CoreASSGenerator::makeDialogueEvents(lines, style, w);
        const QString script = captions::CoreASSGenerator::makeScript(
            events, style, w, h, true, std::nullopt, request.settings.captionOffsetSeconds);
        const int count = captions::CoreASSGenerator::dialogueCount(script);
        if (count < 1) {
            qCInfo(lcMontage).noquote()
                << QStringLiteral(
                       "[Montage] No speech inside the montage's segments (%1 line(s)); "
                       "rendering without captions")
                       .arg(lines.size());
        } else {
            scriptPath = core::AppPaths::scratchPath(
                QStringLiteral("vantorel_montage_captions_") +
                QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".ass"));
            const auto written = core::AtomicFile::write(scriptPath, script.toUtf8());
            if (!written) {
                scriptPath.clear();
                if (written.diskFull) throw media::FFmpegError::exportDiskFull();
                throw media::FFmpegError::captionBurnInFailed(
                    QStringLiteral("The caption script could not be written: ") + written.reason);
            }
            graph.filterParts << graph.mapVideoLabel + QStringLiteral("ass='") +
                                     escapeFilterPath(scriptPath) +
                                     QStringLiteral("'[montageVsub]");
            graph.mapVideoLabel = QStringLiteral("[montageVsub]");
            result.captionEvents = count;
            result.captionScript = scriptPath;
            qCInfo(lcMontage).noquote()
                << QStringLiteral(
                       "[Montage] Burning %1 ASS dialogue line(s) onto assembled "
                       "timeline")
                       .arg(count);
        }
    }

    const auto overlays = render::collectWatermarkConfigs(
        request.watermark && QFileInfo::exists(request.watermark->imagePath), request.watermark,
        request.extraOverlays);
    QStringList extraInputs;
    if (!overlays.empty()) {
        graph.filterParts << graph.mapVideoLabel + QStringLiteral("format=yuv420p[outv]");
        QString previous = QStringLiteral("[outv]");
        for (size_t e = 0; e < overlays.size(); ++e) {
            const auto& o = overlays[e];
            extraInputs << "-i" << o.imagePath;
            const double fraction =
                o.customScaleFraction ? *o.customScaleFraction : brandkit::widthFraction(o.size);
            const int width = std::max(8, int(fraction * w));
            graph.filterParts << QStringLiteral(
                                     "[%1:v]scale=%2:-1,format=rgba,colorchannelmixer="
                                     "aa=%3[ov%4]")
                                     .arg(graph.overlayBaseIndex + int(e))
                                     .arg(width)
                                     .arg(shortestDecimal(o.opacity))
                                     .arg(e);
            const QString out = e + 1 == overlays.size() ? QStringLiteral("[out]")
                                                         : QStringLiteral("[ovt%1]").arg(e);
            graph.filterParts << previous + QStringLiteral("[ov%1]overlay=").arg(e) +
                                     render::overlayPosition(o) + out;
            previous = out;
        }
        graph.mapVideoLabel = QStringLiteral("[out]");
    }
    // The master is made under a temporary name in its folder and takes its
    // name only once read back whole, never over a file already there.
    const QFileInfo target(request.output);
    const QString folder = target.absolutePath();
    exporting::OutputFiles::prepareFolder(folder);
    struct PartialFile {
        QString path;
        ~PartialFile() {
            if (!path.isEmpty()) QFile::remove(path);
        }
    } partial{exporting::OutputFiles::partialPath(folder)};

    const QStringList args = buildArguments(graph, extraInputs, request.settings, partial.path);
    qCInfo(lcMontage).noquote() << QStringLiteral("[Montage] Exporting %1 segments → %2")
                                       .arg(request.plan.segments.size())
                                       .arg(target.fileName());
    qCDebug(lcMontage).noquote() << "[Montage] ffmpeg " + args.join(QLatin1Char(' '));
    QStringList images;
    for (const auto& o : overlays) images << o.imagePath;
    const auto requireSourceAsAnalysed = [&request] {
        if (request.expectedSource) core::requireUnchanged(*request.expectedSource);
    };
    try {
        media::runFFmpeg({QStringLiteral("Exporting the montage"), {}}, args,
                         progress ? std::optional<double>(layout.totalDuration) : std::nullopt,
                         progress, token);
        render::ExportFailure::verifyVideo(partial.path,
                                           montageLength(request.source, plan, layout, info));
    } catch (const media::FFmpegError& error) {
        // A video written over while ffmpeg reads it fails as a damaged
        // file or a short montage; the change is the cause the user is told.
        requireSourceAsAnalysed();
        throw render::ExportFailure::translate(error, images);
    }
    // Written over while it was read, the video may have given the montage
    // frames of the other one, with nothing failing: it is not kept.
    requireSourceAsAnalysed();
    result.outputPath = exporting::OutputFiles::publish(partial.path, folder, target.fileName());
    partial.path.clear();
    qCInfo(lcMontage).noquote() << "[Montage] Export complete: " +
                                       QFileInfo(result.outputPath).fileName();
    return result;
}

}  // namespace vantorel::montage
