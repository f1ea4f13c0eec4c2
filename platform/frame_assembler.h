#pragma once

#include "platform/image_frame.h"

#include <QByteArray>

#include <functional>

namespace vantorel::platform {

// Cuts a stream of raw packed frames (as a decoder writes them to a pipe) into
// whole pictures. One buffer is reused: the sink sees each frame only for the
// length of its call.
class FrameAssembler {
public:
    FrameAssembler(int width, int height, PixelFormat format,
                   std::function<void(const ImageFrame&)> sink);

    // Takes any slice of the stream; calls the sink once per frame completed.
    void feed(const QByteArray& chunk);

private:
    ImageFrame frame_;
    std::size_t filled_ = 0;
    std::function<void(const ImageFrame&)> sink_;
};

}  // namespace vantorel::platform
