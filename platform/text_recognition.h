#pragma once

#include "platform/image_frame.h"
#include "platform/vision_service.h"

#include <QString>

#include <memory>
#include <vector>

// Reading printed text in a picture: Tesseract with its English model, one
// observation per text line. The model comes from the Debian package
// tesseract-ocr-eng; without it the recogniser reads nothing.
namespace vantorel::platform {

// One line of text found in a picture.
struct TextObservation {
    QString text;             // as read, untrimmed
    float confidence = 0.0F;  // 0...1
    NormalizedRect box;       // origin top left, as every box of the vision layer
};

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // The lines of one picture, top to bottom; empty when nothing could be
    // read or recognition failed. Safe to call from several threads at once.
    virtual std::vector<TextObservation> recognize(const ImageFrame& frame) const = 0;
};

namespace vision {

// The platform recogniser (Tesseract, English). Each calling thread gets its
// own engine, loaded on its first call.
std::shared_ptr<const TextRecognizer> textRecognizer();

// Whether the English model was found (false: recognize() reads nothing).
bool hasTextModel();

}  // namespace vision
}  // namespace vantorel::platform
