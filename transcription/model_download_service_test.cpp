#include "transcription/model_download_service.h"

#include "core/app_paths.h"
#include "transcription/transcription_error.h"

#include "testing/event_loop.h"
#include "testing/file_bytes.h"
#include "testing/scoped_env.h"
#include "testing/small_disk.h"
#include "testing/speech_model_bytes.h"
#include "testing/test_http_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace vantorel;
using transcription::ModelDownloadService;
using Model = ModelDownloadService::DownloadableModel;

namespace {

// A model repository on 127.0.0.1 speaking HTTP/1.1 the way real servers,
// real failures and hostile servers do: whole files with or without a length,
// an error status, closing half-way or holding half the file until released,
// pages and empty answers that are no model, stalls, redirects in a loop or
// to plain HTTP elsewhere, a length no disk holds, a body without end, and
// plain text to a TLS client.
class ModelServer : public QObject {
public:
    // The mode is read when a request is answered, not when a connection opens, so a test sets it
    // before it starts the download. Redirected requests are answered by the same mode as the
    // first one.
    enum class Mode {
        whole,
        noLength,
        notFound,
        serverError,
        closeHalfWay,
        holdHalfWay,
        captivePortal,
        noContent,
        zeroLength,
        shortBody,
        headersThenSilence,
        silent,
        redirectLoop,
        redirectToPlainHttpElsewhere,
        redirectOnThisComputer,
        hugeLength,
        endless,
        plainTextToTls,
    };

    // Port 0 lets the system pick a free port, so the address is known only once listen() has run;
    // base() reads it from the socket each time.
    explicit ModelServer(QByteArray body) : body_(std::move(body)) {
        server_.listen(QHostAddress::LocalHost, 0);
        // One signal may stand for several waiting connections, so the queue is drained until it
        // returns null.
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }

