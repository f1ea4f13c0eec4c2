#pragma once

#include <QString>
#include <QTemporaryDir>

// A tiny tmpfs mounted on a private folder for tests of full-disk roads: real
// "No space left on device" failures from the kernel, for ffmpeg and for our
// own writes alike. Mounting needs root (as in CI); elsewhere isMounted() is
// false and whyNot() says why, so a test can skip with that message.
namespace vantorel::testing {

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mounted_; }
    QString whyNot() const { return whyNot_; }
    // The mounted folder.
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Fills the disk with a hidden ballast file until at most `leftBytes` stay free.
    void fill(qint64 leftBytes = 0);

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString whyNot_;
};

// The application's data folder (XDG_DATA_HOME) on a small disk that is full,
// with its temporary folder made before the disk filled up; the environment
// is put back when it goes.
class FullDataFolder {
public:
    explicit FullDataFolder(qint64 bytes = 256 * 1024);
    ~FullDataFolder();
    FullDataFolder(const FullDataFolder&) = delete;
    FullDataFolder& operator=(const FullDataFolder&) = delete;

    bool isMounted() const { return disk_.isMounted(); }
    QString whyNot() const { return disk_.whyNot(); }
    // The application's temporary folder, on the full disk.
    QString tempDir() const { return tempDir_; }

private:
    SmallDisk disk_;
    bool hadDataHome_ = false;
    QByteArray savedDataHome_;
    QString tempDir_;
};

// An empty folder that cannot be written, as a read-only drive is: a tmpfs
// mounted read-only where the test runs as root (root ignores permission
// bits), a folder without write permission otherwise. isReady() is false
// when neither can be had (root without the right to mount), and whyNot()
// says why, so a test can skip with that message.
class ReadOnlyFolder {
public:
    ReadOnlyFolder();
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool isReady() const { return ready_; }
    QString whyNot() const { return whyNot_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool ready_ = false;
    QString whyNot_;
};

}  // namespace vantorel::testing
