#include "editor/views/titles/hook_frame_preview_overlay.h"

#include "render/hook_card_renderer.h"

#include <QJsonDocument>
#include <QPainter>

#include <cmath>

namespace vantorel::editor {

HookFramePreviewOverlay::HookFramePreviewOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hookFramePreviewOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

bool HookFramePreviewOverlay::isShown(const QString& text, double duration, double playbackTime) {
    return !text.isEmpty() && !std::isnan(playbackTime) && playbackTime <= duration;
}

void HookFramePreviewOverlay::setCard(const QString& text, double duration, double playbackTime,
                                      const brandkit::BrandHeadlineStyle& style) {
    const bool wasShown = isCardShown();
    const bool changed = text != text_ || !(style == style_);
    text_ = text;
    duration_ = duration;
    time_ = playbackTime;
    style_ = style;
    if (changed || wasShown != isCardShown()) update();
}

void HookFramePreviewOverlay::paintEvent(QPaintEvent*) {
    if (!isCardShown()) return;
    const qreal dpr = devicePixelRatioF();
    const int w = qRound(width() * dpr);
    const int h = qRound(height() * dpr);
    const QString key = QStringLiteral("%1x%2|%3|%4")
                            .arg(w)
                            .arg(h)
                            .arg(text_, QString::fromUtf8(QJsonDocument(style_.toJson()).toJson()));
    if (key != cardKey_) {
        card_ = render::drawHookCard(w, h, text_, style_);
        card_.setDevicePixelRatio(dpr);
        cardKey_ = key;
    }
    if (card_.isNull()) return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), card_);
}

}  // namespace vantorel::editor
