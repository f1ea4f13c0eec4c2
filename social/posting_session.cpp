/*
 * Holds the state behind a posting screen: destination, post options, playlists, the post under
 * way and the schedule. Setters store a new value and emit changed(), and the signals of the
 * posting and account services are connected in the constructor. An immediate post goes through
 * post(), which remembers the service's job so that postEnded reports this session's own post
 * alone. For a scheduled one, makeSchedule builds the record, storeSchedule saves it and
 * confirmScheduleSaved updates the badge and queue. The service pointers may be null and are
 * checked before use.
 */
#include "social/posting_session.h"

#include "export/model/export_settings.h"
#include "social/posting_run.h"
#include "social/social_account_service.h"
#include "social/social_error.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace vantorel::social {

PostingSession::PostingSession(SocialServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // The proposed time is one hour (3600 seconds) ahead by the services' clock, the same clock
    // pastTimeRefusal compares against.
    scheduledDate_ = services_.currentTime().addSecs(3600);
    // Remembered so that onAccountsChanged can tell a sign-in or sign-out from other account
    // changes.
    youtubeConnected_ = isYouTubeConnected();
    if (services_.posting) {
        connect(services_.posting, &SocialPostingService::changed, this, &PostingSession::changed);
        connect(services_.posting, &SocialPostingService::postFinished, this,
                &PostingSession::onPostFinished);
    }
    if (services_.accounts)
        connect(services_.accounts, &SocialAccountService::changed, this,
                &PostingSession::onAccountsChanged);
}

PostingSession::~PostingSession() = default;

// ---- destination and options ----------------------------------------------------------

void PostingSession::setPlatform(SocialPlatform platform) {
    // As in the other setters, an equal value ends here without a signal, so a screen that writes
    // its value back on changed() causes no loop.
    if (platform_ == platform) return;
    platform_ = platform;
    emit changed();
}

// Switches only when Instagram is the sole connected account; with both connected, or neither, the
// current choice stands.
void PostingSession::preferConnectedPlatform() {
    if (isInstagramConnected() && !isYouTubeConnected()) setPlatform(SocialPlatform::instagram);
}

void PostingSession::setPrivacy(Privacy privacy) {
    if (privacy_ == privacy) return;
    privacy_ = privacy;
    emit changed();
}

void PostingSession::setCategory(const QString& id) {
    if (category_ == id) return;
    category_ = id;
    emit changed();
}

void PostingSession::setMadeForKids(bool on) {
    if (madeForKids_ == on) return;
    madeForKids_ = on;
    emit changed();
}

void PostingSession::setSelectedPlaylistId(const QString& id) {
    if (playlistId_ == id) return;
    playlistId_ = id;
    emit changed();
}

void PostingSession::setShareToFeed(bool on) {
    if (shareToFeed_ == on) return;
    shareToFeed_ = on;
    emit changed();
}

void PostingSession::setCollaborators(const QString& text) {
    if (collaborators_ == text) return;
    collaborators_ = text;
    emit changed();
}

void PostingSession::setAudioName(const QString& text) {
    if (audioName_ == text) return;
    audioName_ = text;
    emit changed();
}

YouTubeAPIService::UploadMetadata PostingSession::youtubeMetadata(const QString& title,
                                                                  const QString& description,
                                                                  const QStringList& tags) const {
    YouTubeAPIService::UploadMetadata metadata;
    // Only the title is trimmed; the description and tags go in as given.
    metadata.title = trimmedText(title);
    metadata.description = description;
    metadata.tags = tags;
    metadata.privacyStatus = privacy_;
    metadata.categoryId = category_;
    metadata.madeForKids = madeForKids_;
    return metadata;
}

InstagramReelMetadata PostingSession::instagramMetadata(const QString& caption,
                                                        int coverOffsetMs) const {
    InstagramReelMetadata metadata;
    metadata.caption = caption;
    metadata.shareToFeed = shareToFeed_;
    metadata.thumbOffsetMs = coverOffsetMs;
    // The session keeps the collaborators as typed and parses them only for an immediate post;
    // instagramExtra passes the raw text on for a schedule.
    metadata.collaborators = InstagramAPIService::parseCollaborators(collaborators_);
    metadata.audioName = audioName_;
    return metadata;
}

QString PostingSession::instagramExtra(int coverOffsetMs) const {
    return instagramExtraJSON(shareToFeed_, coverOffsetMs, collaborators_, audioName_);
}

