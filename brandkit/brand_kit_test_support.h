#pragma once

#include "brandkit/brand_kit_settings_view_model.h"
#include "brandkit/brand_kit_store.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

// Failures print texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace vantorel::brandkit::testing {

// Shared by the brand screens' tests: a private data folder and clean
// settings keys per case, a store of its own, user files outside the data
// folder and a file chooser that answers from a queue.

class BrandScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
        clearSettings();
        QCoreApplication::sendPostedEvents();  // notices of earlier cases
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents();
        clearSettings();
        qputenv("XDG_DATA_HOME", savedDataHome_);
    }
    static void clearSettings() {
        QSettings settings;
        settings.remove(BrandKitStore::settingsKey());
        settings.remove(BrandKitStore::settingsNewerKey());
        settings.sync();
    }
    // A file the user might pick, outside the application's folders.
    QString userPath(const QString& name) const {
        const QString path = home_.filePath(QStringLiteral("Downloads/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    }
    QString userImage(const QString& name, const QColor& color, QSize size = {64, 32}) const {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = userPath(name);
        const QByteArray format = QFileInfo(name).suffix().toLower() == "png" ? "PNG" : "JPEG";
        EXPECT_TRUE(image.save(path, format.constData()));
        return path;
    }
    QString userCopy(const QString& source, const QString& name) const {
        const QString path = userPath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(source, path)) << source.toStdString();
        return path;
    }
    // Answers the next request from `answers_` (none = cancelled) and keeps it.
    BrandFileChooser chooser() {
        return [this](const BrandFileRequest& request) -> std::optional<QString> {
            requests_.push_back(request);
            if (answers_.empty()) return std::nullopt;
            const bool picked = answers_.front().has_value();
            const QString answer = answers_.front().value_or(QString());
            answers_.pop_front();
            if (!picked) return std::nullopt;
            return answer;
        };
    }

    QTemporaryDir home_;
    QByteArray savedDataHome_;
    BrandKitStore store_;
    std::deque<std::optional<QString>> answers_;
    std::vector<BrandFileRequest> requests_;
};

// A font file from the Debian packages the project installs.
inline const QString kLatoRegular =
    QStringLiteral("/usr/share/fonts/truetype/lato/Lato-Regular.ttf");
inline const QString kComicNeueBold =
    QStringLiteral("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf");

}  // namespace vantorel::brandkit::testing
