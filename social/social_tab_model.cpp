#include "social/social_tab_model.h"
#include "core/background_work.h"

#include "language/clip_metadata_generator.h"

#include "social/post_render_request.h"
#include "social/social_account_service.h"
#include "social/social_error.h"
#include "social/social_posting_service.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cmath>

namespace vantorel::social {

namespace {

const std::vector<YouTubeAPIService::PrivacyStatus> kPrivacies = {
    YouTubeAPIService::PrivacyStatus::publicVideo, YouTubeAPIService::PrivacyStatus::unlisted,
    YouTubeAPIService::PrivacyStatus::privateVideo};

QString withStop(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return t;
    const QChar last = t.back();
    return last == QLatin1Char('.') || last == QLatin1Char('!') || last == QLatin1Char('?')
               ? t
               : t + QLatin1Char('.');
}

}  // namespace

std::optional<QUrl> openableLink(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

SocialTabModel::SocialTabModel(std::function<SocialClipContext()> context, SocialServices services,
                               QObject* parent)
    : QObject(parent), context_(std::move(context)), services_(std::move(services)) {
    clipId_ = context_().clip.id;
    scheduledDate_ = services_.currentTime().addSecs(3600);
    youtubeConnected_ = isYouTubeConnected();
    if (services_.posting) {
        wasPosting_ = services_.posting->isPosting();
        connect(services_.posting, &SocialPostingService::changed, this,
                &SocialTabModel::onPostingChanged);
    }
    if (services_.accounts)
        connect(services_.accounts, &SocialAccountService::changed, this,
                &SocialTabModel::onAccountsChanged);
}

SocialTabModel::~SocialTabModel() {
    *alive_ = false;
    cancelThumbnailCandidates();
}

QString SocialTabModel::draftKey(const char* prefix) const {
    return QLatin1String(prefix) + clipKey(clipId_);
}

void SocialTabModel::writeDraft(const char* prefix, const QVariant& value) {
    QSettings().setValue(draftKey(prefix), value);
}

void SocialTabModel::removeDraft(const char* prefix) {
    QSettings().remove(draftKey(prefix));
}

QString SocialTabModel::draftsFolder() const {
    return services_.thumbnailDraftsFolder.isEmpty() ? social::thumbnailDraftsFolder()
                                                     : services_.thumbnailDraftsFolder;
}

// ---- appearance ---------------------------------------------------------------------

void SocialTabModel::loadDrafts() {
    const SocialClipContext ctx = context_();
    std::optional<ClipScheduleService::Schedule> stored;
    if (services_.schedules) {
        for (const auto& s : services_.schedules->loadAll())
            if (s.clipId == ctx.clip.id) {
                stored = s;
                break;
            }
    }
    if (stored) {
        scheduledDate_ = stored->scheduledAt.toLocalTime();
        setTitle(stored->title);
        setCaption(stored->caption);
        for (Privacy p : kPrivacies)
            if (YouTubeAPIService::privacyRaw(p) == stored->privacyRaw) privacy_ = p;
    } else {
        if (title_.isEmpty()) {
            const QString draft = QSettings().value(draftKey(kTitleDraft)).toString();
            setTitle(draft.trimmed().isEmpty() ? ctx.title : draft);
        }
        // The description starts with what the clip says; the reason it was
        // picked is the scorer's note to the user, not text for viewers.
        if (caption_.isEmpty()) setCaption(contentDescription(ctx.clip, ctx.title));
    }
    reloadQueue();
    setMadeForKids(QSettings().value(draftKey(kMadeForKidsDraft), false).toBool());

    const QString thumb = QSettings().value(draftKey(kThumbnailDraft)).toString();
    // Only a draft inside our own drafts folder is shown again (and so posted).
    if (!thumb.isEmpty() && QFileInfo(thumb).isFile() && isInsideFolder(thumb, draftsFolder()))
        applyThumbnailCheck(checkThumbnail(thumb, ctx.previewAspectRatio, clipId_, false, {}));
    else
        clearThumbnail();

    playlistId_ = QSettings().value(draftKey(kPlaylistDraft)).toString();
    QPointer<SocialTabModel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->refreshPlaylists(false);
    });
    regenerateThumbnailCandidates();
    if (isInstagramConnected() && !isYouTubeConnected()) destination_ = SocialPlatform::instagram;
    emit changed();
}

