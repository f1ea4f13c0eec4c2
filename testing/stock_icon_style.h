#pragma once

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace vantorel::testing {

// For the life of this object the application draws with Fusion under a
// desktop theme that puts its stock pictures on a dialog's standard buttons
// (a tick on Yes and OK, a cross on Cancel), as the X11 desktops' themes do
// and the offscreen platform's does not. The style and style sheet before it
// come back afterwards.
class ScopedStockIconStyle {
public:
    ScopedStockIconStyle()
        : styleName_(QApplication::style()->name()), styleSheet_(qApp->styleSheet()) {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(new Style(QStyleFactory::create(QStringLiteral("Fusion"))));
    }
    ~ScopedStockIconStyle() {
        QApplication::setStyle(QStyleFactory::create(styleName_));
        qApp->setStyleSheet(styleSheet_);
    }
    ScopedStockIconStyle(const ScopedStockIconStyle&) = delete;
    ScopedStockIconStyle& operator=(const ScopedStockIconStyle&) = delete;

private:
    class Style : public QProxyStyle {
    public:
        using QProxyStyle::QProxyStyle;
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* data) const override {
            if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
            return QProxyStyle::styleHint(hint, option, widget, data);
        }
    };

    QString styleName_;
    QString styleSheet_;
};

}  // namespace vantorel::testing
