#include "app/main_window.h"

#include <QLabel>

namespace vantorel::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Vantorel"));
    resize(1280, 800);
    auto* placeholder = new QLabel(tr("Vantorel"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

}  // namespace vantorel::app
