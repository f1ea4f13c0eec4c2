#include "language/offline_title_upgrade_service.h"

#include "language/clip_metadata_generator.h"
#include "language/language_logging.h"
#include "language/offline_title_upgrade_queue.h"
#include "language/title_generation.h"
#include "language/title_ranking.h"

#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <mutex>

namespace vantorel::language {
namespace {

std::mutex& queueLock() {
    static std::mutex m;
    return m;
}

QSet<QString>& inFlight() {
    static QSet<QString> s;
    return s;
}

}  // namespace

QString OfflineTitleUpgradeService::offlineTitleFor(const QString& transcript,
                                                    const std::optional<QString>& projectTitle) {
    if (const auto title = ClipMetadataGenerator::offlineTitle(transcript)) return *title;
    const QStringList candidates =
        ClipMetadataGenerator::generateTitleCandidates(transcript, 1, 0, projectTitle);
    if (!candidates.isEmpty()) return candidates.first();
    return safeFallbackTitle(projectTitle, transcript).text;
}

bool OfflineTitleUpgradeService::titleClipOffline(core::Clip& clip, const QString& transcript,
                                                  const std::optional<QString>& projectTitle,
                                                  bool modelAvailable) {
    if (clip.title.trimmed().isEmpty() || isOfflinePlaceholderTitle(clip.title))
        clip.title = offlineTitleFor(transcript, projectTitle);
    if (modelAvailable) return false;
    std::lock_guard lock(queueLock());
    addPendingOfflineTitleUpgrade(clip.id);
    return true;
}

void OfflineTitleUpgradeService::markPending(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    addPendingOfflineTitleUpgrade(clipID);
}

bool OfflineTitleUpgradeService::claim(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    const QString key = canonicalClipIDText(clipID);
    if (!pendingOfflineTitleUpgradeIDs().contains(key) || inFlight().contains(key)) return false;
    inFlight().insert(key);
    removePendingOfflineTitleUpgrade(clipID);
    return true;
}

void OfflineTitleUpgradeService::putBack(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    inFlight().remove(canonicalClipIDText(clipID));
    addPendingOfflineTitleUpgrade(clipID);
}

void OfflineTitleUpgradeService::finish(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    inFlight().remove(canonicalClipIDText(clipID));
}

void OfflineTitleUpgradeService::removeAfterUserEdit(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    removePendingOfflineTitleUpgrade(clipID);
}

bool OfflineTitleUpgradeService::isInFlight(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    return inFlight().contains(canonicalClipIDText(clipID));
}

QString OfflineTitleUpgradeService::clipTranscript(
    const core::Clip& clip, const std::vector<core::TranscriptSegment>& segments) {
    QStringList parts;
    for (const auto& s : segments)
        if (s.endTime > clip.startTime && s.startTime < clip.endTime) parts << s.text.trimmed();
    return parts.join(QLatin1Char(' ')).trimmed();
}

int OfflineTitleUpgradeService::upgradeProject(const QUuid& projectID, core::DatabaseService& store,
                                               const LLMService& service,
                                               const core::CancellationToken& token) {
    if (!service.isAvailable()) return 0;
    const std::vector<core::Clip> clips = store.fetchClips(projectID);
    {
        // Ids of clips deleted since they were queued would never be claimed.
        std::lock_guard lock(queueLock());
        prunePendingOfflineTitleUpgrades(
            [&store](const QUuid& id) { return store.fetchClip(id).has_value(); });
    }
    const auto project = store.fetchProject(projectID);
    const std::optional<QString> projectTitle =
        project ? std::optional<QString>(project->title) : std::nullopt;
    const std::vector<core::TranscriptSegment> segments =
        store.loadLatestTranscript(projectID).value_or(core::TranscriptSegments{});
    int changed = 0;
    // Titles as they stand, including the ones this pass writes, so two clips
    // of one project do not end up with the same new title.
    QHash<QUuid, QString> currentTitles;
    for (const core::Clip& clip : clips) currentTitles.insert(clip.id, clip.title);
    for (const core::Clip& clip : clips) {
        token.throwIfCancelled();
        const bool claimed = claim(clip.id);
        if (!claimed && !isOfflinePlaceholderTitle(clip.title)) continue;
        if (!claimed && isInFlight(clip.id)) continue;
        QStringList siblings;
        for (auto it = currentTitles.cbegin(); it != currentTitles.cend(); ++it)
            if (it.key() != clip.id) siblings << it.value();
        TitleRequest request;
        request.transcript = clipTranscript(clip, segments);
        if (request.transcript.isEmpty()) request.transcript = clip.hookText;
        request.projectTitle = projectTitle;
        request.style = TitleGenerationStyle::viral;
        request.limit = 5;
        request.siblingTitles = siblings;
        try {
            const auto titles = generateTitles(request, service, token);
            // Only a model title upgrades; when the model gave nothing usable the
            // clip keeps its offline title and waits for the next pass.
            if (!titles.first().formulaId.startsWith(QLatin1String("llm_"))) {
                if (claimed) putBack(clip.id);
                continue;
            }
            // The user may have renamed or deleted the clip while its title
            // was being written: their title stays and the clip leaves the queue.
            const std::optional<core::Clip> stored = store.fetchClip(clip.id);
            if (!stored || stored->title != clip.title) {
                if (stored)
                    qCInfo(lcLanguage).noquote()
                        << "[Titles] Skipping enrichment for " +
                               clip.id.toString(QUuid::WithoutBraces) +
                               QString::fromUtf8(" — title no longer offline placeholder");
                if (claimed) finish(clip.id);
                continue;
            }
            core::Clip updated = clip;
            updated.title = titles.first().text;
            if (updated.title != clip.title) {
                store.updateClipColumns(updated, {core::Clip::Column::title});
                currentTitles.insert(clip.id, updated.title);
                ++changed;
            }
            if (claimed) finish(clip.id);
        } catch (const core::CancelledError&) {
            if (claimed) putBack(clip.id);
            throw;
        } catch (const std::exception& e) {
            qCWarning(lcLanguage).noquote()
                << "[TitleUpgrade] upgrade failed, clip stays queued: " + core::userMessage(e);
            if (claimed) putBack(clip.id);
        }
    }
    return changed;
}

int OfflineTitleUpgradeService::upgradeAllProjects(core::DatabaseService& store,
                                                   const LLMService& service,
                                                   const core::CancellationToken& token) {
    int changed = 0;
    for (const core::Project& project : store.fetchAllProjects())
        changed += upgradeProject(project.id, store, service, token);
    return changed;
}

QMetaObject::Connection OfflineTitleUpgradeService::upgradeWhenModelAppears(
    QObject* context, core::DatabaseService& store, LLMService& service,
    std::function<void(int)> done) {
    return QObject::connect(
        &service.backend(), &platform::LanguageModelBackend::availabilityChanged, context,
        [&store, &service, done](bool available) {
            if (!available) return;
            QThreadPool::globalInstance()->start([&store, &service, done] {
                int changed = 0;
                try {
                    changed = upgradeAllProjects(store, service, core::CancellationToken::none());
                } catch (const std::exception& e) {
                    qCWarning(lcLanguage).noquote()
                        << "[TitleUpgrade] upgrade pass stopped: " + core::userMessage(e);
                }
                if (done) done(changed);
            });
        });
}

}  // namespace vantorel::language
