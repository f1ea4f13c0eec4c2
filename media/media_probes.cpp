#include "media/media_probes.h"

#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/media_logging.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace vantorel::media {

namespace {

QString executableProbe() {
    const QString path = locateBinary(QStringLiteral("ffprobe"));
    if (path.isEmpty() || !QFileInfo(path).isExecutable()) return {};
    return path;
}

std::optional<int> positiveInt(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0) return std::nullopt;
    return value;
}

std::optional<VideoSize> parseProbeCsv(const QString& output) {
    const QStringList pieces = output.trimmed().split(',', Qt::SkipEmptyParts);
    if (pieces.size() < 2) return std::nullopt;
    const auto w = positiveInt(pieces[0].trimmed());
    const auto h = positiveInt(pieces[1].trimmed());
    if (!w || !h) return std::nullopt;
    return VideoSize{*w, *h};
}

}  // namespace

std::optional<VideoSize> parseStreamSize(const QString& description) {
    static const QRegularExpression streamLine(
        QStringLiteral("^\\s*Stream #[^\\n]*?Video:[^\\n]*?[ ,](\\d{2,5})x(\\d{2,5})(?=[ ,\\[]|$)"),
        QRegularExpression::MultilineOption);
    const auto match = streamLine.match(description);
    if (!match.hasMatch()) return std::nullopt;
    const auto w = positiveInt(match.captured(1));
    const auto h = positiveInt(match.captured(2));
    if (!w || !h) return std::nullopt;
    return VideoSize{*w, *h};
}

VideoSize probeVideoSize(const QString& path) {
    const QString ffprobe = executableProbe();
    if (!ffprobe.isEmpty()) {
        const QString out =
            runProbe(ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                               "stream=width,height", "-of", "csv=p=0", path});
        if (const auto size = parseProbeCsv(out)) return *size;
    }
    const QString text =
        runFFmpegCapturingOutput({"-i", path, "-hide_banner"}, /*allowNonZeroExit=*/true);
    if (const auto size = parseStreamSize(text)) return *size;
    qCWarning(lcFFmpeg).noquote() << "[FFmpeg] No picture size readable for" << path;
    throw FFmpegError::processFailed(
        QStringLiteral("Could not read the picture size of \"%1\". The file has no readable video "
                       "stream or is damaged.")
            .arg(QFileInfo(path).fileName()));
}

bool probeHasAudioStream(const QString& path) {
    const QString ffprobe = executableProbe();
    if (ffprobe.isEmpty()) return true;
    try {
        const QString out =
            runProbe(ffprobe, {"-v", "error", "-select_streams", "a:0", "-show_entries",
                               "stream=index", "-of", "csv=p=0", path});
        return !out.trimmed().isEmpty();
    } catch (const FFmpegError&) {
        return true;
    }
}

double probeDuration(const QString& path) {
    const QString ffprobe = executableProbe();
    if (ffprobe.isEmpty()) return 0.0;
    const QString out = runProbe(ffprobe, {"-v", "error", "-show_entries", "format=duration", "-of",
                                           "default=noprint_wrappers=1:nokey=1", path});
    bool ok = false;
    const double value = out.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

double probeFrameRate(const QString& path) {
    const QString ffprobe = executableProbe();
    if (ffprobe.isEmpty()) return 30.0;
    QString out;
    try {
        out = runProbe(ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "stream=r_frame_rate", "-of", "csv=p=0", path});
    } catch (const FFmpegError& error) {
        qCInfo(lcCFR).noquote() << "[CFR] Frame-rate probe failed: " + error.userMessage();
        return 30.0;
    }
    const QString text = out.trimmed();
    const QStringList pieces = text.split('/', Qt::SkipEmptyParts);
    if (pieces.size() == 2) {
        bool okA = false;
        bool okB = false;
        const double a = pieces[0].toDouble(&okA);
        const double b = pieces[1].toDouble(&okB);
        if (okA && okB && b > 0) return a / b;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value > 0 ? value : 30.0;
}

}  // namespace vantorel::media
