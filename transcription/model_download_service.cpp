#include "transcription/model_download_service.h"

#include "core/app_paths.h"
#include "core/disk_space.h"
#include "core/number_format.h"
#include "core/temporary_folder_lease.h"
#include "media/ffmpeg_error.h"
#include "media/media_transcodes.h"
#include "platform/address_rules.h"
#include "transcription/transcription_error.h"
#include "transcription/transcription_logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vantorel::transcription {

namespace {

// Enough to keep the network moving without holding a model in memory.
constexpr qint64 kReadBufferBytes = 1 << 20;

// A handful of redirects is what a repository and its file store use (the
// public one sends a model to its file store in one); more is a loop.
constexpr int kMostRedirects = 10;

// The speech models are ggml files: they open with the format's magic number,
// the 32-bit value 0x67676d6c ("ggml") stored little-endian, so the first
// four bytes of a model are 6c 6d 67 67 ("lmgg"). A captive portal's page, an
// error page or an empty answer never starts so.
constexpr char kModelMagic[] = "\x6c\x6d\x67\x67";
constexpr qsizetype kModelMagicBytes = 4;

// Whether the first ModelDownloadService::kModelHeaderBytes bytes read as a
// speech model's header, as whisper.cpp reads it: after the magic number,
// eleven 32-bit little-endian hyper-parameters (vocabulary; audio context,
// width, heads, layers; text context, width, heads, layers; mel bands; weight
// type), then the mel filters' bands and bins. A body that only opens with
// the magic number holds no such values.
bool headerReads(QByteArrayView head) {
    if (head.size() < ModelDownloadService::kModelHeaderBytes ||
        !head.startsWith(QByteArrayView(kModelMagic, kModelMagicBytes))) {
        return false;
    }
    const auto value = [&](int index) {
        return qFromLittleEndian<qint32>(head.data() + kModelMagicBytes + 4 * index);
    };
    const auto within = [](qint32 v, qint32 least, qint32 most) { return v >= least && v <= most; };
    const qint32 vocabulary = value(0);
    const qint32 weightType = value(10);
    const qint32 mels = value(9);
    if (!within(vocabulary, 1, 1 << 20) || !within(mels, 1, 1024) || weightType < 0 ||
        weightType % 1000 >= 64 || value(11) != mels || !within(value(12), 1, 1 << 16)) {
        return false;
    }
    // The audio half (context, width, heads, layers) and the text half alike.
    for (const int first : {1, 5}) {
        const qint32 context = value(first);
        const qint32 width = value(first + 1);
        const qint32 heads = value(first + 2);
        const qint32 layers = value(first + 3);
        if (!within(context, 1, 1 << 16) || !within(width, 1, 1 << 16) || !within(heads, 1, 1024) ||
            width % heads != 0 || !within(layers, 1, 1024)) {
            return false;
        }
    }
    return true;
}

// A redirect's next hop: HTTPS anywhere; plain HTTP only while every hop,
// this one included, is on this computer.
bool isAllowedHop(const QUrl& next, bool everyHopLoopback) {
    if (!next.isValid() || next.host().isEmpty()) return false;
    const QString scheme = next.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && everyHopLoopback &&
            platform::isLoopbackHost(next.host()));
}

QString notAModel() {
    return ModelDownloadService::tr("What the model repository sent is not a speech model.");
}

QString tooLarge() {
    return ModelDownloadService::tr(
        "The download was stopped because it is larger than any speech model.");
}

QString endedEarly() {
    return ModelDownloadService::tr("The download ended before the whole file arrived.");
}

QString insecureRedirect() {
    return ModelDownloadService::tr(
        "The model repository sent the download on to an address without https://.");
}

// The full-disk sentence; it names at least 0.1 GB, as "Need 0.0 GB" helps
// nobody (every model offered is larger).
QString fullDisk(qint64 required, const QString& folder) {
    constexpr qint64 kLeastNamedNeed = 107374183;
    return media::FFmpegError::diskSpaceInsufficient(std::max(required, kLeastNamedNeed),
                                                     core::DiskSpace::availableBytes(folder))
        .userMessage();
}

}  // namespace

