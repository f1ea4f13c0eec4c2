/*
 * Turns scores into the short English texts and emoji shown for a signal. Each function compares
 * its score with fixed lower bounds from the highest down and returns the first text that fits, so
 * no state is kept and calls can come in any order.
 */
#include "analysis/signal_texts.h"

namespace vantorel::analysis::SignalTexts {

namespace {
// A score on a bound belongs to the upper band: 0.6 gives `second`, 0.59 `third`. Nothing is
// clamped: above 1 gives `top`, and a negative score or NaN, for which every comparison is false,
// falls through to `low`. The texts must be UTF-8.
QString fourBands(double score, const char* top, const char* second, const char* third,
                  const char* low) {
    if (score >= 0.8) return QString::fromUtf8(top);
    if (score >= 0.6) return QString::fromUtf8(second);
    if (score >= 0.4) return QString::fromUtf8(third);
    return QString::fromUtf8(low);
}
}  // namespace

QString visualSaliency(double score) {
    return fourBands(score, "Extremely high visual attention — dominant on-screen subject",
                     "Strong visual saliency with clear focal point", "Moderate visual interest",
                     "Low visual saliency — background or static frame");
}

QString audioEnergy(double score) {
    return fourBands(score, "High audio energy — strong vocal presence or dynamic sound",
                     "Notable audio moment with clear speaker engagement",
                     "Moderate audio activity", "Quiet audio section");
}

QString audioTexture(double score) {
    return fourBands(score, "Dense ASMR triggers — tapping, scratching, or crinkling sounds",
                     "Rich audio texture with satisfying sound design", "Moderate audio texture",
                     "Minimal texture audio");
}

QString motionIntensity(double score) {
    return fourBands(score, "High-action sequence with rapid movement — keeps viewers engaged",
                     "Dynamic movement creates visual interest", "Moderate motion",
                     "Mostly static — works for ASMR or reaction content");
}

QString transformation(double score) {
    // Three bands with bounds of their own, 0.7 and 0.4, so 0.7 already earns the strongest text
    // here but only the second one in `fourBands`.
    if (score >= 0.7)
        return QString::fromUtf8("Strong before/after transformation — highly satisfying reveal");
    if (score >= 0.4) return QStringLiteral("Visible change creates a mini arc");
    return QStringLiteral("Consistent visual throughout");
}

QString completeness(double score) {
    // The middle band starts at 0.5, not at 0.4 as in `transformation`.
    if (score >= 0.8)
        return QString::fromUtf8("Complete self-contained action — clear start and end");
    if (score >= 0.5) return QString::fromUtf8("Mostly complete — captures the essential moment");
    return QString::fromUtf8("Partial action — may be clipped mid-process");
}

QString eyeEmoji() {
    // This character lies above U+FFFF and takes two UTF-16 units, so the string's size() is 2.
    return QString::fromUtf16(u"\U0001F441");
}
QString headphoneEmoji() {
    return QString::fromUtf16(u"\U0001F3A7");
}
QString speakerEmoji() {
    return QString::fromUtf16(u"\U0001F50A");
}
QString highVoltageEmoji() {
    // U+FE0F asks for the coloured emoji form; without it the sign may be drawn as plain text.
    return QString::fromUtf16(u"\u26A1\uFE0F");
}
QString sparklesEmoji() {
    return QString::fromUtf16(u"\u2728");
}
QString checkMarkEmoji() {
    return QString::fromUtf16(u"\u2705");
}
QString directHitEmoji() {
    return QString::fromUtf16(u"\U0001F3AF");
}

}  // namespace vantorel::analysis::SignalTexts
