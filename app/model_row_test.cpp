#include "app/model_row.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>

using namespace vantorel::app;
using Service = vantorel::transcription::ModelDownloadService;

TEST(ModelRow, ControlPrecedenceAndFailedDownloadOffersRetry) {
    Service service;
    const auto model = Service::DownloadableModel::whisperMediumEn;
    QFile::remove(Service::modelFileURL(model));
    ModelRow row(model, service);
    EXPECT_EQ(row.control(), ModelRow::Control::download);
    EXPECT_EQ(row.statusText(), QStringLiteral("Not downloaded"));

    // A plain-http address is refused with an error on the entry: a failed download.
    service.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    service.startDownload(model);
    EXPECT_EQ(row.control(), ModelRow::Control::failed);
    EXPECT_FALSE(row.errorText().isEmpty());
    EXPECT_EQ(row.actionButton()->text(), QStringLiteral("Try Again"));
    row.actionButton()->click();  // tries again (and fails again the same way)
    EXPECT_EQ(row.control(), ModelRow::Control::failed);
    service.cancelDownload(model);
    EXPECT_EQ(row.control(), ModelRow::Control::download);

    // A file that is there shows "Downloaded" and Delete.
    QDir().mkpath(Service::modelsDirectory());
    QFile file(Service::modelFileURL(model));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ModelRow present(model, service);
    EXPECT_EQ(present.statusText(), QStringLiteral("Downloaded"));
    EXPECT_EQ(present.control(), ModelRow::Control::remove);
    present.actionButton()->click();
    EXPECT_FALSE(QFile::exists(Service::modelFileURL(model)));
    EXPECT_EQ(present.control(), ModelRow::Control::download);
}
