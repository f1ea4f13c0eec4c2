/*
 * Ties widget properties to colours, style sheets and icons that depend on the theme. Each bind
 * function applies its value at once and again whenever the shared Theme signals a change.
 * Bindings add up: a second one on the same widget leaves the first connected.
 */
#include "ui/theme_binding.h"

#include "ui/appearance.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>

namespace vantorel::ui {

void bindForeground(QWidget* widget, std::function<QColor()> token) {
    // Holds copies of the widget pointer and the token, so whatever the token captures must stay
    // valid as long as the widget.
    auto apply = [widget, token] {
        // Starts from the current palette to keep the other roles. Labels, text fields and buttons
        // draw their text from different roles, hence three.
        QPalette pal = widget->palette();
        pal.setColor(QPalette::WindowText, token());
        pal.setColor(QPalette::Text, token());
        pal.setColor(QPalette::ButtonText, token());
        widget->setPalette(pal);
    };
    apply();
    // With the widget as context, the connection ends when it is destroyed and the raw pointer is
    // not used afterwards.
    QObject::connect(&Theme::shared(), &Theme::changed, widget, apply);
}

void bindBackground(QWidget* widget, std::function<QColor()> token) {
    widget->setAutoFillBackground(true);
    auto apply = [widget, token] {
        QPalette pal = widget->palette();
        pal.setColor(QPalette::Window, token());
        widget->setPalette(pal);
    };
    apply();
    QObject::connect(&Theme::shared(), &Theme::changed, widget, apply);
}

void bindStyleSheet(QWidget* widget, std::function<QString()> sheet) {
    auto apply = [widget, sheet] { widget->setStyleSheet(sheet()); };
    apply();
    QObject::connect(&Theme::shared(), &Theme::changed, widget, apply);
}

void bindIcon(QAbstractButton* button, std::function<QIcon()> icon) {
    auto apply = [button, icon] { button->setIcon(icon()); };
    apply();
    QObject::connect(&Theme::shared(), &Theme::changed, button, apply);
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
