#pragma once

#include <QString>

namespace vantorel::platform {

// Replaces `destination` with a copy of `source` without ever leaving it
// missing or half written: the copy goes to a temporary name in the same
// folder and is then renamed over the old file. On failure the old file is
// untouched and a DesktopError carries the reason.
void replaceFileAtomically(const QString& source, const QString& destination);

}  // namespace vantorel::platform
