#pragma once

#include "app/launch_options.h"
#include "core/clip.h"
#include "core/error.h"
#include "core/project.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <vector>

// Fixtures for automated interface tests: when asked at launch, it writes a fixed project with four
// scored clips into the separate fixture store, so screens that show clips look the same on every
// run.
namespace vantorel::app::AuditFixtureSeeder {

class AuditFixtureError : public core::Error {
public:
    using core::Error::Error;
};

inline const QString kVideoEnvironment = QStringLiteral("VANTOREL_AUDIT_FIXTURE_VIDEO");
QUuid projectId();
QList<QUuid> clipIds();

// The fixture video: the environment variable's file, then the given one,
// then the default file (generated when missing). Throws AuditFixtureError.
QString fixtureVideoPath(const QString& givenVideo);
// Writes a 640x360 H.264 video of one dark blue-grey colour (#202430).
void writeFixtureVideo(const QString& path, double seconds);
// The video's duration; 2.0 when it is not a positive finite number.
double fixtureVideoDuration(const QString& path);
// The four clips for a video of `duration` seconds.
std::vector<core::Clip> fixtureClips(const QUuid& projectId, const QDateTime& createdAt,
                                     double duration);

// The whole seeding, with the video given at launch; returns at once unless
// the launch asked for it. Never throws; failures are printed as
// "[AuditFixtureSeeder] Seed failed: …".
void seedAuditFixturesIfRequested(const LaunchOptions& options);

}  // namespace vantorel::app::AuditFixtureSeeder
