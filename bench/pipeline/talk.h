#pragma once

#include <QString>

namespace vantorel::bench {

// A talk of `minutes` minutes at 1920×1080, 30 fps: the spoken sentences with
// 1.2 s pauses, looped, over a moving picture whose colours turn every 30 s
// (or a still one). Reused when it already exists.
// Empty when a tool failed (its lines on stderr).
QString makeTalk(const QString& folder, int minutes, bool still);

}  // namespace vantorel::bench
