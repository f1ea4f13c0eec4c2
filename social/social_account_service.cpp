#include "social/social_account_service.h"

#include "social/instagram_api.h"
#include "social/loopback_redirect_listener.h"
#include "social/oauth.h"
#include "social/youtube_api.h"

#include <QDebug>
#include <QDesktopServices>
#include <QTimer>

namespace vantorel::social {

namespace {

// What a sign-in shows for a failed code exchange or account lookup.
QString signInFailureText(const std::exception& error) {
    if (const auto* social = dynamic_cast<const SocialError*>(&error)) return social->signInText();
    return QString::fromUtf8(error.what());
}

}  // namespace

SocialAccountService::SocialAccountService(platform::SecretStore& store, SocialSettings settings,
                                           QObject* parent)
    : QObject(parent), store_(store), settings_(std::move(settings)) {
    openBrowser_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    now_ = [] { return QDateTime::currentDateTimeUtc(); };
    const auto yt = store_.read(QLatin1String(kYouTubeItem));
    if (yt.status == platform::SecretStore::Status::ok) youtube_ = decodeYouTubeAccount(yt.data);
    const auto ig = store_.read(QLatin1String(kInstagramItem));
    if (ig.status == platform::SecretStore::Status::ok)
        instagram_ = decodeInstagramAccount(ig.data);
}

SocialAccountService::~SocialAccountService() = default;

SocialAccountService& SocialAccountService::shared() {
    static auto* service = new SocialAccountService(platform::KeychainSecretStore::shared(),
                                                    SocialSettings::current());
    return *service;
}

QString SocialAccountService::instagramSignInCancelledText() {
    return QStringLiteral(
        "Sign-in was cancelled. Tap Connect again after Facebook shows Vantorel.ai as available.");
}

QString SocialAccountService::noSecretServiceText() {
    return QStringLiteral(
        "No secret store is running, so Vantorel can\u2019t keep your sign-in safely. Start your "
        "desktop\u2019s keyring (GNOME Keyring or KWallet), then Connect again.");
}

std::optional<YouTubeAccount> SocialAccountService::youtubeAccount() const {
    std::lock_guard lock(mutex_);
    return youtube_;
}

std::optional<InstagramAccount> SocialAccountService::instagramAccount() const {
    std::lock_guard lock(mutex_);
    return instagram_;
}

bool SocialAccountService::secretStoreAvailable() {
    return store_.read(QStringLiteral("vantorel.probe")).status !=
           platform::SecretStore::Status::unavailable;
}

std::optional<QString> SocialAccountService::store(const char* key, const QByteArray& data) {
    // The store replaces the item in place: a failed write keeps the old one.
    switch (store_.write(QLatin1String(key), data)) {
        case platform::SecretStore::Status::ok:
            return std::nullopt;
        case platform::SecretStore::Status::unavailable:
            return noSecretServiceText();
        default:
            return QStringLiteral(
                "Vantorel couldn\u2019t save your sign-in in the keyring. Try "
                "Connect again.");
    }
}

// ---- YouTube --------------------------------------------------------------------

QString SocialAccountService::youtubeRedirectURI() const {
    return listener_ ? listener_->redirectURI() : QString();
}

void SocialAccountService::failYouTube(const QString& text) {
    if (listener_) listener_->deleteLater();
    listener_ = nullptr;
    ++youtubeAttempt_;
    connectionError_ = text;
    isConnecting_ = false;
    emit changed();
}

void SocialAccountService::connectYouTube() {
    if (isConnecting_) return;
    isConnecting_ = true;
    connectionError_.clear();
    emit changed();
    if (settings_.googleClientId.trimmed().isEmpty())
        return failYouTube(QStringLiteral(
            "Google sign-in isn\u2019t set up: enter the Google OAuth client ID in Settings \u2192 "
            "Social."));
    if (!secretStoreAvailable()) return failYouTube(noSecretServiceText());

    const quint64 attempt = ++youtubeAttempt_;
    const QString verifier = makePKCEVerifier();
    const QString state = makePKCEVerifier();
    auto* listener = new LoopbackRedirectListener(QStringLiteral("/oauth/youtube"), state, this);
    listener_ = listener;
    if (!listener->listen())
        return failYouTube(QStringLiteral("Could not start Google sign-in. Try Connect again."));
    const QString redirectURI = listener->redirectURI();
    connect(listener, &LoopbackRedirectListener::redirected, this,
            [this, attempt, verifier, redirectURI](const QUrl& url) {
                handleYouTubeRedirect(attempt, url, verifier, redirectURI);
            });
    // A browser tab closed without finishing never calls back.
    QTimer::singleShot(signInTimeoutMs_, this, [this, attempt] {
        if (attempt == youtubeAttempt_ && isConnecting_ && listener_)
            failYouTube(QStringLiteral(
                "Google sign-in didn\u2019t return to Vantorel. Close any leftover browser tab "
                "and Connect again."));
    });
    const YouTubeAPIService api(settings_);
    if (!openBrowser_(api.authorizationURL(redirectURI, pkceChallenge(verifier), state)))
        failYouTube(QStringLiteral("Could not open the web browser for Google sign-in."));
}

void SocialAccountService::cancelYouTubeSignIn() {
    if (!isConnecting_) return;
    youtubeExchange_.cancel();
    if (listener_) listener_->deleteLater();
    listener_ = nullptr;
    ++youtubeAttempt_;
    isConnecting_ = false;  // closing the sign-in is not an error
    emit changed();
}

void SocialAccountService::handleYouTubeRedirect(quint64 attempt, const QUrl& url,
                                                 const QString& verifier,
                                                 const QString& redirectURI) {
    if (attempt != youtubeAttempt_) return;
    if (listener_) listener_->deleteLater();
    listener_ = nullptr;
    const QueryItems items = callbackQueryItems(url);
    if (const auto error = firstItemValue(items, QStringLiteral("error"));
        error && !error->isEmpty()) {
        return failYouTube(
            *error == QLatin1String("access_denied")
                ? QStringLiteral("Google is still in Testing. Add this Gmail as a Test user on the "
                                 "OAuth consent screen, or sign in with a Gmail that\u2019s "
                                 "already a tester. Then Connect again.")
                : QStringLiteral("Google authorization failed. Try Connect again."));
    }
    // Only the first "code" counts, as for the Instagram redirect.
    const auto code = firstItemValue(items, QStringLiteral("code"));
    if (!code || code->isEmpty())
        return failYouTube(QStringLiteral("No authorization code in callback."));

    const SocialSettings settings = settings_;
    const Clock now = now_;
    youtubeExchange_.run(
        [settings, now, code = *code, verifier, redirectURI](const core::CancellationToken& token) {
            const YouTubeAPIService api(settings);
            const auto grant = api.exchangeCode(code, verifier, redirectURI, token);
            const auto channel = api.fetchOwnChannel(grant.accessToken, token);
            YouTubeAccount account;
            account.channelId = channel.id;
            account.channelTitle = channel.title;
            account.thumbnailURL = channel.thumbnailURL;
            account.accessToken = grant.accessToken;
            account.refreshToken = grant.refreshToken.value_or(QString());
            account.expiresAt = now().addSecs(grant.expiresIn);
            return account;
        },
        [this, attempt](const YouTubeAccount& account) {
            if (attempt != youtubeAttempt_) return;
            std::optional<QString> failure;
            {
                std::lock_guard record(youtubeRecordMutex_);
                failure = store(kYouTubeItem, encodeAccount(account));
                std::lock_guard lock(mutex_);
                if (!failure) youtube_ = account;
            }
            if (failure) return failYouTube(*failure);
            isConnecting_ = false;
            emit changed();
            emit connectedAlert(QStringLiteral("Connected to YouTube"),
                                youtubeConnectedMessage(account.channelTitle));
        },
        [this, attempt](const std::exception& error) {
            if (attempt == youtubeAttempt_) failYouTube(signInFailureText(error));
        });
}

void SocialAccountService::setSettings(const SocialSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

QString SocialAccountService::validYouTubeAccessToken(const core::CancellationToken& token) {
    std::lock_guard refreshing(refreshMutex_);
    YouTubeAccount account;
    SocialSettings settings;
    {
        std::lock_guard lock(mutex_);
        if (!youtube_) throw SocialError(SocialError::Kind::notConnected);
        if (youtube_->expiresAt > now_().addSecs(60)) return youtube_->accessToken;
        account = *youtube_;
        settings = settings_;
    }
    const auto grant = YouTubeAPIService(settings).refreshToken(account.refreshToken, token);
    YouTubeAccount refreshed = account;
    refreshed.accessToken = grant.accessToken;
    refreshed.expiresAt = now_().addSecs(grant.expiresIn);
    {
        std::lock_guard record(youtubeRecordMutex_);
        {
            std::lock_guard lock(mutex_);
            // A disconnect or a new sign-in during the refresh wins: the
            // refreshed record must not bring the earlier account back.
            if (!youtube_ || youtube_->channelId != account.channelId ||
                youtube_->refreshToken != account.refreshToken)
                return refreshed.accessToken;
            youtube_ = refreshed;
        }
        // Still under the record lock: a Disconnect pressed now waits for this
        // write and then removes it, rather than being undone by it.
        store(kYouTubeItem, encodeAccount(refreshed));
    }
    QMetaObject::invokeMethod(this, &SocialAccountService::changed, Qt::QueuedConnection);
    return refreshed.accessToken;
}

void SocialAccountService::disconnectYouTube() {
    {
        std::lock_guard record(youtubeRecordMutex_);
        {
            std::lock_guard lock(mutex_);
            youtube_.reset();
        }
        store_.remove(QLatin1String(kYouTubeItem));
    }
    emit changed();
}

// ---- Instagram ------------------------------------------------------------------

void SocialAccountService::finishInstagram(const QString& errorText) {
    instagramConnectionError_ = errorText;
    isConnectingInstagram_ = false;
    emit changed();
}

void SocialAccountService::connectInstagram() {
    if (isConnectingInstagram_) return;
    isConnectingInstagram_ = true;
    instagramConnectionError_.clear();
    emit changed();
    if (settings_.metaAppId.trimmed().isEmpty() || settings_.metaConfigId.trimmed().isEmpty())
        return finishInstagram(QStringLiteral(
            "Instagram sign-in isn\u2019t set up: enter the Meta app ID and the Facebook Login "
            "configuration ID in Settings \u2192 Social."));
    if (!secretStoreAvailable()) return finishInstagram(noSecretServiceText());

    const quint64 attempt = ++instagramAttempt_;
    const QString verifier = makePKCEVerifier();
    const QString state = makePKCEVerifier();
    const QueryItems items = {{"client_id", settings_.metaAppId},
                              {"redirect_uri", settings_.instagramRedirectEndpoint},
                              {"response_type", "code"},
                              {"config_id", settings_.metaConfigId},
                              {"state", state},
                              {"display", "page"},
                              {"auth_type", "rerequest"},
                              {"code_challenge", pkceChallenge(verifier)},
                              {"code_challenge_method", "S256"}};
    const QUrl dialog = SocialSettings::endpoint(
        settings_.facebookDialogBase, QStringLiteral("/v22.0/dialog/oauth?") + encodedQuery(items));
    if (!dialog.isValid())
        return finishInstagram(QStringLiteral("Could not start Instagram sign-in."));
    instagramPending_ = PendingInstagram{attempt, verifier, state};
    // The time-out belongs to this attempt only: a later sign-in is never
    // ended by an earlier attempt's timer.
    QTimer::singleShot(signInTimeoutMs_, this, [this, attempt] {
        if (instagramPending_ && instagramPending_->attempt == attempt)
            cancelInstagramSignIn(SocialError::authFailed(QStringLiteral(
                "Facebook sign-in didn\u2019t return to Vantorel. Close any leftover Facebook "
                "window and tap Connect again.")));
    });
    if (!openBrowser_(dialog))
        cancelInstagramSignIn(SocialError::authFailed(
            QStringLiteral("Could not open Facebook sign-in. Try Connect again.")));
}

void SocialAccountService::cancelInstagramSignIn(const SocialError& error) {
    if (!instagramPending_) return;
    instagramPending_.reset();
    finishInstagram(error.signInText());
}

void SocialAccountService::completeInstagramSignIn(const QUrl& url) {
    if (!instagramPending_) return;
    if (!instagram_oauth::isInstagramRedirect(url, settings_.instagramRedirectEndpoint)) return;
    // Any page or program can open a vantorel:// link: one that does not carry
    // the waiting sign-in's state is not its answer and must not end it.
    const auto state = firstItemValue(callbackQueryItems(url), QStringLiteral("state"));
    if (!instagramPending_->state.isEmpty() && state != instagramPending_->state) {
        qInfo().noquote() << "[Social] Ignored an Instagram sign-in link with another state";
        return;
    }
    const PendingInstagram pending = *instagramPending_;
    instagramPending_.reset();
    QString code;
    try {
        code = instagram_oauth::authorizationCode(url, pending.state);
    } catch (const SocialError& error) {
        return finishInstagram(error.signInText());
    }
    const SocialSettings settings = settings_;
    const quint64 attempt = pending.attempt;
    instagramExchange_.run(
        [settings, code, verifier = pending.verifier](const core::CancellationToken& token) {
            const InstagramAPIService api(settings);
            const auto grant = api.exchangeCode(code, verifier, token);
            return api.discoverInstagramAccount(grant.accessToken, grant.expiresIn, token);
        },
        [this, attempt](const InstagramAccount& account) {
            if (attempt != instagramAttempt_) return;
            if (const auto failure = store(kInstagramItem, encodeAccount(account)))
                return finishInstagram(*failure);
            {
                std::lock_guard lock(mutex_);
                instagram_ = account;
            }
            finishInstagram({});
            emit connectedAlert(QStringLiteral("Connected to Instagram"),
                                instagramConnectedMessage(account.displayHandle()));
        },
        [this, attempt](const std::exception& error) {
            if (attempt == instagramAttempt_) finishInstagram(signInFailureText(error));
        });
}

SocialAccountService::InstagramCredentials SocialAccountService::validInstagramAccount() const {
    std::lock_guard lock(mutex_);
    if (!instagram_)
        throw SocialError::authFailed(
            QStringLiteral("Not connected to Instagram. Tap Connect in Settings \u2192 Social."));
    if (instagram_->expiresAt <= now_().addSecs(60) ||
        (instagram_->pageAccessToken.isEmpty() && instagram_->userAccessToken.isEmpty()))
        throw SocialError::authFailed(
            QStringLiteral("Instagram sign-in expired. Connect Instagram again."));
    return {instagram_->pageAccessToken.isEmpty() ? instagram_->userAccessToken
                                                  : instagram_->pageAccessToken,
            instagram_->igUserId, instagram_->displayHandle()};
}

void SocialAccountService::disconnectInstagram() {
    {
        std::lock_guard lock(mutex_);
        instagram_.reset();
    }
    store_.remove(QLatin1String(kInstagramItem));
    instagramConnectionError_.clear();
    emit changed();
}

}  // namespace vantorel::social
