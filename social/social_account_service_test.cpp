/*
 * Drives SocialAccountService through sign-in, token refresh and disconnect against a local HTTP
 * server, an in-memory secret store and a settable clock. The browser is replaced by a callback
 * that receives the authorization URL, takes the state from it and plays the redirect back, over
 * HTTP for YouTube and by a direct call for Instagram. The code exchange then reaches the fake
 * endpoints, and the tests read the outcome from the service, the store and the requests the
 * server recorded. A service loads its account when it is built, so a record has to be stored
 * before the service is made.
 */
#include "social/social_account_service.h"
#include "social/oauth.h"
#include "social/social_settings_test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantorel::social {
namespace {

using vantorel::testing::HttpRequest;
using vantorel::testing::HttpResponse;
using vantorel::testing::TestHttpServer;

// Google's token and channel endpoints and the Graph API, as the sign-ins use them.
struct Accounts {
    // The switches choose between granting and refusing answers. They are atomic, so a test can
    // set one while another thread is inside answer.
    std::atomic<bool> refuseRefresh{false};
    std::atomic<bool> grantWithoutRefreshToken{false};
    std::atomic<bool> refuseInstagramCode{false};
    HttpResponse answer(const HttpRequest& r) {
        // One path serves both grants: an authorization_code form gets at1, and any other form is
        // taken as a refresh and gets at2 or the refusal. The token a test sees therefore tells
        // which grant produced it.
        if (r.path == "/token") {
            const QUrlQuery form(QString::fromUtf8(r.body));
            if (form.queryItemValue("grant_type") == "authorization_code")
                return grantWithoutRefreshToken
                           ? HttpResponse{200, R"({"access_token":"at1","expires_in":3599})"}
                           : HttpResponse{
                                 200,
                                 R"({"access_token":"at1","refresh_token":"rt1","expires_in":3599})"};
            if (refuseRefresh)
                return {
                    400,
                    R"({"error":"invalid_grant","error_description":"Token has been revoked."})"};
            // The 100 seconds are above the one-minute refresh limit, and unlike the 3599 of the
            // first grant, so an expiry of now plus 100 can only come from a refresh.
            return {200, R"({"access_token":"at2","expires_in":100})"};
        }
        if (r.path == "/youtube/v3/channels")
            return {200, R"({"items":[{"id":"UC1","snippet":{"title":" Garden Talks "}}]})"};
        // The refusal carries a platform message inside an error object. Success returns only the
        // user's token, so the Page's token has to come from the accounts request below.
        if (r.path == "/v22.0/oauth/access_token")
            return refuseInstagramCode
                       ? HttpResponse{400,
                                      R"({"error":{"message":"Invalid verification code format.",
                                     "type":"OAuthException","code":100}})"}
                       : HttpResponse{200, R"({"access_token":"user-token"})"};
        if (r.path == "/v22.0/me/accounts")
            return {200, R"({"data":[{"id":"P1","name":"Studio","access_token":"page-token",
                     "instagram_business_account":{"id":"IG1","username":"studio.reels"}}]})"};
        return {404, ""};
    }
};

// The order of the members matters: the server's handler reads accounts through this, so accounts
// is declared first and destroyed last. Services are locals of the test bodies, which end before
// the store and the clock value they refer to.
class AccountServiceTest : public ::testing::Test {
protected:
    Accounts accounts;
    TestHttpServer server{[this](const HttpRequest& r) { return accounts.answer(r); }};
    platform::MemorySecretStore store;
    // A fixed time makes expiry checks exact: a grant of 3599 seconds must give 12:59:59, with no
    // allowance for how long the test ran.
    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());

    // The clock callback reads now at each call through the captured fixture, so the service must
    // not outlive the test.
    std::unique_ptr<SocialAccountService> makeService() {
        auto service = std::make_unique<SocialAccountService>(store, testing::settingsFor(server));
        service->setClock([this] { return now; });
        return service;
    }
    // Puts the record straight into the store's items instead of going through write, so a
    // simulated write failure does not affect it. The access token is called "stored" to tell it
    // from at1 and at2, which come from the server.
    void storeYouTube(const QDateTime& expiresAt) {
        store.items[SocialAccountService::kYouTubeItem] =
            encodeAccount(YouTubeAccount{"UC1", "Garden", "", "stored", "rt1", expiresAt});
    }
};

