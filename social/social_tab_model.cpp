/*
 * Keeps what the user enters for one clip's post (title, description, thumbnail, schedule time)
 * and turns it into a post or a schedule. loadDrafts fills the fields from the clip's stored
 * schedule or, without one, from the drafts in QSettings and from the clip itself; several setters
 * write their value back as a draft. confirmPost and scheduleCurrentClip check the fields, build
 * the metadata and hand it to the PostingSession, whose signals come back through onPostEnded and
 * dropMissingPlaylist. The clip's context is asked for anew at each use, so edits in the editor
 * reach the next post. Thumbnail candidates and generated descriptions arrive later through
 * callbacks, each with a flag that must be lowered on every way out.
 */
#include "social/social_tab_model.h"

#include "core/source_video_access.h"
#include "language/clip_metadata_generator.h"

#include "social/post_render_request.h"
#include "social/social_posting_service.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cmath>

namespace vantorel::social {

namespace {

// loadDrafts walks this list to turn a schedule's stored raw text back into a value; a text that
// matches none of the three leaves the current privacy as it is.
const std::vector<YouTubeAPIService::PrivacyStatus> kPrivacies = {
    YouTubeAPIService::PrivacyStatus::publicVideo, YouTubeAPIService::PrivacyStatus::unlisted,
    YouTubeAPIService::PrivacyStatus::privateVideo};

// "Go now" becomes "Go now." and "Really?" stays. The empty case returns early because back() must
// not be called on an empty string.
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
    : QObject(parent), context_(std::move(context)), session_(std::move(services)) {
    // The context function is called here already, so it must be callable when the model is made.
    // Draft keys are built from this id and not from the context, so they stay with the clip the
    // model was opened for.
    clipId_ = context_().clip.id;
    // Signal to signal: a view listens to this model alone and still hears of changes inside the
    // session.
    connect(&session_, &PostingSession::changed, this, &SocialTabModel::changed);
    connect(&session_, &PostingSession::postEnded, this, &SocialTabModel::onPostEnded);
    connect(&session_, &PostingSession::playlistsRefreshed, this,
            &SocialTabModel::dropMissingPlaylist);
}

SocialTabModel::~SocialTabModel() = default;

// The clip's key is part of each draft's name, so the drafts of two clips do not overwrite one
// another.
QString SocialTabModel::draftKey(const char* prefix) const {
    return QLatin1String(prefix) + clipKey(clipId_);
}

void SocialTabModel::writeDraft(const char* prefix, const QVariant& value) {
    QSettings().setValue(draftKey(prefix), value);
}

void SocialTabModel::removeDraft(const char* prefix) {
    QSettings().remove(draftKey(prefix));
}

// What a post or a schedule was made with, kept for the clip's next visit.
void SocialTabModel::rememberPostChoices(const QString& title) {
    // The title comes from the caller because it can differ from the field: a schedule made with
    // an empty title carries the clip's title, and that one is shown at the next visit.
    writeDraft(kTitleDraft, title);
    writeDraft(kMadeForKidsDraft, madeForKids());
    // No playlist is stored as no key at all; loadDrafts then reads an empty id, which means the
    // same.
    if (selectedPlaylistId().isEmpty())
        removeDraft(kPlaylistDraft);
    else
        writeDraft(kPlaylistDraft, selectedPlaylistId());
    if (!thumbnailPath_.isEmpty()) writeDraft(kThumbnailDraft, thumbnailPath_);
}

// Saving, reloading and deleting a thumbnail draft must all use this one folder: loadDrafts
// refuses a draft that lies outside it.
QString SocialTabModel::draftsFolder() const {
    return services().thumbnailDraftsFolder.isEmpty() ? social::thumbnailDraftsFolder()
                                                      : services().thumbnailDraftsFolder;
}

// ---- appearance ---------------------------------------------------------------------

void SocialTabModel::loadDrafts() {
    const SocialClipContext ctx = context_();
    std::optional<ClipScheduleService::Schedule> stored;
    if (services().schedules) {
        // The first schedule found for the clip is taken, and it goes before any draft: its title
        // and caption replace what the fields hold, and setTitle writes that title over the title
        // draft.
        for (const auto& s : services().schedules->loadAll())
            if (s.clipId == ctx.clip.id) {
                stored = s;
                break;
            }
    }
    if (stored) {
        setScheduledDate(stored->scheduledAt.toLocalTime());
        setTitle(stored->title);
        setCaption(stored->caption);
        for (Privacy p : kPrivacies)
            if (YouTubeAPIService::privacyRaw(p) == stored->privacyRaw) setPrivacy(p);
    } else {
        // Fields that already hold text are kept, so a second load does not undo typing. A draft
        // of blanks counts as none and the clip's own title is used.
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

    // Set on the session directly, not through setSelectedPlaylistId, since a value just read from
    // the draft need not be written back to it.
    session_.setSelectedPlaylistId(QSettings().value(draftKey(kPlaylistDraft)).toString());
    // Runs once control is back in the event loop, so the load is not held up by it. With this as
    // the timer's context, the call is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this] { refreshPlaylists(false); });
    regenerateThumbnailCandidates();
    session_.preferConnectedPlatform();
    emit changed();
}

void SocialTabModel::dropMissingPlaylist() {
    // A saved playlist the channel no longer lists is dropped, also when the
    // list is empty because the request failed.
    const QString& chosen = selectedPlaylistId();
    // Without a posting service there is no list to compare with, so the saved choice stays.
    if (chosen.isEmpty() || !services().posting) return;
    for (const auto& p : services().posting->playlists())
        if (p.id == chosen) return;
    // The setter also removes the saved draft; cleared in the session alone, the missing playlist
    // would return at the next visit.
    setSelectedPlaylistId(QString());
}

void SocialTabModel::cancelThumbnailCandidates() {
    candidateRequests_.cancel();
}

void SocialTabModel::regenerateThumbnailCandidates() {
    // The old run is cancelled and its results and selection cleared before anything can fail, so
    // a failure below leaves an empty list and not frames from earlier settings.
    cancelThumbnailCandidates();
    candidates_.clear();
    selectedCandidate_.reset();
    generatingCandidates_ = true;
    const SocialClipContext ctx = context_();
    const auto [w, h] = recommendedThumbnailSize(ctx.previewAspectRatio);
    ThumbnailCandidateInput input;
    try {
        // This can throw when the source is no longer the video the project was made from. No run
        // is started then, so the handler has to lower the flag itself or the tab would show work
        // in progress for good.
        input.sourcePath = core::ReadableVideo::open(ctx.project).path();
    } catch (const core::SourceChangedError& error) {
        // Frames of another video would become the post's thumbnail.
        generatingCandidates_ = false;
        thumbMessage_ = error.userMessage();
        emit changed();
        return;
    }
    input.clipId = ctx.clip.id;
    input.start = ctx.startTime;
    input.end = ctx.endTime;
    input.crop = ctx.cropRect;
    input.width = w;
    input.height = h;
    input.hookOn = ctx.hookCard.enabled;
    input.hookText = ctx.effectiveHookText;
    input.viralityScore = ctx.clip.viralityScore;
    // Each clip gets its own subfolder. With no folder given by the services, the input keeps its
    // default.
    if (!services().candidatesFolder.isEmpty())
        input.folder = QDir(services().candidatesFolder).filePath(clipKey(ctx.clip.id));
    // A newer run supersedes this one: its frames are dropped, not shown.
    candidateRequests_.run(
        [input](const core::CancellationToken& token) {
            // Works on a copy of the input and touches no member of the model, so later edits in
            // the tab do not change a run under way.
            return makeThumbnailCandidates(input, token);
        },
        [this](std::vector<ThumbnailCandidate> candidates) {
            candidates_ = std::move(candidates);
            generatingCandidates_ = false;
            emit changed();
        });
    // Shows the emptied list and the raised flag at once, before the new frames arrive.
    emit changed();
}

// ---- state ------------------------------------------------------------------------------

void SocialTabModel::setTitle(const QString& title) {
    // Equal text returns early, so a view that writes back what it was just shown does not set off
    // another round of changed().
    if (title_ == title) return;
    title_ = title;
    writeDraft(kTitleDraft, title_);
    emit changed();
}

// Unlike the title, the description is not written as a draft here. A new model starts from the
// clip's schedule, or else from contentDescription.
void SocialTabModel::setCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    emit changed();
}

// The session holds the value; this adds the draft. When the value is unchanged nothing is
// written, so a clip left at the default gets no draft from here.
void SocialTabModel::setMadeForKids(bool on) {
    if (madeForKids() == on) return;
    session_.setMadeForKids(on);
    writeDraft(kMadeForKidsDraft, on);
}

void SocialTabModel::setSelectedPlaylistId(const QString& id) {
    if (selectedPlaylistId() == id) return;
    session_.setSelectedPlaylistId(id);
    if (id.isEmpty())
        removeDraft(kPlaylistDraft);
    else
        writeDraft(kPlaylistDraft, id);
}

// ---- derived ----------------------------------------------------------------------------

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
    if (destination() == SocialPlatform::instagram) {
        // The limit applies to the joined text of title and description, as that is what gets
        // posted. An empty title is fine as long as the joined text has at least one character.
        const int n = characterCount(instagramCaptionText());
        return isInstagramConnected() && n >= 1 && n <= kInstagramCaptionLimit;
    }
    return isYouTubeConnected() && isTitleValid();
}

std::optional<QString> SocialTabModel::postNotice() const {
    if (destination() == SocialPlatform::instagram)
        return instagramCaptionError(instagramCaptionText());
    return titleValidationMessage();
}

// Covers a missing connection, while postNotice covers the text. scheduleCurrentClip asks for
// both, the text first.
std::optional<QString> SocialTabModel::lockNotice() const {
    if (destination() == SocialPlatform::youtube && !isYouTubeConnected())
        return QStringLiteral("Connect YouTube above to schedule or post");
    if (destination() == SocialPlatform::instagram && !isInstagramConnected())
        return QStringLiteral("Connect Instagram above to schedule or post");
    return std::nullopt;
}

QString SocialTabModel::titleCounterText() const {
    // Counts the trimmed title, as titleCounterOverLimit does, so the number and its warning
    // agree: "  abc " counts as 3.
    return QStringLiteral("%1/%2").arg(characterCount(trimmedText(title_))).arg(kYouTubeTitleLimit);
}

bool SocialTabModel::titleCounterOverLimit() const {
    return characterCount(trimmedText(title_)) > kYouTubeTitleLimit;
}

QString SocialTabModel::descriptionCounterText() const {
    // For Instagram the title counts too, so this number also moves while the title is edited.
    if (destination() == SocialPlatform::instagram)
        return QStringLiteral("%1 / %2")
            .arg(characterCount(instagramCaptionText()))
            .arg(kInstagramCaptionLimit);
    return QStringLiteral("%1 / %2").arg(characterCount(caption_)).arg(kYouTubeDescriptionLimit);
}

bool SocialTabModel::descriptionCounterOverLimit() const {
    if (destination() == SocialPlatform::instagram)
        return characterCount(instagramCaptionText()) > kInstagramCaptionLimit;
    return characterCount(caption_) > kYouTubeDescriptionLimit;
}

bool SocialTabModel::isClipVertical() const {
    const double r = context_().previewAspectRatio;
    // Written as a negation so that a ratio that is not a number counts as vertical, which r <
    // 0.95 would not give. A 9:16 clip (0.5625) is vertical, a square one (1.0) is not.
    return !(r >= 0.95);
}

QString SocialTabModel::aspectNote() const {
    const double r = context_().previewAspectRatio;
    // Same threshold as isClipVertical: a square clip gets the letterbox note, a 9:16 clip the
    // general one below.
    if (destination() == SocialPlatform::instagram && r >= 0.95)
        return QStringLiteral("Instagram Reels work best at 9:16. This clip is ") +
               clipAspectLabel(r) + QStringLiteral(" \u2014 export may letterbox.");
    return clipAspectNote(r);
}

QString SocialTabModel::recommendedSizeText() const {
    return recommendedThumbnailText(context_().previewAspectRatio);
}

QString SocialTabModel::progressText() const {
    // The last percent sign has no digit after it, so arg leaves it in place: 42 ends the text
    // with "42%".
    return QStringLiteral("Uploading to %1\u2026 %2%")
        .arg(displayName(destination()))
        .arg(session_.uploadPercent());
}

QString SocialTabModel::confirmationTitle() const {
    if (destination() == SocialPlatform::instagram)
        return QStringLiteral("Post this Reel to Instagram now?");
    return QStringLiteral("Post '") + trimmedText(title_) + QStringLiteral("' to YouTube now?");
}

QString SocialTabModel::confirmationMessage() const {
    if (destination() == SocialPlatform::instagram)
        return QStringLiteral(
            "The clip will be exported on this computer and uploaded to Instagram Reels. "
            "Professional testers only until Meta App Review.");
    return QStringLiteral("The clip will be exported and uploaded immediately. Privacy: ") +
           privacyLabel(privacy()) + QStringLiteral(".");
}

QString SocialTabModel::postSuccessMessage() const {
    if (destination() == SocialPlatform::instagram) {
        // An Instagram post can go out on its description alone, so the clip's own title stands in
        // for an empty one.
        QString t = trimmedText(title_);
        if (t.isEmpty()) t = context_().clip.title;
        return QStringLiteral("'") + t + QStringLiteral("' was published to ") +
               session_.instagramHandle() + QStringLiteral(".");
    }
    const QString t = trimmedText(title_);
    QStringList lines{QStringLiteral("'") + t + QStringLiteral("' was uploaded to YouTube.")};
    if (const SocialPostingService* posting = services().posting) {
        if (!posting->thumbnailWarning().isEmpty()) lines << posting->thumbnailWarning();
        if (!posting->playlistWarning().isEmpty()) lines << posting->playlistWarning();
    }
    // More than one line means a thumbnail or playlist warning was added to an upload that did
    // succeed; the parts are then set apart by blank lines. Without warnings the single sentence
    // below is used.
    if (lines.size() > 1) return lines.join(QStringLiteral("\n\n"));
    return QStringLiteral("'") + t + QStringLiteral("' was successfully uploaded to YouTube.");
}

std::optional<QString> SocialTabModel::playlistNote() const {
    // Checked first, so a load error left from an earlier connection is not shown while YouTube is
    // disconnected.
    if (!isYouTubeConnected()) return QStringLiteral("Connect YouTube to choose a playlist.");
    if (services().posting && !services().posting->playlistsLoadError().isEmpty())
        return services().posting->playlistsLoadError();
    return std::nullopt;
}

QStringList SocialTabModel::hashtags() const {
    return clipHashtags(context_().clip);
}

// ---- posting -----------------------------------------------------------------------------

namespace {

// A post from the editor is the clip as the editor shows it, with the hook
// card and text it shows; captions are not burned in (the platforms show
// their own).
exporting::ExportClip postedClip(const SocialClipContext& ctx) {
    // Starts from the stored clip; the editor's hook card and text must be set after this or the
    // stored values would win.
    exporting::ExportClip clip = exporting::ExportClip::of(ctx.clip);
    clip.look.hookCard = ctx.hookCard;
    clip.hookCardText = ctx.effectiveHookText;
    return clip;
}

}  // namespace

render::ClipRenderRequest SocialTabModel::renderRequest() const {
    const SocialClipContext ctx = context_();
    // The export settings are loaded for each request, so a change made there applies to the next
    // post without reopening the tab.
    return postRenderRequest(postedClip(ctx), ctx.project, exporting::ExportSettings::load(), {},
                             postCaptionStyle());
}

void SocialTabModel::confirmPost() {
    if (destination() == SocialPlatform::instagram) {
        if (!canPost()) return;
        runInstagramPost(session_.instagramMetadata(instagramCaptionText(), coverOffsetMs_));
        return;
    }
    if (!isTitleValid()) return;
    const auto metadata = session_.youtubeMetadata(title_, caption_, hashtags());
    // Remembers the title as the metadata holds it, which is the one sent, and not the raw field.
    rememberPostChoices(metadata.title);
    runYouTubePost(metadata, selectedPlaylistId());
}

void SocialTabModel::runYouTubePost(const YouTubeAPIService::UploadMetadata& metadata,
                                    const QString& playlistId) {
    // A second confirmation while a post is running is dropped without a message.
    if (session_.isPosting()) return;
    const SocialClipContext ctx = context_();
    SocialPostingService::YouTubePost post;
    post.render = renderRequest();
    post.clipTitle = ctx.clip.title;
    post.metadata = metadata;
    post.thumbnailPath = thumbnailPath_;
    post.playlistId = playlistId;
    // Set only when the clip has a schedule for this same platform, so posting to YouTube now does
    // not name a clip that is queued for Instagram alone. The name must match the platform text
    // stored with the schedule.
    if (services().schedules &&
        services().schedules->findSchedule(ctx.clip.id, QStringLiteral("YouTube")))
        post.scheduledClipId = ctx.clip.id;
    session_.post(post);
}

void SocialTabModel::runInstagramPost(const InstagramReelMetadata& metadata) {
    if (session_.isPosting()) return;
    const SocialClipContext ctx = context_();
    SocialPostingService::InstagramPost post;
    post.render = renderRequest();
    post.clipTitle = ctx.clip.title;
    // There is no thumbnail file here: the cover travels in the metadata as a time offset into the
    // clip.
    post.metadata = metadata;
    if (services().schedules &&
        services().schedules->findSchedule(ctx.clip.id, QStringLiteral("Instagram")))
        post.scheduledClipId = ctx.clip.id;
    session_.post(post);
}

void SocialTabModel::onPostEnded(bool success, const QString& error) {
    // Only the tab's own posts raise its alerts; a run of the export sheet
    // reports in the sheet, and a cancelled post needs no alert.
    if (success) {
        // Reloaded before the signal, so whoever handles postSucceeded already sees the current
        // queue.
        reloadQueue();
        emit postSucceeded();
    } else if (!error.isEmpty()) {
        emit postFailed(error);
    }
    emit changed();
}

// ---- thumbnail -----------------------------------------------------------------------------

void SocialTabModel::clearThumbnail() {
    // Neither emits changed() nor touches the saved draft; callers do what they need of that
    // afterwards.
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
    // A refused picture replaces the messages only. The image and path accepted before stay, and
    // the next YouTube post still uses them.
    if (check.accepted) {
        thumbnailImage_ = check.image;
        thumbnailPath_ = check.acceptedPath;
    }
    emit changed();
}

void SocialTabModel::chooseThumbnail(const QString& path) {
    // A picture from a file is none of the candidates, so no candidate stays marked.
    selectedCandidate_.reset();
    const ThumbnailCheck check =
        checkThumbnail(path, context_().previewAspectRatio, clipId_, true, draftsFolder());
    // Stores the accepted path, not the one the user picked: loadDrafts takes up a draft again
    // only from inside the drafts folder.
    if (check.accepted) writeDraft(kThumbnailDraft, check.acceptedPath);
    applyThumbnailCheck(check);
}

void SocialTabModel::removeThumbnail() {
    // Only our own draft copies are ever deleted.
    if (!thumbnailPath_.isEmpty()) removeThumbnailDraft(thumbnailPath_, draftsFolder());
    // Must come after the file is removed, because it empties thumbnailPath_.
    clearThumbnail();
    selectedCandidate_.reset();
    removeDraft(kThumbnailDraft);
    emit changed();
}

std::vector<ThumbnailCandidate> SocialTabModel::visibleThumbnailCandidates() const {
    // Only the returned list is filtered. candidates_ keeps the frames with the hook drawn in, so
    // switching back to YouTube shows them again without a new run.
    if (destination() == SocialPlatform::youtube) return candidates_;
    std::vector<ThumbnailCandidate> shown;
    for (const auto& c : candidates_)
        if (!c.includesHookOverlay) shown.push_back(c);
    return shown;
}

void SocialTabModel::selectCandidate(const QUuid& id) {
    for (const auto& c : candidates_) {
        if (c.id != id) continue;
        selectedCandidate_ = id;
        // A candidate without a time leaves the earlier cover offset in place.
        if (c.clipRelativeTimeSeconds)
            coverOffsetMs_ = social::coverOffsetMs(*c.clipRelativeTimeSeconds);
        const ThumbnailCheck check = checkThumbnail(c.filePath, context_().previewAspectRatio,
                                                    clipId_, true, draftsFolder());
        if (check.accepted) writeDraft(kThumbnailDraft, check.acceptedPath);
        applyThumbnailCheck(check);
        // Ends the loop for good reason: applyThumbnailCheck has emitted changed(), and a listener
        // that regenerates the candidates would have emptied the list being walked.
        return;
    }
}

// ---- hashtags and text ----------------------------------------------------------------------

void SocialTabModel::tapHashtag(const QString& tag) {
    const QString h = QStringLiteral("#") + tag;
    // A tag already in the description is not added twice, but it is still copied below. "Hi"
    // becomes "Hi #cats", while an empty description becomes "#cats" with no leading blank.
    if (!caption_.contains(h)) {
        QString text = caption_;
        if (!text.isEmpty()) text += QLatin1Char(' ');
        setCaption(text + h);
    }
    if (services().copyText) services().copyText(h);
}

void SocialTabModel::copyAllHashtags() {
    QStringList tags;
    for (const QString& t : hashtags()) tags << QStringLiteral("#") + t;
    if (services().copyText) services().copyText(tags.join(QLatin1Char(' ')));
}

void SocialTabModel::copyCaption() {
    if (services().copyText) services().copyText(caption_);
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
    if (destination() == SocialPlatform::instagram) {
        lines << QStringLiteral("Write an Instagram Reels caption for this clip.");
    } else {
        lines << QStringLiteral("Write a YouTube Shorts description for this clip.");
    }
    // The post is about what the clip says. The reason it was picked is the
    // scorer's note ("Complete thought with strong semantic coherence"), and
    // a model handed it writes it back as the description.
    QString spoken = ctx.spokenText.simplified();
    // The cut can fall inside a word, so the last piece is dropped: "one two thr" becomes "one
    // two" and an ellipsis. This relies on simplified() above having left single blanks between
    // the words.
    if (spoken.size() > kPromptSpokenChars)
        spoken = spoken.left(kPromptSpokenChars).section(QLatin1Char(' '), 0, -2) +
                 QStringLiteral("\u2026");
    lines << QStringLiteral("Title: ") + t << QStringLiteral("Hook: ") + ctx.clip.hookText
          << QStringLiteral("What is said in the clip: ") + spoken;
    if (destination() == SocialPlatform::instagram) {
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
    // A stock hook line says nothing about this clip, so the title takes its place. A hook of "why
    // cats purr" gives "Why cats purr."
    if (text.isEmpty() || language::ClipMetadataGenerator::isStockHookLine(text))
        text = trimmedText(title);
    // With neither hook nor title the result is empty; the next line needs a first character.
    if (text.isEmpty()) return {};
    text[0] = text[0].toUpper();
    return withStop(text);
}

void SocialTabModel::generateCaption() {
    // One request at a time; the flag falls in the completion callback below.
    if (generatingCaption_) return;
    generatingCaption_ = true;
    emit changed();
    // The prompt and the generator are taken here and copied into the work, so the background part
    // reads nothing of the model while the user goes on typing.
    const QString prompt = captionPrompt();
    const auto generate = services().generateText;
    core::runInBackground(
        this,
        [generate, prompt]() -> std::optional<QString> {
            if (!generate) return std::nullopt;
            // A failing generator is turned into no answer, so the completion still runs and
            // lowers the flag.
            try {
                const QString answer = generate(prompt);
                if (answer.trimmed().isEmpty()) return std::nullopt;
                return answer;
            } catch (const std::exception&) {
                return std::nullopt;  // the description stays as it was
            }
        },
        [this](const std::optional<QString>& answer) {
            // No answer, or a blank one, leaves the description as it was: the
            // user's text is never replaced by nothing.
            if (answer) setCaption(*answer);
            generatingCaption_ = false;
            // Needed even after setCaption, which stays silent when the text is the same or there
            // was no answer; the view would otherwise keep showing the request as running.
            emit changed();
        });
}

// ---- schedule -----------------------------------------------------------------------------------

std::optional<QString> SocialTabModel::scheduleCurrentClip() {
    if (!services().schedules) return QStringLiteral("Scheduling is not available.");
    // A returned text means refused, and nullopt means stored. With neither notice at hand an
    // empty text is returned, which still counts as a refusal.
    if (!canPost()) return postNotice().value_or(lockNotice().value_or(QString()));
    const SocialClipContext ctx = context_();
    if (const auto refusal = session_.pastTimeRefusal()) return refusal;
    const bool instagram = destination() == SocialPlatform::instagram;
    const QString title = trimmedText(title_).isEmpty() ? ctx.title : trimmedText(title_);
    // For Instagram the joined title and description are stored as the caption, the same text
    // confirmPost would send; for YouTube the description is stored by itself.
    const auto s = session_.makeSchedule(ctx.clip, ctx.project.id, scheduledDate(), title,
                                         instagram ? instagramCaptionText() : caption_, hashtags(),
                                         coverOffsetMs_);
    // Nothing is remembered or confirmed until the schedule is stored, so a refusal here leaves
    // the drafts as they were.
    if (const auto refusal = session_.storeSchedule(s)) return refusal;
    rememberPostChoices(s.title);
    session_.confirmScheduleSaved();
    return std::nullopt;
}

void SocialTabModel::removeQueued(const ClipScheduleService::Schedule& schedule) {
    if (!services().schedules) return;
    // Removes by clip and platform together, so a schedule of the same clip for the other platform
    // stays queued.
    services().schedules->remove(schedule.clipId, schedule.platform);
    reloadQueue();
}

}  // namespace vantorel::social
