#include "media/media_transcodes.h"

#include "core/app_paths.h"
#include "core/disk_space.h"
#include "core/number_format.h"
#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_error.h"
#include "media/held_picture.h"
#include "media/media_logging.h"
#include "media/media_probes.h"
#include "media/mp4_sample_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace vantorel::media {

namespace {

constexpr auto kPartialPrefix = ".partial-";

// Writes the run's output under its partial name and renames it to `output`
// once complete. A failed or cancelled transcode leaves no file behind.
// `whole`, when given, says whether the written file is complete; when it is
// not, the file is removed and false returned.
bool runIntoPlace(const RunPurpose& purpose, const QStringList& args,
                  std::optional<double> duration, const core::ProgressCallback& progress,
                  const core::CancellationToken& token, const QString& partial,
                  const QString& output, const std::function<bool()>& whole = {}) {
    try {
        runFFmpeg(purpose, args, duration, progress, token);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (whole && !whole()) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        QFile::remove(partial);
        throw FFmpegError::processFailed(
            QStringLiteral("%1 failed: the finished file could not be moved into place.")
                .arg(purpose.activity));
    }
    return true;
}

QString libx264Description(const EncoderProfile& profile) {
    const qsizetype at = profile.codecArguments.indexOf(QStringLiteral("-preset"));
    if (at < 0 || at + 1 >= profile.codecArguments.size()) return profile.encoder;
    return QStringLiteral("%1 (preset %2)").arg(profile.encoder, profile.codecArguments[at + 1]);
}

// Gives the file at `from` (a link followed to its file) the second name
// `to`, on the same drive: the same bytes, nothing written.
bool linkFile(const QString& from, const QString& to, QString* why) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) ==
        0)
        return true;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

const RunPurpose kMasterRun{QStringLiteral("Making the constant-frame-rate master"), {}};

// Whether the file's index holds the video the plan read: a source changed
// since it was read fails this, and so does a copy ffmpeg left without one.
bool holdsThePlannedVideo(const QString& path, const CFRMasterPlan& plan) {
    const auto index = readMP4VideoTrackTiming(path);
    return index && qint64(index->presentationTimes.size()) == plan.videoSamples;
}

// The copy road: a source that holds nothing but what a copy would write
// gives the master its very bytes, as a clone or under a second name, where
// the drive allows it; every other one has its streams copied. Says how the
// bytes were shared, nothing when they were copied.
std::optional<SharedBytes> copyIntoMaster(const QString& sourcePath, const QString& output,
                                          const CFRMasterPlan& plan, std::optional<double> duration,
                                          const core::ProgressCallback& progress,
                                          const core::CancellationToken& token) {
    if (plan.linkable) {
        QString why;
        if (const auto shared = shareFileBytes(sourcePath, output, &why)) {
            if (holdsThePlannedVideo(output, plan)) {
                qCInfo(lcCFR).noquote()
                    << QStringLiteral(
                           "[CFR] Source video is H.264 at a constant %1fps and the file holds "
                           "nothing else — the master is %2, nothing copied")
                           .arg(plan.targetRate)
                           .arg(*shared == SharedBytes::cloned
                                    ? QStringLiteral("a clone of it")
                                    : QStringLiteral("a second name for it"));
                core::reportFraction(progress, 1.0);
                return shared;
            }
            QFile::remove(output);
            why = QStringLiteral("the file changed since it was read");
        }
        qCInfo(lcCFR).noquote() << "[CFR] The master cannot be a second name for the source (" +
                                       why + "); copying it";
    }
    qCInfo(lcCFR).noquote() << QStringLiteral(
                                   "[CFR] Source video is H.264 at a constant %1fps — copying the "
                                   "video stream into the master")
                                   .arg(plan.targetRate);
    const QString partial = partialPathFor(output);
    // Writing the index into room kept at the front saves reading and
    // writing the whole file a second time. When the room is too small
    // ffmpeg ends without an index (with an error, or with none at all), so
    // the index is read back too.
    if (plan.indexRoomBytes > 0) {
        QString why = QStringLiteral("it has no index");
        try {
            if (runIntoPlace(kMasterRun,
                             cfrMasterCopyArguments(sourcePath, partial, plan.indexRoomBytes),
                             duration, progress, token, partial, output,
                             [&] { return holdsThePlannedVideo(partial, plan); }))
                return std::nullopt;
        } catch (const FFmpegError& error) {
            why = error.userMessage();
        }
        qCWarning(lcCFR).noquote()
            << "[CFR] The copied master's index did not fit the room kept for it (" + why +
                   ") — copying again with the index moved to the front afterwards";
    }
    runIntoPlace(kMasterRun, cfrMasterCopyArguments(sourcePath, partial), duration, progress, token,
                 partial, output);
    return std::nullopt;
}

}  // namespace

