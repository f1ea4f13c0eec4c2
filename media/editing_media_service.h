#pragma once

#include "core/cancellation.h"
#include "core/error.h"
#include "core/progress.h"
#include "core/project.h"
#include "media/media_transcodes.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <mutex>

// A project's two derived media files, with their state on the project row:
// the constant-frame-rate master (made once at import) and the editing proxy
// (made after analysis and when the editor opens a clip).
namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::media {

// Errors of the proxy preparation; the message is the text the user sees.
class ProxyError : public core::Error {
public:
    enum class Kind { proxyGenerationFailed, fileAttributesFailed, invalidSourceURL };

    static ProxyError proxyGenerationFailed(const QString& message);
    static ProxyError fileAttributesFailed();
    static ProxyError invalidSourceURL();

    Kind kind() const { return kind_; }

private:
    ProxyError(Kind kind, const QString& message) : core::Error(message), kind_(kind) {}
    Kind kind_;
};

// Announces media events to the screens. Signals are emitted from worker
// threads; receivers on the GUI thread get them queued.
class EditingMediaNotifier : public QObject {
    Q_OBJECT
public:
    static EditingMediaNotifier& shared();

signals:
    // "editingMediaProxyReadyNotification": the project's proxy is ready (id as UUID text).
    void editingMediaProxyReady(const QString& projectId);
    // "clipEditorPlaybackRateChanged": the clip editor started or paused playback.
    void clipEditorPlaybackRateChanged();
};

// Keeps two proxy encodes of one project from running at once in this process.
class ProxyGenerationCoordinator {
public:
    static ProxyGenerationCoordinator& shared();
    // False when the project's encode is already under way; otherwise marks it.
    bool tryBeginGeneration(const QUuid& projectId);
    void endGeneration(const QUuid& projectId);

private:
    std::mutex mutex_;
    QSet<QUuid> inFlightGenerations_;
};

namespace EditingMediaService {

// "v2_{size}_{modification time in seconds}", the time in its shortest
// round-trip form with at least one decimal ("v2_512_100.25", "v2_512_100.0").
// Throws ProxyError::fileAttributesFailed when the file cannot be read.
QString sourceFingerprint(const QString& path);

// The proxies folder ("proxies/v3" in the data folder), created on each call.
QString proxiesDirectory();
// A project's proxy file: "{UUID}.mp4" in the proxies folder.
QString proxyPath(const QUuid& projectId);

// True when the project's proxy is ready, its file exists and was made from
// the file at `sourcePath` as it is now.
bool isProxyUsable(const core::Project& project, const QString& sourcePath);

// Removes the project's proxy file; failures ignored; the row is not touched.
void deleteProxy(const QUuid& projectId);

// Prepares the master and returns the project with its master fields set
// ("ready" or "failed"); reuses a ready master of an unchanged source. Never
// writes the database (the caller saves the record) and fails only when
// cancelled (core::CancelledError).
// `progress` hears the encode's rising fractions on the working thread.
core::Project prepareCFRMaster(
    const core::Project& project, const QString& sourcePath,
    const core::CancellationToken& token = core::CancellationToken::none(),
    const core::ProgressCallback& progress = {});

// A master still to be copied from a project's source: its video and sound
// streams copied as they are, which needs no encoder.
struct CFRMasterCopy {
    QString sourcePath;
    QString sourceFingerprint;
    CFRMasterPlan plan;
};

// The first step of a master's preparation: the record to save now and, for
// a source whose master is a copy of its streams, the copy still to run.
struct CFRMasterStart {
    core::Project project;
    std::optional<CFRMasterCopy> copy;
};

// prepareCFRMaster, except that a master copied from the source is not made
// here: the project comes back without a master ("none"), with the copy for
// runCFRMasterCopy, which may run beside the analysis since it takes no
// processor the analysis needs. An encoded master is made here, holding the
// hardware slot, as prepareCFRMaster makes it. Fails only when cancelled.
CFRMasterStart startCFRMaster(
    const core::Project& project, const QString& sourcePath,
    const core::CancellationToken& token = core::CancellationToken::none(),
    const core::ProgressCallback& progress = {});

// Makes the master `copy` describes and records it on the project's row in
// `store`, writing only the master's columns so that whatever was saved
// meanwhile stays: "ready" with its path, rate and fingerprint once the file
// is whole, "failed" when the copy fails (the project goes on with its
// source, as one without a master). A project deleted meanwhile gets no
// master and its file goes. Cancelled, it leaves no file and the row as it
// was, and throws core::CancelledError. Returns the master's fields as
// recorded, in a copy of `project`. While another making of the same
// project's master is under way it returns `project` at once.
core::Project runCFRMasterCopy(
    const core::Project& project, const CFRMasterCopy& copy, core::DatabaseService& store,
    const core::CancellationToken& token = core::CancellationToken::none());

// Whether the project's master copy was begun and never finished (the copy
// stopped with the window, or the run killed): a project is saved "none" with
// its source's fingerprint while its copy is still to run, and the copy's end
// records "ready" or "failed".
bool masterCopyUnfinished(const core::Project& project);

// Makes again the master of a project whose copy was begun and never
// finished, from its source as the project opens it, and records it on its
// row as runCFRMasterCopy does. A source that changed since the copy was
// begun is left alone: what was analyzed is gone, and the video is refused
// where it is read. Returns the project with its master fields as recorded;
// unchanged when there was nothing to make or the master is being made
// already. Throws core::CancelledError.
core::Project resumeCFRMaster(
    const core::Project& project, core::DatabaseService& store,
    const core::CancellationToken& token = core::CancellationToken::none());

// Makes again the masters whose copies were begun and never finished: at
// start-up, each such project in the store gets resumeCFRMaster in turn.
// Returns how many were recorded "ready".
int remakeInterruptedMasters(
    const core::CancellationToken& token = core::CancellationToken::none());

// Makes the project's proxy unless a usable one exists, recording
// "generating", then "ready" or "failed" on the project row. Returns quietly
// when the database is closed or the row is gone, and when another encode of
// the same project is under way. Throws core::SourceChangedError when the
// project's video changed since it was analyzed, ProxyError (invalidSourceURL,
// fileAttributesFailed, proxyGenerationFailed), core::DatabaseError when the
// failure cannot be recorded, core::CancelledError when cancelled.
void prepareEditingProxy(const core::Project& project,
                         const core::CancellationToken& token = core::CancellationToken::none());

// Makes again the proxies that a killed run left "generating": at start-up,
// when no encode of this data folder can be running, each such project in
// the store gets prepareEditingProxy in turn. Returns how many ran to their
// end; failures are logged and recorded on their rows as any encode's are.
int remakeInterruptedProxies(
    const core::CancellationToken& token = core::CancellationToken::none());

}  // namespace EditingMediaService

}  // namespace vantorel::media
