/*
 * Renders a clip into a private temporary file, uploads it to YouTube or Instagram as a background
 * job, and keeps the results for the screens. Both kinds of post pass through run(), which creates
 * the job, starts the work and hands its outcome to finishPost or its exception to failPost; a
 * request made while isPosting() holds is ignored. The work returns its results in an Outcome, and
 * schedule marks are queued to this object's thread. Playlists load on a channel of their own, so
 * cancelling a load leaves a running post alone.
 */
#include "social/social_posting_service.h"

#include "core/app_paths.h"
#include "core/file_names.h"
#include "export/export_service.h"
#include "platform/private_runtime_dir.h"
#include "social/clip_schedule_service.h"
#include "social/social_account_service.h"
#include "social/social_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantorel::social {

namespace {

void reportUpload(core::Job& job, const QString& platform, double fraction) {
    job.report({QStringLiteral("Uploading"), QStringLiteral("Uploading to %1\u2026").arg(platform),
                fraction, false});
}

}  // namespace

SocialPostingService::SocialPostingService(SocialAccountService& accounts,
                                           ClipScheduleService& schedules,
                                           PostingNotifications notifications,
                                           SocialSettings settings, QObject* parent)
    : QObject(parent),
      accounts_(accounts),
      schedules_(schedules),
      notifications_(std::move(notifications)),
      settings_(std::move(settings)) {
    // A disconnected channel's playlists are gone at once, also those of a
    // load still under way, whichever screen is open.
    connect(&accounts_, &SocialAccountService::changed, this, [this] {
        // While a channel is connected, the list stays. The second test avoids a needless
        // changed() signal when there is nothing to clear.
        if (accounts_.youtubeAccount()) return;
        if (playlistsLoading_ || playlistsFetchedThisSession_ || !playlists_.empty() ||
            !playlistsLoadError_.isEmpty())
            resetPlaylists();
    });
}

// The request channels go first: a running post is stopped and its work
// waited for before anything it uses goes.
SocialPostingService::~SocialPostingService() = default;

SocialPostingService& SocialPostingService::shared() {
    static ClipScheduleService schedules(&ReminderScheduler::shared());
    static auto* service =
        new SocialPostingService(SocialAccountService::shared(), schedules, PostingNotifications(),
                                 SocialSettings::current());
    return *service;
}

QString SocialPostingService::temporaryFolder() {
    // Under the temporary folder's lease: another instance's start-up sweep
    // leaves a post's render alone while this process lives.
    return core::AppPaths::scratchPath(QStringLiteral("Vantorel_social"));
}

// The name is built from the title alone, for Instagram posts too, so posting a clip again leads
// to the same path; renderToTemp removes an older file there first. A title that yields no usable
// name becomes "Clip".
QString SocialPostingService::temporaryFileName(const QString& clipTitle) {
    core::FileNames::Options options;
    options.fallback = QStringLiteral("Clip");
    options.maxCharacters = 40;
    return core::FileNames::fromText(clipTitle, QStringLiteral("_yt_upload.mp4"), options);
}

YouTubeAPIService SocialPostingService::youtubeAPI() const {
    YouTubeAPIService api(settings_, resumeStatePath_);
    api.setSleeper(sleep_);
    return api;
}

// The message belongs to the latest job, so it disappears when run() replaces that job. A
// cancelled post gives an empty text, as does no post at all.
QString SocialPostingService::postingError() const {
    return job_ && job_->state() == core::Job::State::failed ? job_->errorMessage() : QString();
}

