/*
 * Ties a logind inhibitor lock to the lifetime of one heap object that owns a file descriptor.
 * acquire() checks that the login1 service is registered, sends the Inhibit call and keeps a
 * duplicate of the returned descriptor in lock_. release() and the destructor destroy that object,
 * which closes the descriptor. A null lock_ is the whole "not held" state.
 */
#include "platform/power_inhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcPower, "vantorel.platform.power")

namespace vantorel::platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
}  // namespace

// fd stays -1 until a descriptor is stored, so a Lock dropped after a failed dup closes nothing.
struct PowerInhibitor::Lock {
    int fd = -1;
    ~Lock() {
        if (fd >= 0) ::close(fd);
    }
};

PowerInhibitor::PowerInhibitor() = default;
PowerInhibitor::~PowerInhibitor() {
    release();
}

bool PowerInhibitor::isAvailable() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(kService).value();
}

bool PowerInhibitor::acquire(const QString& why) {
    if (lock_) return true;
    if (!isAvailable()) {
        qCInfo(lcPower) << "[Power] logind is not available; the machine may sleep while work runs";
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << QStringLiteral("Vantorel") << why
         << QStringLiteral("block");
    // This blocks the calling thread until logind answers or the D-Bus call times out.
    const QDBusReply<QDBusUnixFileDescriptor> reply = QDBusConnection::systemBus().call(call);
    if (!reply.isValid() || !reply.value().isValid()) {
        qCWarning(lcPower) << "[Power] Inhibit failed:" << reply.error().message();
        return false;
    }
    auto lock = std::make_unique<Lock>();
    lock->fd = ::dup(reply.value().fileDescriptor());  // the reply's copy closes with it
    if (lock->fd < 0) return false;
    // lock_ is set last, so each failure return above leaves isHeld() false and a later acquire()
    // can try again.
    lock_ = std::move(lock);
    qCInfo(lcPower) << "[Power] Idle sleep inhibited:" << why;
    return true;
}

void PowerInhibitor::release() {
    if (!lock_) return;
    lock_.reset();
    qCInfo(lcPower) << "[Power] Idle sleep allowed again";
}

bool PowerInhibitor::isHeld() const {
    return lock_ != nullptr;
}

}  // namespace vantorel::platform
