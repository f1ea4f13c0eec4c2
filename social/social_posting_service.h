#pragma once

#include "core/background_work.h"
#include "core/cancellation.h"
#include "core/job.h"
#include "render/clip_render_request.h"
#include "social/instagram_api.h"
#include "social/posting_notifications.h"
#include "social/youtube_api.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::social {

class SocialAccountService;
class ClipScheduleService;

// Renders a clip into a private temporary MP4 and posts it to YouTube or
// Instagram, one post at a time, publishing progress, warnings and the link
// of the post. Each post is a job (label, progress, cancel, log) that the
// posting screens show. The work runs on a worker thread; the published
// values change on the main thread.
class SocialPostingService : public QObject {
    Q_OBJECT
public:
    struct YouTubePost {
        render::ClipRenderRequest render;  // outputPath is chosen here
        QString clipTitle;
        YouTubeAPIService::UploadMetadata metadata;
        QString thumbnailPath;  // empty: YouTube's own
        QString playlistId;     // empty: none
        std::optional<QUuid> scheduledClipId;
    };
    struct InstagramPost {
        render::ClipRenderRequest render;
        QString clipTitle;
        InstagramReelMetadata metadata;
        std::optional<QUuid> scheduledClipId;
    };
    using Renderer =
        std::function<void(const render::ClipRenderRequest&, const core::CancellationToken&)>;

    SocialPostingService(SocialAccountService& accounts, ClipScheduleService& schedules,
                         PostingNotifications notifications, SocialSettings settings,
                         QObject* parent = nullptr);
    ~SocialPostingService() override;

    static SocialPostingService& shared();

    bool isPosting() const { return job_ && job_->isActive(); }
    // The running (or last) post's fraction done.
    double uploadProgress() const { return job_ ? job_->progress().fraction : 0.0; }
    // Why the last post failed; empty when it posted or was cancelled.
    QString postingError() const;
    // The running post, else the last one, as a job; null before the first.
    // It stays until the next post starts.
    const core::Job* job() const { return job_.get(); }
    QString lastPostedVideoURL() const { return lastPostedVideoURL_; }
    QString thumbnailWarning() const { return thumbnailWarning_; }
    QString playlistWarning() const { return playlistWarning_; }
    const std::vector<YouTubeAPIService::Playlist>& playlists() const { return playlists_; }
    QString playlistsLoadError() const { return playlistsLoadError_; }

    // A request while a post runs is dropped.
    void postToYouTube(const YouTubePost& post);
    void postToInstagram(const InstagramPost& post);
    // Stops the running post; it ends as cancelled once its work has stopped.
    void cancel();
    // Loads the channel's playlists once a session unless forced.
    void loadPlaylists(bool force = false);
    bool isLoadingPlaylists() const { return playlistsLoading_; }
    // Forgets the playlists of a channel that was disconnected, and drops a
    // load still under way. A YouTube disconnect does it by itself.
    void resetPlaylists();

    // The private folder of rendered posts.
    static QString temporaryFolder();
    // At most 40 characters of the title (as a reader counts them) made a file
    // name by core::FileNames::fromText ("Clip" when none is left), then
    // "_yt_upload.mp4".
    static QString temporaryFileName(const QString& clipTitle);

    // Renders in place of the export's single-clip road (tests); empty: that road.
    void setRenderer(Renderer renderer) { render_ = std::move(renderer); }
    void setSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }
    void setResumeStatePath(const QString& path) { resumeStatePath_ = path; }

signals:
    void changed();
    // A post ended (successfully or not).
    void postFinished(bool success);

private:
    struct Outcome {
        QString link;
        QString thumbnailWarning;
        QString playlistWarning;
        QString displayHandle;  // Instagram
    };
    QString renderToTemp(render::ClipRenderRequest request, const QString& clipTitle,
                         core::Job& job) const;
    // Starts `work` as this post's job; it reports to the job and polls its token.
    void run(const QString& platform, const QString& clipTitle,
             std::function<Outcome(core::Job&)> work);
    void finishPost(const QString& platform, const QString& clipTitle, const Outcome& outcome);
    void failPost(const QString& platform, const QString& clipTitle, const std::exception& error);
    YouTubeAPIService youtubeAPI() const;

    SocialAccountService& accounts_;
    ClipScheduleService& schedules_;
    PostingNotifications notifications_;
    SocialSettings settings_;
    Renderer render_;
    Sleeper sleep_ = interruptibleSleep;
    QString resumeStatePath_ = YouTubeAPIService::defaultResumeStatePath();
    std::unique_ptr<core::Job> job_;

    QString lastPostedVideoURL_;
    QString thumbnailWarning_;
    QString playlistWarning_;
    std::vector<YouTubeAPIService::Playlist> playlists_;
    QString playlistsLoadError_;
    bool playlistsFetchedThisSession_ = false;
    bool playlistsLoading_ = false;

    // Last: a post's or a playlist load's work ends before the state it
    // reports to goes (closing stops a running post as its cancel does).
    core::BackgroundRequests playlistLoads_{this};
    core::BackgroundRequests posts_{this, core::BackgroundRequests::Keep::every};
};

}  // namespace vantorel::social