bool cloneFile(const QString& from, const QString& to, QString* why) {
    const auto fail = [why](int error) {
        *why = QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(errno);
    const QByteArray target = QFile::encodeName(to);
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return fail(error);
    }
    int error = ::ioctl(out, FICLONE, in) == 0 ? 0 : errno;
    ::close(in);
    if (::close(out) != 0 && error == 0) error = errno;
    if (error == 0) return true;
    ::unlink(target.constData());  // ours: made by this call, O_EXCL
    return fail(error);
}

std::optional<SharedBytes> shareFileBytes(const QString& from, const QString& to, QString* why,
                                          const FileCloner& clone) {
    QString notCloned;
    if (clone && clone(from, to, &notCloned)) return SharedBytes::cloned;
    qCInfo(lcCFR).noquote() << "[CFR] The drive cannot clone the source (" + notCloned +
                                   "); the master is to be a second name for it";
    if (linkFile(from, to, why)) return SharedBytes::linked;
    return std::nullopt;
}

int cfrTargetRate(double nominalRate) {
    if (std::isnan(nominalRate)) return 30;
    return nominalRate >= 50.0 ? 60 : 30;
}

bool videoIsMasterReady(const VideoPacketTiming& timing, int targetRate, QString* reason) {
    const auto refuse = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    if (timing.codec != QLatin1String("h264"))
        return refuse(QStringLiteral("its video is %1, not H.264")
                          .arg(timing.codec.isEmpty() ? QStringLiteral("unknown") : timing.codec));
    if (timing.pixelFormat != QLatin1String("yuv420p") &&
        timing.pixelFormat != QLatin1String("yuvj420p"))
        return refuse(QStringLiteral("its pictures are %1, not 4:2:0").arg(timing.pixelFormat));
    if (!isEvenlySpaced(timing, targetRate))
        return refuse(QStringLiteral("its frames are not evenly spaced at %1fps").arg(targetRate));
    return true;
}

QStringList cfrMasterEncodeArguments(const QString& sourcePath, const QString& outputPath,
                                     const CFRMasterPlan& plan, const EncoderProfile& profile) {
    QStringList args = profile.deviceArguments;
    args << "-i" << sourcePath << pictureAndSoundMaps() << profile.codecArguments;
    // The frames onto the rate by their own times (the held-picture rule
    // every export reads a source by), each shown until the next one's: a
    // slide lasts as long as the source shows it and the master as long as
    // the source, where the muxer's own duplication goes by the frames'
    // stated durations (a slideshow of three frames came out half as long
    // again as its source). The last frame is held to the source's end and
    // the picture ends there: a last slide that is one short frame at the
    // picture's end, under minutes more of talk, would else be dropped by
    // the rate and the master end on the slide before it.
    HeldPicture held;
    held.rate = plan.targetRate;
    held.holdSeconds = plan.holdSeconds;
    QString filters = heldWholePictureFilters(held, plan.sourceEnd);
    if (!profile.uploadFilter.isEmpty()) filters += ',' + profile.uploadFilter;
    args << "-vf" << filters << "-fps_mode"
         << "cfr"
         << "-r" << QString::number(plan.targetRate) << "-c:a"
         << "copy"
         << "-movflags"
         << "+faststart"
         << "-y" << outputPath;
    return args;
}

QStringList cfrMasterCopyArguments(const QString& sourcePath, const QString& outputPath,
                                   qint64 indexRoomBytes) {
    QStringList args{"-i", sourcePath};
    args << pictureAndSoundMaps() << "-c:v"
         << "copy"
         << "-c:a"
         << "copy";
    if (indexRoomBytes > 0)
        args << "-moov_size" << QString::number(indexRoomBytes);
    else
        args << "-movflags"
             << "+faststart";
    args << "-y" << outputPath;
    return args;
}

qint64 copiedIndexRoom(qint64 samplesInAllTracks) {
    return 48 * samplesInAllTracks + 256 * 1024;
}

QString partialPathFor(const QString& finalPath) {
    const QFileInfo info(finalPath);
    return info.dir().filePath(QLatin1String(kPartialPrefix) + info.fileName());
}

int removeOrphanedPartials(const QString& folder) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return 0;
    int removed = 0;
    const auto entries = dir.entryInfoList({QLatin1String(kPartialPrefix) + QLatin1Char('*')},
                                           QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) continue;  // not ours to follow or remove
        if (QFile::remove(entry.absoluteFilePath())) ++removed;
    }
    return removed;
}

