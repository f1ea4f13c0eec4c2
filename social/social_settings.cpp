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
    // These addresses receive the sign-in code, the PKCE verifier and the
    // tokens: one that anybody on the way could read is not used.
    auto url = [&](const char* name, QUrl& value) {
        const QUrl stored(store.value(key(name), value.toString()).toString());
        if (platform::isTrustedBaseAddress(stored)) {
            value = stored;
            return;
        }
        qWarning().noquote() << "[Social] Ignored the stored address" << key(name)
                             << "(neither https nor this computer); using" << value.toString();
    };
    text("googleClientId", s.googleClientId);
    text("metaAppId", s.metaAppId);
    text("metaConfigId", s.metaConfigId);
    text("instagramRedirectEndpoint", s.instagramRedirectEndpoint);
    url("googleAuthBase", s.googleAuthBase);
    url("googleTokenBase", s.googleTokenBase);
    url("youtubeApiBase", s.youtubeApiBase);
    url("facebookDialogBase", s.facebookDialogBase);
    url("graphBase", s.graphBase);
    url("instagramUploadBase", s.instagramUploadBase);
    s.instagramUploadHosts =
        store.value(key("instagramUploadHosts"), s.instagramUploadHosts).toStringList();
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
