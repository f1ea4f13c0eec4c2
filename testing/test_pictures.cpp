/*
 * Gives a running test paths for the pictures it writes, and prints those found on disk when the
 * test fails. picturePath() notes the paths it hands out in a list, which a GoogleTest listener
 * clears at the start of a test and reads at its end. The list and the folder it belongs to are
 * shared state behind one mutex.
 */
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace vantorel::testing {
namespace {

QMutex mutex;
// The test the pictures below belong to, and the pictures it asked for.
QString currentTest;
QStringList asked;

QString folderName(const char* name) {
    // Parameterised tests carry a slash and a number in their names.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return QString::fromUtf8(name).replace(unsafe, QStringLiteral("_"));
}

QString picturesRoot() {
    const QString chosen = qEnvironmentVariable("VANTOREL_TEST_PICTURES");
    return chosen.isEmpty() ? QStringLiteral(VANTOREL_TEST_PICTURES_DIR) : chosen;
}

class FailedTestPictures : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        const QMutexLocker lock(&mutex);
        // With no folder recorded, the next picturePath() call empties the test's folder again,
        // even when the same test runs twice in one process.
        currentTest.clear();
        asked.clear();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (!test.result()->Failed()) return;
        const QMutexLocker lock(&mutex);
        QStringList saved;
        // Keeps a file once in the listing when it was asked for by name and also lies in a folder
        // asked for.
        const auto add = [&](const QString& path) {
            if (!saved.contains(path)) saved << path;
        };
        for (const QString& path : asked) {
            const QFileInfo file(path);
            if (file.isFile()) add(path);
            // A folder asked for holds the test's pictures in turn.
            if (file.isDir())
                for (const QFileInfo& inside : QDir(path).entryInfoList(QDir::Files, QDir::Name))
                    add(inside.filePath());
        }
        if (saved.isEmpty()) return;
        std::printf("Pictures saved by %s.%s:\n", test.test_suite_name(), test.name());
        for (const QString& path : saved) std::printf("  %s\n", qPrintable(path));
        // Pushed out at once, so a crash in a later test can't lose the listing in a buffer.
        std::fflush(stdout);
    }
};

}  // namespace

QString picturePath(const QString& name) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = test ? QDir(picturesRoot())
                                      .filePath(folderName(test->test_suite_name()) +
                                                QLatin1Char('/') + folderName(test->name()))
                                : QDir(picturesRoot()).filePath(QStringLiteral("outside-a-test"));
    const QString path = QDir(folder).filePath(name);
    const QMutexLocker lock(&mutex);
    // True at a test's first request; later requests skip the removal, which would delete pictures
    // just written.
    if (currentTest != folder) {
        currentTest = folder;
        asked.clear();
        QDir(folder).removeRecursively();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    asked << path;
    return path;
}

void reportPicturesOfFailedTests() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailedTestPictures);
}

}  // namespace vantorel::testing
