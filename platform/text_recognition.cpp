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
        api.SetVariable("debug_file", "/dev/null");
    }
};

// Lines of one picture as Tesseract segments and reads it.
std::vector<TextObservation> readLines(tesseract::TessBaseAPI& api,
                                       const std::vector<std::uint8_t>& grey, int width, int height,
                                       tesseract::PageSegMode mode) {
    std::vector<TextObservation> out;
    api.SetPageSegMode(mode);
    api.SetImage(grey.data(), width, height, 1, width);
    if (api.Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        const auto level = tesseract::RIL_TEXTLINE;
        if (it) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(level));
                if (!text || QString::fromUtf8(text.get()).trimmed().isEmpty()) continue;
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!it->BoundingBox(level, &left, &top, &right, &bottom)) continue;
                TextObservation o;
                o.text = QString::fromUtf8(text.get());
                o.confidence = std::clamp(it->Confidence(level) / 100.0F, 0.0F, 1.0F);
                o.box = {double(left) / width, double(top) / height, double(right - left) / width,
                         double(bottom - top) / height};
                out.push_back(std::move(o));
            } while (it->Next(level));
        }
    }
    api.Clear();
    return out;
}

// Black where the picture is brighter (or darker) than `threshold`, white
// elsewhere: white or black lettering alone, as dark print on paper, which
// Tesseract's layout analysis finds even over a busy picture.
std::vector<std::uint8_t> lettering(const std::vector<std::uint8_t>& grey, int threshold,
                                    bool bright) {
    std::vector<std::uint8_t> mask(grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i)
        mask[i] = (bright ? grey[i] > threshold : grey[i] < threshold) ? 0 : 255;
    return mask;
}

double overlap(const NormalizedRect& a, const NormalizedRect& b) {
    const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    if (w <= 0 || h <= 0) return 0.0;
    return w * h / std::max(1e-9, std::min(a.area(), b.area()));
}

class TesseractRecognizer : public TextRecognizer {
public:
    std::vector<TextObservation> recognize(const ImageFrame& frame) const override {
        if (frame.isEmpty()) return {};
        thread_local std::unique_ptr<Engine> engine;
        if (!engine) engine = std::make_unique<Engine>();
        if (!engine->ready) return {};

        // Three readings: the picture itself, its bright lettering and its
        // dark lettering. A line found in more than one is kept once, at its
        // most confident reading.
        const auto grey = toGrey(frame);
        std::vector<TextObservation> found =
            readLines(engine->api, grey, frame.width, frame.height, tesseract::PSM_AUTO);
        for (const bool bright : {true, false}) {
            const auto mask = lettering(grey, bright ? 200 : 56, bright);
            for (auto& o : readLines(engine->api, mask, frame.width, frame.height,
                                     tesseract::PSM_SPARSE_TEXT))
                found.push_back(std::move(o));
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.confidence > b.confidence; });
        std::vector<TextObservation> kept;
        for (auto& o : found) {
            const bool seen = std::any_of(kept.begin(), kept.end(), [&](const auto& k) {
                return overlap(k.box, o.box) > 0.5;
            });
            if (!seen) kept.push_back(std::move(o));
        }
        std::stable_sort(kept.begin(), kept.end(),
                         [](const auto& a, const auto& b) { return a.box.y < b.box.y; });
        return kept;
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
