#include "social/social_settings.h"

#include "platform/address_rules.h"

#include <QDebug>
#include <QSettings>

namespace vantorel::social {

namespace {
const char* const kPrefix = "social/";

QString key(const char* name) {
    return QLatin1String(kPrefix) + QLatin1String(name);
}
}  // namespace

SocialSettings SocialSettings::load() {
    SocialSettings s;
    QSettings store;
    auto text = [&](const char* name, QString& value) {
        value = store.value(key(name), value).toString();
    };
    // Every stored address below receives a sign-in code, the PKCE verifier
    // or a token, and is held to one rule here, as the settings load: https
    // anywhere, plain http only to this computer. One that anybody on the way
    // could read is not used: the log names it and the built-in one stands.
    auto trusted = [](const QString& stored) {
        return platform::isTrustedBaseAddress(QUrl(stored, QUrl::StrictMode));
    };
    auto refused = [](const QString& name, const QString& builtIn) {
        qWarning().noquote() << "[Social] Ignored the stored address" << name
                             << "(neither https nor this computer); using" << builtIn;
    };
    auto url = [&](const char* name, QUrl& value) {
        if (!store.contains(key(name))) return;
        const QString stored = store.value(key(name)).toString();
        if (trusted(stored))
            value = QUrl(stored, QUrl::StrictMode);
        else
            refused(key(name), value.toString());
    };
    auto address = [&](const char* name, QString& value) {
        if (!store.contains(key(name))) return;
        const QString stored = store.value(key(name)).toString();
        if (trusted(stored))
            value = stored;
        else
            refused(key(name), value);
    };
    // A listed host receives the Instagram token with an upload over https; a
    // listed "host:port" over plain http as well, so it is held as that address.
    auto uploadHosts = [&](const char* name, QStringList& value) {
        if (!store.contains(key(name))) return;
        QStringList kept;
        for (const QString& entry : store.value(key(name)).toStringList()) {
            const QString listed = entry.trimmed();
            const QUrl host(QStringLiteral("https://") + listed, QUrl::StrictMode);
            const bool wellFormed = !listed.isEmpty() && host.isValid() && !host.host().isEmpty() &&
                                    host.userInfo().isEmpty() && host.path().isEmpty() &&
                                    !host.hasQuery() && !host.hasFragment();
            const QString receives =
                (host.port() == -1 ? QStringLiteral("https://") : QStringLiteral("http://")) +
                listed;
            if (!wellFormed || !trusted(receives)) {
                qWarning().noquote() << "[Social] Ignored the stored upload host"
                                     << QLatin1Char('"') + listed + QLatin1Char('"') << "in"
                                     << key(name) << "(neither https nor this computer)";
                continue;
            }
            // As the upload check compares it: the host, and its port when listed.
            kept << (host.port() == -1
                         ? host.host()
                         : host.host() + QLatin1Char(':') + QString::number(host.port()));
        }
        if (kept.isEmpty()) {
            refused(key(name), value.join(QStringLiteral(", ")));
            return;
        }
        value = kept;
    };
    text("googleClientId", s.googleClientId);
    text("metaAppId", s.metaAppId);
    text("metaConfigId", s.metaConfigId);
    address("instagramRedirectEndpoint", s.instagramRedirectEndpoint);
    url("googleAuthBase", s.googleAuthBase);
    url("googleTokenBase", s.googleTokenBase);
    url("youtubeApiBase", s.youtubeApiBase);
    url("facebookDialogBase", s.facebookDialogBase);
    url("graphBase", s.graphBase);
    url("instagramUploadBase", s.instagramUploadBase);
    uploadHosts("instagramUploadHosts", s.instagramUploadHosts);
    return s;
}

void SocialSettings::save() const {
    QSettings store;
    store.setValue(key("googleClientId"), googleClientId);
    store.setValue(key("metaAppId"), metaAppId);
    store.setValue(key("metaConfigId"), metaConfigId);
    store.setValue(key("instagramRedirectEndpoint"), instagramRedirectEndpoint);
}

SocialSettings& SocialSettings::current() {
    static SocialSettings settings = load();
    return settings;
}

QUrl SocialSettings::endpoint(const QUrl& base, const QString& pathAndQuery) {
    QString text = base.toString(QUrl::StripTrailingSlash);
    return QUrl(text + pathAndQuery, QUrl::StrictMode);
}

}  // namespace vantorel::social
