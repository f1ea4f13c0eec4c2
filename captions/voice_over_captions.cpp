/*
 * Finds the captions file that belongs to a take and decodes its lines. A missing file is an
 * ordinary case and stays silent, while one that cannot be opened, parsed or decoded is logged.
 * Callers get nullopt for all of these.
 */
#include "captions/voice_over_captions.h"

#include "captions/captions_logging.h"
#include "core/json.h"

#include <QFile>
#include <QJsonArray>

namespace vantorel::captions::VoiceOverCaptions {

QString fileFor(const QString& take) {
    return take + QStringLiteral(".captions.json");
}

std::optional<CaptionLines> read(const QString& take) {
    QFile file(fileFor(take));
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCaptions).noquote()
            << "[Captions] Voice-over captions unreadable:" << file.errorString();
        return std::nullopt;
    }
    const auto body = core::json::parseObject(file.readAll());
    if (!body) {
        qCWarning(lcCaptions).noquote() << "[Captions] Voice-over captions are not JSON.";
        return std::nullopt;
    }
    try {
        // A missing or non-array "lines" value becomes an empty array here rather than an error.
        CaptionLines lines = decodeCaptionLines(body->value(QStringLiteral("lines")).toArray());
        // An empty list counts as no captions, so a returned list has at least one line.
        if (lines.empty()) return std::nullopt;
        return lines;
    } catch (const std::exception& error) {
        qCWarning(lcCaptions).noquote()
            << "[Captions] Voice-over captions unreadable:" << error.what();
        return std::nullopt;
    }
}

}  // namespace vantorel::captions::VoiceOverCaptions
