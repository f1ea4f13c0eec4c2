#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace vantorel::social {

using QueryItems = QList<QPair<QString, QString>>;

// 32 random bytes in base64url without padding (43 characters): a PKCE code
// verifier, also used as the sign-in state value.
QString makePKCEVerifier();
// The S256 challenge of a verifier: SHA-256 in base64url without padding.
QString pkceChallenge(const QString& verifier);

// The query items of a redirect, values percent-decoded, names as written.
QueryItems callbackQueryItems(const QUrl& url);
// The value of the first item named `name` (possibly empty), else nullopt.
std::optional<QString> firstItemValue(const QueryItems& items, const QString& name);
// The first non-empty value of `name`, else nullopt.
std::optional<QString> firstValue(const QueryItems& items, const QString& name);

// application/x-www-form-urlencoded body with keys sorted; ASCII letters,
// digits and "-._~" stay as they are, everything else is %XX per UTF-8 byte.
QByteArray formURLEncodedBody(const QueryItems& fields);
// A query string ("a=b&c=d") in the given order, encoded the same way.
QString encodedQuery(const QueryItems& fields);

}  // namespace vantorel::social
