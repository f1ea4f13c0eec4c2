/*
 * Fills a small mounted disk and checks that writeTextFile reports the lack of space, naming the
 * file, and leaves nothing behind; where no such disk can be mounted the test is skipped.
 */
#include "chapters/chapter_export_service.h"
#include "chapters/chapters_error.h"
#include "testing/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace vantorel;
using namespace vantorel::chapters;

// A full disk used to leave an empty chapter file and report it written.
TEST(ChapterFileDiskFull, AFullDiskIsNamedAndLeavesNoEmptyFile) {
    vantorel::testing::SmallDisk disk(256 * 1024);
    if (!disk.isMounted()) GTEST_SKIP() << disk.whyNot().toStdString();
    disk.fill();
    // Three chapters 30 s apart in a 120 s video pass the rules, so the error has to come from the
    // write.
    const std::vector<Chapter> chapters{
        Chapter::make(0.0, QStringLiteral("Welcome"), ChapterSource::speech),
        Chapter::make(30.0, QStringLiteral("Soil"), ChapterSource::speech),
        Chapter::make(60.0, QStringLiteral("Watering"), ChapterSource::speech)};
    try {
        const QString path = ChapterExportService::writeTextFile(
            chapters, 120.0, QStringLiteral("Garden"), disk.path());
        FAIL() << "reported written: " << path.toStdString();
    } catch (const ChaptersError& error) {
        EXPECT_EQ(error.userMessage(),
                  "Not enough disk space to write \u201CGarden_chapters.txt\u201D. Free some space "
                  "on the drive that holds that folder and try again.");
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot is found; `.ballast`
    // is taken out because it is no chapter file.
    QStringList left =
        QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral(".ballast"));
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}
