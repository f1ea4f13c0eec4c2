/*
 * Keeps the state behind the export sheet's posting pane and turns it into posts or schedules.
 * Account, platform and post options live in the PostingSession, while titles, texts, thumbnail
 * and cover live here. Posting builds a finished post from each clip, hands the list to a
 * PostingRun and then follows that run, copying its progress so the pane can still report it once
 * the run is gone. Scheduling passes the same gate, canPost(), but stores one entry per clip
 * through the session. A view can redraw on changed() alone, since the session's own signal is
 * forwarded to it.
 */
#include "social/export_social_pane_model.h"

#include "social/post_render_request.h"
#include "social/social_posting_service.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vantorel::social {

namespace {

// Has no default label, so a compiler that checks switches over enums can point out an enumerator
// added later. A value outside the list gives an empty string.
QString aspectText(exporting::ExportAspectRatio aspect) {
    using A = exporting::ExportAspectRatio;
    switch (aspect) {
        case A::source:
            return QStringLiteral("Source");
        case A::portrait:
            return QStringLiteral("9:16");
        case A::portrait45:
            return QStringLiteral("4:5");
        case A::square:
            return QStringLiteral("1:1");
        case A::classic43:
            return QStringLiteral("4:3");
        case A::landscape:
            return QStringLiteral("16:9");
    }
    return {};
}

QString sizeText(exporting::ExportOutputSize size) {
    using S = exporting::ExportOutputSize;
    switch (size) {
        case S::source:
            return QStringLiteral("Source");
        case S::hd720:
            return QStringLiteral("720p");
        case S::hd1080:
            return QStringLiteral("1080p");
        case S::uhd4K:
            return QStringLiteral("4K");
    }
    return {};
}

}  // namespace

// The posting service may be null, and follow() accepts a null run, so a pane without either
// starts idle. The changed() that follow() emits here comes before a view can have connected, so a
// new view must read the state once by itself.
ExportSocialPaneModel::ExportSocialPaneModel(ExportSocialPaneInput input, SocialServices services,
                                             QObject* parent)
    : QObject(parent), input_(std::move(input)), session_(std::move(services)) {
    connect(&session_, &PostingSession::changed, this, &ExportSocialPaneModel::changed);
    // A run of an earlier pane of the sheet may still be going.
    if (session_.services().posting) follow(PostingRun::active(*session_.services().posting));
}

ExportSocialPaneModel::~ExportSocialPaneModel() = default;

void ExportSocialPaneModel::appear() {
    for (const core::Clip& clip : input_.clips) {
        // A title already held stays, so calling appear() again does not overwrite what was typed.
        if (titles_.contains(clip.id)) continue;
        // The sheet's title is used only for a single clip, because several clips would otherwise
        // share it. Trimming serves the test alone: a title of blanks counts as none and the clip
        // gets its default title.
        if (input_.clips.size() == 1 && !trimmedText(input_.initialTitle).isEmpty())
            titles_.insert(clip.id, leftCharacters(input_.initialTitle, kYouTubeTitleLimit));
        else
            titles_.insert(clip.id, defaultPostTitle(clip));
    }
    session_.reloadQueue();
    session_.preferConnectedPlatform();
    // Waits for the event loop, so appear() returns before the playlists are asked for. With this
    // as the context object, the call is dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, [this] { session_.refreshPlaylists(false); });
    emit changed();
}

void ExportSocialPaneModel::setYouTubeDescription(const QString& text) {
    youtubeDescription_ = text;
    emit changed();
}

void ExportSocialPaneModel::setInstagramBody(const QString& text) {
    instagramBody_ = text;
    emit changed();
}

void ExportSocialPaneModel::setThumbnailPath(const QString& path) {
    thumbnailPath_ = path;
    emit changed();
}

void ExportSocialPaneModel::setCoverSeconds(double seconds) {
    // NaN and infinity become 0, since std::clamp would let NaN through. For a clip from 12 s to
    // 20 s the maximum is 8, so 9.5 is stored as 8 and -1 as 0.
    coverSeconds_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, coverMaximum()) : 0.0;
    emit changed();
}

