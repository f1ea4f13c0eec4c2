#include "ui/app_error.h"

#include "core/error.h"

#include <QObject>

namespace vantorel::ui {

namespace {
// One decimal with '.', whatever the user's locale.
QString gigabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / 1073741824.0, 'f', 1);
}
}  // namespace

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
            return QStringLiteral("Insufficient disk space. Need %1 GB, only %2 GB available.")
                .arg(gigabytes(required_), gigabytes(available_));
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
    return text_;
}

}  // namespace vantorel::ui
