/*
 * Runs InstagramAPIService against a TestHttpServer whose handler picks its answer by request
 * path. Each test walks a table of cases and builds a new server and service per case, so request
 * counts and served answers start from zero. The cases check the exact text shown to the user and
 * also how many requests were made, which pins down both the order of the look-ups and the point
 * where they stop. Waiting is replaced by a recorder through setSleeper.
 */
#include "social/instagram_api.h"
#include "social/instagram_oauth_parsing.h"
#include "social/social_error.h"
#include "social/social_settings_test_support.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace vantorel::social {
namespace {

using vantorel::testing::HttpRequest;
using vantorel::testing::HttpResponse;
using vantorel::testing::TestHttpServer;

// A Reel container whose processing states are answered in turn; the last
// one repeats.
struct Container {
    // Held while an answer is picked and served moves on, so overlapping requests each get their
    // own step.
    std::mutex mutex;
    QList<QByteArray> answers;
    int served = 0;
    HttpResponse answer(const HttpRequest& r) {
        if (r.path != "/v22.0/C1") return {404, ""};
        std::lock_guard lock(mutex);
        // The index stops at the last entry: with two answers, requests one to four get entries 0,
        // 1, 1, 1. An empty list gives index -1, for which value() returns an empty body.
        const QByteArray body = answers.value(std::min<int>(served, answers.size() - 1));
        ++served;
        return {200, body};
    }
};

// Covers each way out of waitUntilReady. The lower-case "finished" and "expired" check that the
// case of the state does not matter.
TEST(InstagramReels, ProcessingEndsReadyFailedExpiredOrAfterNinetyWaits) {
    const QString failed =
        "Instagram could not process this Reel. Use 9:16 MP4 (H.264, AAC) and try again.";
    const QString expired = "The Instagram upload session expired. Post Now again.";
    const QString stillProcessing =
        "Instagram is still processing this Reel. Try Post Now again in a minute.";
    const struct {
        const char* name;
        QList<QByteArray> answers;
        QString outcome;  // "ready" or the failure's detail
        // Exact number of status requests: two when one wait was needed, and ninety when the state
        // never becomes final.
        int queries;
    } cases[] = {
        {"finished", {R"({"status_code":"finished"})"}, "ready", 1},
        {"published", {R"({"status_code":"PUBLISHED"})"}, "ready", 1},
        {"error", {R"({"status_code":"ERROR"})"}, failed, 1},
        {"expired after a wait",
         {R"({"status_code":"IN_PROGRESS"})", R"({"status_code":"expired"})"},
         expired,
         2},
        // A status body without "status_code" counts as still in progress.
        {"never ready", {"{}"}, stillProcessing, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Container container;
        container.answers = c.answers;
        TestHttpServer server([&](const HttpRequest& r) { return container.answer(r); });
        InstagramAPIService api(testing::settingsFor(server));
        std::vector<int> waits;
        // Records each wait and returns at once; with real waits, the case that is never ready
        // would take three minutes.
        api.setSleeper([&](int ms, const core::CancellationToken&) { waits.push_back(ms); });
        // Stays in place when waitUntilReady returns normally; a SocialError overwrites it with
        // its detail.
        QString outcome = "ready";
        try {
            api.waitUntilReady("C1", "page-token", core::CancellationToken::none());
        } catch (const SocialError& e) {
            EXPECT_EQ(e.kind(), SocialError::Kind::uploadFailed);
            outcome = e.detail();
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(server.requestsTo("/v22.0/C1").size(), c.queries);
        // A wait follows every query that was not final, and the last of
        // ninety waits gives up without a ninety-first query.
        const int expectedWaits = c.outcome == stillProcessing ? 90 : c.queries - 1;
        // Comparing whole vectors checks the number of waits and the length of each in one step.
        EXPECT_EQ(waits, std::vector<int>(expectedWaits, 2000));
    }
}

// Graph's answers for account discovery: no Page from any source, then the
// user's name when asked.
struct Graph {
    // These defaults describe a user without Pages; each case overwrites all three fields.
    QByteArray managedPages = R"({"data":[]})";
    int nameStatus = 200;
    QByteArray name = R"({"name":" Ana "})";
    // The two later sources are always empty, so the result depends on managedPages and the name
    // answer alone. With no businesses listed, no owned_pages request follows.
    HttpResponse answer(const HttpRequest& r) {
        if (r.path == "/v22.0/me/accounts") return {200, managedPages};
        if (r.path == "/v22.0/me/assigned_pages") return {200, R"({"data":[]})"};
        if (r.path == "/v22.0/me/businesses") return {200, R"({"data":[]})"};
        if (r.path == "/v22.0/me") return {nameStatus, name};
        return {404, ""};
    }
};

// The name may appear only if no Page was shared and the look-up gives a usable name. In the
// second case the body does hold a name, but status 500 must keep it from being used. In the last
// case a Page was shared without an Instagram account, so noInstagramText stands.
TEST(InstagramDiscovery, WithoutALinkedPageTheFailureNamesWhatFacebookShared) {
    const QString signedIn =
        "Signed in as Ana. Facebook didn\u2019t share a Page with Vantorel. That Facebook must be "
        "Admin on the Vantorel.ai Page. Then Connect again and select the Page.";
    const struct {
        const char* name;
        QByteArray managedPages;
        int nameStatus;
        QByteArray nameBody;
        QString expected;
        // Zero for the last case shows that /me is asked only after the "no Page" failure.
        int nameLookups;
    } cases[] = {
        {"no Page, name known", R"({"data":[]})", 200, R"({"name":" Ana "})", signedIn, 1},
        {"no Page, name lookup fails", R"({"data":[]})", 500, R"({"name":"Ana"})",
         instagram_oauth::noPageText(), 1},
        {"no Page, blank name", R"({"data":[]})", 200, R"({"name":"  "})",
         instagram_oauth::noPageText(), 1},
        {"Pages without Instagram", R"({"data":[{"id":"P1","access_token":"t"}]})", 200,
         R"({"name":"Ana"})", instagram_oauth::noInstagramText(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph;
        graph.managedPages = c.managedPages;
        graph.nameStatus = c.nameStatus;
        graph.name = c.nameBody;
        TestHttpServer server([&](const HttpRequest& r) { return graph.answer(r); });
        InstagramAPIService api(testing::settingsFor(server));
        // Stays empty if discovery returns an account. No case expects an empty text, so an
        // unexpected success fails the comparison below.
        QString text;
        try {
            api.discoverInstagramAccount("user-token", 3600, core::CancellationToken::none());
        } catch (const SocialError& e) {
            text = e.detail();
        }
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(server.requestsTo("/v22.0/me").size(), c.nameLookups);
    }
}

// For HTTP 404 the user reads the server's own words. The cases cover both error forms, the line
// break that becomes a space, the description winning over the error name, and bodies with nothing
// to quote, where the heading ends in a full stop.
TEST(InstagramSignIn, ATokenServiceThatIsNotThereSaysWhatTheServerSaid) {
    const QString heading = "Meta\u2019s sign-in server answered HTTP 404 (not found)";
    const struct {
        const char* name;
        QByteArray body;
        QString expected;
    } cases[] = {
        {"Graph error",
         R"({"error":{"message":"Unsupported get request. Object with ID 'oauth' does not exist.",)"
         R"("type":"GraphMethodException","code":100}})",
         heading + ": Unsupported get request. Object with ID 'oauth' does not exist."},
        {"OAuth error", R"({"error":"not_found","error_description":"No such\nendpoint"})",
         heading + ": No such endpoint"},
        {"bare OAuth error", R"({"error":"not_found"})", heading + ": not_found"},
        {"page of a proxy", "<html><body>Not Found</body></html>", heading + "."},
        {"nothing", "", heading + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Any path but the token address gets 500, which leads to a different sentence, so a
        // wrongly built URL cannot pass.
        TestHttpServer server([&](const HttpRequest& r) -> HttpResponse {
            if (r.path == "/v22.0/oauth/access_token") return {404, c.body};
            return {500, ""};
        });
        InstagramAPIService api(testing::settingsFor(server));
        QString text;
        try {
            api.exchangeCode("code", "verifier", core::CancellationToken::none());
        } catch (const SocialError& e) {
            EXPECT_EQ(e.kind(), SocialError::Kind::authFailed);
            text = e.signInText();
        }
        EXPECT_EQ(text, c.expected);
        // One request per case shows that a 404 is not retried.
        EXPECT_EQ(server.requestsTo("/v22.0/oauth/access_token").size(), 1);
    }
}

}  // namespace
}  // namespace vantorel::social