TEST_F(AccountServiceTest, YouTubeSignInTakesOnlyTheRedirectWithItsStateAndStoresTheChannel) {
    auto service = makeService();
    QNetworkAccessManager browser;
    QUrl authorization;
    service->setBrowserOpener([&](const QUrl& url) {
        authorization = url;
        const QUrlQuery q(url);
        // The redirect address is percent-encoded inside the authorization URL. Full decoding
        // turns it back into an address that can be requested.
        const QString redirect = q.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        // A local process guessing at the listener first, then the real redirect.
        browser.get(QNetworkRequest(QUrl(redirect + "?code=forged&state=wrong")));
        // The code is sent as 4%2Fgood and must reach the token endpoint as 4/good, which checks
        // that it is decoded once and encoded again properly for the form.
        browser.get(
            QNetworkRequest(QUrl(redirect + "?code=4%2Fgood&state=" + q.queryItemValue("state"))));
        return true;
    });
    // The spy is attached before the sign-in starts, so the confirmation can't be missed.
    QSignalSpy alerts(service.get(), &SocialAccountService::connectedAlert);
    service->connectYouTube();
    // Waiting this way keeps the event loop running, which the browser's requests need in order to
    // be sent. The ten seconds are a ceiling, not a delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isConnecting(); }, 10000));
    EXPECT_EQ(service->connectionError(), "");

    const QUrlQuery q(authorization);
    EXPECT_EQ(authorization.path(), "/o/oauth2/v2/auth");
    EXPECT_EQ(q.queryItemValue("code_challenge_method"), "S256");
    EXPECT_TRUE(q.queryItemValue("redirect_uri", QUrl::FullyDecoded).endsWith("/oauth/youtube"));
    const auto exchanges = server.requestsTo("/token");
    // Two redirects arrived but one exchange was made, so the forged code was not sent on.
    ASSERT_EQ(exchanges.size(), 1);
    const QUrlQuery form(QString::fromUtf8(exchanges[0].body));
    EXPECT_EQ(form.queryItemValue("code", QUrl::FullyDecoded), "4/good");
    // The verifier sent with the code must hash to the challenge that went out in the browser URL.
    // A fresh verifier at exchange time would break this pair.
    EXPECT_EQ(pkceChallenge(form.queryItemValue("code_verifier")),
              q.queryItemValue("code_challenge"));
    EXPECT_TRUE(server.requestsTo("/youtube/v3/channels")[0].headers.value("authorization") ==
                "Bearer at1");

    const auto stored = decodeYouTubeAccount(store.items.value(SocialAccountService::kYouTubeItem));
    ASSERT_TRUE(stored);
    // The endpoint returns the title with a space on both sides, so this also checks that it is
    // trimmed before it is stored.
    EXPECT_EQ(stored->channelTitle, "Garden Talks");
    EXPECT_EQ(stored->expiresAt, now.addSecs(3599));
    ASSERT_EQ(alerts.size(), 1);
    // Index 1 is the signal's second argument, the message; index 0 would be the title.
    EXPECT_EQ(alerts[0][1].toString(),
              "You\u2019re connected as Garden Talks. You can start posting clips from Export "
              "\u2192 Social.");
}

// Each row is a redirect query with the sign-in's own state, so the outcome depends on the error
// and code alone. An error wins over a code beside it, and an empty error counts as none. With
// code=&code=c2 the first, empty code decides, and c2 is not tried. In 4/a+b%2Bc the plain plus
// stays a plus instead of becoming a space, and %2B becomes one too, giving 4/a+b+c.
TEST_F(AccountServiceTest, YouTubeRedirectsAreReadByTheirFirstErrorAndCode) {
    struct Case {
        const char* query;
        QString error;
        QString exchangedCode;  // empty: no exchange
    };
    const QString noCode = "No authorization code in callback.";
    const Case cases[] = {
        {"error=access_denied",
         "Google is still in Testing. Add this Gmail as a Test user on the OAuth consent screen, "
         "or sign in with a Gmail that\u2019s already a tester. Then Connect again.",
         ""},
        {"error=server_error&code=c", "Google authorization failed. Try Connect again.", ""},
        {"error=&code=c1", "", "c1"},
        {"code=&code=c2", noCode, ""},
        {"code", noCode, ""},
        {"code=4/a+b%2Bc", "", "4/a+b+c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // The server is shared by all rows and keeps earlier requests. Counting them first lets
        // mid(before) below pick out those this row caused.
        const qsizetype before = server.requestsTo("/token").size();
        auto service = makeService();
        QNetworkAccessManager browser;
        service->setBrowserOpener([&](const QUrl& url) {
            const QUrlQuery q(url);
            // The state comes first and the row's query is appended as written, so its encoding,
            // repeated keys and missing values reach the listener unchanged.
            browser.get(
                QNetworkRequest(QUrl(q.queryItemValue("redirect_uri", QUrl::FullyDecoded) +
                                     "?state=" + q.queryItemValue("state") + "&" + c.query)));
            return true;
        });
        service->connectYouTube();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isConnecting(); }, 10000));
        EXPECT_EQ(service->connectionError(), c.error);
        const auto exchanges = server.requestsTo("/token").mid(before);
        if (c.exchangedCode.isEmpty()) {
            // A redirect with an error or without a usable code must end the sign-in before the
            // token endpoint is contacted.
            EXPECT_TRUE(exchanges.empty());
        } else {
            ASSERT_EQ(exchanges.size(), 1);
            EXPECT_EQ(QUrlQuery(QString::fromUtf8(exchanges[0].body))
                          .queryItemValue("code", QUrl::FullyDecoded),
                      c.exchangedCode);
        }
    }
}

