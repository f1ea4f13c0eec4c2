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
};

// Text for any exception, as the error presenter shows it.
QString userMessage(const std::exception& error);

}  // namespace vantorel::core
