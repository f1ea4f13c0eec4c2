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
#include "ui/motion.h"
#include "ui/theme_binding.h"
#include "ui/turning_indicator.h"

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
#include <QStyle>
#include <QStyleOptionButton>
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

// A button whose symbol gives way to a small turning indicator, and whose
// text to the running text, while its work runs.
class RunningButtonLabel : public QObject {
public:
    RunningButtonLabel(QPushButton* button, QString idleText, QString runningText,
                       std::function<QIcon()> idleIcon)
        : QObject(button),
          button_(button),
          idleText_(std::move(idleText)),
          runningText_(std::move(runningText)),
          idleIcon_(std::move(idleIcon)) {
        indicator_ = new ui::TurningIndicator(ui::TurningIndicator::Size::small, button);
        indicator_->hide();
        button->installEventFilter(this);
        connect(&ui::Theme::shared(), &ui::Theme::changed, this, [this] { apply(); });
        apply();
    }

    ui::TurningIndicator* indicator() const { return indicator_; }

    void setRunning(bool running) {
        if (running == running_ && button_->text() == (running ? runningText_ : idleText_)) return;
        running_ = running;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        button_->setText(running_ ? runningText_ : idleText_);
        if (running_) {
            // An empty symbol keeps the text where it stands beside the indicator.
            QPixmap blank(button_->iconSize());
            blank.fill(Qt::transparent);
            button_->setIcon(QIcon(blank));
        } else {
            button_->setIcon(idleIcon_ ? idleIcon_() : QIcon());
        }
        indicator_->setRunning(running_);
        indicator_->setVisible(running_);
        place();
    }

    void place() {
        if (!running_) return;
        QStyleOptionButton option;
        option.initFrom(button_);
        option.text = button_->text();
        option.icon = button_->icon();
        option.iconSize = button_->iconSize();
        const QRect contents =
            button_->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button_);
        const int side = indicator_->width();
        const int label =
            option.iconSize.width() + 4 + button_->fontMetrics().horizontalAdvance(button_->text());
        const int x = contents.x() + std::max(0, (contents.width() - label) / 2) +
                      (option.iconSize.width() - side) / 2;
        indicator_->move(x, contents.center().y() - side / 2 + 1);
        indicator_->raise();
    }

    QPushButton* button_;
    QString idleText_;
    QString runningText_;
    std::function<QIcon()> idleIcon_;
    ui::TurningIndicator* indicator_ = nullptr;
    bool running_ = false;
};

// Deletes a widget once it has been hidden (at the end of its leaving motion).
inline void deleteWhenHidden(QWidget* widget) {
    struct Watch : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide) watched->deleteLater();
            return false;
        }
    };
    widget->installEventFilter(new Watch(widget));
    if (widget->isHidden()) widget->deleteLater();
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
