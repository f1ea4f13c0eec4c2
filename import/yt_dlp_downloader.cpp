#include "import/yt_dlp_downloader.h"

#include "core/app_paths.h"
#include "core/number_format.h"
#include "core/process_runner.h"
#include "import/import_error.h"
#include "import/import_logging.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace vantorel::importer {

namespace {

const QString kFilePrefix = QStringLiteral("file:");

// The final path printed by "--print after_move:file:%(filepath)s".
std::optional<QString> printedPath(const QByteArray& output) {
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const QString line = it->trimmed();
        if (line.startsWith(kFilePrefix)) return line.mid(kFilePrefix.size());
    }
    return std::nullopt;
}

bool isInside(const QString& path, const QString& folder) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty()) return false;
    return file.startsWith(root + QLatin1Char('/'));
}

}  // namespace

std::optional<QUrl> YtDlpDownloader::validatedUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("http://")) &&
        !trimmed.startsWith(QLatin1String("https://")))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QStringList YtDlpDownloader::arguments(const QUrl& url, const QString& outputFolder) {
    return {
        QStringLiteral("--ignore-config"),
        QStringLiteral("--no-playlist"),
        QStringLiteral("--no-exec"),
        QStringLiteral("--newline"),
        QStringLiteral("--progress"),
        QStringLiteral("--no-mtime"),
        QStringLiteral("--restrict-filenames"),
        QStringLiteral("--windows-filenames"),
        QStringLiteral("--merge-output-format"),
        QStringLiteral("mp4"),
        QStringLiteral("--paths"),
        outputFolder,
        QStringLiteral("--paths"),
        QStringLiteral("temp:") + outputFolder,
        QStringLiteral("--output"),
        QStringLiteral("%(title).80B_%(id).40B.%(ext)s"),
        QStringLiteral("--print"),
        QStringLiteral("after_move:") + kFilePrefix + QStringLiteral("%(filepath)s"),
        QStringLiteral("--"),
        url.toString(QUrl::FullyEncoded),
    };
}

std::optional<double> YtDlpDownloader::progressPercent(const QString& line) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\[download\]\s+([0-9]+(?:\.[0-9]+)?)%)"));
    const auto match = pattern.match(line.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    if (!ok) return std::nullopt;
    return std::clamp(value, 0.0, 100.0);
}

std::optional<QString> YtDlpDownloader::progressText(const QString& line) {
    if (const auto percent = progressPercent(line))
        return QStringLiteral("Downloading %1%").arg(core::fixed(*percent, 1));
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("[Merger]")))
        return QStringLiteral("Merging audio and video…");
    if (trimmed.startsWith(QLatin1String("[ExtractAudio]")) ||
        trimmed.startsWith(QLatin1String("[FixupM3u8]")) ||
        trimmed.startsWith(QLatin1String("[VideoConvertor]")))
        return QStringLiteral("Processing download…");
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1String("Extracting URL")))
        return QStringLiteral("Fetching video info…");
    return std::nullopt;
}

QString YtDlpDownloader::displayUrl(const QUrl& url) {
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString YtDlpDownloader::withoutUrlSecrets(const QString& text, const QUrl& url) {
    QString result = text;
    const QString shown = displayUrl(url);
    // The longest spellings first, so a shorter one never leaves a tail behind.
    QStringList spellings{url.toString(QUrl::FullyEncoded), url.toString(), url.toDisplayString(),
                          url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded)};
    std::sort(spellings.begin(), spellings.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& spelling : spellings)
        if (!spelling.isEmpty() && spelling != shown) result.replace(spelling, shown);
    // Addresses the tool reached by itself (a redirect, an embedded page).
    static const QRegularExpression other(
        QStringLiteral(R"((https?://[^\s?#'"<>]*)[?#][^\s'"<>]*)"),
        QRegularExpression::CaseInsensitiveOption);
    result.replace(other, QStringLiteral("\\1"));
    return result;
}