// ---- accounts ---------------------------------------------------------------------------

bool PostingSession::isYouTubeConnected() const {
    return services_.accounts && services_.accounts->youtubeAccount().has_value();
}

bool PostingSession::isInstagramConnected() const {
    return services_.accounts && services_.accounts->instagramAccount().has_value();
}

bool PostingSession::isConnected() const {
    return platform_ == SocialPlatform::instagram ? isInstagramConnected() : isYouTubeConnected();
}

QString PostingSession::instagramHandle() const {
    const auto account = services_.accounts ? services_.accounts->instagramAccount()
                                            : std::optional<InstagramAccount>{};
    // Without an account the platform's name stands in, so the text is usable in a label either
    // way.
    return account ? account->displayHandle() : QStringLiteral("Instagram");
}

void PostingSession::onAccountsChanged() {
    const bool connected = isYouTubeConnected();
    if (connected != youtubeConnected_) {
        youtubeConnected_ = connected;
        if (connected) {
            // Deferred to the event loop so that the account service finishes its signal first;
            // with this as context, the call is dropped if the session is gone by then.
            QTimer::singleShot(0, this, [this] { refreshPlaylists(true); });
        } else {
            // The playlist chosen belongs to the channel that went: a post
            // after another sign-in must not name it.
            playlistId_.clear();
        }
    }
    emit changed();
}

// ---- playlists --------------------------------------------------------------------------

void PostingSession::refreshPlaylists(bool force) {
    // Returning before the counter is raised means that playlistsRefreshed is not emitted for a
    // refresh that could not begin.
    if (!isYouTubeConnected() || !services_.posting) return;
    SocialPostingService* posting = services_.posting;
    // A counter rather than a flag, because refreshes can overlap: with two under way, the first
    // to finish leaves it at 1.
    ++loadingPlaylists_;
    emit changed();
    // The service answers through its changed signal; one answer ends this refresh.
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Shared because finish is copied into the connection and also called directly below; both
    // copies must see the same flag.
    auto done = std::make_shared<bool>(false);
    // Can be reached from the signal and from the direct call, but does its work once: it drops
    // the connection, lowers the counter and then tells the screen.
    const auto finish = [this, connection, done] {
        if (*done) return;
        *done = true;
        QObject::disconnect(*connection);
        loadingPlaylists_ = std::max(0, loadingPlaylists_ - 1);
        emit playlistsRefreshed();
        emit changed();
    };
    *connection = connect(posting, &SocialPostingService::changed, this, [posting, finish] {
        // The service's changed signal also reports other things, so the refresh goes on until the
        // service says it is no longer loading.
        if (!posting->isLoadingPlaylists()) finish();
    });
    // The connection must exist before this call, or an answer given during it would be missed.
    posting->loadPlaylists(force);
    // Covers a call that starts no loading, after which no further signal may come; without it the
    // counter would stay raised.
    if (!posting->isLoadingPlaylists()) finish();
}

// ---- posting ----------------------------------------------------------------------------

bool PostingSession::isPosting() const {
    // A run of several posts holds the service also between two of them.
    return services_.posting &&
           (services_.posting->isPosting() || PostingRun::active(*services_.posting));
}

bool PostingSession::post(const SocialPostingService::YouTubePost& post) {
    // The session's isPosting() is asked, not the service's, so a post cannot slip in between two
    // posts of a run.
    if (!services_.posting || isPosting()) return false;
    services_.posting->postToYouTube(post);
    return adoptStartedPost();
}

bool PostingSession::post(const SocialPostingService::InstagramPost& post) {
    if (!services_.posting || isPosting()) return false;
    services_.posting->postToInstagram(post);
    return adoptStartedPost();
}

// Called straight after handing over a post: a service that is not posting has not taken it, and
// false tells the caller so. Otherwise the job is kept as the mark by which onPostFinished
// recognizes this post. Callers have already checked that the service is not null.
bool PostingSession::adoptStartedPost() {
    if (!services_.posting->isPosting()) return false;
    ownJob_ = services_.posting->job();
    ownPostRunning_ = true;
    return true;
}

void PostingSession::onPostFinished(bool success) {
    // Only the screen's own posts end its run; a post of another screen
    // reports there.
    if (!ownPostRunning_ || !ownJob_ || services_.posting->job() != ownJob_) return;
    // Cleared before the signal, so another postFinished for the same job, even one raised by a
    // slot, is not reported twice.
    ownPostRunning_ = false;
    emit postEnded(success, services_.posting->postingError());
}

