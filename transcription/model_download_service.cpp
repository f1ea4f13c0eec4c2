#include "transcription/model_download_service.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "transcription/transcription_logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

#include <filesystem>

namespace vantorel::transcription {

namespace {

const char* kBaseUrlSetting = "transcription/whisperModelBaseUrl";
const char* kDefaultBaseUrl = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/";

QString sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

struct ModelDownloadService::Task {
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QFile> file;
    qint64 resumeFrom = 0;
    bool started = false;  // the body's first bytes were placed
    QString writeError;
};

ModelDownloadService::ModelDownloadService(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    baseUrl_ =
        QUrl(QSettings().value(kBaseUrlSetting, QString::fromLatin1(kDefaultBaseUrl)).toString());
    for (auto model : allModels()) pins_[model] = pinnedSha256(model);
}

ModelDownloadService::~ModelDownloadService() {
    for (auto& [model, task] : downloadTasks_)
        if (task->reply) {
            task->reply->disconnect(this);
            task->reply->abort();
        }
}

ModelDownloadService& ModelDownloadService::shared() {
    static ModelDownloadService* service = new ModelDownloadService();
    return *service;
}

const std::vector<ModelDownloadService::DownloadableModel>& ModelDownloadService::allModels() {
    static const std::vector<DownloadableModel> all = {DownloadableModel::whisperBaseEn,
                                                       DownloadableModel::whisperMediumEn,
                                                       DownloadableModel::whisperLargeV3};
    return all;
}

QString ModelDownloadService::rawValue(DownloadableModel model) {
    switch (model) {
        case DownloadableModel::whisperBaseEn:
            return QStringLiteral("ggml-base.en");
        case DownloadableModel::whisperMediumEn:
            return QStringLiteral("ggml-medium.en");
        case DownloadableModel::whisperLargeV3:
            return QStringLiteral("ggml-large-v3");
    }
    return {};
}

std::optional<ModelDownloadService::DownloadableModel> ModelDownloadService::modelFromRawValue(
    const QString& text) {
    for (auto model : allModels())
        if (rawValue(model) == text) return model;
    return std::nullopt;
}

QString ModelDownloadService::fileName(DownloadableModel model) {
    return rawValue(model) + ".bin";
}

QByteArray ModelDownloadService::pinnedSha256(DownloadableModel model) {
    // The SHA-256 of the files published in the whisper.cpp model repository.
    switch (model) {
        case DownloadableModel::whisperBaseEn:
            return "a03779c86df3323075f5e796cb2ce5029f00ec8869eee3fdfb897afe36c6d002";
        case DownloadableModel::whisperMediumEn:
            return "cc37e93478338ec7700281a7ac30a10128929eb8f427dda2e865faa8f6da4356";
        case DownloadableModel::whisperLargeV3:
            return "64d182b440b98d5203c4f9bd541544d84c605196c4f7b845dfa11fb23594d1e2";
    }
    return {};
}

QString ModelDownloadService::modelsDirectory() {
    return core::AppPaths::whisperModelsDir();
}

QString ModelDownloadService::modelFileURL(DownloadableModel model) {
    return QDir(modelsDirectory()).filePath(fileName(model));
}

QUrl ModelDownloadService::downloadURL(DownloadableModel model) const {
    QString base = baseUrl_.toString();
    if (!base.endsWith('/')) base += '/';
    return QUrl(base + fileName(model));
}

void ModelDownloadService::setBaseUrl(const QUrl& base) {
    baseUrl_ = base;
}

void ModelDownloadService::setPinnedSha256(DownloadableModel model, const QByteArray& hex) {
    pins_[model] = hex.toLower();
}

void ModelDownloadService::setAllowInsecureLoopbackForTesting(bool allow) {
    allowInsecureLoopback_ = allow;
}

bool ModelDownloadService::isAllowedUrl(const QUrl& url) const {
    if (url.scheme() == QLatin1String("https")) return true;
    if (!allowInsecureLoopback_ || url.scheme() != QLatin1String("http")) return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString ModelDownloadService::partialPath(DownloadableModel model) const {
    return modelFileURL(model) + ".part";
}

bool ModelDownloadService::isDownloading(DownloadableModel model) const {
    return downloadTasks_.count(model) > 0;
}

void ModelDownloadService::updateEntry(DownloadableModel model,
                                       const std::function<void(DownloadProgress&)>& change) {
    auto it = activeDownloads_.find(rawValue(model));
    if (it == activeDownloads_.end()) return;
    change(*it);
    emit activeDownloadsChanged();
}

void ModelDownloadService::fail(DownloadableModel model, const QString& message) {
    qCWarning(lcModelDownload).noquote() << "[ModelDownload] " + rawValue(model) + ": " + message;
    updateEntry(model, [&](DownloadProgress& entry) { entry.error = message; });
}

void ModelDownloadService::startDownload(DownloadableModel model) {
    if (isDownloading(model)) return;
    const QString key = rawValue(model);
    activeDownloads_[key] = DownloadProgress{key, 0, 0, 0.0, false, std::nullopt};
    emit activeDownloadsChanged();

    const QUrl url = downloadURL(model);
    if (!isAllowedUrl(url)) {
        fail(model, QStringLiteral("Model downloads need a secure (https) address."));
        return;
    }
    if (!QDir().mkpath(modelsDirectory())) {
        fail(model, QStringLiteral("Could not create the models folder."));
        return;
    }
    auto task = std::make_unique<Task>();
    task->resumeFrom = QFileInfo(partialPath(model)).size();
    QNetworkRequest request(url);
    if (task->resumeFrom > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(task->resumeFrom) + "-");
    QNetworkReply* reply = network_->get(request);
    task->reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, model] { onReadyRead(model); });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, model](qint64 received, qint64 total) {
                auto it = downloadTasks_.find(model);
                if (it == downloadTasks_.end()) return;
                const qint64 offset = it->second->resumeFrom;
                updateEntry(model, [&](DownloadProgress& entry) {
                    entry.bytesDownloaded = offset + received;
                    entry.totalBytes = total > 0 ? offset + total : 0;
                    entry.progress = entry.totalBytes >= 1
                                         ? double(entry.bytesDownloaded) / double(entry.totalBytes)
                                         : 0.0;
                });
            });
    connect(reply, &QNetworkReply::finished, this, [this, model] { onFinished(model); });
    downloadTasks_[model] = std::move(task);
    qCInfo(lcModelDownload).noquote() << "[ModelDownload] started " + key;
}

