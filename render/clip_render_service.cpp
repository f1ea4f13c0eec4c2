#include "render/clip_render_service.h"
#include "brandkit/brand_fonts.h"

#include "captions/core_ass_generator.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "core/disk_space.h"
#include "core/number_format.h"
#include "core/source_video_access.h"
#include "media/ffmpeg_error.h"
#include "media/frame_grab.h"
#include "media/media_logging.h"
#include "media/media_probes.h"
#include "render/clip_audio_mix.h"
#include "render/clip_render_graph.h"
#include "render/export_failure.h"
#include "render/hook_card_renderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

namespace vantorel::render {

using media::EncoderProfile;
using media::encoderProfile;
using media::FFmpegError;
using media::probeDuration;
using media::probeHasAudioStream;
using media::probeVideoSize;
using media::runFFmpeg;
using media::VideoSize;

namespace {

int baseFontSize(captions::CaptionSize size) {
    switch (size) {
        case captions::CaptionSize::small:
            return 60;
        case captions::CaptionSize::medium:
            return 78;
        case captions::CaptionSize::large:
            return 96;
        case captions::CaptionSize::extraLarge:
            return 112;
    }
    return 78;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The script goes to the render's scratch folder in the application's
// temporary folder, whose drive need not be the export folder's.
void writeScript(const QString& path, const QString& script) {
    const auto written = core::AtomicFile::write(path, script.toUtf8());
    if (written.diskFull) throw FFmpegError::exportScratchDiskFull(core::AppPaths::tempDir());
    if (!written) {
        throw FFmpegError::captionBurnInFailed(QStringLiteral("Cannot write the caption file: ") +
                                               written.reason);
    }
}

// The logo and overlay images a render lays over the video.
QStringList overlayImages(const ClipRenderRequest& request) {
    QStringList images;
    if (request.watermark) images << request.watermark->imagePath;
    for (const auto& overlay : request.extraOverlays) images << overlay.imagePath;
    return images;
}

QString readScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FFmpegError::captionBurnInFailed(QStringLiteral("Cannot read the caption file: ") +
                                               path);
    }
    return QString::fromUtf8(file.readAll());
}

// Owns the overlay images made for one render and removes them at the end,
// whatever way the render ends.
class OverlayFiles {
public:
    RenderOverlays overlays;