// One running download: the reply, the partial file it streams into, and
// what is known of the answer so far.
struct ModelDownloadService::Task {
    QNetworkReply* reply = nullptr;
    QTimer* stall = nullptr;  // fires when no data came for the stall time
    QString finalPath;
    QString partialPath;
    QFile file;
    bool opened = false;    // the partial file was made
    bool placed = false;    // renamed into place: nothing to remove
    QByteArray head;        // the first bytes, held until the header has come
    qint64 leastBytes = 0;  // no model of this name is smaller
    qint64 received = 0;
    qint64 announced = -1;  // the answer's length; none below 0
    bool headersAccepted = false;
    bool everyHopLoopback = false;
    int hops = 0;  // redirects followed

    ~Task() {
        if (stall) {
            stall->stop();
            stall->disconnect();
            stall->deleteLater();
        }
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
        if (!placed && opened) {
            file.close();
            QFile::remove(partialPath);
        }
    }
};

QUrl ModelDownloadService::defaultBaseAddress() {
    return QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/"));
}

ModelDownloadService::ModelDownloadService(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {}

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

qint64 ModelDownloadService::leastModelBytes(DownloadableModel model) {
    // The weights in 16-bit floats (74, 769 and 1550 million of them), less
    // a margin: the published files are 148 MB, 1.53 GB and 3.10 GB.
    switch (model) {
        case DownloadableModel::whisperBaseEn:
            return 140'000'000;
        case DownloadableModel::whisperMediumEn:
            return 1'450'000'000;
        case DownloadableModel::whisperLargeV3:
            return 2'900'000'000;
    }
    return 0;
}

QUrl ModelDownloadService::downloadURL(DownloadableModel model) {
    const QVariant stored = QSettings().value(QLatin1String(kBaseAddressKey));
    QUrl base = stored.toString().trimmed().isEmpty() ? defaultBaseAddress() : stored.toUrl();
    if (!platform::isTrustedBaseAddress(base)) return {};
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
    // The partial file lives beside the model, so the finished file is
    // renamed into place rather than copied.
    if (!QDir().mkpath(modelsDirectory())) {
        fail(key, tr("The models folder could not be created."));
        return;
    }
    // While this process lives, another one's start-up sweep leaves the
    // partial file alone.
    core::TemporaryFolderLease::hold();
    auto task = std::make_shared<Task>();
    task->finalPath = modelFileURL(model);
    task->partialPath = media::partialPathFor(task->finalPath);
    task->everyHopLoopback = platform::isLoopbackHost(url.host());
    task->leastBytes = limits_.leastBytes.value_or(leastModelBytes(model));
    task->stall = new QTimer(this);
    task->stall->setSingleShot(true);
    task->stall->setInterval(limits_.stall);
    downloadTasks_.insert(key, task);
    connect(task->stall, &QTimer::timeout, this, [this, key] { failTask(key, stallSentence()); });
    request(key, *task, url);
}

void ModelDownloadService::request(const QString& key, Task& task, const QUrl& url) {
    // Redirects are followed here, each hop checked first (follow).
    QNetworkRequest asked = platform::requestFollowingNoRedirect(url);
    asked.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vantorel"));
    QNetworkReply* reply = network_->get(asked);
    reply->setReadBufferSize(kReadBufferBytes);
    task.reply = reply;
    task.headersAccepted = false;
    watchReply(key, &task);
    task.stall->start();
}

void ModelDownloadService::follow(const QString& key, Task& task, const QUrl& target) {
    const QUrl to = task.reply->url().resolved(target);
    if (++task.hops > kMostRedirects) {
        failTask(key, tr("The model repository redirected the download too many times."),
                 QStringLiteral("%1 redirects").arg(kMostRedirects));
        return;
    }
    if (!isAllowedHop(to, task.everyHopLoopback)) {
        failTask(
            key, insecureRedirect(),
            QStringLiteral("redirect to %1 refused").arg(to.toDisplayString(QUrl::RemoveUserInfo)));
        return;
    }
    task.everyHopLoopback = task.everyHopLoopback && platform::isLoopbackHost(to.host());
    QNetworkReply* done = std::exchange(task.reply, nullptr);
    done->disconnect();
    done->deleteLater();
    request(key, task, to);
}

void ModelDownloadService::watchReply(const QString& key, Task* raw) {
    QNetworkReply* reply = raw->reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, key, raw] {
        raw->stall->start();
        const int status = raw->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect or an error answer is dealt with when it ends.
        if (status >= 200 && status < 300) acceptHeaders(key, *raw);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, key, raw] {
        raw->stall->start();
        const QByteArray chunk = raw->reply->readAll();
        if (chunk.isEmpty()) return;
        // An error page or a redirect's body is not the model.
        const int status = raw->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300) return;
        if (!acceptHeaders(key, *raw) || !take(key, *raw, chunk)) return;
        publishProgress(key, *raw);
    });
    connect(reply, &QNetworkReply::finished, this, [this, key] { finish(key); });
}

