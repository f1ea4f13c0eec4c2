#include "transcription/model_download_service.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace vantorel::transcription;
using Model = ModelDownloadService::DownloadableModel;

namespace {

// A small HTTP/1.1 server on 127.0.0.1 serving one body, honouring (or not)
// byte ranges, announcing (or not) the length, or stalling.
class LocalModelServer : public QObject {
public:
    QByteArray body;
    bool honourRanges = true;
    bool announceLength = true;
    bool stall = false;
    int status = 200;
    QStringList rangesSeen;
    int requests = 0;

    LocalModelServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { serve(socket); });
            }
        });
    }
    QUrl baseUrl() const {
        return QUrl(QString("http://127.0.0.1:%1/models/").arg(server_.serverPort()));
    }

private:
    void serve(QTcpSocket* socket) {
        buffer_ += socket->readAll();
        if (!buffer_.contains("\r\n\r\n")) return;
        const QString request = QString::fromLatin1(buffer_);
        buffer_.clear();
        ++requests;
        static const QRegularExpression rangeRe("Range: bytes=(\\d+)-",
                                                QRegularExpression::CaseInsensitiveOption);
        const auto match = rangeRe.match(request);
        qint64 from = 0;
        if (match.hasMatch()) {
            rangesSeen << match.captured(1);
            if (honourRanges) from = match.captured(1).toLongLong();
        }
        QByteArray header;
        if (status != 200) {
            header = "HTTP/1.1 " + QByteArray::number(status) +
                     " Nope\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            socket->write(header);
            socket->disconnectFromHost();
            return;
        }
        const QByteArray part = body.mid(from);
        header = from > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        if (from > 0)
            header += "Content-Range: bytes " + QByteArray::number(from) + "-" +
                      QByteArray::number(body.size() - 1) + "/" + QByteArray::number(body.size()) +
                      "\r\n";
        if (announceLength) header += "Content-Length: " + QByteArray::number(part.size()) + "\r\n";
        header += "Connection: close\r\n\r\n";
        socket->write(header);
        if (stall) {
            socket->write(part.left(10));
            return;  // never finishes
        }
        if (!announceLength) {
            // Two pieces, so the client sees bytes arrive before the end.
            socket->write(part.left(part.size() / 2));
            const QByteArray rest = part.mid(part.size() / 2);
            QTimer::singleShot(300, socket, [socket, rest] {
                socket->write(rest);
                socket->disconnectFromHost();
            });
            return;
        }
        socket->write(part);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray buffer_;
};

QByteArray sha256Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray bodyOf(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + 7) % 251);
    return data;
}

struct DownloadFixture {
    LocalModelServer server;
    ModelDownloadService service;

    DownloadFixture() {
        server.body = bodyOf(300000);
        service.setBaseUrl(server.baseUrl());
        service.setAllowInsecureLoopbackForTesting(true);
        service.setPinnedSha256(Model::whisperBaseEn, sha256Hex(server.body));
        QDir(ModelDownloadService::modelsDirectory()).removeRecursively();
    }

