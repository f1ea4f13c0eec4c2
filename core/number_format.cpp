/*
 * Converts doubles to text or integers, and text to doubles, without consulting the application's
 * locale; non-finite input is replaced before it is formatted or cast.
 */
#include "core/number_format.h"

#include <QByteArray>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vantorel::core {

QString fixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    return QString::number(value, 'f', decimals);  // QString::number is locale-independent
}

QString shortest(double value) {
    if (!std::isfinite(value)) value = 0.0;
    // 30 becomes "30.000000", then "30.", then "30"; digits past the sixth decimal are rounded
    // away.
    QString text = QString::number(value, 'f', 6);
    if (text.contains('.')) {
        while (text.endsWith('0')) text.chop(1);
        if (text.endsWith('.')) text.chop(1);
    }
    // -0.0000001 is written as "-0.000000", which the trimming leaves as "-0".
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

int toIntSafe(double value, int fallback) {
    if (!std::isfinite(value)) return fallback;
    const double r = std::round(value);
    // Clamped before the cast, because casting an out-of-range double is undefined behaviour.
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

long long toInt64Safe(double value, long long fallback) {
    if (!std::isfinite(value)) return fallback;
    const double r = std::round(value);
    // The largest long long has no exact double, so the bound sits a little below 2^63.
    if (r >= 9.2e18) return std::numeric_limits<long long>::max();
    if (r <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(r);
}

std::optional<double> readCNumber(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (!cLocale) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // "1.5x" stops at the x and a lone space converts nothing, so both give nullopt.
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

}  // namespace vantorel::core
