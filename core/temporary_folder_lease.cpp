#include "core/temporary_folder_lease.h"

#include "core/app_paths.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

#include <mutex>

namespace vantorel::core::TemporaryFolderLease {

QString filePattern() {
    return QStringLiteral(".in-use-*.lock");
}

QString ownPath() {
    return QDir(AppPaths::tempDir())
        .filePath(QStringLiteral(".in-use-%1.lock").arg(QCoreApplication::applicationPid()));
}

void hold() {
    static std::once_flag once;
    std::call_once(once, [] {
        QDir().mkpath(AppPaths::tempDir());
        static QLockFile lease(ownPath());  // held until the process ends
        lease.setStaleLockTime(0);          // only a dead owner makes a lease stale
        if (!lease.tryLock(0))
            qCWarning(lcApp).noquote() << "[Vantorel] Temporary folder lease not taken";
    });
}

}  // namespace vantorel::core::TemporaryFolderLease