// Stays at 0.5 or more for very short clips, which leaves the cover control a range to move in and
// keeps the upper bound of the clamp above its lower one.
double ExportSocialPaneModel::coverMaximum() const {
    if (input_.clips.empty()) return 1.0;
    const core::Clip& first = input_.clips.front();
    return std::max(first.endTime - first.startTime, 0.5);
}

// Falls back to the default title without storing it, so titles can be read before appear() has
// seeded them.
QString ExportSocialPaneModel::titleFor(const core::Clip& clip) const {
    const auto it = titles_.find(clip.id);
    return it != titles_.end() ? *it : defaultPostTitle(clip);
}

// Stores the text as typed, with no trimming or cutting; canPost() is what rejects a bad one. An
// emptied title stays empty, because its key is still in the hash and the default is no longer
// used.
void ExportSocialPaneModel::setTitle(const QUuid& clipId, const QString& title) {
    titles_.insert(clipId, title);
    emit changed();
}

QStringList ExportSocialPaneModel::resolvedTitles() const {
    QStringList titles;
    for (const core::Clip& clip : input_.clips) titles << titleFor(clip);
    return titles;
}

bool ExportSocialPaneModel::isConnected() const {
    return session_.isConnected();
}

bool ExportSocialPaneModel::isPosting() const {
    return session_.isPosting();
}

// For Instagram the title is judged as part of the caption built from it and the shared body, so a
// long title can break the caption limit even when the body alone would fit.
std::optional<QString> ExportSocialPaneModel::textMessage() const {
    const bool instagram = platform() == SocialPlatform::instagram;
    const QStringList titles = resolvedTitles();
    if (titles.isEmpty())
        return instagram ? instagramCaptionError(instagramCaption(QString(), instagramBody_))
                         : youtubeTitleError(QString());
    // The message speaks for the first clip; Post and Schedule judge them all.
    return instagram ? instagramCaptionError(instagramCaption(titles.front(), instagramBody_))
                     : youtubeTitleError(titles.front());
}

// Gate for both posting and scheduling. run_ is tested besides isPosting() because it also covers
// a run this pane merely follows, and it stays set until that run's end has been handled.
bool ExportSocialPaneModel::canPost() const {
    // Nothing to post is not a post.
    if (input_.clips.empty() || !isConnected() || isPosting() || run_) return false;
    const bool instagram = platform() == SocialPlatform::instagram;
    // One bad title blocks the whole batch, since a run takes all the clips together.
    for (const QString& title : resolvedTitles()) {
        const bool bad =
            instagram ? instagramCaptionError(instagramCaption(title, instagramBody_)).has_value()
                      : youtubeTitleError(title).has_value();
        if (bad) return false;
    }
    return true;
}

QString ExportSocialPaneModel::postButtonText() const {
    return postButtonTitle(platform(), static_cast<int>(input_.clips.size()));
}

QString ExportSocialPaneModel::scheduleButtonText() const {
    return scheduleSaved() ? QStringLiteral("Scheduled!")
                           : scheduleButtonTitle(static_cast<int>(input_.clips.size()));
}

// One clip gives "Post this Reel to Instagram now?", three give "Post 3 Reels to Instagram now?".
QString ExportSocialPaneModel::confirmationTitle() const {
    const int n = static_cast<int>(input_.clips.size());
    if (platform() == SocialPlatform::instagram)
        return QStringLiteral("Post ") +
               (n == 1 ? QStringLiteral("this Reel") : QStringLiteral("%1 Reels").arg(n)) +
               QStringLiteral(" to Instagram now?");
    return QStringLiteral("Post ") +
           (n == 1 ? QStringLiteral("this clip") : QStringLiteral("%1 clips").arg(n)) +
           QStringLiteral(" to YouTube now?");
}

QString ExportSocialPaneModel::confirmationMessage() const {
    if (platform() == SocialPlatform::instagram)
        return QStringLiteral(
            "Vantorel will export on this computer and upload to Instagram Reels. Professional "
            "testers only until Meta App Review.");
    return QStringLiteral("Vantorel will export and upload immediately. Privacy: ") +
           privacyLabel(privacy()) + QStringLiteral(".");
}