    void setMode(Mode mode) { mode_ = mode; }
    // Plain HTTP is accepted here only because the host is this computer. The service puts the
    // file name behind the last slash, so the server sees paths such as /models/ggml-base.en.bin.
    QUrl base() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/models/").arg(server_.serverPort()));
    }
    // Counts parsed requests, so each redirect hop adds one, while a TLS greeting adds none.
    int requests() const { return requests_; }
    QStringList paths() const { return paths_; }
    // Sends the part that holdHalfWay kept back: mid(size / 2) starts exactly where left(size / 2)
    // ended, so the two halves make the announced length even for an odd size.
    void release() {
        for (const QPointer<QTcpSocket>& socket : held_)
            if (socket) {
                // The pointer is null when the client has gone and the socket has deleted itself,
                // hence the check before this write. The disconnect that follows waits until the
                // queued bytes are out.
                socket->write(body_.mid(body_.size() / 2));
                socket->disconnectFromHost();
            }
        held_.clear();
    }

private:
    // Each connection has its own request buffer, owned by the readyRead handler and freed with
    // the socket. The socket deletes itself on disconnect, which is what turns the pointers in
    // held_ to null.
    void serve(QTcpSocket* socket) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            // This has to come before the request parser: a TLS greeting is binary and need not
            // contain the blank line the parser waits for, so the client would get no answer and
            // run into the stall limit instead of a TLS failure.
            if (mode_ == Mode::plainTextToTls) {
                // The client's TLS greeting gets an HTTP answer.
                socket->readAll();
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            *request += socket->readAll();
            // Requests one after another on one connection (no request here has a body).
            for (qsizetype end; (end = request->indexOf("\r\n\r\n")) >= 0;) {
                // The text up to the blank line starts with the request line, so for "GET
                // /models/a HTTP/1.1" the second word is "/models/a". A line without a space gives
                // an empty path.
                const QString path = QString::fromLatin1(request->left(end).split(' ').value(1));
                // The four bytes of the blank line go too, and the next search then starts at the
                // following request. An incomplete request stays in the buffer until more data
                // arrives.
                request->remove(0, end + 4);
                paths_ << path;
                // Counted before answering, because the redirect loop builds its next address from
                // this number.
                ++requests_;
                answer(socket, path);
            }
        });
    }

    // How a case leaves the switch matters: break reaches the disconnect at the end, which closes
    // the connection once the queued bytes are sent, while return leaves the connection open for
    // silence, later bytes or another request.
    void answer(QTcpSocket* socket, const QString& path) {
        // This is the length of the whole body, also in the modes that send only half of it or
        // nothing.
        const QByteArray length = "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray close = "Connection: close\r\n";
        switch (mode_) {
            case Mode::whole:
                socket->write(ok + length + close + "\r\n" + body_);
                break;
            // Without a length only the close of the connection marks the end of the body, so this
            // case depends on the disconnect after the switch.
            case Mode::noLength:
                socket->write(ok + close + "\r\n" + body_);
                break;
            case Mode::notFound:
                socket->write(
                    "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot "
                    "found");
                break;
            case Mode::serverError:
                socket->write(
                    "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops");
                break;
            // The full length is announced and half is sent before the close, so 3 MB promised and
            // 1.5 MB delivered is the client's only sign that the file is cut short.
            case Mode::closeHalfWay:
                socket->write(ok + length + "\r\n" + body_.left(body_.size() / 2));
                break;
            // The same first half as closeHalfWay, but the connection stays open, which keeps the
            // download running for as long as a test needs it. The socket is remembered for
            // release().
            case Mode::holdHalfWay:
                socket->write(ok + length + close + "\r\n" + body_.left(body_.size() / 2));
                held_ << socket;
                return;
            // Status and length are in perfect order here, so the client can only tell from the
            // size or the content that this is no model.
            case Mode::captivePortal: {
                const QByteArray page =
                    "<!DOCTYPE html><html><body>Sign in to the hotel Wi-Fi</body></html>";
                socket->write(ok + "Content-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(page.size()) + "\r\n" + close + "\r\n" + page);
                break;
            }
            case Mode::noContent:
                socket->write("HTTP/1.1 204 No Content\r\n" + close + "\r\n");
                break;
            case Mode::zeroLength:
                socket->write(ok + "Content-Length: 0\r\n" + close + "\r\n");
                break;
            // The announced length is true and the two bytes are a model's first two, so the
            // answer is wrong only in being too short to hold a header.
            case Mode::shortBody:
                socket->write(ok + "Content-Length: 2\r\n" + close + "\r\n" + body_.left(2));
                break;
            // The blank line completes the headers, so the client has accepted an answer and then
            // waits for a body that never comes. The silent mode below stalls one step earlier,
            // before any status.
            case Mode::headersThenSilence:
                socket->write(ok + length + "\r\n");
                held_ << socket;
                return;
            case Mode::silent:
                held_ << socket;
                return;
            // The first request is sent to /loop/1, the next to /loop/2 and so on. No address
            // repeats, so remembering visited addresses would not end the loop; a limit on the
            // number of hops does. The connection stays open, so later hops can arrive on it,
            // which is why the parser takes several requests from one buffer.
            case Mode::redirectLoop:
                socket->write("HTTP/1.1 302 Found\r\nLocation: /loop/" +
                              QByteArray::number(requests_) + "\r\nContent-Length: 5\r\n\r\nloop!");
                return;
            case Mode::redirectToPlainHttpElsewhere:
                socket->write(
                    "HTTP/1.1 302 Found\r\nLocation: http://models.example.org/ggml-base.en.bin\r\n"
                    "Content-Length: 0\r\n" +
                    close + "\r\n");
                break;
            // The first request, /models/x, is sent to /mirror/models/x; the second starts with
            // /mirror/ and gets the file. Without the prefix check the redirect would repeat and
            // add another /mirror each time.
            case Mode::redirectOnThisComputer:
                if (path.startsWith(QLatin1String("/mirror/"))) {
                    socket->write(ok + length + close + "\r\n" + body_);
                    break;
                }
                socket->write("HTTP/1.1 301 Moved Permanently\r\nLocation: /mirror" +
                              path.toLatin1() + "\r\nContent-Length: 0\r\n" + close + "\r\n");
                break;
            // The 4096 bytes hold more than the 56-byte header, so the answer cannot be turned
            // down for its opening, only for its length.
            case Mode::hugeLength:
                // A petabyte announced, and the first bytes of a model.
                socket->write(ok + "Content-Length: 1000000000000000\r\n\r\n" + body_.left(4096));
                held_ << socket;
                return;
            // With no length and no close the body goes on until the client hangs up. The lambda
            // tops the send queue up to 256 KB in pieces of 64 KB and runs again whenever some of
            // it has been written; the first call is made by hand because nothing has been written
            // yet. The state check ends the loop after a disconnect, when the queue might no
            // longer grow.
            case Mode::endless: {
                socket->write(ok + close + "\r\n");
                auto more = [socket, this] {
                    while (socket->state() == QAbstractSocket::ConnectedState &&
                           socket->bytesToWrite() < (1 << 18))
                        socket->write(body_.left(1 << 16));
                };
                connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
                return;
            }
            // Not reached, since serve() answers this mode before it parses anything; the case
            // keeps the switch complete.
            case Mode::plainTextToTls:
                return;
        }
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray body_;
    Mode mode_ = Mode::whole;
    int requests_ = 0;
    QStringList paths_;
    // Guarded pointers, because the sockets delete themselves when the client leaves and the list
    // is not told.
    QList<QPointer<QTcpSocket>> held_;
};

// A model file as small as a test can serve it quickly; the fixture lets
// models this small through.
constexpr qint64 kLeastTestModelBytes = 64 * 1024;
// The 3 MB lie above the fixture's least size of 64 KB and above the 1 MB used further down both
// as the largest body and as the free disk space, so one body serves all of these tests.
QByteArray modelBytes() {
    return vantorel::testing::speechModelBytes(3 * 1024 * 1024);
}

// Everything in the models folder, hidden files included.
QStringList filesInModelsFolder() {
    // Partial files start with a dot and would be left out without the Hidden flag, and the checks
    // for leftovers would then prove nothing. A missing folder gives an empty list as well.
    return QDir(ModelDownloadService::modelsDirectory())
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
}

class ModelDownloads : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(ModelDownloadService::modelsDirectory()).removeRecursively();
        // The service reads the address from the settings when a download starts, so a test can
        // change it at any time before that.
        QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey), server.base());
        // Without this the 3 MB body would be refused as too small for a real model. The limits
        // not named here keep their defaults.
        service.setLimits({.leastBytes = kLeastTestModelBytes});
    }
    void TearDown() override {
        QSettings().remove(QLatin1String(ModelDownloadService::kBaseAddressKey));
        QDir(ModelDownloadService::modelsDirectory()).removeRecursively();
    }

    // True means only that no download is running any more: success, failure, cancel and never
    // having started all look alike, so callers go on to check the entry. The 15 seconds are
    // shorter than the default stall limit of 30, so a test that expects a stall must set a
    // shorter one.
    bool waitUntilSettled(Model model) {
        return QTest::qWaitFor([&] { return !service.isDownloading(model); }, 15000);
    }
    // Returns a copy that later progress does not touch. A model without an entry gives a default
    // one, so whether an entry exists has to be asked of activeDownloads() itself.
    ModelDownloadService::DownloadProgress entry(Model model) const {
        return service.activeDownloads().value(ModelDownloadService::rawValue(model));
    }

    // The order of these members matters: the server is built from the body, and the service,
    // declared last, is destroyed first, while the server it may still be talking to exists.
    const QByteArray body = modelBytes();
    ModelServer server{body};
    ModelDownloadService service;
};

}  // namespace

