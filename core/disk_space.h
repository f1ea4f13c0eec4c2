#pragma once

#include <QString>

// Telling a full disk from other write failures, for the sentences the user
// sees: a full disk asks for room, not for another folder.
namespace vantorel::core::DiskSpace {

// True when the text of a failed write says the disk (or the user's quota) is
// full: the system's "No space left on device" and "Disk quota exceeded" (as
// ffmpeg and Qt repeat them) and SQLite's "database or disk is full".
bool saysDiskFull(const QString& text);

// Free bytes where `path` (or its nearest existing parent folder) lives; 0
// when that cannot be read.
qint64 availableBytes(const QString& path);

}  // namespace vantorel::core::DiskSpace
