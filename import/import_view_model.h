#pragma once

#include "core/project.h"
#include "core/scoring_types.h"
#include "import/import_choices.h"
#include "pipeline/processing_view_model.h"
#include "transcription/transcription_types.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::importer {

// The import screen's state: the chosen file and its metadata, the language,
// the custom prompt and the export mode. Lives on the GUI thread; reading a
// file's metadata runs on the thread pool.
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
    void clearSelection();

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
    // True when a source of this length may be imported (at most 6 hours).
    static bool isAcceptableDuration(double seconds) { return seconds <= kMaximumDurationSeconds; }

    // The run's options for the pipeline from the screen's choices.
    pipeline::ProcessingOptions processingOptions(ClipCount count, ClipLength length) const;
    // Creates and saves the project of the accepted file (title: the file's
    // base name), remembering the chosen language for it. Throws
    // ImportError when no file is accepted, core::DatabaseError when saving fails.
    core::Project createProject(core::DatabaseService& store) const;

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

private:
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
    quint64 importGeneration_ = 0;
};

}  // namespace vantorel::importer
