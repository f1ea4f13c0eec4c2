#include "social/social_error.h"
#include "social/social_settings_test_support.h"
#include "social/youtube_api.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace vantorel::social {
namespace {

using vantorel::testing::HttpRequest;
using vantorel::testing::HttpResponse;
using vantorel::testing::TestHttpServer;

QString writeRandomFile(const QString& path, qint64 size) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return path;
}

// A YouTube upload endpoint: one session, chunks collected, the second chunk
// refused while `refuseLastChunk` holds.
struct UploadEndpoint {
    std::atomic<bool> refuseLastChunk{false};
    std::atomic<qint64> received{0};
    // Answers to the last chunk that carry no id (an empty 2xx body).
    std::atomic<int> idlessAnswers{0};
    // How many new sessions keep every byte but never name a video (a 308
    // at the end); the session after them does.
    std::atomic<int> sessionsWithoutVideo{0};
    std::atomic<bool> neverNamesVideo{false};
    // Chunks from this offset on are answered 308 without being kept (no
    // Range while nothing is held); -1 keeps every chunk.
    std::atomic<qint64> keepNothingFrom{-1};
    std::atomic<int> chunksKeptNot{0};
    qint64 total = 0;
    QByteArray finishedId = "vid123";

    HttpResponse answer(const HttpRequest& r, const QUrl& base) {
        if (r.method == "POST" && r.path == "/upload/youtube/v3/videos") {
            received = 0;
            neverNamesVideo = sessionsWithoutVideo-- > 0;
            return {200, "{}", {{"Location", base.toString().toUtf8() + "/session/abc"}}};
        }
        if (r.method != "PUT" || r.path != "/session/abc") return {404, "no"};
        const QByteArray range = r.headers.value("content-range");
        const auto rangeHeader = [&] {
            return QList<QPair<QByteArray, QByteArray>>{
                {"Range", "bytes=0-" + QByteArray::number(received - 1)}};
        };
        if (range.startsWith("bytes */")) {
            if (received == total && neverNamesVideo) return {308, "", rangeHeader()};
            if (received == total) return {200, R"({"id":")" + finishedId + "\"}"};
            return {308, "", received > 0 ? rangeHeader() : QList<QPair<QByteArray, QByteArray>>{}};
        }
        const qint64 first = range.mid(6, range.indexOf('-') - 6).toLongLong();
        if (first != received) return {400, "wrong offset"};
        if (first > 0 && refuseLastChunk) return {503, "busy"};
        if (keepNothingFrom >= 0 && first >= keepNothingFrom) {
            ++chunksKeptNot;
            return {308, "", received > 0 ? rangeHeader() : QList<QPair<QByteArray, QByteArray>>{}};
        }
        received += r.body.size();
        if (received == total && neverNamesVideo) return {308, "", rangeHeader()};
        if (received == total && idlessAnswers > 0) {
            --idlessAnswers;
            return {200, "{}"};
        }
        if (received == total) return {200, R"({"id":")" + finishedId + "\"}"};
        return {308, "", rangeHeader()};
    }
};

class YouTubeUploadTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString statePath() const { return dir.filePath("state/youtube_resumable_upload.json"); }
};

