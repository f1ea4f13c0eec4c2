/*
 * Defines two Qt logging categories and a process-wide console pattern that marks warnings W and
 * criticals E.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcApp, "vantorel.app")
Q_LOGGING_CATEGORY(lcDb, "vantorel.db")

namespace vantorel::core {
void installMessagePattern() {
    qSetMessagePattern(QStringLiteral(
        "%{time hh:mm:ss.zzz} %{if-warning}W %{endif}%{if-critical}E %{endif}%{message}"));
}
}  // namespace vantorel::core
