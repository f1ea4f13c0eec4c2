#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vantorel::transcription {

// Downloads whisper.cpp speech model files (ggml) from the public model
// repository into the models folder, with the progress of each download for
// the settings window, cancel and delete. Nothing on the transcription road
// reads these files; they are offered for users who keep them at hand.
//
// Everything runs on the GUI thread. A download streams into a temporary file
// beside its final name and is renamed into place only once it is whole, so a
// cancel, a failure or a kill never leaves a partial model under the model's
// own name.
class ModelDownloadService : public QObject {
    Q_OBJECT
public:
    enum class DownloadableModel { whisperBaseEn, whisperMediumEn, whisperLargeV3 };

    struct DownloadProgress {
        QString id;  // the model's raw value
        qint64 bytesDownloaded = 0;
        qint64 totalBytes = 0;  // 0 or less when the server announced no length
        double progress = 0;
        bool isComplete = false;
        std::optional<QString> error;
        bool operator==(const DownloadProgress&) const = default;
    };

    // The settings key of the repository's base address (the part before the
    // file name) and its default, the public whisper.cpp model repository.
    static constexpr const char* kBaseAddressKey = "models/downloadBaseAddress";
    static QUrl defaultBaseAddress();

    explicit ModelDownloadService(QObject* parent = nullptr);
    ~ModelDownloadService() override;

    static ModelDownloadService& shared();

    // All models, in order.
    static QList<DownloadableModel> allModels();
    static QString rawValue(DownloadableModel model);
    static std::optional<DownloadableModel> modelFromRawValue(const QString& raw);
    static QString fileName(DownloadableModel model);
    // The model's address: the stored base address (HTTPS; plain HTTP only to
    // this computer) followed by the model's file name. Empty when the stored
    // base address is not allowed.
    static QUrl downloadURL(DownloadableModel model);
    // ".../Vantorel.ai/models/whisper" under the data folder; not created.
    static QString modelsDirectory();
    static QString modelFileURL(DownloadableModel model);

    // Starts a download, or does nothing while one runs for the model.
    void startDownload(DownloadableModel model);
    // Stops a running download (its partial file removed) and forgets the
    // model's entry.
    void cancelDownload(DownloadableModel model);
    // Removes the model's file if there is one; throws TranscriptionError when
    // the file cannot be removed.
    void deleteModel(DownloadableModel model);

    // One entry per model started in this run, by raw value.
    const QMap<QString, DownloadProgress>& activeDownloads() const { return activeDownloads_; }
    bool isDownloading(DownloadableModel model) const;

signals:
    void activeDownloadsChanged();

private:
    struct Task;

    void setEntry(const QString& key, const DownloadProgress& entry);
    void fail(const QString& key, const QString& message);
    void finish(const QString& key);
    void forgetTask(const QString& key);

    QNetworkAccessManager* network_;
    QMap<QString, DownloadProgress> activeDownloads_;
    QMap<QString, std::shared_ptr<Task>> downloadTasks_;
};

}  // namespace vantorel::transcription
