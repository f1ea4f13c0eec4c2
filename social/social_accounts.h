#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vantorel::social {

// The connected YouTube channel and its tokens.
struct YouTubeAccount {
    QString channelId;
    QString channelTitle;
    QString thumbnailURL;  // kept as text, never parsed
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;  // when the access token stops working

    bool operator==(const YouTubeAccount&) const = default;
};

// The connected professional Instagram account and the Facebook Page that
// carries it.
struct InstagramAccount {
    QString igUserId;
    QString handle;
    QString pageId;
    QString pageName;
    QString userAccessToken;
    QString pageAccessToken;  // may be empty
    QDateTime expiresAt;

    bool operator==(const InstagramAccount&) const = default;
    // "@handle"; "Instagram" when the handle is blank.
    QString displayHandle() const;
};

// Stored records: compact JSON with every key written, expiresAt as seconds
// since 2001-01-01 00:00:00 UTC. Every key is required; unknown keys are
// ignored. Undecodable data reads as no account.
QByteArray encodeAccount(const YouTubeAccount& account);
QByteArray encodeAccount(const InstagramAccount& account);
std::optional<YouTubeAccount> decodeYouTubeAccount(const QByteArray& data);
std::optional<InstagramAccount> decodeInstagramAccount(const QByteArray& data);

// Seconds between 1970-01-01 and 2001-01-01, the epoch of stored times.
inline constexpr qint64 kReferenceDateOffset = 978307200;
double toReferenceSeconds(const QDateTime& time);
QDateTime fromReferenceSeconds(double seconds);

// The confirmations shown after a sign-in.
QString youtubeConnectedMessage(const QString& channelTitle);
QString instagramConnectedMessage(const QString& handle);

}  // namespace vantorel::social
