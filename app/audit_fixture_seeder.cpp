#include "app/audit_fixture_seeder.h"

#include "core/app_paths.h"
#include "core/clip_rationale.h"
#include "core/database_service.h"
#include "core/error.h"
#include "core/json.h"
#include "core/logging.h"
#include "media/editing_media_service.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace vantorel::app::AuditFixtureSeeder {

namespace {
struct FixtureRow {
    const char* title;
    qint64 score;
    core::ClipCategory category;
    const char* hook;
    const char* reason;
};

const FixtureRow kRows[] = {
    {"The Secret Nobody Tells You", 92, core::ClipCategory::insight,
     "Nobody talks about this part…", "Strong hook + quotable insight with clear payoff."},
    {"Why This Changes Everything", 81, core::ClipCategory::controversy,
     "Here's the uncomfortable truth:", "Controversy framing with high emotional charge."},
    {"Step-by-Step: Get This Right", 74, core::ClipCategory::tutorial,
     "Step one — don't skip this.", "Tutorial structure with clear instructional beats."},
    {"I Almost Quit After This", 68, core::ClipCategory::story,
     "Three years ago I nearly walked away.", "Personal story arc with narrative resolution."},
};

QString tier(double v, const char* top, const char* second, const char* third, const char* low) {
    if (v >= 0.8) return QString::fromUtf8(top);
    if (v >= 0.6) return QString::fromUtf8(second);
    if (v >= 0.4) return QString::fromUtf8(third);
    return QString::fromUtf8(low);
}

core::ClipRationale rationale(qint64 score) {
    const double v = score / 100.0;
    const double a = (score - 5) / 100.0;
    std::vector<core::ClipRationale::Signal> signalList = {
        {QStringLiteral("Visual Saliency"), v,
         tier(v, "Extremely high visual attention — dominant on-screen subject",
              "Strong visual saliency with clear focal point", "Moderate visual interest",
              "Low visual saliency — background or static frame"),
         QStringLiteral("👁"), 0.25},
        {QStringLiteral("Audio Energy"), a,
         tier(a, "High audio energy — strong vocal presence or dynamic sound",
              "Notable audio moment with clear speaker engagement", "Moderate audio activity",
              "Quiet audio section"),
         QStringLiteral("🔊"), 0.2},
        {QStringLiteral("Speech Content"), std::min(a * 1.2, 1.0),
         QStringLiteral("Contains spoken content that can be captioned"), QStringLiteral("💬"), 0.1},
    };
    std::stable_sort(signalList.begin(), signalList.end(), [](const auto& x, const auto& y) {
        return x.score * x.weight > y.score * y.weight;
    });
    core::ClipRationale r;
    r.signalList = std::move(signalList);
    r.activityLabel = QStringLiteral("Speaking to camera");
    r.contentType = core::ClipRationale::ContentType::speech;
    return r;
}

QString defaultVideoPath() {
    return QDir(core::AppPaths::dataDir())
        .filePath(QStringLiteral("audit-fixtures/audit-fixture.mp4"));
}
}  // namespace

QUuid projectId() {
    return QUuid::fromString(QStringLiteral("A0D17F01-0000-4000-8000-000000000001"));
}

QList<QUuid> clipIds() {
    QList<QUuid> ids;
    for (int i = 1; i <= 4; ++i)
        ids << QUuid::fromString(QStringLiteral("A0D17F01-0000-4000-8000-00000000010%1").arg(i));
    return ids;
}

QString fixtureVideoPath(const QString& givenVideo) {
    const QString env = qEnvironmentVariable(kVideoEnvironment.toUtf8().constData());
    if (!env.isEmpty() && QFileInfo(env).isFile()) return env;
    if (!givenVideo.isEmpty() && QFileInfo(givenVideo).isFile()) return givenVideo;
    const QString path = defaultVideoPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw AuditFixtureError(QStringLiteral("Could not create the audit-fixtures folder"));
    if (!QFileInfo::exists(path)) writeFixtureVideo(path, 2.0);
    return path;
}

