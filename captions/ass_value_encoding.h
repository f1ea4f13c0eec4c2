#pragma once

#include <QString>

// Value forms of the burn-in caption script (Advanced SubStation Alpha v4.00+):
// colours, alpha bytes, time stamps, fades and the escaping of text that comes
// from outside (captions, font family names). Pure functions, any thread.
namespace vantorel::captions::CoreASSGenerator {

// "#RRGGBB" (spaces and '#' trimmed, case-free) to the style form "&H00BBGGRR";
// anything that is not exactly six hex digits becomes white "&H00FFFFFF".
QString styleColor(const QString& hex);

// The same reading to the override-tag form "&HBBGGRR&" (white "&HFFFFFF&").
QString tagColor(const QString& hex);

// An alpha byte from a real value 0…255 (truncated, clamped), "%02X".
QString alphaHex(double value);

// "H:MM:SS.cc" of max(seconds + offset, 0); centiseconds truncated.
QString assTime(double seconds, double offset);

// "{\fad(in,out)}" for a line of `duration` seconds, or "" (see the rules:
// nothing under 0.28 s; in ≤ 12 ms, out ≤ 10 ms).
QString fadeTag(bool fadeIn, bool fadeOut, double duration);

// Caption text made safe for a Dialogue line: upper-cased when asked, line
// breaks to "\N", every backslash neutralised (so no user text can form an
// override or escape sequence), every "{" escaped as "\{" (shown as a brace,
// never opening an override block), control characters dropped, trimmed.
QString escapeText(const QString& text, bool forceAllCaps);

// A font family name made safe for the Fontname field of a Style line: no
// commas (which would shift the later fields), no line breaks or control
// characters, no leading '@' (vertical writing), trimmed; "Arial" when empty.
QString sanitizeFontName(const QString& family);

// Half away from zero, as an int (the rounding the caption rules use).
int roundHalfAway(double value);

}  // namespace vantorel::captions::CoreASSGenerator