bool ModelDownloadService::acceptHeaders(const QString& key, Task& task) {
    if (task.headersAccepted) return true;
    const int status = task.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = task.reply->header(QNetworkRequest::ContentLengthHeader);
    task.announced = length.isValid() ? length.toLongLong() : -1;
    // Only a whole file answers a plain request: a 204 or a 206 is no model.
    if (status != 200 || task.announced == 0) {
        failTask(key, notAModel(),
                 QStringLiteral("HTTP %1, length %2").arg(status).arg(task.announced));
        return false;
    }
    if (task.announced > 0) {
        const qint64 available = core::DiskSpace::availableBytes(modelsDirectory());
        if (task.announced > available) {
            failTask(
                key, fullDisk(task.announced, modelsDirectory()),
                QStringLiteral("%1 bytes announced, %2 free").arg(task.announced).arg(available));
            return false;
        }
        if (task.announced > limits_.mostBytes) {
            failTask(key, tooLarge(), QStringLiteral("%1 bytes announced").arg(task.announced));
            return false;
        }
        if (task.announced < task.leastBytes) {
            failTask(key, notAModel(),
                     QStringLiteral("%1 bytes announced, a model has at least %2")
                         .arg(task.announced)
                         .arg(task.leastBytes));
            return false;
        }
    }
    task.headersAccepted = true;
    return true;
}

bool ModelDownloadService::take(const QString& key, Task& task, QByteArray chunk) {
    if (chunk.isEmpty()) return true;
    task.received += chunk.size();
    if (task.received > limits_.mostBytes) {
        failTask(key, tooLarge(), QStringLiteral("more than %1 bytes").arg(limits_.mostBytes));
        return false;
    }
    if (!task.opened) {
        task.head += chunk;
        if (task.head.size() >= kModelMagicBytes &&
            !task.head.startsWith(QByteArrayView(kModelMagic, kModelMagicBytes))) {
            failTask(key, notAModel(), QStringLiteral("the body does not open as a model file"));
            return false;
        }
        if (task.head.size() < kModelHeaderBytes) return true;
        if (!headerReads(task.head)) {
            failTask(key, notAModel(), QStringLiteral("the model file's header does not read"));
            return false;
        }
        // Whatever sits at the partial name (a link, a killed run's file)
        // goes, so the write lands in a file of our own.
        QFile::remove(task.partialPath);
        task.file.setFileName(task.partialPath);
        if (!task.file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            failTask(key, tr("The model could not be saved in the models folder."),
                     task.file.errorString());
            return false;
        }
        task.opened = true;
        chunk = std::exchange(task.head, {});
    }
    // A write the disk cannot take whole is short; the next one says why.
    qint64 written = 0;
    for (qint64 step = 0; written < chunk.size(); written += step) {
        step = task.file.write(chunk.constData() + written, chunk.size() - written);
        if (step <= 0) break;
    }
    if (written != chunk.size()) {
        const QString reason = task.file.errorString();
        failTask(key,
                 core::DiskSpace::saysDiskFull(reason)
                     ? fullDisk(std::max(task.announced, task.received), modelsDirectory())
                     : tr("The model could not be saved in the models folder."),
                 reason);
        return false;
    }
    return true;
}