TEST(ModelDownloadFacts, ModelsNamesAndAddresses) {
    const struct {
        Model model;
        const char* raw;
        const char* file;
    } cases[] = {{Model::whisperBaseEn, "ggml-base.en", "ggml-base.en.bin"},
                 {Model::whisperMediumEn, "ggml-medium.en", "ggml-medium.en.bin"},
                 {Model::whisperLargeV3, "ggml-large-v3", "ggml-large-v3.bin"}};
    // Asserted rather than expected, because the loop below indexes the list up to 2.
    ASSERT_EQ(ModelDownloadService::allModels().size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].raw);
        EXPECT_EQ(ModelDownloadService::allModels()[i], cases[i].model);
        EXPECT_EQ(ModelDownloadService::rawValue(cases[i].model), cases[i].raw);
        EXPECT_EQ(ModelDownloadService::modelFromRawValue(cases[i].raw), cases[i].model);
        EXPECT_EQ(ModelDownloadService::fileName(cases[i].model), cases[i].file);
        const QUrl url = ModelDownloadService::downloadURL(cases[i].model);
        // Holds for the default repository, so this test relies on no base address being stored.
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.fileName(), cases[i].file);
        EXPECT_TRUE(ModelDownloadService::modelFileURL(cases[i].model)
                        .endsWith(QStringLiteral("Vantorel.ai/models/whisper/") + cases[i].file));
    }
    // Only the exact raw value names a model: a cut-off name, other letter case, the file suffix
    // and a path in front are each refused.
    for (const char* other :
         {"", "ggml-base", "GGML-BASE.EN", "ggml-base.en.bin", "../ggml-base.en"})
        EXPECT_FALSE(ModelDownloadService::modelFromRawValue(other).has_value()) << other;

    // Reading the folder does not make it.
    QDir(ModelDownloadService::modelsDirectory()).removeRecursively();
    EXPECT_EQ(ModelDownloadService::modelsDirectory(),
              QDir(core::AppPaths::dataDir()).filePath("models/whisper"));
    // Asking for the path must not create the folder; the first download does that.
    EXPECT_FALSE(QFileInfo::exists(ModelDownloadService::modelsDirectory()));
}

