#pragma once

#include "captions/caption_line.h"
#include "core/clip_rationale.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantorel::captions {

// One emoji reaction burned into an export as a picture overlay.
struct EmojiExportEvent {
    QString emoji;
    QString imagePath;  // square PNG, side 2 × renderSize
    double startTime = 0;
    double endTime = 0;
    int renderSize = 0;  // width in output pixels at which the overlay is shown

    bool operator==(const EmojiExportEvent&) const = default;
};

// Overlay width for an output frame width: clamp(⌊0.22 × width⌋, 72, 260).
int emojiRenderSize(int frameWidth);

// Detects the reactions over all words of the lines and draws each distinct
// emoji once into a PNG. The images of one call live in a private folder of
// their own (mode 0700, unpredictable name, under the system temp folder), so
// concurrent renders never share or delete each other's files. Needs a
// QGuiApplication in the process. An image that cannot be drawn drops that
// reaction. Empty when there is nothing to show (then no folder is left).
std::vector<EmojiExportEvent> makeEmojiExportEvents(const std::vector<CaptionLine>& lines,
                                                    int frameWidth);

// The same with the language model's suggestions for the clip
// (`ClipRationale::llmEmojis`): the reactions the editor's preview shows
// (emojiReactionsForCaptionLines).
std::vector<EmojiExportEvent> makeEmojiExportEvents(
    const std::vector<CaptionLine>& lines, int frameWidth,
    const std::optional<std::vector<core::ClipRationale::LLMEmoji>>& llmEmojis);

// The same; the render passes its caption style along (not needed here).
struct CaptionStyle;
std::vector<EmojiExportEvent> makeEmojiExportEvents(const std::vector<CaptionLine>& lines,
                                                    int frameWidth, const CaptionStyle& style);

// Draws one emoji centred in a transparent square PNG of side 2 × ⌊sizePoints⌋
// inside `folder` (which must exist), with a name of the form
// "vt_emoji_<scalars joined by ->_<side>.png". Never replaces an existing
// file: when the name is taken (or is a link), nothing is written and the
// answer is empty.
std::optional<QString> renderEmojiImage(const QString& emoji, double sizePoints,
                                        const QString& folder);

// Deletes each distinct image once, then the private folders that held them
// when they are empty. Never fails; missing files are ignored.
void removeEmojiOverlayImages(const std::vector<EmojiExportEvent>& events);

}  // namespace vantorel::captions
