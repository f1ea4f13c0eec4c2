#pragma once

#include "core/cancellation.h"
#include "social/http_client.h"
#include "social/instagram_oauth_parsing.h"
#include "social/oauth.h"
#include "social/social_accounts.h"
#include "social/social_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace vantorel::social {

struct InstagramReelMetadata {
    QString caption;
    bool shareToFeed = true;
    int thumbOffsetMs = 0;
    QStringList collaborators;
    QString audioName;
};

// The Graph API calls of the Instagram sign-in and of publishing a Reel.
// Calls block until answered; run them off the main thread.
class InstagramAPIService {
public:
    struct UploadSession {
        QString containerId;
        QUrl uploadURI;
    };
    struct PublishingLimit {
        qint64 used = 0;
        qint64 total = 100;
    };
    static constexpr qint64 kChunkSize = 8388608;

    explicit InstagramAPIService(SocialSettings settings = SocialSettings::current());

    // Replaces the two-second waits of the processing poll (tests).
    void setSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }

    // Sign-in: exchanges the code for a user token, then finds the Page that
    // carries the professional Instagram account.
    instagram_oauth::TokenGrant exchangeCode(const QString& code, const QString& verifier,
                                             const core::CancellationToken& token) const;
    InstagramAccount discoverInstagramAccount(const QString& userAccessToken, qint64 expiresIn,
                                              const core::CancellationToken& token) const;

    // Publishing.
    PublishingLimit checkPublishingLimit(const QString& igUserId, const QString& accessToken,
                                         const core::CancellationToken& token) const;
    UploadSession createReelContainer(const QString& igUserId, const QString& accessToken,
                                      const InstagramReelMetadata& metadata,
                                      const core::CancellationToken& token) const;
    void uploadVideo(const UploadSession& session, const QString& filePath, qint64 fileSize,
                     const QString& accessToken, const std::function<void(double)>& progress,
                     const core::CancellationToken& token) const;
    void waitUntilReady(const QString& containerId, const QString& accessToken,
                        const core::CancellationToken& token) const;
    QString publish(const QString& igUserId, const QString& containerId, const QString& accessToken,
                    const core::CancellationToken& token) const;
    std::optional<QString> fetchPermalink(const QString& mediaId, const QString& accessToken,
                                          const core::CancellationToken& token) const;

    // Whether the token may go to `url` with an upload: https (or a listed
    // host:port, as tests use) on an allowed upload host.
    bool isAllowedUploadURL(const QUrl& url) const;

    // Throws the user's error for a failed Graph answer; passes otherwise.
    static void mapError(const QByteArray& body, int status);
    static QStringList parseCollaborators(const QString& text);
    static QStringList normalizedCollaborators(const QStringList& names);

private:
    QUrl graphUrl(const QString& path, const QueryItems& query = {}) const;
    HttpResponse get(const QUrl& url, const core::CancellationToken& token) const;
    std::optional<InstagramAccount> fromLinkedPage(const instagram_oauth::LinkedPage& page,
                                                   const QString& userToken, qint64 expiresIn,
                                                   const core::CancellationToken& token) const;
    std::optional<InstagramAccount> fromPages(const QString& edge, const QString& userToken,
                                              qint64 expiresIn,
                                              const core::CancellationToken& token) const;

    SocialSettings settings_;
    Sleeper sleep_ = interruptibleSleep;
};

}  // namespace vantorel::social
