#include "app/launch_options.h"
#include "app/url_router.h"
#include "app/vantorel_app.h"
#include "core/logging.h"
#include "platform/process_memory.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

int main(int argc, char** argv) {
    vantorel::platform::giveLargeBlocksTheirOwnPages();
    // Qt's ffmpeg media backend plays our H.264/AAC sources; the GStreamer one
    // that Qt picks first on Debian 12 fails on them. A backend the user chose
    // wins; this must happen before any multimedia object exists.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vantorel"));
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vantorel"));
    vantorel::core::installMessagePattern();

    const QStringList arguments = app.arguments().mid(1);
    const QList<QUrl> opened =
        vantorel::app::UrlRouter::urlsFromArguments(arguments, QDir::currentPath());

    // A second launch hands its files and URLs to the running window and ends.
    vantorel::platform::SingleInstance instance;
    QStringList items;
    for (const QUrl& url : opened) items << url.toString(QUrl::FullyEncoded);
    if (instance.forwardToRunningInstance(items)) return 0;
    if (!instance.listen() && instance.isHeldElsewhere()) {
        // The other instance writes to the store and could not take the
        // items (its window is closed, or it listens in another session's
        // runtime folder): a second one must not touch the store.
        const QString message = instance.heldElsewhereMessage();
        qCWarning(lcApp).noquote()
            << "[Vantorel] Another instance is still running; not started:" << message;
        QMessageBox::information(nullptr, QStringLiteral("Vantorel"), message);
        return 1;
    }
    if (const QString message = instance.lockInTheWayMessage(); !message.isEmpty()) {
        qCWarning(lcApp).noquote() << "[Vantorel] A lock is in the way; not started:" << message;
        QMessageBox::warning(nullptr, QStringLiteral("Vantorel"), message);
        return 1;
    }
    if (const QString message = instance.guardUnavailableMessage(); !message.isEmpty()) {
        qCWarning(lcApp).noquote() << "[Vantorel] No single-instance guard; not started";
        QMessageBox::warning(nullptr, QStringLiteral("Vantorel"), message);
        return 1;
    }

    vantorel::app::VantorelApp vantorel(vantorel::app::LaunchOptions::parse(arguments));
    QObject::connect(&instance, &vantorel::platform::SingleInstance::messageReceived, &vantorel,
                     &vantorel::app::VantorelApp::handleForwarded);
    vantorel.start(opened);
    return QApplication::exec();
}
