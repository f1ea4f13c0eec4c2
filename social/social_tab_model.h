#pragma once

#include "core/background_work.h"
#include "render/clip_render_request.h"
#include "social/clip_schedule_service.h"
#include "social/instagram_api.h"
#include "social/posting_session.h"
#include "social/posting_texts.h"
#include "social/social_posting_context.h"
#include "social/social_thumbnails.h"
#include "social/youtube_api.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::social {

// The state and rules of the clip editor's Social tab for one clip: the post
// copy, the YouTube or Instagram options, the custom or suggested thumbnail,
// the hashtags, the schedule and the queue, and posting now. A fresh model is
// made each time the tab is shown; it restores what the clip had (its
// schedule, else its per-clip drafts). Main thread only.
class SocialTabModel : public QObject {
    Q_OBJECT
public:
    using Privacy = YouTubeAPIService::PrivacyStatus;
    // Per-clip draft keys, followed by the clip id in upper case.
    static constexpr auto kTitleDraft = "vantorel.social.youtubeTitle.";
    static constexpr auto kMadeForKidsDraft = "vantorel.social.madeForKids.";
    static constexpr auto kThumbnailDraft = "vantorel.social.thumbnailPath.";
    static constexpr auto kPlaylistDraft = "vantorel.social.playlistId.";

    SocialTabModel(std::function<SocialClipContext()> context, SocialServices services,
                   QObject* parent = nullptr);
    ~SocialTabModel() override;

    SocialClipContext context() const { return context_(); }
    const SocialServices& services() const { return session_.services(); }

    // ---- appearance ----------------------------------------------------------
    // Restores the clip's schedule or drafts, the queue, the thumbnail and the
    // playlist, starts the playlist refresh and the suggested frames.
    void loadDrafts();
    void refreshPlaylists(bool force) { session_.refreshPlaylists(force); }
    void regenerateThumbnailCandidates();
    void cancelThumbnailCandidates();

    // ---- state ---------------------------------------------------------------
    SocialPlatform destination() const { return session_.platform(); }
    void setDestination(SocialPlatform destination) { session_.setPlatform(destination); }
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    Privacy privacy() const { return session_.privacy(); }
    void setPrivacy(Privacy privacy) { session_.setPrivacy(privacy); }
    const QString& category() const { return session_.category(); }
    void setCategory(const QString& id) { session_.setCategory(id); }
    bool madeForKids() const { return session_.madeForKids(); }
    void setMadeForKids(bool on);
    const QString& selectedPlaylistId() const { return session_.selectedPlaylistId(); }
    void setSelectedPlaylistId(const QString& id);
    bool isLoadingPlaylists() const { return session_.isLoadingPlaylists(); }
    bool shareToFeed() const { return session_.shareToFeed(); }
    void setShareToFeed(bool on) { session_.setShareToFeed(on); }
    const QString& collaborators() const { return session_.collaborators(); }
    void setCollaborators(const QString& text) { session_.setCollaborators(text); }
    const QString& audioName() const { return session_.audioName(); }
    void setAudioName(const QString& text) { session_.setAudioName(text); }
    int coverOffsetMs() const { return coverOffsetMs_; }
    QDateTime scheduledDate() const { return session_.scheduledDate(); }
    void setScheduledDate(const QDateTime& date) { session_.setScheduledDate(date); }
    bool scheduleSaved() const { return session_.scheduleSaved(); }
    bool isGeneratingCaption() const { return generatingCaption_; }
    const std::vector<ClipScheduleService::Schedule>& queue() const { return session_.queue(); }
    void reloadQueue() { session_.reloadQueue(); }

