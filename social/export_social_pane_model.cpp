#include "social/export_social_pane_model.h"

#include "social/instagram_api.h"
#include "social/post_render_request.h"
#include "social/social_account_service.h"
#include "social/social_error.h"
#include "social/social_posting_service.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace vantorel::social {

namespace {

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

ExportSocialPaneModel::ExportSocialPaneModel(ExportSocialPaneInput input, SocialServices services,
                                             QObject* parent)
    : QObject(parent), input_(std::move(input)), services_(std::move(services)) {
    scheduledDate_ = services_.currentTime().addSecs(3600);
    youtubeConnected_ = services_.accounts && services_.accounts->youtubeAccount().has_value();
    if (services_.posting)
        connect(services_.posting, &SocialPostingService::changed, this,
                &ExportSocialPaneModel::changed);
    if (services_.accounts)
        connect(services_.accounts, &SocialAccountService::changed, this,
                &ExportSocialPaneModel::onAccountsChanged);
}

ExportSocialPaneModel::~ExportSocialPaneModel() = default;

void ExportSocialPaneModel::appear() {
    for (const core::Clip& clip : input_.clips) {
        if (titles_.contains(clip.id)) continue;
        if (input_.clips.size() == 1 && !trimmedText(input_.initialTitle).isEmpty())
            titles_.insert(clip.id, leftCharacters(input_.initialTitle, kYouTubeTitleLimit));
        else
            titles_.insert(clip.id, defaultPostTitle(clip));
    }
    queue_ = services_.schedules ? services_.schedules->upcoming()
                                 : std::vector<ClipScheduleService::Schedule>{};
    if (services_.accounts && services_.accounts->instagramAccount() &&
        !services_.accounts->youtubeAccount())
        platform_ = SocialPlatform::instagram;
    QPointer<ExportSocialPaneModel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->loadPlaylists(false);
    });
    emit changed();
}

void ExportSocialPaneModel::loadPlaylists(bool force) {
    if (!services_.posting || !services_.accounts || !services_.accounts->youtubeAccount()) return;
    SocialPostingService* posting = services_.posting;
    loadingPlaylists_ = true;
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto finish = [this, connection] {
        QObject::disconnect(*connection);
        loadingPlaylists_ = false;
        emit changed();
    };
    *connection = connect(posting, &SocialPostingService::changed, this, [posting, finish] {
        if (!posting->isLoadingPlaylists()) finish();
    });
    posting->loadPlaylists(force);
    if (!posting->isLoadingPlaylists()) finish();
}

void ExportSocialPaneModel::onAccountsChanged() {
    const bool connected = services_.accounts->youtubeAccount().has_value();
    if (connected != youtubeConnected_) {
        youtubeConnected_ = connected;
        if (connected) {
            QPointer<ExportSocialPaneModel> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) self->loadPlaylists(true);
            });
        }
    }
    emit changed();
}

#define VANTOREL_PANE_SETTER(name, member, type)   \
    void ExportSocialPaneModel::name(type value) { \
        member = value;                            \
        emit changed();                            \
    }
VANTOREL_PANE_SETTER(setYouTubeDescription, youtubeDescription_, const QString&)
VANTOREL_PANE_SETTER(setInstagramBody, instagramBody_, const QString&)
VANTOREL_PANE_SETTER(setPrivacy, privacy_, Privacy)
VANTOREL_PANE_SETTER(setCategory, category_, const QString&)
VANTOREL_PANE_SETTER(setMadeForKids, madeForKids_, bool)
VANTOREL_PANE_SETTER(setSelectedPlaylistId, playlistId_, const QString&)
VANTOREL_PANE_SETTER(setThumbnailPath, thumbnailPath_, const QString&)
VANTOREL_PANE_SETTER(setShareToFeed, shareToFeed_, bool)
VANTOREL_PANE_SETTER(setCollaborators, collaborators_, const QString&)
VANTOREL_PANE_SETTER(setAudioName, audioName_, const QString&)
VANTOREL_PANE_SETTER(setPlatform, platform_, SocialPlatform)
#undef VANTOREL_PANE_SETTER

void ExportSocialPaneModel::setCoverSeconds(double seconds) {
    coverSeconds_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, coverMaximum()) : 0.0;
    emit changed();
}

double ExportSocialPaneModel::coverMaximum() const {
    if (input_.clips.empty()) return 1.0;
    const core::Clip& first = input_.clips.front();
    return std::max(first.endTime - first.startTime, 0.5);
}

void ExportSocialPaneModel::setScheduledDate(const QDateTime& date) {
    if (!date.isValid()) return;
    scheduledDate_ = date;
    emit changed();
}

