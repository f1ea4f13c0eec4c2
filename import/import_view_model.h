#pragma once

#include "core/background_work.h"
#include "core/project.h"
#include "core/scoring_types.h"
#include "import/import_choices.h"
#include "import/yt_dlp_downloader.h"
#include "media/editing_media_service.h"
#include "pipeline/processing_view_model.h"
#include "transcription/transcription_types.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include <optional>

namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::importer {

// The import screen's state: the chosen file and its metadata, the language,
// the custom prompt and the export mode, and the download of a web video's
// address. Lives on the GUI thread; reading a file's metadata and the
// download run on the thread pool.
class ImportViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isReadyToAnalyze READ isReadyToAnalyze NOTIFY changed)
    Q_PROPERTY(QString customPrompt READ customPrompt WRITE setCustomPrompt NOTIFY changed)

public:
    struct VideoMetadata {
        QString filename;
        double duration = 0.0;
        QString resolution;  // "1920×1080"; empty for audio
        QString codec;       // "AAC", "H264"
        QString fileSize;    // "12.3 MB"
        QImage thumbnail;    // null when none could be made
        bool isAudioOnly = false;
    };

    static constexpr double kMaximumDurationSeconds = 21600.0;  // 6 hours

    explicit ImportViewModel(QObject* parent = nullptr);

    // Checks and reads the file, then publishes it (or an error message). Never
    // throws. A later call supersedes an earlier one still running.
    void importFile(const QString& path, std::optional<QByteArray> bookmark = std::nullopt);
    // The same for an item handed to the application: a local file is
    // imported; anything else (a web address) is refused with notAFileMessage.
    void importFile(const QUrl& url, std::optional<QByteArray> bookmark = std::nullopt);
    void clearSelection();
    // Back to the state of a model just made: no file, automatic language, an
    // empty prompt, no error, full pipeline, no download or its lines. A file
    // being read, a download or a preparation under way is stopped; a master
    // copied beside a run already handed on goes on.
    void startAfresh();

    // Downloads the web video at `text` (blanks around it ignored) with
    // yt-dlp, then imports the file. An invalid address sets urlError() and
    // starts nothing; while a download runs another is refused.
    void downloadURL(const QString& text);
    // Stops a download under way; it ends with "The download was cancelled.".
    void cancelDownload();
    bool isDownloadingURL() const { return isDownloadingURL_; }
    // The download's last progress line ("Downloading 45.3%"); empty when none.
    const QString& urlProgress() const { return urlProgress_; }
    // Why the address could not be imported; empty when nothing failed.
    const QString& urlError() const { return urlError_; }
    void clearURLError();
    // Where downloads go and which yt-dlp runs; defaults when not set (tests).
    void setDownloaderSettings(const YtDlpDownloader::Settings& settings) {
        downloaderSettings_ = settings;
    }

    // Reads what the card shows. Throws pipeline::SourceCheckError when the
    // file cannot be analysed, core::Error when it cannot be read.
    static VideoMetadata readMetadata(const QString& path);

    static const QStringList& supportedVideoExtensions();  // mp4 mov m4v mkv avi webm
    static const QStringList& supportedAudioExtensions();  // mp3 m4a wav aiff aif aac flac caf
    static bool isAudioExtension(const QString& path);
    // "Media (*.mp4 *.mov ...)" for the Browse panel.
    static QString fileDialogFilter();
    static QString formattedDuration(double seconds);
    static QString formattedFileSize(qint64 bytes);
    static QString unsupportedFormatMessage();
    static QString tooLongMessage();
    static QString notAFileMessage(const QUrl& url);
    // True when a source of this length may be imported (at most 6 hours).
    static bool isAcceptableDuration(double seconds) { return seconds <= kMaximumDurationSeconds; }

    // The run's options for the pipeline from the screen's choices.
    pipeline::ProcessingOptions processingOptions(ClipCount count, ClipLength length) const;
    // Checks the free space (3 x the file's size for a video, which gets a
    // constant-frame-rate master, 2 x for sound only), creates the project of
    // the accepted file (title: the file's base name), makes its master and
    // saves it, remembering the chosen language for it. Blocking: an encoded
    // master is made before the save, a copied one after it (and recorded on
    // the row). Throws ImportError when no file is accepted,
    // media::FFmpegError::diskSpaceInsufficient when the disk is too full
    // (nothing is created then), core::DatabaseError when saving fails and
    // core::CancelledError when `token` is cancelled. A master that cannot be
    // made leaves the project on its source. `progress` hears an encoded
    // master's rising fractions on the working thread.
    core::Project createProject(
        core::DatabaseService& store,
        const core::CancellationToken& token = core::CancellationToken::none(),
        const core::ProgressCallback& progress = {}) const;
    // createProject on the thread pool: isLoading() is true meanwhile, then
    // projectPrepared is emitted, or the error message set. A new import or
    // clearing the selection stops it. A master that is a copy of the
    // source's streams is not waited for: the project is handed on without
    // it, the copy runs beside the analysis and masterRecorded follows; the
    // copy stops (leaving the project on its source) only when this goes.
    void prepareProject(core::DatabaseService& store);
    bool isPreparingProject() const { return preparations_.isBusy(); }
    // Stops prepareProject under way (the master's encode with it, its
    // partial file removed); nothing is created and no error is shown.
    void cancelPreparation();
    // The master's share done while prepareProject runs; nullopt before its
    // first report and when nothing is being prepared.
    std::optional<double> preparationProgress() const { return preparationProgress_; }
    // Seconds the master still needs, from its pace so far; nullopt until
    // the pace can tell (5 % done and 2 s gone).
    std::optional<double> preparationTimeLeft() const;
    // What the start button says while the project is prepared: "Preparing…",
    // then its percentage and, once known, the time left.
    QString preparingText() const;
    // The free-space check; media::availableDiskSpaceBytes when not set (tests).
    void setDiskSpaceCheck(std::function<void(qint64 requiredBytes)> check) {
        diskSpaceCheck_ = std::move(check);
    }

    const std::optional<QString>& importedFileURL() const { return importedFileURL_; }
    const std::optional<VideoMetadata>& videoMetadata() const { return videoMetadata_; }
    transcription::TranscriptionLanguage selectedLanguage() const { return selectedLanguage_; }
    void setSelectedLanguage(transcription::TranscriptionLanguage language);
    QString customPrompt() const { return customPrompt_; }
    void setCustomPrompt(const QString& prompt);
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // The media tools' own lines behind a refused file (for the log and the
    // error's details); empty when there are none.
    const QString& errorDetails() const { return errorDetails_; }
    void setErrorMessage(const std::optional<QString>& message);
    bool isReadyToAnalyze() const { return isReadyToAnalyze_; }
    core::ExportMode exportMode() const { return exportMode_; }
    void setExportMode(core::ExportMode mode);
    const std::optional<QByteArray>& pendingBookmarkData() const { return pendingBookmarkData_; }

