/*
 * Prefers an Error's own text, then what() read as UTF-8, then a fixed sentence when that is
 * empty.
 */
#include "core/error.h"

namespace vantorel::core {

QString userMessage(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Error*>(&error)) return e->userMessage();
    const QString what = QString::fromUtf8(error.what());
    return what.isEmpty() ? QStringLiteral("An unknown error occurred.") : what;
}

}  // namespace vantorel::core
