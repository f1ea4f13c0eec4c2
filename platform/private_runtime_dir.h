#pragma once

#include <QString>

#include <functional>

namespace vantorel::platform {

// The longest path a local socket can have: the system's sun_path holds 108
// bytes with the closing zero. A longer name makes no socket at all.
constexpr int kMaxSocketPathBytes = 107;
// What a runtime folder leaves of that for the socket's own name (a slash,
// "vantorel-" and a 16-character key, with room to spare).
constexpr int kSocketNameRoom = 32;

// True when a socket name of kSocketNameRoom bytes still fits after `folder`.
bool leavesRoomForSocket(const QString& folder);

// True when files can be made in the folder `path` (the system's own answer,
// so a read-only drive says no even to root).
bool isWritableDir(const QString& path);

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

// Where our own runtime folder goes: `temporary` (the temporary folder TMPDIR
// names) when it is an absolute folder that `writable` accepts and whose path
// leaves room for a socket; otherwise /tmp, the system's own.
QString runtimeFolderBase(const QString& temporary,
                          const std::function<bool(const QString&)>& writable = isWritableDir);

// The 0700 folder of our own used when XDG_RUNTIME_DIR is not usable:
// "vantorel-runtime-<uid>" in runtimeFolderBase() of the temporary folder.
// Always an absolute path.
QString ownRuntimeDir();

// The user's private runtime folder: XDG_RUNTIME_DIR when it is set, private
// and leaves room for a socket; otherwise ownRuntimeDir(), made when missing.
// Empty when neither is safe.
QString privateRuntimeDir();

}  // namespace vantorel::platform
