#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace vantorel::social {

// Where the sign-ins and the APIs live and which public client identifiers
// they use. Stored in the application settings under "social/..." so a
// deployment (or a test pointing at 127.0.0.1) can change them; none of them
// is a secret. Every stored address that receives a sign-in code, the PKCE
// verifier or a token is held as it loads: https, or plain http to this
// computer only; any other is logged and the built-in one used.
struct SocialSettings {
    QString googleClientId;
    QString metaAppId;
    QString metaConfigId;
    // The https page that sends Facebook's redirect on to vantorel://oauth/instagram.
    QString instagramRedirectEndpoint = QStringLiteral("https://vantorel.ai/oauth/instagram");

    QUrl googleAuthBase = QUrl(QStringLiteral("https://accounts.google.com"));
    QUrl googleTokenBase = QUrl(QStringLiteral("https://oauth2.googleapis.com"));
    QUrl youtubeApiBase = QUrl(QStringLiteral("https://www.googleapis.com"));
    QUrl facebookDialogBase = QUrl(QStringLiteral("https://www.facebook.com"));
    QUrl graphBase = QUrl(QStringLiteral("https://graph.facebook.com"));
    QUrl instagramUploadBase = QUrl(QStringLiteral("https://rupload.facebook.com"));
    // Hosts that may receive the Instagram token with an upload: a host over
    // https, a "host:port" over https or plain http. Loaded from the store, a
    // "host:port" stays only when the host is this computer (a test server).
    QStringList instagramUploadHosts = {QStringLiteral("rupload.facebook.com")};

    static SocialSettings load();
    void save() const;
    // The values in effect (loaded once; tests replace them).
    static SocialSettings& current();

    // base + path (+ query already encoded); the base may carry a path prefix.
    static QUrl endpoint(const QUrl& base, const QString& pathAndQuery);
};

}  // namespace vantorel::social