QString YtDlpDownloader::failureText(const QString& output) {
    const QStringList lines = output.split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        QString line = it->trimmed();
        if (!line.startsWith(QLatin1String("ERROR:"))) continue;
        line = line.mid(6).trimmed();
        const int tail = line.indexOf(QLatin1String("; please report this issue"));
        if (tail >= 0) line.truncate(tail);
        const int cause = line.indexOf(QLatin1String(" (caused by "));
        if (cause >= 0) line.truncate(cause);
        static const QRegularExpression extractor(
            QStringLiteral(R"(^\[[^\]]+\]\s*(?:[^:\s]+:\s*)?)"));
        if (line.startsWith(QLatin1Char('['))) line.remove(extractor);
        return line;
    }
    return {};
}

QString YtDlpDownloader::notInstalledMessage() {
    return QStringLiteral(
        "yt-dlp is not installed. Install it with \"sudo apt install yt-dlp\" to download web "
        "videos.");
}

QString YtDlpDownloader::invalidUrlMessage() {
    return QStringLiteral("Enter a valid URL starting with https://");
}

QString YtDlpDownloader::outputFolder() const {
    return settings_.outputFolder.isEmpty() ? core::AppPaths::downloadsDir()
                                            : settings_.outputFolder;
}

QString YtDlpDownloader::downloadVideo(const QString& urlText,
                                       const core::ProgressCallback& progress,
                                       const core::CancellationToken& token) const {
    const auto url = validatedUrl(urlText);
    if (!url) throw ImportError(invalidUrlMessage());

    const QString program = settings_.executable.isEmpty()
                                ? core::findExecutable(QStringLiteral("yt-dlp"))
                                : settings_.executable;
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        throw ImportError(notInstalledMessage());

    const QString folder = outputFolder();
    if (!QDir().mkpath(folder))
        throw ImportError(QStringLiteral("Could not create the downloads folder %1.").arg(folder));

    // Lines come from both output streams, one at a time (the runner reads
    // them on one thread), so the fraction reached needs no lock.
    double reached = 0.0;
    auto emitProgress = [&progress, &reached](const QString& line) {
        if (!progress) return;
        const auto text = progressText(line);
        if (!text) return;
        if (const auto percent = progressPercent(line)) reached = *percent / 100.0;
        progress({{}, *text, reached});
    };

    QByteArray stdoutKept;
    QByteArray pending;
    core::ProcessRequest request;
    request.program = program;
    request.arguments = arguments(*url, folder);
    request.workingDirectory = folder;
    request.stallTimeoutMs = settings_.stallTimeoutMs;
    request.onStdout = [&](const QByteArray& chunk) {
        stdoutKept += chunk;
        pending += chunk;
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            emitProgress(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
        }
    };
    request.onStderrLine = emitProgress;

    qCInfo(lcYtDlp) << "[YTDLP] Downloading" << displayUrl(*url);
    if (progress) progress({{}, QStringLiteral("Starting download…"), 0.0});
    const core::ProcessResult result = core::runProcess(request, token);
    if (result.cancelled || token.isCancelled()) throw core::CancelledError();
    if (!result.started) throw ImportError(notInstalledMessage());
    if (!result.succeeded()) {
        QString reason =
            withoutUrlSecrets(failureText(QString::fromUtf8(result.standardError)), *url);
        if (reason.isEmpty() && result.timedOut) reason = QStringLiteral("the download stalled");
        if (reason.isEmpty())
            reason = QStringLiteral("yt-dlp exited with code %1").arg(result.exitCode);
        qCWarning(lcYtDlp) << "[YTDLP] Download failed:" << reason;
        throw ImportError(QStringLiteral("Download failed: %1").arg(reason));
    }

    const auto path = printedPath(stdoutKept);
    if (!path || !QFileInfo(*path).isFile())
        throw ImportError(
            QStringLiteral("Download failed: the downloaded file could not be found."));
    if (!isInside(*path, folder)) {
        qCWarning(lcYtDlp) << "[YTDLP] Refused a file outside the downloads folder:" << *path;
        throw ImportError(QStringLiteral(
            "Download failed: the downloaded file was not saved in the downloads folder."));
    }
    qCInfo(lcYtDlp) << "[YTDLP] Downloaded" << QFileInfo(*path).fileName();
    return QFileInfo(*path).canonicalFilePath();
}

}  // namespace vantorel::importer