TEST(ModelDownloadFacts, OnlySafeBaseAddressesAreUsed) {
    const struct {
        const char* base;
        const char* url;  // empty: refused
    } cases[] = {
        {"https://models.example.org/whisper",
         "https://models.example.org/whisper/ggml-base.en.bin"},
        {"https://models.example.org/w/?x=1#y", "https://models.example.org/w/ggml-base.en.bin"},
        {"http://127.0.0.1:8000/m/", "http://127.0.0.1:8000/m/ggml-base.en.bin"},
        {"http://localhost/m/", "http://localhost/m/ggml-base.en.bin"},
        {"http://models.example.org/m/", ""},
        {"ftp://models.example.org/m/", ""},
        {"file:///tmp/", ""},
        {"not an address", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey), QUrl(c.base));
        // A refused address comes back as an empty QUrl, whose text is empty, so one comparison
        // covers both kinds of case.
        EXPECT_EQ(ModelDownloadService::downloadURL(Model::whisperBaseEn).toString(), c.url);
    }
    // None stored, or an empty one: the default repository.
    const QUrl standard = ModelDownloadService::defaultBaseAddress().resolved(
        QUrl(QStringLiteral("ggml-base.en.bin")));
    // An address may be empty as a URL, as a string or as blanks only. The invalid QVariant stands
    // for a key that is not there, so for it the key is removed instead of stored.
    for (const QVariant& empty :
         {QVariant(QUrl()), QVariant(QString()), QVariant(QString("  ")), QVariant()}) {
        SCOPED_TRACE(empty.toString().toStdString());
        if (empty.isValid())
            QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey), empty);
        else
            QSettings().remove(QLatin1String(ModelDownloadService::kBaseAddressKey));
        EXPECT_EQ(ModelDownloadService::downloadURL(Model::whisperBaseEn), standard);
    }
    // There is no fixture here to clean up, and a stored address would carry over into later
    // tests.
    QSettings().remove(QLatin1String(ModelDownloadService::kBaseAddressKey));
}

TEST_F(ModelDownloads, AWholeDownloadLandsUnderItsOwnNameReplacingAnOlderFile) {
    // The models folder is made when missing; an older file is replaced.
    ASSERT_FALSE(QFileInfo::exists(ModelDownloadService::modelsDirectory()));
    int changes = 0;
    QObject::connect(&service, &ModelDownloadService::activeDownloadsChanged, [&] { ++changes; });
    service.startDownload(Model::whisperMediumEn);
    // No event has been processed since the start, so this shows that startDownload() itself
    // registers the task and its entry.
    ASSERT_TRUE(service.isDownloading(Model::whisperMediumEn));
    const auto started = entry(Model::whisperMediumEn);
    EXPECT_EQ(started.id, "ggml-medium.en");
    EXPECT_EQ(started.bytesDownloaded, 0);
    EXPECT_FALSE(started.isComplete);
    ASSERT_TRUE(waitUntilSettled(Model::whisperMediumEn));

    auto done = entry(Model::whisperMediumEn);
    EXPECT_FALSE(done.error.has_value()) << done.error.value_or("").toStdString();
    EXPECT_TRUE(done.isComplete);
    EXPECT_EQ(done.progress, 1.0);
    // The total is the length the server announced.
    EXPECT_EQ(done.totalBytes, body.size());
    EXPECT_EQ(
        vantorel::testing::fileBytes(ModelDownloadService::modelFileURL(Model::whisperMediumEn)),
        body);
    // Exactly one name in the folder, hidden ones included, shows that the partial file was
    // renamed and not copied.
    EXPECT_EQ(filesInModelsFolder(), QStringList{"ggml-medium.en.bin"});
    EXPECT_EQ(server.paths(), QStringList{"/models/ggml-medium.en.bin"});
    // Only a lower bound, since the number of progress signals depends on the pieces in which the
    // data arrives.
    EXPECT_GT(changes, 2);

    // Again over the finished file: the entry starts from nothing, the file is replaced.
    {
        // The block closes the file, and so writes it out, before the second download replaces it.
        QFile old(ModelDownloadService::modelFileURL(Model::whisperMediumEn));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("an older model");
    }
    service.startDownload(Model::whisperMediumEn);
    // Read before any event runs: the finished state of the first download must be gone as soon as
    // the second one starts.
    EXPECT_FALSE(entry(Model::whisperMediumEn).isComplete);
    EXPECT_EQ(entry(Model::whisperMediumEn).progress, 0);
    ASSERT_TRUE(waitUntilSettled(Model::whisperMediumEn));
    EXPECT_TRUE(entry(Model::whisperMediumEn).isComplete);
    EXPECT_EQ(
        vantorel::testing::fileBytes(ModelDownloadService::modelFileURL(Model::whisperMediumEn)),
        body);
    EXPECT_EQ(filesInModelsFolder(), QStringList{"ggml-medium.en.bin"});
}

