#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vantorel::transcription {

// Downloads whisper.cpp speech model files (ggml) from the public model
// repository into the models folder, with the progress of each download for
// the settings window, cancel and delete. Nothing on the transcription road
// reads these files; they are offered for users who keep them at hand.
//
// Everything runs on the GUI thread. A download streams into a partial file
// beside its final name (".partial-<file>", which the start-up sweep removes
// when a kill left one) and is renamed into place only once it is whole and
// is a model file, so a cancel, a failure or a kill never leaves anything
// under the model's own name. What the server sends is checked as it comes:
// only a 200 answer whose body opens with a model file's header, is no
// smaller than the model can be and is as long as announced is kept; an announced length beyond the
// free space of the models folder's drive is refused before anything is written; a body larger than
// any model, or a transfer without data for a while, is stopped. Plain HTTP is followed only while
// every hop stays on this computer. Every failure leaves one sentence in the entry's error.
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

    // The largest model offered (ggml-large-v3.bin) is about 3.1 GB; a body
    // beyond this bound is no model of ours, whatever the server says.
    static constexpr qint64 kMostModelBytes = 4LL * 1024 * 1024 * 1024;

    // No file of the model's name in the repository is smaller: a shorter
    // body is no model of ours, even when it opens like one.
    static qint64 leastModelBytes(DownloadableModel model);
    // The model file's header: the magic number, its hyper-parameters and
    // the mel filters' size. A body is written only once its header reads.
    static constexpr qsizetype kModelHeaderBytes = 56;

    // How long a download may go without data before it fails, and the most
    // and the fewest bytes a body may bring (none: the model's own least).
    // Tests shorten them.
    struct Limits {
        std::chrono::milliseconds stall{30000};
        qint64 mostBytes = kMostModelBytes;
        std::optional<qint64> leastBytes = std::nullopt;
    };
    void setLimits(const Limits& limits) { limits_ = limits; }

    explicit ModelDownloadService(QObject* parent = nullptr);
    ~ModelDownloadService() override;

    static ModelDownloadService& shared();

    // All models, in order.
    static QList<DownloadableModel> allModels();
    static QString rawValue(DownloadableModel model);
    static std::optional<DownloadableModel> modelFromRawValue(const QString& raw);
    static QString fileName(DownloadableModel model);
    // The model's address: the stored base address (HTTPS; plain HTTP only to
    // this computer; the default one when none or an empty one is stored)
    // followed by the model's file name. Empty when the stored base address
    // is not allowed.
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
    // Records the failure and ends the task (its partial file removed).
    void failTask(const QString& key, const QString& message, const QString& detail = {});
    // Asks for `url` as the task's current reply.
    void request(const QString& key, Task& task, const QUrl& url);
    // Follows a redirect when its hop is allowed, else fails the task.
    void follow(const QString& key, Task& task, const QUrl& target);
    void watchReply(const QString& key, Task* task);
    // False when the answer's status or announced length rules it out (the
    // task has then failed).
    bool acceptHeaders(const QString& key, Task& task);
    // Takes body bytes of an accepted answer; false when the task failed.
    bool take(const QString& key, Task& task, QByteArray chunk);
    void publishProgress(const QString& key, const Task& task);
    void finish(const QString& key);
    void forgetTask(const QString& key);
    QString failureSentence(const QString& key, QNetworkReply* reply) const;
    QString stallSentence() const;

    QNetworkAccessManager* network_;
    Limits limits_;
    QMap<QString, DownloadProgress> activeDownloads_;
    QMap<QString, std::shared_ptr<Task>> downloadTasks_;
};

}  // namespace vantorel::transcription
