#pragma once

#include "core/cancellation.h"
#include "core/clip.h"
#include "core/database_service.h"
#include "language/llm_service.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

// Offline titles for freshly saved clips, and their later upgrade to model
// titles. The queue itself lives in the user defaults (see
// offline_title_upgrade_queue.h); claims and put-backs run under one
// process-wide lock with the set of clips whose upgrade is in flight.
namespace vantorel::language {

// A clip an analysis run just saved, as its background title enrichment
// needs it.
struct ClipTitleEnrichmentItem {
    QUuid clipId;
    QString hookText;  // the scorer's hook
    core::ClipCategory category = core::ClipCategory::insight;
    QString transcript;
    QString offlineTitle;  // the title the clip was saved with
};

// What one clip's title generation gave.
struct TitleBatchOutcome {
    QUuid clipId;
    QString offlineTitle;
    QStringList grounded;  // up to 5 cleaned titles that passed the quality gate
    bool claimed = false;  // this generation holds the clip's claim
};

// A clip a screen shows, with the words of its range, for a title pass.
struct ShownClipTitle {
    core::Clip clip;
    QString transcript;
};

// A title a pass wrote.
struct UpgradedTitle {
    QUuid clipId;
    QString title;
};

class OfflineTitleUpgradeService {
public:
    static constexpr int kEnrichmentConcurrency = 3;
    static constexpr double kEnrichmentLimitSeconds = 25.0;

    // A sensible title from the clip's own words, available at once: the
    // offline title, else the best formula or transcript title, else the safe
    // fallback.
    static QString offlineTitleFor(const QString& transcript,
                                   const std::optional<QString>& projectTitle);

    // Gives a clip about to be saved its offline title and, when the model is
    // not available, queues it for the upgrade. Returns whether it was queued.
    static bool titleClipOffline(core::Clip& clip, const QString& transcript,
                                 const std::optional<QString>& projectTitle, bool modelAvailable);

    // Queues a clip that is about to be saved for its title upgrade.
    static void markPending(const QUuid& clipID);
    // Takes a queued clip out of the queue for an upgrade; false when it is not
    // queued or already in flight.
    static bool claim(const QUuid& clipID);
    // After a failed upgrade: back into the queue.
    static void putBack(const QUuid& clipID);
    // After a finished upgrade.
    static void finish(const QUuid& clipID);
    // The user saved a title of their own: never upgrade it.
    static void removeAfterUserEdit(const QUuid& clipID);
    static bool isInFlight(const QUuid& clipID);

    // Upgrades the queued clips of a project with model titles, each after
    // claiming it, writing only the title column. Does nothing
    // when the model is unavailable. Queued ids of deleted clips stay queued
    // and are never claimed.
    // Returns the number of clips whose title changed.
    static int upgradeProject(const QUuid& projectID, core::DatabaseService& store,
                              const LLMService& service, const core::CancellationToken& token);

    // Upgrades every project's queued clips (see upgradeProject), for
    // OfflineTitleUpgradeRunner. The application starts no such runner: the
    // queued clips of the open project's grid are upgraded by the grid's own
    // title pass (upgradeShownTitles) when it loads its clips and whenever the
    // model becomes available.
    static int upgradeAllProjects(core::DatabaseService& store, const LLMService& service,
                                  const core::CancellationToken& token);

    // Claims the item's clip and asks the model for its titles within
    // `limitSeconds`, keeping the grounded ones. Not claimed: nothing asked.
    // A failure (no model title, an error, the limit) is logged and puts the
    // clip back in the queue. A claimed outcome's claim stays held.
    static TitleBatchOutcome generateTitleOutcome(const ClipTitleEnrichmentItem& item,
                                                  const QString& projectTitle,
                                                  const QStringList& siblingKeys,
                                                  const LLMService& service,
                                                  double limitSeconds = kEnrichmentLimitSeconds);

    // Gives the clips an analysis run just saved their model titles, up to
    // `concurrency` generations at a time, batch after batch; a title is
    // written only while the clip still carries its offline title and differs
    // from its siblings' where the model allows. Every claim is released;
    // failed clips go back into the queue. Returns the number of titles written.
    static int enrichTitlesInBackground(const std::vector<ClipTitleEnrichmentItem>& items,
                                        const QString& projectTitle, const QUuid& projectId,
                                        int concurrency, core::DatabaseService& store,
                                        const LLMService& service,
                                        double limitSeconds = kEnrichmentLimitSeconds);

    // The title pass of a screen showing a project's clips, one clip after
    // another: a clip still named by an offline placeholder gets a generated
    // title (rule titles without the model), and when the model is available
    // a queued clip gets its model title after claiming it. New titles avoid
    // the words of the others. Only the title column is written, and only
    // while the stored title is still the one the pass started from (a title
    // somebody saved meanwhile stands). Returns the titles written, in order.
    // Throws core::CancelledError when `token` is cancelled (a claim is put
    // back first).
    static std::vector<UpgradedTitle> upgradeShownTitles(const std::vector<ShownClipTitle>& clips,
                                                         const QString& projectTitle,
                                                         core::DatabaseService& store,
                                                         const LLMService& service,
                                                         const core::CancellationToken& token);

    // The words of a clip's range, from the project's cached transcript.
    static QString clipTranscript(const core::Clip& clip,
                                  const std::vector<core::TranscriptSegment>& segments);
};

}  // namespace vantorel::language
