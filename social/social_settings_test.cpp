#include "social/social_settings.h"

#include "testing/console_lines.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSettings>

#include <functional>

using vantorel::social::SocialSettings;

// The stored sign-in and API addresses receive the sign-in code, the PKCE
// verifier and the tokens: https anywhere, plain http only to this computer.
// Any other is left for the built-in address, and the log says so.
TEST(SocialSettings, StoredAddressesAreUsedOnlyOverHttpsOrOnThisComputer) {
    const auto cleanUp = qScopeGuard([] { QSettings().remove(QStringLiteral("social")); });
    const SocialSettings defaults;
    const struct {
        const char* key;
        std::function<QUrl(const SocialSettings&)> read;
    } keys[] = {
        {"googleAuthBase", [](const SocialSettings& s) { return s.googleAuthBase; }},
        {"googleTokenBase", [](const SocialSettings& s) { return s.googleTokenBase; }},
        {"youtubeApiBase", [](const SocialSettings& s) { return s.youtubeApiBase; }},
        {"facebookDialogBase", [](const SocialSettings& s) { return s.facebookDialogBase; }},
        {"graphBase", [](const SocialSettings& s) { return s.graphBase; }},
        {"instagramUploadBase", [](const SocialSettings& s) { return s.instagramUploadBase; }},
    };
    const struct {
        const char* address;
        bool used;
    } addresses[] = {
        {"http://sign-in.example.com", false},
        {"http://192.168.1.20:8080", false},
        {"HTTP://10.0.0.1/prefix", false},
        {"ftp://sign-in.example.com", false},
        {"https://sign-in.example.com/prefix", true},
        {"http://127.0.0.1:8081", true},
        {"http://localhost:8081", true},
        {"http://[::1]:8081", true},
    };
    for (const auto& k : keys) {
        for (const auto& a : addresses) {
            SCOPED_TRACE(std::string(k.key) + " = " + a.address);
            const QString name = QStringLiteral("social/") + QLatin1String(k.key);
            QSettings().setValue(name, QString::fromLatin1(a.address));
            const vantorel::testing::ConsoleLines console;
            const SocialSettings loaded = SocialSettings::load();
            QSettings().remove(name);
            EXPECT_EQ(k.read(loaded),
                      a.used ? QUrl(QString::fromLatin1(a.address)) : k.read(defaults));
            const QStringList warned = console.starting(QStringLiteral("[Social] Ignored"));
            EXPECT_EQ(warned.size(), a.used ? 0 : 1) << warned.join('\n').toStdString();
            if (!a.used && !warned.isEmpty()) {
                EXPECT_TRUE(warned.front().contains(name)) << warned.front().toStdString();
            }
        }
    }
}
