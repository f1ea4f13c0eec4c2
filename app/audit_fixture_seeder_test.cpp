#include "app/audit_fixture_seeder.h"
#include "core/clip_rationale.h"
#include "core/database_service.h"
#include "media/editing_media_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vantorel::app;

TEST(AuditFixtureSeeder, ClipTimingTable) {
    struct Case {
        double d;
        double starts[4];
        double ends[4];
    };
    const Case cases[] = {
        {2.0, {0, 0.5, 0, 0.25}, {0.5, 1.0, 0.5, 0.75}},
        {10.0, {0, 0.9, 0, 0.45}, {0.9, 1.8, 0.9, 1.35}},
        {0.2, {0, 0, 0, 0}, {0.3, 0.3, 0.3, 0.3}},
    };
    for (const Case& c : cases) {
        const auto clips = AuditFixtureSeeder::fixtureClips(AuditFixtureSeeder::projectId(),
                                                            QDateTime::currentDateTimeUtc(), c.d);
        ASSERT_EQ(clips.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(clips[i].startTime, c.starts[i], 1e-9) << c.d << " clip " << i;
            EXPECT_NEAR(clips[i].endTime, c.ends[i], 1e-9) << c.d << " clip " << i;
        }
    }
}

TEST(AuditFixtureSeeder, ClipContentAndSignals) {
    const auto clips = AuditFixtureSeeder::fixtureClips(AuditFixtureSeeder::projectId(),
                                                        QDateTime::currentDateTimeUtc(), 2.0);
    EXPECT_EQ(clips[0].title, QStringLiteral("The Secret Nobody Tells You"));
    EXPECT_TRUE(clips[0].isFavorite);
    EXPECT_FALSE(clips[1].isFavorite);
    EXPECT_EQ(clips[0].suggestedHashtags, QStringLiteral(R"(["#vantorel","#shorts","#viral"])"));
    EXPECT_EQ(clips[3].id,
              QUuid::fromString(QStringLiteral("A0D17F01-0000-4000-8000-000000000104")));

    const auto top = clips[0].decodedRationale();
    ASSERT_TRUE(top.has_value());
    ASSERT_EQ(top->signalList.size(), 3u);
    EXPECT_EQ(top->signalList[0].name, QStringLiteral("Visual Saliency"));
    EXPECT_NEAR(top->signalList[0].score, 0.92, 1e-9);
    EXPECT_NEAR(top->signalList[1].score, 0.87, 1e-9);
    EXPECT_NEAR(top->signalList[2].score, 1.0, 1e-9);
    EXPECT_TRUE(top->signalList[1].description.startsWith(QStringLiteral("High audio energy")));
    EXPECT_EQ(top->activityLabel, QStringLiteral("Speaking to camera"));

    const auto low = clips[3].decodedRationale();
    ASSERT_TRUE(low.has_value());
    EXPECT_NEAR(low->signalList[0].score, 0.68, 1e-9);
    EXPECT_TRUE(
        low->signalList[0].description.startsWith(QStringLiteral("Strong visual saliency")));
    EXPECT_NEAR(low->signalList[1].score, 0.63, 1e-9);
    EXPECT_TRUE(low->signalList[1].description.startsWith(QStringLiteral("Notable audio moment")));
    EXPECT_NEAR(low->signalList[2].score, 0.756, 1e-9);
}

TEST(AuditFixtureSeeder, VideoSourcePrecedence) {
    QTemporaryDir dir;
    const QString given = dir.filePath(QStringLiteral("given.mp4"));
    QFile(given).open(QIODevice::WriteOnly);
    qputenv("VANTOREL_AUDIT_FIXTURE_VIDEO", dir.filePath(QStringLiteral("missing.mp4")).toUtf8());
    EXPECT_EQ(AuditFixtureSeeder::fixtureVideoPath(given), given);
    qunsetenv("VANTOREL_AUDIT_FIXTURE_VIDEO");
}

TEST(AuditFixtureSeeder, SeedingTwiceLeavesOneProjectWithFourClips) {
    auto& store = vantorel::core::DatabaseService::shared();
    QTemporaryDir dir;
    store.open(dir.filePath(QStringLiteral("fixture.db")));
    const auto options = LaunchOptions::parse({LaunchOptions::kSeedAuditFixtures});
    AuditFixtureSeeder::seedAuditFixturesIfRequested(options);  // generates the 2 s default video
    // An editing proxy made for the fixture since is dropped with it.
    const QString proxy =
        vantorel::media::EditingMediaService::proxyPath(AuditFixtureSeeder::projectId());
    QFile stale(proxy);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old proxy");
    stale.close();
    AuditFixtureSeeder::seedAuditFixturesIfRequested(options);
    EXPECT_FALSE(QFileInfo::exists(proxy));
    const auto project = store.fetchProject(AuditFixtureSeeder::projectId());
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->title, QStringLiteral("Audit Fixture — Liquid Glass"));
    EXPECT_NEAR(project->duration, 2.0, 0.1);
    EXPECT_EQ(store.fetchAllProjects().size(), 1u);
    EXPECT_EQ(store.fetchClips(project->id).size(), 4u);
    store.close();

    // Without the argument nothing happens.
    QTemporaryDir other;
    store.open(other.filePath(QStringLiteral("plain.db")));
    AuditFixtureSeeder::seedAuditFixturesIfRequested({});
    EXPECT_TRUE(store.fetchAllProjects().empty());
    store.close();
}
