#pragma once

#include <QColor>
#include <QString>

// Conversions between stored colour strings and colours. The written form is
// "#RRGGBB" in upper case; readers accept either case.
namespace vantorel::ui {

// Reads "#RRGGBB" (any "#" at either end removed, nothing else trimmed). With
// eight digits the trailing alpha pair is dropped, so "#RRGGBBAA" gives RGB.
// Text without hexadecimal digits gives opaque black. Never fails.
QColor colorFromHex(const QString& text);

// "#RRGGBB" with upper-case digits; components are rounded half away from
// zero and clamped to 0...255.
QString hexString(const QColor& color);

// Reads six digits (opaque) or eight digits with the alpha pair last; the
// count is of the characters left after trimming non-alphanumerics at both
// ends. Any other count gives opaque black. Never fails.
QColor colorFromHexRGBA(const QString& text);

}  // namespace vantorel::ui