void SocialTabModel::refreshPlaylists(bool force) {
    if (!isYouTubeConnected() || !services_.posting) return;
    SocialPostingService* posting = services_.posting;
    ++loadingPlaylists_;
    emit changed();
    // The service answers through its changed signal; one answer ends this refresh.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto done = std::make_shared<bool>(false);
    const auto finish = [this, connection, done] {
        if (*done) return;
        *done = true;
        QObject::disconnect(*connection);
        loadingPlaylists_ = std::max(0, loadingPlaylists_ - 1);
        // A saved playlist the channel no longer lists is dropped, also when
        // the list is empty because the request failed.
        if (!playlistId_.isEmpty()) {
            bool found = false;
            for (const auto& p : services_.posting->playlists())
                if (p.id == playlistId_) found = true;
            if (!found) setSelectedPlaylistId(QString());
        }
        emit changed();
    };
    *connection = connect(posting, &SocialPostingService::changed, this, [posting, finish] {
        if (!posting->isLoadingPlaylists()) finish();
    });
    posting->loadPlaylists(force);
    if (!posting->isLoadingPlaylists()) finish();
}

void SocialTabModel::cancelThumbnailCandidates() {
    candidateToken_.cancel();
    ++candidateRun_;
}

void SocialTabModel::regenerateThumbnailCandidates() {
    cancelThumbnailCandidates();
    candidates_.clear();
    selectedCandidate_.reset();
    generatingCandidates_ = true;
    const SocialClipContext ctx = context_();
    const auto [w, h] = recommendedThumbnailSize(ctx.previewAspectRatio);
    ThumbnailCandidateInput input;
    input.sourcePath = ctx.project.playbackSourcePath();
    input.clipId = ctx.clip.id;
    input.start = ctx.startTime;
    input.end = ctx.endTime;
    input.crop = ctx.cropRect;
    input.width = w;
    input.height = h;
    input.hookOn = ctx.hookFrameEnabled;
    input.hookText = ctx.effectiveHookText;
    input.viralityScore = ctx.clip.viralityScore;
    if (!services_.candidatesFolder.isEmpty())
        input.folder = QDir(services_.candidatesFolder).filePath(clipKey(ctx.clip.id));
    candidateToken_ = core::CancellationToken();
    const core::CancellationToken token = candidateToken_;
    const quint64 run = candidateRun_;
    core::runInBackground(
        this, [input, token] { return makeThumbnailCandidates(input, token); },
        [this, run, token](std::vector<ThumbnailCandidate> candidates) {
            if (token.isCancelled() || run != candidateRun_) return;
            candidates_ = std::move(candidates);
            generatingCandidates_ = false;
            emit changed();
        });
    emit changed();
}

// ---- state ------------------------------------------------------------------------------

void SocialTabModel::setDestination(SocialPlatform destination) {
    if (destination_ == destination) return;
    destination_ = destination;
    emit changed();
}

void SocialTabModel::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    writeDraft(kTitleDraft, title_);
    emit changed();
}

void SocialTabModel::setCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    emit changed();
}

void SocialTabModel::setPrivacy(Privacy privacy) {
    privacy_ = privacy;
    emit changed();
}

void SocialTabModel::setCategory(const QString& id) {
    category_ = id;
    emit changed();
}

void SocialTabModel::setMadeForKids(bool on) {
    if (madeForKids_ == on) return;
    madeForKids_ = on;
    writeDraft(kMadeForKidsDraft, on);
    emit changed();
}

void SocialTabModel::setSelectedPlaylistId(const QString& id) {
    if (playlistId_ == id) return;
    playlistId_ = id;
    if (id.isEmpty())
        removeDraft(kPlaylistDraft);
    else
        writeDraft(kPlaylistDraft, id);
    emit changed();
}

