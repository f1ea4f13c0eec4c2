#pragma once

#include "core/error.h"
#include "core/project.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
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
    // open(), for work whose result must match what the project was analyzed
    // from: throws SourceChangedError (the access ended) when
    // requireUnchanged() refuses the file. ReadableVideo::open() with its handle.
    static SourceVideoHandle openUnchanged(const Project& project);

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

// The video a project reads no longer is the one it was analyzed from. The
// message names the project and says what to do.
class SourceChangedError : public Error {
public:
    explicit SourceChangedError(const QString& projectTitle);
    // The same in a few words, for a place too small for the sentence (the
    // box where the video's picture would be); the sentence itself is said
    // where the refusal is reported.
    static QString shortMessage();
};

// "v2_{size}_{modification time in seconds}", the time in its shortest
// round-trip form with at least one decimal ("v2_512_100.25", "v2_512_100.0");
// nothing when no file is at the path or its attributes cannot be read.
std::optional<QString> fileFingerprint(const QString& path);

// What a project's video must still be where it is read (a render, the
// editor, an analysis): the file and the fingerprint it must have. Nothing
// when there is nothing to hold it to:
// - a ready master read at its own path is held to the source's recorded
//   fingerprint when it is the source's own file under another name (the
//   same device and inode as the source's path or its bookmark), whatever
//   the row says of how it was made, and when the row says it was made by
//   linking: it changes when the user writes over the original. A copy,
//   encode or clone of its own is ours alone, whatever other names a backup
//   gives it;
// - the source itself, read while the project has no master, is held to the
//   fingerprint recorded when its master was begun, made or failed;
// - a project with none recorded (sound alone, made before masters) is not held.
struct ExpectedVideo {
    QString path;
    QString fingerprint;
    QString projectTitle;
};
std::optional<ExpectedVideo> expectedVideo(const Project& project, const QString& readPath);
// Throws SourceChangedError when the file at `expected.path` has another
// fingerprint now (a missing file is left to the caller).
void requireUnchanged(const ExpectedVideo& expected);
// Both together, for the file `readPath` the project is read from.
void requireUnchanged(const Project& project, const QString& readPath);

// The one way to a file of a project's video that pictures or sound may be
// read from: the file open() picks, held to what the project was analyzed
// from. A holder that keeps it (an editor, the clip grid) calls recheck()
// before each read whose result it keeps, since the file may be written over
// while it is held.
class ReadableVideo {
public:
    // Throws SourceChangedError (the access ended) when the file is no longer
    // the one the project was analyzed from. A missing file is not refused
    // here: path() names it and the caller reports it in its own words.
    static ReadableVideo open(const Project& project);
    // For work that starts later (a render that waits its turn): the same
    // file, not checked now. The work calls recheck(), or requireUnchanged()
    // on expected(), as it starts and before it reads anything.
    static ReadableVideo openToCheckLater(const Project& project);

    const QString& path() const { return path_; }
    // Throws SourceChangedError when the file at path() has changed since
    // the analysis.
    void recheck() const;
    // What path() is held to; nothing when the project records nothing.
    const std::optional<ExpectedVideo>& expected() const { return expected_; }
    const SourceVideoHandle& handle() const { return handle_; }

private:
    explicit ReadableVideo(const Project& project);

    SourceVideoHandle handle_;
    QString path_;
    std::optional<ExpectedVideo> expected_;
};

// The hold of something that stays open on a project's video (the editor,
// the clip grid, the custom clip creator): the video through the door while
// it is the one analysed, and the sentence it was refused with once it is
// not. The first refusal is handed to `onRefused` (to log and show it); the
// hold is then let go, and later checks refuse without a word.
class HeldVideo {
public:
    explicit HeldVideo(std::function<void(const QString& sentence)> onRefused)
        : onRefused_(std::move(onRefused)) {}

    // Takes the project's video through the door; false when it is refused.
    bool open(const Project& project);
    // Checks the held video again before a read whose result is kept (the
    // file may be written over while the holder is open); false when refused
    // now or before.
    bool stillReadable();
    // The check and the file together, so no read can skip the check: the
    // file to read when the held video is still the one analysed, nothing
    // when it is refused (now or before) or names no file.
    std::optional<QString> readablePath();
    // Lets the video go; a refusal already said stays said.
    void release() { video_.reset(); }

    bool isHeld() const { return video_.has_value(); }
    // The file to read; empty when nothing is held.
    QString path() const { return video_ ? video_->path() : QString(); }
    const std::optional<QString>& refusal() const { return refusal_; }

private:
    void refuse(const QString& sentence);

    std::function<void(const QString&)> onRefused_;
    std::optional<ReadableVideo> video_;
    std::optional<QString> refusal_;
};

// The file to name a project's video by in labels and logs: the one a read
// would pick. Never read from it; ReadableVideo gives the file to read.
QString shownVideoPath(const Project& project);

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
