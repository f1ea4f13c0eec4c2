#include "customclip/views/segmented_picker.h"

#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vantorel::customclip::views {

SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles.at(i), this);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->setCheckable(true);
        // Tab reaches it; a click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, i] {
            const bool changedSegment = i != current_;
            setCurrent(i);
            if (changedSegment && onChanged) onChanged(i);
        });
        row->addWidget(button);
        segments_.push_back(button);
    }
    ui::bindStyleSheet(this, [] {
        return QStringLiteral(
                   "QPushButton{background:%1;color:%2;border:1px solid %3;padding:3px 12px;"
                   "font-size:12px;}"
                   "QPushButton:checked{background:%4;color:white;border-color:%4;}"
                   "QPushButton:focus{border:2px solid %4;}")
            .arg(ui::DS::controlBackground().name(), ui::DS::textPrimary().name(),
                 ui::DS::separator().name(), ui::DS::accent().name());
    });
    setCurrent(0);
}

void SegmentedPicker::setCurrent(int index) {
    if (index < 0 || index >= int(segments_.size())) return;
    current_ = index;
    for (std::size_t i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(int(i) == index);
}

}  // namespace vantorel::customclip::views