void SocialTabModel::setShareToFeed(bool on) {
    shareToFeed_ = on;
    emit changed();
}

void SocialTabModel::setCollaborators(const QString& text) {
    collaborators_ = text;
    emit changed();
}

void SocialTabModel::setAudioName(const QString& text) {
    audioName_ = text;
    emit changed();
}

void SocialTabModel::setScheduledDate(const QDateTime& date) {
    if (!date.isValid() || scheduledDate_ == date) return;
    scheduledDate_ = date;
    emit changed();
}

void SocialTabModel::reloadQueue() {
    queue_ = services_.schedules ? services_.schedules->upcoming()
                                 : std::vector<ClipScheduleService::Schedule>{};
    emit changed();
}

// ---- derived ----------------------------------------------------------------------------

bool SocialTabModel::isYouTubeConnected() const {
    return services_.accounts && services_.accounts->youtubeAccount().has_value();
}

bool SocialTabModel::isInstagramConnected() const {
    return services_.accounts && services_.accounts->instagramAccount().has_value();
}

bool SocialTabModel::isTitleValid() const {
    return !youtubeTitleError(title_).has_value();
}

std::optional<QString> SocialTabModel::titleValidationMessage() const {
    return youtubeTitleError(title_);
}

QString SocialTabModel::instagramCaptionText() const {
    return instagramCaption(title_, caption_);
}

bool SocialTabModel::canPost() const {
    if (destination_ == SocialPlatform::instagram) {
        const int n = characterCount(instagramCaptionText());
        return isInstagramConnected() && n >= 1 && n <= kInstagramCaptionLimit;
    }
    return isYouTubeConnected() && isTitleValid();
}

std::optional<QString> SocialTabModel::postNotice() const {
    if (destination_ == SocialPlatform::instagram)
        return instagramCaptionError(instagramCaptionText());
    return titleValidationMessage();
}

std::optional<QString> SocialTabModel::lockNotice() const {
    if (destination_ == SocialPlatform::youtube && !isYouTubeConnected())
        return QStringLiteral("Connect YouTube above to schedule or post");
    if (destination_ == SocialPlatform::instagram && !isInstagramConnected())
        return QStringLiteral("Connect Instagram above to schedule or post");
    return std::nullopt;
}

QString SocialTabModel::titleCounterText() const {
    return QStringLiteral("%1/%2").arg(characterCount(trimmedText(title_))).arg(kYouTubeTitleLimit);
}

bool SocialTabModel::titleCounterOverLimit() const {
    return characterCount(trimmedText(title_)) > kYouTubeTitleLimit;
}

QString SocialTabModel::descriptionCounterText() const {
    if (destination_ == SocialPlatform::instagram)
        return QStringLiteral("%1 / %2")
            .arg(characterCount(instagramCaptionText()))
            .arg(kInstagramCaptionLimit);
    return QStringLiteral("%1 / %2").arg(characterCount(caption_)).arg(kYouTubeDescriptionLimit);
}

bool SocialTabModel::descriptionCounterOverLimit() const {
    if (destination_ == SocialPlatform::instagram)
        return characterCount(instagramCaptionText()) > kInstagramCaptionLimit;
    return characterCount(caption_) > kYouTubeDescriptionLimit;
}

bool SocialTabModel::isClipVertical() const {
    const double r = context_().previewAspectRatio;
    return !(r >= 0.95);
}

QString SocialTabModel::aspectNote() const {
    const double r = context_().previewAspectRatio;
    if (destination_ == SocialPlatform::instagram && r >= 0.95)
        return QStringLiteral("Instagram Reels work best at 9:16. This clip is ") +
               clipAspectLabel(r) + QStringLiteral(" \u2014 export may letterbox.");
    return clipAspectNote(r);
}

QString SocialTabModel::recommendedSizeText() const {
    return recommendedThumbnailText(context_().previewAspectRatio);
}

