#include "export/brand_bookends.h"

#include "export/model/export_settings.h"
#include "testing/media_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <thread>

using namespace vantorel;
using namespace vantorel::exporting;
namespace fx = vantorel::testing;

// While the intro is joined, the rendered clip waits under a name the user
// never sees in the export folder (and that the clean-up of killed exports
// knows); afterwards only the finished video is there.
TEST(BrandBookendsTest, TheClipWaitsForItsIntroUnderAHiddenName) {
    QTemporaryDir dir;
    const QDir folder(dir.filePath("Exports"));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const QString clip = fx::makeVideo(folder.filePath("Talk.mp4"), {.seconds = 2.0});
    brandkit::BrandKit kit = brandkit::BrandKit::makeDefault();
    kit.introEnabled = true;
    kit.introVideoPath = fx::makeVideo(dir.filePath("intro.mp4"), {.seconds = 1.0});

    std::atomic<bool> done{false};
    std::exception_ptr failure;
    double introSeconds = 0.0;
    std::thread worker([&] {
        try {
            introSeconds = appendBrandBookends(clip, kit, ExportSettings::defaults());
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    QStringList seen;
    const bool finished = QTest::qWaitFor(
        [&] {
            for (const QString& name : folder.entryList(QDir::Files))
                if (!seen.contains(name)) seen << name;
            return done.load();
        },
        120000);
    worker.join();
    ASSERT_TRUE(finished);
    ASSERT_FALSE(failure);
    EXPECT_GT(introSeconds, 0.5);
    EXPECT_EQ(seen.join(", ").toStdString(), "Talk.mp4") << "no helper file ever shows";
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).join(", ").toStdString(), "Talk.mp4");
}
