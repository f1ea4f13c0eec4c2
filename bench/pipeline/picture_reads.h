#pragma once

#include <QString>

namespace vantorel::bench {

// Each piece of the road that decodes the picture, run on its own with
// nothing beside it: its wall and processor seconds (its decoders included)
// and the processor seconds per minute of video.
void printPictureReadsAlone(const QString& video, double duration);

}  // namespace vantorel::bench