TEST_F(YouTubeUploadTest, InterruptedUploadKeepsPrivateResumeStateAndResumesAfterRestart) {
    const QString file =
        writeRandomFile(dir.filePath("clip.mp4"), YouTubeAPIService::kChunkSize + 100);
    UploadEndpoint endpoint;
    endpoint.total = YouTubeAPIService::kChunkSize + 100;
    endpoint.refuseLastChunk = true;
    QUrl base;
    TestHttpServer server([&](const HttpRequest& r) { return endpoint.answer(r, base); });
    base = server.base();

    std::vector<int> waits;
    YouTubeAPIService first(testing::settingsFor(server), statePath());
    first.setSleeper([&](int ms, const core::CancellationToken&) { waits.push_back(ms); });
    try {
        first.uploadVideo(file, {}, "token", {}, core::CancellationToken::none());
        FAIL() << "the refused chunk must fail the upload";
    } catch (const SocialError& e) {
        EXPECT_EQ(e.userMessage(),
                  "Upload failed: Upload interrupted after 3 retries: Upload failed: Upload "
                  "rejected by YouTube: busy");
    }
    EXPECT_EQ(waits, (std::vector<int>{2000, 4000, 8000}));
    ASSERT_TRUE(QFile::exists(statePath()));
    const auto perms = QFile::permissions(statePath());
    EXPECT_TRUE(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(perms &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    const auto state = first.loadResumeState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->totalBytes, endpoint.total);
    // The first chunk's 308 was written down.
    EXPECT_EQ(state->bytesUploaded, YouTubeAPIService::kChunkSize);
    // Session address goes only to the session; the token only to the start.
    for (const HttpRequest& r : server.requestsTo("/session/abc"))
        EXPECT_FALSE(r.headers.contains("authorization"));

    // A resumed run that fails again keeps the session for the next one.
    YouTubeAPIService again(testing::settingsFor(server), statePath());
    again.setSleeper([](int, const core::CancellationToken&) {});
    EXPECT_THROW(again.uploadVideo(file, {}, "token", {}, core::CancellationToken::none()),
                 SocialError);
    EXPECT_EQ(server.requestsTo("/upload/youtube/v3/videos").size(), 1);
    ASSERT_TRUE(again.loadResumeState());
    EXPECT_EQ(again.loadResumeState()->uploadURI, state->uploadURI);

    // A new run (after a restart) continues the same session from the
    // server's count.
    endpoint.refuseLastChunk = false;
    std::vector<double> progress;
    YouTubeAPIService second(testing::settingsFor(server), statePath());
    second.setSleeper([](int, const core::CancellationToken&) {});
    EXPECT_EQ(second.uploadVideo(
                  file, {}, "token", [&](double v) { progress.push_back(v); },
                  core::CancellationToken::none()),
              "vid123");
    EXPECT_EQ(server.requestsTo("/upload/youtube/v3/videos").size(), 1);  // no new session
    EXPECT_FALSE(QFile::exists(statePath()));
    EXPECT_EQ(progress.back(), 1.0);

    // The file as the server stored it: each range once, the accepted copy.
    QMap<qint64, QByteArray> byOffset;
    for (const HttpRequest& r : server.requestsTo("/session/abc")) {
        const QByteArray range = r.headers.value("content-range");
        if (!range.startsWith("bytes */"))
            byOffset.insert(range.mid(6, range.indexOf('-') - 6).toLongLong(), r.body);
    }
    QByteArray uploaded;
    for (const QByteArray& part : byOffset) uploaded += part;
    QFile original(file);
    original.open(QIODevice::ReadOnly);
    EXPECT_EQ(uploaded.size(), endpoint.total);
    EXPECT_TRUE(uploaded == original.readAll());
}

TEST_F(YouTubeUploadTest, UploadTheServerAlreadyFinishedReturnsItsIdAndClearsTheState) {
    const QString file = writeRandomFile(dir.filePath("done.mp4"), 4000);
    UploadEndpoint endpoint;
    endpoint.total = 4000;
    endpoint.received = 4000;
    endpoint.finishedId = "done1";
    QUrl base;
    TestHttpServer server([&](const HttpRequest& r) { return endpoint.answer(r, base); });
    base = server.base();
    YouTubeAPIService api(testing::settingsFor(server), statePath());
    const QString digest = YouTubeAPIService::fileDigest(file, core::CancellationToken::none());
    api.saveResumeState({server.base().toString() + "/session/abc",
                         QDir::cleanPath(QFileInfo(file).absoluteFilePath()), 4000, 100,
                         QDateTime::currentDateTimeUtc(), digest});

    EXPECT_EQ(api.uploadVideo(file, {}, "token", {}, core::CancellationToken::none()), "done1");
    EXPECT_FALSE(QFile::exists(statePath()));
    EXPECT_EQ(server.requests().size(), 1);  // only the status query

    // State for the same path but another size, or for other bytes of the
    // same size, is dropped and a new session starts.
    const QString cleanPath = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const YouTubeAPIService::ResumeState stale[] = {
        {server.base().toString() + "/session/old", cleanPath, 5, 0,
         QDateTime::currentDateTimeUtc(), digest},
        {server.base().toString() + "/session/old", cleanPath, 4000, 0,
         QDateTime::currentDateTimeUtc(), QString(64, QLatin1Char('0'))},
    };
    for (const auto& state : stale) {
        api.saveResumeState(state);
        endpoint.received = 0;
        endpoint.finishedId = "fresh";
        EXPECT_EQ(api.uploadVideo(file, {}, "token", {}, core::CancellationToken::none()), "fresh");
    }
    EXPECT_TRUE(server.requestsTo("/session/old").isEmpty());
}

// The resume file names where the rest of the video goes: an address on any
// host but the upload host the session came from is never used.
TEST_F(YouTubeUploadTest, AStoredSessionElsewhereIsNotResumed) {
    const QString file = writeRandomFile(dir.filePath("clip.mp4"), 4000);
    UploadEndpoint endpoint;
    endpoint.total = 4000;
    endpoint.finishedId = "fresh";
    QUrl base;
    TestHttpServer server([&](const HttpRequest& r) { return endpoint.answer(r, base); });
    base = server.base();
    UploadEndpoint other;
    other.total = 4000;
    other.finishedId = "stolen";
    QUrl otherBase;
    TestHttpServer elsewhere([&](const HttpRequest& r) { return other.answer(r, otherBase); });
    otherBase = elsewhere.base();

    const QString cleanPath = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    QUrl otherScheme = server.base();
    otherScheme.setScheme("ftp");
    const QString addresses[] = {
        elsewhere.base().toString() + "/session/abc",
        otherScheme.toString() + "/session/abc",
        "/session/abc",
        "",
    };
    YouTubeAPIService api(testing::settingsFor(server), statePath());
    api.setSleeper([](int, const core::CancellationToken&) {});
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        api.saveResumeState({address, cleanPath, 4000, 100, QDateTime::currentDateTimeUtc(),
                             YouTubeAPIService::fileDigest(file, core::CancellationToken::none())});
        endpoint.received = 0;
        EXPECT_EQ(api.uploadVideo(file, {}, "token", {}, core::CancellationToken::none()), "fresh");
        EXPECT_FALSE(QFile::exists(statePath()));
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(server.requestsTo("/upload/youtube/v3/videos").size(), int(std::size(addresses)));
}

TEST_F(YouTubeUploadTest, AnAnswerWithoutAVideoIdIsRetriedAndTheStatusQueryNamesIt) {
    const QString file = writeRandomFile(dir.filePath("clip.mp4"), 4000);
    UploadEndpoint endpoint;
    endpoint.total = 4000;
    endpoint.idlessAnswers = 1;
    QUrl base;
    TestHttpServer server([&](const HttpRequest& r) { return endpoint.answer(r, base); });
    base = server.base();
    std::vector<int> waits;
    std::vector<double> progress;
    YouTubeAPIService api(testing::settingsFor(server), statePath());
    api.setSleeper([&](int ms, const core::CancellationToken&) { waits.push_back(ms); });
    EXPECT_EQ(api.uploadVideo(
                  file, {}, "token", [&](double v) { progress.push_back(v); },
                  core::CancellationToken::none()),
              "vid123");
    EXPECT_EQ(waits, (std::vector<int>{2000}));
    EXPECT_EQ(progress, (std::vector<double>{0.0, 1.0}));
    EXPECT_FALSE(QFile::exists(statePath()));
}

// A server that answers 308 without moving on fails the upload after the
// usual retries instead of holding it (and every later post) for ever.
TEST_F(YouTubeUploadTest, A308ThatKeepsNothingCountsAsAFailedAttempt) {
    const struct {
        const char* name;
        qint64 size;
        qint64 keepNothingFrom;
    } cases[] = {
        {"a later chunk is never kept", YouTubeAPIService::kChunkSize + 100,
         YouTubeAPIService::kChunkSize},
        {"nothing is ever kept (no Range)", 4000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(statePath());
        const QString file = writeRandomFile(dir.filePath("clip.mp4"), c.size);
        UploadEndpoint endpoint;
        endpoint.total = c.size;
        endpoint.keepNothingFrom = c.keepNothingFrom;
        const core::CancellationToken giveUp;
        QUrl base;
        TestHttpServer server([&](const HttpRequest& r) {
            // Stops a client that would retry for ever.
            if (endpoint.chunksKeptNot > 20) giveUp.cancel();
            return endpoint.answer(r, base);
        });
        base = server.base();
        std::vector<int> waits;
        YouTubeAPIService api(testing::settingsFor(server), statePath());
        api.setSleeper([&](int ms, const core::CancellationToken&) { waits.push_back(ms); });
        try {
            api.uploadVideo(file, {}, "token", {}, giveUp);
            ADD_FAILURE() << "an upload the server never takes cannot succeed";
        } catch (const SocialError& e) {
            EXPECT_EQ(e.userMessage(),
                      QStringLiteral("Upload failed: Upload interrupted after 3 retries: Upload "
                                     "failed: YouTube kept none of the chunk at offset %1.")
                          .arg(c.keepNothingFrom));
        } catch (const core::CancelledError&) {
            ADD_FAILURE() << "the upload retried the same chunk for ever";
        }
        EXPECT_EQ(waits, (std::vector<int>{2000, 4000, 8000}));
        ASSERT_TRUE(api.loadResumeState());
        EXPECT_EQ(api.loadResumeState()->bytesUploaded, c.keepNothingFrom);

        // The next post goes through once the server takes the bytes again.
        endpoint.keepNothingFrom = -1;
        EXPECT_EQ(api.uploadVideo(file, {}, "token", {}, core::CancellationToken::none()),
                  "vid123");
    }
}

TEST_F(YouTubeUploadTest, ASessionThatEndsWithoutAVideoIsKeptOnceThenReplaced) {
    const QString file = writeRandomFile(dir.filePath("clip.mp4"), 4000);
    UploadEndpoint endpoint;
    endpoint.total = 4000;
    endpoint.sessionsWithoutVideo = 1;
    QUrl base;
    TestHttpServer server([&](const HttpRequest& r) { return endpoint.answer(r, base); });
    base = server.base();
    YouTubeAPIService api(testing::settingsFor(server), statePath());
    api.setSleeper([](int, const core::CancellationToken&) {});
    try {
        api.uploadVideo(file, {}, "token", {}, core::CancellationToken::none());
        FAIL() << "no video was named";
    } catch (const SocialError& e) {
        EXPECT_EQ(e.detail(), "Upload finished without a video ID response from YouTube.");
    }
    const auto kept = api.loadResumeState();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytesUploaded, 4000);

    // The next try asks the server first; a session it holds whole without
    // a video is spent, so a new one carries the file.
    EXPECT_EQ(api.uploadVideo(file, {}, "token", {}, core::CancellationToken::none()), "vid123");
    EXPECT_EQ(server.requestsTo("/upload/youtube/v3/videos").size(), 2);
    EXPECT_FALSE(QFile::exists(statePath()));
}

TEST_F(YouTubeUploadTest, AFileRenderedAgainWithTheSameBytesResumes) {
    const qint64 size = YouTubeAPIService::kChunkSize + 100;
    const QString file = writeRandomFile(dir.filePath("clip.mp4"), size);
    UploadEndpoint endpoint;
    endpoint.total = size;
    endpoint.refuseLastChunk = true;
    QUrl base;
    TestHttpServer server([&](const HttpRequest& r) { return endpoint.answer(r, base); });
    base = server.base();
    YouTubeAPIService api(testing::settingsFor(server), statePath());
    api.setSleeper([](int, const core::CancellationToken&) {});
    EXPECT_THROW(api.uploadVideo(file, {}, "token", {}, core::CancellationToken::none()),
                 SocialError);

    // The same bytes written anew (a new modification time) go on where the
    // server stopped.
    QFile::remove(file);
    writeRandomFile(file, size);
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(120),
                        QFileDevice::FileModificationTime);
    touched.close();
    endpoint.refuseLastChunk = false;
    EXPECT_EQ(api.uploadVideo(file, {}, "token", {}, core::CancellationToken::none()), "vid123");
    EXPECT_EQ(server.requestsTo("/upload/youtube/v3/videos").size(), 1);
}

