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

// "Insufficient disk space. Need N GB, only M GB available." for a refused
// write: gigabytes of 1,073,741,824 bytes with one decimal. Rounding to the
// nearest tenth can show the two figures alike (a 40-MB need on a drive with
// 10 MB free reads "Need 0.0 GB, only 0.0 GB"): then the need is rounded up
// and the free room down, so the sentence always shows the need above it.
QString shortageSentence(qint64 requiredBytes, qint64 availableBytes);

}  // namespace vantorel::core::DiskSpace
