#include "import/yt_dlp_downloader.h"

#include "core/app_paths.h"
#include "core/process_runner.h"
#include "import/import_error.h"
#include "testing/media_fixtures.h"
#include "testing/test_http_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vantorel::importer::ImportError;
using vantorel::importer::YtDlpDownloader;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

TEST(YtDlpDownloader, AcceptsOnlyHttpAndHttpsAddresses) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.com/watch?v=1", true},
        {"http://example.com/v.mp4", true},
        {"  https://example.com/v.mp4\t", true},
        {"HTTPS://example.com/v.mp4", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/v.mp4", false},
        {"example.com/v.mp4", false},
        {"https://", false},
        {"", false},
        {"   ", false},
        {"-o/tmp/x https://example.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YtDlpDownloader::validatedUrl(QString::fromUtf8(c.text)).has_value(), c.accepted)
            << c.text;
}

TEST(YtDlpDownloader, ArgumentsKeepTheAddressLastAfterDoubleDash) {
    const QUrl url(QStringLiteral("https://example.com/--exec=rm"));
    const QStringList args = YtDlpDownloader::arguments(url, QStringLiteral("/data/downloads"));
    ASSERT_GE(args.size(), 2);
    EXPECT_EQ(args.at(args.size() - 2), QStringLiteral("--"));
    EXPECT_EQ(args.last(), url.toString(QUrl::FullyEncoded));
    EXPECT_TRUE(args.contains(QStringLiteral("--ignore-config")));
    EXPECT_TRUE(args.contains(QStringLiteral("--no-playlist")));
    EXPECT_TRUE(args.contains(QStringLiteral("--restrict-filenames")));
    const int paths = args.indexOf(QStringLiteral("--paths"));
    ASSERT_GE(paths, 0);
    EXPECT_EQ(args.at(paths + 1), QStringLiteral("/data/downloads"));
    const int output = args.indexOf(QStringLiteral("--output"));
    ASSERT_GE(output, 0);
    EXPECT_FALSE(args.at(output + 1).contains(QLatin1Char('/')));
}

TEST(YtDlpDownloader, ParsesProgressAndFailureLines) {
    EXPECT_EQ(YtDlpDownloader::progressPercent(
                  QStringLiteral("[download]  45.3% of   25.01KiB at 1MiB/s")),
              45.3);
    EXPECT_EQ(
        YtDlpDownloader::progressPercent(QStringLiteral("[download] 100% of 25.01KiB in 00:00:00")),
        100.0);
    EXPECT_FALSE(YtDlpDownloader::progressPercent(QStringLiteral("[generic] Extracting URL: x")));
    EXPECT_EQ(YtDlpDownloader::progressText(QStringLiteral("[download]  12.0% of 1MiB")),
              QStringLiteral("Downloading 12.0%"));
    EXPECT_FALSE(YtDlpDownloader::progressText(QStringLiteral("some other line")));
    EXPECT_EQ(
        YtDlpDownloader::failureText(QStringLiteral(
            "[generic] x: Downloading webpage\nERROR: [generic] None: Unable to download webpage: "
            "HTTP Error 404: File not found (caused by <HTTPError 404>); please report this issue "
            "on "
            "https://github.com")),
        QStringLiteral("Unable to download webpage: HTTP Error 404: File not found"));
    EXPECT_TRUE(YtDlpDownloader::failureText(QStringLiteral("no errors here")).isEmpty());
}

class YtDlpDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        video_ =
            vantorel::testing::makeVideo(dir_.filePath(QStringLiteral("talk.mp4")),
                                         {.seconds = 2.0, .width = 160, .height = 120, .fps = 15});
        ASSERT_FALSE(video_.isEmpty());
        server_ = std::make_unique<vantorel::testing::TestHttpServer>(
            QHash<QString, QByteArray>{{QStringLiteral("/media/talk.mp4"), readAll(video_)}});
        downloads_ = dir_.filePath(QStringLiteral("downloads"));
    }

    QTemporaryDir dir_;
    QString video_;
    QString downloads_;
    std::unique_ptr<vantorel::testing::TestHttpServer> server_;
};

TEST_F(YtDlpDownloadTest, DownloadsAServedVideoIntoTheDownloadsFolder) {
    if (vantorel::core::findExecutable(QStringLiteral("yt-dlp")).isEmpty())
        GTEST_SKIP() << "yt-dlp missing";
    YtDlpDownloader downloader({.outputFolder = downloads_});
    QStringList texts;
    std::vector<double> fractions;
    const QString path = downloader.downloadVideo(server_->url(QStringLiteral("/media/talk.mp4")),
                                                  [&](const vantorel::core::Progress& p) {
                                                      texts << p.message;
                                                      fractions.push_back(p.fraction);
                                                  });
    EXPECT_TRUE(path.startsWith(QFileInfo(downloads_).canonicalFilePath() + QLatin1Char('/')))
        << path.toStdString();
    EXPECT_EQ(readAll(path), readAll(video_));
    EXPECT_FALSE(QFileInfo(path).fileName().contains(QLatin1Char(' ')));
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("Starting download…"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Downloading 100.0%")))
        << texts.join(QLatin1Char('|')).toStdString();
    // The fraction follows yt-dlp's percentage and ends the download at 1.
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 1.0);
}

