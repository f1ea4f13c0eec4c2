#include "testing/shared_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace vantorel::testing {

QString sharedFixtureFolder(const QString& name, const std::function<bool(const QString&)>& build) {
    const QString root = QDir(QDir::tempPath()).filePath(QStringLiteral("vantorel-test-fixtures"));
    QDir().mkpath(root);
    // A rebuilt test binary may make different fixtures: its build time is part of the key.
    // Its path is too, so two checkouts testing at once never clear each other's fixtures.
    const QFileInfo binary(QCoreApplication::applicationFilePath());
    const QString binaryTag = QString::fromLatin1(
        QCryptographicHash::hash(binary.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(10));
    const QString prefix = name + QLatin1Char('-') + binaryTag + QLatin1Char('-');
    const QString key = prefix + QString::number(binary.lastModified().toMSecsSinceEpoch());
    const QString folder = QDir(root).filePath(key);
    const QString doneMarker = QDir(folder).filePath(QStringLiteral(".complete"));

    QLockFile lock(QDir(root).filePath(key + QStringLiteral(".lock")));
    // The build can take minutes; only a dead holder makes the lock stale.
    lock.setStaleLockTime(0);
    if (!lock.lock()) return {};
    if (QFile::exists(doneMarker)) return folder;

    // Fixtures of earlier builds of this binary are of no further use.
    const QStringList older =
        QDir(root).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& old : older) {
        if (old != key) QDir(QDir(root).filePath(old)).removeRecursively();
    }
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (!build(folder)) {
        QDir(folder).removeRecursively();
        return {};
    }
    QFile marker(doneMarker);
    if (!marker.open(QIODevice::WriteOnly)) return {};
    return folder;
}

}  // namespace vantorel::testing