// Returns the path of a finished render, which the caller must delete. Cancels and SocialErrors
// pass unchanged, and other standard exceptions become exportFailed, so the user learns that the
// render failed and not the upload.
QString SocialPostingService::renderToTemp(render::ClipRenderRequest request,
                                           const QString& clipTitle, core::Job& job) const {
    job.report(
        {QStringLiteral("Rendering"), QStringLiteral("Rendering the clip\u2026"), 0.0, true});
    // Rendered posts stay in a folder only this user can enter, so nobody
    // else can plant or read files there.
    const QString folder = temporaryFolder();
    // Makes just the parent folder. Creating the last one here would give it ordinary permissions,
    // so that folder is left to ensurePrivateDir.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (!platform::ensurePrivateDir(folder, platform::currentUserId()))
        throw SocialError::exportFailed(
            QStringLiteral("The temporary folder for posts is not private to you."));
    const QString name = temporaryFileName(clipTitle);
    request.outputPath = QDir(folder).filePath(name);
    // A file left from an earlier post would otherwise pass the isFile check below even if this
    // render wrote nothing.
    QFile::remove(request.outputPath);
    try {
        // Posts take the export's single-clip road: its checks of the source
        // and the trim, the audio step and the brand kit's intro and outro.
        if (render_)
            render_(request, job.token());
        else
            exporting::ExportService::shared().exportClip(request, clipTitle, folder, name,
                                                          job.token());
    } catch (const core::CancelledError&) {
        // Passed on with its type intact, because failPost recognises a cancel by it; wrapped as
        // exportFailed, it could be shown as a failure.
        throw;
    } catch (const SocialError&) {
        throw;
    } catch (const std::exception& error) {
        throw SocialError::exportFailed(core::userMessage(error));
    }
    if (!QFileInfo(request.outputPath).isFile())
        throw SocialError::exportFailed(QStringLiteral("The rendered clip is missing."));
    job.appendLog(QStringLiteral("Rendered ") + QFileInfo(request.outputPath).fileName());
    return request.outputPath;
}

// Clears the warnings of the last post but keeps lastPostedVideoURL_, so the earlier link remains
// until another post succeeds. Callers must check isPosting() first, since this replaces the job
// without looking at the old one.
void SocialPostingService::run(const QString& platform, const QString& clipTitle,
                               std::function<Outcome(core::Job&)> work) {
    thumbnailWarning_.clear();
    playlistWarning_.clear();
    job_ = std::make_unique<core::Job>(
        QStringLiteral("Posting \u201C%1\u201D to %2").arg(clipTitle, platform));
    connect(job_.get(), &core::Job::progressChanged, this, &SocialPostingService::changed);
    job_->start();
    emit changed();
    // The work uses this plain pointer while job_ keeps ownership, so job_ must not be replaced
    // before the work has ended.
    core::Job* job = job_.get();
    posts_.run(
        [work = std::move(work), job](const core::CancellationToken& closing) {
            // Closing the service stops the post as its cancel does.
            const core::CancelHandlerScope link(closing,
                                                [token = job->token()] { token.cancel(); });
            return work(*job);
        },
        [this, platform, clipTitle](const Outcome& outcome) {
            finishPost(platform, clipTitle, outcome);
        },
        [this, platform, clipTitle](const std::exception& error) {
            failPost(platform, clipTitle, error);
        });
}

void SocialPostingService::finishPost(const QString& platform, const QString& clipTitle,
                                      const Outcome& outcome) {
    lastPostedVideoURL_ = outcome.link;
    thumbnailWarning_ = outcome.thumbnailWarning;
    playlistWarning_ = outcome.playlistWarning;
    // Warnings are logged, yet the job completes: the video is online even if its thumbnail or
    // playlist step failed.
    for (const QString& warning : {outcome.thumbnailWarning, outcome.playlistWarning})
        if (!warning.isEmpty()) job_->appendLog(warning);
    job_->appendLog(QStringLiteral("Posted: ") + outcome.link);
    job_->finish(core::Job::State::completed);
    // The name chooses the notification, so it must equal the text that postToInstagram passes to
    // run(); another name takes the YouTube branch.
    if (platform == QLatin1String("Instagram"))
        notifications_.notifyInstagramPosted(clipTitle, outcome.displayHandle);
    else
        notifications_.notifyYouTubePosted(clipTitle, outcome.link);
    emit changed();
    emit postFinished(true);
}

