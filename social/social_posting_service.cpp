#include "social/social_posting_service.h"

#include "core/app_paths.h"
#include "export/export_service.h"
#include "platform/private_runtime_dir.h"
#include "social/clip_schedule_service.h"
#include "social/future_result.h"
#include "social/social_account_service.h"
#include "social/social_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace vantorel::social {

SocialPostingService::SocialPostingService(SocialAccountService& accounts,
                                           ClipScheduleService& schedules,
                                           PostingNotifications notifications,
                                           SocialSettings settings, QObject* parent)
    : QObject(parent),
      accounts_(accounts),
      schedules_(schedules),
      notifications_(std::move(notifications)),
      settings_(std::move(settings)) {
    // Posts render on the export's road, with the brand kit's intro and outro.
    render_ = [](const render::ClipRenderRequest& request, const core::CancellationToken& token) {
        exporting::ExportService::shared().renderDescribed(request, token);
    };
}

SocialPostingService::~SocialPostingService() {
    token_.cancel();
}

SocialPostingService& SocialPostingService::shared() {
    static ClipScheduleService schedules(&ReminderScheduler::shared());
    static auto* service =
        new SocialPostingService(SocialAccountService::shared(), schedules, PostingNotifications(),
                                 SocialSettings::current());
    return *service;
}

QString SocialPostingService::temporaryFolder() {
    return QDir(core::AppPaths::tempDir()).filePath(QStringLiteral("Vantorel_social"));
}

QString SocialPostingService::temporaryFileName(const QString& clipTitle) {
    QString base = clipTitle.left(40);
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    return base + QStringLiteral("_yt_upload.mp4");
}

YouTubeAPIService SocialPostingService::youtubeAPI() const {
    YouTubeAPIService api(settings_, resumeStatePath_);
    api.setSleeper(sleep_);
    return api;
}

QString SocialPostingService::renderToTemp(render::ClipRenderRequest request,
                                           const QString& clipTitle,
                                           const core::CancellationToken& token) const {
    // Rendered posts stay in a folder only this user can enter, so nobody
    // else can plant or read files there.
    const QString folder = temporaryFolder();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (!platform::ensurePrivateDir(folder, platform::currentUserId()))
        throw SocialError::exportFailed(
            QStringLiteral("The temporary folder for posts is not private to you."));
    request.outputPath = QDir(folder).filePath(temporaryFileName(clipTitle));
    QFile::remove(request.outputPath);
    try {
        render_(request, token);
    } catch (const core::CancelledError&) {
        throw;
    } catch (const SocialError&) {
        throw;
    } catch (const std::exception& error) {
        throw SocialError::exportFailed(core::userMessage(error));
    }
    if (!QFileInfo(request.outputPath).isFile())
        throw SocialError::exportFailed(QStringLiteral("The rendered clip is missing."));
    return request.outputPath;
}

void SocialPostingService::reportProgress(double value) {
    QPointer<SocialPostingService> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, value] {
            if (!self) return;
            self->uploadProgress_ = value;
            emit self->changed();
        },
        Qt::QueuedConnection);
}

void SocialPostingService::run(const QString& platform, const QString& clipTitle,
                               std::function<Outcome(const core::CancellationToken&)> work) {
    isPosting_ = true;
    uploadProgress_ = 0.0;
    postingError_.clear();
    thumbnailWarning_.clear();
    playlistWarning_.clear();
    token_ = core::CancellationToken();
    emit changed();
    const core::CancellationToken token = token_;
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, platform, clipTitle] {
        watcher->deleteLater();
        bool success = false;
        try {
            const Outcome outcome = futureResult(watcher->future());
            lastPostedVideoURL_ = outcome.link;
            thumbnailWarning_ = outcome.thumbnailWarning;
            playlistWarning_ = outcome.playlistWarning;
            uploadProgress_ = 1.0;
            success = true;
            if (platform == QLatin1String("Instagram"))
                notifications_.notifyInstagramPosted(clipTitle, outcome.displayHandle);
            else
                notifications_.notifyYouTubePosted(clipTitle, outcome.link);
        } catch (const core::CancelledError&) {
            postingError_.clear();
        } catch (const std::exception& error) {
            postingError_ = core::userMessage(error);
            notifications_.notifyPostFailed(clipTitle, platform, postingError_);
        }
        isPosting_ = false;
        emit changed();
        emit postFinished(success);
    });
    running_ = QtConcurrent::run([work = std::move(work), token] { return work(token); });
    watcher->setFuture(running_);
}

void SocialPostingService::cancel() {
    token_.cancel();
}

