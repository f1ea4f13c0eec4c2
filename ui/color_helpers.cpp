/*
 * Converts between hex text and QColor. Both readers go through scanHex() and report no errors:
 * text without usable digits comes out black. Where alpha is read it is the last pair, unlike the
 * alpha-first form that QColor itself writes.
 */
#include "ui/color_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::ui {

namespace {
struct Scan {
    quint64 value = 0;
    int digits = 0;
};

int hexDigit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Leading white space skipped, optional 0x/0X, digits up to the first other
// character; a value too large for 64 bits saturates.
Scan scanHex(const QString& text) {
    Scan scan;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    // The prefix counts only when a hex digit follows. "0x1F" reads as 31, while "0xZZ" reads the
    // zero and stops at the x.
    const bool prefixed =
        i + 2 < text.size() && text.at(i) == QLatin1Char('0') &&
        (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) &&
        hexDigit(text.at(i + 2)) >= 0;
    if (prefixed) i += 2;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text.at(i));
        if (d < 0) break;
        ++scan.digits;
        // Tested before the shift, while the top four bits that would be lost are still there.
        // Sixteen digits fit, and leading zeros never overflow.
        if (scan.value > (std::numeric_limits<quint64>::max() >> 4)) overflow = true;
        scan.value = (scan.value << 4) | static_cast<quint64>(d);
    }
    if (overflow) scan.value = std::numeric_limits<quint64>::max();
    return scan;
}

QColor rgb(quint64 r, quint64 g, quint64 b, quint64 a = 255) {
    return QColor::fromRgbF(static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                            static_cast<float>(b / 255.0), static_cast<float>(a / 255.0));
}

// Extended colours can lie outside 0 to 1, so 1.2 becomes 306 and is held at 255.
int channel(float component) {
    const double scaled = std::round(static_cast<double>(component) * 255.0);
    return static_cast<int>(std::clamp(scaled, 0.0, 255.0));
}

bool isAlphanumeric(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}
}  // namespace

// "#11223344" gives 223344, and empty text gives black. A value that saturated has all its low
// bits set and gives white.
QColor colorFromHex(const QString& text) {
    QString s = text;
    while (s.startsWith(QLatin1Char('#'))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('#'))) s.chop(1);
    // Whatever the length, only the low 24 bits count: colours that carry an
    // alpha pair are read with colorFromHexRGBA.
    const quint64 v = scanHex(s).value & 0xFFFFFF;
    return rgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Alpha is dropped. Each channel is padded to two digits, so 10 is written as 0A and the result
// keeps six digits.
QString hexString(const QColor& color) {
    QColor c = color;
    if (c.spec() != QColor::Rgb && c.spec() != QColor::ExtendedRgb) c = c.toRgb();
    float r = 0, g = 0, b = 0;
    c.getRgbF(&r, &g, &b);
    return QStringLiteral("#%1%2%3")
        .arg(channel(r), 2, 16, QLatin1Char('0'))
        .arg(channel(g), 2, 16, QLatin1Char('0'))
        .arg(channel(b), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Strips anything but letters, digits and marks from both ends, then lets the remaining length
// choose the layout. "#FF000080" becomes red with alpha 128 of 255.
QColor colorFromHexRGBA(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isAlphanumeric(text.at(begin))) ++begin;
    while (end > begin && !isAlphanumeric(text.at(end - 1))) --end;
    const QString trimmed = text.mid(begin, end - begin);
    const quint64 v = scanHex(trimmed).value;
    if (trimmed.size() == 8)
        return rgb((v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    if (trimmed.size() == 6) return rgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    // Other lengths, the three-digit shorthand included, give opaque black.
    return rgb(0, 0, 0);
}

}  // namespace vantorel::ui