int PostingSession::uploadPercent() const {
    const double p = services_.posting ? services_.posting->uploadProgress() : 0.0;
    // The fraction is cut off, not rounded: 0.999 gives 99, so the display does not reach 100
    // early. Values outside 0 to 1 are clamped first.
    return static_cast<int>(std::clamp(p, 0.0, 1.0) * 100.0);
}

// ---- schedule ---------------------------------------------------------------------------

void PostingSession::setScheduledDate(const QDateTime& date) {
    // Invalid dates are ignored, but past ones are accepted; pastTimeRefusal is the separate check
    // for those.
    if (!date.isValid() || scheduledDate_ == date) return;
    scheduledDate_ = date;
    emit changed();
}

std::optional<QString> PostingSession::pastTimeRefusal() const {
    // The time must be strictly later than now; one equal to the current time is refused. No value
    // means the time is acceptable.
    if (scheduledDate_ > services_.currentTime()) return std::nullopt;
    return QStringLiteral("That time has already passed. Pick a time in the future.");
}

// Only fills in a record from the arguments and the session's options; nothing is saved until
// storeSchedule gets it.
ClipScheduleService::Schedule PostingSession::makeSchedule(
    const core::Clip& clip, const QUuid& projectId, const QDateTime& at, const QString& title,
    const QString& caption, const QStringList& tags, int coverOffsetMs) const {
    ClipScheduleService::Schedule s;
    s.clipId = clip.id;
    s.projectId = projectId;
    // The display name is also the key: storeSchedule looks the record up again by clip and this
    // string.
    s.platform = displayName(platform_);
    s.scheduledAt = at;
    s.title = title;
    s.caption = caption;
    s.privacyRaw = YouTubeAPIService::privacyRaw(privacy_);
    s.tagsJSON = tagsJSON(tags);
    s.status = ClipScheduleService::PostStatus::pending;
    // A new id on every call, so building the schedule twice for one clip gives two different
    // notification ids.
    s.notificationID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (platform_ == SocialPlatform::instagram) s.extraJSON = instagramExtra(coverOffsetMs);
    return s;
}

QString PostingSession::scheduleFolder() const {
    // A folder given with the services wins; otherwise the export settings are loaded on each
    // call, so a changed output folder takes effect at once.
    return services_.scheduleFolder.isEmpty() ? exporting::ExportSettings::load().outputFolder
                                              : services_.scheduleFolder;
}

// Returns the text to show when the schedule could not be saved, and no value on success. A
// SocialError from saving becomes that text, with its detail preferred over the general message;
// other exceptions from saving pass through to the caller.
std::optional<QString> PostingSession::storeSchedule(
    const ClipScheduleService::Schedule& schedule) {
    if (!services_.schedules) return QStringLiteral("Scheduling is not available.");
    try {
        services_.schedules->upsert(schedule);
    } catch (const SocialError& error) {
        return error.detail().isEmpty() ? error.userMessage() : error.detail();
    }
    // The file is written from the record as stored, not from the argument. If the lookup finds
    // none, the file is skipped and the result still counts as success.
    const auto stored = services_.schedules->findSchedule(schedule.clipId, schedule.platform);
    if (!stored) return std::nullopt;
    try {
        ClipScheduleService::writeScheduleFile(*stored, scheduleFolder(), stored->title);
    } catch (const std::exception& error) {
        // The schedule and its reminder stand without the file.
        qWarning().noquote() << "[Social] Scheduled without its schedule file:"
                             << core::userMessage(error);
    }
    return std::nullopt;
}

// Saves nothing itself: it raises the saved badge, reloads the queue to include the new entry and
// lowers the badge after savedBadgeMs milliseconds.
void PostingSession::confirmScheduleSaved() {
    scheduleSaved_ = true;
    reloadQueue();
    QTimer::singleShot(services_.savedBadgeMs, this, [this] {
        scheduleSaved_ = false;
        emit changed();
    });
    emit changed();
}

void PostingSession::reloadQueue() {
    // Without a schedule service the queue is emptied rather than left with old entries.
    queue_ = services_.schedules ? services_.schedules->upcoming()
                                 : std::vector<ClipScheduleService::Schedule>{};
    emit changed();
}

}  // namespace vantorel::social
