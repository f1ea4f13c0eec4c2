/*
 * Hands files, folders and links to the desktop session and switches launch at login on or off.
 * The autostart entry on disk is the only record of that setting: its path comes from one
 * function, which the setter and the query share. Failures to change the setting throw
 * DesktopError, while revealing a file falls back to a simpler request.
 */
#include "platform/desktop.h"

#include "core/atomic_file.h"
#include "platform/desktop_error.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUuid>

Q_LOGGING_CATEGORY(lcDesktop, "vantorel.platform.desktop")

namespace vantorel::platform::desktop {

void revealInFileManager(const QString& path) {
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusInterface fm(QStringLiteral("org.freedesktop.FileManager1"),
                          QStringLiteral("/org/freedesktop/FileManager1"),
                          QStringLiteral("org.freedesktop.FileManager1"), bus);
        if (fm.isValid()) {
            // Waits for the reply, because only a real reply proves the file manager took the
            // request; an error or a timeout goes on to the fallback.
            QDBusMessage reply = fm.call(QStringLiteral("ShowItems"),
                                         QStringList{url.toString(QUrl::FullyEncoded)}, QString());
            if (reply.type() == QDBusMessage::ReplyMessage) return;
        }
    }
    // Opens the containing folder, without selecting the file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void openFolder(const QString& path) {
    QDir().mkpath(path);  // a failure is not reported; the open request still goes out
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString autostartEntryPath() {
    // The generic location is the config folder shared by all applications, with no application
    // subfolder added, which is where desktop sessions look for autostart.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/vantorel.desktop"));
}

void setLaunchAtLogin(bool enabled, const QString& executable) {
    const QString path = autostartEntryPath();
    if (!enabled) {
        // An entry that is already gone counts as turned off, so disabling twice does not throw.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw DesktopError(
                QObject::tr("Could not turn off Launch at Login: %1 cannot be removed.").arg(path));
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw DesktopError(QObject::tr(
            "Could not turn on Launch at Login: the autostart folder cannot be created."));
    // Backslashes must be replaced first, or those added for the other characters would be
    // multiplied again. A path a$b is written as a\\$b; reading the string value leaves a\$b, and
    // unquoting gives a$b back.
    QString exec = executable;
    // Desktop-entry quoting: the path is quoted and \ " ` $ take a backslash,
    // which the string-value escaping then doubles.
    exec.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\\\""))
        .replace(QLatin1Char('`'), QStringLiteral("\\\\`"))
        .replace(QLatin1Char('$'), QStringLiteral("\\\\$"));
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\nType=Application\nName=Vantorel\n"
                              "Exec=\"%1\"\nIcon=vantorel\nTerminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec);
    if (!core::AtomicFile::write(path, entry.toUtf8()))
        throw DesktopError(
            QObject::tr("Could not turn on Launch at Login: %1 cannot be written.").arg(path));
}

bool isLaunchAtLoginEnabled() {
    // Looks only at whether the entry exists, not at its content or the executable it names.
    return QFileInfo::exists(autostartEntryPath());
}

}  // namespace vantorel::platform::desktop
