#include "transcription/model_download_service.h"

#include "core/app_paths.h"
#include "transcription/transcription_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSettings>

namespace vantorel::transcription {

namespace {

// Enough to keep the network moving without holding a model in memory.
constexpr qint64 kReadBufferBytes = 1 << 20;

bool isLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// HTTPS anywhere; plain HTTP only to this computer, where nobody on the way
// can change what arrives.
bool isAllowedBase(const QUrl& base) {
    if (!base.isValid() || base.host().isEmpty()) return false;
    const QString scheme = base.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopback(base.host()));
}

}  // namespace

// One running download: the reply and the file it streams into.
struct ModelDownloadService::Task {
    QNetworkReply* reply = nullptr;
    std::unique_ptr<QSaveFile> file;
    qint64 received = 0;

    ~Task() {
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
        // An uncommitted save file removes its temporary file.
    }
};

QUrl ModelDownloadService::defaultBaseAddress() {
    return QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/"));
}

ModelDownloadService::ModelDownloadService(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ModelDownloadService::~ModelDownloadService() = default;

ModelDownloadService& ModelDownloadService::shared() {
    static auto* instance = new ModelDownloadService();
    return *instance;
}

QList<ModelDownloadService::DownloadableModel> ModelDownloadService::allModels() {
    return {DownloadableModel::whisperBaseEn, DownloadableModel::whisperMediumEn,
            DownloadableModel::whisperLargeV3};
}

QString ModelDownloadService::rawValue(DownloadableModel model) {
    switch (model) {
        case DownloadableModel::whisperBaseEn:
            return QStringLiteral("ggml-base.en");
        case DownloadableModel::whisperMediumEn:
            return QStringLiteral("ggml-medium.en");
        case DownloadableModel::whisperLargeV3:
            break;
    }
    return QStringLiteral("ggml-large-v3");
}

std::optional<ModelDownloadService::DownloadableModel> ModelDownloadService::modelFromRawValue(
    const QString& raw) {
    for (DownloadableModel model : allModels())
        if (rawValue(model) == raw) return model;
    return std::nullopt;
}

QString ModelDownloadService::fileName(DownloadableModel model) {
    return rawValue(model) + QStringLiteral(".bin");
}

QUrl ModelDownloadService::downloadURL(DownloadableModel model) {
    const QSettings settings;
    QUrl base = settings.value(QLatin1String(kBaseAddressKey), defaultBaseAddress()).toUrl();
    if (!isAllowedBase(base)) return {};
    QString path = base.path();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    base.setPath(path + fileName(model));
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}

QString ModelDownloadService::modelsDirectory() {
    return QDir(core::AppPaths::dataDir()).filePath(QStringLiteral("models/whisper"));
}

QString ModelDownloadService::modelFileURL(DownloadableModel model) {
    return QDir(modelsDirectory()).filePath(fileName(model));
}

bool ModelDownloadService::isDownloading(DownloadableModel model) const {
    return downloadTasks_.contains(rawValue(model));
}

void ModelDownloadService::setEntry(const QString& key, const DownloadProgress& entry) {
    activeDownloads_[key] = entry;
    emit activeDownloadsChanged();
}

void ModelDownloadService::startDownload(DownloadableModel model) {
    const QString key = rawValue(model);
    if (downloadTasks_.contains(key)) return;
    DownloadProgress entry;
    entry.id = key;
    setEntry(key, entry);

    const QUrl url = downloadURL(model);
    if (url.isEmpty()) {
        fail(key, tr("The model repository\u2019s address must start with https://."));
        return;
    }
    // The temporary file lives beside the model, so the finished file is
    // renamed into place rather than copied.
    if (!QDir().mkpath(modelsDirectory())) {
        fail(key, tr("The models folder could not be created."));
        return;
    }
    auto task = std::make_shared<Task>();
    task->file = std::make_unique<QSaveFile>(modelFileURL(model));
    task->file->setDirectWriteFallback(false);
    if (!task->file->open(QIODevice::WriteOnly)) {
        fail(key, task->file->errorString());
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vantorel"));
    QNetworkReply* reply = network_->get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    task->reply = reply;
    downloadTasks_.insert(key, task);

    Task* raw = task.get();
    connect(reply, &QNetworkReply::readyRead, this, [this, key, raw] {
        const QByteArray chunk = raw->reply->readAll();
        if (chunk.isEmpty()) return;
        // An error page or a redirect's body is not the model.
        const int status = raw->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300) return;
        if (raw->file->write(chunk) != chunk.size()) {
            fail(key, raw->file->errorString());
            forgetTask(key);
            return;
        }
        raw->received += chunk.size();
        if (!activeDownloads_.contains(key)) return;
        // The length the server announced; none when it sent no length.
        const QVariant length = raw->reply->header(QNetworkRequest::ContentLengthHeader);
        DownloadProgress progress;
        progress.id = key;
        progress.bytesDownloaded = raw->received;
        progress.totalBytes = length.isValid() ? length.toLongLong() : -1;
        progress.progress = progress.totalBytes < 1 ? 0.0
                                                    : static_cast<double>(raw->received) /
                                                          static_cast<double>(progress.totalBytes);
        setEntry(key, progress);
    });
    connect(reply, &QNetworkReply::finished, this, [this, key] { finish(key); });
}

void ModelDownloadService::finish(const QString& key) {
    const auto it = downloadTasks_.constFind(key);
    if (it == downloadTasks_.constEnd()) return;
    const std::shared_ptr<Task> task = *it;
    QNetworkReply* reply = task->reply;
    if (reply->error() != QNetworkReply::NoError) {
        fail(key, reply->errorString());
        forgetTask(key);
        return;
    }
    const QByteArray rest = reply->readAll();
    if (!rest.isEmpty()) {
        if (task->file->write(rest) != rest.size()) {
            fail(key, task->file->errorString());
            forgetTask(key);
            return;
        }
        task->received += rest.size();
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 announced = length.isValid() ? length.toLongLong() : -1;
    if (announced > 0 && task->received < announced) {
        fail(key, tr("The download ended before the whole file arrived."));
        forgetTask(key);
        return;
    }
    // Renaming over an older file replaces it in one step.
    if (!task->file->commit()) {
        fail(key, task->file->errorString());
        forgetTask(key);
        return;
    }
    forgetTask(key);
    if (!activeDownloads_.contains(key)) return;
    DownloadProgress done = activeDownloads_.value(key);
    done.bytesDownloaded = task->received;
    done.totalBytes = announced;
    done.isComplete = true;
    setEntry(key, done);
    done.progress = 1.0;
    setEntry(key, done);
}

void ModelDownloadService::fail(const QString& key, const QString& message) {
    if (!activeDownloads_.contains(key)) return;
    DownloadProgress entry = activeDownloads_.value(key);
    entry.error = message;
    setEntry(key, entry);
}

void ModelDownloadService::forgetTask(const QString& key) {
    // Ending the task aborts its reply and drops its unfinished file; the
    // reply itself goes once the signal that may be running returns.
    downloadTasks_.remove(key);
}

void ModelDownloadService::cancelDownload(DownloadableModel model) {
    const QString key = rawValue(model);
    forgetTask(key);
    if (activeDownloads_.remove(key) > 0) emit activeDownloadsChanged();
}

void ModelDownloadService::deleteModel(DownloadableModel model) {
    const QString path = modelFileURL(model);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return;
    QFile file(path);
    if (!file.remove())
        throw TranscriptionError::modelDeleteFailed(fileName(model), file.errorString());
}

}  // namespace vantorel::transcription