void ModelDownloadService::onReadyRead(DownloadableModel model) {
    auto it = downloadTasks_.find(model);
    if (it == downloadTasks_.end()) return;
    Task& task = *it->second;
    QNetworkReply* reply = task.reply;
    if (!reply) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) return;  // the error reaches onFinished
    if (!task.started) {
        task.started = true;
        // A server that ignores the range sends the whole file again.
        const bool resumed = task.resumeFrom > 0 && status == 206;
        if (!resumed) task.resumeFrom = 0;
        task.file = std::make_unique<QFile>(partialPath(model));
        const auto mode =
            resumed ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate);
        if (!task.file->open(mode)) {
            task.writeError = task.file->errorString();
            reply->abort();
            return;
        }
    }
    if (!task.file) return;
    const QByteArray data = reply->readAll();
    if (task.file->write(data) != data.size()) {
        task.writeError = task.file->errorString();
        reply->abort();
    }
}

void ModelDownloadService::onFinished(DownloadableModel model) {
    auto it = downloadTasks_.find(model);
    if (it == downloadTasks_.end()) return;
    onReadyRead(model);
    std::unique_ptr<Task> task = std::move(it->second);
    downloadTasks_.erase(it);
    QNetworkReply* reply = task->reply;
    if (reply) reply->deleteLater();
    if (task->file) task->file->close();

    if (!task->writeError.isEmpty()) {
        fail(model, QStringLiteral("Could not write the model file: ") + task->writeError);
        return;
    }
    if (!reply || reply->error() != QNetworkReply::NoError) {
        const int status =
            reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        if (status == 416) QFile::remove(partialPath(model));  // the partial file is unusable
        fail(model, reply ? reply->errorString() : QStringLiteral("The download was interrupted."));
        return;
    }
    if (!task->started) {
        QFile empty(partialPath(model));
        empty.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

    const QString part = partialPath(model);
    if (sha256Of(part).toLatin1() != pins_[model]) {
        QFile::remove(part);
        fail(model, QStringLiteral("The downloaded model file is damaged (checksum mismatch). "
                                   "Try the download again."));
        return;
    }
    std::error_code error;
    std::filesystem::rename(part.toStdString(), modelFileURL(model).toStdString(), error);
    if (error) {
        fail(model, QStringLiteral("Could not move the model into place: ") +
                        QString::fromStdString(error.message()));
        return;
    }
    qCInfo(lcModelDownload).noquote() << "[ModelDownload] installed " + rawValue(model);
    updateEntry(model, [](DownloadProgress& entry) { entry.isComplete = true; });
    updateEntry(model, [](DownloadProgress& entry) { entry.progress = 1.0; });
}

void ModelDownloadService::cancelDownload(DownloadableModel model) {
    auto it = downloadTasks_.find(model);
    if (it != downloadTasks_.end()) {
        std::unique_ptr<Task> task = std::move(it->second);
        downloadTasks_.erase(it);
        if (task->reply) {
            task->reply->disconnect(this);
            task->reply->abort();
            task->reply->deleteLater();
        }
        if (task->file) task->file->close();
        qCInfo(lcModelDownload).noquote() << "[ModelDownload] cancelled " + rawValue(model);
    }
    if (activeDownloads_.remove(rawValue(model)) > 0) emit activeDownloadsChanged();
}

void ModelDownloadService::deleteModel(DownloadableModel model) {
    const QString path = modelFileURL(model);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw core::Error(QStringLiteral("Could not delete the model file %1.").arg(path));
    QFile::remove(partialPath(model));
}

}  // namespace vantorel::transcription