TEST_F(ModelDownloads, WithoutAnAnnouncedSizeProgressStaysAtZeroWhileBytesGrow) {
    server.setMode(ModelServer::Mode::noLength);
    qint64 mostBytes = 0;
    double mostProgress = 0;
    bool sawPartial = false;
    // Collects the highest values seen during the transfer. A complete entry is left out, because
    // its final progress would hide whether the value stayed at zero on the way.
    QObject::connect(&service, &ModelDownloadService::activeDownloadsChanged, [&] {
        const auto e = entry(Model::whisperLargeV3);
        if (e.isComplete) return;
        mostBytes = std::max(mostBytes, e.bytesDownloaded);
        mostProgress = std::max(mostProgress, e.progress);
        // Less than 1 covers both forms of an unknown length, 0 and negative.
        sawPartial = sawPartial || (e.bytesDownloaded > 0 && e.totalBytes < 1);
    });
    service.startDownload(Model::whisperLargeV3);
    ASSERT_TRUE(waitUntilSettled(Model::whisperLargeV3));
    EXPECT_TRUE(sawPartial);
    EXPECT_GT(mostBytes, 0);
    EXPECT_EQ(mostProgress, 0);
    EXPECT_TRUE(entry(Model::whisperLargeV3).isComplete);
    EXPECT_EQ(
        vantorel::testing::fileBytes(ModelDownloadService::modelFileURL(Model::whisperLargeV3)),
        body);
}

TEST_F(ModelDownloads, ASecondStartWhileDownloadingAndACancelHalfWay) {
    server.setMode(ModelServer::Mode::holdHalfWay);
    service.startDownload(Model::whisperMediumEn);
    // Waits for the first bytes, so that the second start and the cancel meet a transfer that is
    // under way and not just a request.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return entry(Model::whisperMediumEn).bytesDownloaded > 0; }, 10000));
    const auto halfWay = entry(Model::whisperMediumEn);
    EXPECT_GT(halfWay.progress, 0);
    EXPECT_LT(halfWay.progress, 1);
    service.startDownload(Model::whisperMediumEn);  // already running: nothing changes
    // Compares every field. No events run between the snapshot and this line, so any difference
    // would come from the second start.
    EXPECT_EQ(entry(Model::whisperMediumEn), halfWay);
    // Gives a wrongly started second request the chance to reach the server before the count is
    // read.
    vantorel::testing::processPendingEvents();
    EXPECT_EQ(server.requests(), 1);

    service.cancelDownload(Model::whisperMediumEn);
    EXPECT_FALSE(service.isDownloading(Model::whisperMediumEn));
    EXPECT_FALSE(service.activeDownloads().contains("ggml-medium.en"));
    // The rest of the body is sent only after the cancel, to show that late data brings back
    // neither the entry nor a file.
    server.release();
    vantorel::testing::processPendingEvents();
    EXPECT_TRUE(filesInModelsFolder().isEmpty()) << filesInModelsFolder().join(' ').toStdString();
    EXPECT_FALSE(service.activeDownloads().contains("ggml-medium.en"));
}

TEST_F(ModelDownloads, FailuresKeepTheirTextLeaveNoFileAndCanBeStartedAgain) {
    // One failure comes with the status, before any model data; the other comes after half the
    // body has arrived, when a partial file has to be cleaned up.
    for (const auto mode : {ModelServer::Mode::notFound, ModelServer::Mode::closeHalfWay}) {
        SCOPED_TRACE(static_cast<int>(mode));
        server.setMode(mode);
        service.startDownload(Model::whisperBaseEn);
        ASSERT_TRUE(waitUntilSettled(Model::whisperBaseEn));
        const auto failed = entry(Model::whisperBaseEn);
        ASSERT_TRUE(failed.error.has_value());
        EXPECT_FALSE(failed.error->isEmpty());
        EXPECT_FALSE(failed.isComplete);
        EXPECT_TRUE(filesInModelsFolder().isEmpty())
            << filesInModelsFolder().join(' ').toStdString();
    }
    // Started again after a failure: a fresh entry, and this time it arrives.
    server.setMode(ModelServer::Mode::whole);
    service.startDownload(Model::whisperBaseEn);
    // Checked before events run, so it is the start that clears the old error and not the later
    // success.
    EXPECT_FALSE(entry(Model::whisperBaseEn).error.has_value());
    ASSERT_TRUE(waitUntilSettled(Model::whisperBaseEn));
    EXPECT_TRUE(entry(Model::whisperBaseEn).isComplete);

    // A refused address fails at once, without a request.
    const int before = server.requests();
    QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey),
                         QUrl("http://models.example.org/"));
    service.startDownload(Model::whisperLargeV3);
    // No waiting here: the address is judged inside startDownload(), which records the error
    // without ever creating a task.
    EXPECT_FALSE(service.isDownloading(Model::whisperLargeV3));
    EXPECT_TRUE(entry(Model::whisperLargeV3).error.has_value());
    EXPECT_EQ(server.requests(), before);
}

