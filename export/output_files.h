#pragma once

#include <QString>
#include <QStringList>

// Names and places of the files an export writes. Every file is made under a
// temporary name in its destination folder and takes its final name only when
// complete, so a killed or failed export never leaves a half-written file under
// a name the user sees; the final name is claimed without replacing anything,
// so two exports running at once never write one file.
namespace vantorel::exporting::OutputFiles {

// A file name for a clip title: the title cleaned of brackets and quotes, then
// made a file name by core::FileNames::fromText ("Clip" when nothing is left)
// with ".mp4". Never names a path outside the folder it is joined to.
QString fileNameForTitle(const QString& title);

// The first of "<base>.<ext>", "<base> 2.<ext>" ... "<base> 9999.<ext>" in the
// folder at which nothing exists (nor a file with any of `companionSuffixes`,
// such as "srt", beside it); then "<base> <seconds since 1970>.<ext>". The
// extension is the name's own, or "mp4". Only looks: nothing is claimed.
QString uniqueOutputPath(const QString& folder, const QString& fileName,
                         const QStringList& companionSuffixes = {});

// What a folder that cannot be made is reported as: the system's reason
// (the batch export), or the folder's not-writable error (a single clip).
enum class FolderCreationFailure { systemReason, notWritable };

// Creates the folder with its parents and checks that files can be made in it.
// A folder that is there but takes no file throws
// media::FFmpegError::outputFolderNotWritable(folder); one that cannot be made
// throws that too or, with `systemReason`, a core::Error naming the folder
// and the system's reason ("Not a directory", "Permission denied", ...).
void prepareFolder(const QString& folder,
                   FolderCreationFailure onCreationFailure = FolderCreationFailure::notWritable);

// A new temporary path in `folder` for a file being made: a hidden name
// ".vantorel-part-p<process id>-<uuid>.<suffix>" that no export ever takes as
// a final name. The process id tells a start-up sweep whether its maker is
// still running.
QString partialPath(const QString& folder, const QString& suffix = QStringLiteral("mp4"));

// Removes the temporary files of exports that were killed before they could
// clean up (".vantorel-part-*", the audio step's "temp_.vantorel-part-*" and
// "tmp_bookend_*.mp4"), when untouched for `maxAgeSeconds`, so a running
// export's files are never touched. Returns how many were removed.
int removeAbandonedPartials(const QString& folder, qint64 maxAgeSeconds = 24 * 3600);

// The same files, removed when the process that made them is gone (the
// process id in the name) or, for names without one or whose process may
// still run, when untouched for `maxAgeSeconds`: a start-up sweep never takes
// the file of an export that another Vantorel (another data folder, the same
// export folder) is writing. Returns how many were removed.
int removeOrphanedPartials(const QString& folder, qint64 maxAgeSeconds = 24 * 3600);

// Gives the finished file at `partial` the first free name of
// uniqueOutputPath(folder, fileName, companionSuffixes), never replacing an
// existing file even when another export claims a name at the same moment.
// Returns the final path. Throws core::Error when the file cannot be moved,
// media::FFmpegError::exportFileRemoved when `partial` is no longer there.
QString publish(const QString& partial, const QString& folder, const QString& fileName,
                const QStringList& companionSuffixes = {});

// Moves `from` to `to` only when nothing exists at `to` (atomically where the
// file system allows). False when `to` exists or the move fails.
bool moveWithoutReplacing(const QString& from, const QString& to);

// The path with its extension replaced (".../Talk 2.mp4", "srt" -> ".../Talk 2.srt").
QString withSuffix(const QString& path, const QString& suffix);

}  // namespace vantorel::exporting::OutputFiles
