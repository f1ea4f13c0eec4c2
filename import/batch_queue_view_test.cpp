/*
 * Checks the batch queue's sheet through its public helpers and the widgets it shows. The tests
 * feed paths to the view model behind the sheet, or to its file chooser, and read back the list,
 * the buttons, the footer and the rows' marks. Apart from one real folder, the paths name files
 * that need not exist, since no run is started and the queue takes them as text. The remaining
 * time format and the accepted extensions are checked without a sheet.
 */
#include "import/batch_queue_view.h"

#include "import/time_remaining_format.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using vantorel::importer::BatchQueueView;
using vantorel::importer::BatchQueueViewModel;
using vantorel::importer::formatTimeRemaining;

TEST(BatchQueueSheet, RemainingTimeText) {
    // Fractions are cut, not rounded: 59.9 gives "59s". From an hour on the seconds are dropped:
    // 7325 is 2 hours, 2 minutes and 5 seconds, and reads "2h 2m".
    const std::pair<double, const char*> cases[] = {
        {0.4, "0s"},     {45, "45s"},       {59.9, "59s"},   {60, "1m 0s"},
        {330, "5m 30s"}, {3599, "59m 59s"}, {3600, "1h 0m"}, {7325, "2h 2m"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatTimeRemaining(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(BatchQueueSheet, TakesOnlyVideoExtensionsInOrder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("clips.mp4"));
    QDir().mkpath(folder);  // a folder named like a video is not a file
    // The filter ignores case (.MOV and .Avi stay), drops .mpg and .3gp, and keeps the given
    // order. The paths under /v need not exist, so a missing file is not turned away here; the
    // folder is, despite its name.
    const QStringList given = {QStringLiteral("/v/a.MOV"),  QStringLiteral("/v/b.mpg"),
                               QStringLiteral("/v/c.webm"), QStringLiteral("/v/d.3gp"),
                               QStringLiteral("/v/e.m4v"),  folder,
                               QStringLiteral("/v/f.mkv"),  QStringLiteral("/v/g.Avi")};
    EXPECT_EQ(BatchQueueView::acceptedFiles(given),
              (QStringList{QStringLiteral("/v/a.MOV"), QStringLiteral("/v/c.webm"),
                           QStringLiteral("/v/e.m4v"), QStringLiteral("/v/f.mkv"),
                           QStringLiteral("/v/g.Avi")}));
}

TEST(BatchQueueSheet, EmptyIdleAndRowRemoval) {
    BatchQueueView sheet;
    // A child of a hidden window never counts as visible, so without this the checks for hidden
    // parts would prove nothing and those for shown parts would fail.
    sheet.show();
    EXPECT_FALSE(sheet.startButton()->isVisible());
    EXPECT_FALSE(sheet.stopButton()->isVisible());
    EXPECT_FALSE(sheet.progressSection()->isVisible());
    EXPECT_FALSE(sheet.list()->isVisible());

    sheet.viewModel().addFiles({QStringLiteral("/v/one.mp4"), QStringLiteral("/v/two.mp4"),
                                QStringLiteral("/v/three.mp4")});
    EXPECT_TRUE(sheet.startButton()->isVisible());
    EXPECT_TRUE(sheet.list()->isVisible());
    ASSERT_EQ(sheet.list()->count(), 3);
    // The footer counts finished rows against all rows, and nothing has run yet.
    EXPECT_EQ(sheet.footerCount()->text(), QStringLiteral("0/3 complete"));

    // Rows carry no buttons of their own but Retry; the list's Delete key
    // removes the selected rows, exactly those.
    for (int i = 0; i < sheet.list()->count(); ++i) {
        QStringList shown;
        // A button a row holds but does not show, such as Retry, must not count. isVisibleTo asks
        // whether it would be seen if the list were, so the window's own state plays no part.
        for (const QPushButton* b :
             sheet.list()->itemWidget(sheet.list()->item(i))->findChildren<QPushButton*>())
            if (b->isVisibleTo(sheet.list())) shown << b->text();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
    }
    sheet.viewModel().addFiles({QStringLiteral("/v/four.mp4")});
    ASSERT_EQ(sheet.list()->count(), 4);
    // Rows 0 and 2 of four are "one" and "three". Removing by position one after the other would
    // go wrong: once "one" is gone, position 2 holds "four". The checks below expect "two" and
    // "four" to remain.
    sheet.list()->item(0)->setSelected(true);
    sheet.list()->item(2)->setSelected(true);
    sheet.list()->setFocus();
    QTest::keyClick(sheet.list(), Qt::Key_Delete);
    ASSERT_EQ(sheet.viewModel().queueItems().size(), 2u);
    EXPECT_EQ(sheet.viewModel().queueItems()[0].filename, QStringLiteral("two.mp4"));
    EXPECT_EQ(sheet.viewModel().queueItems()[1].filename, QStringLiteral("four.mp4"));
    EXPECT_EQ(sheet.list()->count(), 2);
    EXPECT_EQ(sheet.footerCount()->text(), QStringLiteral("0/2 complete"));
}

// The chooser confirms with "Add to Queue", and what it confirms is queued.
TEST(BatchQueueSheet, PickerAddsToTheQueue) {
    BatchQueueView sheet;
    sheet.show();
    sheet.openFilePicker();
    QFileDialog* picker = nullptr;
    // The chooser is found by its object name, and the wait turns the event loop until it is on
    // screen.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        picker = sheet.findChild<QFileDialog*>(QStringLiteral("batchQueue.picker"));
        return picker && picker->isVisible();
    }));
    EXPECT_EQ(picker->labelText(QFileDialog::Accept), QStringLiteral("Add to Queue"));
    // The signal is sent by hand, so no real file has to be picked. The text file goes through the
    // same handler and must be left out, which gives one row from two paths.
    emit picker->filesSelected({QStringLiteral("/v/one.mp4"), QStringLiteral("/v/notes.txt")});
    ASSERT_EQ(sheet.viewModel().queueItems().size(), 1u);
    EXPECT_EQ(sheet.viewModel().queueItems()[0].filename, QStringLiteral("one.mp4"));
    picker->reject();
}

