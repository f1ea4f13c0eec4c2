#pragma once

#include <QString>

namespace vantorel::exporting {

// File name of a combined hand-off document from the project title: spaces
// become "_", path separators and the characters \ : ? % * | " < > become
// "-", control characters and leading "-" and "." are dropped, and the name is
// kept short enough for the file system, then "_Vantorel." and the extension
// follow. The result never names anything outside the folder it is placed in.
QString handoffProjectFileName(const QString& projectTitle, const QString& extension);

// Writes the text as UTF-8 under a temporary name in the same folder and
// renames it over `path` (a symbolic link there is replaced, not followed).
// Nothing is left at `path` unless every byte reached it. Returns an empty
// text on success, else the reason (a sentence asking for room on a full disk).
QString writeHandoffText(const QString& path, const QString& text);

}  // namespace vantorel::exporting
