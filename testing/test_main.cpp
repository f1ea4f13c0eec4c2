// Test entry: one QApplication per test process (offscreen unless told
// otherwise), with XDG data and config folders pointed at a private
// temporary folder so tests never touch a real user's files.
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Players play through the same media backend as the application.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Removed after the process's own lock files (the temporary folder's
    // lease, the single-instance guard), which live in it and are let go only
    // when the static objects end: the handler registered before any of them
    // exists runs after all of them.
    static QTemporaryDir* home = nullptr;
    home = new QTemporaryDir;
    std::atexit([] { delete home; });
    qputenv("XDG_DATA_HOME", home->filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home->filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", home->filePath("cache").toUtf8());
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        QDir().mkpath(home->filePath("runtime"));
        QFile::setPermissions(home->filePath("runtime"), QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home->filePath("runtime").toUtf8());
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Vantorel");
    QApplication::setApplicationName("Vantorel");
    ::testing::InitGoogleTest(&argc, argv);
    vantorel::testing::reportPicturesOfFailedTests();
    return RUN_ALL_TESTS();
}
