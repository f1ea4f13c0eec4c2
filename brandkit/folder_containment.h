#pragma once

#include <QString>

namespace vantorel::brandkit {

// True when `path` resolves (symbolic links followed) to an existing entry
// strictly inside `folder`. Guards every deletion of a path read from a stored
// document, so a damaged document can never delete the user's own files.
bool isInsideFolder(const QString& folder, const QString& path);

}  // namespace vantorel::brandkit