    // ---- derived ---------------------------------------------------------------
    bool isYouTubeConnected() const { return session_.isYouTubeConnected(); }
    bool isInstagramConnected() const { return session_.isInstagramConnected(); }
    bool isTitleValid() const;
    std::optional<QString> titleValidationMessage() const;
    QString instagramCaptionText() const;
    bool canPost() const;
    // The notice under Post Now (title or caption rule), when there is one.
    std::optional<QString> postNotice() const;
    // "Connect YouTube above to schedule or post" while the chosen platform has no account.
    std::optional<QString> lockNotice() const;
    QString titleCounterText() const;
    bool titleCounterOverLimit() const;
    QString descriptionCounterText() const;  // YouTube: "n / 5000"; Instagram: "n / 2200"
    bool descriptionCounterOverLimit() const;
    QString aspectNote() const;
    bool isClipVertical() const;  // preview narrower than 0.95
    QString recommendedSizeText() const;
    QString progressText() const;  // "Uploading to YouTube… 42%"
    QString confirmationTitle() const;
    QString confirmationMessage() const;
    QString postSuccessMessage() const;
    std::optional<QString> playlistNote() const;
    QStringList hashtags() const;
    // The render of the clip as the tab posts it: the clip as edited, its
    // hook card as the editor shows it, captions not burned in.
    render::ClipRenderRequest renderRequest() const;

    // ---- posting -----------------------------------------------------------------
    // Starts the post the user confirmed (nothing when the rules fail).
    void confirmPost();
    bool ownPostRunning() const { return session_.ownPostRunning(); }
    // The upload this tab started last, while the posting service keeps it;
    // null before the first.
    const core::Job* job() const { return session_.job(); }

    // ---- thumbnail ----------------------------------------------------------------
    const QImage& thumbnailImage() const { return thumbnailImage_; }
    const QString& thumbnailPath() const { return thumbnailPath_; }
    const std::optional<QString>& thumbnailValidationMessage() const { return thumbMessage_; }
    const std::optional<QString>& thumbnailResolutionWarning() const { return thumbResolution_; }
    const std::optional<QString>& thumbnailAspectWarning() const { return thumbAspect_; }
    // A file the user chose or dropped.
    void chooseThumbnail(const QString& path);
    void removeThumbnail();
    const std::vector<ThumbnailCandidate>& thumbnailCandidates() const { return candidates_; }
    std::vector<ThumbnailCandidate> visibleThumbnailCandidates() const;
    std::optional<QUuid> selectedCandidateId() const { return selectedCandidate_; }
    bool isGeneratingCandidates() const { return generatingCandidates_; }
    void selectCandidate(const QUuid& id);

    // ---- hashtags and text ----------------------------------------------------------
    void tapHashtag(const QString& tag);
    void copyAllHashtags();
    void copyCaption();
    void generateCaption();
    // The prompt the language model is asked with for the current destination.
    QString captionPrompt() const;
    // The starting description of a clip: its hook line, the clip's own
    // words (its title when the hook is a stock line), as a sentence.
    static QString contentDescription(const core::Clip& clip, const QString& title);

    // ---- schedule -------------------------------------------------------------------
    // Stores the clip's schedule for the chosen platform and its reminder, the
    // drafts and the schedule file. A time already past (or any refusal) is
    // not saved and its text returned.
    std::optional<QString> scheduleCurrentClip();
    void removeQueued(const ClipScheduleService::Schedule& schedule);

signals:
    void changed();
    // A post this tab started ended.
    void postSucceeded();
    void postFailed(const QString& message);

private:
    QString draftKey(const char* prefix) const;
    void writeDraft(const char* prefix, const QVariant& value);
    void removeDraft(const char* prefix);
    void rememberPostChoices(const QString& title);
    void applyThumbnailCheck(const ThumbnailCheck& check);
    void clearThumbnail();
    void onPostEnded(bool success, const QString& error);
    void dropMissingPlaylist();
    void runYouTubePost(const YouTubeAPIService::UploadMetadata& metadata,
                        const QString& playlistId);
    void runInstagramPost(const InstagramReelMetadata& metadata);
    QString draftsFolder() const;

    std::function<SocialClipContext()> context_;
    PostingSession session_;
    QUuid clipId_;

    QString title_;
    QString caption_;
    int coverOffsetMs_ = 0;
    QImage thumbnailImage_;
    QString thumbnailPath_;
    std::optional<QString> thumbMessage_;
    std::optional<QString> thumbResolution_;
    std::optional<QString> thumbAspect_;
    std::vector<ThumbnailCandidate> candidates_;
    std::optional<QUuid> selectedCandidate_;
    bool generatingCandidates_ = false;
    bool generatingCaption_ = false;
    // Last, so it goes first: its destructor cancels the suggested frames
    // still being made and waits for them before what they fill is gone.
    core::BackgroundRequests candidateRequests_{this};
};

}  // namespace vantorel::social