TEST_F(ModelDownloads, CancelAndDeleteWithNothingToStop) {
    // Cancel with no task forgets a finished entry; delete of an absent file is quiet.
    service.startDownload(Model::whisperBaseEn);
    ASSERT_TRUE(waitUntilSettled(Model::whisperBaseEn));
    ASSERT_TRUE(entry(Model::whisperBaseEn).isComplete);
    service.cancelDownload(Model::whisperBaseEn);
    EXPECT_TRUE(service.activeDownloads().isEmpty());
    // Cancel after completion forgets only the entry; the finished model stays on disk.
    EXPECT_TRUE(QFileInfo::exists(ModelDownloadService::modelFileURL(Model::whisperBaseEn)));

    EXPECT_NO_THROW(service.deleteModel(Model::whisperLargeV3));
    EXPECT_NO_THROW(service.deleteModel(Model::whisperBaseEn));
    EXPECT_FALSE(QFileInfo::exists(ModelDownloadService::modelFileURL(Model::whisperBaseEn)));
    EXPECT_NO_THROW(service.cancelDownload(Model::whisperMediumEn));

    // A file the user cannot remove: the error reaches the caller.
    if (geteuid() != 0) {
        // The file was deleted above and is made again, empty; the temporary QFile closes it at
        // the end of the statement.
        QFile(ModelDownloadService::modelFileURL(Model::whisperBaseEn)).open(QIODevice::WriteOnly);
        // Removing a file needs write permission on its folder, not on the file, so the folder
        // loses that right. Root is not held back by permissions, hence the user check around this
        // block.
        QFile::setPermissions(ModelDownloadService::modelsDirectory(),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(service.deleteModel(Model::whisperBaseEn), transcription::TranscriptionError);
        // Given back at once, since TearDown could not empty the folder without it.
        QFile::setPermissions(ModelDownloadService::modelsDirectory(), QFileDevice::ReadOwner |
                                                                           QFileDevice::WriteOwner |
                                                                           QFileDevice::ExeOwner);
    }
}

// Whatever a server does wrong, the download ends with one sentence of ours,
// nothing is saved, and a model already here stays as it was.
TEST_F(ModelDownloads, HostileAnswersFailInOneSentenceAndNeverReplaceTheModel) {
    using Mode = ModelServer::Mode;
    // Which address the download is pointed at: the server as it is, a port nobody listens on, or
    // the same plain server addressed with https.
    enum class Base { server, refusedPort, tlsToServer };
    const QString notAModel = "What the model repository sent is not a speech model.";
    const QString tooLarge = "The download was stopped because it is larger than any speech model.";
    const QString stalled = "The download stalled: nothing arrived for 0.3 seconds.";
    // The sentences also fix the order of the checks. A petabyte is over the size bound and over
    // the free space, and the disk sentence must win: 10^15 bytes divided by 1024^3 is 931322.6
    // GB. The size sentence is reached by lowering the bound to 1 MB, either through an announced
    // 3 MB or through a body that passes it while streaming.
    const struct Case {
        const char* name;
        Mode mode;
        Base base;
        QString sentence;  // a prefix of the failure's text
        ModelDownloadService::Limits limits = {};
    } cases[] = {
        {"404", Mode::notFound, Base::server,
         "The model repository has no file named \u201Cggml-base.en.bin\u201D."},
        {"500", Mode::serverError, Base::server, "The model repository answered with error 500."},
        {"refused address", Mode::whole, Base::refusedPort,
         "The model repository could not be reached; check the internet connection and try "
         "again."},
        {"redirect loop", Mode::redirectLoop, Base::server,
         "The model repository redirected the download too many times."},
        {"plain http to another host", Mode::redirectToPlainHttpElsewhere, Base::server,
         "The model repository sent the download on to an address without https://."},
        {"TLS failure", Mode::plainTextToTls, Base::tlsToServer,
         "The model repository\u2019s secure connection could not be trusted, so nothing was "
         "downloaded."},
        {"closed half-way", Mode::closeHalfWay, Base::server,
         "The download ended before the whole file arrived."},
        {"headers then silence",
         Mode::headersThenSilence,
         Base::server,
         stalled,
         {.stall = std::chrono::milliseconds(300)}},
        {"no headers at all",
         Mode::silent,
         Base::server,
         stalled,
         {.stall = std::chrono::milliseconds(300)}},
        {"captive portal page", Mode::captivePortal, Base::server, notAModel},
        {"204", Mode::noContent, Base::server, notAModel},
        {"length 0", Mode::zeroLength, Base::server, notAModel},
        {"two bytes", Mode::shortBody, Base::server, notAModel},
        {"a petabyte announced", Mode::hugeLength, Base::server,
         "Insufficient disk space. Need 931322.6 GB, only "},
        {"announced above the largest model",
         Mode::whole,
         Base::server,
         tooLarge,
         {.mostBytes = 1024 * 1024}},
        {"endless body", Mode::endless, Base::server, tooLarge, {.mostBytes = 1024 * 1024}},
    };
    const QString model = ModelDownloadService::modelFileURL(Model::whisperBaseEn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(ModelDownloadService::modelsDirectory());
        {
            QFile older(model);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
            older.write("an older model");
        }
        server.setMode(c.mode);
        QUrl base = server.base();
        if (c.base == Base::refusedPort) {
            // Listening for a moment yields a port that was free, and the server's end at the
            // close of this branch releases it again, so the connection is refused.
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
            base.setPort(closed.serverPort());
        } else if (c.base == Base::tlsToServer) {
            base.setScheme("https");
        }
        QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey), base);
        ModelDownloadService::Limits limits = c.limits;
        // A case that sets only a stall or a largest size has no least size; without one the
        // model's own would apply and the 3 MB body would count as too small.
        limits.leastBytes = limits.leastBytes.value_or(kLeastTestModelBytes);
        // The limits are replaced as a whole for each case, so a short stall or a low bound does
        // not carry over to the next.
        service.setLimits(limits);
        service.startDownload(Model::whisperBaseEn);
        ASSERT_TRUE(waitUntilSettled(Model::whisperBaseEn));
        const auto failed = entry(Model::whisperBaseEn);
        // Only the start is compared, because the disk sentence ends with the measured free space.
        // A missing error becomes an empty text and fails the check.
        EXPECT_TRUE(failed.error.value_or("").startsWith(c.sentence))
            << failed.error.value_or("(no error)").toStdString();
        EXPECT_FALSE(failed.isComplete);
        EXPECT_EQ(vantorel::testing::fileBytes(model), "an older model");
        EXPECT_EQ(filesInModelsFolder(), QStringList{"ggml-base.en.bin"})
            << filesInModelsFolder().join(' ').toStdString();
    }
}

