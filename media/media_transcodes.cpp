#include "media/media_transcodes.h"

#include "core/app_paths.h"
#include "core/number_format.h"
#include "media/encoder_profile.h"
#include "media/ffmpeg_error.h"
#include "media/media_logging.h"
#include "media/media_probes.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QUuid>

#include <cmath>
#include <optional>

namespace vantorel::media {

namespace {

// A failed or cancelled transcode leaves no half-written file behind.
void runRemovingPartialOutput(const RunPurpose& purpose, const QStringList& args,
                              std::optional<double> duration,
                              const core::ProgressCallback& progress,
                              const core::CancellationToken& token, const QString& output) {
    try {
        runFFmpeg(purpose, args, duration, progress, token);
    } catch (...) {
        QFile::remove(output);
        throw;
    }
}

}  // namespace

int cfrTargetRate(double nominalRate) {
    if (std::isnan(nominalRate)) return 30;
    return nominalRate >= 50.0 ? 60 : 30;
}

CFRMasterResult makeCFRMaster(const QString& sourcePath, double durationSeconds,
                              const core::ProgressCallback& progress,
                              const core::CancellationToken& token) {
    const QString folder = core::AppPaths::mediaDir();
    QDir().mkpath(folder);
    const QString output = QDir(folder).filePath(
        QStringLiteral("cfr_master_%1.mp4")
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));

    const double nominal = probeFrameRate(sourcePath);
    const int target = cfrTargetRate(nominal);
    qCInfo(lcCFR).noquote() << QStringLiteral("[CFR] Source nominal fps=%1 → target CFR %2fps")
                                   .arg(core::fixed(nominal, 2))
                                   .arg(target);

    const EncoderProfile profile = encoderProfile(VideoCodec::h264, EncodePurpose::master);
    QStringList args = profile.deviceArguments;
    args << "-i" << sourcePath << profile.codecArguments;
    if (!profile.uploadFilter.isEmpty()) args << "-vf" << profile.uploadFilter;
    args << "-fps_mode"
         << "cfr"
         << "-r" << QString::number(target) << "-c:a"
         << "copy"
         << "-movflags"
         << "+faststart"
         << "-y" << output;
    const std::optional<double> duration =
        durationSeconds > 0 ? std::optional<double>(durationSeconds) : std::nullopt;
    runRemovingPartialOutput({QStringLiteral("Making the constant-frame-rate master"), {}}, args,
                             duration, progress, token, output);
    return {output, static_cast<double>(target)};
}

void makeEditingProxy(const QString& sourcePath, const QString& outputPath,
                      const core::CancellationToken& token) {
    const EncoderProfile profile = encoderProfile(VideoCodec::h264, EncodePurpose::proxy);
    QString videoFilter = QStringLiteral("scale='min(854,iw)':-2");
    if (!profile.uploadFilter.isEmpty()) videoFilter += ',' + profile.uploadFilter;
    QStringList args = profile.deviceArguments;
    args << "-i" << sourcePath << profile.codecArguments << "-r"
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
         << "-y" << outputPath;
    runRemovingPartialOutput({QStringLiteral("Making the editing proxy"), {}}, args, std::nullopt,
                             {}, token, outputPath);
}

void checkDiskSpace(qint64 requiredBytes, qint64 availableBytes) {
    if (availableBytes < requiredBytes) {
        throw FFmpegError::diskSpaceInsufficient(requiredBytes, availableBytes);
    }
}

void availableDiskSpaceBytes(qint64 requiredBytes) {
    const QStorageInfo storage(QDir::homePath());
    const qint64 available = storage.isValid() ? std::max<qint64>(storage.bytesAvailable(), 0) : 0;
    checkDiskSpace(requiredBytes, available);
}

}  // namespace vantorel::media