// Each status has its mark in the first column: a clock while waiting, a
// spinner while worked on, a check when ready, an exclamation mark on error.
TEST(BatchQueueSheet, StatusMarksOfTheRows) {
    using Status = BatchQueueViewModel::BatchStatus;
    // One row of the table: a status with the symbol and the spinner state expected for it.
    struct Case {
        Status status;
        const char* symbol;
        bool spinning;
    };
    const Case cases[] = {
        {Status::pending, "clock", false},
        {Status::transcribing, "", true},
        {Status::analyzing, "", true},
        {Status::ready, "checkmark.circle.fill", false},
        {Status::error, "exclamationmark.circle.fill", false},
    };
    for (const Case& c : cases) {
        // Names the status in the failure message, as the checks in the loop look alike.
        SCOPED_TRACE(BatchQueueViewModel::rawValue(c.status).toStdString());
        const BatchQueueView::StatusMark mark = BatchQueueView::statusMark(c.status);
        EXPECT_EQ(mark.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(mark.spinning, c.spinning);
    }
    // Every symbol the sheet names draws something.
    for (const QString& name :
         {QStringLiteral("clock"), QStringLiteral("checkmark.circle.fill"),
          QStringLiteral("exclamationmark.circle.fill"), BatchQueueView::dropZoneSymbol()}) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = BatchQueueView::symbol(name, Qt::black, 20).toImage();
        // Counts the pixels that are more than half opaque. More than 20 of them rules out a blank
        // picture, which is what a symbol without a drawing would leave, without fixing the exact
        // shape.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) ++inked;
        EXPECT_GT(inked, 20);
    }
    EXPECT_EQ(BatchQueueView::dropZoneSymbol(), QStringLiteral("tray.2"));

    // A queued video waits under the clock.
    BatchQueueView sheet;
    sheet.show();
    sheet.viewModel().addFiles({QStringLiteral("/v/one.mp4")});
    // This asks the row on screen for its mark, where the loop above asked the static table.
    EXPECT_EQ(sheet.statusMarkShown(sheet.viewModel().queueItems()[0].id), QStringLiteral("clock"));
}
