#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/clip.h"
#include "core/project.h"
#include "export/model/export_settings.h"
#include "social/clip_schedule_service.h"
#include "social/posting_texts.h"
#include "social/social_posting_context.h"
#include "social/youtube_api.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vantorel::social {

// What the export sheet hands its posting pane.
struct ExportSocialPaneInput {
    std::vector<core::Clip> clips;
    core::Project project;
    exporting::ExportSettings exportSettings;
    captions::CaptionStyle captionStyle;
    captions::CaptionLines captions;  // rendered only when one clip is posted
    QString initialTitle;             // seeds the title of a single clip
};

// The export sheet's posting pane: posts every clip of the sheet in turn to
// YouTube or Instagram, or schedules them 15 minutes apart. All clips share
// the post settings; each has its own title. A fresh model each time the pane
// is shown. Main thread only.
class ExportSocialPaneModel : public QObject {
    Q_OBJECT
public:
    using Privacy = YouTubeAPIService::PrivacyStatus;

    ExportSocialPaneModel(ExportSocialPaneInput input, SocialServices services,
                          QObject* parent = nullptr);
    ~ExportSocialPaneModel() override;

    const ExportSocialPaneInput& input() const { return input_; }
    const std::vector<core::Clip>& clips() const { return input_.clips; }
    const SocialServices& services() const { return services_; }

    // Seeds the titles, loads the queue, picks Instagram when only it is
    // connected and loads the playlists.
    void appear();

    SocialPlatform platform() const { return platform_; }
    void setPlatform(SocialPlatform platform);
    QString titleFor(const core::Clip& clip) const;
    void setTitle(const QUuid& clipId, const QString& title);
    QStringList resolvedTitles() const;
    QString youtubeDescription() const { return youtubeDescription_; }
    void setYouTubeDescription(const QString& text);
    QString instagramBody() const { return instagramBody_; }
    void setInstagramBody(const QString& text);
    Privacy privacy() const { return privacy_; }
    void setPrivacy(Privacy privacy);
    QString category() const { return category_; }
    void setCategory(const QString& id);
    bool madeForKids() const { return madeForKids_; }
    void setMadeForKids(bool on);
    QString selectedPlaylistId() const { return playlistId_; }
    void setSelectedPlaylistId(const QString& id);
    QString thumbnailPath() const { return thumbnailPath_; }
    void setThumbnailPath(const QString& path);
    bool shareToFeed() const { return shareToFeed_; }
    void setShareToFeed(bool on);
    QString collaborators() const { return collaborators_; }
    void setCollaborators(const QString& text);
    QString audioName() const { return audioName_; }
    void setAudioName(const QString& text);
    double coverSeconds() const { return coverSeconds_; }
    void setCoverSeconds(double seconds);
    double coverMaximum() const;
    QDateTime scheduledDate() const { return scheduledDate_; }
    void setScheduledDate(const QDateTime& date);
    bool scheduleSaved() const { return scheduleSaved_; }
    bool isLoadingPlaylists() const { return loadingPlaylists_; }
    const std::vector<ClipScheduleService::Schedule>& queue() const { return queue_; }
    int postedCount() const { return postedCount_; }
    bool isRunning() const { return running_; }

    bool isConnected() const;
    bool isPosting() const;
    // Post and Schedule are enabled: an account, at least one clip, every
    // title or caption within its limits, and no post running.
    bool canPost() const;
    // The first clip whose title (YouTube) or caption (Instagram) breaks a
    // rule, named when it is not the first clip.
    std::optional<QString> textMessage() const;

    QString postButtonText() const;
    QString scheduleButtonText() const;
    QString confirmationTitle() const;
    QString confirmationMessage() const;
    QString postedMessage() const;
    QString scheduledMessage() const;
    QString progressTitle() const;
    QString progressLine() const;  // "2 of 5 · 40%"
    QString footerText() const;
    std::optional<QString> spacingNote() const;

    // Posts the clips one after another; stops at the first failure.
    void postSelectedClips();
    // Stores one schedule per clip; refuses (with the text) when the gate
    // fails or the first time has passed.
    std::optional<QString> scheduleSelectedClips();

    // The Reel options as a schedule carries them.
    QString instagramExtra() const;

signals:
    void changed();
    void postsFinished(bool success, const QString& error);

private:
    void postNext(size_t index);
    void loadPlaylists(bool force);
    void onAccountsChanged();

    ExportSocialPaneInput input_;
    SocialServices services_;
    SocialPlatform platform_ = SocialPlatform::youtube;
    QHash<QUuid, QString> titles_;
    QString youtubeDescription_;
    QString instagramBody_;
    Privacy privacy_ = Privacy::unlisted;
    QString category_ = QStringLiteral("22");
    bool madeForKids_ = false;
    QString playlistId_;
    QString thumbnailPath_;
    bool shareToFeed_ = true;
    QString collaborators_;
    QString audioName_;
    double coverSeconds_ = 0.0;
    int postedCount_ = 0;
    bool running_ = false;
    bool loadingPlaylists_ = false;
    QDateTime scheduledDate_;
    QDateTime scheduledStart_;
    int scheduledClips_ = 0;
    bool scheduleSaved_ = false;
    std::vector<ClipScheduleService::Schedule> queue_;
    bool youtubeConnected_ = false;
};

}  // namespace vantorel::social