QString ExportSocialPaneModel::titleFor(const core::Clip& clip) const {
    const auto it = titles_.find(clip.id);
    return it != titles_.end() ? *it : defaultPostTitle(clip);
}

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
    if (!services_.accounts) return false;
    return platform_ == SocialPlatform::instagram
               ? services_.accounts->instagramAccount().has_value()
               : services_.accounts->youtubeAccount().has_value();
}

bool ExportSocialPaneModel::isPosting() const {
    return services_.posting && services_.posting->isPosting();
}

std::optional<QString> ExportSocialPaneModel::textMessage() const {
    const QStringList titles = resolvedTitles();
    if (titles.isEmpty()) {
        return platform_ == SocialPlatform::instagram
                   ? instagramCaptionError(instagramCaption(QString(), instagramBody_))
                   : youtubeTitleError(QString());
    }
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const auto message =
            platform_ == SocialPlatform::instagram
                ? instagramCaptionError(instagramCaption(titles[i], instagramBody_))
                : youtubeTitleError(titles[i]);
        if (!message) continue;
        if (i == 0) return message;
        return input_.clips[static_cast<size_t>(i)].title + QStringLiteral(": ") + *message;
    }
    return std::nullopt;
}

bool ExportSocialPaneModel::canPost() const {
    // Nothing to post is not a post.
    if (input_.clips.empty() || !isConnected() || isPosting() || running_) return false;
    for (const QString& title : resolvedTitles()) {
        const bool bad =
            platform_ == SocialPlatform::instagram
                ? instagramCaptionError(instagramCaption(title, instagramBody_)).has_value()
                : youtubeTitleError(title).has_value();
        if (bad) return false;
    }
    return true;
}

QString ExportSocialPaneModel::postButtonText() const {
    return postButtonTitle(platform_, static_cast<int>(input_.clips.size()));
}

QString ExportSocialPaneModel::scheduleButtonText() const {
    return scheduleSaved_ ? QStringLiteral("Scheduled!")
                          : scheduleButtonTitle(static_cast<int>(input_.clips.size()));
}

QString ExportSocialPaneModel::confirmationTitle() const {
    const int n = static_cast<int>(input_.clips.size());
    if (platform_ == SocialPlatform::instagram)
        return QStringLiteral("Post ") +
               (n == 1 ? QStringLiteral("this Reel") : QStringLiteral("%1 Reels").arg(n)) +
               QStringLiteral(" to Instagram now?");
    return QStringLiteral("Post ") +
           (n == 1 ? QStringLiteral("this clip") : QStringLiteral("%1 clips").arg(n)) +
           QStringLiteral(" to YouTube now?");
}

QString ExportSocialPaneModel::confirmationMessage() const {
    if (platform_ == SocialPlatform::instagram)
        return QStringLiteral(
            "Vantorel will export on this computer and upload to Instagram Reels. Professional "
            "testers only until Meta App Review.");
    return QStringLiteral("Vantorel will export and upload immediately. Privacy: ") +
           privacyLabel(privacy_) + QStringLiteral(".");
}

QString ExportSocialPaneModel::postedMessage() const {
    if (platform_ == SocialPlatform::instagram) {
        const auto account = services_.accounts ? services_.accounts->instagramAccount()
                                                : std::optional<InstagramAccount>{};
        const QString handle = account ? account->displayHandle() : QStringLiteral("Instagram");
        if (postedCount_ < 2) return QStringLiteral("Posted to ") + handle + QStringLiteral(".");
        return QStringLiteral("Posted %1 Reels to %2.").arg(postedCount_).arg(handle);
    }
    if (postedCount_ < 2) return QStringLiteral("Uploaded to YouTube.");
    return QStringLiteral("Uploaded %1 clips to YouTube.").arg(postedCount_);
}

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
    return QStringLiteral("Posting to ") + displayName(platform_) + QStringLiteral("\u2026");
}

QString ExportSocialPaneModel::progressLine() const {
    const double p = services_.posting ? services_.posting->uploadProgress() : 0.0;
    return QStringLiteral("%1 of %2 \u00B7 %3%")
        .arg(postedCount_ + 1)
        .arg(input_.clips.size())
        .arg(static_cast<int>(std::clamp(p, 0.0, 1.0) * 100.0));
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
    return instagramExtraJSON(shareToFeed_, coverOffsetMs(coverSeconds_), collaborators_,
                              audioName_);
}

void ExportSocialPaneModel::postSelectedClips() {
    if (running_ || !canPost() || !services_.posting) return;
    postedCount_ = 0;
    running_ = true;
    emit changed();
    postNext(0);
}

