#include "captions/ass_value_encoding.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vantorel::captions::CoreASSGenerator {

namespace {

struct Rgb {
    int r = 255;
    int g = 255;
    int b = 255;
};

std::optional<int> hexByte(const QString& two) {
    bool ok = false;
    const int value = two.toInt(&ok, 16);
    if (!ok || two.size() != 2 || two.startsWith(u'+') || two.startsWith(u'-')) return std::nullopt;
    return value;
}

std::optional<Rgb> readHex(const QString& hex) {
    qsizetype from = 0;
    qsizetype to = hex.size();
    auto trimmable = [](QChar c) { return c == u'#' || c == u' '; };
    while (from < to && trimmable(hex.at(from))) ++from;
    while (to > from && trimmable(hex.at(to - 1))) --to;
    const QString digits = hex.mid(from, to - from);
    if (digits.size() != 6) return std::nullopt;
    const auto r = hexByte(digits.mid(0, 2));
    const auto g = hexByte(digits.mid(2, 2));
    const auto b = hexByte(digits.mid(4, 2));
    if (!r || !g || !b) return std::nullopt;
    return Rgb{*r, *g, *b};
}

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029 || c == 0x0B || c == 0x0C ||
           c == 0x85;
}

}  // namespace

int roundHalfAway(double value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::round(value);  // std::round is half away from zero
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

QString styleColor(const QString& hex) {
    const auto rgb = readHex(hex);
    if (!rgb) return QStringLiteral("&H00FFFFFF");
    return QString::asprintf("&H00%02X%02X%02X", rgb->b, rgb->g, rgb->r);
}

QString tagColor(const QString& hex) {
    const auto rgb = readHex(hex);
    if (!rgb) return QStringLiteral("&HFFFFFF&");
    return QString::asprintf("&H%02X%02X%02X&", rgb->b, rgb->g, rgb->r);
}

QString alphaHex(double value) {
    int byte = std::isfinite(value) ? static_cast<int>(std::trunc(value)) : 0;
    byte = std::clamp(byte, 0, 255);
    return QString::asprintf("%02X", byte);
}

QString assTime(double seconds, double offset) {
    double t = seconds + offset;
    if (!std::isfinite(t) || t < 0) t = 0;
    const long long whole = static_cast<long long>(std::trunc(t));
    const int cs =
        std::clamp(static_cast<int>(std::trunc((t - static_cast<double>(whole)) * 100.0)), 0, 99);
    return QString::asprintf("%lld:%02lld:%02lld.%02d", whole / 3600, (whole % 3600) / 60,
                             whole % 60, cs);
}

QString fadeTag(bool fadeIn, bool fadeOut, double duration) {
    if (!std::isfinite(duration) || duration < 0.28) return {};
    const int c = roundHalfAway(duration * 0.35 * 100.0);
    const int in = fadeIn ? std::min(c, 12) : 0;
    const int out = fadeOut ? std::min(c, 10) : 0;
    if (in == 0 && out == 0) return {};
    return QStringLiteral("{\\fad(%1,%2)}").arg(in).arg(out);
}

QString escapeText(const QString& text, bool forceAllCaps) {
    const QString source = forceAllCaps ? text.toUpper() : text;
    QString out;
    out.reserve(source.size() + 8);
    const QList<uint> points = source.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (c == U'\r' && i + 1 < points.size() && points[i + 1] == U'\n') continue;  // CR LF once
        if (isLineBreak(c)) {
            out += QStringLiteral("\\N");
        } else if (c == U'\\') {
            // A word joiner after the backslash keeps "\N", "\h", "\{" and a
            // following tag block from being read as codes; it draws nothing.
            out += u'\\';
            out += QChar(0x2060);
        } else if (c == U'{') {
            out += QStringLiteral("\\{");
        } else if (c == U'\t') {
            out += u' ';
        } else if (c < 0x20 || c == 0x7F) {
            continue;
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    // Trim white space and hard breaks at both ends.
    for (bool changed = true; changed;) {
        changed = false;
        const QString trimmed = out.trimmed();
        if (trimmed.size() != out.size()) {
            out = trimmed;
            changed = true;
        }
        if (out.startsWith(QStringLiteral("\\N"))) {
            out.remove(0, 2);
            changed = true;
        }
        if (out.endsWith(QStringLiteral("\\N"))) {
            out.chop(2);
            changed = true;
        }
    }
    return out;
}

QString sanitizeFontName(const QString& family) {
    QString out;
    out.reserve(family.size());
    for (const QChar c : family) {
        if (c == u',' || c == u'\n' || c == u'\r' || c.category() == QChar::Other_Control ||
            c == QChar(0x2028) || c == QChar(0x2029)) {
            out += u' ';
        } else {
            out += c;
        }
    }
    out = out.simplified();
    while (out.startsWith(u'@')) out = out.mid(1).trimmed();
    return out.isEmpty() ? QStringLiteral("Arial") : out;
}

}  // namespace vantorel::captions::CoreASSGenerator
