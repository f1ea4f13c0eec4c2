/*
 * Checks the file replacement inside temporary folders and the autostart entry at the path that
 * the desktop layer reports. The replacement tests compare file contents and, where a leftover
 * could appear, the number of files. The autostart test is one sequence in which each step starts
 * from the entry the previous step left.
 */
#include "platform/desktop_files.h"
#include "platform/desktop.h"
#include "platform/desktop_error.h"
#include "testing/file_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantorel::platform;

namespace {}  // namespace

TEST(ReplaceFileAtomically, ReplacesTheOldFileAndLeavesNoTemporary) {
    QTemporaryDir dir;
    vantorel::testing::writeFileBytes(dir.filePath("new.png"), "new logo");
    vantorel::testing::writeFileBytes(dir.filePath("logo.png"), "old logo");
    replaceFileAtomically(dir.filePath("new.png"), dir.filePath("logo.png"));
    EXPECT_EQ(vantorel::testing::fileBytes(dir.filePath("logo.png")), "new logo");
    // The two files are new.png and logo.png. The Hidden filter matters because the temporary name
    // begins with a dot and would otherwise go uncounted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ReplaceFileAtomically, FailedCopyKeepsTheOldFile) {
    QTemporaryDir dir;
    vantorel::testing::writeFileBytes(dir.filePath("logo.png"), "old logo");
    EXPECT_THROW(replaceFileAtomically(dir.filePath("missing.png"), dir.filePath("logo.png")),
                 DesktopError);
    EXPECT_EQ(vantorel::testing::fileBytes(dir.filePath("logo.png")), "old logo");
    // A missing source fails at the copy step, so logo.png must be the only file left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(ReplaceFileAtomically, CreatesADestinationThatDidNotExist) {
    QTemporaryDir dir;
    vantorel::testing::writeFileBytes(dir.filePath("intro.MOV"), "video");
    replaceFileAtomically(dir.filePath("intro.MOV"), dir.filePath("kit-intro.MOV"));
    EXPECT_EQ(vantorel::testing::fileBytes(dir.filePath("kit-intro.MOV")), "video");
}

TEST(LaunchAtLogin, WritesAndRemovesTheAutostartEntry) {
    desktop::setLaunchAtLogin(true, QStringLiteral("/opt/Vantorel dir/vantorel"));
    ASSERT_TRUE(desktop::isLaunchAtLoginEnabled());
    const QByteArray entry = vantorel::testing::fileBytes(desktop::autostartEntryPath());
    EXPECT_TRUE(entry.contains("Exec=\"/opt/Vantorel dir/vantorel\""));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]"));
    // In the file both the dollar sign and the quotes carry two backslashes, because an entry
    // value is unescaped once as a string and again as a quoted argument. This call also
    // overwrites the entry written above.
    desktop::setLaunchAtLogin(true, QStringLiteral("/opt/a$b \"c\"/vantorel"));
    EXPECT_TRUE(vantorel::testing::fileBytes(desktop::autostartEntryPath())
                    .contains(R"(Exec="/opt/a\\$b \\"c\\"/vantorel")"));
    desktop::setLaunchAtLogin(false, {});
    EXPECT_FALSE(desktop::isLaunchAtLoginEnabled());
    desktop::setLaunchAtLogin(false, {});  // turning off twice is fine
}
