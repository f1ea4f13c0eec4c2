#pragma once

#include "captions/caption_line.h"

#include <QString>

// The one writer of subtitle text: SubRip (".srt") and the captions' words as
// plain text (".txt"). Every file of caption lines the application writes (the
// export's sidecars, the captions-only road) goes through it, so the same lines
// always give the same file.
namespace vantorel::captions::SubtitleText {

// "HH:MM:SS,mmm"; milliseconds are cut, not rounded (2.9999 gives
// 00:00:02,999), so a cue never ends later than its line; hours may pass 99.
QString srtTimestamp(double seconds);

// The lines sorted by start (stable) as numbered cues separated by one blank
// line, ending with a single line break; empty for no lines. A line break
// inside a line's text becomes a space (a blank line would end the cue early)
// and a line without text gives no cue.
QString srtText(const CaptionLines& lines);

// The lines' texts joined by single spaces, without a final line break.
QString plainText(const CaptionLines& lines);

// The text of one line as a cue shows it: control characters other than white
// space (NUL, ESC, ...) dropped, runs of white space holding a line break become
// one space, ends trimmed.
QString cueText(const QString& text);

}  // namespace vantorel::captions::SubtitleText
