#pragma once

#include <QString>

namespace vantorel::captions {

// A caption's text as the text of one SubRip cue: its rows joined by line
// feeds, with blank rows (and breaks at either end) dropped. A blank line ends
// a cue in SubRip, so a caption typed with one would otherwise split into a
// false cue. Any line break counts: \n, \r\n, \r, U+2028 and U+2029.
QString srtCueText(const QString& text);

}  // namespace vantorel::captions
