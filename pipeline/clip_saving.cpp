#include "pipeline/analysis_run.h"

#include "captions/caption_style.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/json.h"
#include "core/transcript_quality_filter.h"
#include "language/clip_titles.h"
#include "language/llm_service.h"
#include "language/offline_title_upgrade_queue.h"
#include "language/offline_title_upgrade_service.h"
#include "language/title_ranking.h"
#include "media/frame_grab.h"
#include "media/thumbnail_cache.h"
#include "pipeline/new_clip_styles.h"
#include "pipeline/pipeline_logging.h"
#include "transcription/project_transcription_preferences.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vantorel::pipeline {

namespace {

namespace QF = core::TranscriptQualityFilter;

QString categoryTitle(core::ClipCategory category) {
    QString name = core::rawValue(category);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name + QStringLiteral(" Clip");
}

QString offlineTitle(const QString& transcript, const std::optional<QString>& projectTitle,
                     int index, const QSet<QString>& used) {
    using namespace language::ClipTitles;
    return uniqueTitle(offlineCandidates(transcript, projectTitle, index), transcript, used);
}

QString newClipCaptionStyleJSON(const QUuid& projectId) {
    if (transcription::ProjectTranscriptionPreferences::usesDictationWithoutWordTimings(projectId))
        return captions::CaptionStyle::preset(captions::CaptionPreset::clean).toJsonText();
    return captions::CaptionStyle().toJsonText();
}

}  // namespace

std::vector<core::Clip> AnalysisRun::saveClips(const std::vector<ClipResult>& results) {
    if (results.empty()) return {};
    auto& db = store();
    const std::vector<core::Clip> stored = db.fetchClips(project_.id);
    bool modelAvailable = false;
    try {
        modelAvailable = llm().isAvailable();
    } catch (const std::exception& e) {
        qCInfo(lcPipeline).noquote() << "[Titles] Model availability unknown:" << e.what();
    }
    const std::optional<QString> projectTitle =
        project_.title.isEmpty() ? std::nullopt : std::optional<QString>(project_.title);
    const QString captionStyle = newClipCaptionStyleJSON(project_.id);
    const NewClipStyles brandStyles = NewClipStyles::fromBrandKit();
    QSet<QString> used;
    for (const auto& c : stored) used.insert(language::normalizedTitleKey(c.title));
    std::vector<core::Clip> rows;
    for (size_t i = 0; i < results.size(); ++i) {
        const ClipResult& r = results[i];
        const bool duplicate = std::any_of(stored.begin(), stored.end(), [&](const core::Clip& c) {
            return std::abs(c.startTime - r.startTime) < 0.25 &&
                   std::abs(c.endTime - r.endTime) < 0.25;
        });
        if (duplicate) {
            qCInfo(lcPipeline).noquote()
                << QStringLiteral("[Titles] Clip %1 skipped: repeats a saved clip at %2–%3s")
                       .arg(i)
                       .arg(QString::number(r.startTime, 'f', 2),
                            QString::number(r.endTime, 'f', 2));
            continue;
        }
        const QString transcript = r.transcriptText.trimmed();
        const bool hasTranscript = transcript.size() >= 9 && !QF::isNoiseText(transcript) &&
                                   !QF::isGibberishText(transcript) &&
                                   !QF::isHallucinationPhrase(transcript);
        QString title = hasTranscript ? offlineTitle(transcript, projectTitle, int(i), used)
                                      : language::ClipTitles::uniqueTitle(
                                            {categoryTitle(r.category)}, {}, used);
        used.insert(language::normalizedTitleKey(title));
        qCInfo(lcPipeline).noquote()
            << QStringLiteral("[Titles] Clip %1: hasTranscript=%2 llm=deferred → \"%3\"")
                   .arg(i)
                   .arg(hasTranscript ? "true" : "false", title);
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project_.id;
        clip.title = title;
        clip.viralityScore = std::clamp<qint64>(r.score, 0, 100);
        clip.category = r.category;
        clip.hookText = ClipGenerationService::offlineHook(transcript);
        clip.aiReason = r.reason;
        clip.startTime = r.startTime;
        clip.endTime = r.endTime;
        clip.captionStyleJSON = captionStyle;
        brandStyles.applyTo(clip);
        clip.createdAt = QDateTime::currentDateTimeUtc();
        clip.suggestedHashtags =
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(r.suggestedHashtags))
                                  .toJson(QJsonDocument::Compact));
        clip.rationaleJSON = r.rationaleJSON;
        clip.salientX = r.salientX;
        clip.salientY = r.salientY;
        rows.push_back(clip);
    }
    if (rows.empty()) return {};
    db.saveClips(rows);
    {
        std::lock_guard lock(artifactsMutex_);
        savedClips_.insert(savedClips_.end(), rows.begin(), rows.end());
    }
    for (const auto& c : rows) language::addPendingOfflineTitleUpgrade(c.id);
    if (modelAvailable) {
        // Model titles replace the offline ones in the background; only the
        // title column is written, so edits made meanwhile survive.
        const QUuid projectId = project_.id;
        core::DatabaseService* dbp = &db;
        const language::LLMService* service = &llm();
        (void)QtConcurrent::run([projectId, dbp, service] {
            try {
                const int n = language::OfflineTitleUpgradeService::upgradeProject(
                    projectId, *dbp, *service, core::CancellationToken::none());
                if (n > 0) {
                    qCInfo(lcPipeline).noquote()
                        << QStringLiteral("[Titles] Background upgraded %1 title(s)").arg(n);
                    postClipMetadataDidUpdate(projectId);
                }
            } catch (const std::exception& e) {
                qCWarning(lcPipeline).noquote()
                    << "[Titles] Background upgrade failed:" << e.what();
            }
        });
    }
    return rows;
}

void AnalysisRun::generateClipThumbnails(const std::vector<core::Clip>& clips,
                                         const core::ProgressCallback& progress) {
    if (clips.empty()) return;
    QString source = project_.sourceVideoURL;
    if (project_.cfrMasterStatus == QLatin1String("ready") && project_.cfrMasterURL &&
        QFile::exists(*project_.cfrMasterURL))
        source = *project_.cfrMasterURL;
    // Each thumbnail is its own short seek and decode: they run side by side
    // and the progress follows them in the clips' order.
    std::atomic_bool cancelled = false;
    auto grab = [this, &source, &cancelled](const core::Clip& clip) {
        const QString path = thumbnailPath(clip.id);
        if (QFile::exists(path)) return;
        try {
            const QImage frame = media::extractThumbnailFrame(source, clip.startTime + 2.0, token_);
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (!frame.isNull() && frame.save(path, "JPEG", 82)) {
                std::lock_guard lock(artifactsMutex_);
                runFiles_ << path;
            }
        } catch (const core::CancelledError&) {
            cancelled = true;
        } catch (const std::exception& e) {
            qCInfo(lcPipeline).noquote()
                << "[Thumbnails] no frame for clip" << clip.id.toString() << e.what();
        }
    };
    const int n = int(clips.size());
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, std::min(n, QThread::idealThreadCount())));
    std::vector<QFuture<void>> grabs;
    grabs.reserve(clips.size());
    for (const auto& clip : clips) grabs.push_back(QtConcurrent::run(&pool, grab, clip));
    for (int i = 0; i < n; ++i) {
        grabs[std::size_t(i)].waitForFinished();
        core::reportFraction(progress, double(i + 1) / double(n));
    }
    if (cancelled) token_.throwIfCancelled();
}

}  // namespace vantorel::pipeline
