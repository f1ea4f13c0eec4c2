/*
 * Turns seconds into clock text and typed clock text back into seconds. Formatting drops the
 * fraction of a second. Parsing trims both ends, splits at the colons and folds the pieces
 * together from left to right. No state is kept between calls.
 */
#include "editor/views/editor_time.h"

#include "core/number_format.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace vantorel::editor {

QString formatTime(double seconds) {
    // NaN would pass a plain comparison with 1.0, so finiteness is asked first.
    if (!std::isfinite(seconds) || seconds < 1.0) return QStringLiteral("0:00");
    // Beyond a century the text stops meaning anything; keep the arithmetic sound.
    const double capped = std::min(seconds, 100.0 * 365 * 24 * 3600);
    const qint64 t = static_cast<qint64>(capped);
    if (t < 3600) return QString::asprintf("%lld:%02lld", t / 60, t % 60);
    return QString::asprintf("%lld:%02lld:%02lld", t / 3600, (t % 3600) / 60, t % 60);
}

namespace {

std::optional<double> parsePiece(const QString& piece) {
    // The C reading skips white space before a number; a piece may have none.
    if (piece.isEmpty() || piece.front().isSpace()) return std::nullopt;
    const std::optional<double> value = core::readCNumber(piece);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin))) ++begin;
    while (end > begin && blank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

}  // namespace

std::optional<double> parseTime(const QString& text) {
    const QString trimmed = trimSpacesAndTabs(text);
    const QStringList pieces = trimmed.split(u':');
    // An empty text still splits into one empty piece, which parsePiece refuses, so zero pieces
    // cannot occur.
    if (pieces.size() > 3) return std::nullopt;
    double total = 0.0;
    for (const QString& piece : pieces) {
        const std::optional<double> value = parsePiece(piece);
        if (!value) return std::nullopt;
        // "1:02:05" runs through 1, 62 and 3725.
        total = total * 60.0 + *value;
    }
    // Finite pieces can still overflow when multiplied by 60.
    if (!std::isfinite(total)) return std::nullopt;
    return total;
}

}  // namespace vantorel::editor