void SocialPostingService::failPost(const QString& platform, const QString& clipTitle,
                                    const std::exception& error) {
    // Stopped by the user: whatever the stopped upload said on its way out
    // is no failure worth telling.
    if (job_->token().isCancelled() || dynamic_cast<const core::CancelledError*>(&error)) {
        job_->appendLog(QStringLiteral("Cancelled"));
        job_->finish(core::Job::State::cancelled);
    } else {
        const QString message = core::userMessage(error);
        job_->appendLog(message);
        job_->finish(core::Job::State::failed, message);
        notifications_.notifyPostFailed(clipTitle, platform, message);
    }
    emit changed();
    // Sent for a cancel as well as a failure. A listener can tell them apart by postingError(),
    // which is empty after a cancel.
    emit postFinished(false);
}

void SocialPostingService::cancel() {
    if (job_) job_->cancel();
}

void SocialPostingService::postToYouTube(const YouTubePost& post) {
    if (isPosting()) return;
    // The post is captured by copy, because the work goes on after this call has returned.
    run(QStringLiteral("YouTube"), post.clipTitle, [this, post](core::Job& job) {
        const core::CancellationToken& token = job.token();
        // Fetched before rendering, so a sign-in problem shows up before time is spent on a
        // render.
        const QString accessToken = accounts_.validYouTubeAccessToken(token);
        const QString file = renderToTemp(post.render, post.clipTitle, job);
        Outcome outcome;
        try {
            const YouTubeAPIService api = youtubeAPI();
            reportUpload(job, QStringLiteral("YouTube"), 0.0);
            // Once this returns, the video is on YouTube. SocialErrors from the thumbnail and
            // playlist steps are therefore turned into warnings; passed on, they would make
            // failPost report a posted video as failed.
            const QString videoId = api.uploadVideo(
                file, post.metadata, accessToken,
                [&job](double v) { reportUpload(job, QStringLiteral("YouTube"), v); }, token);
            job.appendLog(QStringLiteral("Uploaded video ") + videoId);
            if (!post.thumbnailPath.isEmpty()) {
                try {
                    // Read first: a file that cannot be read says so, whatever its type.
                    QFile image(post.thumbnailPath);
                    if (!image.open(QIODevice::ReadOnly)) throw SocialError::fileFailed(image);
                    const QByteArray bytes = image.readAll();
                    // The lower-cased suffix decides the type: "Cover.JPG" is sent as image/jpeg,
                    // while "cover.webp" leaves the type empty and leads to a warning that names
                    // ".webp".
                    const QString ext = QFileInfo(post.thumbnailPath).suffix().toLower();
                    const QString type =
                        ext == QLatin1String("png") ? QStringLiteral("image/png")
                        : (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
                            ? QStringLiteral("image/jpeg")
                            : QString();
                    if (type.isEmpty())
                        throw SocialError::thumbnailFailed(
                            QStringLiteral("Unsupported thumbnail type.") +
                            (ext.isEmpty() ? QString() : QStringLiteral(" (.%1)").arg(ext)));
                    api.setThumbnail(videoId, bytes, type, accessToken, token);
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
                // Queued because this code runs in the background work, while the schedules are
                // updated on the service's thread. The ids are captured by copy, since these
                // locals are gone by the time the call runs.
                QMetaObject::invokeMethod(
                    this,
                    [this, clip, videoId] { schedules_.markPosted(clip, videoId, "YouTube"); },
                    Qt::QueuedConnection);
            }
            outcome.link = QStringLiteral("https://youtu.be/") + videoId;
        } catch (...) {
            // Catching everything removes the render after a cancel as well as after a failure;
            // the exception then goes on to failPost unchanged.
            QFile::remove(file);
            throw;
        }
        QFile::remove(file);
        return outcome;
    });
}

void SocialPostingService::postToInstagram(const InstagramPost& post) {
    if (isPosting()) return;
    run(QStringLiteral("Instagram"), post.clipTitle, [this, post](core::Job& job) {
        const core::CancellationToken& token = job.token();
        const auto report = [&job](double v) { reportUpload(job, QStringLiteral("Instagram"), v); };
        const auto credentials = accounts_.validInstagramAccount();
        const QString file = renderToTemp(post.render, post.clipTitle, job);
        Outcome outcome;
        try {
            InstagramAPIService api(settings_);
            api.setSleeper(sleep_);
            // Asked before a container is created or any video is sent. With a total of 50 and 50
            // used, nothing is left and the post stops here; with 49 used, one post remains and it
            // goes on.
            const auto limit =
                api.checkPublishingLimit(credentials.igUserId, credentials.accessToken, token);
            if (limit.total - limit.used < 1)
                throw SocialError::uploadFailed(QStringLiteral(
                    "Instagram\u2019s posting limit for this account is used up for the next "
                    "24 hours. Try again later."));
            const qint64 size = QFileInfo(file).size();
            // QFileInfo reports size 0 for a missing file, so this catches a lost render as well
            // as an empty one.
            if (size <= 0)
                throw SocialError::uploadFailed(QStringLiteral("Could not read video file size."));
            // The fixed fractions are marks on one progress bar. uploadVideo receives the same
            // callback and its values are shown unscaled, so they need to lie between 0.08 and
            // 0.82 or the bar would jump.
            report(0.02);
            const auto session = api.createReelContainer(
                credentials.igUserId, credentials.accessToken, post.metadata, token);
            report(0.08);
            api.uploadVideo(session, file, size, credentials.accessToken, report, token);
            job.appendLog(QStringLiteral("Uploaded the Reel"));
            report(0.82);
            // Instagram processes a video after the upload, and a container can be published once
            // that has finished, so this wait must come before publish.
            api.waitUntilReady(session.containerId, credentials.accessToken, token);
            report(0.92);
            const QString mediaId = api.publish(credentials.igUserId, session.containerId,
                                                credentials.accessToken, token);
            report(1.0);
            // Marked before the permalink is fetched, so a failed lookup cannot leave a published
            // Reel listed as still to be posted.
            if (post.scheduledClipId) {
                const QUuid clip = *post.scheduledClipId;
                QMetaObject::invokeMethod(
                    this,
                    [this, clip, mediaId] { schedules_.markPosted(clip, mediaId, "Instagram"); },
                    Qt::QueuedConnection);
            }
            // Without a permalink the post still succeeds, and its link leads to Instagram's front
            // page.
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

// The fetched flag is set after a failure too, so showing a screen again does not repeat a failing
// request by itself. `force` skips that check but does not start a second load beside one under
// way.
void SocialPostingService::loadPlaylists(bool force) {
    if (playlistsFetchedThisSession_ && !force) return;
    // With no channel, the fetched flag is left as it is, so this path alone does not stop a later
    // load once a channel is connected.
    if (!accounts_.youtubeAccount()) {
        playlists_.clear();
        playlistsLoadError_.clear();
        emit changed();
        return;
    }
    if (playlistsLoading_) return;
    playlistsLoading_ = true;
    playlistLoads_.run(
        [this](const core::CancellationToken& token) {
            const QString accessToken = accounts_.validYouTubeAccessToken(token);
            return youtubeAPI().fetchPlaylists(accessToken, token);
        },
        [this](std::vector<YouTubeAPIService::Playlist> playlists) {
            playlists_ = std::move(playlists);
            playlistsLoadError_.clear();
            playlistsLoading_ = false;
            playlistsFetchedThisSession_ = true;
            emit changed();
        },
        [this](const std::exception& error) {
            // The error text is all that replaces anything here: after a failed reload, the
            // playlists loaded earlier stay in the list.
            playlistsLoadError_ = core::userMessage(error);
            playlistsLoading_ = false;
            playlistsFetchedThisSession_ = true;
            emit changed();
        });
}

void SocialPostingService::resetPlaylists() {
    // A load still under way asked for the old channel's playlists.
    playlistLoads_.cancel();
    // Cleared here without counting on the cancelled load to call back. Left true, it would make
    // later calls of loadPlaylists return without loading.
    playlistsLoading_ = false;
    playlists_.clear();
    playlistsLoadError_.clear();
    playlistsFetchedThisSession_ = false;
    emit changed();
}

}  // namespace vantorel::social