// Asks the run while there is one and otherwise uses the last count copied from it, so the number
// survives the run object.
int ExportSocialPaneModel::postedCount() const {
    return run_ ? run_->postedCount() : postedCount_;
}

// Goes by the platform of the run, not the selected one, because the selection may have changed
// since the run began.
QString ExportSocialPaneModel::postedMessage() const {
    if (runPlatform_ == SocialPlatform::instagram) {
        const QString handle = session_.instagramHandle();
        if (postedCount_ < 2) return QStringLiteral("Posted to ") + handle + QStringLiteral(".");
        // The handle is filled in last, so a percent sign in it cannot be taken for a place
        // marker.
        return QStringLiteral("Posted %1 Reels to %2.").arg(postedCount_).arg(handle);
    }
    if (postedCount_ < 2) return QStringLiteral("Uploaded to YouTube.");
    return QStringLiteral("Uploaded %1 clips to YouTube.").arg(postedCount_);
}

// Describes the last complete save from the values kept at that time. Moving the date afterwards
// does not alter the message.
QString ExportSocialPaneModel::scheduledMessage() const {
    const QString time = mediumDateTime(scheduledStart_);
    if (scheduledClips_ == 1)
        return QStringLiteral("Saved on this computer for ") + time +
               QStringLiteral(
                   ". Vantorel will remind you while it is running \u2014 YouTube and "
                   "Instagram do not receive the schedule.");
    return QStringLiteral(
               "Saved %1 posts on this computer, starting %2, spaced %3 minutes apart. "
               "Vantorel will remind you while it is running.")
        .arg(scheduledClips_)
        .arg(time)
        .arg(kScheduleSpacingMinutes);
}

QString ExportSocialPaneModel::progressTitle() const {
    return QStringLiteral("Posting to ") + displayName(run_ ? runPlatform_ : platform()) +
           QStringLiteral("\u2026");
}

// The count covers finished clips, so the one in work is one further: with 1 of 5 posted and the
// upload at 40, this reads "2 of 5 · 40%". The total comes from the run while there is one, since
// a run taken over from an earlier pane can have a different number of clips.
QString ExportSocialPaneModel::progressLine() const {
    return QStringLiteral("%1 of %2 \u00B7 %3%")
        .arg(postedCount() + 1)
        .arg(run_ ? runClips_ : static_cast<int>(input_.clips.size()))
        .arg(session_.uploadPercent());
}

QString ExportSocialPaneModel::footerText() const {
    return QStringLiteral("Uses Local aspect and resolution (") +
           aspectText(input_.exportSettings.aspectRatio) + QStringLiteral(" \u00B7 ") +
           sizeText(input_.exportSettings.outputSize) +
           QStringLiteral("). Captions burn in if Local has them on.");
}

std::optional<QString> ExportSocialPaneModel::spacingNote() const {
    if (input_.clips.size() < 2) return std::nullopt;
    return QStringLiteral("Later clips are spaced %1 minutes apart.").arg(kScheduleSpacingMinutes);
}

QString ExportSocialPaneModel::instagramExtra() const {
    return session_.instagramExtra(coverOffsetMs(coverSeconds_));
}

// The index must be below the number of clips; at() throws std::out_of_range otherwise.
render::ClipRenderRequest ExportSocialPaneModel::renderRequest(size_t index) const {
    const captions::CaptionLines lines =
        input_.clips.size() == 1 ? input_.captions : captions::CaptionLines{};
    return postRenderRequest(exporting::ExportClip::of(input_.clips.at(index)), input_.project,
                             input_.exportSettings, lines, input_.captionStyle,
                             input_.burnInCaptions);
}

