#pragma once

#include "core/cancellation.h"
#include "core/progress.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vantorel::importer {

// Fetches a web video with the external yt-dlp tool into our downloads folder.
// Stateless apart from its settings; safe to use from any thread.
class YtDlpDownloader {
public:
    struct Settings {
        QString executable{};    // empty: core::findExecutable("yt-dlp")
        QString outputFolder{};  // empty: core::AppPaths::downloadsDir()
        int stallTimeoutMs = 120000;
    };

    YtDlpDownloader() = default;
    explicit YtDlpDownloader(Settings settings) : settings_(std::move(settings)) {}

    // The address as a URL when it is an absolute http or https URL with a
    // host; none otherwise (file://, ftp://, no scheme, blank).
    static std::optional<QUrl> validatedUrl(const QString& text);

    // The argument list for one download: no config files, no playlists,
    // output only into `outputFolder` with a restricted name template, "--"
    // before the address, and the final path printed with a "file:" prefix.
    static QStringList arguments(const QUrl& url, const QString& outputFolder);

    // The user-facing progress text of one output line ("Downloading 45%"),
    // or none when the line carries no progress.
    static std::optional<QString> progressText(const QString& line);
    // The percentage of a "[download]  45.3% of ..." line, 0...100.
    static std::optional<double> progressPercent(const QString& line);

    // The address as it may be logged or shown: without user info, query and
    // fragment, which can carry tokens.
    static QString displayUrl(const QUrl& url);
    // `text` with `url` (in any of its spellings) and every other web address
    // in it cut to their display form, so tool output can reach a log or the
    // user without the query of the address.
    static QString withoutUrlSecrets(const QString& text, const QUrl& url);

    // The message of yt-dlp's last "ERROR:" line without its report-a-bug
    // tail; empty when there is none.
    static QString failureText(const QString& output);

    // Downloads the video at `urlText` (trimmed) and returns the local path of
    // the file, which lies inside the output folder. Reports progress as it
    // comes: the message is the progress text of the line, the fraction the
    // line's percentage (lines without one keep the fraction reached so far).
    // Throws ImportError (invalid address, yt-dlp missing, download failure,
    // file not found) or core::CancelledError.
    QString downloadVideo(
        const QString& urlText, const core::ProgressCallback& progress,
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    static QString notInstalledMessage();
    static QString invalidUrlMessage();

private:
    QString outputFolder() const;
    Settings settings_;
};

}  // namespace vantorel::importer
