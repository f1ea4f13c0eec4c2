/*
 * Keeps a project's CFR master and editing proxy in step with its source video, with the state of
 * both on the project's database row. A master request first looks for a reason to make nothing,
 * then plans, then either makes the file on the hardware slot or hands back a copy to run later. A
 * proxy request marks the row, encodes, reads the row afresh and marks it again. Source
 * fingerprints tie a made file to the source it came from. Two process-wide sets of project ids,
 * one for masters and one for proxies, turn away a second making of the same file while the first
 * runs.
 */
#include "media/editing_media_service.h"

#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/hardware_resource_coordinator.h"
#include "core/lower_priority.h"
#include "core/source_video_access.h"
#include "media/media_logging.h"
#include "media/media_transcodes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantorel::media {

// The prefix belongs to the thrown error alone; recordFailure stores the bare text. For the text
// "disk full" the row reads "disk full" and the error reads "Proxy generation failed: disk full".
ProxyError ProxyError::proxyGenerationFailed(const QString& message) {
    return {Kind::proxyGenerationFailed, QStringLiteral("Proxy generation failed: ") + message};
}

ProxyError ProxyError::fileAttributesFailed() {
    return {Kind::fileAttributesFailed, QStringLiteral("Could not read source file attributes.")};
}

ProxyError ProxyError::invalidSourceURL() {
    return {Kind::invalidSourceURL, QStringLiteral("Source URL is invalid or inaccessible.")};
}

EditingMediaNotifier& EditingMediaNotifier::shared() {
    static EditingMediaNotifier instance;
    return instance;
}

ProxyGenerationCoordinator& ProxyGenerationCoordinator::shared() {
    static ProxyGenerationCoordinator instance;
    return instance;
}

// Look-up and insert share one lock, so of two threads asking for the same id at once just one
// gets true. Whoever gets true owes an endGeneration, or later requests for that project are
// turned away until the process ends; GenerationScope sees to it.
bool ProxyGenerationCoordinator::tryBeginGeneration(const QUuid& projectId) {
    std::lock_guard lock(mutex_);
    if (inFlightGenerations_.contains(projectId)) return false;
    inFlightGenerations_.insert(projectId);
    return true;
}

void ProxyGenerationCoordinator::endGeneration(const QUuid& projectId) {
    std::lock_guard lock(mutex_);
    inFlightGenerations_.remove(projectId);
}