void ExportSocialPaneModel::postNext(size_t index) {
    SocialPostingService* posting = services_.posting;
    if (index >= input_.clips.size()) {
        running_ = false;
        emit changed();
        emit postsFinished(true, QString());
        return;
    }
    const core::Clip& clip = input_.clips[index];
    const QString title = titleFor(clip);
    const captions::CaptionLines lines =
        input_.clips.size() == 1 ? input_.captions : captions::CaptionLines{};
    const render::ClipRenderRequest render =
        postRenderRequest(clip, input_.project, input_.exportSettings, lines, input_.captionStyle);

    QPointer<ExportSocialPaneModel> self(this);
    connect(
        posting, &SocialPostingService::postFinished, this,
        [self, index](bool success) {
            if (!self) return;
            if (!success) {
                self->running_ = false;
                emit self->changed();
                emit self->postsFinished(false, self->services_.posting->postingError());
                return;
            }
            ++self->postedCount_;
            emit self->changed();
            // The next clip starts once the service has closed this post.
            QTimer::singleShot(0, self, [self, index] {
                if (self) self->postNext(index + 1);
            });
        },
        Qt::SingleShotConnection);

    if (platform_ == SocialPlatform::instagram) {
        SocialPostingService::InstagramPost post;
        post.render = render;
        post.clipTitle = clip.title;
        post.metadata.caption = instagramCaption(title, instagramBody_);
        post.metadata.shareToFeed = shareToFeed_;
        post.metadata.thumbOffsetMs = coverOffsetMs(coverSeconds_);
        post.metadata.collaborators = InstagramAPIService::parseCollaborators(collaborators_);
        post.metadata.audioName = audioName_;
        posting->postToInstagram(post);
    } else {
        SocialPostingService::YouTubePost post;
        post.render = render;
        post.clipTitle = clip.title;
        post.metadata.title = trimmedText(title);
        post.metadata.description = youtubeDescription_;
        post.metadata.tags = clipHashtags(clip);
        post.metadata.privacyStatus = privacy_;
        post.metadata.categoryId = category_;
        post.metadata.madeForKids = madeForKids_;
        post.thumbnailPath = thumbnailPath_;
        post.playlistId = playlistId_;
        posting->postToYouTube(post);
    }
    if (!posting->isPosting()) {
        // Another post held the service: this one never started.
        disconnect(posting, &SocialPostingService::postFinished, this, nullptr);
        running_ = false;
        emit changed();
        emit postsFinished(false, QStringLiteral("Another post is running. Try again when it "
                                                 "has finished."));
    }
}

std::optional<QString> ExportSocialPaneModel::scheduleSelectedClips() {
    if (!services_.schedules || !canPost()) return QStringLiteral("Nothing can be scheduled yet.");
    if (scheduledDate_ <= services_.currentTime())
        return QStringLiteral("That time has already passed. Pick a time in the future.");
    const auto times = staggeredPostTimes(scheduledDate_, static_cast<int>(input_.clips.size()),
                                          kScheduleSpacingMinutes);
    const QString folder = services_.scheduleFolder.isEmpty()
                               ? exporting::ExportSettings::load().outputFolder
                               : services_.scheduleFolder;
    const bool instagram = platform_ == SocialPlatform::instagram;
    for (size_t i = 0; i < input_.clips.size(); ++i) {
        const core::Clip& clip = input_.clips[i];
        const QString title = titleFor(clip);
        ClipScheduleService::Schedule s;
        s.clipId = clip.id;
        s.projectId = input_.project.id;
        s.platform = displayName(platform_);
        s.scheduledAt = times[i];
        s.title = title;
        s.caption = instagram ? instagramCaption(title, instagramBody_) : youtubeDescription_;
        s.privacyRaw = YouTubeAPIService::privacyRaw(privacy_);
        s.tagsJSON = tagsJSON(clipHashtags(clip));
        s.notificationID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (instagram) s.extraJSON = instagramExtra();
        try {
            services_.schedules->upsert(s);
        } catch (const SocialError& error) {
            return error.detail().isEmpty() ? error.userMessage() : error.detail();
        }
        if (const auto stored = services_.schedules->findSchedule(s.clipId, s.platform)) {
            try {
                ClipScheduleService::writeScheduleFile(*stored, folder, title);
            } catch (const std::exception&) {
                // The schedule and its reminder stand without the file.
            }
        }
    }
    scheduledStart_ = scheduledDate_;
    scheduledClips_ = static_cast<int>(input_.clips.size());
    scheduleSaved_ = true;
    queue_ = services_.schedules->upcoming();
    QPointer<ExportSocialPaneModel> self(this);
    QTimer::singleShot(services_.savedBadgeMs, this, [self] {
        if (!self) return;
        self->scheduleSaved_ = false;
        emit self->changed();
    });
    emit changed();
    return std::nullopt;
}

}  // namespace vantorel::social
