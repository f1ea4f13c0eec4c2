#include "pipeline/analysis_run.h"

#include "captions/caption_style.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/json.h"
#include "core/source_video_access.h"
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

// A double as the logs write it: the shortest text that reads back the same,
// with ".0" on whole numbers.
QString logNumber(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

// One candidate between the title phase and the row phase.
struct PreparedClip {
    size_t index = 0;
    QString transcript;
    bool hasTranscript = false;
    QString offlineTitle;
    QString offlineHook;
};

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
    const NewClipStyles styles = NewClipStyles::forSavedClips(project_.id);

    // Titles first, for every candidate in order, so the clips of one call
    // get different titles where the candidates allow it.
    QSet<QString> used;
    for (const auto& c : stored) used.insert(language::normalizedTitleKey(c.title));
    std::vector<PreparedClip> prepared;
    prepared.reserve(results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        const ClipResult& r = results[i];
        PreparedClip p;
        p.index = i;
        p.transcript = r.transcriptText.trimmed();
        p.hasTranscript = p.transcript.size() >= 9 && !QF::isNoiseText(p.transcript) &&
                          !QF::isGibberishText(p.transcript) &&
                          !QF::isHallucinationPhrase(p.transcript);
        p.offlineTitle = p.hasTranscript ? offlineTitle(p.transcript, projectTitle, int(i), used)
                                         : language::ClipTitles::uniqueTitle(
                                               {categoryTitle(r.category)}, {}, used);
        used.insert(language::normalizedTitleKey(p.offlineTitle));
        p.offlineHook = ClipGenerationService::offlineHook(p.transcript);
        prepared.push_back(std::move(p));
    }

    std::vector<core::Clip> rows;
    std::vector<language::ClipTitleEnrichmentItem> items;
    for (const PreparedClip& p : prepared) {
        const ClipResult& r = results[p.index];
        qCInfo(lcPipeline).noquote()
            << QStringLiteral("[Titles] Clip %1: hasTranscript=%2 llm=deferred → \"%3\"")
                   .arg(p.index)
                   .arg(p.hasTranscript ? "true" : "false", p.offlineTitle);
        const bool duplicate = std::any_of(stored.begin(), stored.end(), [&](const core::Clip& c) {
            return std::abs(c.startTime - r.startTime) < 0.25 &&
                   std::abs(c.endTime - r.endTime) < 0.25;
        });
        if (duplicate) {
            qCInfo(lcPipeline).noquote()
                << QStringLiteral("[Clips] Skipping duplicate time range ") +
                       logNumber(r.startTime) + QStringLiteral("–") + logNumber(r.endTime);
            continue;
        }
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project_.id;
        clip.title = p.offlineTitle;
        clip.viralityScore = std::clamp<qint64>(r.score, 0, 100);
        clip.category = r.category;
        clip.hookText = p.offlineHook;
        clip.aiReason = r.reason;
        clip.startTime = r.startTime;
        clip.endTime = r.endTime;
        styles.applyTo(clip);
        clip.createdAt = QDateTime::currentDateTimeUtc();
        clip.suggestedHashtags =
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(r.suggestedHashtags))
                                  .toJson(QJsonDocument::Compact));
        clip.rationaleJSON = r.rationaleJSON;
        clip.salientX = r.salientX;
        clip.salientY = r.salientY;
        // Marked before the write: a clip the grid sees is already waiting
        // for its title upgrade, and an id left by a failed write finds no
        // clip, so no upgrade pass ever claims it.
        language::OfflineTitleUpgradeService::markPending(clip.id);
        if (modelAvailable)
            items.push_back({clip.id, r.hookText, r.category, p.transcript, p.offlineTitle});
        rows.push_back(clip);
    }
    if (rows.empty()) return {};
    db.saveClips(rows);
    {
        std::lock_guard lock(artifactsMutex_);
        savedClips_.insert(savedClips_.end(), rows.begin(), rows.end());
    }
    if (modelAvailable && !items.empty()) {
        // Model titles replace the offline ones in the background, on a task
        // of their own that outlives the run; only the title column is
        // written, and only while the clip keeps its offline title.
        const QUuid projectId = project_.id;
        const QString projectTitle = project_.title;
        core::DatabaseService* dbp = &db;
        const language::LLMService* service = &llm();
        (void)QtConcurrent::run([items, projectTitle, projectId, dbp, service] {
            try {
                const int n = language::OfflineTitleUpgradeService::enrichTitlesInBackground(
                    items, projectTitle, projectId,
                    language::OfflineTitleUpgradeService::kEnrichmentConcurrency, *dbp, *service);
                if (n > 0) postClipMetadataDidUpdate(projectId);
            } catch (const std::exception& e) {
                qCWarning(lcPipeline).noquote()
                    << "[Titles] Background enrichment stopped:" << e.what();
            }
        });
    }
    return rows;
}

void AnalysisRun::generateClipThumbnails(const std::vector<core::Clip>& clips,
                                         const core::ProgressCallback& progress) {
    if (clips.empty()) return;
    // The stored thumbnails stand for the clips: none are drawn from a video
    // written over since its analysis.
    QString source;
    try {
        source = core::ReadableVideo::open(project_).path();
    } catch (const core::SourceChangedError& error) {
        qCWarning(lcPipeline).noquote() << "[Thumbnails]" << error.userMessage();
        return;
    }
    // Each thumbnail is its own short seek and decode: they run side by side,
    // one per core, and the progress follows them in the clips' order.
    std::atomic_bool cancelled = false;
    const QString folder = services_.thumbnailFolder.isEmpty() ? media::thumbnailCacheDirectory()
                                                               : services_.thumbnailFolder;
    // The store's memory comes before its file and the file before a frame
    // grab, so a second run over the same clips costs one lookup per clip.
    auto grab = [this, &source, &folder, &cancelled](const core::Clip& clip) {
        if (media::loadCachedThumbnail(clip.id, folder)) return;
        const QString path = thumbnailPath(clip.id);
        try {
            QImage frame = media::extractThumbnailFrame(source, clip.startTime + 2.0, token_);
            if (frame.isNull()) return;
            // Kept at the size the clip cards ask for.
            if (frame.height() > media::kClipThumbnailHeight)
                frame = frame.scaledToHeight(media::kClipThumbnailHeight, Qt::SmoothTransformation);
            QDir().mkpath(folder);
            media::storeThumbnail(frame, clip.id, folder);
            if (QFile::exists(path)) {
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