namespace EditingMediaService {

namespace {

// Upper case without braces, 36 characters. The proxy's file name and the ready signal both use
// this form, so changing it changes the path deleteProxy looks for and the id receivers get.
QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Gives nothing in three cases that callers treat alike: the database is closed, the project has
// no row, or its row can't be read.
std::optional<core::Project> readRow(const QUuid& id) {
    auto& db = core::DatabaseService::shared();
    if (!db.isOpen()) return std::nullopt;
    try {
        return db.fetchProject(id);
    } catch (const core::DatabaseError&) {
        return std::nullopt;  // an unreadable row is left as it is
    }
}

// Ends the project's entry in the coordinator on every way out.
class GenerationScope {
public:
    explicit GenerationScope(const QUuid& id) : id_(id) {}
    ~GenerationScope() { ProxyGenerationCoordinator::shared().endGeneration(id_); }
    GenerationScope(const GenerationScope&) = delete;
    GenerationScope& operator=(const GenerationScope&) = delete;

private:
    QUuid id_;
};

// Ends in a throw whenever the row can be read: ProxyError once the failure is saved, or the
// update's own DatabaseError if it can't be. It returns normally only when readRow gives nothing,
// which is why callers put a return after it.
void recordFailure(const QUuid& id, const QString& message) {
    auto row = readRow(id);
    if (!row) return;
    row->editingMediaStatus = QStringLiteral("failed");
    row->editingMediaError = message;
    // Type and path are cleared because the file they described was removed before the encode
    // began.
    row->editingMediaType.reset();
    row->editingMediaURL.reset();
    core::DatabaseService::shared().updateProjectEditingMedia(*row);
    throw ProxyError::proxyGenerationFailed(message);
}

}  // namespace

QString sourceFingerprint(const QString& path) {
    if (auto fingerprint = core::fileFingerprint(path)) return *fingerprint;
    throw ProxyError::fileAttributesFailed();
}

QString proxiesDirectory() {
    const QString dir = core::AppPaths::proxiesDir();
    QDir().mkpath(dir);
    return dir;
}

// Asking for the path also creates the folder, through proxiesDirectory; deleteProxy has this side
// effect too.
QString proxyPath(const QUuid& projectId) {
    return QDir(proxiesDirectory()).filePath(idText(projectId) + QStringLiteral(".mp4"));
}

// The checks run from cheap to costly: status text, file on disk, then the source's fingerprint. A
// row without a fingerprint counts as unusable, and so does a source that can't be read, which
// becomes false here and not an error.
bool isProxyUsable(const core::Project& project, const QString& sourcePath) {
    if (project.editingMediaStatus != QLatin1String("ready")) return false;
    if (!project.editingMediaURL || !QFileInfo::exists(*project.editingMediaURL)) return false;
    try {
        const QString fingerprint = sourceFingerprint(sourcePath);
        return project.editingMediaSourceFingerprint &&
               *project.editingMediaSourceFingerprint == fingerprint;
    } catch (const ProxyError&) {
        return false;
    }
}

// If the row still says "ready" afterwards, isProxyUsable answers false all the same, since it
// also asks for the file.
void deleteProxy(const QUuid& projectId) {
    QFile::remove(proxyPath(projectId));
}

namespace {

// The checks before a master is made: the source there, its fingerprint
// read, a ready master of the same source reused. Returns the finished
// record when there is nothing to make; else sets `fingerprint`.
std::optional<core::Project> masterWithoutWork(const core::Project& project,
                                               const QString& sourcePath, QString& fingerprint) {
    // Both failures below come back as a finished record, not as nothing, so the callers stop
    // there and don't plan a master for a file that can't be read. Only the status changes on that
    // record; its other master fields stay as they came.
    core::Project result = project;
    if (!QFileInfo::exists(sourcePath)) {
        qCWarning(lcCFR).noquote()
            << "[CFR] Source missing — skipping normalization: " + sourcePath;
        result.cfrMasterStatus = QStringLiteral("failed");
        return result;
    }
    try {
        fingerprint = sourceFingerprint(sourcePath);
    } catch (const ProxyError& error) {
        qCWarning(lcCFR).noquote() << "[CFR] Fingerprint failed: " + error.userMessage();
        result.cfrMasterStatus = QStringLiteral("failed");
        return result;
    }
    // An empty optional is unequal to any string, so a project without a fingerprint is not
    // reused. A source touched since, say from "v2_512_100.0" to "v2_512_100.25", gets a new
    // master, and a "failed" project is tried again.
    if (project.cfrMasterStatus == QLatin1String("ready") &&
        project.cfrMasterSourceFingerprint == fingerprint && project.cfrMasterURL &&
        QFileInfo::exists(*project.cfrMasterURL)) {
        qCInfo(lcCFR).noquote() << "[CFR] Reusing cached master: " + *project.cfrMasterURL;
        return project;
    }
    return std::nullopt;
}

// How the master got its bytes, as the row records it: only a linked one is
// the user's file, to be held to the source's fingerprint where it is read.
QString madeBy(const CFRMasterResult& master) {
    // Linking wins if more than one flag is set, and encoding is what remains when none is.
    if (master.linkedSource) return QStringLiteral("linking");
    if (master.clonedSource) return QStringLiteral("cloning");
    return master.copiedVideo ? QStringLiteral("copying") : QStringLiteral("encoding");
}

void recordReady(core::Project& project, const CFRMasterResult& master,
                 const QString& fingerprint) {
    project.cfrMasterURL = master.path;
    project.cfrMasterStatus = QStringLiteral("ready");
    project.cfrMasterFrameRate = master.frameRate;
    project.cfrMasterSourceFingerprint = fingerprint;
    project.cfrMasterMadeBy = madeBy(master);
    // The cast drops the fraction in the log line only: a rate of 29.97 is stored whole and logged
    // as "29fps".
    qCInfo(lcCFR).noquote() << QStringLiteral("[CFR] Master ready at %1fps: %2")
                                   .arg(static_cast<int>(master.frameRate))
                                   .arg(QFileInfo(master.path).fileName());
}

void recordFailed(core::Project& project, const core::Error& error, const QString& fingerprint) {
    qCWarning(lcCFR).noquote() << "[CFR] Normalization failed (continuing with raw source): " +
                                      error.userMessage();
    // Path, rate and origin are cleared so that nothing points to a master that wasn't made; the
    // fingerprint stays and tells which state of the source failed. Since "failed" is not "none",
    // masterCopyUnfinished is false and start-up does not try again.
    project.cfrMasterURL.reset();
    project.cfrMasterStatus = QStringLiteral("failed");
    project.cfrMasterFrameRate.reset();
    project.cfrMasterSourceFingerprint = fingerprint;
    project.cfrMasterMadeBy.reset();
}

// Makes the master on the hardware slot and returns the record with its
// master fields set.
core::Project makeOnSlot(const core::Project& project, const QString& sourcePath,
                         const CFRMasterPlan& plan, const QString& fingerprint,
                         const core::CancellationToken& token,
                         const core::ProgressCallback& progress) {
    core::Project result = project;
    try {
        // Declared outside the block so that the hardware slot is given back before the result is
        // recorded. A core::CancelledError is no core::Error: it passes the handler below and
        // reaches the caller, while a failed making becomes a "failed" record.
        CFRMasterResult master;
        {
            core::HardwareSlotGuard slot(core::HardwareResourceCoordinator::shared(), token);
            master = makeCFRMaster(sourcePath, project.duration, plan, progress, slot.token());
        }
        recordReady(result, master, fingerprint);
    } catch (const core::Error& error) {
        recordFailed(result, error, fingerprint);
    }
    return result;
}

}  // namespace

core::Project prepareCFRMaster(const core::Project& project, const QString& sourcePath,
                               const core::CancellationToken& token,
                               const core::ProgressCallback& progress) {
    QString fingerprint;
    if (auto done = masterWithoutWork(project, sourcePath, fingerprint)) return *done;
    // The plan is an argument and so is worked out before makeOnSlot waits for the hardware slot.
    // Whatever route it names is carried out here, copies included.
    return makeOnSlot(project, sourcePath, planCFRMaster(sourcePath, token), fingerprint, token,
                      progress);
}

CFRMasterStart startCFRMaster(const core::Project& project, const QString& sourcePath,
                              const core::CancellationToken& token,
                              const core::ProgressCallback& progress) {
    QString fingerprint;
    // The empty second member tells the caller that no copy is left to run and the record is
    // final.
    if (auto done = masterWithoutWork(project, sourcePath, fingerprint)) return {*done, {}};
    const CFRMasterPlan plan = planCFRMaster(sourcePath, token);
    if (plan.route == MasterRoute::copyVideo) {
        // Saved so, the row says the copy was begun: one that never records
        // its end is made again (resumeCFRMaster).
        core::Project begun = project;
        begun.cfrMasterStatus = QStringLiteral("none");
        // This fingerprint beside "none" is the mark masterCopyUnfinished looks for. The copy
        // carries the same value, so the final record names the source as it was when the copy was
        // begun.
        begun.cfrMasterSourceFingerprint = fingerprint;
        begun.cfrMasterMadeBy.reset();
        return {begun, CFRMasterCopy{sourcePath, fingerprint, plan}};
    }
    return {makeOnSlot(project, sourcePath, plan, fingerprint, token, progress), {}};
}

namespace {

// The projects whose master is being made in this process.
class MastersUnderWay {
public:
    static MastersUnderWay& shared() {
        static MastersUnderWay instance;
        return instance;
    }
    bool begin(const QUuid& id) {
        std::lock_guard lock(mutex_);
        if (ids_.contains(id)) return false;
        ids_.insert(id);
        return true;
    }
    void end(const QUuid& id) {
        std::lock_guard lock(mutex_);
        ids_.remove(id);
    }

private:
    std::mutex mutex_;
    QSet<QUuid> ids_;
};

// Holds a project's id in MastersUnderWay for as long as the object lives. The destructor removes
// the id only if this object put it in; without that test a refused second request would, on
// leaving, free the first one's entry and let a third start beside it.
class MasterUnderWay {
public:
    explicit MasterUnderWay(const QUuid& id)
        : id_(id), held_(MastersUnderWay::shared().begin(id)) {}
    ~MasterUnderWay() {
        if (held_) MastersUnderWay::shared().end(id_);
    }
    MasterUnderWay(const MasterUnderWay&) = delete;
    MasterUnderWay& operator=(const MasterUnderWay&) = delete;
    bool held() const { return held_; }

private:
    QUuid id_;
    bool held_;
};

// Records the master's fields on the row: the file goes when the row is gone.
core::Project recordOnRow(const core::Project& project, const core::Project& made,
                          core::DatabaseService& store) {
    try {
        store.updateProjectCfrMaster(made);  // throws when the row is gone
    } catch (const core::DatabaseError& error) {
        qCWarning(lcCFR).noquote()
            << "[CFR] Master not recorded (" + error.userMessage() + "); its file is removed";
        // The comparison spares a master the project already had: the file goes only if this
        // making produced it. A failed making has no path, so there is nothing to remove.
        // Returning `project` keeps an unrecorded master out of the caller's hands.
        if (made.cfrMasterURL && made.cfrMasterURL != project.cfrMasterURL)
            QFile::remove(*made.cfrMasterURL);
        return project;
    }
    return made;
}

// runCFRMasterCopy's work, once the project's making is held.
core::Project copyAndRecord(const core::Project& project, const CFRMasterCopy& copy,
                            core::DatabaseService& store, const core::CancellationToken& token) {
    core::Project result = project;
    try {
        const CFRMasterResult master = core::atLowerPriority(core::kNicenessOfTheMasterCopy, [&] {
            return makeCFRMaster(copy.sourcePath, project.duration, copy.plan, {}, token);
        });
        recordReady(result, master, copy.sourceFingerprint);
    } catch (const core::Error& error) {
        recordFailed(result, error, copy.sourceFingerprint);
    } catch (const core::CancelledError&) {
        // Rethrown before recordOnRow is reached, so a row saved as startCFRMaster returned it
        // keeps "none" with its fingerprint, and resumeCFRMaster can find it later.
        qCInfo(lcCFR).noquote() << "[CFR] Master copy stopped; the project keeps its source";
        throw;
    }
    return recordOnRow(project, result, store);
}

}  // namespace

core::Project runCFRMasterCopy(const core::Project& project, const CFRMasterCopy& copy,
                               core::DatabaseService& store, const core::CancellationToken& token) {
    // Must stay a named local: it holds the id until the file is made and the row written, whereas
    // an unnamed temporary would let go at the end of this statement.
    const MasterUnderWay underWay(project.id);
    if (!underWay.held()) {
        qCInfo(lcCFR).noquote() << "[CFR] The master of this project is being made already";
        return project;
    }
    return copyAndRecord(project, copy, store, token);
}

// A project that never had a copy begun can be "none" too, so the fingerprint decides. "none" with
// "v2_512_100.0" is unfinished; "none" with no fingerprint or an empty one is not, and neither is
// "failed" with one.
bool masterCopyUnfinished(const core::Project& project) {
    return project.cfrMasterStatus == QLatin1String("none") && project.cfrMasterSourceFingerprint &&
           !project.cfrMasterSourceFingerprint->isEmpty();
}

core::Project resumeCFRMaster(const core::Project& project, core::DatabaseService& store,
                              const core::CancellationToken& token) {
    if (!masterCopyUnfinished(project)) return project;
    // Held before the row is read, so no other making in this process can record its end between
    // that read and the work below. For the same reason copyAndRecord is called directly further
    // down: runCFRMasterCopy would find the id taken and return without copying.
    const MasterUnderWay underWay(project.id);
    if (!underWay.held()) return project;
    // The row as it is now: another making may have recorded it since
    // `project` was read.
    std::optional<core::Project> row;
    try {
        row = store.fetchProject(project.id);
    } catch (const core::DatabaseError&) {
        return project;  // an unreadable row is left as it is
    }
    if (!row) return project;
    if (!masterCopyUnfinished(*row)) return *row;
    const core::Project& current = *row;
    // Writes nothing, so the row stays "none" with its fingerprint and a later start looks at the
    // project again.
    const auto notMadeAgain = [&current] {
        qCInfo(lcCFR).noquote() << "[CFR] The master copy of \"" + current.title +
                                       "\" did not finish, and its source changed or went since; "
                                       "it is not made again";
        return current;
    };
    std::optional<core::ReadableVideo> video;
    try {
        video = core::ReadableVideo::open(current);
    } catch (const core::SourceChangedError&) {
        return notMadeAgain();
    }
    core::SourceVideoHandle handle = video->handle();
    core::SourceVideoAccessScope access(handle);
    const QString source = video->path();
    if (!video->expected() || !QFileInfo(source).isFile()) return notMadeAgain();
    qCInfo(lcCFR).noquote() << "[CFR] The master copy of \"" + current.title +
                                   "\" did not finish; making it again";
    const CFRMasterPlan plan = planCFRMaster(source, token);
    // Both routes take the fingerprint from the row, not from a new reading, which keeps the
    // master tied to the source the copy was begun with.
    if (plan.route == MasterRoute::copyVideo)
        return copyAndRecord(current, {source, *current.cfrMasterSourceFingerprint, plan}, store,
                             token);
    // Planned as a copy when it was begun; read now, the file asks for an
    // encode (a tool of another version reads it otherwise): made as one.
    return recordOnRow(
        current, makeOnSlot(current, source, plan, *current.cfrMasterSourceFingerprint, token, {}),
        store);
}

int remakeInterruptedMasters(const core::CancellationToken& token) {
    auto& store = core::DatabaseService::shared();
    if (!store.isOpen()) return 0;
    std::vector<core::Project> projects;
    try {
        projects = store.fetchAllProjects();
    } catch (const core::DatabaseError& error) {
        qCWarning(lcCFR).noquote()
            << "[CFR] Projects could not be read for unfinished masters:" << error.userMessage();
        return 0;
    }
    int made = 0;
    for (const core::Project& project : projects) {
        if (!masterCopyUnfinished(project)) continue;
        // Asked after the filter, so a cancelled token throws only when there is a master to
        // remake. The count is lost with the throw, but masters already recorded stay and the rest
        // remain marked as unfinished.
        token.throwIfCancelled();
        // A resume that fails or passes the project over returns another status and is not
        // counted.
        if (resumeCFRMaster(project, store, token).cfrMasterStatus == QLatin1String("ready"))
            ++made;
    }
    return made;
}

void prepareEditingProxy(const core::Project& project, const core::CancellationToken& token) {
    // The source is dealt with before the row: a changed or missing video throws even for a
    // project that was never saved, while an unsaved project with a good source returns quietly
    // below.
    core::SourceVideoHandle handle = core::SourceVideoHandle::openUnchanged(project);
    core::SourceVideoAccessScope access(handle);
    const QString source = handle.path();
    if (source.isEmpty() || !QFileInfo::exists(source)) throw ProxyError::invalidSourceURL();
    if (isProxyUsable(project, source)) return;

    auto current = readRow(project.id);
    if (!current) return;
    if (!ProxyGenerationCoordinator::shared().tryBeginGeneration(project.id)) {
        qCInfo(lcEditingMedia).noquote() << "[EditingMedia] Proxy generation lock already held for "
                                            "this project. Skipping duplicate encode.";
        return;
    }
    // Built only after tryBeginGeneration said yes. Built any earlier, it would release the
    // running encode's entry on the early return above.
    GenerationScope generation(project.id);
    if (current->editingMediaStatus == QLatin1String("generating")) {
        qCInfo(lcEditingMedia).noquote()
            << "[EditingMedia] Proxy generation marked 'generating' in DB. Resuming/Retrying.";
    }
    // Taken before the encode. If the source is modified while the encode runs, its later
    // fingerprint differs from this one and isProxyUsable refuses the proxy.
    const QString fingerprint = sourceFingerprint(source);
    const QString output = proxyPath(project.id);

    current->editingMediaStatus = QStringLiteral("generating");
    current->editingMediaSourceFingerprint = fingerprint;
    try {
        core::DatabaseService::shared().updateProjectEditingMedia(*current);
    } catch (const core::DatabaseError&) {
        // Recording the start is a courtesy; the encode goes on without it.
    }
    // Removed first, so that no proxy of an older source is left at this path if the encode fails
    // or is cancelled.
    QFile::remove(output);

    // A cancel is not caught here. It leaves a row marked "generating" as it is, and
    // remakeInterruptedProxies takes that up at the next start.
    try {
        core::HardwareSlotGuard slot(core::HardwareResourceCoordinator::shared(), token);
        makeEditingProxy(source, output, slot.token());
    } catch (const core::Error& error) {
        recordFailure(project.id, error.userMessage());
        return;
    }

    // `current` dates from before the encode; a fresh read picks up what was saved meanwhile. If
    // the project was deleted, nothing comes back and the call ends without a signal.
    auto row = readRow(project.id);
    if (!row) return;
    row->editingMediaStatus = QStringLiteral("ready");
    row->editingMediaType = QStringLiteral("proxyH264720p");
    row->editingMediaURL = output;
    row->editingMediaCreatedAt = QDateTime::currentDateTimeUtc();
    row->editingMediaError.reset();
    try {
        core::DatabaseService::shared().updateProjectEditingMedia(*row);
    } catch (const core::DatabaseError& error) {
        recordFailure(project.id, error.userMessage());
        return;
    }
    // Sent after the row is written, so a receiver that reads the row finds the path and "ready"
    // there.
    emit EditingMediaNotifier::shared().editingMediaProxyReady(idText(project.id));
}

int remakeInterruptedProxies(const core::CancellationToken& token) {
    auto& store = core::DatabaseService::shared();
    if (!store.isOpen()) return 0;
    std::vector<core::Project> projects;
    try {
        projects = store.fetchAllProjects();
    } catch (const core::DatabaseError& error) {
        qCWarning(lcEditingMedia).noquote()
            << "[EditingMedia] Projects could not be read for interrupted proxies:"
            << error.userMessage();
        return 0;
    }
    int made = 0;
    for (const core::Project& project : projects) {
        if (project.editingMediaStatus != QLatin1String("generating")) continue;
        token.throwIfCancelled();
        qCInfo(lcEditingMedia).noquote()
            << "[EditingMedia] Proxy left 'generating' by an earlier run; making it again for"
            << idText(project.id);
        try {
            prepareEditingProxy(project, token);
            ++made;
        } catch (const core::CancelledError&) {
            // Stands before the general handler so that a cancel ends the whole pass, while
            // another project's failure is logged and the loop goes on.
            throw;
        } catch (const std::exception& error) {
            qCWarning(lcEditingMedia).noquote()
                << "[EditingMedia] Interrupted proxy not made again:" << core::userMessage(error);
        }
    }
    return made;
}

}  // namespace EditingMediaService

}  // namespace vantorel::media
