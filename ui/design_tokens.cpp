#include "ui/design_tokens.h"

#include "ui/appearance.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace vantorel::ui::DS {

namespace {
bool dark() {
    return Theme::shared().isDark();
}
QColor pick(const char* light, const char* darkValue) {
    return QColor(QString::fromLatin1(dark() ? darkValue : light));
}
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}
QFont make(int pixelSize, QFont::Weight weight) {
    QFont f(fontFamily());
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
}  // namespace

QColor windowBackground() {
    return pick("#F4F4F7", "#17171A");
}
QColor controlBackground() {
    return pick("#FFFFFF", "#232327");
}
QColor surface() {
    return controlBackground();
}
QColor separator() {
    return pick("#D2D2DA", "#34343A");
}
QColor textPrimary() {
    return pick("#1C1C22", "#F2F2F5");
}
QColor textSecondary() {
    return pick("#5E5E69", "#A0A0AB");
}
QColor accent() {
    return pick("#5B5BD6", "#7C7CF2");
}
QColor accentStrong() {
    return accent();
}
QColor purple() {
    return pick("#A550D9", "#BF5AF2");
}
QColor success() {
    return pick("#2FA84F", "#32D160");
}
QColor danger() {
    return pick("#E5484D", "#FF5A5F");
}
QColor warning() {
    return pick("#F08C00", "#FF9F0A");
}
QColor successFill() {
    return withAlpha(success(), 0.18);
}
QColor dangerFill() {
    return withAlpha(danger(), 0.18);
}
QColor white() {
    return QColor(Qt::white);
}
QColor cyan() {
    return QColor::fromRgbF(0.1f, 0.8f, 1.0f, 1.0f);
}
QColor darkWindowBackground() {
    return QColor("#17171A");
}
QColor darkTextPrimary() {
    return QColor("#F2F2F5");
}
QColor controlHover() {
    return pick("#ECECF1", "#2D2D33");
}
QColor controlPressed() {
    return pick("#E2E2E9", "#36363D");
}

QLinearGradient accentGradient(const QRectF& rect) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0.0, accent());
    g.setColorAt(1.0, withAlpha(accent(), 0.75));
    return g;
}

QString fontFamily() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        if (families.contains(QStringLiteral("Inter"))) return QStringLiteral("Inter");
        return QGuiApplication::font().family();
    }();
    return family;
}

QFont asWritten(QFont font) {
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

QFont fontLargeTitle() {
    return make(28, QFont::DemiBold);
}
QFont fontHero() {
    return make(72, QFont::Normal);
}
QFont fontDisplay() {
    return make(48, QFont::Bold);
}
QFont fontDisplayLight() {
    return make(56, QFont::Normal);
}
QFont fontTitle() {
    return make(20, QFont::DemiBold);
}
QFont fontBody() {
    return make(14, QFont::Normal);
}
QFont fontCaption() {
    return make(12, QFont::Normal);
}
QFont fontCaptionStrong() {
    return make(12, QFont::DemiBold);
}
QFont fontLabel() {
    return fontCaptionStrong();
}
QFont fontMono() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    return f;
}

}  // namespace vantorel::ui::DS
