#include "ui/theme_binding.h"

#include "ui/appearance.h"

#include <QLabel>

namespace vantorel::ui {

void bindForeground(QWidget* widget, std::function<QColor()> token) {
    auto apply = [widget, token] {
        QPalette pal = widget->palette();
        pal.setColor(QPalette::WindowText, token());
        pal.setColor(QPalette::Text, token());
        pal.setColor(QPalette::ButtonText, token());
        widget->setPalette(pal);
    };
    apply();
    QObject::connect(&Theme::shared(), &Theme::changed, widget, apply);
}

QLabel* makeLabel(const QString& text, const QFont& font, std::function<QColor()> color,
                  QWidget* parent, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(wrap);
    bindForeground(label, std::move(color));
    return label;
}

}  // namespace vantorel::ui
