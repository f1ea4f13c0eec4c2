#pragma once

// Social settings for tests whose platforms are one local test server.

#include "social/social_settings.h"
#include "testing/test_http_server.h"

namespace vantorel::social::testing {

// Settings whose every endpoint is the test server.
inline SocialSettings settingsFor(const vantorel::testing::TestHttpServer& server) {
    SocialSettings s;
    s.googleClientId = QStringLiteral("desktop-client.apps.example");
    s.metaAppId = QStringLiteral("1234567890123456");
    s.metaConfigId = QStringLiteral("6543210987654321");
    s.googleAuthBase = s.googleTokenBase = s.youtubeApiBase = s.facebookDialogBase = s.graphBase =
        s.instagramUploadBase = server.base();
    s.instagramUploadHosts = {server.hostAndPort()};
    return s;
}

}  // namespace vantorel::social::testing
