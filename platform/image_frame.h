#pragma once

#include <cstdint>
#include <vector>

namespace vantorel::platform {

// Pixel layout of a decoded frame: 8-bit grey or 8-bit blue-green-red.
enum class PixelFormat { Gray8, Bgr24 };

// One decoded picture, rows packed without padding. The vision layers take
// frames in this form so code above them never names an imaging library.
struct ImageFrame {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Bgr24;
    std::vector<std::uint8_t> pixels;

    static int bytesPerPixel(PixelFormat format) { return format == PixelFormat::Gray8 ? 1 : 3; }
    int bytesPerPixel() const { return bytesPerPixel(format); }
    std::size_t byteCount() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
               static_cast<std::size_t>(bytesPerPixel());
    }
    bool isEmpty() const { return width <= 0 || height <= 0 || pixels.size() < byteCount(); }
};

}  // namespace vantorel::platform
