#pragma once

#include <QString>

namespace vantorel::brandkit {

// True when `path` resolves (symbolic links followed) to an existing entry
// strictly inside `folder`. Guards every deletion of a path read from a stored
// document, so a damaged document can never delete the user's own files.
bool isInsideFolder(const QString& folder, const QString& path);

// Removes `path` without ever following a symbolic link: a link (to a file or
// to a folder) is unlinked, a real folder is emptied the same way and then
// removed. Whatever a link points at is left alone. True when nothing is left.
bool removeWithoutFollowingLinks(const QString& path);

}  // namespace vantorel::brandkit
