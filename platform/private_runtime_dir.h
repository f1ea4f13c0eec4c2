#pragma once

#include <QString>

namespace vantorel::platform {

// The user id this process runs as.
uint currentUserId();

// True when `path` is a real folder (not a link) owned by `owner` that no
// other user can enter, list or write: only such a folder may hold a socket
// whose name others can compute.
bool isPrivateDir(const QString& path, uint owner);

// Makes `path` with mode 0700 when it is missing, then accepts it only if
// isPrivateDir holds; a folder someone else made first is refused, never
// repaired.
bool ensurePrivateDir(const QString& path, uint owner);

// The 0700 folder of our own used when XDG_RUNTIME_DIR is not usable:
// "vantorel-runtime-<uid>" in the temporary folder, or in /tmp when TMPDIR
// names no folder. Always an absolute path.
QString ownRuntimeDir();

// The user's private runtime folder: XDG_RUNTIME_DIR when it is set and
// private; otherwise ownRuntimeDir(), made when missing. Empty when neither
// is safe.
QString privateRuntimeDir();

}  // namespace vantorel::platform
