#pragma once

#include <QColor>
#include <QString>

namespace vantorel::clips {

// "m:ss" of a duration in seconds, truncated toward zero to whole seconds:
// 7.5 gives "0:07", 125.9 gives "2:05".
QString formatCardDuration(double seconds);

// "m:ss" of a time on the source video, for tooltips and captions; negative
// and non-finite times read as zero.
QString formatTimecode(double seconds);

// The colour a virality score (0…100) is drawn in: green from 80, accent blue
// from 60, orange from 40, red below.
QColor scoreColor(qint64 score);

// Outside text (a title, a name) ready to be shown among other text: each line
// is set apart from its neighbours' direction (first-strong isolate … pop), so
// a direction override inside it reaches neither the text around it nor the
// next line.
QString isolatedText(const QString& text);

}  // namespace vantorel::clips