TEST_F(YtDlpDownloadTest, AMissingPageGivesTheFailureText) {
    if (vantorel::core::findExecutable(QStringLiteral("yt-dlp")).isEmpty())
        GTEST_SKIP() << "yt-dlp missing";
    YtDlpDownloader downloader({.outputFolder = downloads_});
    try {
        downloader.downloadVideo(server_->url(QStringLiteral("/media/missing.mp4")), {});
        FAIL() << "expected a failure";
    } catch (const ImportError& error) {
        EXPECT_TRUE(error.userMessage().startsWith(QStringLiteral("Download failed: ")))
            << error.what();
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("404"))) << error.what();
    }
    EXPECT_TRUE(QDir(downloads_).entryList(QDir::Files).isEmpty());
}

TEST_F(YtDlpDownloadTest, RejectedSchemesNeverStartTheTool) {
    YtDlpDownloader downloader(
        {.executable = QStringLiteral("/nonexistent/yt-dlp"), .outputFolder = downloads_});
    for (const QString& text :
         {QStringLiteral("file://") + video_, QStringLiteral("ftp://127.0.0.1/talk.mp4")}) {
        try {
            downloader.downloadVideo(text, {});
            FAIL() << "expected a refusal";
        } catch (const ImportError& error) {
            EXPECT_EQ(error.userMessage(), YtDlpDownloader::invalidUrlMessage());
        }
    }
}

TEST_F(YtDlpDownloadTest, AMissingToolSaysHowToInstallIt) {
    YtDlpDownloader downloader({.executable = dir_.filePath(QStringLiteral("no-such-yt-dlp")),
                                .outputFolder = downloads_});
    try {
        downloader.downloadVideo(server_->url(QStringLiteral("/media/talk.mp4")), {});
        FAIL() << "expected a failure";
    } catch (const ImportError& error) {
        EXPECT_EQ(error.userMessage(), YtDlpDownloader::notInstalledMessage());
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("apt install yt-dlp")));
    }
}

TEST_F(YtDlpDownloadTest, ACancelledTokenStopsTheDownload) {
    if (vantorel::core::findExecutable(QStringLiteral("yt-dlp")).isEmpty())
        GTEST_SKIP() << "yt-dlp missing";
    YtDlpDownloader downloader({.outputFolder = downloads_});
    vantorel::core::CancellationToken token;
    token.cancel();
    EXPECT_THROW(
        downloader.downloadVideo(server_->url(QStringLiteral("/media/talk.mp4")), {}, token),
        vantorel::core::CancelledError);
}

TEST(YtDlpDownloader, AddressesAreShownWithoutQueryAndFragment) {
    struct Case {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"https://videos.example.org/watch?v=abc&token=s3cret", "https://videos.example.org/watch"},
        {"https://videos.example.org/v/1#access_token=s3cret", "https://videos.example.org/v/1"},
        {"https://user:s3cret@videos.example.org/a?sig=s3cret#t=5", "https://videos.example.org/a"},
        {"http://127.0.0.1:8080/media/talk.mp4", "http://127.0.0.1:8080/media/talk.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto url = YtDlpDownloader::validatedUrl(QString::fromLatin1(c.url));
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(YtDlpDownloader::displayUrl(*url), QString::fromLatin1(c.shown));
    }
}

TEST(YtDlpDownloader, ToolTextLosesTheQueryOfEveryAddress) {
    const QUrl url(QStringLiteral("https://videos.example.org/watch?v=abc&token=s3cret#k=s3cret"));
    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Unable to download webpage ") + url.toString(QUrl::FullyEncoded),
         QStringLiteral("Unable to download webpage https://videos.example.org/watch")},
        {QStringLiteral("'") + url.toString() + QStringLiteral("' is not a valid URL"),
         QStringLiteral("'https://videos.example.org/watch' is not a valid URL")},
        // A query may hold ':' so it runs to the next space; losing a colon beats keeping a key.
        {QStringLiteral("redirected to https://cdn.example.net/x.mp4?Signature=s3cret: HTTP 403"),
         QStringLiteral("redirected to https://cdn.example.net/x.mp4 HTTP 403")},
        {QStringLiteral(
             "see 'https://cdn.example.net/a#token=s3cret' and HTTPS://X.ORG/b?k=s3cret"),
         QStringLiteral("see 'https://cdn.example.net/a' and HTTPS://X.ORG/b")},
        {QStringLiteral("HTTP Error 404: Not Found"), QStringLiteral("HTTP Error 404: Not Found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString shown = YtDlpDownloader::withoutUrlSecrets(c.text, url);
        EXPECT_EQ(shown.toStdString(), c.expected.toStdString());
        EXPECT_FALSE(shown.contains(QStringLiteral("s3cret")));
    }
}

TEST_F(YtDlpDownloadTest, AFailureNeverShowsTheQueryOfTheAddress) {
    // yt-dlp names the whole address when it finds no video on a page
    // ("ERROR: Unsupported URL: <address>"); this stand-in answers the same way
    // for any address, so the test needs no web page.
    const QString tool = dir_.filePath(QStringLiteral("yt-dlp"));
    {
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\nfor a; do last=\"$a\"; done\n"
            "echo \"[generic] Extracting URL: $last\" >&2\n"
            "echo \"ERROR: Unsupported URL: $last\" >&2\nexit 1\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    YtDlpDownloader downloader({.executable = tool, .outputFolder = downloads_});
    const QString page = QStringLiteral("https://videos.example.org/watch");
    try {
        downloader.downloadVideo(page + QStringLiteral("?v=1&token=s3cret#k=s3cret"), {});
        FAIL() << "expected a failure";
    } catch (const ImportError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("Download failed: Unsupported URL: ") + page);
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("s3cret")));
    }
}