void writeFixtureVideo(const QString& path, double seconds) {
    QFile::remove(path);
    const int frames = std::max(30, static_cast<int>(std::trunc(seconds * 30)));
    media::ToolRun run;
    run.purpose = {QStringLiteral("Writing the fixture video"), {}};
    run.arguments = {QStringLiteral("-nostdin"),  QStringLiteral("-y"),
                     QStringLiteral("-v"),        QStringLiteral("error"),
                     QStringLiteral("-f"),        QStringLiteral("lavfi"),
                     QStringLiteral("-i"),        QStringLiteral("color=c=0x202430:s=640x360:r=30"),
                     QStringLiteral("-frames:v"), QString::number(frames),
                     QStringLiteral("-c:v"),      QStringLiteral("libx264"),
                     QStringLiteral("-pix_fmt"),  QStringLiteral("yuv420p"),
                     QStringLiteral("-an"),       QStringLiteral("file:") + path};
    run.totalTimeoutMs = 60000;
    core::ProcessResult result;
    try {
        result = media::runTool(media::MediaTool::ffmpeg, run);
    } catch (const media::FFmpegError& error) {
        if (error.kind() == media::FFmpegError::Kind::binaryNotFound)
            throw AuditFixtureError(QStringLiteral("ffmpeg was not found"));
        throw AuditFixtureError(QStringLiteral("Could not write the fixture video: ") +
                                error.detail());
    }
    if (!result.succeeded())
        throw AuditFixtureError(QStringLiteral("Could not write the fixture video: ") +
                                QString::fromUtf8(result.standardError).trimmed());
}

double fixtureVideoDuration(const QString& path) {
    double seconds = 0.0;
    try {
        seconds = media::probeMedia(QStringLiteral("file:") + path).duration;
    } catch (const media::FFmpegError& error) {
        if (error.kind() == media::FFmpegError::Kind::binaryNotFound)
            throw AuditFixtureError(QStringLiteral("ffprobe was not found"));
        throw AuditFixtureError(QStringLiteral("Could not read the fixture video: ") +
                                error.detail().trimmed());
    }
    return std::isfinite(seconds) && seconds > 0 ? seconds : 2.0;
}

std::vector<core::Clip> fixtureClips(const QUuid& project, const QDateTime& createdAt, double d) {
    const double l = std::max(std::min(d * 0.25, 0.9), 0.4);
    const double rest = std::max(d - l, 0.0);
    const double starts[] = {0.0, std::min(rest, l), 0.0, std::min(rest, l * 0.5)};
    const QList<QUuid> ids = clipIds();
    std::vector<core::Clip> clips;
    for (int i = 0; i < 4; ++i) {
        const FixtureRow& row = kRows[i];
        core::Clip c;
        c.id = ids.at(i);
        c.projectId = project;
        c.title = QString::fromUtf8(row.title);
        c.viralityScore = row.score;
        c.category = row.category;
        c.hookText = QString::fromUtf8(row.hook);
        c.aiReason = QString::fromUtf8(row.reason);
        c.startTime = starts[i];
        c.endTime = std::max(c.startTime + 0.3, std::min(c.startTime + l, d));
        c.createdAt = createdAt;
        c.isFavorite = row.score > 89;
        c.suggestedHashtags = core::json::toText(QJsonArray{
            QStringLiteral("#vantorel"), QStringLiteral("#shorts"), QStringLiteral("#viral")});
        c.rationaleJSON = rationale(row.score).toJsonText();
        clips.push_back(std::move(c));
    }
    return clips;
}

void seedAuditFixturesIfRequested(const LaunchOptions& options) {
    if (!options.seedAuditFixtures) return;
    auto& store = core::DatabaseService::shared();
    try {
        const QString video = fixtureVideoPath(options.auditVideo);
        const double duration = fixtureVideoDuration(video);
        if (!store.isOpen()) return;  // nothing is written without an open store
        // An editing proxy made for the fixture in an earlier run goes with it.
        media::EditingMediaService::deleteProxy(projectId());
        try {
            store.deleteProject(projectId());
        } catch (const std::exception& e) {
            // A failed clean-up is not fatal; the saves below update the rows.
            qCInfo(lcApp).noquote()
                << "[AuditFixtureSeeder] old fixture not removed:" << core::userMessage(e);
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        core::Project project;
        project.id = projectId();
        project.title = QStringLiteral("Audit Fixture — Liquid Glass");
        project.sourceVideoURL = video;
        project.duration = duration;
        project.createdAt = now;
        project.updatedAt = now;
        project.analysisDurationSeconds = 42.0;
        store.saveProject(project);
        const auto clips = fixtureClips(project.id, now, duration);
        store.saveClips(clips);
        qCInfo(lcApp).noquote() << "[AuditFixtureSeeder] Seeded project"
                                << project.id.toString(QUuid::WithoutBraces).toUpper() << "with"
                                << clips.size() << "clips →" << video;
    } catch (const std::exception& e) {
        qCInfo(lcApp).noquote() << "[AuditFixtureSeeder] Seed failed:" << core::userMessage(e);
    }
}

}  // namespace vantorel::app::AuditFixtureSeeder
