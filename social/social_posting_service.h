#pragma once

#include "core/cancellation.h"
#include "render/clip_render_request.h"
#include "social/instagram_api.h"
#include "social/posting_notifications.h"
#include "social/youtube_api.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::social {

class SocialAccountService;
class ClipScheduleService;

// Renders a clip into a private temporary MP4 and posts it to YouTube or
// Instagram, one post at a time, publishing progress, warnings and the link
// of the post. The work runs on a worker thread; the published values change
// on the main thread.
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

    bool isPosting() const { return isPosting_; }
    double uploadProgress() const { return uploadProgress_; }
    QString postingError() const { return postingError_; }
    QString lastPostedVideoURL() const { return lastPostedVideoURL_; }
    QString thumbnailWarning() const { return thumbnailWarning_; }
    QString playlistWarning() const { return playlistWarning_; }
    const std::vector<YouTubeAPIService::Playlist>& playlists() const { return playlists_; }
    QString playlistsLoadError() const { return playlistsLoadError_; }

    // A request while a post runs is dropped.
    void postToYouTube(const YouTubePost& post);
    void postToInstagram(const InstagramPost& post);
    void cancel();
    // Loads the channel's playlists once a session unless forced.
    void loadPlaylists(bool force = false);
    bool isLoadingPlaylists() const { return playlistsLoading_; }
    // Forgets the playlists of a channel that was disconnected.
    void resetPlaylists();

    // The private folder of rendered posts.
    static QString temporaryFolder();
    // "<first 40 characters of the title, '/' as '-'>_yt_upload.mp4"
    static QString temporaryFileName(const QString& clipTitle);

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
                         const core::CancellationToken& token) const;
    void run(const QString& platform, const QString& clipTitle,
             std::function<Outcome(const core::CancellationToken&)> work);
    void reportProgress(double value);
    YouTubeAPIService youtubeAPI() const;

    SocialAccountService& accounts_;
    ClipScheduleService& schedules_;
    PostingNotifications notifications_;
    SocialSettings settings_;
    Renderer render_;
    Sleeper sleep_ = interruptibleSleep;
    QString resumeStatePath_ = YouTubeAPIService::defaultResumeStatePath();
    core::CancellationToken token_;
    QFuture<Outcome> running_;
    QFuture<std::vector<YouTubeAPIService::Playlist>> loadingPlaylists_;

    bool isPosting_ = false;
    double uploadProgress_ = 0.0;
    QString postingError_;
    QString lastPostedVideoURL_;
    QString thumbnailWarning_;
    QString playlistWarning_;
    std::vector<YouTubeAPIService::Playlist> playlists_;
    QString playlistsLoadError_;
    bool playlistsFetchedThisSession_ = false;
    bool playlistsLoading_ = false;
};

}  // namespace vantorel::social