CFRMasterPlan planCFRMaster(const QString& sourcePath, const core::CancellationToken& token) {
    CFRMasterPlan plan;
    const double nominal = probeFrameRate(sourcePath);
    plan.targetRate = cfrTargetRate(nominal);
    qCInfo(lcCFR).noquote() << QStringLiteral("[CFR] Source nominal fps=%1 → target CFR %2fps")
                                   .arg(core::fixed(nominal, 2))
                                   .arg(plan.targetRate);

    // A source already evenly timed at the target is copied: the same frames
    // in seconds, where an encode of every frame costs minutes.
    try {
        const auto timing = probeVideoPacketTiming(sourcePath, token);
        if (!timing)
            plan.reason = QStringLiteral("its frames carry no readable timestamps");
        else if (videoIsMasterReady(*timing, plan.targetRate, &plan.reason)) {
            plan.route = MasterRoute::copyVideo;
            plan.videoSamples = qint64(timing->presentationTimes.size());
            if (timing->tracks) {
                plan.indexRoomBytes = copiedIndexRoom(timing->tracks->samplesInAllTracks);
                plan.linkable = timing->tracks->video == 1 && timing->tracks->sound <= 1 &&
                                timing->tracks->other == 0;
            }
        }
    } catch (const FFmpegError& error) {
        plan.reason =
            QStringLiteral("its frame timing could not be read (%1)").arg(error.userMessage());
    }
    if (plan.route == MasterRoute::encodeVideo) {
        try {
            const MediaInfo info = probeMedia(sourcePath, token);
            const HeldPicture held = planHeldPicture(info, 0.0, plan.targetRate);
            plan.sourceEnd = heldSourceEnd(info);
            plan.holdSeconds = held.holdSeconds;
        } catch (const FFmpegError& error) {
            qCWarning(lcCFR).noquote()
                << "[CFR] The source's length could not be read; its master ends where its "
                   "picture does: " +
                       error.userMessage();
        }
    }
    return plan;
}

CFRMasterResult makeCFRMaster(const QString& sourcePath, double durationSeconds,
                              const CFRMasterPlan& plan, const core::ProgressCallback& progress,
                              const core::CancellationToken& token) {
    token.throwIfCancelled();
    const QString folder = core::AppPaths::mediaDir();
    QDir().mkpath(folder);
    const QString output = QDir(folder).filePath(
        QStringLiteral("cfr_master_%1.mp4")
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    const std::optional<double> duration =
        durationSeconds > 0 ? std::optional<double>(durationSeconds) : std::nullopt;
    CFRMasterResult made{output, static_cast<double>(plan.targetRate),
                         plan.route == MasterRoute::copyVideo};
    if (plan.route == MasterRoute::copyVideo) {
        const auto shared = copyIntoMaster(sourcePath, output, plan, duration, progress, token);
        made.linkedSource = shared == SharedBytes::linked;
        made.clonedSource = shared == SharedBytes::cloned;
        return made;
    }
    const EncoderProfile profile = encoderProfile(VideoCodec::h264, EncodePurpose::master);
    qCInfo(lcCFR).noquote() << QStringLiteral("[CFR] Encoding the master with %1: %2")
                                   .arg(libx264Description(profile), plan.reason);
    const QString partial = partialPathFor(output);
    runIntoPlace(kMasterRun, cfrMasterEncodeArguments(sourcePath, partial, plan, profile), duration,
                 progress, token, partial, output);
    return made;
}

CFRMasterResult makeCFRMaster(const QString& sourcePath, double durationSeconds,
                              const core::ProgressCallback& progress,
                              const core::CancellationToken& token) {
    return makeCFRMaster(sourcePath, durationSeconds, planCFRMaster(sourcePath, token), progress,
                         token);
}

void makeEditingProxy(const QString& sourcePath, const QString& outputPath,
                      const core::CancellationToken& token) {
    const EncoderProfile profile = encoderProfile(VideoCodec::h264, EncodePurpose::proxy);
    QString videoFilter = QStringLiteral("scale='min(854,iw)':-2");
    if (!profile.uploadFilter.isEmpty()) videoFilter += ',' + profile.uploadFilter;
    const QString partial = partialPathFor(outputPath);
    QStringList args = profile.deviceArguments;
    args << "-i" << sourcePath << pictureAndSoundMaps() << profile.codecArguments << "-r"
         << "30"
         << "-g"
         << "15"
         << "-keyint_min"
         << "15"
         << "-sc_threshold"
         << "0"
         << "-vf" << videoFilter << "-c:a"
         << "aac"
         << "-b:a"
         << "128k"
         << "-af"
         << "aresample=async=1:first_pts=0"
         << "-movflags"
         << "+faststart"
         << "-y" << partial;
    runIntoPlace({QStringLiteral("Making the editing proxy"), {}}, args, std::nullopt, {}, token,
                 partial, outputPath);
}

void checkDiskSpace(qint64 requiredBytes, qint64 availableBytes) {
    if (availableBytes < requiredBytes) {
        throw FFmpegError::diskSpaceInsufficient(requiredBytes, availableBytes);
    }
}

void availableDiskSpaceBytes(qint64 requiredBytes) {
    // The master, proxies and audio go to the data folder, whose drive need
    // not be the home folder's (XDG_DATA_HOME moves it).
    checkDiskSpace(requiredBytes, core::DiskSpace::availableBytes(core::AppPaths::dataDir()));
}

}  // namespace vantorel::media