QString SocialTabModel::progressText() const {
    const double p = services_.posting ? services_.posting->uploadProgress() : 0.0;
    const int percent = static_cast<int>(std::clamp(p, 0.0, 1.0) * 100.0);
    return QStringLiteral("Uploading to %1\u2026 %2%").arg(displayName(destination_)).arg(percent);
}

QString SocialTabModel::confirmationTitle() const {
    if (destination_ == SocialPlatform::instagram)
        return QStringLiteral("Post this Reel to Instagram now?");
    return QStringLiteral("Post '") + trimmedText(title_) + QStringLiteral("' to YouTube now?");
}

QString SocialTabModel::confirmationMessage() const {
    if (destination_ == SocialPlatform::instagram)
        return QStringLiteral(
            "The clip will be exported on this computer and uploaded to Instagram Reels. "
            "Professional testers only until Meta App Review.");
    return QStringLiteral("The clip will be exported and uploaded immediately. Privacy: ") +
           privacyLabel(privacy_) + QStringLiteral(".");
}

QString SocialTabModel::postSuccessMessage() const {
    if (destination_ == SocialPlatform::instagram) {
        QString t = trimmedText(title_);
        if (t.isEmpty()) t = context_().clip.title;
        const auto account = services_.accounts ? services_.accounts->instagramAccount()
                                                : std::optional<InstagramAccount>{};
        const QString handle = account ? account->displayHandle() : QStringLiteral("Instagram");
        return QStringLiteral("'") + t + QStringLiteral("' was published to ") + handle +
               QStringLiteral(".");
    }
    const QString t = trimmedText(title_);
    QStringList lines{QStringLiteral("'") + t + QStringLiteral("' was uploaded to YouTube.")};
    if (services_.posting) {
        if (!services_.posting->thumbnailWarning().isEmpty())
            lines << services_.posting->thumbnailWarning();
        if (!services_.posting->playlistWarning().isEmpty())
            lines << services_.posting->playlistWarning();
    }
    if (lines.size() > 1) return lines.join(QStringLiteral("\n\n"));
    return QStringLiteral("'") + t + QStringLiteral("' was successfully uploaded to YouTube.");
}

std::optional<QString> SocialTabModel::playlistNote() const {
    if (!isYouTubeConnected()) return QStringLiteral("Connect YouTube to choose a playlist.");
    if (services_.posting && !services_.posting->playlistsLoadError().isEmpty())
        return services_.posting->playlistsLoadError();
    return std::nullopt;
}

QStringList SocialTabModel::hashtags() const {
    return clipHashtags(context_().clip);
}

// ---- posting -----------------------------------------------------------------------------

void SocialTabModel::confirmPost() {
    if (destination_ == SocialPlatform::instagram) {
        if (!canPost()) return;
        InstagramReelMetadata metadata;
        metadata.caption = instagramCaptionText();
        metadata.shareToFeed = shareToFeed_;
        metadata.thumbOffsetMs = coverOffsetMs_;
        metadata.collaborators = InstagramAPIService::parseCollaborators(collaborators_);
        metadata.audioName = audioName_;
        runInstagramPost(metadata);
        return;
    }
    if (!isTitleValid()) return;
    YouTubeAPIService::UploadMetadata metadata;
    metadata.title = trimmedText(title_);
    metadata.description = caption_;
    metadata.tags = hashtags();
    metadata.privacyStatus = privacy_;
    metadata.categoryId = category_;
    metadata.madeForKids = madeForKids_;
    writeDraft(kTitleDraft, metadata.title);
    writeDraft(kMadeForKidsDraft, madeForKids_);
    if (playlistId_.isEmpty())
        removeDraft(kPlaylistDraft);
    else
        writeDraft(kPlaylistDraft, playlistId_);
    if (!thumbnailPath_.isEmpty()) writeDraft(kThumbnailDraft, thumbnailPath_);
    runYouTubePost(metadata, playlistId_);
}