// A sign-in whose code exchange (on a worker) fails ends with the reason the
// platform gave, and stores nothing.
TEST_F(AccountServiceTest, SignInsEndWithTheReasonTheirCodeExchangeFailed) {
    // The grant still answers 200 with a valid access token. The sign-in must fail all the same,
    // since without a refresh token the account could not be renewed after expiry.
    accounts.grantWithoutRefreshToken = true;
    auto youtube = makeService();
    QNetworkAccessManager browser;
    youtube->setBrowserOpener([&](const QUrl& url) {
        const QUrlQuery q(url);
        browser.get(QNetworkRequest(QUrl(q.queryItemValue("redirect_uri", QUrl::FullyDecoded) +
                                         "?code=c&state=" + q.queryItemValue("state"))));
        return true;
    });
    youtube->connectYouTube();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !youtube->isConnecting(); }, 10000));
    EXPECT_EQ(youtube->connectionError(),
              "Google did not return a refresh token. Make sure 'offline' access is requested.");
    // Neither memory nor the store may keep the half-complete account.
    EXPECT_FALSE(youtube->youtubeAccount());
    EXPECT_FALSE(store.items.contains(SocialAccountService::kYouTubeItem));

    accounts.refuseInstagramCode = true;
    auto instagram = makeService();
    QUrl dialog;
    // The comma expression saves the URL and then returns true, which reports the browser as
    // opened. No redirect follows by itself; the test passes one in below.
    instagram->setBrowserOpener([&](const QUrl& url) { return dialog = url, true; });
    instagram->connectInstagram();
    const QString state = QUrlQuery(dialog).queryItemValue("state");
    instagram->completeInstagramSignIn(QUrl("vantorel://oauth/instagram?code=c1&state=" + state));
    // The exchange runs in the background, so completeInstagramSignIn returns before its result is
    // known.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !instagram->isConnectingInstagram(); }, 10000));
    // For a refused code the user sees this general advice, not the endpoint's own "Invalid
    // verification code format."
    EXPECT_EQ(instagram->instagramConnectionError(),
              "Couldn\u2019t connect Instagram. Try again, or use a Professional account linked "
              "to a Facebook Page.");
    EXPECT_FALSE(instagram->instagramAccount());
    EXPECT_FALSE(store.items.contains(SocialAccountService::kInstagramItem));
}

TEST_F(AccountServiceTest, SignInSaysSoWhenNoSecretStoreRunsOrTheWriteFails) {
    store.available = false;
    auto service = makeService();
    bool opened = false;
    service->setBrowserOpener([&](const QUrl&) { return opened = true; });
    service->connectYouTube();
    // The store is checked before the browser opens, so nobody signs in for an account that can't
    // be kept. The result is there as soon as connectYouTube returns, so no wait is needed.
    EXPECT_FALSE(opened);
    EXPECT_EQ(service->connectionError(), SocialAccountService::noSecretServiceText());

    // A failed write keeps the account stored before.
    store.available = true;
    storeYouTube(now.addDays(1));
    store.failWritesWith = platform::SecretStore::Status::failed;
    // A second service is needed because the first was built before the record existed.
    auto second = makeService();
    QNetworkAccessManager browser;
    second->setBrowserOpener([&](const QUrl& url) {
        const QUrlQuery q(url);
        browser.get(QNetworkRequest(QUrl(q.queryItemValue("redirect_uri", QUrl::FullyDecoded) +
                                         "?code=c&state=" + q.queryItemValue("state"))));
        return true;
    });
    second->connectYouTube();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second->isConnecting(); }, 10000));
    EXPECT_EQ(second->connectionError(),
              "Vantorel couldn\u2019t save your sign-in in the keyring. Try Connect again.");
    // The exchange succeeded with at1, yet the service must go on using the old token. Memory and
    // keyring would otherwise disagree until the next start.
    EXPECT_EQ(second->youtubeAccount()->accessToken, "stored");
    EXPECT_EQ(
        decodeYouTubeAccount(store.items.value(SocialAccountService::kYouTubeItem))->accessToken,
        "stored");
}