TEST_F(ModelDownloads, RedirectsOnThisComputerAreFollowed) {
    server.setMode(ModelServer::Mode::redirectOnThisComputer);
    service.startDownload(Model::whisperBaseEn);
    ASSERT_TRUE(waitUntilSettled(Model::whisperBaseEn));
    EXPECT_FALSE(entry(Model::whisperBaseEn).error.has_value())
        << entry(Model::whisperBaseEn).error.value_or("").toStdString();
    EXPECT_TRUE(entry(Model::whisperBaseEn).isComplete);
    // The exact list shows one hop and no more: the file was asked for once at its first address
    // and once at the mirror.
    EXPECT_EQ(server.paths(),
              (QStringList{"/models/ggml-base.en.bin", "/mirror/models/ggml-base.en.bin"}));
    EXPECT_EQ(
        vantorel::testing::fileBytes(ModelDownloadService::modelFileURL(Model::whisperBaseEn)),
        body);
}

// On a drive with about 1 MB free, a 3 MB model announced is refused before
// anything is written, and one without a length stops when the drive fills;
// both say so in the full-disk sentence and leave nothing behind.
TEST_F(ModelDownloads, AModelLargerThanTheFreeSpaceSaysTheDiskIsFull) {
    vantorel::testing::SmallDisk disk(8 * 1024 * 1024);
    // Where the small drive cannot be mounted, the test is skipped with the reason instead of
    // failing.
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    // Moves the data folder, and with it the models folder, onto the small drive. Declared after
    // the drive, it is undone before the drive goes away.
    const vantorel::testing::ScopedEnv dataHome("XDG_DATA_HOME", disk.filePath("data").toUtf8());
    // Made before the drive is filled, and after the data folder has moved, so that the folder
    // itself lies on the small drive.
    ASSERT_TRUE(QDir().mkpath(ModelDownloadService::modelsDirectory()));
    disk.fill(1024 * 1024);
    // The second round starts with the same free space only if the first left nothing behind, so
    // the loop order tests the clean-up as well.
    for (const auto mode : {ModelServer::Mode::whole, ModelServer::Mode::noLength}) {
        SCOPED_TRACE(static_cast<int>(mode));
        server.setMode(mode);
        service.startDownload(Model::whisperMediumEn);
        ASSERT_TRUE(waitUntilSettled(Model::whisperMediumEn));
        const QString error = entry(Model::whisperMediumEn).error.value_or("");
        // The amounts differ between the two rounds and with the drive's state, so only the fixed
        // start and end of the sentence are checked.
        EXPECT_TRUE(error.startsWith("Insufficient disk space. Need ")) << error.toStdString();
        EXPECT_TRUE(error.endsWith(" GB available.")) << error.toStdString();
        EXPECT_TRUE(filesInModelsFolder().isEmpty())
            << filesInModelsFolder().join(' ').toStdString();
    }
}

