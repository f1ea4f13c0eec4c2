#include "transcript/transcript_help_popover.h"

#include "ui/design_tokens.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vantorel::transcript {

namespace DS = ui::DS;

namespace {

struct Step {
    const char* number;
    const char* title;
    const char* text;
};

const Step kSteps[] = {
    {"1", "Choose where the clip starts",
     "Click Set Start, then tap any word in the transcript. That word becomes the beginning of "
     "your clip."},
    {"2", "Choose an end (optional)",
     "You can skip this. If you only set a start and press Create Clip, Vantorel picks a natural "
     "ending for you (about 12–35 seconds). You can always trim it later in the editor.\n\n"
     "If you want to set the end yourself: click Set End, then tap the last word you want "
     "included."},
    {"3", "Press Create Clip",
     "Nothing is saved until you press Create Clip. After it saves, this window closes and "
     "you’ll see a success message on your clip grid."},
};

const char* const kTips[] = {
    "• Use − / + magnifying glass buttons to make the transcript smaller or larger.",
    "• Press Clear to wipe your start and end and begin again.",
    "• Arrow keys move the selection · Return creates the clip.",
    "• Words like “um” or “yeah” need a press-and-hold to select — they’re usually filler.",
};

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent").arg(color.name()));
    l->setWordWrap(true);
    return l;
}

// The step number in a filled accent circle.
class StepBadge : public QWidget {
public:
    StepBadge(const QString& number, QWidget* parent) : QWidget(parent), number_(number) {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::accent());
        p.drawEllipse(rect());
        p.setPen(Qt::white);
        p.setFont(DS::fontCaptionStrong());
        p.drawText(rect(), Qt::AlignCenter, number_);
    }

private:
    QString number_;
};

}  // namespace

TranscriptHelpPopover::TranscriptHelpPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("transcript.helpPopover"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20 + kArrow, 20, 20);
    column->setSpacing(14);

    column->addWidget(
        label(QStringLiteral("How to create a clip"), DS::fontTitle(), DS::textPrimary(), this));
    for (const Step& step : kSteps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new StepBadge(QString::fromUtf8(step.number), this), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(
            label(QString::fromUtf8(step.title), DS::fontCaptionStrong(), DS::textPrimary(), this));
        texts->addWidget(
            label(QString::fromUtf8(step.text), DS::fontCaption(), DS::textSecondary(), this));
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:%1").arg(DS::separator().name()));
    column->addWidget(divider);

    auto* tips = new QVBoxLayout;
    tips->setSpacing(6);
    tips->addWidget(
        label(QStringLiteral("Tips"), DS::fontCaptionStrong(), DS::textSecondary(), this));
    for (const char* tip : kTips)
        tips->addWidget(label(QString::fromUtf8(tip), DS::fontCaption(), DS::textPrimary(), this));
    column->addLayout(tips);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    gotIt_ = new QPushButton(QStringLiteral("Got It"), this);
    gotIt_->setDefault(true);
    gotIt_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:6px;"
                                         "padding:4px 16px;font-weight:600}")
                              .arg(DS::accent().name()));
    connect(gotIt_, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(gotIt_);
    column->addLayout(buttons);
}

void TranscriptHelpPopover::popUp(QWidget* anchor) {
    // The texts wrap at the fixed width and keep their natural height.
    resize(kWidth, layout()->hasHeightForWidth() ? layout()->heightForWidth(kWidth)
                                                 : layout()->sizeHint().height());
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    int x = below.x() - width() / 2;
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        x = std::clamp(x, area.left() + 4, std::max(area.left() + 4, area.right() - width() - 4));
    }
    arrowX_ = std::clamp(below.x() - x, 18, width() - 18);
    move(x, below.y());
    show();
    gotIt_->setFocus(Qt::PopupFocusReason);
}

void TranscriptHelpPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, kArrow + 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, 12, 12);
    QPainterPath arrow;
    arrow.moveTo(arrowX_ - kArrow, kArrow + 1);
    arrow.lineTo(arrowX_, 0.5);
    arrow.lineTo(arrowX_ + kArrow, kArrow + 1);
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QPen(DS::separator(), 1));
    p.setBrush(DS::windowBackground());
    p.drawPath(path);
}

void TranscriptHelpPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        gotIt_->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace vantorel::transcript
