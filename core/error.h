#pragma once

#include <QString>

#include <stdexcept>

namespace vantorel::core {

// Base of every area's error type. The message is the text the user sees;
// each area derives its own type (FFmpegError, ImportError, LLMError, ...).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& userMessage)
        : std::runtime_error(userMessage.toStdString()), message_(userMessage) {}

    const QString& userMessage() const { return message_; }

private:
    QString message_;
};

// The store's own error.
class DatabaseError : public Error {
public:
    using Error::Error;
    // `resultCode` is SQLite's primary result code (SQLITE_BUSY, SQLITE_FULL,
    // ...), so callers can tell a busy or full store from a damaged one.
    DatabaseError(const QString& userMessage, int resultCode)
        : Error(userMessage), resultCode_(resultCode) {}

    // 0 when the error did not come from SQLite itself.
    int resultCode() const { return resultCode_; }
    // The store could not be written because the disk is full (SQLITE_FULL).
    bool isDiskFull() const { return (resultCode_ & 0xff) == 13; }

private:
    int resultCode_ = 0;
};

// Text for any exception, as the error presenter shows it.
QString userMessage(const std::exception& error);

}  // namespace vantorel::core