void SocialPostingService::postToYouTube(const YouTubePost& post) {
    if (isPosting_) return;
    run(QStringLiteral("YouTube"), post.clipTitle,
        [this, post](const core::CancellationToken& token) {
            const QString accessToken = accounts_.validYouTubeAccessToken(token);
            const QString file = renderToTemp(post.render, post.clipTitle, token);
            Outcome outcome;
            try {
                const YouTubeAPIService api = youtubeAPI();
                const QString videoId = api.uploadVideo(
                    file, post.metadata, accessToken, [this](double v) { reportProgress(v); },
                    token);
                if (!post.thumbnailPath.isEmpty()) {
                    const QString ext = QFileInfo(post.thumbnailPath).suffix().toLower();
                    const QString type =
                        ext == QLatin1String("png") ? QStringLiteral("image/png")
                        : (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
                            ? QStringLiteral("image/jpeg")
                            : QString();
                    try {
                        if (type.isEmpty())
                            throw SocialError::thumbnailFailed(
                                QStringLiteral("Unsupported thumbnail type.") +
                                (ext.isEmpty() ? QString() : QStringLiteral(" (.%1)").arg(ext)));
                        QFile image(post.thumbnailPath);
                        if (!image.open(QIODevice::ReadOnly))
                            throw SocialError::thumbnailFailed(
                                QStringLiteral("The thumbnail file could not be read."));
                        api.setThumbnail(videoId, image.readAll(), type, accessToken, token);
                    } catch (const SocialError& error) {
                        outcome.thumbnailWarning = error.userMessage();
                    }
                }
                if (!post.playlistId.isEmpty()) {
                    try {
                        api.addToPlaylist(videoId, post.playlistId, accessToken, token);
                    } catch (const SocialError& error) {
                        outcome.playlistWarning = error.userMessage();
                    }
                }
                if (post.scheduledClipId) {
                    const QUuid clip = *post.scheduledClipId;
                    QMetaObject::invokeMethod(
                        this,
                        [this, clip, videoId] { schedules_.markPosted(clip, videoId, "YouTube"); },
                        Qt::QueuedConnection);
                }
                outcome.link = QStringLiteral("https://youtu.be/") + videoId;
            } catch (...) {
                QFile::remove(file);
                throw;
            }
            QFile::remove(file);
            return outcome;
        });
}

void SocialPostingService::postToInstagram(const InstagramPost& post) {
    if (isPosting_) return;
    run(QStringLiteral("Instagram"), post.clipTitle,
        [this, post](const core::CancellationToken& token) {
            const auto credentials = accounts_.validInstagramAccount();
            const QString file = renderToTemp(post.render, post.clipTitle, token);
            Outcome outcome;
            try {
                InstagramAPIService api(settings_);
                api.setSleeper(sleep_);
                const auto limit =
                    api.checkPublishingLimit(credentials.igUserId, credentials.accessToken, token);
                if (limit.total - limit.used < 1)
                    throw SocialError::uploadFailed(QStringLiteral(
                        "Instagram\u2019s posting limit for this account is used up for the next "
                        "24 hours. Try again later."));
                const qint64 size = QFileInfo(file).size();
                if (size <= 0)
                    throw SocialError::uploadFailed(
                        QStringLiteral("Could not read video file size."));
                reportProgress(0.02);
                const auto session = api.createReelContainer(
                    credentials.igUserId, credentials.accessToken, post.metadata, token);
                reportProgress(0.08);
                api.uploadVideo(
                    session, file, size, credentials.accessToken,
                    [this](double v) { reportProgress(v); }, token);
                reportProgress(0.82);
                api.waitUntilReady(session.containerId, credentials.accessToken, token);
                reportProgress(0.92);
                const QString mediaId = api.publish(credentials.igUserId, session.containerId,
                                                    credentials.accessToken, token);
                if (post.scheduledClipId) {
                    const QUuid clip = *post.scheduledClipId;
                    QMetaObject::invokeMethod(
                        this,
                        [this, clip, mediaId] {
                            schedules_.markPosted(clip, mediaId, "Instagram");
                        },
                        Qt::QueuedConnection);
                }
                outcome.link = api.fetchPermalink(mediaId, credentials.accessToken, token)
                                   .value_or(QStringLiteral("https://www.instagram.com/"));
                outcome.displayHandle = credentials.displayHandle;
            } catch (...) {
                QFile::remove(file);
                throw;
            }
            QFile::remove(file);
            return outcome;
        });
}

void SocialPostingService::loadPlaylists(bool force) {
    if (playlistsFetchedThisSession_ && !force) return;
    if (!accounts_.youtubeAccount()) {
        playlists_.clear();
        playlistsLoadError_.clear();
        emit changed();
        return;
    }
    if (playlistsLoading_) return;
    playlistsLoading_ = true;
    auto* watcher = new QFutureWatcher<std::vector<YouTubeAPIService::Playlist>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        playlistsLoading_ = false;
        try {
            playlists_ = futureResult(watcher->future());
            playlistsLoadError_.clear();
        } catch (const std::exception& error) {
            playlistsLoadError_ = core::userMessage(error);
        }
        playlistsFetchedThisSession_ = true;
        emit changed();
    });
    const core::CancellationToken token = token_;
    loadingPlaylists_ = QtConcurrent::run([this, token] {
        const QString accessToken = accounts_.validYouTubeAccessToken(token);
        return youtubeAPI().fetchPlaylists(accessToken, token);
    });
    watcher->setFuture(loadingPlaylists_);
}

void SocialPostingService::resetPlaylists() {
    playlists_.clear();
    playlistsLoadError_.clear();
    playlistsFetchedThisSession_ = false;
    emit changed();
}

}  // namespace vantorel::social
