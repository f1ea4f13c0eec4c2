/*
 * Copies stream slices into one fixed-size frame buffer and calls the sink each time it fills. A
 * partly filled frame is carried over to the next call.
 */
#include "platform/frame_assembler.h"

#include <algorithm>
#include <cstring>

namespace vantorel::platform {

FrameAssembler::FrameAssembler(int width, int height, PixelFormat format,
                               std::function<void(const ImageFrame&)> sink)
    : sink_(std::move(sink)) {
    frame_.width = width;
    frame_.height = height;
    frame_.format = format;
    frame_.pixels.resize(frame_.byteCount());
}

void FrameAssembler::feed(const QByteArray& chunk) {
    // A frame of zero bytes offers no room, so the loop would never advance.
    if (frame_.pixels.empty()) return;
    const char* data = chunk.constData();
    qsizetype left = chunk.size();
    // With 6-byte frames, slices of 4 and 10 bytes complete two frames and leave 2 bytes waiting.
    while (left > 0) {
        const std::size_t room = frame_.pixels.size() - filled_;
        const std::size_t take = std::min<std::size_t>(room, std::size_t(left));
        std::memcpy(frame_.pixels.data() + filled_, data, take);
        filled_ += take;
        data += take;
        left -= qsizetype(take);
        if (filled_ == frame_.pixels.size()) {
            filled_ = 0;
            sink_(frame_);
        }
    }
}

}  // namespace vantorel::platform
