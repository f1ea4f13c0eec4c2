#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace vantorel::transcription {

// Downloads whisper.cpp speech model files (ggml) into "models/whisper" of the
// data folder, with progress per model, cancel, resume where the server honours
// ranges, and delete. Downloads start only when the user asks; nothing is
// fetched at launch. Every file is checked against its pinned SHA-256 before it
// is moved into place in one atomic rename; HTTPS addresses only. Lives on the
// GUI thread; `activeDownloadsChanged` fires on every change.
class ModelDownloadService : public QObject {
    Q_OBJECT

public:
    enum class DownloadableModel { whisperBaseEn, whisperMediumEn, whisperLargeV3 };

    struct DownloadProgress {
        QString id;  // the model's raw value
        qint64 bytesDownloaded = 0;
        qint64 totalBytes = 0;  // 0 or less: the server announced no size
        double progress = 0.0;
        bool isComplete = false;
        std::optional<QString> error;
    };

    explicit ModelDownloadService(QObject* parent = nullptr);
    ~ModelDownloadService() override;

    static ModelDownloadService& shared();

    static const std::vector<DownloadableModel>& allModels();
    static QString rawValue(DownloadableModel model);  // "ggml-base.en", ...
    static std::optional<DownloadableModel> modelFromRawValue(const QString& text);
    static QString fileName(DownloadableModel model);  // raw value + ".bin"
    // The pinned SHA-256 (lower-case hex) of the published file.
    static QByteArray pinnedSha256(DownloadableModel model);

    // ".../Vantorel.ai/models/whisper"; reading it creates nothing.
    static QString modelsDirectory();
    static QString modelFileURL(DownloadableModel model);

    // The repository base address (setting "transcription/whisperModelBaseUrl",
    // default the public whisper.cpp repository); each model's address is the
    // base followed by its file name.
    QUrl downloadURL(DownloadableModel model) const;
    void setBaseUrl(const QUrl& base);
    // Replaces a pin (tests serving their own files).
    void setPinnedSha256(DownloadableModel model, const QByteArray& hex);
    // Test-only: lets plain http reach 127.0.0.1 / ::1 / localhost. Never set
    // by the application.
    void setAllowInsecureLoopbackForTesting(bool allow);

    // Starts a download, or does nothing while one runs for the model. An
    // address that is not HTTPS is refused with an error on the entry.
    void startDownload(DownloadableModel model);
    // Stops a running download (its partial file is kept for a later resume)
    // and forgets the model's entry.
    void cancelDownload(DownloadableModel model);
    // Removes the model's file and any partial download; throws core::Error
    // when the file exists and cannot be removed.
    void deleteModel(DownloadableModel model);

    QMap<QString, DownloadProgress> activeDownloads() const { return activeDownloads_; }
    bool isDownloading(DownloadableModel model) const;

signals:
    void activeDownloadsChanged();

private:
    struct Task;
    void onReadyRead(DownloadableModel model);
    void onFinished(DownloadableModel model);
    void fail(DownloadableModel model, const QString& message);
    void updateEntry(DownloadableModel model, const std::function<void(DownloadProgress&)>& change);
    QString partialPath(DownloadableModel model) const;
    bool isAllowedUrl(const QUrl& url) const;

    QNetworkAccessManager* network_;
    QMap<QString, DownloadProgress> activeDownloads_;
    std::map<DownloadableModel, std::unique_ptr<Task>> downloadTasks_;
    std::map<DownloadableModel, QByteArray> pins_;
    QUrl baseUrl_;
    bool allowInsecureLoopback_ = false;
};

}  // namespace vantorel::transcription
