#pragma once

#include "core/clip.h"
#include "core/job.h"
#include "social/clip_schedule_service.h"
#include "social/instagram_api.h"
#include "social/posting_texts.h"
#include "social/social_posting_context.h"
#include "social/social_posting_service.h"
#include "social/youtube_api.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace vantorel::social {

// What the export sheet's posting pane and the clip editor's Social tab have
// in common: the services they post through, the destination and the post
// options both offer, the accounts, the channel's playlists, the posts the
// screen starts (each a job of the posting service, heard to its end), and
// the schedules it stores with their files, the saved confirmation and the
// queue. Each screen's model owns one and keeps its own rules around it.
// Main thread only.
class PostingSession : public QObject {
    Q_OBJECT
public:
    using Privacy = YouTubeAPIService::PrivacyStatus;

    explicit PostingSession(SocialServices services, QObject* parent = nullptr);
    ~PostingSession() override;

    const SocialServices& services() const { return services_; }

    // ---- destination and options ----------------------------------------------------
    SocialPlatform platform() const { return platform_; }
    void setPlatform(SocialPlatform platform);
    // Instagram when only it is connected (a screen opening).
    void preferConnectedPlatform();
    Privacy privacy() const { return privacy_; }
    void setPrivacy(Privacy privacy);
    const QString& category() const { return category_; }
    void setCategory(const QString& id);
    bool madeForKids() const { return madeForKids_; }
    void setMadeForKids(bool on);
    // Cleared when YouTube is disconnected: it names a playlist of that channel.
    const QString& selectedPlaylistId() const { return playlistId_; }
    void setSelectedPlaylistId(const QString& id);
    bool shareToFeed() const { return shareToFeed_; }
    void setShareToFeed(bool on);
    const QString& collaborators() const { return collaborators_; }
    void setCollaborators(const QString& text);
    const QString& audioName() const { return audioName_; }
    void setAudioName(const QString& text);

    // What the platforms receive for a post with these options.
    YouTubeAPIService::UploadMetadata youtubeMetadata(const QString& title,
                                                      const QString& description,
                                                      const QStringList& tags) const;
    InstagramReelMetadata instagramMetadata(const QString& caption, int coverOffsetMs) const;
    // The Reel options as a schedule carries them.
    QString instagramExtra(int coverOffsetMs) const;

    // ---- accounts -------------------------------------------------------------------------
    bool isYouTubeConnected() const;
    bool isInstagramConnected() const;
    // The chosen platform has an account.
    bool isConnected() const;
    // The connected Instagram account's "@handle", else "Instagram".
    QString instagramHandle() const;

    // ---- playlists ------------------------------------------------------------------------
    // Asks the posting service for the channel's playlists (once a session
    // unless forced); playlistsRefreshed follows once it has answered.
    void refreshPlaylists(bool force);
    bool isLoadingPlaylists() const { return loadingPlaylists_ > 0; }

    // ---- posting --------------------------------------------------------------------------
    // The posting service runs a post (this screen's or another's).
    bool isPosting() const;
    // Starts a post of this screen; false when another post holds the service.
    bool post(const SocialPostingService::YouTubePost& post);
    bool post(const SocialPostingService::InstagramPost& post);
    bool ownPostRunning() const { return ownPostRunning_; }
    // The job of the post this screen started last, while the posting
    // service still keeps it; null before the first.
    const core::Job* job() const { return ownJob_.data(); }
    // The running post's progress, 0...100.
    int uploadPercent() const;

    // ---- schedule -------------------------------------------------------------------------
    QDateTime scheduledDate() const { return scheduledDate_; }
    // An invalid date is ignored.
    void setScheduledDate(const QDateTime& date);
    // The refusal of a first post time already past.
    std::optional<QString> pastTimeRefusal() const;
    // A pending schedule of `clip` on the chosen platform with these options.
    ClipScheduleService::Schedule makeSchedule(const core::Clip& clip, const QUuid& projectId,
                                               const QDateTime& at, const QString& title,
                                               const QString& caption, const QStringList& tags,
                                               int coverOffsetMs) const;
    // Stores the schedule with its reminder and writes its file (the schedule
    // stands without the file); the refusal's text when it is not stored.
    std::optional<QString> storeSchedule(const ClipScheduleService::Schedule& schedule);
    // Shows the saved confirmation for a moment and reloads the queue.
    void confirmScheduleSaved();
    bool scheduleSaved() const { return scheduleSaved_; }
    const std::vector<ClipScheduleService::Schedule>& queue() const { return queue_; }
    void reloadQueue();

signals:
    void changed();
    // A post this screen started ended; `error` is empty when it was cancelled.
    void postEnded(bool success, const QString& error);
    // A playlist refresh has its answer (the list, or the load's failure).
    void playlistsRefreshed();

private:
    bool adoptStartedPost();
    void onPostFinished(bool success);
    void onAccountsChanged();
    QString scheduleFolder() const;

    SocialServices services_;
    SocialPlatform platform_ = SocialPlatform::youtube;
    Privacy privacy_ = Privacy::unlisted;
    QString category_ = QStringLiteral("22");
    bool madeForKids_ = false;
    QString playlistId_;
    bool shareToFeed_ = true;
    QString collaborators_;
    QString audioName_;
    int loadingPlaylists_ = 0;
    bool youtubeConnected_ = false;
    bool ownPostRunning_ = false;
    QPointer<const core::Job> ownJob_;
    QDateTime scheduledDate_;
    bool scheduleSaved_ = false;
    std::vector<ClipScheduleService::Schedule> queue_;
};

}  // namespace vantorel::social