signals:
    void changed();
    // An importFile call has ended (accepted or refused).
    void importFinished();
    // A download has ended with its file handed to importFile.
    void urlDownloaded();
    // prepareProject has created and saved the project.
    void projectPrepared(const core::Project& project);
    // A master copied beside the analysis has been recorded on the project's
    // row (its master fields as recorded: "ready" or "failed").
    void masterRecorded(const core::Project& project);

private:
    void copyMasterBeside(const core::Project& project,
                          const media::EditingMediaService::CFRMasterCopy& copy,
                          core::DatabaseService& store);
    void finishDownload(const QString& path, const QString& error);
    void finishImport(const QString& path, std::optional<QByteArray> bookmark,
                      std::optional<VideoMetadata> metadata, const QString& error);

    std::optional<QString> importedFileURL_;
    std::optional<VideoMetadata> videoMetadata_;
    transcription::TranscriptionLanguage selectedLanguage_ =
        transcription::TranscriptionLanguage::autoDetect;
    QString customPrompt_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    QString errorDetails_;
    bool isReadyToAnalyze_ = false;
    core::ExportMode exportMode_ = core::ExportMode::fullPipeline;
    std::optional<QByteArray> pendingBookmarkData_;
    bool isDownloadingURL_ = false;
    QString urlProgress_;
    QString urlError_;
    YtDlpDownloader::Settings downloaderSettings_;
    std::function<void(qint64)> diskSpaceCheck_;
    std::optional<double> preparationProgress_;
    QElapsedTimer preparationClock_;
    quint64 preparationRun_ = 0;  // progress of an earlier, stopped run is dropped
    // Last: their work ends before the state it reports to goes.
    core::BackgroundRequests imports_{this};
    core::BackgroundRequests downloads_{this};
    core::BackgroundRequests preparations_{this};
    core::BackgroundRequests masterCopies_{this, core::BackgroundRequests::Keep::every};
};

}  // namespace vantorel::importer