// The limit is strict: 61 seconds left returns the stored token without a request, while exactly
// 60 already refreshes. An expired token, here by 5 seconds, takes the same path.
TEST_F(AccountServiceTest, AccessTokensAreRefreshedWithinAMinuteOfExpiry) {
    const struct {
        int secondsLeft;
        QString token;
        int refreshes;
    } cases[] = {{61, "stored", 0}, {60, "at2", 1}, {-5, "at2", 1}};
    for (const auto& c : cases) {
        storeYouTube(now.addSecs(c.secondsLeft));
        const auto before = server.requestsTo("/token").size();
        auto service = makeService();
        EXPECT_EQ(service->validYouTubeAccessToken(), c.token) << c.secondsLeft;
        // The difference from the earlier count is compared, because requests of the previous rows
        // are still recorded.
        EXPECT_EQ(server.requestsTo("/token").size() - before, c.refreshes);
        if (c.refreshes) {
            // The new expiry must be in the stored record as well, or the next start would load
            // the old token and refresh again.
            EXPECT_EQ(decodeYouTubeAccount(store.items.value(SocialAccountService::kYouTubeItem))
                          ->expiresAt,
                      now.addSecs(100));
        }
    }
    accounts.refuseRefresh = true;
    storeYouTube(now.addSecs(10));
    auto service = makeService();
    try {
        service->validYouTubeAccessToken();
        // Reached only when the call returns a token instead of throwing.
        FAIL();
    } catch (const SocialError& e) {
        // The text after the prefix is the error_description of the 400 answer.
        EXPECT_EQ(e.userMessage(), "Auth failed: Token has been revoked.");
    }
    // A refused refresh leaves the account in place; removing it is left to the disconnect below.
    EXPECT_EQ(service->youtubeAccount()->accessToken, "stored");
    service->disconnectYouTube();
    EXPECT_FALSE(store.items.contains(SocialAccountService::kYouTubeItem));
    EXPECT_THROW(service->validYouTubeAccessToken(), SocialError);
}
// A keyring whose writes can run a hook first (a Disconnect pressed while a
// posting thread stores a refreshed token).
struct HookedSecretStore : platform::MemorySecretStore {
    std::function<void()> beforeWrite;
    Status write(const QString& key, const QByteArray& data) override {
        // The hook is taken out of the member before it runs, so it fires for one write only and
        // later writes go straight through.
        if (auto hook = std::exchange(beforeWrite, nullptr)) hook();
        return MemorySecretStore::write(key, data);
    }
};

// The hook starts the disconnect at the worst moment, when the new token has been fetched but not
// yet stored. If the two keyring calls could interleave, the removal would come first and the
// write would bring the account back. The disconnect needs a thread of its own because it has to
// block until the write is done.
TEST(AccountServiceRefresh, ADisconnectDuringARefreshStaysDisconnected) {
    Accounts accounts;
    TestHttpServer server{[&accounts](const HttpRequest& r) { return accounts.answer(r); }};
    HookedSecretStore store;
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
    store.items[SocialAccountService::kYouTubeItem] =
        encodeAccount(YouTubeAccount{"UC1", "Garden", "", "stored", "rt1", now.addSecs(10)});
    auto service = std::make_unique<SocialAccountService>(store, testing::settingsFor(server));
    service->setClock([now] { return now; });

    std::thread disconnecting;
    std::mutex m;
    std::condition_variable cv;
    bool disconnected = false;
    store.beforeWrite = [&] {
        // The user disconnects while the refreshed record is being written.
        disconnecting = std::thread([&] {
            service->disconnectYouTube();
            std::lock_guard lock(m);
            disconnected = true;
            cv.notify_all();
        });
        // Give the disconnect its chance to run first; with the record
        // writes serialised it waits for this write instead.
        std::unique_lock lock(m);
        // The wait must be bounded: the disconnect can't finish while this write is in progress,
        // so waiting for it without a limit would hang. A disconnect that does get through ends
        // the wait early.
        cv.wait_for(lock, std::chrono::milliseconds(700), [&] { return disconnected; });
    };
    // The refresh still hands its token to the caller; the disconnect takes effect on the account
    // and the record.
    EXPECT_EQ(service->validYouTubeAccessToken(), "at2");
    // The join comes before the checks, so they see the state after both operations have ended.
    disconnecting.join();
    EXPECT_FALSE(service->youtubeAccount().has_value());
    EXPECT_FALSE(store.items.contains(SocialAccountService::kYouTubeItem));
    // The next start finds no account either.
    SocialAccountService restarted(store, testing::settingsFor(server));
    EXPECT_FALSE(restarted.youtubeAccount().has_value());
}

