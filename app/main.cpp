#include "app/main_window.h"
#include "core/app_paths.h"
#include "core/logging.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vantorel"));
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    vantorel::core::installMessagePattern();

    if (!vantorel::core::AppPaths::ensureTree()) {
        QMessageBox::critical(nullptr, QObject::tr("Error"),
                              QObject::tr("Vantorel could not create its data folder at %1.")
                                  .arg(vantorel::core::AppPaths::dataDir()));
        return 1;
    }

    vantorel::app::MainWindow window;
    window.show();
    return QApplication::exec();
}
