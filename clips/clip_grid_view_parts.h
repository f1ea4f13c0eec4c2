#pragma once

// Small pieces the clip grid's files share: its banner frame, list row,
// elided title and a few drawing helpers.

#include "clips/clip_grid_view.h"

#include "clips/category_filter_pill.h"
#include "clips/clip_card.h"
#include "clips/clip_grid_flow_layout.h"
#include "clips/clip_thumbnail_loader.h"
#include "clips/virality_heatmap_view.h"
#include "clips/why_this_clip_card.h"
#include "core/clock_text.h"
#include "core/notification_center.h"
#include "language/clip_metadata_generator.h"
#include "projects/processing_view.h"
#include "ui/appearance.h"
#include "ui/category_pill.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::clips::gridparts {

namespace DS = ui::DS;

// Secondary text that follows the appearance.
inline void makeSecondary(QWidget* widget) {
    ui::bindForeground(widget, DS::textSecondary);
}

// An "i" in a filled circle; the info and progress banners' symbol.
inline QPixmap infoGlyph(const QColor& color, int size) {
    const qreal dpr = 2.0;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    p.setBrush(Qt::white);
    const qreal w = size * 0.14;
    p.drawEllipse(QPointF(size / 2.0, size * 0.28), w * 0.75, w * 0.75);
    p.drawRoundedRect(QRectF(size / 2.0 - w / 2, size * 0.42, w, size * 0.36), w / 2, w / 2);
    return pixmap;
}

// The project title in the toolbar: as wide as the room left by the buttons,
// ending in "…" when the whole title does not fit; the tooltip holds it all.
class ElidedTitle : public QLabel {
public:
    ElidedTitle(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setToolTip(text);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

// Where the "Why this clip?" card sits over the grid: centred, a third down.
inline void placeOver(QWidget* card, const QWidget* host) {
    card->move((host->width() - card->width()) / 2,
               std::max(0, (host->height() - card->height()) / 3));
}

// A framed card as the banners and the progress card draw it.
class BannerFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(DS::separator(), 1.0));
        p.setBrush(DS::controlBackground());
        p.drawRoundedRect(r, DS::Radius::control, DS::Radius::control);
    }
};

inline QString durationText(const core::Clip& clip) {
    return core::clockText(clip.endTime - clip.startTime);
}

inline QToolButton* segmentButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace vantorel::clips::gridparts
