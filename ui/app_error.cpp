/*
 * Builds the sentence the alert shows: most kinds put a fixed prefix before the stored text, while
 * a disk shortage is worded from the two stored sizes. Exceptions come in as generic errors
 * carrying the text core::userMessage gives for them, which is then shown unchanged.
 */
#include "ui/app_error.h"

#include "core/disk_space.h"
#include "core/error.h"

#include <QObject>

namespace vantorel::ui {

AppError AppError::from(const std::exception& error) {
    return generic(core::userMessage(error));
}

QString AppError::description() const {
    switch (kind_) {
        case Kind::ffmpegFailed:
            return QStringLiteral("FFmpeg error: ") + text_;
        case Kind::whisperFailed:
            return QStringLiteral("Transcription failed: ") + text_ +
                   QStringLiteral(". Try a smaller model.");
        case Kind::llmParseFailed:
            return QStringLiteral("AI analysis error: ") + text_;
        case Kind::diskSpaceInsufficient:
            return core::DiskSpace::shortageSentence(required_, available_);
        case Kind::unsupportedCodec:
            return QStringLiteral("Unsupported codec: ") + text_ +
                   QStringLiteral(". Try converting to MP4 first.");
        case Kind::exportFailed:
            return QStringLiteral("Export failed: ") + text_;
        case Kind::modelLoadFailed:
            return QStringLiteral("Failed to load AI model: ") + text_;
        case Kind::networkError:
            return QStringLiteral("Network error: ") + text_;
        case Kind::generic:
            return text_;
    }
    // Reached only when kind_ holds a value outside the enumerators; without it the function would
    // end without returning a string.
    return text_;
}

}  // namespace vantorel::ui