// A body that only opens like a model, whose header does not read, or that
// is smaller than the model can be, never replaces the model on disk; a
// whole model that small is no model of ours either, with a length or
// without. The catalogue's least sizes hold its published files.
TEST_F(ModelDownloads, ABodyThatOnlyOpensLikeAModelNeverReplacesOne) {
    const QString notAModel = "What the model repository sent is not a speech model.";
    const QByteArray magic("\x6c\x6d\x67\x67", 4);
    QByteArray unreadable = modelBytes();
    // Overwrites bytes 4 to 7, right behind the magic number; the length stays the same, so the
    // size check cannot be what refuses this body.
    unreadable.replace(4, 4, QByteArray(4, '\xff'));  // a vocabulary of -1 words
    // Each case passes the checks before the one it aims at: 4 + 24 = 28 bytes never fill the
    // 56-byte header, the 3 MB of filler is large enough but does not read as a header, and the
    // last body is a readable model judged by the model's own least size, since none is set.
    const struct {
        const char* name;
        QByteArray body;
        std::optional<qint64> leastBytes;
    } cases[] = {
        {"28 bytes with the magic number", magic + QByteArray(24, 'm'), kLeastTestModelBytes},
        {"the magic number, then a page", magic + QByteArray(3 * 1024 * 1024, 'm'),
         kLeastTestModelBytes},
        {"a header that does not read", unreadable, kLeastTestModelBytes},
        {"a header that reads, smaller than the model", modelBytes(), std::nullopt},
    };
    const QString model = ModelDownloadService::modelFileURL(Model::whisperBaseEn);
    // Its size differs from all the bodies served, so a replaced file cannot pass for the one put
    // here.
    const QByteArray good = vantorel::testing::speechModelBytes(200 * 1024);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vantorel::testing::writeFileBytes(model, good);
        // Each case has a server of its own with its own address, so the setting has to be written
        // again every time.
        vantorel::testing::TestHttpServer repository(
            QHash<QString, QByteArray>{{"/models/ggml-base.en.bin", c.body}});
        QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey),
                             QUrl(repository.url(QStringLiteral("/models/"))));
        service.setLimits({.leastBytes = c.leastBytes});
        service.startDownload(Model::whisperBaseEn);
        ASSERT_TRUE(waitUntilSettled(Model::whisperBaseEn));
        EXPECT_EQ(entry(Model::whisperBaseEn).error.value_or(""), notAModel);
        EXPECT_FALSE(entry(Model::whisperBaseEn).isComplete);
        EXPECT_EQ(vantorel::testing::fileBytes(model), good);
        EXPECT_EQ(filesInModelsFolder(), QStringList{"ggml-base.en.bin"});
    }
    // Without a length the size is judged when the body has ended.
    QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey), server.base());
    server.setMode(ModelServer::Mode::noLength);
    // Drops the test's least size, so the model's own applies and the 3 MB body, whole and
    // readable, is still too small.
    service.setLimits({});
    service.startDownload(Model::whisperBaseEn);
    ASSERT_TRUE(waitUntilSettled(Model::whisperBaseEn));
    EXPECT_EQ(entry(Model::whisperBaseEn).error.value_or(""), notAModel);
    EXPECT_EQ(vantorel::testing::fileBytes(model), good);
    EXPECT_EQ(filesInModelsFolder(), QStringList{"ggml-base.en.bin"});

    const struct {
        Model model;
        qint64 published;
    } sizes[] = {{Model::whisperBaseEn, 148'000'000},
                 {Model::whisperMediumEn, 1'533'000'000},
                 {Model::whisperLargeV3, 3'095'000'000}};  // as published, rounded
    // The least size must stay below the published file, or real downloads would be refused, and
    // within a tenth of it, so that a body cut well short is noticed. For the base model that
    // means between 133,200,000 and 148,000,000 bytes.
    for (const auto& size : sizes) {
        EXPECT_LT(ModelDownloadService::leastModelBytes(size.model), size.published);
        EXPECT_GT(ModelDownloadService::leastModelBytes(size.model), size.published * 9 / 10);
    }
}
