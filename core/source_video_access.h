#pragma once

#include "core/project.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace vantorel::core {

// The file a project's video is read from. Opening picks, in order: the ready
// constant-frame-rate master on disk, the source file found again through the
// project's bookmark (access started when the file is readable), else the
// stored source path. Opening never fails; the caller checks that the file
// exists and reports its own error.
struct SourceVideoHandle {
    QUrl url;
    bool didStartAccess = false;

    static SourceVideoHandle open(const Project& project);

    // Bookmark data holds what finds the file again: its path plus the device
    // and inode it had, to notice a replaced file (then the bookmark is stale
    // and is refreshed in memory). Nothing when the data is unreadable or no
    // file is at the path.
    static std::optional<QUrl> resolveBookmark(const QByteArray& data);
    // Bookmark data for a file; empty when the file does not exist.
    static QByteArray makeBookmark(const QString& path);

    // Starts access to a file: true when it is an existing, readable file.
    static bool startAccessing(const QUrl& url);
    // Ends the access started by open(); safe to call more than once.
    void stopAccessing();

    QString path() const { return url.toLocalFile(); }
};

// Closes a handle on every path out of a scope.
class SourceVideoAccessScope {
public:
    explicit SourceVideoAccessScope(SourceVideoHandle& handle) : handle_(handle) {}
    ~SourceVideoAccessScope() { handle_.stopAccessing(); }
    SourceVideoAccessScope(const SourceVideoAccessScope&) = delete;
    SourceVideoAccessScope& operator=(const SourceVideoAccessScope&) = delete;

private:
    SourceVideoHandle& handle_;
};

}  // namespace vantorel::core
