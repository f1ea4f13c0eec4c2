#include "import/import_view.h"

#include "core/database_service.h"
#include "testing/media_fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using vantorel::import::ImportView;

TEST(ImportViewTest, ImportsAFileAndHandsTheProjectOn) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    const QString video =
        vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")), {.seconds = 2.0});
    ImportView view;
    view.resize(760, 620);
    view.show();
    EXPECT_FALSE(view.startButton()->isEnabled());

    view.urlField()->setText(QStringLiteral("ftp://example.com/v.mp4"));
    view.startURLImport();
    EXPECT_EQ(view.urlErrorLabel()->text(),
              QStringLiteral("Enter a valid URL starting with https://"));
    QTest::keyClick(view.urlField(), Qt::Key_A);
    EXPECT_TRUE(view.urlErrorLabel()->text().isEmpty());

    QSignalSpy imported(&view.viewModel(), &vantorel::import::ImportViewModel::importFinished);
    view.viewModel().importFile(video);
    ASSERT_TRUE(imported.wait(30000));
    EXPECT_TRUE(view.startButton()->isEnabled());
    view.grab().save(QStringLiteral("/tmp/import_view.png"));

    QSignalSpy requested(&view, &ImportView::analysisRequested);
    view.startAnalysis(&store);
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(store.fetchAllProjects().size(), 1u);
}
