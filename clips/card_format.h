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

}  // namespace vantorel::clips
