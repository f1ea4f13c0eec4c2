#pragma once

#include "captions/caption_backdrop_renderer.h"
#include "captions/emoji_overlay_images.h"
#include "media/encoder_profile.h"
#include "media/held_picture.h"
#include "media/media_probes.h"
#include "media/sound_read.h"
#include "render/clip_render_request.h"
#include "render/revolving_border_render_service.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The clip render's ffmpeg command, built as text: the layout stage (trim and
// framing), the overlay stages and the argument list. Pure functions of their
// inputs, so every graph can be checked without running ffmpeg.
namespace vantorel::render {

// Sizes, durations and switches computed once per render.
struct RenderGeometry {
    int srcW = 0;
    int srcH = 0;
    int outW = 0;
    int outH = 0;
    bool hasAudio = true;
    double clipDuration = 0.1;
    QString durationText;
    treatments::ExportWindows keptWindows;
    bool timelineReframe = false;
    bool useJumpCuts = false;
    // How the source's picture is read (media/held_picture.h): every chain
    // that takes input 0's picture takes it through this plan, and input 0
    // is seeked so as to keep the frame on show at the clip's start.
    media::HeldPicture picture;
    // How the source's sound is read from the same seek point (media/sound_read.h).
    media::SoundRead sound;
};

RenderGeometry planRenderGeometry(const ClipRenderRequest& request, media::VideoSize source,
                                  bool hasAudio);

// The labels of a split layout's chains: two copies of the picture in, each
// speaker's panel, and the joined picture out.
struct SplitLabels {
    QString inA, inB, panelA, panelB, out;
};

// A split layout as one outW x outH picture: each copy cropped to its speaker
// and filling its panel, the panels side by side or stacked. `after` follows
// the stack in its chain (nothing, or filters such as a grade).
QStringList splitLayoutChains(const SplitLayout& split, int srcW, int srcH, int outW, int outH,
                              const SplitLabels& labels, const QStringList& after = {});

// The video chains so far and the label the last one ends in.
struct RenderGraph {
    QStringList chains;
    QString videoLabel;
};

// Trims the clip out of input 0 and frames it (single crop, jump cuts, crop
// windows or two-speaker split); ends in "[vid]" or "[vstacked]".
RenderGraph buildLayoutStage(const ClipRenderRequest& request, const RenderGeometry& geometry);

// The static border's drawn edge.
struct BorderLine {
    int width = 1;
    QString color;  // "0xRRGGBB@1.0"
};

// The images and files the overlay stages draw, already made.
struct RenderOverlays {
    std::vector<captions::CaptionBackdropEvent> backdrops;
    std::optional<QString> hookCardPath;
    double hookDuration = 0.0;  // seconds the card shows (at most 2)
    std::optional<QString> assPath;
    // The brand fonts folder handed to libass, which does not see fonts
    // registered with Qt; none leaves libass to the system fonts alone.
    std::optional<QString> fontsDir;
    std::vector<captions::EmojiExportEvent> emojis;
    int emojiSize = 72;
    int emojiY = 0;
    std::optional<RevolvingBorderRenderService::Sequence> ring;
    std::optional<QString> glowPath;
    std::optional<BorderLine> borderLine;
    std::vector<brandkit::WatermarkConfig> watermarks;
};

// A stored overlay opacity as colorchannelmixer accepts it: clamped to
// 0...1, and fully opaque when the stored value is not a number.
double overlayOpacity(double stored);

// Emoji overlay width: 22 % of the output width, clamped to 72...260.
int emojiOverlaySize(int outputWidth);

// The full command of one render.
struct RenderCommand {
    QStringList arguments;
    QString loggedGraph;  // graph text before the watermark stage
    QString mappedVideoLabel;
};

// Adds the overlay chains to `graph` (ending in "[outv]"), the audio chain
// and the watermark stage, and lays out the whole argument list.
RenderCommand buildRenderCommand(const ClipRenderRequest& request, const RenderGeometry& geometry,
                                 RenderGraph graph, const RenderOverlays& overlays,
                                 const media::EncoderProfile& profile);

// Encoder choice of a render from its settings.
media::VideoCodec renderCodec(const exporting::ExportSettings& settings);
media::EncodePurpose renderPurpose(const exporting::ExportSettings& settings);

}  // namespace vantorel::render
