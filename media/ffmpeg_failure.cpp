/*
 * Turns the log of a failed ffmpeg or ffprobe run into a cause, and the cause into one sentence
 * for the user. findCause splits the log into lines, readLine gives each line at most one cause,
 * and the cause that stands earliest in the Cause enum wins. The files taken from the command line
 * by ffmpegFiles or probeFiles serve to check the paths a log mentions and to name a file when the
 * log names none. Apart from constant word lists no state is kept, but fullFolder asks for the
 * free space at the moment of the call.
 */
#include "media/ffmpeg_failure.h"

#include "core/app_paths.h"
#include "core/disk_space.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace vantorel::media::FFmpegFailure {

namespace {

// Below this much room a drive that a run found full is the full one.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;

// Matches a phrase anywhere in the line, so a prefix such as "[h264 @ 0x...]" or a progress report
// in front does no harm.
bool containsAny(const QString& line, const QStringList& words) {
    for (const QString& w : words) {
        if (line.contains(w, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// What ffmpeg's decoders print where the data of a stream is broken.
const QStringList& damageWords() {
    static const QStringList words = {
        QStringLiteral("Error while decoding stream"),
        QStringLiteral("missing picture in access unit"),
        QStringLiteral("Invalid NAL unit"),
        QStringLiteral("Error splitting the input into NAL units"),
        QStringLiteral("corrupt decoded frame"),
        QStringLiteral("error while decoding MB"),
        QStringLiteral("concealing"),
        QStringLiteral("non-existing PPS"),
        QStringLiteral("decode_slice_header error"),
        QStringLiteral("Packet corrupt"),
        QStringLiteral("partial file"),
        QStringLiteral("Input buffer exhausted"),
        QStringLiteral("Header missing"),
    };
    return words;
}

// What ffmpeg prints when it cannot open a file as media at all.
const QStringList& unreadableWords() {
    // The last phrase also ends lines such as "Error while decoding stream #0:0: Invalid data
    // ...". Those count as damage, because readLine tries the damage words before these.
    static const QStringList words = {
        QStringLiteral("moov atom not found"),
        QStringLiteral("could not find codec parameters"),
        QStringLiteral("EBML header parsing failed"),
        QStringLiteral("does not contain any stream"),
        QStringLiteral("Invalid data found when processing input"),
    };
    return words;
}

// The verdict on one line, or the best one so far for a whole log. The default is the last value
// of Cause, so whatever readLine returns compares lower and replaces it.
struct Finding {
    Cause cause = Cause::other;
    QString path;  // the file the line names, when it names one
};

// "<path>: <system's words>", as ffmpeg reports a file it could not open.
QString pathBefore(const QString& line, const QString& words) {
    // The last match is taken, so a path that itself contains ": " stays whole. "/videos/gone.mp4:
    // No such file or directory" gives "/videos/gone.mp4".
    const qsizetype at = line.lastIndexOf(QStringLiteral(": ") + words, -1, Qt::CaseInsensitive);
    // -1 means the words were not found, 0 that nothing stands before the colon; neither leaves a
    // path.
    if (at <= 0) return {};
    const QString path = line.left(at).trimmed();
    // ffmpeg's own components print "[name @ 0x...] ..." lines, never a path.
    if (path.startsWith(QLatin1Char('[')) || path.contains(QLatin1String("Error "))) return {};
    return path;
}

// Whether `path` is a file the run names (an input or its output).
bool namedByRun(const QString& path, const RunFiles& files) {
    // Both sides are made absolute, so a relative argument matches an absolute path in the log.
    // The file need not exist for this, which matters when a missing file is the very subject of
    // the line.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList named = files.inputs;
    if (!files.output.isEmpty()) named << files.output;
    for (const QString& file : named) {
        if (QFileInfo(file).absoluteFilePath() == absolute) return true;
    }
    return false;
}

// The first test that matches decides, and one line can match several: "Error writing trailer of
// a.mp4: No space left on device" is also a write failure but comes out as diskFull. nullopt means
// that the line points to no cause.
std::optional<Finding> readLine(const QString& line) {
    if (saysDiskFull(line)) return Finding{Cause::diskFull, {}};
    const QString denied = QStringLiteral("Permission denied");
    if (line.contains(denied, Qt::CaseInsensitive))
        return Finding{Cause::accessDenied, pathBefore(line, denied)};
    const QString missing = QStringLiteral("No such file or directory");
    if (line.contains(missing, Qt::CaseInsensitive))
        return Finding{Cause::missingInput, pathBefore(line, missing)};
    // A decoder's complaint is damage in the middle; an opening's is a file
    // that is no media at all.
    if (containsAny(line, damageWords())) return Finding{Cause::damagedInput, {}};
    // Only the "Invalid data ..." wording has a path in front of it; for the other phrases
    // pathBefore finds nothing and the path stays empty.
    if (containsAny(line, unreadableWords())) {
        return Finding{
            Cause::unreadableInput,
            pathBefore(line, QStringLiteral("Invalid data found when processing input"))};
    }
    // Tried last, so "Error writing trailer of a.mp4: Permission denied" has already been taken as
    // accessDenied.
    if (namesWriteFailure(line)) return Finding{Cause::writeFailed, {}};
    return std::nullopt;
}

// With the run's files known, a "path" the run does not name is no file: the
// tail of a line cut at the start of a kept log (":0" of "Error while decoding
// stream #0:0: Invalid data ..."), which is damage met while decoding.
Finding findCause(const QString& log, const RunFiles& files) {
    // Without the run's files there is nothing to check a path against, and the path is kept as
    // the line gives it.
    const bool known = !files.inputs.isEmpty() || !files.output.isEmpty();
    Finding best;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        auto found = readLine(line);
        if (!found) continue;
        // Only unreadableInput changes its cause here. A denied or missing file that the run does
        // not name keeps its cause and loses its path, and sentence then falls back on the first
        // input.
        if (known && !found->path.isEmpty() && !namedByRun(found->path, files)) {
            if (found->cause == Cause::unreadableInput) found = Finding{Cause::damagedInput, {}};
            found->path.clear();
        }
        // The order of the enum is the ranking, so moving a value in Cause changes which sentence
        // the user reads. Among lines of equal cause the first path stays, and a later one only
        // fills a gap: "moov atom not found" names no file, the next line "/kit/intro.mp4: Invalid
        // data ..." supplies it.
        if (found->cause < best.cause) {
            best = *found;
        } else if (found->cause == best.cause && best.path.isEmpty()) {
            best.path = found->path;
        }
    }
    return best;
}

// The leading dash rules out options as well as "-", which ffmpeg takes as standard output.
bool isFileOutput(const QString& argument) {
    return !argument.isEmpty() && !argument.startsWith(QLatin1Char('-')) &&
           !argument.startsWith(QLatin1String("pipe:")) && argument != QLatin1String("/dev/null");
}

QString quoted(const QString& path) {
    return QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
}

QString folderText(const QString& folder) {
    return QLatin1Char('"') + QDir::toNativeSeparators(folder) + QLatin1Char('"');
}

}  // namespace

bool namesWriteFailure(const QString& log) {
    static const QStringList kWriteFailures = {
        QStringLiteral("Error writing trailer"),
        QStringLiteral("av_interleaved_write_frame()"),
        QStringLiteral("Error closing file"),
        QStringLiteral("Error submitting a packet to the muxer"),
        QStringLiteral("Error muxing a packet"),
    };
    for (const QString& words : kWriteFailures) {
        if (log.contains(words, Qt::CaseInsensitive)) return true;
    }
    // A full disk counts as a write failure even if none of the phrases above appears, so this is
    // true wherever saysDiskFull is.
    return saysDiskFull(log);
}

bool saysDiskFull(const QString& log) {
    return core::DiskSpace::saysDiskFull(log);
}

// Rests on the same findCause as sentence, so both agree for the same log and files.
Cause causeOf(const QString& log, const RunFiles& files) {
    return findCause(log, files).cause;
}

RunFiles ffmpegFiles(const QStringList& arguments) {
    RunFiles files;
    // The bound keeps the value after "-i" in range; a "-i" that stands last names no file.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-i")) files.inputs << arguments[i + 1];
    }
    // A last argument that is the value of "-i" is an input: {"-i", "a.mp4"} has no output, while
    // {"-i", "a.mp4", "-y", "b.mp4"} writes "b.mp4".
    if (arguments.size() >= 2 && isFileOutput(arguments.last()) &&
        arguments[arguments.size() - 2] != QLatin1String("-i"))
        files.output = arguments.last();
    return files;
}

RunFiles probeFiles(const QStringList& arguments) {
    RunFiles files;
    // The path is filed as an input and output stays empty, so sentence and fullFolder treat a
    // probe as a run that writes no file.
    if (!arguments.isEmpty() && isFileOutput(arguments.last())) files.inputs << arguments.last();
    return files;
}

QString fullFolder(const RunFiles& files) {
    QStringList candidates;
    if (!files.output.isEmpty()) candidates << QFileInfo(files.output).absolutePath();
    candidates << core::AppPaths::tempDir();
    for (const QString& folder : candidates) {
        // The output's folder is asked first and so is the one named when both are short of room.
        // The limit is 1 MiB and not zero, since a drive too full for the next write can still
        // report some free bytes.
        if (core::DiskSpace::availableBytes(folder) < kNearlyFullBytes) return folder;
    }
    // Here first() is the output's folder, as it was added first. Without an output the empty
    // result makes sentence speak of "the disk" and name no folder.
    return files.output.isEmpty() ? QString() : candidates.first();
}

QString sentence(const QString& log, const QString& activity, const RunFiles& files) {
    const Finding found = findCause(log, files);
    // The file the log names, else the one the run most likely meant.
    const QString input =
        !found.path.isEmpty() ? found.path : (files.inputs.isEmpty() ? QString() : files.inputs[0]);
    // A denied or missing path may be the file being written. The user can then only act on its
    // folder, so "/media/usb/ro/x.mp4: Permission denied" leads to a sentence about
    // "/media/usb/ro".
    const bool namesOutput =
        !found.path.isEmpty() && !files.output.isEmpty() &&
        QFileInfo(found.path).absoluteFilePath() == QFileInfo(files.output).absoluteFilePath();
    switch (found.cause) {
        case Cause::diskFull: {
            const QString folder = fullFolder(files);
            if (folder.isEmpty()) {
                return QStringLiteral(
                           "%1 stopped because the disk is full; free some space and try again.")
                    .arg(activity);
            }
            // Passing both texts to one arg() call fills the markers in a single pass, so a folder
            // name that contains "%2" is left as it is. Chained calls would replace it.
            return QStringLiteral(
                       "%1 stopped because the drive that holds %2 is full; free some space there "
                       "and try again.")
                .arg(activity, folderText(folder));
        }
        case Cause::accessDenied:
            if (namesOutput || input.isEmpty()) {
                return QStringLiteral(
                           "%1 stopped because the folder %2 may not be written to; choose "
                           "another folder or change its permissions, then try again.")
                    .arg(activity, folderText(QFileInfo(files.output).absolutePath()));
            }
            return QStringLiteral(
                       "%1 stopped because %2 may not be opened; check the permissions of the "
                       "file and its folder, then try again.")
                .arg(activity, quoted(input));
        case Cause::missingInput:
            if (namesOutput || input.isEmpty()) {
                return QStringLiteral(
                           "%1 stopped because the folder %2 cannot be found; choose another "
                           "folder and try again.")
                    .arg(activity, folderText(QFileInfo(files.output).absolutePath()));
            }
            return QStringLiteral(
                       "%1 stopped because %2 cannot be found; put the file back or reconnect "
                       "it, then try again.")
                .arg(activity, quoted(input));
        case Cause::unreadableInput:
            // Without a file to name, this cause falls through to the general sentence at the end,
            // as damagedInput does and writeFailed without an output.
            if (input.isEmpty()) break;
            return QStringLiteral(
                       "%1 stopped because %2 can't be read: it may be incomplete, damaged or "
                       "not a video at all. Try a copy that plays in a video player.")
                .arg(activity, quoted(input));
        // readLine gives no path for a failed write, so the file named here comes from the run's
        // arguments.
        case Cause::writeFailed:
            if (files.output.isEmpty()) break;
            return QStringLiteral(
                       "%1 stopped because %2 could not be written to its end; check that the "
                       "drive that holds %3 works, then try again.")
                .arg(activity, quoted(files.output),
                     folderText(QFileInfo(files.output).absolutePath()));
        case Cause::damagedInput:
            if (input.isEmpty()) break;
            return QStringLiteral(
                       "%1 stopped because %2 is damaged where it was being read; try a copy "
                       "that plays through in a video player, or choose another part of it.")
                .arg(activity, quoted(input));
        case Cause::other:
            break;
    }
    // The log goes to the standard error of the application, which only a
    // terminal shows.
    return QStringLiteral(
               "%1 failed because FFmpeg stopped with an error; try again, and if it fails again, "
               "start Vantorel from a terminal to read FFmpeg's report.")
        .arg(activity);
}

}  // namespace vantorel::media::FFmpegFailure
