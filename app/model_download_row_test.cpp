#include "app/model_download_row.h"
#include "app/app_delegate.h"
#include "testing/speech_model_bytes.h"
#include "testing/test_http_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTest>

using namespace vantorel;
using app::ModelDownloadRow;
using transcription::ModelDownloadService;
using Model = ModelDownloadService::DownloadableModel;

namespace {

// A model file, small enough to come at once; the service is told to let
// models this small through.
const QByteArray kModelBytes = vantorel::testing::speechModelBytes(256 * 1024);

// The models folder emptied, and downloads pointed at a repository on this
// computer that holds the medium model only.
class ModelsOnThisComputer : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(ModelDownloadService::modelsDirectory()).removeRecursively();
        QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey),
                             QUrl(server.url(QStringLiteral("/repo/"))));
        service.setLimits({.leastBytes = kModelBytes.size()});
    }
    void TearDown() override {
        QSettings().remove(QLatin1String(ModelDownloadService::kBaseAddressKey));
        QDir(ModelDownloadService::modelsDirectory()).removeRecursively();
    }
    static void place(Model model) {
        QDir().mkpath(ModelDownloadService::modelsDirectory());
        QFile file(ModelDownloadService::modelFileURL(model));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("model");
    }
    static QPushButton* button(QWidget& row, const QString& text) {
        for (auto* b : row.findChildren<QPushButton*>())
            if (b->text() == text && b->isVisibleTo(&row)) return b;
        return nullptr;
    }

    vantorel::testing::TestHttpServer server{
        QHash<QString, QByteArray>{{"/repo/ggml-medium.en.bin", kModelBytes}}};
    ModelDownloadService service;
};

}  // namespace

TEST_F(ModelsOnThisComputer, TheLaunchCheckQueuesTheMediumModelOnlyAfterTheBaseOne) {
    EXPECT_FALSE(app::AppDelegate::queueMediumModelDownloadIfNeeded(service));  // no base model
    EXPECT_TRUE(service.activeDownloads().isEmpty());

    place(Model::whisperBaseEn);
    EXPECT_TRUE(app::AppDelegate::queueMediumModelDownloadIfNeeded(service));
    EXPECT_FALSE(app::AppDelegate::queueMediumModelDownloadIfNeeded(service));  // already known
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !service.isDownloading(Model::whisperMediumEn); }, 10000));
    EXPECT_TRUE(service.activeDownloads().value("ggml-medium.en").isComplete);
    EXPECT_EQ(server.requestsTo("/repo/ggml-medium.en.bin").size(), 1);

    ModelDownloadService nextRun;  // the file is here now
    EXPECT_FALSE(app::AppDelegate::queueMediumModelDownloadIfNeeded(nextRun));
    EXPECT_TRUE(nextRun.activeDownloads().isEmpty());
}

TEST_F(ModelsOnThisComputer, ARowOffersWhatFitsTheModelsState) {
    ModelDownloadRow medium(Model::whisperMediumEn, service);
    medium.show();
    EXPECT_EQ(medium.statusText(), "Not downloaded");
    EXPECT_EQ(medium.control(), ModelDownloadRow::Control::download);

    QPushButton* download = button(medium, "Download");
    ASSERT_NE(download, nullptr);
    QTest::mouseClick(download, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return medium.control() == ModelDownloadRow::Control::finished; }, 10000));
    // Finished in this run: the check mark stays though the file is here.
    EXPECT_EQ(medium.statusText(), "Downloaded");
    EXPECT_EQ(button(medium, "Delete"), nullptr);

    // The file here and no download known: Delete, which removes it.
    ModelDownloadService nextRun;
    ModelDownloadRow again(Model::whisperMediumEn, nextRun);
    again.show();
    EXPECT_EQ(again.control(), ModelDownloadRow::Control::remove);
    QTest::mouseClick(button(again, "Delete"), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(ModelDownloadService::modelFileURL(Model::whisperMediumEn)));
    EXPECT_EQ(again.control(), ModelDownloadRow::Control::download);
    EXPECT_EQ(again.statusText(), "Not downloaded");
}

// A failed download is over: the row offers Download again and says why in
// one sentence, which goes when the next download starts.
TEST_F(ModelsOnThisComputer, AFailedDownloadGoesBackToDownloadAndSaysWhy) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/repo/").arg(closed.serverPort());
    closed.close();
    const struct {
        const char* name;
        QString base;
        QString sentence;
    } cases[] = {
        {"no such file", server.url(QStringLiteral("/repo/")),
         "The model repository has no file named \u201Cggml-large-v3.bin\u201D."},
        {"refused address", refused,
         "The model repository could not be reached; check the internet connection and try "
         "again."},
    };
    ModelDownloadRow large(Model::whisperLargeV3, service);
    large.show();
    EXPECT_EQ(large.errorText(), QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey), QUrl(c.base));
        QPushButton* download = button(large, "Download");
        ASSERT_NE(download, nullptr);
        QTest::mouseClick(download, Qt::LeftButton);
        EXPECT_EQ(large.errorText(), QString());  // a fresh start shows no old failure
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !service.isDownloading(Model::whisperLargeV3); }, 10000));
        EXPECT_EQ(large.control(), ModelDownloadRow::Control::download);
        EXPECT_EQ(button(large, "Cancel"), nullptr);
        EXPECT_EQ(large.statusText(), "Not downloaded");
        EXPECT_EQ(large.errorText(), c.sentence);
    }
}

TEST(ModelDownloadRowText, BytesReadAsFileSizes) {
    EXPECT_EQ(ModelDownloadRow::bytesText(1'500'000, 769'000'000),
              QLocale().formattedDataSize(1'500'000, 1, QLocale::DataSizeSIFormat) + " / " +
                  QLocale().formattedDataSize(769'000'000, 1, QLocale::DataSizeSIFormat));
    EXPECT_TRUE(ModelDownloadRow::bytesText(1'500'000, 769'000'000).contains("MB"));
    // No announced length: the total reads as nothing, never as a negative size.
    EXPECT_FALSE(ModelDownloadRow::bytesText(10, -1).contains('-'));
}