    ~OverlayFiles() {
        captions::removeCaptionBackdropImages(overlays.backdrops);
        captions::removeEmojiOverlayImages(overlays.emojis);
        media::removeTemporaryFile(overlays.glowPath);
        // The hook card, caption script and border frames sit in the render's
        // private folder, which goes with it.
    }
};

// Steps 3 to 5 of the overlay stages: backdrops, the caption script, emojis.
void prepareCaptions(const ClipRenderRequest& request, const RenderGeometry& g,
                     const QString& folder, RenderOverlays& o) {
    const bool burnIn = request.burnInCaptions &&
                        (!request.captions.empty() || request.captionScriptPath.has_value());
    if (!burnIn) {
        qCInfo(lcFFmpeg).noquote()
            << QStringLiteral("[FFmpeg] Skipping caption burn-in — burnIn=%1 count=%2")
                   .arg(boolText(request.burnInCaptions))
                   .arg(request.captions.size());
        return;
    }
    const auto& style = request.captionStyle;
    const captions::CaptionLines lines =
        request.captionScriptPath
            ? request.captions
            : captions::CoreASSGenerator::makeDialogueEvents(request.captions, style, g.outW);
    const bool pillsAsImages = style.showsActiveWordPill();
    if (pillsAsImages && !lines.empty() && !request.captionScriptPath) {
        o.backdrops = captions::makeCaptionBackdropEvents(lines, style, g.outW, g.outH);
    }

    const QString script = request.captionScriptPath
                               ? readScript(*request.captionScriptPath)
                               : captions::CoreASSGenerator::makeScript(
                                     lines, style, g.outW, g.outH, !pillsAsImages, std::nullopt,
                                     request.settings.captionOffsetSeconds);
    const int dialogues = captions::CoreASSGenerator::dialogueCount(script);
    const auto validation = captions::CoreASSGenerator::validate(script);
    if (!validation.isValid) {
        qCWarning(lcFFmpeg).noquote()
            << "[FFmpeg] ASS validation warnings: " + validation.problems.join("; ");
    }
    if (dialogues < 1) {
        throw FFmpegError::captionBurnInFailed(
            QStringLiteral("Caption burn-in produced no subtitle events (%1 segment(s) in, 0 "
                           "dialogue lines out).")
                .arg(lines.size()));
    }
    const QString assPath = QDir(folder).filePath(
        QStringLiteral("vantorel_captions_%1.ass")
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    writeScript(assPath, script);
    o.assPath = assPath;
    // Brand kit fonts live in one folder; libass finds them only through it.
    o.fontsDir = burnInFontsFolder(brandkit::brandFontsDirForBurnIn(), folder);
    qCInfo(lcFFmpeg).noquote()
        << QStringLiteral(
               "[FFmpeg] Burning %1 caption segment(s) via ASS — %2 dialogue line(s) — %3")
               .arg(lines.size())
               .arg(dialogues)
               .arg(QFileInfo(assPath).fileName());

    if (style.emojiReactEnabled && !lines.empty() && !request.captionScriptPath) {
        o.emojis = captions::makeEmojiExportEvents(lines, g.outW, request.llmEmojis);
        o.emojiSize = emojiOverlaySize(g.outW);
        if (!o.emojis.empty()) {
            o.emojiY = captions::CoreASSGenerator::measureLine(
                style.position, g.outW, g.outH, o.emojiSize, style.layoutFontName(),
                baseFontSize(style.size), style.verticalOffset);
        }
    }
}

void prepareBorder(const ClipRenderRequest& request, const RenderGeometry& g, const QString& folder,
                   RenderOverlays& o) {
    if (!request.borderStyle || !request.borderStyle->isEnabled) return;
    const auto& border = *request.borderStyle;
    BorderImages images = makeBorderImages(border, g.outW, g.outH, folder);
    o.ring = std::move(images.ring);
    o.glowPath = std::move(images.glow);
    if (border.mode != captions::ClipBorderMode::revolving)
        o.borderLine = BorderLine{border.scaledWidth(g.outH), borderFilterColor(border.colorHex)};
}

// Where the source's picture as the export reads it (held as long as the
// source lasts) and its sound end, in seconds from the clip's start; 0 for
// what it does not have or say.
struct SourceEnds {
    double picture = 0.0;
    double source = 0.0;  // the file's own length, at least the picture's
    double sound = 0.0;
};

SourceEnds sourceEnds(const ClipRenderRequest& request,
                      const std::optional<media::MediaInfo>& info) {
    SourceEnds ends;
    if (!info) return ends;
    const auto fromStart = [&](double end) {
        return end > 0.0 ? std::max(end - request.startTime, 0.0) : 0.0;
    };
    ends.picture = fromStart(media::heldSourceEnd(*info));
    ends.source = std::max(ends.picture, fromStart(info->duration));
    if (info->hasAudio) ends.sound = fromStart(info->soundSeconds());
    return ends;
}

std::optional<media::MediaInfo> probedSource(const ClipRenderRequest& request) {
    try {
        return media::probeMedia(request.sourcePath);
    } catch (const FFmpegError& error) {
        qCWarning(lcFFmpeg).noquote()
            << "[FFmpeg] Source length unknown, checking the clip's own: " + error.userMessage();
    }
    return std::nullopt;
}

// The stretches of the clip's time line its picture plays, joined end to
// end: the kept stretches of its cut plan, its framing windows, or the whole
// clip.
std::vector<std::pair<double, double>> playedStretches(const RenderGeometry& g,
                                                       const ClipRenderRequest& request) {
    std::vector<std::pair<double, double>> stretches;
    if (g.useJumpCuts) {
        for (const auto& kept : *request.keepSegments)
            stretches.emplace_back(std::max(kept.start, 0.0), std::max(kept.end, kept.start));
    } else if (g.timelineReframe) {
        for (const auto& w : g.keptWindows) {
            const double start = std::max(w.start, 0.0);
            stretches.emplace_back(start, std::min(std::max(w.end, start + 0.02), g.clipDuration));
        }
    }
    if (stretches.empty()) stretches.emplace_back(0.0, g.clipDuration);
    return stretches;
}

// The finished clip as planned: its stretches as far as the source lasts
// (its picture held to the end of the longer of its picture and its sound;
// at most to the file's end, which a sound's padding can set a little
// later), and its sound where the source has sound. A source whose length is
// unknown is taken to last the whole clip.
ExportFailure::ExpectedLength expectedLength(const ClipRenderRequest& request,
                                             const RenderGeometry& g,
                                             const std::optional<media::MediaInfo>& info) {
    const SourceEnds ends = sourceEnds(request, info);
    const bool known = ends.picture > 0.0;
    const auto within = [](const std::pair<double, double>& stretch, double end) {
        return std::max(std::min(stretch.second, end) - stretch.first, 0.0);
    };
    ExportFailure::ExpectedLength expected;
    const auto stretches = playedStretches(g, request);
    expected.stretches = static_cast<int>(stretches.size());
    expected.sourceFrame = ExportFailure::longestFrame(request.sourcePath);
    for (const auto& stretch : stretches) {
        const double whole = stretch.second - stretch.first;
        expected.pictureAtLeast += known ? within(stretch, ends.picture) : whole;
        expected.pictureAtMost += known ? within(stretch, ends.source) : whole;
        // Silence read in place of a sound that has ended lasts as long as
        // the picture.
        const double soundEnd = g.sound.silent ? ends.picture : ends.sound;
        if (g.hasAudio) expected.soundSeconds += known ? within(stretch, soundEnd) : whole;
    }
    return expected;
}

// The picture and its soundtrack as the source has it, written to the
// request's output. Returns the plan the output is checked against.
ExportFailure::ExpectedLength renderPicture(const ClipRenderRequest& request,
                                            const core::ProgressCallback& progress,
                                            const core::CancellationToken& token) {
    const VideoSize source = probeVideoSize(request.sourcePath);
    const bool hasAudio = probeHasAudioStream(request.sourcePath);
    RenderGeometry g = planRenderGeometry(request, source, hasAudio);
    const std::optional<media::MediaInfo> info = probedSource(request);
    if (info) {
        g.picture = media::planHeldPicture(*info, request.endTime, request.settings.frameRate);
        if (g.hasAudio) {
            g.sound = media::planSoundRead(*info, request.startTime,
                                           std::max(request.endTime - request.startTime, 0.1));
        }
    } else {
        g.picture.rate = request.settings.frameRate > 0 ? request.settings.frameRate : 30.0;
    }
    if (g.sound.silent) {
        qCInfo(lcFFmpeg).noquote()
            << QStringLiteral(
                   "[FFmpeg] The clip starts after the source's sound has ended: its sound "
                   "track is %1s of silence")
                   .arg(core::fixed(g.sound.seconds, 2));
    }
    if (g.picture.holdSeconds > 0.0) {
        qCInfo(lcFFmpeg).noquote()
            << QStringLiteral(
                   "[FFmpeg] The source's picture ends before its sound: its last "
                   "frame is held for %1s")
                   .arg(core::fixed(g.picture.holdSeconds, 2));
    }
    RenderGraph graph = buildLayoutStage(request, g);
    if (g.useJumpCuts) {
        qCInfo(lcFFmpeg).noquote()
            << QStringLiteral(
                   "[FFmpeg] jump-cut export: %1 keep segment(s), output %2s, timelineReframe=%3")
                   .arg(request.keepSegments->size())
                   .arg(core::fixed(g.clipDuration, 2), boolText(g.timelineReframe));
    } else if (g.timelineReframe) {
        qCInfo(lcFFmpeg).noquote()
            << QStringLiteral("[FFmpeg] timeline-reframe export: %1 crop window(s), output %2s")
                   .arg(g.keptWindows.size())
                   .arg(core::fixed(g.clipDuration, 2));
    }

    // In the application's temporary folder: what a killed render leaves
    // there goes at the next start.
    QTemporaryDir workDir(core::AppPaths::scratchPath(QStringLiteral("vantorel_render_XXXXXX")));
    if (!workDir.isValid()) {
        if (core::DiskSpace::saysDiskFull(workDir.errorString()))
            throw FFmpegError::exportScratchDiskFull(core::AppPaths::tempDir());
        qCWarning(lcFFmpeg).noquote()
            << "[FFmpeg] Cannot create a temporary folder for the render:" << workDir.errorString();
        throw FFmpegError::stepFailed(
            QStringLiteral("The export could not make its scratch folder in \"%1\"; check that "
                           "the folder can be written, then try again.")
                .arg(QDir::toNativeSeparators(core::AppPaths::tempDir())),
            workDir.errorString());
    }
    const QString folder = workDir.path();
    token.throwIfCancelled();

    OverlayFiles files;
    RenderOverlays& o = files.overlays;
    if (request.hookCard.enabled && request.hookText && !request.hookText->trimmed().isEmpty()) {
        o.hookCardPath =
            renderHookCardPNG(g.outW, g.outH, *request.hookText, request.hookStyle, folder);
        o.hookDuration = request.hookCard.duration;
    }
    prepareCaptions(request, g, folder, o);
    prepareBorder(request, g, folder, o);
    const bool primaryExists = request.watermark && QFileInfo::exists(request.watermark->imagePath);
    o.watermarks = collectWatermarkConfigs(primaryExists, request.watermark, request.extraOverlays);
    token.throwIfCancelled();

    const EncoderProfile profile =
        encoderProfile(renderCodec(request.settings), renderPurpose(request.settings));
    const RenderCommand command = buildRenderCommand(request, g, std::move(graph), o, profile);
    qCInfo(lcFFmpeg).noquote() << QStringLiteral("[FFmpeg] trim %1 + %2 (absolute end %3)")
                                      .arg(core::fixed(request.startTime, 3),
                                           core::fixed(g.clipDuration, 3),
                                           core::fixed(request.endTime, 3));
    qCInfo(lcFFmpeg).noquote() << QStringLiteral("[FFmpeg] filter_complex: %1 hasAudio=%2")
                                      .arg(command.loggedGraph, boolText(g.hasAudio));

    QElapsedTimer timer;
    timer.start();
    try {
        runFFmpeg({QStringLiteral("Exporting the clip"), {}}, command.arguments, g.clipDuration,
                  progress, token);
    } catch (...) {
        QFile::remove(request.outputPath);  // never leave a half-written clip behind
        throw;
    }

    qCInfo(lcExportEngine).noquote()
        << QStringLiteral("[ExportEngine] Completed export in %1s for %2s clip")
               .arg(core::fixed(timer.elapsed() / 1000.0, 2), core::fixed(g.clipDuration, 1));
    if (g.useJumpCuts) {
        double probed = -1.0;
        try {
            probed = probeDuration(request.outputPath);
        } catch (const FFmpegError&) {
            probed = -1.0;
        }
        qCInfo(lcFFmpeg).noquote()
            << QStringLiteral("[FFmpeg] jump-cut export: %1 segment(s), expected %2s, probed %3s")
                   .arg(request.keepSegments->size())
                   .arg(core::fixed(g.clipDuration, 3), core::fixed(probed, 3));
    }
    return expectedLength(request, g, info);
}

void renderAndMix(const ClipRenderRequest& request, const core::ProgressCallback& progress,
                  const core::CancellationToken& token);

}  // namespace

BorderImages makeBorderImages(const captions::ClipBorderStyle& border, int outW, int outH,
                              const QString& folder) {
    BorderImages images;
    const int width = border.scaledWidth(outH);
    if (border.mode == captions::ClipBorderMode::revolving) {
        try {
            images.ring = RevolvingBorderRenderService::renderRevolvingRing(
                outW, outH, width, border.glowEnabled,
                border.revolvingPalette == captions::RevolvingBorderPalette::custom
                    ? BorderPalette::custom
                    : BorderPalette::rainbow,
                border.colorHex, border.revolvingCycleSeconds, folder);
        } catch (const FFmpegError& error) {
            qCWarning(lcFFmpeg).noquote()
                << "[FFmpeg] Revolving border render failed: " + error.userMessage() +
                       ". Skipping border.";
        }
    } else if (border.glowEnabled) {
        try {
            images.glow = RevolvingBorderRenderService::renderSolidGlow(outW, outH, width,
                                                                        border.colorHex, folder);
        } catch (const FFmpegError& error) {
            qCWarning(lcFFmpeg).noquote()
                << "[FFmpeg] Solid border glow render failed: " + error.userMessage() +
                       ". Continuing with plain edge.";
        }
    }
    return images;
}

void exportClip(const ClipRenderRequest& request, const core::ProgressCallback& progress,
                const core::CancellationToken& token) {
    // A clip of a video changed since its analysis would show another
    // picture under its captions: refused, in one sentence, before ffmpeg.
    const auto requireSourceAsAnalysed = [&request] {
        if (request.expectedSource) core::requireUnchanged(*request.expectedSource);
    };
    requireSourceAsAnalysed();
    try {
        ExportFailure::refuseUnusableImages(overlayImages(request));
        renderAndMix(request, progress, token);
    } catch (const FFmpegError& error) {
        // A video written over while ffmpeg reads it fails as a damaged
        // file or a short export; the change is the cause the user is told.
        requireSourceAsAnalysed();
        throw ExportFailure::translate(error, overlayImages(request));
    }
    // Written over while it was read, the video may have given the clip
    // frames of the other one, with nothing failing: the clip is not kept.
    try {
        requireSourceAsAnalysed();
    } catch (const core::SourceChangedError&) {
        QFile::remove(request.outputPath);
        throw;
    }
}

namespace {

void renderAndMix(const ClipRenderRequest& request, const core::ProgressCallback& progress,
                  const core::CancellationToken& token) {
    // ffmpeg's exit code does not prove the file whole (a failed trailer can
    // end with 0): the file is read back before anyone may use it.
    struct Unverified {
        const QString& path;
        bool verified = false;
        ~Unverified() {
            if (!verified) QFile::remove(path);
        }
    } output{request.outputPath};

    const AudioMixPlan plan = planAudioMix(request, probeHasAudioStream(request.sourcePath));
    if (plan.kind == AudioMixPlan::Kind::none) {
        ExportFailure::verifyVideo(request.outputPath, renderPicture(request, progress, token));
        output.verified = true;
        return;
    }
    // The picture goes to "temp_<name>" first; the audio step writes the output.
    ClipRenderRequest picture = request;
    picture.outputPath = audioMixScratchPath(request.outputPath);
    picture.audioAdjustments.reset();
    picture.voiceOverPath.reset();
    struct ScratchFile {
        QString path;
        ~ScratchFile() { QFile::remove(path); }
    } scratch{picture.outputPath};

    constexpr double kPictureShare = 0.9;
    const core::ProgressCallback pictureProgress =
        progress ? core::ProgressCallback([&](const core::Progress& p) {
            core::Progress scaled = p;
            scaled.fraction = p.fraction * kPictureShare;
            progress(scaled);
        })
                 : core::ProgressCallback{};
    ExportFailure::ExpectedLength expected = renderPicture(picture, pictureProgress, token);
    // A voice-over over a source without sound is padded to the picture.
    if (plan.kind == AudioMixPlan::Kind::voiceOver && expected.soundSeconds <= 0.0)
        expected.soundSeconds = expected.pictureAtLeast;
    token.throwIfCancelled();
    try {
        const core::ProgressCallback mixProgress =
            progress ? core::ProgressCallback([&](const core::Progress& p) {
                core::Progress scaled = p;
                scaled.fraction = kPictureShare + p.fraction * (1 - kPictureShare);
                progress(scaled);
            })
                     : core::ProgressCallback{};
        applyAudioMix(plan, picture.outputPath, request, probeDuration(picture.outputPath),
                      mixProgress, token);
    } catch (...) {
        QFile::remove(request.outputPath);  // never leave a half-mixed clip behind
        throw;
    }
    ExportFailure::verifyVideo(request.outputPath, expected);
    output.verified = true;
    if (progress) progress({{}, {}, 1.0});
}

}  // namespace

std::optional<QString> burnInFontsFolder(const QString& fontsFolder, const QString& scratchFolder) {
    const QDir source(fontsFolder);
    if (fontsFolder.isEmpty() || !QFileInfo(fontsFolder).isDir()) return std::nullopt;
    const QString linked = QDir(scratchFolder).filePath(QStringLiteral("fonts"));
    if (!QDir().mkpath(linked)) return std::nullopt;
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        // isFile() follows a link and is false for a FIFO, socket or device.
        if (!entry.isFile()) continue;
        const QString target = entry.canonicalFilePath();
        if (target.isEmpty() || !QFile::link(target, QDir(linked).filePath(entry.fileName()))) {
            qCWarning(lcFFmpeg).noquote()
                << QStringLiteral("[FFmpeg] Cannot hand the font %1 to the caption burn-in")
                       .arg(entry.fileName());
        }
    }
    return linked;
}

}  // namespace vantorel::render
