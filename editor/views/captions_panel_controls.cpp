#include "editor/views/captions_panel_controls.h"

#include "editor/views/editor_icons.h"
#include "editor/views/segmented_row_layout.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vantorel::editor::caption_controls {

namespace DS = ui::DS;

QLabel* smallLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DS::fontCaption());
    ui::bindStyleSheet(label,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    return label;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DS::fontLabel());
    ui::bindStyleSheet(label,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    ui::bindStyleSheet(
        line, [] { return QStringLiteral("background: %1;").arg(DS::separator().name()); });
    return line;
}

QWidget* card(QWidget* parent, int padding, int spacing, QVBoxLayout** layout, bool separatorBorder,
              const QString& name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    ui::bindStyleSheet(frame, [separatorBorder, name] {
        return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 6px; }")
            .arg(name, DS::controlBackground().name(),
                 (separatorBorder ? DS::separator() : DS::controlBackground()).name());
    });
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(padding, padding, padding, padding);
    l->setSpacing(spacing);
    *layout = l;
    return frame;
}

QWidget* segmented(QWidget* parent, const QString& name, const QStringList& titles,
                   const std::vector<int>& ids, QButtonGroup** group, int maxWidth) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    // Segments share the row while their labels fit and wrap onto a second
    // line in a narrow column rather than cutting a label off.
    auto* l = new SegmentedRowLayout(row, 0, 4);
    auto* g = new QButtonGroup(row);
    g->setExclusive(true);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto* b = new QPushButton(titles[i], row);
        b->setObjectName(name + u' ' + titles[i]);
        b->setCheckable(true);
        b->setFont(DS::fontCaption());
        b->setCursor(Qt::PointingHandCursor);
        ui::bindStyleSheet(b, [] {
            return QStringLiteral(
                       "QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " padding: 3px 6px; }"
                       "QPushButton:checked { background: %4; color: white; }")
                .arg(DS::controlBackground().name(), DS::textPrimary().name(),
                     DS::separator().name(), DS::accent().name());
        });
        g->addButton(b, ids[static_cast<size_t>(i)]);
        l->addWidget(b);
    }
    if (maxWidth > 0) row->setFixedWidth(maxWidth);
    *group = g;
    return row;
}

void check(QButtonGroup* group, int id) {
    if (auto* b = group->button(id)) {
        b->setChecked(true);
    } else if (auto* c = group->checkedButton()) {
        group->setExclusive(false);
        c->setChecked(false);
        group->setExclusive(true);
    }
}

QPushButton* actionButton(const QString& name, const QString& symbol, const QString& title,
                          bool prominent, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(name);
    b->setFont(DS::fontCaptionStrong());
    b->setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty())
        ui::bindIcon(b, [symbol, prominent] {
            return icons::icon(symbol, prominent ? QColor(Qt::white) : DS::textPrimary(), 14);
        });
    ui::bindStyleSheet(b, [prominent] {
        return prominent ? QStringLiteral(
                               "QPushButton { background: %1; color: white; border: none;"
                               " border-radius: 6px; padding: 6px 10px; }"
                               "QPushButton:disabled { background: %2; color: %3; }")
                               .arg(DS::accent().name(), DS::separator().name(),
                                    DS::textSecondary().name())
                         : QStringLiteral(
                               "QPushButton, QToolButton { background: %1; color: %2; border: 1px "
                               "solid %3; border-radius: 6px; padding: 6px 6px; }"
                               "QPushButton:disabled { color: %4; }")
                               .arg(DS::controlBackground().name(), DS::textPrimary().name(),
                                    DS::separator().name(), DS::textSecondary().name());
    });
    return b;
}

QWidget* labelledRow(QWidget* parent, const QString& label, QWidget* control) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(smallLabel(label, row));
    l->addStretch(1);
    control->setParent(row);
    l->addWidget(control);
    return row;
}

double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace vantorel::editor::caption_controls
