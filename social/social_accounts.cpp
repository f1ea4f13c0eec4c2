/*
 * Turns connected accounts into the JSON records kept in the secret store and back, and builds the
 * names and confirmations shown for them. Encoding and decoding share key names and a time scale
 * that counts seconds from 2001, so a change on one side needs the same change on the other.
 * Decoding is all or nothing: a record that fails at one field gives no account.
 */
#include "social/social_accounts.h"

#include "core/json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace vantorel::social {

namespace json = core::json;

// " studio.reels " becomes "@studio.reels", and a handle that already has its @ does not get a
// second one.
QString InstagramAccount::displayHandle() const {
    const QString trimmed = handle.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Instagram");
    return trimmed.startsWith(QLatin1Char('@')) ? trimmed : QLatin1Char('@') + trimmed;
}

// Ten seconds into 2001 is 978307210000 ms, which gives 10.0. Milliseconds survive as the
// fraction, and earlier times come out negative.
double toReferenceSeconds(const QDateTime& time) {
    return double(time.toMSecsSinceEpoch()) / 1000.0 - double(kReferenceDateOffset);
}

// The inverse: 10.0 becomes 978307210000 ms, always in UTC. The cast drops anything finer than a
// millisecond.
QDateTime fromReferenceSeconds(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(qint64((seconds + double(kReferenceDateOffset)) * 1000.0),
                                          QTimeZone::utc());
}

static QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Renaming a key here makes records already stored unreadable, because decodeYouTubeAccount
// requires each of these names.
QByteArray encodeAccount(const YouTubeAccount& a) {
    return compact({{"channelId", a.channelId},
                    {"channelTitle", a.channelTitle},
                    {"thumbnailURL", a.thumbnailURL},
                    {"accessToken", a.accessToken},
                    {"refreshToken", a.refreshToken},
                    {"expiresAt", toReferenceSeconds(a.expiresAt)}});
}

QByteArray encodeAccount(const InstagramAccount& a) {
    return compact({{"igUserId", a.igUserId},
                    {"handle", a.handle},
                    {"pageId", a.pageId},
                    {"pageName", a.pageName},
                    {"userAccessToken", a.userAccessToken},
                    {"pageAccessToken", a.pageAccessToken},
                    {"expiresAt", toReferenceSeconds(a.expiresAt)}});
}

// Data that is not a JSON object ends at the first check; a field that can't be read throws and
// ends in the catch. The caller gets an empty optional in both cases and can't tell them apart.
std::optional<YouTubeAccount> decodeYouTubeAccount(const QByteArray& data) {
    const auto o = json::parseObject(data);
    if (!o) return std::nullopt;
    try {
        YouTubeAccount a;
        a.channelId = json::requireString(*o, "channelId");
        a.channelTitle = json::requireString(*o, "channelTitle");
        a.thumbnailURL = json::requireString(*o, "thumbnailURL");
        a.accessToken = json::requireString(*o, "accessToken");
        a.refreshToken = json::requireString(*o, "refreshToken");
        a.expiresAt = fromReferenceSeconds(json::requireNumber(*o, "expiresAt"));
        return a;
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// Empty strings are kept as they are, so an account without a Page token is still written with its
// key present.
std::optional<InstagramAccount> decodeInstagramAccount(const QByteArray& data) {
    const auto o = json::parseObject(data);
    if (!o) return std::nullopt;
    try {
        InstagramAccount a;
        a.igUserId = json::requireString(*o, "igUserId");
        a.handle = json::requireString(*o, "handle");
        a.pageId = json::requireString(*o, "pageId");
        a.pageName = json::requireString(*o, "pageName");
        a.userAccessToken = json::requireString(*o, "userAccessToken");
        a.pageAccessToken = json::requireString(*o, "pageAccessToken");
        a.expiresAt = fromReferenceSeconds(json::requireNumber(*o, "expiresAt"));
        return a;
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// A blank title reads "You’re connected as your channel."
QString youtubeConnectedMessage(const QString& channelTitle) {
    QString title = channelTitle.trimmed();
    if (title.isEmpty()) title = QStringLiteral("your channel");
    return QStringLiteral("You\u2019re connected as ") + title +
           QStringLiteral(". You can start posting clips from Export \u2192 Social.");
}

// Follows the same rule as InstagramAccount::displayHandle, but works on a bare handle. Change
// both together, or the confirmation and the account will show different names.
QString instagramConnectedMessage(const QString& handle) {
    QString text = handle.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Instagram");
    else if (!text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    return QStringLiteral("You\u2019re connected as ") + text +
           QStringLiteral(". You can start posting Reels from Export \u2192 Social.");
}

}  // namespace vantorel::social