// How a new session fails before YouTube holds any of the video: the
// session answer, the file and the network each say what went wrong.
TEST_F(YouTubeUploadTest, ANewSessionFailsWithWhatWentWrong) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QByteArray nowhere =
        QStringLiteral("http://127.0.0.1:%1/session/abc").arg(closedPort).toUtf8();
    const QString refused =
        QStringLiteral("Failed to initiate upload. Check your API credentials.");
    const struct {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> sessionHeaders;
        bool fileGoesAway;
        QString says;
        bool stateKept;
    } cases[] = {
        {"no Location", {}, false, "Upload failed: " + refused, false},
        {"a Location that is no address",
         {{"Location", "http://[::1/session"}},
         false,
         "Upload failed: " + refused,
         false},
        {"a Location with a space in its host",
         {{"Location", "http://upload host/session"}},
         false,
         "Upload failed: " + refused,
         false},
        // The file is gone between the session and the first chunk.
        {"the file cannot be opened",
         {},
         true,
         QStringLiteral("The file \u201Cclip.mp4\u201D couldn\u2019t be opened: No such file or "
                        "directory."),
         true},
        // Every chunk and status query meets a closed port.
        {"the session's address does not answer",
         {{"Location", nowhere}},
         false,
         "Upload failed: Upload interrupted after 3 retries: The server refused the connection.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(statePath());
        const QString file = writeRandomFile(dir.filePath("clip.mp4"), 4000);
        QUrl base;
        TestHttpServer server([&](const HttpRequest& r) -> HttpResponse {
            if (r.path != "/upload/youtube/v3/videos") return {404, "no"};
            if (c.fileGoesAway) {
                QFile::remove(file);
                return {200, "{}", {{"Location", base.toString().toUtf8() + "/session/abc"}}};
            }
            return {200, "{}", c.sessionHeaders};
        });
        base = server.base();
        std::vector<int> waits;
        YouTubeAPIService api(testing::settingsFor(server), statePath());
        api.setSleeper([&](int ms, const core::CancellationToken&) { waits.push_back(ms); });
        try {
            api.uploadVideo(file, {}, "token", {}, core::CancellationToken::none());
            ADD_FAILURE() << "the upload cannot succeed";
        } catch (const SocialError& e) {
            EXPECT_EQ(e.userMessage(), c.says);
        }
        EXPECT_EQ(QFile::exists(statePath()), c.stateKept);
        EXPECT_TRUE(server.requestsTo("/session/abc").isEmpty());
    }
}

