/*
 * Builds the pieces of a settings page: a scrolling page, sections with a card of rows, and help
 * texts. A caller makes the page, adds sections to the column it hands back, and fills each
 * section through addRow or addWidget. Both go through addDivider first, which uses a shared count
 * to place lines between rows.
 */
#include "ui/settings_form.h"

#include "ui/design_tokens.h"
#include "ui/solid_card.h"
#include "ui/theme_binding.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {
// A line one pixel high that reads the separator colour at each paint, so a repaint picks up the
// current one.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), DS::separator());
    }
};
}  // namespace

SettingsSection::SettingsSection(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DS::Spacing::s);
    // An empty title adds no label, so no blank line or spacing is left above the card.
    if (!title.isEmpty()) {
        auto* header = makeLabel(title, DS::fontCaptionStrong(), DS::textSecondary, this);
        header->setContentsMargins(DS::Spacing::xs, 0, 0, 0);
        column->addWidget(header);
    }
    card_ = new SolidCard(DS::Radius::card, this);
    rows_ = new QVBoxLayout(card_);
    rows_->setContentsMargins(DS::Spacing::l, DS::Spacing::xs, DS::Spacing::l, DS::Spacing::xs);
    rows_->setSpacing(0);
    column->addWidget(card_);
}

// Must run before the row is added. The count rises on each call, the first included: three rows
// see 0, 1 and 2, which gives two dividers and none above the first row.
void SettingsSection::addDivider() {
    if (count_++ > 0) rows_->addWidget(new Divider(card_));
}

void SettingsSection::addRow(const QString& label, QWidget* control) {
    addDivider();
    auto* row = new QWidget(card_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, DS::Spacing::m, 0, DS::Spacing::m);
    h->setSpacing(DS::Spacing::l);
    h->addWidget(makeLabel(label, DS::fontBody(), DS::textPrimary, row));
    h->addStretch(1);
    // The row becomes the control's parent, so the control is deleted along with the section.
    control->setParent(row);
    h->addWidget(control);
    rows_->addWidget(row);
}

void SettingsSection::addWidget(QWidget* widget) {
    addDivider();
    auto* holder = new QWidget(card_);
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, DS::Spacing::m, 0, DS::Spacing::m);
    widget->setParent(holder);
    v->addWidget(widget);
    rows_->addWidget(holder);
}

// Returns the scroll area, while new sections belong in the layout written to `column`, which must
// not be null.
QWidget* makeSettingsPage(QWidget* parent, QVBoxLayout** column) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(DS::Spacing::xl, DS::Spacing::l, DS::Spacing::xl, DS::Spacing::xl);
    v->setSpacing(DS::Spacing::xl);
    // The layout has to be on the page before the scroll area takes it, or the page may not show
    // its contents.
    scroll->setWidget(page);
    *column = v;
    return scroll;
}

// The last argument turns on word wrap, so long texts break instead of widening the page.
QWidget* makeHelpText(const QString& text, QWidget* parent) {
    auto* label = makeLabel(text, DS::fontCaption(), DS::textSecondary, parent, true);
    label->setContentsMargins(0, 2, 0, 0);
    return label;
}

}  // namespace vantorel::ui