namespace {

// A post from the editor opens with the hook card the editor shows; captions
// are not burned in (the platforms show their own).
exporting::ExportSettings postSettings(const SocialClipContext& ctx) {
    exporting::ExportSettings settings = exporting::ExportSettings::load();
    settings.burnInCaptions = false;
    settings.hookFrameEnabled = ctx.hookFrameEnabled;
    settings.hookFrameOverlayText = ctx.effectiveHookText;
    return settings;
}

}  // namespace

void SocialTabModel::runYouTubePost(const YouTubeAPIService::UploadMetadata& metadata,
                                    const QString& playlistId) {
    if (!services_.posting || services_.posting->isPosting()) return;
    const SocialClipContext ctx = context_();
    SocialPostingService::YouTubePost post;
    post.render =
        postRenderRequest(ctx.clip, ctx.project, postSettings(ctx), {}, postCaptionStyle());
    post.clipTitle = ctx.clip.title;
    post.metadata = metadata;
    post.thumbnailPath = thumbnailPath_;
    post.playlistId = playlistId;
    if (services_.schedules &&
        services_.schedules->findSchedule(ctx.clip.id, QStringLiteral("YouTube")))
        post.scheduledClipId = ctx.clip.id;
    ownPost_ = true;
    services_.posting->postToYouTube(post);
    if (!services_.posting->isPosting()) ownPost_ = false;
}

void SocialTabModel::runInstagramPost(const InstagramReelMetadata& metadata) {
    if (!services_.posting || services_.posting->isPosting()) return;
    const SocialClipContext ctx = context_();
    SocialPostingService::InstagramPost post;
    post.render =
        postRenderRequest(ctx.clip, ctx.project, postSettings(ctx), {}, postCaptionStyle());
    post.clipTitle = ctx.clip.title;
    post.metadata = metadata;
    if (services_.schedules &&
        services_.schedules->findSchedule(ctx.clip.id, QStringLiteral("Instagram")))
        post.scheduledClipId = ctx.clip.id;
    ownPost_ = true;
    services_.posting->postToInstagram(post);
    if (!services_.posting->isPosting()) ownPost_ = false;
}

void SocialTabModel::onPostingChanged() {
    const bool posting = services_.posting->isPosting();
    const bool ended = wasPosting_ && !posting;
    wasPosting_ = posting;
    // Only the tab's own posts raise its alerts; a run of the export sheet
    // reports in the sheet.
    if (ended && ownPost_) {
        ownPost_ = false;
        if (!services_.posting->postingError().isEmpty()) {
            emit postFailed(services_.posting->postingError());
        } else if (!services_.posting->lastPostedVideoURL().isEmpty()) {
            reloadQueue();
            emit postSucceeded();
        }
    }
    emit changed();
}

void SocialTabModel::onAccountsChanged() {
    const bool connected = isYouTubeConnected();
    if (connected != youtubeConnected_) {
        youtubeConnected_ = connected;
        if (connected) {
            QPointer<SocialTabModel> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) self->refreshPlaylists(true);
            });
        } else {
            if (services_.posting) services_.posting->resetPlaylists();
            playlistId_.clear();
        }
    }
    emit changed();
}

// ---- thumbnail -----------------------------------------------------------------------------

void SocialTabModel::clearThumbnail() {
    thumbnailImage_ = QImage();
    thumbnailPath_.clear();
    thumbMessage_.reset();
    thumbResolution_.reset();
    thumbAspect_.reset();
}

void SocialTabModel::applyThumbnailCheck(const ThumbnailCheck& check) {
    thumbMessage_ = check.validationMessage;
    thumbResolution_ = check.resolutionWarning;
    thumbAspect_ = check.aspectWarning;
    if (check.accepted) {
        thumbnailImage_ = check.image;
        thumbnailPath_ = check.acceptedPath;
    }
    emit changed();
}

void SocialTabModel::chooseThumbnail(const QString& path) {
    selectedCandidate_.reset();
    const ThumbnailCheck check =
        checkThumbnail(path, context_().previewAspectRatio, clipId_, true, draftsFolder());
    if (check.accepted) writeDraft(kThumbnailDraft, check.acceptedPath);
    applyThumbnailCheck(check);
}