TEST_F(YouTubeUploadTest, ThumbnailAndPlaylistFailuresAreClassified) {
    std::atomic<int> thumbnailStatus{403};
    QByteArray thumbnailBody = "";
    TestHttpServer server([&](const HttpRequest& r) -> HttpResponse {
        if (r.path == "/upload/youtube/v3/thumbnails/set") return {thumbnailStatus, thumbnailBody};
        if (r.path == "/youtube/v3/playlists")
            return {200, R"({"items":[{"id":"PL1","snippet":{"title":"Shorts"}}]})"};
        if (r.path == "/youtube/v3/playlistItems") return {500, ""};
        return {404, ""};
    });
    YouTubeAPIService api(testing::settingsFor(server), statePath());
    const auto thumbnailKind = [&](int status, const QByteArray& body) {
        thumbnailStatus = status;
        thumbnailBody = body;
        try {
            api.setThumbnail("v", "img", "image/png", "t", core::CancellationToken::none());
        } catch (const SocialError& e) {
            return e.kind() == SocialError::Kind::thumbnailForbidden ? QString("forbidden")
                                                                     : e.detail();
        }
        return QString("ok");
    };
    EXPECT_EQ(thumbnailKind(403, "anything"), "forbidden");
    EXPECT_EQ(thumbnailKind(400, "FORBIDDEN thing"), "forbidden");
    EXPECT_EQ(thumbnailKind(400, "thumbnail too big"), "thumbnail too big");
    EXPECT_EQ(thumbnailKind(500, "\xff\xfe"), "HTTP 500");
    EXPECT_EQ(thumbnailKind(500, ""), "");  // an empty body is an empty detail
    EXPECT_EQ(thumbnailKind(200, ""), "ok");
    EXPECT_EQ(server.requestsTo("/upload/youtube/v3/thumbnails/set")
                  .first()
                  .query.queryItemValue("videoId"),
              "v");

    EXPECT_EQ(api.fetchPlaylists("t", core::CancellationToken::none()),
              (std::vector<YouTubeAPIService::Playlist>{{"PL1", "Shorts"}}));
    try {
        api.addToPlaylist("v", "PL1", "t", core::CancellationToken::none());
        FAIL();
    } catch (const SocialError& e) {
        EXPECT_EQ(e.kind(), SocialError::Kind::playlistFailed);
        EXPECT_EQ(e.detail(), "");
    }
    const QJsonObject body =
        QJsonDocument::fromJson(server.requestsTo("/youtube/v3/playlistItems").first().body)
            .object();
    EXPECT_EQ(body["snippet"]["resourceId"]["videoId"].toString(), "v");
}

}  // namespace
}  // namespace vantorel::social
