#pragma once

#include "social/social_accounts.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace vantorel::social::instagram_oauth {

// The user text for a failed Instagram sign-in or Graph call: the error text
// (a redirect's "error", a token answer's "error" or a Graph error's type),
// its description, the HTTP status (0: none) and the Graph error code.
QString graphErrorText(const std::optional<QString>& error,
                       const std::optional<QString>& description, int status,
                       std::optional<int> code);

struct TokenGrant {
    QString accessToken;
    qint64 expiresIn = 3600;
};
// Reads the Graph token answer. Throws SocialError::authFailed.
TokenGrant accessToken(const QByteArray& body, int status);

// The code of a sign-in redirect after the error and state checks. Throws
// SocialError::authFailed.
QString authorizationCode(const QUrl& url, const QString& expectedState);

// vantorel://oauth/instagram, or the https redirect page itself.
bool isInstagramRedirect(const QUrl& url, const QString& redirectEndpoint);

// The Page that carries the Instagram account.
struct LinkedPage {
    QString pageId;
    QString pageName;
    QString pageAccessToken;
    QString igUserId;
    QString handle;
};
// Reads a page list; throws SocialError::authFailed with the no-Page,
// no-Instagram or mapped Graph text.
LinkedPage linkedPage(const QByteArray& body, int status);
std::optional<LinkedPage> makeLinkedPage(const QJsonObject& page);
QStringList businessIds(const QByteArray& body);
std::optional<QString> username(const QByteArray& body);

QString noPageText();
QString noInstagramText();

}  // namespace vantorel::social::instagram_oauth