void ExportSocialPaneModel::postSelectedClips() {
    // Returns without a signal when the gate is closed. Past this line there is at least one clip,
    // so the run never gets an empty list.
    if (run_ || !canPost() || !services().posting) return;
    // Every post is made up now: the run outlives the pane and its fields.
    std::vector<PostingRun::Post> posts;
    for (size_t index = 0; index < input_.clips.size(); ++index) {
        const core::Clip& clip = input_.clips[index];
        const QString title = titleFor(clip);
        if (platform() == SocialPlatform::instagram) {
            SocialPostingService::InstagramPost post;
            post.render = renderRequest(index);
            // The clip's own title travels beside the metadata, which carries the title or caption
            // typed in the pane.
            post.clipTitle = clip.title;
            post.metadata = session_.instagramMetadata(instagramCaption(title, instagramBody_),
                                                       coverOffsetMs(coverSeconds_));
            posts.emplace_back(std::move(post));
        } else {
            SocialPostingService::YouTubePost post;
            post.render = renderRequest(index);
            post.clipTitle = clip.title;
            // Title and hashtags differ from clip to clip; the description, thumbnail and playlist
            // are the same for the whole batch.
            post.metadata =
                session_.youtubeMetadata(title, youtubeDescription_, clipHashtags(clip));
            post.thumbnailPath = thumbnailPath_;
            post.playlistId = selectedPlaylistId();
            posts.emplace_back(std::move(post));
        }
    }
    PostingRun* run = PostingRun::start(*services().posting, platform(), std::move(posts));
    if (!run) {
        // Another post held the service: this one never started.
        emit postsFinished(false, QStringLiteral("Another post is running. Try again when it "
                                                 "has finished."));
        return;
    }
    // Anything the run signalled inside start() came before these connections, which is why
    // follow() first reads the run's current state.
    follow(run);
}

void ExportSocialPaneModel::follow(PostingRun* run) {
    if (!run) return;
    // A guarded pointer, not ownership: it turns null by itself if the run is destroyed, and the
    // pane never deletes the run.
    run_ = run;
    runPlatform_ = run->platform();
    runClips_ = run->postCount();
    postedCount_ = run->postedCount();
    job_ = run->job();
    // With this as the context object the connection ends with the pane, so a run that outlives it
    // does not call into a dead model.
    connect(run, &PostingRun::changed, this, [this] {
        if (!run_) return;
        postedCount_ = run_->postedCount();
        job_ = run_->job();
        emit changed();
    });
    connect(run, &PostingRun::finished, this, [this](bool success, const QString& error) {
        // The final count and job are copied before run_ is cleared, because postedCount() and
        // postedMessage() rely on the copies from then on.
        if (run_) {
            postedCount_ = run_->postedCount();
            job_ = run_->job();
        }
        // Cleared before the signals go out, so a listener already sees isRunning() as false and
        // can read the closing message.
        run_ = nullptr;
        emit changed();
        emit postsFinished(success, error);
    });
    emit changed();
}

// Returns nothing on success and the text to show on refusal. The gate and the start time are
// checked before the first schedule is stored.
std::optional<QString> ExportSocialPaneModel::scheduleSelectedClips() {
    if (!services().schedules || !canPost()) return QStringLiteral("Nothing can be scheduled yet.");
    if (const auto refusal = session_.pastTimeRefusal()) return refusal;
    const QDateTime start = scheduledDate();
    // With three clips and a start of 10:00 the times are 10:00, 10:15 and 10:30, matched to the
    // clips by index. Only the start needs the check against the past, as the others come after
    // it.
    const auto times =
        staggeredPostTimes(start, static_cast<int>(input_.clips.size()), kScheduleSpacingMinutes);
    const bool instagram = platform() == SocialPlatform::instagram;
    const int cover = coverOffsetMs(coverSeconds_);
    for (size_t i = 0; i < input_.clips.size(); ++i) {
        const core::Clip& clip = input_.clips[i];
        const QString title = titleFor(clip);
        // The caption field carries the full Instagram caption, or the shared description for
        // YouTube, where the title is passed on its own.
        const QString caption =
            instagram ? instagramCaption(title, instagramBody_) : youtubeDescription_;
        const auto s = session_.makeSchedule(clip, input_.project.id, times[i], title, caption,
                                             clipHashtags(clip), cover);
        // A refusal leaves before the fields below are set, so scheduledMessage() goes on
        // describing the last complete save.
        if (const auto refusal = session_.storeSchedule(s)) return refusal;
    }
    // Set before confirmScheduleSaved(), so a listener that hears of the save through it finds the
    // new time and count in the message.
    scheduledStart_ = start;
    scheduledClips_ = static_cast<int>(input_.clips.size());
    session_.confirmScheduleSaved();
    return std::nullopt;
}

}  // namespace vantorel::social
