/*
 * Gives clips offline titles and later replaces them with generated ones, along three paths:
 * batches of given items, the queued clips of a project, and the clips currently shown. An id
 * waits in the persistent queue until claim() moves it to an in-memory in-flight set. A claim ends
 * with finish(), which drops the id, or putBack(), which queues it again, so each exit after a
 * successful claim has to reach one of them. Generation runs without the lock and can take long,
 * so the paths compare the stored title with the one they started from before writing, and then
 * update the title column alone.
 */
#include "language/offline_title_upgrade_service.h"

#include "core/error.h"
#include "core/transcript_checks.h"
#include "core/with_timeout.h"
#include "language/clip_metadata_generator.h"
#include "language/language_logging.h"
#include "language/offline_title_upgrade_queue.h"
#include "language/title_generation.h"
#include "language/title_quality_gate.h"
#include "language/title_ranking.h"
#include "language/title_slots.h"
#include "language/title_text.h"

#include <QHash>
#include <QSet>

#include <future>
#include <mutex>

namespace vantorel::language {
namespace {

// Guards both the in-flight set and the read-change-write cycle of the stored queue. Without it,
// two threads adding B and C to {A} could both read {A}, and the later write would lose one of
// them. The mutex is not recursive: a method holding it may call the queue functions, which take
// no lock, but not another method that locks.
std::mutex& queueLock() {
    static std::mutex m;
    return m;
}

// Hands out a bare reference, so callers must hold queueLock() for as long as they use it.
QSet<QString>& inFlight() {
    static QSet<QString> s;
    return s;
}

}  // namespace

// Tries three sources in order: the title taken from the transcript, the first of the generated
// candidates, and last the fallback built from project title and transcript.
QString OfflineTitleUpgradeService::offlineTitleFor(const QString& transcript,
                                                    const std::optional<QString>& projectTitle) {
    if (const auto title = ClipMetadataGenerator::offlineTitle(transcript)) return *title;
    const QStringList candidates =
        ClipMetadataGenerator::generateTitleCandidates(transcript, 1, 0, projectTitle);
    if (!candidates.isEmpty()) return candidates.first();
    return safeFallbackTitle(projectTitle, transcript).text;
}

// Replaces only a blank or placeholder title, and only in the clip passed in; nothing here saves
// it to the store. The result tells whether the clip was queued, which happens just when the model
// is unavailable.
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

// Checks and moves the id under one lock, so of two callers racing for a clip only one gets true.
// The in-flight test matters because a clip can be queued again while its title is still being
// generated: its id is then in both sets, and a second claim must fail until the first has ended.
bool OfflineTitleUpgradeService::claim(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    const QString key = canonicalClipIDText(clipID);
    if (!pendingOfflineTitleUpgradeIDs().contains(key) || inFlight().contains(key)) return false;
    inFlight().insert(key);
    removePendingOfflineTitleUpgrade(clipID);
    return true;
}

// Both changes happen under one lock, so no other thread sees the id in neither set and takes the
// clip for done.
void OfflineTitleUpgradeService::putBack(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    inFlight().remove(canonicalClipIDText(clipID));
    addPendingOfflineTitleUpgrade(clipID);
}

// Leaves the stored queue alone. An id queued again during the flight therefore stays there for a
// later pass.
void OfflineTitleUpgradeService::finish(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    inFlight().remove(canonicalClipIDText(clipID));
}

// Takes the id out of the queue but keeps an in-flight mark. A generation already under way
// notices the edit when it compares titles before writing.
void OfflineTitleUpgradeService::removeAfterUserEdit(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    removePendingOfflineTitleUpgrade(clipID);
}

bool OfflineTitleUpgradeService::isInFlight(const QUuid& clipID) {
    std::lock_guard lock(queueLock());
    return inFlight().contains(canonicalClipIDText(clipID));
}

namespace {

QString clipIdText(const QUuid& id) {
    return canonicalClipIDText(id);
}

// Releases a claim: back into the queue when the clip is to be tried again.
void release(const QUuid& clipID, bool retry) {
    if (retry)
        OfflineTitleUpgradeService::putBack(clipID);
    else
        OfflineTitleUpgradeService::finish(clipID);
}

}  // namespace

// Claims the clip, asks the model and filters the answers, without writing to the store. With
// claimed set to true, the claim passes to the caller, who must release it. With false there is
// nothing to release: either the claim was refused or the failure path has already put the clip
// back.
TitleBatchOutcome OfflineTitleUpgradeService::generateTitleOutcome(
    const ClipTitleEnrichmentItem& item, const QString& projectTitle,
    const QStringList& siblingKeys, const LLMService& service, double limitSeconds) {
    TitleBatchOutcome outcome{item.clipId, item.offlineTitle, {}, false};
    if (!claim(item.clipId)) return outcome;
    TitleRequest request;
    request.transcript = item.transcript.trimmed();
    request.projectTitle =
        projectTitle.isEmpty() ? std::nullopt : std::optional<QString>(projectTitle);
    request.style = TitleGenerationStyle::descriptive;
    request.safeFirst = false;
    // Up to eight titles are requested and at most five kept, so three can fall to the filters
    // below without shortening a full result.
    request.limit = 8;
    request.rotation = 0;
    request.siblingTitles = siblingKeys;
    QStringList texts;
    try {
        texts = core::withTimeout(limitSeconds, [&](const core::CancellationToken& token) {
            QStringList modelTexts;
            for (const GeneratedTitle& title : generateTitles(request, service, token))
                if (title.formulaId.startsWith(QLatin1String("llm_"))) modelTexts << title.text;
            // Titles composed offline are no upgrade: writing one (or a generic
            // stand-in) would replace the clip's own offline title and take
            // it out of the queue for good.
            if (modelTexts.isEmpty())
                throw LLMError::inferenceFailed(QStringLiteral("The model gave no titles"));
            return modelTexts;
        });
    } catch (const std::exception& e) {
        qCInfo(lcLanguage).noquote() << "[Titles] Background LLM generation failed for " +
                                            clipIdText(item.clipId) + ": " + core::userMessage(e);
        putBack(item.clipId);
        return outcome;
    }
    // Duplicates are found after cleaning and without regard to case, so "Big News" and "big news"
    // count once and the first spelling stays. Order is kept, which matters because the caller
    // prefers earlier titles. All of them may be rejected, giving a claimed outcome with an empty
    // list.
    QSet<QString> seen;
    for (const QString& text : texts) {
        const QString cleaned = cleanTitleText(text);
        if (cleaned.isEmpty() || seen.contains(cleaned.toLower())) continue;
        if (!passesTitleQualityGate(cleaned, item.transcript)) continue;
        seen.insert(cleaned.toLower());
        outcome.grounded << cleaned;
        if (outcome.grounded.size() == 5) break;
    }
    outcome.claimed = true;
    return outcome;
}

// Works in batches: generate side by side, wait, reload the clips, then write one by one on the
// calling thread. Only items whose id is in the queue get anywhere, since the claim refuses the
// others. Returns the number of titles written.
int OfflineTitleUpgradeService::enrichTitlesInBackground(
    const std::vector<ClipTitleEnrichmentItem>& items, const QString& projectTitle,
    const QUuid& projectId, int concurrency, core::DatabaseService& store,
    const LLMService& service, double limitSeconds) {
    // A step of zero would never advance the loop below.
    concurrency = std::max(1, concurrency);
    QSet<QString> siblingKeys;
    // Keys of the offline titles and of the stored titles, so a new title can be kept apart from
    // both. If the store can't be read, the offline titles alone still serve.
    for (const auto& item : items) siblingKeys.insert(normalizedTitleKey(item.offlineTitle));
    try {
        for (const core::Clip& clip : store.fetchClips(projectId))
            siblingKeys.insert(normalizedTitleKey(clip.title));
    } catch (const std::exception& e) {
        qCInfo(lcLanguage).noquote() << "[Titles] Sibling titles unread: " + core::userMessage(e);
    }
    qCInfo(lcLanguage).noquote() << QStringLiteral(
                                        "[Titles] Background LLM enrichment for %1 clips "
                                        "(concurrency=%2)...")
                                        .arg(items.size())
                                        .arg(concurrency);
    int upgraded = 0;
    for (size_t first = 0; first < items.size(); first += size_t(concurrency)) {
        // Five items with a concurrency of 2 give the ranges 0-2, 2-4 and 4-5, the end excluded.
        const size_t last = std::min(items.size(), first + size_t(concurrency));
        // A copy taken per batch: the tasks read it while siblingKeys stays with this thread, and
        // the next batch sees the titles written by this one.
        const QStringList keys(siblingKeys.begin(), siblingKeys.end());
        // The batch's generations run side by side; their outcomes are
        // handled in the order they finished, once all have.
        std::mutex finishedMutex;
        std::vector<TitleBatchOutcome> finished;
        // Declared after the mutex and the results on purpose of lifetime: a future from
        // std::async waits in its destructor, and these are destroyed first, so no task outlives
        // what it refers to.
        std::vector<std::future<void>> running;
        for (size_t i = first; i < last; ++i)
            running.push_back(std::async(std::launch::async, [&, i] {
                TitleBatchOutcome outcome =
                    generateTitleOutcome(items[i], projectTitle, keys, service, limitSeconds);
                std::lock_guard lock(finishedMutex);
                finished.push_back(std::move(outcome));
            }));
        // From here on no task of this batch runs, so the results are read without the mutex.
        for (auto& f : running) f.wait();

        std::vector<core::Clip> clips;
        try {
            // Read after the generation, not before it, so that renames and deletions made
            // meanwhile show up in the checks below. If the read fails, the claimed clips go back
            // to the queue and the next batch still runs.
            clips = store.fetchClips(projectId);
        } catch (const std::exception& e) {
            qCInfo(lcLanguage).noquote()
                << "[Titles] Clips unread after a batch: " + core::userMessage(e);
            for (const auto& outcome : finished)
                if (outcome.claimed) release(outcome.clipId, true);
            continue;
        }
        QHash<QUuid, core::Clip> byId;
        for (const core::Clip& clip : clips) byId.insert(clip.id, clip);
        for (const TitleBatchOutcome& outcome : finished) {
            if (!outcome.claimed) continue;
            if (outcome.grounded.isEmpty()) {
                release(outcome.clipId, true);
                continue;
            }
            // Takes the first title whose key is still free, or the very first when all are taken.
            // Say two clips both offer [A, B] and neither is in use: the first gets A, whose key
            // is then added, and the second gets B.
            QString chosen = outcome.grounded.first();
            for (const QString& title : outcome.grounded)
                if (!siblingKeys.contains(normalizedTitleKey(title))) {
                    chosen = title;
                    break;
                }
            const auto it = byId.find(outcome.clipId);
            // The clip was deleted meanwhile, so its claim ends without a retry.
            if (it == byId.end()) {
                release(outcome.clipId, false);
                continue;
            }
            if (it->title != outcome.offlineTitle) {
                qCInfo(lcLanguage).noquote()
                    << "[Titles] Skipping enrichment for " + clipIdText(outcome.clipId) +
                           QString::fromUtf8(" — title no longer offline placeholder");
                release(outcome.clipId, false);
                continue;
            }
            // The clip's own offline title is among the sibling keys, so this is reached only when
            // no offered title was free and the first one equals the current title. There is
            // nothing to write, and the clip leaves the queue.
            if (chosen == it->title) {
                siblingKeys.insert(normalizedTitleKey(chosen));
                release(outcome.clipId, false);
                continue;
            }
            core::Clip updated = *it;
            updated.title = chosen;
            try {
                store.updateClipColumns(updated, {core::Clip::Column::title});
            } catch (const std::exception& e) {
                qCInfo(lcLanguage).noquote() << "[Titles] Background title persist failed for " +
                                                    clipIdText(outcome.clipId) + ": " +
                                                    core::userMessage(e);
                // The title was good but not saved, so the clip is queued for another attempt.
                release(outcome.clipId, true);
                continue;
            }
            // Copied before the assignment below overwrites it, for the log line.
            const QString old = it->title;
            *it = updated;
            siblingKeys.insert(normalizedTitleKey(chosen));
            release(outcome.clipId, false);
            qCInfo(lcLanguage).noquote() << QString::fromUtf8("[Titles] Background upgraded \"") +
                                                old + QString::fromUtf8("\" → \"") + chosen +
                                                QLatin1Char('"');
            ++upgraded;
        }
    }
    return upgraded;
}

QString OfflineTitleUpgradeService::clipTranscript(
    const core::Clip& clip, const std::vector<core::TranscriptSegment>& segments) {
    return core::TranscriptChecks::rangeText(segments, clip.startTime, clip.endTime);
}

// Handles the clips of one project in turn and returns how many titles it wrote. An unavailable
// model ends it before any claim, leaving the queue as it was. Errors from the loads ahead of the
// loop go to the caller, whereas an error on a single clip is caught inside the loop and the next
// clip follows.
int OfflineTitleUpgradeService::upgradeProject(const QUuid& projectID, core::DatabaseService& store,
                                               const LLMService& service,
                                               const core::CancellationToken& token) {
    if (!service.isAvailable()) return 0;
    const std::vector<core::Clip> clips = store.fetchClips(projectID);
    const auto project = store.fetchProject(projectID);
    const std::optional<QString> projectTitle =
        project ? std::optional<QString>(project->title) : std::nullopt;
    // A project without a transcript gets an empty segment list, and its clips can then fall back
    // on their hook text.
    const std::vector<core::TranscriptSegment> segments =
        store.loadLatestTranscript(projectID).value_or(core::TranscriptSegments{});
    int changed = 0;
    // Titles as they stand, including the ones this pass writes, so two clips
    // of one project do not end up with the same new title.
    QHash<QUuid, QString> currentTitles;
    for (const core::Clip& clip : clips) currentTitles.insert(clip.id, clip.title);
    for (const core::Clip& clip : clips) {
        // Checked before the claim, so a cancellation noticed here has nothing to put back.
        token.throwIfCancelled();
        // Only a queued clip is upgraded, and only by the one who claimed it.
        const bool claimed = claim(clip.id);
        if (!claimed) continue;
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
            // An identical title is neither written nor counted, but the clip still leaves the
            // queue.
            if (updated.title != clip.title) {
                // The clip was loaded when the pass began, so its other columns may be out of date
                // and must not be written.
                store.updateClipColumns(updated, {core::Clip::Column::title});
                currentTitles.insert(clip.id, updated.title);
                ++changed;
            }
            if (claimed) finish(clip.id);
        } catch (const core::CancelledError&) {
            // The claim has to be returned before the exception leaves, or the id would stay in
            // flight and later claims would fail.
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

namespace {

// The first generated title for the request; empty when there is none.
QString firstTitle(const TitleRequest& request, const LLMService& service,
                   const core::CancellationToken& token) {
    // Cancellation passes through, while other errors are logged and turned into an empty title.
    // The caller thus handles "failed" and "nothing offered" in one place. Titles are accepted
    // whatever their formula id.
    try {
        const auto titles = generateTitles(request, service, token);
        return titles.isEmpty() ? QString() : titles.first().text;
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        qCInfo(lcLanguage).noquote() << "[Titles] No title: " + core::userMessage(e);
        return QString();
    }
}

}  // namespace

// Serves two kinds of clip: queued ones, which must be claimed and are considered only while the
// model is available, and placeholder titles, which are worked on without a claim even when it is
// not. Returns the titles that reached the store, in the order written.
std::vector<UpgradedTitle> OfflineTitleUpgradeService::upgradeShownTitles(
    const std::vector<ShownClipTitle>& clips, const QString& projectTitle,
    core::DatabaseService& store, const LLMService& service, const core::CancellationToken& token) {
    // Read once, so the whole pass follows one answer even if the model comes or goes midway.
    const bool available = service.isAvailable();
    // Every shown clip's title as it stands, including the ones this pass
    // writes: a clip's siblings are the other clips' titles.
    QHash<QUuid, QString> currentTitles;
    std::vector<const ShownClipTitle*> candidates;
    const QSet<QString> queued = pendingOfflineTitleUpgradeIDs();
    for (const ShownClipTitle& shown : clips) {
        currentTitles.insert(shown.clip.id, shown.clip.title);
        const bool placeholder = isOfflinePlaceholderTitle(shown.clip.title);
        const bool isQueued = available && queued.contains(canonicalClipIDText(shown.clip.id));
        if (placeholder || isQueued) candidates.push_back(&shown);
    }
    std::vector<UpgradedTitle> written;
    for (const ShownClipTitle* candidate : candidates) {
        const core::Clip& found = candidate->clip;
        bool claimed = false;
        // The queue is read again because generating the earlier titles took time and another pass
        // may have claimed this clip since the first look. A clip no longer queued goes on only if
        // its title is a placeholder.
        if (available && pendingOfflineTitleUpgradeIDs().contains(canonicalClipIDText(found.id))) {
            claimed = claim(found.id);
            if (!claimed) continue;
        } else if (!isOfflinePlaceholderTitle(found.title)) {
            continue;
        }
        TitleRequest request;
        request.transcript = candidate->transcript;
        request.projectTitle = projectTitle;
        request.style = TitleGenerationStyle::viral;
        request.safeFirst = false;
        request.limit = 5;
        request.rotation = 0;
        // Looks titles up in currentTitles, not in the list passed in, which still holds the
        // titles from before this pass.
        for (const ShownClipTitle& shown : clips)
            if (shown.clip.id != found.id)
                request.siblingTitles << currentTitles.value(shown.clip.id);
        QString newTitle;
        try {
            newTitle = firstTitle(request, service, token);
        } catch (const core::CancelledError&) {
            if (claimed) putBack(found.id);
            throw;
        }
        // No title means no change: a claimed clip returns to the queue, an unclaimed one is
        // simply passed over.
        if (newTitle.isEmpty()) {
            if (claimed) putBack(found.id);
            continue;
        }
        std::optional<core::Clip> stored;
        try {
            stored = store.fetchClip(found.id);
        } catch (const std::exception& e) {
            qCInfo(lcLanguage).noquote() << "[Titles] Title not stored: " + core::userMessage(e);
            if (claimed) putBack(found.id);
            continue;
        }
        const QString current = stored ? stored->title : found.title;
        if (current != found.title) {
            // Somebody retitled the clip meanwhile; theirs stands.
            if (claimed) finish(found.id);
            continue;
        }
        if (newTitle == current) {
            // An unclaimed clip has no in-flight mark to clear, but its id may still be queued, as
            // when the model is unavailable, so it is removed from the queue directly.
            if (claimed)
                finish(found.id);
            else
                removeAfterUserEdit(found.id);
            continue;
        }
        core::Clip updated = found;
        updated.title = newTitle;
        try {
            // Only the title: other columns may have been saved since the clip loaded.
            store.updateClipColumns(updated, {core::Clip::Column::title});
        } catch (const std::exception& e) {
            qCInfo(lcLanguage).noquote() << "[Titles] Title not stored: " + core::userMessage(e);
            if (claimed) putBack(found.id);
            continue;
        }
        written.push_back({found.id, newTitle});
        // Makes the new title a sibling for the clips still to come.
        currentTitles.insert(found.id, newTitle);
        if (claimed)
            finish(found.id);
        else
            removeAfterUserEdit(found.id);
        qCInfo(lcLanguage).noquote()
            << QStringLiteral("[Titles] Grid upgraded \"%1\" → \"%2\" (llm=%3)")
                   .arg(found.title, newTitle,
                        available ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return written;
}

int OfflineTitleUpgradeService::upgradeAllProjects(core::DatabaseService& store,
                                                   const LLMService& service,
                                                   const core::CancellationToken& token) {
    int changed = 0;
    // Cancellation is tested per clip inside upgradeProject, and the exception ends the loop here
    // as well. If the model goes away midway, the remaining projects return 0 at once and their
    // clips stay queued.
    for (const core::Project& project : store.fetchAllProjects())
        changed += upgradeProject(project.id, store, service, token);
    return changed;
}

}  // namespace vantorel::language