TEST_F(AccountServiceTest, InstagramSignInChecksStateAndFindsTheLinkedPage) {
    auto service = makeService();
    QUrl dialog;
    service->setBrowserOpener([&](const QUrl& url) { return dialog = url, true; });
    service->connectInstagram();
    ASSERT_TRUE(service->isInstagramSignInWaiting());
    const QString state = QUrlQuery(dialog).queryItemValue("state");
    EXPECT_EQ(dialog.path(), "/v22.0/dialog/oauth");
    // The exact count catches a parameter added to or lost from the dialog's URL.
    EXPECT_EQ(QUrlQuery(dialog).queryItems().size(), 9);

    // A redirect that is not ours is ignored, and so is any link without the
    // waiting sign-in's state (anyone can open a vantorel:// link): none ends it.
    for (const char* link :
         {"vantorel://oauth/youtube?code=c&state=%1",
          "vantorel://oauth/instagram?code=c&state=other",
          "vantorel://oauth/instagram?error=access_denied&state=other",
          "vantorel://oauth/instagram?error=access_denied", "vantorel://oauth/instagram?code=c"}) {
        SCOPED_TRACE(link);
        QString text = QString::fromUtf8(link);
        // Only the first link receives the right state, so it is refused for its path alone. The
        // others have the right path and fail on a wrong or absent state.
        if (text.contains("%1")) text = text.arg(state);
        service->completeInstagramSignIn(QUrl(text));
        EXPECT_TRUE(service->isInstagramSignInWaiting());
        EXPECT_TRUE(service->isConnectingInstagram());
        EXPECT_EQ(service->instagramConnectionError(), "");
    }
    // Ignored links must not cost an exchange either.
    EXPECT_TRUE(server.requestsTo("/v22.0/oauth/access_token").isEmpty());

    // The same sign-in still completes after five ignored links, so they did not use up its state.
    service->completeInstagramSignIn(QUrl("vantorel://oauth/instagram?code=c1&state=" + state));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isConnectingInstagram(); }, 10000));
    EXPECT_EQ(service->instagramConnectionError(), "");
    const auto account = service->instagramAccount();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->displayHandle(), "@studio.reels");
    EXPECT_EQ(account->pageAccessToken, "page-token");
    // Both tokens are known at this point, and the Page's is preferred to the user's.
    EXPECT_EQ(service->validInstagramAccount().accessToken, "page-token");
    const HttpRequest exchange = server.requestsTo("/v22.0/oauth/access_token").first();
    EXPECT_EQ(exchange.query.queryItemValue("code"), "c1");
    // The exchange must go out without a client secret.
    EXPECT_FALSE(exchange.query.hasQueryItem("client_secret"));
}

// A time-out belongs to the attempt that started it. The first attempt is cancelled with its 100
// ms running, and the second gets 60 seconds, so if anything ends the second within this wait, it
// is the first one's timer.
TEST_F(AccountServiceTest, AnEarlierAttemptsTimeOutCannotEndANewerSignIn) {
    auto service = makeService();
    service->setBrowserOpener([](const QUrl&) { return true; });
    service->setSignInTimeoutMs(100);
    service->connectInstagram();
    service->cancelInstagramSignIn(SocialError::authFailed("Sign-in was cancelled."));
    EXPECT_EQ(service->instagramConnectionError(), "Sign-in was cancelled.");
    service->setSignInTimeoutMs(60000);
    service->connectInstagram();
    // A timer as long, started after the first attempt's, fires after it.
    bool firstTimeOutPassed = false;
    QTimer::singleShot(100, [&firstTimeOutPassed] { firstTimeOutPassed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstTimeOutPassed; }));
    EXPECT_TRUE(service->isInstagramSignInWaiting());
    EXPECT_EQ(service->instagramConnectionError(), "");

    // Its own time-out does end it.
    service->cancelInstagramSignIn(SocialError::authFailed("x"));
    // The limit is set before connecting, so that it applies to the attempt started next.
    service->setSignInTimeoutMs(50);
    service->connectInstagram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isConnectingInstagram(); }, 5000));
    EXPECT_TRUE(
        service->instagramConnectionError().startsWith("Facebook sign-in didn\u2019t return"));
}

}  // namespace
}  // namespace vantorel::social