void ModelDownloadService::publishProgress(const QString& key, const Task& task) {
    if (!activeDownloads_.contains(key)) return;
    DownloadProgress progress;
    progress.id = key;
    progress.bytesDownloaded = task.received;
    progress.totalBytes = task.announced;
    progress.progress = task.announced < 1 ? 0.0
                                           : static_cast<double>(task.received) /
                                                 static_cast<double>(task.announced);
    setEntry(key, progress);
}

void ModelDownloadService::finish(const QString& key) {
    const auto it = downloadTasks_.constFind(key);
    if (it == downloadTasks_.constEnd()) return;
    const std::shared_ptr<Task> task = *it;
    QNetworkReply* reply = task->reply;
    if (reply->error() != QNetworkReply::NoError) {
        failTask(key, failureSentence(key, reply), reply->errorString());
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (status >= 300 && status < 400 && target.isValid()) {
        follow(key, *task, target.toUrl());
        return;
    }
    if (!acceptHeaders(key, *task) || !take(key, *task, reply->readAll())) return;
    if (!task->opened) {
        // Fewer bytes than a model's header: an empty or tiny answer.
        failTask(key, notAModel(), QStringLiteral("%1 bytes").arg(task->received));
        return;
    }
    // Checked here too for an answer that announced no length.
    if (task->received < task->leastBytes) {
        failTask(key, notAModel(),
                 QStringLiteral("%1 bytes, a model has at least %2")
                     .arg(task->received)
                     .arg(task->leastBytes));
        return;
    }
    if (task->announced > 0 && task->received != task->announced) {
        failTask(key, endedEarly(),
                 QStringLiteral("%1 of %2 bytes").arg(task->received).arg(task->announced));
        return;
    }
    task->file.close();
    if (task->file.error() != QFileDevice::NoError) {
        const QString reason = task->file.errorString();
        failTask(key,
                 core::DiskSpace::saysDiskFull(reason)
                     ? fullDisk(task->received, modelsDirectory())
                     : tr("The model could not be saved in the models folder."),
                 reason);
        return;
    }
    // Renaming over an older file replaces it in one step.
    if (std::rename(QFile::encodeName(task->partialPath).constData(),
                    QFile::encodeName(task->finalPath).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        failTask(key, tr("The model could not be saved in the models folder."), reason);
        return;
    }
    task->placed = true;
    forgetTask(key);
    if (!activeDownloads_.contains(key)) return;
    DownloadProgress done = activeDownloads_.value(key);
    done.bytesDownloaded = task->received;
    done.totalBytes = task->announced;
    done.isComplete = true;
    setEntry(key, done);
    done.progress = 1.0;
    setEntry(key, done);
}

QString ModelDownloadService::failureSentence(const QString& key, QNetworkReply* reply) const {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 404 || status == 410) {
        const auto model = modelFromRawValue(key);
        return tr("The model repository has no file named \u201C%1\u201D.")
            .arg(model ? fileName(*model) : key);
    }
    if (status >= 400) return tr("The model repository answered with error %1.").arg(status);
    switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
            return tr(
                "The model repository could not be reached; check the internet connection and "
                "try again.");
        case QNetworkReply::SslHandshakeFailedError:
            return tr(
                "The model repository\u2019s secure connection could not be trusted, so nothing "
                "was downloaded.");
        case QNetworkReply::RemoteHostClosedError:
            return endedEarly();
        case QNetworkReply::TimeoutError:
            return stallSentence();
        default:
            break;
    }
    return tr("The model could not be downloaded; try again later.");
}

QString ModelDownloadService::stallSentence() const {
    const double seconds = static_cast<double>(limits_.stall.count()) / 1000.0;
    return tr("The download stalled: nothing arrived for %1 seconds.").arg(core::shortest(seconds));
}

void ModelDownloadService::failTask(const QString& key, const QString& message,
                                    const QString& detail) {
    qCWarning(lcTranscription).noquote()
        << QStringLiteral("[ModelDownload] %1 not downloaded: %2%3")
               .arg(key, message,
                    detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail));
    fail(key, message);
    forgetTask(key);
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
