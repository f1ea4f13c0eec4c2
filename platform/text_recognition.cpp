#include "platform/text_recognition.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>

namespace vantorel::platform {
namespace {

const char* kLanguage = "eng";

std::vector<std::uint8_t> toGrey(const ImageFrame& frame) {
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    if (frame.format == PixelFormat::Gray8)
        return {frame.pixels.begin(), frame.pixels.begin() + static_cast<std::ptrdiff_t>(count)};
    std::vector<std::uint8_t> grey(count);
    const std::uint8_t* p = frame.pixels.data();
    for (std::size_t i = 0; i < count; ++i, p += 3)
        grey[i] = static_cast<std::uint8_t>((p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8);
    return grey;
}

struct Engine {
    tesseract::TessBaseAPI api;
    bool ready = false;

    Engine() {
        ready = api.Init(nullptr, kLanguage, tesseract::OEM_LSTM_ONLY) == 0;
        if (!ready) return;
        api.SetPageSegMode(tesseract::PSM_AUTO);
        api.SetVariable("debug_file", "/dev/null");
    }
};

class TesseractRecognizer : public TextRecognizer {
public:
    std::vector<TextObservation> recognize(const ImageFrame& frame) const override {
        if (frame.isEmpty()) return {};
        thread_local std::unique_ptr<Engine> engine;
        if (!engine) engine = std::make_unique<Engine>();
        if (!engine->ready) return {};

        const auto grey = toGrey(frame);
        auto& api = engine->api;
        api.SetImage(grey.data(), frame.width, frame.height, 1, frame.width);
        std::vector<TextObservation> out;
        if (api.Recognize(nullptr) != 0) {
            api.Clear();
            return out;
        }
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it) {
            const auto level = tesseract::RIL_TEXTLINE;
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(level));
                if (!text) continue;
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!it->BoundingBox(level, &left, &top, &right, &bottom)) continue;
                TextObservation o;
                o.text = QString::fromUtf8(text.get());
                o.confidence = std::clamp(it->Confidence(level) / 100.0F, 0.0F, 1.0F);
                o.box = {double(left) / frame.width, double(top) / frame.height,
                         double(right - left) / frame.width, double(bottom - top) / frame.height};
                out.push_back(std::move(o));
            } while (it->Next(level));
        }
        api.Clear();
        return out;
    }
};

}  // namespace

namespace vision {

std::shared_ptr<const TextRecognizer> textRecognizer() {
    static const auto shared = [] {
        // Tesseract runs OpenMP teams of its own inside every recognition.
        // Callers recognise frames on several threads at once, and nested
        // teams on a busy machine spin against each other (a scan then takes
        // ten times as long): recognitions run single-threaded here.
        omp_set_max_active_levels(0);
        return std::make_shared<TesseractRecognizer>();
    }();
    return shared;
}

bool hasTextModel() {
    static const bool found = [] {
        tesseract::TessBaseAPI api;
        const bool ok = api.Init(nullptr, kLanguage, tesseract::OEM_LSTM_ONLY) == 0;
        api.End();
        return ok;
    }();
    return found;
}

}  // namespace vision
}  // namespace vantorel::platform
