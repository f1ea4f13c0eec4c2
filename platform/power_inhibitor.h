#pragma once

#include <QString>

#include <memory>

namespace vantorel::platform {

// Keeps the machine from idling into sleep while long work runs, through
// logind's Inhibit call on the system bus ("idle:sleep", mode "block"). The
// lock is the file descriptor logind hands back; closing it releases the lock.
// Where logind is absent (no system bus, no login1 service) acquiring does
// nothing and says so. Not thread-safe; use from one thread.
class PowerInhibitor {
public:
    PowerInhibitor();
    ~PowerInhibitor();  // releases a held lock
    PowerInhibitor(const PowerInhibitor&) = delete;
    PowerInhibitor& operator=(const PowerInhibitor&) = delete;

    // Takes the lock with the reason shown by the desktop ("Processing 3
    // videos"). True when held; a second call while held keeps the first lock.
    bool acquire(const QString& why);
    void release();
    bool isHeld() const;

    // Whether logind answers on the system bus.
    static bool isAvailable();

private:
    struct Lock;
    std::unique_ptr<Lock> lock_;
};

}  // namespace vantorel::platform