    ModelDownloadService::DownloadProgress waitForEnd(Model model = Model::whisperBaseEn) {
        const QString key = ModelDownloadService::rawValue(model);
        for (int i = 0; i < 2000 && service.isDownloading(model); ++i) QTest::qWait(10);
        EXPECT_FALSE(service.isDownloading(model));
        return service.activeDownloads().value(key);
    }
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

TEST(ModelDownloadServiceTest, NamesAndPlaces) {
    EXPECT_EQ(ModelDownloadService::rawValue(Model::whisperMediumEn), "ggml-medium.en");
    EXPECT_EQ(ModelDownloadService::fileName(Model::whisperLargeV3), "ggml-large-v3.bin");
    EXPECT_EQ(ModelDownloadService::modelFromRawValue("ggml-base.en"), Model::whisperBaseEn);
    EXPECT_FALSE(ModelDownloadService::modelFromRawValue("ggml-base").has_value());
    EXPECT_TRUE(ModelDownloadService::modelsDirectory().endsWith("Vantorel.ai/models/whisper"));
    ModelDownloadService service;
    for (auto model : ModelDownloadService::allModels()) {
        EXPECT_EQ(service.downloadURL(model).scheme(), "https");
        EXPECT_TRUE(service.downloadURL(model).toString().endsWith(
            "/" + ModelDownloadService::fileName(model)));
        EXPECT_EQ(ModelDownloadService::pinnedSha256(model).size(), 64);
    }
}

TEST(ModelDownloadServiceTest, DownloadsChecksAndInstallsAtomically) {
    DownloadFixture f;
    // An older file of the same name is replaced.
    QDir().mkpath(ModelDownloadService::modelsDirectory());
    QFile old(ModelDownloadService::modelFileURL(Model::whisperBaseEn));
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();

    f.service.startDownload(Model::whisperBaseEn);
    f.service.startDownload(Model::whisperBaseEn);  // a second start while running changes nothing
    const auto entry = f.waitForEnd();
    EXPECT_EQ(f.server.requests, 1);
    EXPECT_TRUE(entry.isComplete);
    EXPECT_FALSE(entry.error.has_value());
    EXPECT_DOUBLE_EQ(entry.progress, 1.0);
    EXPECT_EQ(entry.bytesDownloaded, f.server.body.size());
    EXPECT_EQ(readAll(ModelDownloadService::modelFileURL(Model::whisperBaseEn)), f.server.body);
    EXPECT_FALSE(
        QFileInfo::exists(ModelDownloadService::modelFileURL(Model::whisperBaseEn) + ".part"));
}

TEST(ModelDownloadServiceTest, ChecksumMismatchInstallsNothing) {
    DownloadFixture f;
    f.service.setPinnedSha256(Model::whisperBaseEn, sha256Hex("something else"));
    f.service.startDownload(Model::whisperBaseEn);
    const auto entry = f.waitForEnd();
    EXPECT_FALSE(entry.isComplete);
    ASSERT_TRUE(entry.error.has_value());
    EXPECT_TRUE(entry.error->contains("checksum"));
    EXPECT_FALSE(QFileInfo::exists(ModelDownloadService::modelFileURL(Model::whisperBaseEn)));
    EXPECT_FALSE(
        QFileInfo::exists(ModelDownloadService::modelFileURL(Model::whisperBaseEn) + ".part"));
}

TEST(ModelDownloadServiceTest, RefusesPlainHttpUnlessTheTestSwitchAllowsLoopback) {
    DownloadFixture f;
    f.service.setAllowInsecureLoopbackForTesting(false);
    f.service.startDownload(Model::whisperBaseEn);
    EXPECT_FALSE(f.service.isDownloading(Model::whisperBaseEn));
    const auto entry = f.service.activeDownloads().value("ggml-base.en");
    ASSERT_TRUE(entry.error.has_value());
    EXPECT_TRUE(entry.error->contains("https"));
    EXPECT_EQ(f.server.requests, 0);
    // The switch opens loopback only.
    f.service.setAllowInsecureLoopbackForTesting(true);
    f.service.setBaseUrl(QUrl("http://example.com/models/"));
    f.service.startDownload(Model::whisperBaseEn);
    EXPECT_FALSE(f.service.isDownloading(Model::whisperBaseEn));
}

TEST(ModelDownloadServiceTest, ResumesWhereTheServerAllows) {
    DownloadFixture f;
    QDir().mkpath(ModelDownloadService::modelsDirectory());
    const QString part = ModelDownloadService::modelFileURL(Model::whisperBaseEn) + ".part";
    QFile partial(part);
    partial.open(QIODevice::WriteOnly);
    partial.write(f.server.body.left(120000));
    partial.close();
    f.service.startDownload(Model::whisperBaseEn);
    const auto entry = f.waitForEnd();
    EXPECT_EQ(f.server.rangesSeen, QStringList{"120000"});
    EXPECT_TRUE(entry.isComplete);
    EXPECT_EQ(entry.totalBytes, f.server.body.size());
    EXPECT_EQ(readAll(ModelDownloadService::modelFileURL(Model::whisperBaseEn)), f.server.body);
}

TEST(ModelDownloadServiceTest, ServerIgnoringRangesRestartsFromTheBeginning) {
    DownloadFixture f;
    f.server.honourRanges = false;
    QDir().mkpath(ModelDownloadService::modelsDirectory());
    QFile partial(ModelDownloadService::modelFileURL(Model::whisperBaseEn) + ".part");
    partial.open(QIODevice::WriteOnly);
    partial.write("garbage that must not stay in front");
    partial.close();
    f.service.startDownload(Model::whisperBaseEn);
    EXPECT_TRUE(f.waitForEnd().isComplete);
    EXPECT_EQ(readAll(ModelDownloadService::modelFileURL(Model::whisperBaseEn)), f.server.body);
}

TEST(ModelDownloadServiceTest, UnannouncedSizeShowsNoProgressFraction) {
    DownloadFixture f;
    f.server.announceLength = false;
    std::vector<ModelDownloadService::DownloadProgress> seen;
    QObject::connect(&f.service, &ModelDownloadService::activeDownloadsChanged,
                     [&] { seen.push_back(f.service.activeDownloads().value("ggml-base.en")); });
    f.service.startDownload(Model::whisperBaseEn);
    EXPECT_TRUE(f.waitForEnd().isComplete);
    bool sawBytesWithoutFraction = false;
    for (const auto& s : seen)
        if (!s.isComplete && s.bytesDownloaded > 0 && s.progress == 0.0)
            sawBytesWithoutFraction = true;
    EXPECT_TRUE(sawBytesWithoutFraction);
}

TEST(ModelDownloadServiceTest, ServerErrorIsReported) {
    DownloadFixture f;
    f.server.status = 404;
    f.service.startDownload(Model::whisperBaseEn);
    const auto entry = f.waitForEnd();
    EXPECT_FALSE(entry.isComplete);
    EXPECT_TRUE(entry.error.has_value());
    // It can be started again, which resets the entry.
    f.server.status = 200;
    f.service.startDownload(Model::whisperBaseEn);
    EXPECT_FALSE(f.service.activeDownloads().value("ggml-base.en").error.has_value());
    EXPECT_TRUE(f.waitForEnd().isComplete);
}

TEST(ModelDownloadServiceTest, CancelStopsAndForgetsTheEntry) {
    DownloadFixture f;
    f.server.stall = true;
    f.service.startDownload(Model::whisperBaseEn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.server.requests == 1; }, 10000));
    f.service.cancelDownload(Model::whisperBaseEn);
    EXPECT_FALSE(f.service.isDownloading(Model::whisperBaseEn));
    EXPECT_FALSE(f.service.activeDownloads().contains("ggml-base.en"));
    EXPECT_FALSE(QFileInfo::exists(ModelDownloadService::modelFileURL(Model::whisperBaseEn)));
    // Cancelling again, or a model never started, is harmless.
    f.service.cancelDownload(Model::whisperBaseEn);
    f.service.cancelDownload(Model::whisperLargeV3);
}

TEST(ModelDownloadServiceTest, DeleteRemovesTheFileAndIgnoresMissingOnes) {
    DownloadFixture f;
    EXPECT_NO_THROW(f.service.deleteModel(Model::whisperMediumEn));
    QDir().mkpath(ModelDownloadService::modelsDirectory());
    QFile file(ModelDownloadService::modelFileURL(Model::whisperMediumEn));
    file.open(QIODevice::WriteOnly);
    file.write("x");
    file.close();
    f.service.deleteModel(Model::whisperMediumEn);
    EXPECT_FALSE(QFileInfo::exists(ModelDownloadService::modelFileURL(Model::whisperMediumEn)));
}