void SocialTabModel::removeThumbnail() {
    // Only our own draft copies are ever deleted.
    if (!thumbnailPath_.isEmpty()) removeThumbnailDraft(thumbnailPath_, draftsFolder());
    clearThumbnail();
    selectedCandidate_.reset();
    removeDraft(kThumbnailDraft);
    emit changed();
}

std::vector<ThumbnailCandidate> SocialTabModel::visibleThumbnailCandidates() const {
    if (destination_ == SocialPlatform::youtube) return candidates_;
    std::vector<ThumbnailCandidate> shown;
    for (const auto& c : candidates_)
        if (!c.includesHookOverlay) shown.push_back(c);
    return shown;
}

void SocialTabModel::selectCandidate(const QUuid& id) {
    for (const auto& c : candidates_) {
        if (c.id != id) continue;
        selectedCandidate_ = id;
        if (c.clipRelativeTimeSeconds)
            coverOffsetMs_ = social::coverOffsetMs(*c.clipRelativeTimeSeconds);
        const ThumbnailCheck check = checkThumbnail(c.filePath, context_().previewAspectRatio,
                                                    clipId_, true, draftsFolder());
        if (check.accepted) writeDraft(kThumbnailDraft, check.acceptedPath);
        applyThumbnailCheck(check);
        return;
    }
}

// ---- hashtags and text ----------------------------------------------------------------------

void SocialTabModel::tapHashtag(const QString& tag) {
    const QString h = QStringLiteral("#") + tag;
    if (!caption_.contains(h)) {
        QString text = caption_;
        if (!text.isEmpty()) text += QLatin1Char(' ');
        setCaption(text + h);
    }
    if (services_.copyText) services_.copyText(h);
}

void SocialTabModel::copyAllHashtags() {
    QStringList tags;
    for (const QString& t : hashtags()) tags << QStringLiteral("#") + t;
    if (services_.copyText) services_.copyText(tags.join(QLatin1Char(' ')));
}

void SocialTabModel::copyCaption() {
    if (services_.copyText) services_.copyText(caption_);
}

namespace {
// Enough of the clip's words for a two-sentence description, and little
// enough for a small model's context.
constexpr qsizetype kPromptSpokenChars = 1500;
}  // namespace

QString SocialTabModel::captionPrompt() const {
    const SocialClipContext ctx = context_();
    QString t = trimmedText(title_);
    if (t.isEmpty()) t = ctx.title;
    QStringList lines;
    if (destination_ == SocialPlatform::instagram) {
        lines << QStringLiteral("Write an Instagram Reels caption for this clip.");
    } else {
        lines << QStringLiteral("Write a YouTube Shorts description for this clip.");
    }
    // The post is about what the clip says. The reason it was picked is the
    // scorer's note ("Complete thought with strong semantic coherence"), and
    // a model handed it writes it back as the description.
    QString spoken = ctx.spokenText.simplified();
    if (spoken.size() > kPromptSpokenChars)
        spoken = spoken.left(kPromptSpokenChars).section(QLatin1Char(' '), 0, -2) +
                 QStringLiteral("\u2026");
    lines << QStringLiteral("Title: ") + t << QStringLiteral("Hook: ") + ctx.clip.hookText
          << QStringLiteral("What is said in the clip: ") + spoken;
    if (destination_ == SocialPlatform::instagram) {
        lines << QStringLiteral(
                     "Requirements: 2 short sentences, then 3\u20135 hashtags, conversational, "
                     "keep under 300 characters.")
              << QStringLiteral("Return only the caption text.");
    } else {
        lines << QStringLiteral(
                     "Requirements: SEO-friendly, 2-3 sentences, include a CTA like \"Subscribe "
                     "for more\", keep under 300 characters, conversational tone.")
              << QStringLiteral("Return only the description text.");
    }
    return lines.join(QLatin1Char('\n'));
}

