#include "social/oauth.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace vantorel::social {

static QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString makePKCEVerifier() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
    return base64Url(bytes);
}

QString pkceChallenge(const QString& verifier) {
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QueryItems callbackQueryItems(const QUrl& url) {
    QueryItems items;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? pair : pair.left(eq);
        if (name.isEmpty()) continue;
        const QString raw = eq < 0 ? QString() : pair.mid(eq + 1);
        // Only percent escapes are decoded: a "+" in a redirect's value is
        // part of it (authorization codes carry them), not a space.
        items.append(
            {QUrl::fromPercentEncoding(name.toUtf8()), QUrl::fromPercentEncoding(raw.toUtf8())});
    }
    return items;
}

std::optional<QString> firstItemValue(const QueryItems& items, const QString& name) {
    for (const auto& [key, value] : items)
        if (key == name) return value;
    return std::nullopt;
}

std::optional<QString> firstValue(const QueryItems& items, const QString& name) {
    for (const auto& [key, value] : items)
        if (key == name && !value.isEmpty()) return value;
    return std::nullopt;
}

static QString encodeComponent(const QString& text) {
    QString out;
    for (const char byte : text.toUtf8()) {
        const auto c = quint8(byte);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain)
            out.append(QLatin1Char(char(c)));
        else
            out.append(QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper());
    }
    return out;
}

QString encodedQuery(const QueryItems& fields) {
    QStringList parts;
    for (const auto& [key, value] : fields)
        parts.append(encodeComponent(key) + QLatin1Char('=') + encodeComponent(value));
    return parts.join(QLatin1Char('&'));
}

QByteArray formURLEncodedBody(const QueryItems& fields) {
    QueryItems sorted = fields;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return encodedQuery(sorted).toUtf8();
}

}  // namespace vantorel::social
