#pragma once

#include "captions/caption_line.h"
#include "captions/caption_style.h"
#include "core/clip.h"
#include "core/project.h"
#include "export/model/export_settings.h"
#include "render/clip_render_request.h"
#include "social/clip_schedule_service.h"
#include "social/posting_run.h"
#include "social/posting_session.h"
#include "social/posting_texts.h"
#include "social/social_posting_context.h"
#include "social/youtube_api.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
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
    bool burnInCaptions = true;  // the sheet's burn-in switch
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
    const SocialServices& services() const { return session_.services(); }

    // Seeds the titles, loads the queue, picks Instagram when only it is
    // connected and loads the playlists.
    void appear();

    SocialPlatform platform() const { return session_.platform(); }
    void setPlatform(SocialPlatform platform) { session_.setPlatform(platform); }
    QString titleFor(const core::Clip& clip) const;
    void setTitle(const QUuid& clipId, const QString& title);
    QStringList resolvedTitles() const;
    QString youtubeDescription() const { return youtubeDescription_; }
    void setYouTubeDescription(const QString& text);
    QString instagramBody() const { return instagramBody_; }
    void setInstagramBody(const QString& text);
    Privacy privacy() const { return session_.privacy(); }
    void setPrivacy(Privacy privacy) { session_.setPrivacy(privacy); }
    QString category() const { return session_.category(); }
    void setCategory(const QString& id) { session_.setCategory(id); }
    bool madeForKids() const { return session_.madeForKids(); }
    void setMadeForKids(bool on) { session_.setMadeForKids(on); }
    QString selectedPlaylistId() const { return session_.selectedPlaylistId(); }
    void setSelectedPlaylistId(const QString& id) { session_.setSelectedPlaylistId(id); }
    QString thumbnailPath() const { return thumbnailPath_; }
    void setThumbnailPath(const QString& path);
    bool shareToFeed() const { return session_.shareToFeed(); }
    void setShareToFeed(bool on) { session_.setShareToFeed(on); }
    QString collaborators() const { return session_.collaborators(); }
    void setCollaborators(const QString& text) { session_.setCollaborators(text); }
    QString audioName() const { return session_.audioName(); }
    void setAudioName(const QString& text) { session_.setAudioName(text); }
    double coverSeconds() const { return coverSeconds_; }
    void setCoverSeconds(double seconds);
    double coverMaximum() const;
    QDateTime scheduledDate() const { return session_.scheduledDate(); }
    void setScheduledDate(const QDateTime& date) { session_.setScheduledDate(date); }
    bool scheduleSaved() const { return session_.scheduleSaved(); }
    bool isLoadingPlaylists() const { return session_.isLoadingPlaylists(); }
    const std::vector<ClipScheduleService::Schedule>& queue() const { return session_.queue(); }
    // Clips posted by the run this pane shows (the one going on, else the last).
    int postedCount() const;
    bool isRunning() const { return run_ != nullptr; }
    // The upload of the clip being posted now, else of the last one this
    // pane posted, while the posting service keeps it; null before the first.
    const core::Job* job() const { return job_.data(); }

    bool isConnected() const;
    bool isPosting() const;
    // Post and Schedule are enabled: an account, at least one clip, every
    // title or caption within its limits, and no post running.
    bool canPost() const;
    // What the first clip's title (YouTube) or caption (Instagram) breaks, if
    // anything (the empty text's message with no clips); canPost judges them all.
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

    // The render of the clip at `index` as this pane posts it: the clip's look
    // with the sheet's settings, its caption lines only when it is the one clip.
    render::ClipRenderRequest renderRequest(size_t index) const;

    // Posts the clips one after another; stops at the first failure. The run
    // goes on when the pane goes.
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
    // Shows `run` (this pane's, or one going on when the pane was made)
    // and reports its end.
    void follow(PostingRun* run);

    ExportSocialPaneInput input_;
    PostingSession session_;
    QHash<QUuid, QString> titles_;
    QString youtubeDescription_;
    QString instagramBody_;
    QString thumbnailPath_;
    double coverSeconds_ = 0.0;
    QPointer<PostingRun> run_;
    QPointer<const core::Job> job_;
    SocialPlatform runPlatform_ = SocialPlatform::youtube;
    int runClips_ = 0;
    int postedCount_ = 0;
    QDateTime scheduledStart_;
    int scheduledClips_ = 0;
};

}  // namespace vantorel::social