QString SocialTabModel::contentDescription(const core::Clip& clip, const QString& title) {
    QString text = trimmedText(clip.hookText);
    if (text.isEmpty() || language::ClipMetadataGenerator::isStockHookLine(text))
        text = trimmedText(title);
    if (text.isEmpty()) return {};
    text[0] = text[0].toUpper();
    return withStop(text);
}

void SocialTabModel::generateCaption() {
    if (generatingCaption_) return;
    generatingCaption_ = true;
    emit changed();
    const QString prompt = captionPrompt();
    const auto generate = services_.generateText;
    core::runInBackground(
        this,
        [generate, prompt]() -> std::optional<QString> {
            if (!generate) return std::nullopt;
            try {
                const QString answer = generate(prompt);
                if (answer.trimmed().isEmpty()) return std::nullopt;
                return answer;
            } catch (const std::exception& e) {
                qInfo().noquote() << "[Social] No generated description:" << e.what();
                return std::nullopt;
            }
        },
        [this](const std::optional<QString>& answer) {
            // No answer, or a blank one, leaves the description as it was: the
            // user's text is never replaced by nothing.
            if (answer) setCaption(*answer);
            generatingCaption_ = false;
            emit changed();
        });
}

// ---- schedule -----------------------------------------------------------------------------------

std::optional<QString> SocialTabModel::scheduleCurrentClip() {
    if (!services_.schedules) return QStringLiteral("Scheduling is not available.");
    if (!canPost()) return postNotice().value_or(lockNotice().value_or(QString()));
    const SocialClipContext ctx = context_();
    if (scheduledDate_ <= services_.currentTime())
        return QStringLiteral("That time has already passed. Pick a time in the future.");
    const bool instagram = destination_ == SocialPlatform::instagram;
    ClipScheduleService::Schedule s;
    s.clipId = ctx.clip.id;
    s.projectId = ctx.project.id;
    s.platform = displayName(destination_);
    s.scheduledAt = scheduledDate_;
    s.title = trimmedText(title_).isEmpty() ? ctx.title : trimmedText(title_);
    s.caption = instagram ? instagramCaptionText() : caption_;
    s.privacyRaw = YouTubeAPIService::privacyRaw(privacy_);
    s.tagsJSON = tagsJSON(hashtags());
    s.status = ClipScheduleService::PostStatus::pending;
    s.notificationID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (instagram)
        s.extraJSON = instagramExtraJSON(shareToFeed_, coverOffsetMs_, collaborators_, audioName_);
    try {
        services_.schedules->upsert(s);
    } catch (const SocialError& error) {
        return error.detail().isEmpty() ? error.userMessage() : error.detail();
    }
    writeDraft(kTitleDraft, s.title);
    writeDraft(kMadeForKidsDraft, madeForKids_);
    if (playlistId_.isEmpty())
        removeDraft(kPlaylistDraft);
    else
        writeDraft(kPlaylistDraft, playlistId_);
    if (!thumbnailPath_.isEmpty()) writeDraft(kThumbnailDraft, thumbnailPath_);

    const QString folder = services_.scheduleFolder.isEmpty()
                               ? exporting::ExportSettings::load().outputFolder
                               : services_.scheduleFolder;
    if (const auto stored = services_.schedules->findSchedule(s.clipId, s.platform)) {
        try {
            ClipScheduleService::writeScheduleFile(*stored, folder, stored->title);
        } catch (const std::exception&) {
            // The schedule and its reminder stand without the file.
        }
    }
    scheduleSaved_ = true;
    reloadQueue();
    QPointer<SocialTabModel> self(this);
    QTimer::singleShot(services_.savedBadgeMs, this, [self] {
        if (!self) return;
        self->scheduleSaved_ = false;
        emit self->changed();
    });
    emit changed();
    return std::nullopt;
}

void SocialTabModel::removeQueued(const ClipScheduleService::Schedule& schedule) {
    if (!services_.schedules) return;
    services_.schedules->remove(schedule.clipId, schedule.platform);
    reloadQueue();
}

}  // namespace vantorel::social
