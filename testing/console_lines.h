#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace vantorel::testing {

// Collects the console lines written while it lives, from any thread, in
// order; the handler before it is restored at the end. One at a time.
class ConsoleLines {
public:
    ConsoleLines() {
        current() = this;
        previous_ = qInstallMessageHandler(&ConsoleLines::handle);
    }
    ~ConsoleLines() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;

    // The lines that begin with `prefix`.
    QStringList starting(const QString& prefix) const {
        std::lock_guard lock(mutex_);
        QStringList out;
        for (const QString& line : lines_)
            if (line.startsWith(prefix)) out << line;
        return out;
    }

private:
    static ConsoleLines*& current() {
        static ConsoleLines* instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (ConsoleLines* self = current()) {
            std::lock_guard lock(self->mutex_);
            self->lines_ << message;
        }
    }

    QtMessageHandler previous_ = nullptr;
    mutable std::mutex mutex_;
    QStringList lines_;
};

}  // namespace vantorel::testing
