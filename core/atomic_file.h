#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <initializer_list>
#include <optional>

// Writing a whole file so that its name only ever shows complete contents.
// QSaveFile alone is not enough: on a full disk its buffered write succeeds,
// the flush inside commit() fails, and commit() still reports success for the
// empty or cut-short file it renamed into place. Every file the application
// writes whole goes through here.
namespace vantorel::core::AtomicFile {

struct Outcome {
    bool written = false;
    // Not written because the volume (or the user's quota) ran out of room.
    bool diskFull = false;
    // The system's words for why the file was not written; empty when written.
    QString reason;

    explicit operator bool() const { return written; }
};

// Writes `parts` one after another to `path`: into a temporary file beside it,
// flushed and checked, then renamed over `path` and its size checked against
// the bytes given. A file already at `path` stays untouched until the rename;
// when anything fails nothing is left at `path` that this call made, and the
// temporary file is gone. `permissions`, when given, are set on the new file
// before any byte is written.
Outcome write(const QString& path, std::initializer_list<QByteArrayView> parts,
              std::optional<QFileDevice::Permissions> permissions = std::nullopt);

inline Outcome write(const QString& path, QByteArrayView bytes,
                     std::optional<QFileDevice::Permissions> permissions = std::nullopt) {
    return write(path, {bytes}, permissions);
}

}  // namespace vantorel::core::AtomicFile
