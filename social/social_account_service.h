#pragma once

#include "core/background_work.h"
#include "core/cancellation.h"
#include "platform/secret_store.h"
#include "social/social_accounts.h"
#include "social/social_error.h"
#include "social/social_settings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <mutex>
#include <optional>

namespace vantorel::social {

class LoopbackRedirectListener;

// The connected YouTube channel and Instagram account: loaded from the secret
// store at start, connected through the system browser, disconnected, and
// handing out valid tokens for posting. Lives on the main thread; the token
// getters may be called from a posting worker.
class SocialAccountService : public QObject {
    Q_OBJECT
public:
    using BrowserOpener = std::function<bool(const QUrl&)>;
    using Clock = std::function<QDateTime()>;

    static constexpr auto kYouTubeItem = "vantorel.youtube.account.v1";
    static constexpr auto kInstagramItem = "vantorel.instagram.account.v1";

    SocialAccountService(platform::SecretStore& store, SocialSettings settings,
                         QObject* parent = nullptr);
    ~SocialAccountService() override;

    // The application's service (the desktop's secret store and the stored settings).
    static SocialAccountService& shared();

    std::optional<YouTubeAccount> youtubeAccount() const;
    std::optional<InstagramAccount> instagramAccount() const;
    bool isConnecting() const { return isConnecting_; }
    bool isConnectingInstagram() const { return isConnectingInstagram_; }
    QString connectionError() const { return connectionError_; }
    QString instagramConnectionError() const { return instagramConnectionError_; }
    // Read and written on the main thread; a posting worker's refresh takes
    // its own copy under the lock.
    const SocialSettings& settings() const { return settings_; }
    // New client identifiers or endpoints apply from the next sign-in.
    void setSettings(const SocialSettings& settings);

    // Sign-ins: open the browser and wait for its redirect.
    void connectYouTube();
    void cancelYouTubeSignIn();
    void connectInstagram();
    // The redirect of the Instagram sign-in (vantorel://oauth/instagram?...);
    // ignored when no sign-in waits.
    void completeInstagramSignIn(const QUrl& url);
    // Ends a waiting Instagram sign-in with `error`; nothing happens when none waits.
    void cancelInstagramSignIn(const SocialError& error);
    bool isInstagramSignInWaiting() const { return instagramPending_.has_value(); }

    void disconnectYouTube();
    void disconnectInstagram();

    // An access token with more than a minute left, refreshed when needed.
    // Throws SocialError (notConnected, or the refresh's failure).
    QString validYouTubeAccessToken(
        const core::CancellationToken& token = core::CancellationToken::none());
    struct InstagramCredentials {
        QString accessToken;  // the Page's token, else the user's
        QString igUserId;
        QString displayHandle;
    };
    InstagramCredentials validInstagramAccount() const;

    // Seams for tests.
    void setBrowserOpener(BrowserOpener opener) { openBrowser_ = std::move(opener); }
    void setClock(Clock clock) { now_ = std::move(clock); }
    void setSignInTimeoutMs(int ms) { signInTimeoutMs_ = ms; }
    // The redirect address of the running YouTube sign-in.
    QString youtubeRedirectURI() const;

    static QString noSecretServiceText();
    // What an Instagram sign-in ended by its Cancel button says, wherever
    // that button is.
    static QString instagramSignInCancelledText();

signals:
    void changed();
    // A sign-in finished: the confirmation to show ("Connected to YouTube", message).
    void connectedAlert(const QString& title, const QString& message);

private:
    void failYouTube(const QString& text);
    void handleYouTubeRedirect(quint64 attempt, const QUrl& url, const QString& verifier,
                               const QString& redirectURI);
    void finishInstagram(const QString& errorText);
    // Writes the account; returns the user's text when it could not be stored.
    std::optional<QString> store(const char* key, const QByteArray& data);
    bool secretStoreAvailable();

    platform::SecretStore& store_;
    SocialSettings settings_;
    mutable std::mutex mutex_;
    // Keeps the stored YouTube record in step with youtube_: a refresh's write
    // and a disconnect's removal never interleave. Held only around keyring
    // calls, never across the network.
    std::mutex youtubeRecordMutex_;
    // One token refresh at a time: a second posting thread uses the first's token.
    std::mutex refreshMutex_;
    std::optional<YouTubeAccount> youtube_;
    std::optional<InstagramAccount> instagram_;
    bool isConnecting_ = false;
    bool isConnectingInstagram_ = false;
    QString connectionError_;
    QString instagramConnectionError_;

    BrowserOpener openBrowser_;
    Clock now_;
    int signInTimeoutMs_ = 180000;
    quint64 youtubeAttempt_ = 0;
    quint64 instagramAttempt_ = 0;
    QPointer<LoopbackRedirectListener> listener_;
    struct PendingInstagram {
        quint64 attempt;
        QString verifier;
        QString state;
    };
    std::optional<PendingInstagram> instagramPending_;

    // Last: a code exchange ends before the state it writes to goes.
    core::BackgroundRequests youtubeExchange_{this};
    core::BackgroundRequests instagramExchange_{this};
};

}  // namespace vantorel::social
