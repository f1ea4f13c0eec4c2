/*
 * Turns a local file or a downloaded web video into an accepted source, and that source into a
 * saved project. Both importFile overloads end in finishImport, which stores the file or an error;
 * a download reaches the same point through finishDownload. prepareProject and createProject then
 * share createProjectFrom, one on a worker and one blocking the caller. Workers get copies of the
 * model's state and report back to it through callbacks or queued calls. Cancelling, run numbers
 * and isLoading_ keep late reports from changing the screen, and changed() tells it to read the
 * state again.
 */
#include "import/import_view_model.h"

#include "core/clock_text.h"
#include "core/database_service.h"
#include "core/number_format.h"
#include "import/import_error.h"
#include "import/import_logging.h"
#include "import/time_remaining_format.h"
#include "language/clip_metadata_generator.h"
#include "media/editing_media_service.h"
#include "media/ffmpeg_error.h"
#include "media/frame_grab.h"
#include "media/media_probes.h"
#include "media/media_transcodes.h"
#include "pipeline/source_check.h"
#include "transcription/project_transcription_preferences.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>

namespace vantorel::importer {

namespace {

// Takes what follows the last dot, so "talk.final.MP4" gives "mp4". A name without a dot gives an
// empty string, which is in neither extension list and is therefore refused.
QString lowerSuffix(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

}  // namespace

ImportViewModel::ImportViewModel(QObject* parent) : QObject(parent) {}

// Entries are lower case and without a dot, because they are compared with lowerSuffix. An
// extension added here reaches the file dialog and the import checks by itself; the text of
// unsupportedFormatMessage is written out by hand and does not follow.
const QStringList& ImportViewModel::supportedVideoExtensions() {
    static const QStringList list{QStringLiteral("mp4"), QStringLiteral("mov"),
                                  QStringLiteral("m4v"), QStringLiteral("mkv"),
                                  QStringLiteral("avi"), QStringLiteral("webm")};
    return list;
}

const QStringList& ImportViewModel::supportedAudioExtensions() {
    static const QStringList list{QStringLiteral("mp3"),  QStringLiteral("m4a"),
                                  QStringLiteral("wav"),  QStringLiteral("aiff"),
                                  QStringLiteral("aif"),  QStringLiteral("aac"),
                                  QStringLiteral("flac"), QStringLiteral("caf")};
    return list;
}

// Goes by the name alone. An "mp4" holding nothing but sound is false here, while readMetadata
// marks it isAudioOnly from its streams.
bool ImportViewModel::isAudioExtension(const QString& path) {
    return supportedAudioExtensions().contains(lowerSuffix(path));
}

QString ImportViewModel::fileDialogFilter() {
    QStringList patterns;
    // Each extension goes in twice, as "*.mp4 *.MP4", for file dialogs that match patterns by
    // case.
    for (const QString& ext : supportedVideoExtensions() + supportedAudioExtensions())
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    return QStringLiteral("Video or audio (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString ImportViewModel::formattedDuration(double seconds) {
    return core::clockText(seconds, core::ClockForm::hours);
}

QString ImportViewModel::formattedFileSize(qint64 bytes) {
    // Units step by 1024: 1000 stays "1000 B", 1536 becomes "1.5 KB". Only gigabytes get two
    // decimals.
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    const double kb = bytes / 1024.0;
    if (kb < 1024) return core::fixed(kb, 1) + QStringLiteral(" KB");
    const double mb = kb / 1024.0;
    if (mb < 1024) return core::fixed(mb, 1) + QStringLiteral(" MB");
    return core::fixed(mb / 1024.0, 2) + QStringLiteral(" GB");
}

QString ImportViewModel::unsupportedFormatMessage() {
    return QStringLiteral(
        "Unsupported file format. Accepted: MP4, MOV, M4V, MKV, AVI, WebM, or audio (MP3, M4A, "
        "WAV, AIFF, AAC, "
        "FLAC) for Captions Only");
}

// The query, fragment and user info are cut off before the address is shown, so a password or an
// access token carried in them does not reach the screen.
QString ImportViewModel::notAFileMessage(const QUrl& url) {
    return QStringLiteral(
               "Failed to read file: %1 is not a file on this computer. To import a web video, "
               "paste its address into the URL field.")
        .arg(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                 .toString());
}

// The hours are written into the text, while the check uses kMaximumDurationSeconds (21600 / 3600
// = 6). Change both together.
QString ImportViewModel::tooLongMessage() {
    return QStringLiteral("Files must be 6 hours or shorter.");
}

// Static and free of the model's state, since importFile runs it on a worker thread. A failed
// source check is thrown to the caller; a failed thumbnail is not.
ImportViewModel::VideoMetadata ImportViewModel::readMetadata(const QString& path) {
    const QFileInfo info(path);
    VideoMetadata metadata;
    metadata.filename = info.fileName();
    metadata.fileSize = formattedFileSize(info.size());
    // One read of the file answers whether it can be analysed, its length,
    // picture size and codec; its streams, not its name, say if it is audio.
    const pipeline::SourceCheck check = pipeline::SourceCheck::read(info.absoluteFilePath());
    // Refers into `check`, which therefore has to stay alive until the function returns.
    const media::MediaInfo& probe = check.info;
    metadata.duration = probe.duration;
    metadata.isAudioOnly = check.isAudioOnly;
    if (!metadata.isAudioOnly) {
        const media::VideoSize size = probe.displaySize();
        metadata.resolution = QStringLiteral("%1×%2").arg(size.width).arg(size.height);
    }
    metadata.codec = (metadata.isAudioOnly ? probe.audioCodec : probe.videoCodec).toUpper();
    // When the probe names no codec the card shows the file's extension instead, such as "MOV".
    if (metadata.codec.isEmpty()) metadata.codec = info.suffix().toUpper();
    if (!metadata.isAudioOnly) {
        try {
            // Takes the frame at one second, or at the middle of a shorter video: 10 s gives 1.0,
            // 0.6 s gives 0.3, so the position stays inside the file.
            const QImage frame =
                media::extractThumbnailFrame(path, std::min(1.0, metadata.duration / 2.0));
            metadata.thumbnail = frame.scaledToHeight(120, Qt::SmoothTransformation);
        } catch (const std::exception& error) {
            // The picture is only decoration: the file is still accepted, with a null thumbnail.
            qCInfo(lcImport) << "[Import] No thumbnail for" << metadata.filename << ":"
                             << error.what();
        }
    }
    return metadata;
}

void ImportViewModel::importFile(const QString& path, std::optional<QByteArray> bookmark) {
    // A later import supersedes one still reading, and a project being made.
    imports_.cancel();
    preparations_.cancel();
    // Fractions already queued by the stopped preparation carry the old number and are dropped
    // when they arrive.
    ++preparationRun_;
    preparationProgress_.reset();
    isLoading_ = true;
    errorMessage_.reset();
    errorDetails_.clear();
    // Sent before the reading starts, so the screen shows the loading state while the worker is
    // busy.
    emit changed();

    const QString ext = lowerSuffix(path);
    if (!supportedVideoExtensions().contains(ext) && !supportedAudioExtensions().contains(ext)) {
        // Refused by name before the file is opened, yet through finishImport, so importFinished
        // is emitted here as well.
        finishImport(path, std::nullopt, std::nullopt, unsupportedFormatMessage());
        return;
    }

    // An empty `error` means success, and `metadata` is then set; finishImport relies on that
    // pairing.
    struct ReadResult {
        std::optional<VideoMetadata> metadata;
        QString error;
        QString details;
    };
    // The worker captures only the path and turns exceptions into a ReadResult, so success and
    // failure arrive in the same callback. The handler for SourceCheckError stands first because
    // the first match wins, and the general one would lose its details.
    imports_.run(
        [path]() -> ReadResult {
            try {
                return {readMetadata(path), QString(), QString()};
            } catch (const pipeline::SourceCheckError& error) {
                // Already one sentence for the user; the tool's lines go to details.
                return {std::nullopt, error.userMessage(), error.details()};
            } catch (const std::exception& error) {
                return {std::nullopt,
                        QStringLiteral("Failed to read file: ") + core::userMessage(error),
                        QString()};
            }
        },
        [this, path, bookmark](ReadResult read) {
            // Set before finishImport, which emits changed(): a listener then finds the message
            // and its details together.
            errorDetails_ = read.details;
            finishImport(path, bookmark, std::move(read.metadata), read.error);
        });
}

void ImportViewModel::importFile(const QUrl& url, std::optional<QByteArray> bookmark) {
    if (url.isLocalFile()) {
        importFile(url.toLocalFile(), std::move(bookmark));
        return;
    }
    // Never fetched here: only the URL field downloads.
    const QString address =
        url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    imports_.cancel();
    preparations_.cancel();
    isLoading_ = true;
    errorMessage_.reset();
    errorDetails_.clear();
    emit changed();
    // Looks at the path part only, so a query after "clip.mp4" does not hide the extension. A
    // known extension gets the hint about the URL field, another one the list of accepted formats.
    const QString ext = lowerSuffix(url.path());
    const bool known =
        supportedVideoExtensions().contains(ext) || supportedAudioExtensions().contains(ext);
    finishImport(address, std::nullopt, std::nullopt,
                 known ? notAFileMessage(url) : unsupportedFormatMessage());
}

void ImportViewModel::downloadURL(const QString& text) {
    if (isDownloadingURL_) return;
    // Strips spaces and tabs at both ends only; a line break is kept and goes on to validatedUrl.
    static const QRegularExpression blanks(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    const QString address = QString(text).remove(blanks);
    if (address.isEmpty()) return;
    if (!YtDlpDownloader::validatedUrl(address)) {
        urlError_ = YtDlpDownloader::invalidUrlMessage();
        emit changed();
        return;
    }
    isDownloadingURL_ = true;
    urlError_.clear();
    urlProgress_ = tr("Starting download…");
    emit changed();
    QPointer<ImportViewModel> self(this);
    // Copied so that the worker never reads a member the GUI thread may be changing.
    const YtDlpDownloader::Settings settings = downloaderSettings_;
    struct Outcome {
        QString path;
        QString error;
    };
    downloads_.run(
        [address, settings, self](const core::CancellationToken& token) -> Outcome {
            // Called on the worker, so it touches no state itself but queues the line to the
            // model's thread. The token is looked at on arrival: a line queued just before a
            // cancel would otherwise bring back the progress text that finishDownload has cleared.
            const auto progress = [self, token](const core::Progress& p) {
                QMetaObject::invokeMethod(
                    self,
                    [self, token, line = p.message] {
                        if (!self || token.isCancelled() || line.isEmpty()) return;
                        self->urlProgress_ = line;
                        emit self->changed();
                    },
                    Qt::QueuedConnection);
            };
            try {
                return {YtDlpDownloader(settings).downloadVideo(address, progress, token), {}};
            } catch (const core::CancelledError&) {
                // A cancel is caught apart from other failures to give the same sentence as
                // cancelDownload.
                return {{}, QStringLiteral("The download was cancelled.")};
            } catch (const std::exception& error) {
                return {{}, core::userMessage(error)};
            }
        },
        [this](const Outcome& outcome) { finishDownload(outcome.path, outcome.error); });
}

void ImportViewModel::finishDownload(const QString& path, const QString& error) {
    // Cleared before any signal goes out, so a listener may start the next download at once.
    isDownloadingURL_ = false;
    urlProgress_.clear();
    urlError_ = error;
    if (error.isEmpty()) {
        // No changed() in this branch, because importFile emits it as it begins.
        emit urlDownloaded();
        importFile(path);
        return;
    }
    qCInfo(lcImport).noquote() << "[Import] Download failed:" << error;
    emit changed();
}

void ImportViewModel::cancelDownload() {
    if (!isDownloadingURL_) return;
    downloads_.cancel();
    // Ends the download on the screen right away instead of waiting for the worker to notice the
    // cancel.
    finishDownload({}, QStringLiteral("The download was cancelled."));
}

void ImportViewModel::clearURLError() {
    if (urlError_.isEmpty()) return;
    urlError_.clear();
    emit changed();
}

// The common end of an import. With an empty `error`, `metadata` must hold a value, as it is read
// without a check. A refusal sets only the message: the file accepted before, if any, stays as it
// was.
void ImportViewModel::finishImport(const QString& path, std::optional<QByteArray> bookmark,
                                   std::optional<VideoMetadata> metadata, const QString& error) {
    isLoading_ = false;
    if (!error.isEmpty()) {
        qCInfo(lcImport) << "[Import] Refused" << QFileInfo(path).fileName() << ":" << error;
        errorMessage_ = error;
    } else if (!isAcceptableDuration(metadata->duration)) {
        errorMessage_ = tooLongMessage();
    } else {
        importedFileURL_ = QFileInfo(path).absoluteFilePath();
        pendingBookmarkData_ = std::move(bookmark);
        // The parameter is moved from here, so the lines below read the member.
        videoMetadata_ = std::move(metadata);
        isReadyToAnalyze_ = true;
        // A file with sound only can be captioned but not cut into clips.
        if (videoMetadata_->isAudioOnly) exportMode_ = core::ExportMode::captionsOnly;
        qCInfo(lcImport) << "[Import] Accepted" << videoMetadata_->filename
                         << videoMetadata_->duration << "s";
    }
    emit changed();
    emit importFinished();
}

void ImportViewModel::clearSelection() {
    preparations_.cancel();
    ++preparationRun_;
    preparationProgress_.reset();
    isLoading_ = false;
    importedFileURL_.reset();
    videoMetadata_.reset();
    isReadyToAnalyze_ = false;
    pendingBookmarkData_.reset();
    // A file with sound only may have forced captionsOnly, which must not carry over to the next
    // file.
    exportMode_ = core::ExportMode::fullPipeline;
    errorMessage_.reset();
    errorDetails_.clear();
    emit changed();
}

// clearSelection stops only a preparation, so the reading and the download are cancelled here
// first. The download is not stopped through cancelDownload, which would leave its message in
// urlError_. The one changed() comes last, when all fields are reset.
void ImportViewModel::startAfresh() {
    imports_.cancel();
    downloads_.cancel();
    isDownloadingURL_ = false;
    urlProgress_.clear();
    urlError_.clear();
    selectedLanguage_ = transcription::TranscriptionLanguage::autoDetect;
    customPrompt_.clear();
    clearSelection();  // the file, a preparation, the mode and the error; then the notice
}

void ImportViewModel::setSelectedLanguage(transcription::TranscriptionLanguage language) {
    if (selectedLanguage_ == language) return;
    selectedLanguage_ = language;
    emit changed();
}

// Writing the same text again emits nothing, so a field bound to the property in both directions
// does not set off an endless round of changes.
void ImportViewModel::setCustomPrompt(const QString& prompt) {
    if (customPrompt_ == prompt) return;
    customPrompt_ = prompt;
    emit changed();
}

void ImportViewModel::setErrorMessage(const std::optional<QString>& message) {
    if (errorMessage_ == message) return;
    errorMessage_ = message;
    emit changed();
}

void ImportViewModel::setExportMode(core::ExportMode mode) {
    if (exportMode_ == mode) return;
    exportMode_ = mode;
    emit changed();
}

pipeline::ProcessingOptions ImportViewModel::processingOptions(ClipCount count,
                                                               ClipLength length) const {
    pipeline::ProcessingOptions options;
    options.language = selectedLanguage_;
    // With an empty prompt the option keeps its default and is not set to an empty string.
    if (!customPrompt_.isEmpty()) options.customPrompt = customPrompt_;
    // Without an accepted file the clip count is capped for a length of 0.
    const double duration = videoMetadata_ ? videoMetadata_->duration : 0.0;
    options.maxClips =
        language::ClipMetadataGenerator::cappedClipCount(requestedCount(count), duration);
    options.targetClipDuration = targetSeconds(length);
    // Taken from the choice itself, since the capped number no longer tells whether the maximum
    // was asked for.
    options.isMaxRequest = count == ClipCount::max;
    options.forceFreshTranscription = false;
    options.exportMode = exportMode_;
    options.projectMadeForThisRun = true;  // the project is created as the analysis starts
    return options;
}

namespace {

// What creating a project needs, copied off the screen's state.
struct ProjectSource {
    QString path;
    double duration = 0.0;
    std::optional<QByteArray> bookmark;
    bool isAudioOnly = false;
    transcription::TranscriptionLanguage language =
        transcription::TranscriptionLanguage::autoDetect;
};

// The project created and saved, and the master copy still to run beside
// the analysis when the source's streams are copied into it.
struct CreatedProject {
    core::Project project;
    std::optional<media::EditingMediaService::CFRMasterCopy> masterCopy;
};

// Runs on a worker for prepareProject and on the caller's thread for createProject, so it uses its
// arguments only. The order matters: space is checked before anything is made, and the project is
// saved only after the master has been started or encoded.
CreatedProject createProjectFrom(const ProjectSource& source, core::DatabaseService& store,
                                 const std::function<void(qint64)>& diskSpaceCheck,
                                 const core::CancellationToken& token,
                                 const core::ProgressCallback& progress) {
    // A video gets a master beside its source; sound alone has no frames to
    // make constant.
    const bool makesMaster = !source.isAudioOnly;
    // A 2 GB video asks for 6 GB free, a 2 GB sound file for 4 GB.
    const qint64 required = QFileInfo(source.path).size() * (makesMaster ? 3 : 2);
    if (diskSpaceCheck)
        diskSpaceCheck(required);
    else
        media::availableDiskSpaceBytes(required);

    // Drops only the last extension: "talk.final.mp4" is titled "talk.final".
    const QString title = QFileInfo(source.path).completeBaseName();
    CreatedProject created{
        core::Project::create(title, source.path, source.duration, source.bookmark), {}};
    if (makesMaster) {
        auto start = media::EditingMediaService::startCFRMaster(created.project, source.path, token,
                                                                progress);
        created.project = std::move(start.project);
        created.masterCopy = std::move(start.copy);
    }
    // The last look at the token before the project reaches the database; a cancel seen here
    // leaves no row behind.
    token.throwIfCancelled();
    store.saveProject(created.project);
    // Filed under the project's id, and only after the save: if that throws, no language is stored
    // for a project that does not exist.
    transcription::ProjectTranscriptionPreferences::saveLanguage(source.language,
                                                                 created.project.id);
    qCInfo(lcImport) << "[Import] Created project"
                     << created.project.id.toString(QUuid::WithoutBraces);
    return created;
}

}  // namespace

core::Project ImportViewModel::createProject(core::DatabaseService& store,
                                             const core::CancellationToken& token,
                                             const core::ProgressCallback& progress) const {
    if (!importedFileURL_ || !videoMetadata_)
        throw ImportError(QStringLiteral("Choose a file to analyze first."));
    const ProjectSource source{*importedFileURL_, videoMetadata_->duration, pendingBookmarkData_,
                               videoMetadata_->isAudioOnly, selectedLanguage_};
    const CreatedProject created =
        createProjectFrom(source, store, diskSpaceCheck_, token, progress);
    // No copy is pending for sound only, or when the master needed no separate copy step, so the
    // saved project is already final.
    if (!created.masterCopy) return created.project;
    return media::EditingMediaService::runCFRMasterCopy(created.project, *created.masterCopy, store,
                                                        token);
}

void ImportViewModel::prepareProject(core::DatabaseService& store) {
    if (!importedFileURL_ || !videoMetadata_) {
        setErrorMessage(QStringLiteral("Choose a file to analyze first."));
        return;
    }
    // A second press while a preparation runs is ignored and does not restart it.
    if (preparations_.isBusy()) return;
    const ProjectSource source{*importedFileURL_, videoMetadata_->duration, pendingBookmarkData_,
                               videoMetadata_->isAudioOnly, selectedLanguage_};
    isLoading_ = true;
    errorMessage_.reset();
    preparationProgress_.reset();
    preparationClock_.start();
    const quint64 run = ++preparationRun_;
    // The worker, and after it the master copy, use the store through this pointer, so the store
    // has to outlive both.
    core::DatabaseService* target = &store;
    // Fractions arrive on the worker; the screen hears them on its thread.
    QPointer<ImportViewModel> self(this);
    const core::ProgressCallback progress = [self, run](const core::Progress& p) {
        QMetaObject::invokeMethod(
            self,
            [self, run, fraction = core::clampFraction(p.fraction)] {
                // Fractions are queued, so one may arrive after the preparation ended or was
                // replaced. The run number drops those of an earlier run, isLoading_ those of a
                // run just finished, which would otherwise set the progress again.
                if (!self || self->preparationRun_ != run || !self->isLoading_) return;
                self->preparationProgress_ = fraction;
                emit self->changed();
            },
            Qt::QueuedConnection);
    };
    preparations_.run(
        [source, target, check = diskSpaceCheck_, progress](const core::CancellationToken& token) {
            return createProjectFrom(source, *target, check, token, progress);
        },
        [this, target](const CreatedProject& created) {
            // The loading state is reset before projectPrepared, so a listener finds the model
            // idle.
            isLoading_ = false;
            preparationProgress_.reset();
            if (created.masterCopy) copyMasterBeside(created.project, *created.masterCopy, *target);
            emit changed();
            emit projectPrepared(created.project);
        },
        [this](const std::exception& error) {
            isLoading_ = false;
            preparationProgress_.reset();
            qCInfo(lcImport).noquote()
                << "[Import] Project not created:" << core::userMessage(error);
            errorMessage_ = core::userMessage(error);
            emit changed();
        });
    emit changed();  // once the preparation is under way
}

void ImportViewModel::copyMasterBeside(const core::Project& project,
                                       const media::EditingMediaService::CFRMasterCopy& copy,
                                       core::DatabaseService& store) {
    // The analysis starts on the project as saved, reading the source; the
    // master is recorded on the row once whole, for whatever opens the
    // project after that.
    core::DatabaseService* target = &store;
    // Project and copy are captured by value because the caller's references end before the worker
    // does. masterCopies_ is apart from preparations_, so cancelling a preparation or importing
    // another file does not stop a copy.
    masterCopies_.run(
        [project, copy, target](const core::CancellationToken& token) {
            return media::EditingMediaService::runCFRMasterCopy(project, copy, *target, token);
        },
        [this](const core::Project& recorded) { emit masterRecorded(recorded); });
}

void ImportViewModel::cancelPreparation() {
    // isLoading_ also serves the reading of a file; without this guard a stray cancel would end
    // the loading state of an import.
    if (!preparations_.isBusy()) return;
    qCInfo(lcImport) << "[Import] Preparation cancelled";
    preparations_.cancel();
    ++preparationRun_;
    isLoading_ = false;
    preparationProgress_.reset();
    emit changed();
}

std::optional<double> ImportViewModel::preparationTimeLeft() const {
    if (!preparationProgress_ || !preparationClock_.isValid()) return std::nullopt;
    const double done = *preparationProgress_;
    const double elapsed = double(preparationClock_.elapsed()) / 1000.0;
    // Below 5 % or 2 s the pace says too little, and the lower bound also keeps the division below
    // away from zero.
    if (done < 0.05 || done >= 1.0 || elapsed < 2.0) return std::nullopt;
    // Assumes a steady pace: 10 s for 0.25 done gives 10 × 0.75 / 0.25 = 30 s left.
    return elapsed * (1.0 - done) / done;
}

QString ImportViewModel::preparingText() const {
    QString text = tr("Preparing…");
    if (!preparationProgress_) return text;
    // Cut, not rounded: 0.456 shows 45%, and 0.999 shows 99%, so 100% appears only when the
    // fraction reaches 1.
    text += QStringLiteral(" %1%").arg(int(*preparationProgress_ * 100));
    if (const auto left = preparationTimeLeft())
        text += tr(" — about %1 left").arg(formatTimeRemaining(*left));
    return text;
}

}  // namespace vantorel::importer
