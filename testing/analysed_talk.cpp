#include "testing/analysed_talk.h"

#include "core/database_service.h"
#include "core/source_video_access.h"
#include "language/llm_service.h"
#include "pipeline/processing_view_model.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/shared_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <memory>

#include <unistd.h>

namespace vantorel::testing {
namespace {

constexpr int kRunTimeoutMs = 240000;

// Makes the talk and runs the analysis over it in `folder`; the text says why
// that failed, empty on success.
QString analyseTalkInto(const QString& folder) {
    const QString video = makeSceneTalkVideo(QDir(folder).filePath("garden talk.mp4"),
                                             analysedTalkSentences(), 1.6, 12.0, 160, 120);
    if (video.isEmpty()) return QStringLiteral("the garden talk video could not be made");
    core::DatabaseService store;
    store.open(QDir(folder).filePath("analysis.db"));
    language::LLMService llm(std::make_shared<NoLanguageModel>());
    const core::Project project =
        core::Project::create(QStringLiteral("Garden Talk"), video, probeDuration(video));
    store.saveProject(project);
    pipeline::ProcessingServices services = offlineProcessingServices(folder);
    services.store = &store;
    services.llm = &llm;
    pipeline::ProcessingViewModel run(project, {}, services);
    QSignalSpy finished(&run, &pipeline::ProcessingViewModel::finished);
    run.startProcessing();
    if (run.isRunning() && !finished.wait(kRunTimeoutMs))
        return QStringLiteral("the analysis run over the garden talk timed out");
    if (!run.isComplete()) {
        const QString why = run.errorMessage();
        return QStringLiteral("the analysis run over the garden talk failed: %1")
            .arg(why.isEmpty() ? QStringLiteral("no reason given") : why);
    }
    return {};
}

void readTalk(AnalysedTalk& talk) {
    QString runError;
    const QString folder =
        sharedFixtureFolder(QStringLiteral("clip-grid-talk"), [&runError](const QString& folder) {
            runError = analyseTalkInto(folder);
            return runError.isEmpty();
        });
    if (folder.isEmpty()) {
        talk.error =
            runError.isEmpty() ? QStringLiteral("the analysed talk could not be made") : runError;
        return;
    }
    if (!talk.dir.isValid()) {
        talk.error = QStringLiteral("no temporary folder for the analysed talk: %1")
                         .arg(talk.dir.errorString());
        return;
    }
    talk.video = QDir(folder).filePath("garden talk.mp4");
    if (!QFile::copy(QDir(folder).filePath("analysis.db"), talk.storePath())) {
        talk.error = QStringLiteral("the analysed talk's store could not be copied");
        return;
    }
    core::DatabaseService store;
    store.open(talk.storePath());
    const auto projects = store.fetchAllProjects();
    if (projects.empty()) {
        talk.error = QStringLiteral("the analysed talk's store holds no project");
        return;
    }
    talk.project = projects.front();
    talk.clips = store.fetchClips(talk.project.id);
    talk.transcript =
        store.loadLatestTranscript(talk.project.id).value_or(core::TranscriptSegments{});
    if (talk.clips.empty())
        talk.error = QStringLiteral("the analysis run made no clips of the talk");
}

}  // namespace

const QStringList& analysedTalkSentences() {
    static const QStringList sentences = [] {
        const QStringList& talk = gardenTalkSentences();
        return talk.mid(0, 9) << talk.at(17);
    }();
    return sentences;
}

pipeline::ProcessingServices offlineProcessingServices(const QString& folder) {
    pipeline::ProcessingServices services;
    services.prepareEditingProxy = false;
    services.sendCompletionNotice = false;
    services.thumbnailFolder = folder + QStringLiteral("/thumbs");
    services.exportsFolder = folder + QStringLiteral("/exports");
    return services;
}

const AnalysedTalk& analysedTalk() {
    // Owned by a static, so the process's copy of the store goes with the
    // process instead of staying behind in the temp folder.
    static const std::unique_ptr<AnalysedTalk> talk = [] {
        auto made = std::make_unique<AnalysedTalk>();
        readTalk(*made);
        return made;
    }();
    return *talk;
}

core::Project linkedTalkProject(const QString& folder) {
    const AnalysedTalk& talk = analysedTalk();
    core::Project project = talk.project;
    const QDir dir(folder);
    const QString video = dir.filePath(QStringLiteral("rewritten talk.mp4"));
    const QString master = dir.filePath(QStringLiteral("cfr_master_rewritten.mp4"));
    QFile::remove(video);
    QFile::remove(master);
    if (!QFile::copy(talk.video, video) ||
        ::link(QFile::encodeName(video).constData(), QFile::encodeName(master).constData()) != 0) {
        ADD_FAILURE() << "cannot give the talk's copy a second name under " << folder.toStdString();
        return project;
    }
    project.sourceVideoURL = video;
    project.sourceVideoBookmarkData = core::SourceVideoHandle::makeBookmark(video);
    project.cfrMasterURL = master;
    project.cfrMasterStatus = QStringLiteral("ready");
    project.cfrMasterFrameRate = 30.0;
    project.cfrMasterSourceFingerprint = core::fileFingerprint(video);
    project.cfrMasterMadeBy = QStringLiteral("linking");
    return project;
}

core::Project rewrittenTalkProject(const QString& folder) {
    const core::Project project = linkedTalkProject(folder);
    const QString video = project.sourceVideoURL;
    if (video == analysedTalk().video) return project;  // no copy made: leave the talk alone
    writeOverInPlace(video, fileBytes(makeAnotherVideo(folder)));
    return project;
}

QString makeAnotherVideo(const QString& folder) {
    return makeVideo(QDir(folder).filePath(QStringLiteral("other video.mp4")),
                     {.seconds = 4.0, .fps = 30, .pattern = "smptebars"});
}

void writeOverInPlace(const QString& video, const QByteArray& bytes) {
    writeFileBytes(video, bytes);  // in place: every name of it changes
    QFile touched(video);
    if (touched.open(QIODevice::ReadWrite))
        touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5),
                            QFileDevice::FileModificationTime);
}

QString rewrittenTalkSentence() {
    return core::SourceChangedError(analysedTalk().project.title).userMessage();
}

}  // namespace vantorel::testing
