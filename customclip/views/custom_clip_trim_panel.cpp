#include "customclip/views/custom_clip_trim_panel.h"

#include "customclip/views/custom_clip_creator_view_model.h"
#include "customclip/views/custom_clip_icons.h"
#include "customclip/views/segmented_picker.h"
#include "ui/design_tokens.h"
#include "ui/flow_layout.h"
#include "ui/theme_binding.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vantorel::customclip::views {

namespace {

constexpr int kPadX = 2;
constexpr int kPadY = 3;
constexpr int kWordAreaMaxHeight = 160;
constexpr int kWordAreaLeastHeight = 56;

// The word list asks for every row it has room for (its most height); the
// window gives it less only when it is short.
class WordArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), maximumHeight()}; }
};

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

}  // namespace

// ---- CustomClipTrimWord --------------------------------------------------------------

CustomClipTrimWord::CustomClipTrimWord(transcript::TrimWordItem item, std::function<void()> onTap,
                                       QWidget* parent)
    : QWidget(parent), item_(std::move(item)), onTap_(std::move(onTap)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setToolTip(item_.text);
}

QFont CustomClipTrimWord::currentFont() const {
    return active_ ? ui::DS::fontCaptionStrong() : ui::DS::fontCaption();
}

void CustomClipTrimWord::setState(bool inRange, bool active) {
    if (inRange == inRange_ && active == active_) return;
    const bool resized = active != active_;
    inRange_ = inRange;
    active_ = active;
    if (resized) updateGeometry();
    update();
}

QSize CustomClipTrimWord::sizeHint() const {
    // Sized for the semibold face so a word does not jump when it turns active.
    const QFontMetrics metrics(ui::DS::fontCaptionStrong());
    return {metrics.horizontalAdvance(item_.text) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void CustomClipTrimWord::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qt::transparent;
    if (active_)
        fill = withAlpha(ui::DS::accent(), 0.28);
    else if (hovered_ && inRange_)
        fill = withAlpha(ui::DS::success(), 0.15);
    if (fill.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(shape, fill);
    }
    p.setOpacity(inRange_ ? 1.0 : 0.55);
    p.setFont(currentFont());
    p.setPen(ui::DS::textPrimary());
    const QRect textRect = rect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, item_.text);
    if (!inRange_) {
        const QFontMetrics metrics(currentFont());
        const int y = textRect.center().y() + 1;
        p.setPen(QPen(ui::DS::textSecondary(), 1));
        p.drawLine(textRect.left(), y, textRect.left() + metrics.horizontalAdvance(item_.text), y);
    }
}

void CustomClipTrimWord::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

void CustomClipTrimWord::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void CustomClipTrimWord::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

// ---- CustomClipTrimPanel ----------------------------------------------------------

CustomClipTrimPanel::CustomClipTrimPanel(CustomClipCreatorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("customClip.trimPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(
        icons::icon(QStringLiteral("text.word.spacing"), ui::DS::accent(), 14).pixmap(14, 14));
    header->addWidget(symbol);
    header->addWidget(ui::makeLabel(QStringLiteral("Choose words to set the clip range"),
                                    ui::DS::fontCaptionStrong(), ui::DS::textSecondary, this));
    header->addStretch(1);
    auto* mode =
        new SegmentedPicker({QStringLiteral("Set Start"), QStringLiteral("Set End")}, this);
    mode->setObjectName(QStringLiteral("customClip.wordTrimMode"));
    mode->setAccessibleName(QStringLiteral("Word Trim Mode"));
    mode->setMaximumWidth(200);
    mode->onChanged = [this](int index) {
        model_.setWordTrimMode(index == 0 ? WordTrimMode::setStart : WordTrimMode::setEnd);
    };
    setStart_ = mode->segment(0);
    setEnd_ = mode->segment(1);
    header->addWidget(mode);
    column->addLayout(header);

    empty_ = ui::makeLabel(
        QStringLiteral("No transcript available. Switch to Timeline to set the range manually."),
        ui::DS::fontCaption(), ui::DS::textSecondary, this, true);
    empty_->setContentsMargins(0, 12, 0, 12);
    column->addWidget(empty_);

    scroll_ = new WordArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setMaximumHeight(kWordAreaMaxHeight);
    scroll_->viewport()->setAutoFillBackground(false);
    flowHost_ = new QWidget;
    flowHost_->setAutoFillBackground(false);
    auto* flow = new ui::FlowLayout(flowHost_, 5);
    flow->setContentsMargins(0, 4, 0, 4);
    scroll_->setWidget(flowHost_);
    flowHost_->setAutoFillBackground(false);  // setWidget turned it on
    column->addWidget(scroll_);

    connect(&model_, &CustomClipCreatorViewModel::wordsChanged, this,
            &CustomClipTrimPanel::rebuildWords);
    connect(&model_, &CustomClipCreatorViewModel::changed, this, [this, mode] {
        mode->setCurrent(model_.wordTrimMode() == WordTrimMode::setStart ? 0 : 1);
        refresh();
    });
    rebuildWords();
}

CustomClipTrimWord* CustomClipTrimPanel::chipFor(const QUuid& wordId) const {
    for (CustomClipTrimWord* chip : chips_)
        if (chip->item().id == wordId) return chip;
    return nullptr;
}

void CustomClipTrimPanel::rebuildWords() {
    for (CustomClipTrimWord* chip : chips_) delete chip;
    chips_.clear();
    const auto& words = model_.wordTrimWords();
    for (const transcript::TrimWordItem& word : words) {
        auto* chip = new CustomClipTrimWord(
            word, [this, word] { model_.selectTrimWord(word); }, flowHost_);
        flowHost_->layout()->addWidget(chip);
        chips_.push_back(chip);
    }
    empty_->setVisible(words.empty());
    scroll_->setVisible(!words.empty());
    refresh();
    fitWordArea();
}

void CustomClipTrimPanel::fitWordArea() {
    const int width = scroll_->viewport()->width() > 0 ? scroll_->viewport()->width()
                                                       : std::max(0, this->width() - 24);
    const int rows = flowHost_->layout()->heightForWidth(width);
    // All the rows up to a most; a short window may take it down to a couple
    // of rows, which then scroll.
    const int most = std::clamp(rows, 1, kWordAreaMaxHeight);
    scroll_->setMaximumHeight(most);
    scroll_->setMinimumHeight(std::min(most, kWordAreaLeastHeight));
}

void CustomClipTrimPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitWordArea();
}

void CustomClipTrimPanel::refresh() {
    for (CustomClipTrimWord* chip : chips_)
        chip->setState(model_.isWordInRange(chip->item()), model_.isWordActive(chip->item()));
}

void CustomClipTrimPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(shape, ui::DS::controlBackground());
    p.setPen(QPen(ui::DS::separator(), 1));
    p.drawPath(shape);
}

}  // namespace vantorel::customclip::views
