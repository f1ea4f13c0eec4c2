#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QRectF>

// The design tokens every screen uses instead of literal values: colours for
// the light and dark appearance, one gradient, the type scale, spacing and
// corner radii. Colour tokens follow the appearance in effect (Theme).
namespace vantorel::ui::DS {

// Colours of the appearance in effect.
QColor windowBackground();
QColor controlBackground();
QColor surface();  // same colour as controlBackground, its own token
QColor separator();
QColor textPrimary();
QColor textSecondary();
QColor accent();
QColor accentStrong();  // same colour as accent, its own token
QColor purple();
QColor success();
QColor danger();
QColor warning();
QColor successFill();  // success at 18 % opacity
QColor dangerFill();   // danger at 18 % opacity
QColor white();
QColor cyan();
// The dark appearance's window background and text, for views that are always dark.
QColor darkWindowBackground();
QColor darkTextPrimary();
// Hover and pressed tints of neutral controls.
QColor controlHover();
QColor controlPressed();

// The accent from its full colour to 75 % opacity, top-left to bottom-right of `rect`.
QLinearGradient accentGradient(const QRectF& rect);

// Type scale (pixel sizes; Inter where installed, the system sans otherwise).
QFont fontLargeTitle();
QFont fontHero();
QFont fontDisplay();
QFont fontDisplayLight();
QFont fontTitle();
QFont fontBody();
QFont fontCaption();
QFont fontCaptionStrong();
QFont fontMono();
QFont fontLabel();  // same font as fontCaptionStrong, its own token
// The family every token uses.
QString fontFamily();
// `font` drawing every character as itself, for names the user gave (file
// names): Inter's contextual forms would draw the x of "1080x1920" as ×.
// Scripts that need shaping to be read are still shaped.
QFont asWritten(QFont font);

// Spacing steps.
namespace Spacing {
inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int s = 8;
inline constexpr int m = 12;
inline constexpr int l = 16;
inline constexpr int xl = 24;
inline constexpr int xxl = 32;
inline constexpr int xxxl = 48;
}  // namespace Spacing

// Corner radii.
namespace Radius {
inline constexpr int small = 6;
inline constexpr int control = 8;
inline constexpr int card = 12;
inline constexpr int large = 16;
}  // namespace Radius

}  // namespace vantorel::ui::DS
