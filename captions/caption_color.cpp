#include "captions/caption_color.h"

namespace vantorel::captions {

std::optional<QString> hexColorDigits(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char('#')) ++from;
    while (to > from && text.at(to - 1) == QLatin1Char('#')) --to;
    const QString digits = text.mid(from, to - from);
    if (digits.size() != 6) return std::nullopt;
    for (QChar c : digits) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex) return std::nullopt;
    }
    return digits;
}

bool isValidHexColor(const QString& text) {
    return hexColorDigits(text).has_value();
}

std::optional<QColor> parseHexColor(const QString& text) {
    const auto digits = hexColorDigits(text);
    if (!digits) return std::nullopt;
    bool ok = false;
    const uint value = digits->toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QString validHexColorOr(const QString& text, const QString& fallback) {
    return isValidHexColor(text) ? text : fallback;
}

}  // namespace vantorel::captions
