/*
 * Carries named notices between components through one shared QObject. A post emits a single
 * signal on the thread that object lives on, directly or through that thread's event queue. Every
 * observer's connection receives each notice and filters it by name.
 */
#include "core/notification_center.h"

#include <QCoreApplication>
#include <QThread>

namespace vantorel::core {

NotificationCenter& NotificationCenter::shared() {
    static NotificationCenter* instance = [] {
        auto* center = new NotificationCenter();
        // Whichever thread calls first creates the object, so it is moved to the application's
        // thread; without an application it stays where it was made.
        if (QCoreApplication::instance())
            center->moveToThread(QCoreApplication::instance()->thread());
        return center;
    }();
    return *instance;
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo,
                              const QVariant& object) {
    if (QThread::currentThread() == thread()) {
        emit posted(name, userInfo, object);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, name, userInfo, object] { emit posted(name, userInfo, object); },
        Qt::QueuedConnection);
}

QMetaObject::Connection NotificationCenter::observe(
    const QString& name, QObject* context,
    std::function<void(const QVariantMap&, const QVariant&)> handler) {
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](
                       const QString& posted, const QVariantMap& userInfo, const QVariant& object) {
                       if (posted == name) handler(userInfo, object);
                   });
}

}  // namespace vantorel::core
