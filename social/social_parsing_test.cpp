/*
 * Feeds fixed answers, redirects and records to the parsing and text-building code of the social
 * accounts and compares the exact results. Parsers report failure by throwing SocialError, so
 * small helpers call a parser, catch the error and return its text, which lets one table hold
 * successes and failures as plain strings. Longer sentences are often taken from the text
 * functions for the tables and spelled out separately in the same test, so a changed wording and a
 * changed mapping fail in different places. Several inputs meet two rules at once, which pins the
 * order in which the rules apply.
 */
#include "social/instagram_api.h"
#include "social/instagram_oauth_parsing.h"
#include "social/oauth.h"
#include "social/social_accounts.h"
#include "social/social_error.h"
#include "social/youtube_api.h"
#include "social/youtube_oauth_parsing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vantorel::social {
namespace {

// An empty detail is not treated specially: thumbnailFailed with no detail gives "failed: . The
// video still posted". A notConnected error, in contrast, drops even the detail it was given.
TEST(SocialError, DescriptionsJoinTheirDetailAsWritten) {
    const struct {
        SocialError::Kind kind;
        QString detail;
        QString expected;
    } cases[] = {
        {SocialError::Kind::authFailed, "", "Auth failed: "},
        {SocialError::Kind::uploadFailed, "x", "Upload failed: x"},
        {SocialError::Kind::thumbnailFailed, "",
         "Custom thumbnail failed: . The video still posted with YouTube\u2019s auto-generated "
         "thumbnail."},
        {SocialError::Kind::playlistFailed, "HTTP 500",
         "Couldn\u2019t add the video to the playlist: HTTP 500. The video still posted "
         "successfully."},
        // A detail that already ends its sentence keeps its one full stop.
        {SocialError::Kind::thumbnailFailed, "The thumbnail file could not be read.",
         "Custom thumbnail failed: The thumbnail file could not be read. The video still posted "
         "with YouTube\u2019s auto-generated thumbnail."},
        {SocialError::Kind::playlistFailed, "The playlist is full!",
         "Couldn\u2019t add the video to the playlist: The playlist is full! The video still "
         "posted successfully."},
        {SocialError::Kind::playlistsLoadFailed, "HTTP 500",
         "Couldn\u2019t load your YouTube playlists: HTTP 500."},
        {SocialError::Kind::playlistsLoadFailed, "Invalid response while loading playlists.",
         "Couldn\u2019t load your YouTube playlists: Invalid response while loading playlists."},
        {SocialError::Kind::notConnected, "ignored",
         "Not connected to YouTube. Click Connect in the Social tab."},
        // The network's or a file's own description stands alone.
        {SocialError::Kind::systemFailed, "The request timed out.", "The request timed out."},
    };
    for (const auto& c : cases) EXPECT_EQ(SocialError(c.kind, c.detail).userMessage(), c.expected);
    EXPECT_EQ(SocialError::authFailed("only this").signInText(), "only this");
    EXPECT_EQ(SocialError::uploadFailed("u").signInText(), "Upload failed: u");
    EXPECT_EQ(SocialError::systemFailed("The server closed the connection.").signInText(),
              "The server closed the connection.");
}

// Expiry is stored as seconds since the start of 2001 in UTC, so 0 is a valid time and is written
// like any other. Decoding ignores extra keys but gives nothing when thumbnailURL is absent. That
// is why the encoder has to write empty texts too: leaving one out would make the whole record
// unreadable.
TEST(SocialAccounts, RecordsRoundTripWithTheReferenceEpochAndNeedEveryKey) {
    YouTubeAccount yt{"UC1", "Chan", "", "at", "rt", fromReferenceSeconds(0)};
    EXPECT_EQ(yt.expiresAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    const QByteArray data = encodeAccount(yt);
    EXPECT_TRUE(data.contains("\"thumbnailURL\":\"\""));  // empty texts are written
    EXPECT_TRUE(data.contains("\"expiresAt\":0"));
    EXPECT_EQ(decodeYouTubeAccount(data), yt);

    QJsonObject o = QJsonDocument::fromJson(data).object();
    o.insert("extra", 1);
    EXPECT_EQ(decodeYouTubeAccount(QJsonDocument(o).toJson()), yt);  // unknown keys ignored
    o.remove("thumbnailURL");
    EXPECT_FALSE(decodeYouTubeAccount(QJsonDocument(o).toJson()));
    EXPECT_FALSE(decodeInstagramAccount("not json"));

    // The spaces around the handle survive the round trip, since trimming happens when the handle
    // is displayed. The expiry of 1000.5 sends a fractional second through the same trip.
    InstagramAccount ig{"17", "  me ", "p", "Page", "u", "", fromReferenceSeconds(1000.5)};
    EXPECT_EQ(decodeInstagramAccount(encodeAccount(ig)), ig);
}

// A handle is trimmed, gains an "@" if it has none, and becomes "Instagram" when nothing is left.
// The connection messages treat their names alike: a blank channel title reads "your channel", and
// "anna" reads "@anna".
TEST(SocialAccounts, HandlesAndConfirmationsAreNormalised) {
    const QPair<QString, QString> handles[] = {
        {"  anna ", "@anna"}, {"@anna", "@anna"}, {"", "Instagram"}, {" \n", "Instagram"}};
    for (const auto& [handle, shown] : handles) {
        InstagramAccount a;
        a.handle = handle;
        EXPECT_EQ(a.displayHandle(), shown);
    }
    EXPECT_EQ(youtubeConnectedMessage("  "),
              "You\u2019re connected as your channel. You can start posting clips from Export "
              "\u2192 Social.");
    EXPECT_EQ(instagramConnectedMessage("anna"),
              "You\u2019re connected as @anna. You can start posting Reels from Export \u2192 "
              "Social.");
}

// The fixed pair is the worked example of RFC 7636. A fresh verifier has 43 characters, the length
// of 32 bytes in base64url without padding; "=", "+" or "/" in it would mean that plain base64 had
// been used.
TEST(OAuth, PkceMatchesTheStandardExampleAndVerifiersAreFresh) {
    EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QString a = makePKCEVerifier(), b = makePKCEVerifier();
    EXPECT_EQ(a.size(), 43);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains('=') || a.contains('+') || a.contains('/'));
}

// The fields go in as redirect_uri, client_id, code and come out sorted by key. A space becomes
// %20 and a real plus %2B, so neither can be mistaken for the other, while "~" stays as it is. The
// accented letter is escaped as its two UTF-8 bytes, C3 A9.
TEST(OAuth, FormBodiesSortKeysAndEscapeEverythingButUnreserved) {
    EXPECT_EQ(formURLEncodedBody({{"redirect_uri", "http://127.0.0.1:5/oauth/youtube"},
                                  {"client_id", "a b~c"},
                                  {"code", "4/x+y"}}),
              "client_id=a%20b~c&code=4%2Fx%2By&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Foauth%"
              "2Fyoutube");
    EXPECT_EQ(encodedQuery({{"q", "\u00e9"}}), "q=%C3%A9");
}

// The query splits into five pieces at its ampersands. The empty piece and the nameless "=x" are
// dropped, which leaves three items in their original order; "flag", without an equals sign, is
// kept with an empty value.
TEST(OAuth, RedirectQueriesAreReadItemByItem) {
    const QueryItems items =
        callbackQueryItems(QUrl("http://127.0.0.1/cb?&code=4%2Fab&flag&=x&code=second"));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], (QPair<QString, QString>{"code", "4/ab"}));
    EXPECT_EQ(items[1], (QPair<QString, QString>{"flag", ""}));
    EXPECT_EQ(firstValue(items, "code"), "4/ab");
    // firstValue gives nothing for an empty value, whereas firstItemValue below returns the empty
    // text and gives nothing for a missing name. The two are not interchangeable.
    EXPECT_FALSE(firstValue(items, "flag"));

    // A "+" is kept (codes carry them); only percent escapes are decoded.
    EXPECT_EQ(callbackQueryItems(QUrl("http://127.0.0.1/cb?code=4/a+b%2Bc%20d")).value(0).second,
              "4/a+b+c d");
    // The first item of a name is the one read, even when it is empty.
    const QueryItems twice = callbackQueryItems(QUrl("http://127.0.0.1/cb?code=&code=x"));
    EXPECT_EQ(firstItemValue(twice, "code"), "");
    EXPECT_FALSE(firstItemValue(twice, "state"));
}

// Turns a token answer into one string for the table: "ok", or the sign-in text, which for
// authFailed is the bare detail. An exception of another type is not caught and fails the test.
QString tokenFailure(const QByteArray& body, int status) {
    try {
        youtube_oauth::decodeTokenResponse(body, status);
    } catch (const SocialError& e) {
        return e.signInText();
    }
    return "ok";
}

// The rows fix the order of the checks. An error text comes first, and an empty one counts as no
// error. The shape of the answer comes next: an error object with status 400 is called incomplete
// instead of naming the status. Then the status is judged, so a 400 fails even with a token
// present, while 200 and 0 pass. Last, the token must not be empty.
TEST(YouTubeAnswers, TokenAnswersAreJudgedInOrder) {
    // Made from invalid_client, while the table uses unauthorized_client, so both names must lead
    // to the same sentence. The client text also wins over the answer's own description, unlike
    // with invalid_grant.
    const QString pkce = youtube_oauth::tokenErrorText(QString("invalid_client"), {}, 0);
    const struct {
        QByteArray body;
        int status;
        QString expected;
    } cases[] = {
        {R"({"error":"invalid_grant","error_description":"Bad code"})", 400, "Bad code"},
        {R"({"error":"unauthorized_client","error_description":"Bad"})", 401, pkce},
        {R"({"error":"","access_token":"t"})", 200, "ok"},
        {R"({"access_token":"t"})", 0, "ok"},
        {R"({"access_token":"t"})", 400,
         "Token endpoint returned HTTP 400. Configure a native public OAuth client for "
         "Authorization Code + PKCE before release. See GOOGLE_OAUTH_SETUP.md."},
        {"<html>", 200, "Token response was incomplete (missing token_response)."},
        {R"({"error":{"code":1}})", 400, "Token response was incomplete (missing token_response)."},
        {R"({"access_token":""})", 200, "Token response was incomplete (missing access_token)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokenFailure(c.body, c.status), c.expected) << c.body.data();
    // An answer without expires_in is taken to last one hour, 3600 seconds.
    EXPECT_EQ(youtube_oauth::decodeTokenResponse(R"({"access_token":"t"})", 200).expiresIn, 3600);
    EXPECT_EQ(pkce,
              "Google OAuth PKCE is not accepted by this client. In Google Cloud Console, use a "
              "Desktop public client with Authorization Code + PKCE and do not embed a client "
              "secret in the app. See GOOGLE_OAUTH_SETUP.md.");
}

// The title is trimmed, so "  My  " becomes "My", and a blank one is replaced by "YouTube channel"
// so that the account still has something to show.
TEST(YouTubeAnswers, ChannelLookupsGiveTheFirstChannelOrTheUsersText) {
    const auto channel = youtube_oauth::parseChannelResponse(
        R"({"items":[{"id":"UC1","snippet":{"title":"  My  ","thumbnails":{"default":{"url":"u"}}}}]})",
        200);
    EXPECT_EQ(channel.id, "UC1");
    EXPECT_EQ(channel.title, "My");
    EXPECT_EQ(channel.thumbnailURL, "u");
    EXPECT_EQ(youtube_oauth::parseChannelResponse(
                  R"({"items":[{"id":"x","snippet":{"title":"   "}}]})", 200)
                  .title,
              "YouTube channel");

    const auto failure = [](const QByteArray& body, int status) {
        try {
            youtube_oauth::parseChannelResponse(body, status);
        } catch (const SocialError& e) {
            return e.signInText();
        }
        return QString("ok");
    };
    // The first item alone decides: its empty id means no channel, although UC2 follows it.
    EXPECT_EQ(failure(R"({"items":[{"id":""},{"id":"UC2"}]})", 200),
              "No YouTube channel found on this Google account.");
    // The reasons are searched beyond the first one: "a b" settles nothing here, and
    // youtubeSignupRequired in second place picks the text.
    EXPECT_EQ(
        failure(R"({"error":{"errors":[{"reason":"a b"},{"reason":"youtubeSignupRequired"}]}})",
                403),
        "This Google account doesn\u2019t have a YouTube channel yet.");
    // With no body to read, the status chooses the text: 401 asks for a new sign-in and 500 points
    // to the configuration.
    EXPECT_EQ(failure("", 401), "YouTube sign-in expired. Connect YouTube again.");
    EXPECT_EQ(failure("", 500),
              "YouTube connection needs additional Google Cloud configuration. See the developer "
              "diagnostic.");
    // The limit is 80 characters, counted after trimming. A longer value is refused whole rather
    // than cut, so 81 letters give nothing, while 80 behind a space pass.
    EXPECT_EQ(youtube_oauth::sanitizedValue(QString(81, 'a')), std::nullopt);
    EXPECT_EQ(youtube_oauth::sanitizedValue(" " + QString(80, 'a')), QString(80, 'a'));
}

// Returns the token itself on success, so a row also checks which value was read, and the sign-in
// text on failure.
QString instagramTokenResult(const QByteArray& body, int status) {
    try {
        return instagram_oauth::accessToken(body, status).accessToken;
    } catch (const SocialError& e) {
        return e.signInText();
    }
}

// The reference texts come from graphErrorText with one deciding input each: an error name, or a
// status of 400, 200 or 403. The table then checks that whole answers lead to the same sentences.
TEST(InstagramAnswers, TokenAnswersAndErrorsMapToTheUsersTexts) {
    const QString secret = instagram_oauth::graphErrorText(QString("invalid_client"), {}, 0, {});
    const QString expired = "Instagram sign-in expired. Connect Instagram again.";
    const QString tryAgain = instagram_oauth::graphErrorText({}, {}, 400, {});
    const QString professional = instagram_oauth::graphErrorText({}, {}, 200, {});
    const QString notAllowed = instagram_oauth::graphErrorText({}, {}, 403, {});
    // A token is not enough for success: the same token is refused with status 302 or when an
    // error stands beside it. Error names match in either case, and "client_secret" in a
    // description counts as a client error. For an OAuthException the code matters: 190 means an
    // expired sign-in, while 100 with status 400 gives the general advice. An empty error object
    // still counts as a failure.
    const struct {
        QByteArray body;
        int status;
        QString expected;
    } cases[] = {
        {R"({"access_token":"tok","token_type":"bearer"})", 200, "tok"},
        {R"({"access_token":"tok"})", 0, "tok"},
        {R"({"access_token":"tok"})", 302, professional},
        {R"({"access_token":"tok","error":"other"})", 200, notAllowed},
        {R"({"error":"INVALID_CLIENT"})", 400, secret},
        {R"({"error":"x","error_description":"needs client_secret"})", 400, secret},
        {R"({"error":{"type":"OAuthException","code":190}})", 400, expired},
        {R"({"error":{"type":"OAuthException","code":100}})", 400, tryAgain},
        {R"({"error":{"code":10}})", 400, notAllowed},
        {R"({"error":{}})", 200, professional},
        {R"({"expires_in":"60"})", 500, tryAgain},
        {R"({"access_token":""})", 200, "Token response was incomplete (missing access_token)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instagramTokenResult(c.body, c.status), c.expected) << c.body.data();
    // The lifetime is passed on as it was sent. A negative one is neither raised to zero nor
    // replaced by a default.
    EXPECT_EQ(
        instagram_oauth::accessToken(R"({"access_token":"t","expires_in":-5})", 200).expiresIn, -5);
    // The sentences themselves, rule by rule.
    EXPECT_EQ(notAllowed,
              "Instagram posting is in testing. Only accounts we added in Meta can Connect until "
              "App Review finishes.");
    EXPECT_EQ(instagram_oauth::graphErrorText(QString("other"), {}, 200, {}), notAllowed);
    // As the last argument, 200 means not allowed, while as the status before it, 200 leads to the
    // professional-account text. Swapping the two would change what the user reads.
    EXPECT_EQ(instagram_oauth::graphErrorText({}, {}, 0, 200), notAllowed);
    EXPECT_EQ(tryAgain,
              "Couldn\u2019t connect Instagram. Try again, or use a Professional account linked "
              "to a Facebook Page.");
    EXPECT_EQ(professional,
              "Couldn\u2019t connect Instagram. Use a Professional account (Creator or Business) "
              "linked to a Facebook Page you manage.");
    EXPECT_EQ(secret,
              "Meta did not accept sign-in without an App Secret. Connect is not finished "
              "\u2014 do not paste an App Secret into Vantorel.");
}

// An error in the redirect is reported even when the state is missing, but an empty error is
// ignored. The state must match exactly, so "S" fails against "s". The code is read from the first
// item of that name: "code=&code=c1" has no code, although a later item carries one.
TEST(InstagramAnswers, RedirectsAreCheckedForErrorStateAndCode) {
    const auto code = [](const QString& url, const QString& state) {
        try {
            return instagram_oauth::authorizationCode(QUrl(url), state);
        } catch (const SocialError& e) {
            return e.signInText();
        }
    };
    const QString unverified = "Instagram sign-in could not be verified. Try Connect again.";
    EXPECT_EQ(code("vantorel://oauth/instagram?error=access_denied", "s"),
              "Instagram access was denied.");
    EXPECT_EQ(code("vantorel://oauth/instagram?error=&code=c1&state=s", "s"), "c1");
    EXPECT_EQ(code("vantorel://oauth/instagram?state=s&code=&code=c1", "s"),
              "No authorization code in callback.");
    EXPECT_EQ(code("vantorel://oauth/instagram?state=s&code=a+b", "s"), "a+b");
    EXPECT_EQ(code("vantorel://oauth/instagram?code=c1", "s"), unverified);
    EXPECT_EQ(code("vantorel://oauth/instagram?code=c1&state=S", "s"), unverified);
    // The first code decodes to "a#_" and loses its "#_" ending, which gives "a". The "#" is
    // escaped here because a bare one would begin the URL's fragment and cut the query short.
    EXPECT_EQ(code("vantorel://oauth/instagram?state=s&code=a%23_&code=b", "s"), "a");
    EXPECT_EQ(code("vantorel://oauth/instagram?state=s", "s"),
              "No authorization code in callback.");

    const QString endpoint = "https://example.org/oauth/instagram";
    // The app's own scheme and the configured endpoint are both accepted, the latter with or
    // without a closing slash. The scheme and host must match, so http in place of https is
    // refused, and so is the app's address for YouTube.
    const QPair<QString, bool> redirects[] = {
        {"vantorel://oauth/instagram?code=1", true}, {"https://example.org/oauth/instagram/", true},
        {"vantorel://oauth/youtube", false},         {"http://example.org/oauth/instagram", false},
        {"https://evil.org/oauth/instagram", false},
    };
    for (const auto& [url, expected] : redirects)
        EXPECT_EQ(instagram_oauth::isInstagramRedirect(QUrl(url), endpoint), expected)
            << url.toStdString();
}

// Page 1 is passed over: its business account has no id, and the connected account with id 9 is
// not used instead. Page 2 has no business account at all, so its connected account supplies id
// 17. The handle is trimmed, and the blank page name becomes "Facebook Page".
TEST(InstagramAnswers, PageListsYieldTheFirstLinkedPage) {
    const auto page = instagram_oauth::linkedPage(R"({"data":[
        {"id":"1","access_token":"t1","instagram_business_account":{"username":"x"},
         "connected_instagram_account":{"id":"9"}},
        {"id":"2","name":" ","access_token":"t2","connected_instagram_account":{"id":"17","username":" creator "}}]})",
                                                  200);
    EXPECT_EQ(page.pageId, "2");
    EXPECT_EQ(page.igUserId, "17");
    EXPECT_EQ(page.handle, "creator");
    EXPECT_EQ(page.pageName, "Facebook Page");
    const auto failure = [](const QByteArray& body, int status) {
        try {
            instagram_oauth::linkedPage(body, status);
        } catch (const SocialError& e) {
            return e.signInText();
        }
        return QString("ok");
    };
    // An empty list and a list without a linked account get different texts, because the user has
    // to fix different things.
    EXPECT_EQ(failure(R"({"data":[]})", 200), instagram_oauth::noPageText());
    EXPECT_EQ(failure(R"({"data":[{"id":"1","access_token":""}]})", 200),
              instagram_oauth::noInstagramText());
    EXPECT_EQ(instagram_oauth::noPageText(),
              "Facebook didn\u2019t share a Page with Vantorel. In the Facebook window, select "
              "the Vantorel.ai Page and Instagram, then Allow. The Gmail Facebook must be Admin "
              "on that Page.");
    EXPECT_EQ(instagram_oauth::noInstagramText(),
              "Facebook shared a Page, but no Instagram is linked to it. On the Vantorel.ai "
              "Page, link @vantorelai (Professional), then Connect again.");
    EXPECT_EQ(failure(R"({"error":{"code":190}})", 400),
              "Instagram sign-in expired. Connect Instagram again.");
}

// mapError returns normally when it finds no error, which the helper reports as "passes". The
// detail is compared instead of the full message, so the rows do not depend on the prefix of the
// error's kind.
TEST(InstagramAnswers, GraphErrorsOfPublishingMapToFourTexts) {
    const auto text = [](const QByteArray& body, int status) {
        try {
            InstagramAPIService::mapError(body, status);
        } catch (const SocialError& e) {
            return e.detail();
        }
        return QString("passes");
    };
    const QString expired = "Instagram sign-in expired. Connect Instagram again.";
    const QString testing =
        "Instagram posting is in testing. Only accounts we added in Meta can Connect until App "
        "Review finishes.";
    const QString rejected =
        "Instagram rejected this Reel. Use a Professional account, 9:16 MP4, and a caption "
        "under 2,200 characters.";
    const QString couldNot =
        "Couldn\u2019t post to Instagram. Connect a Professional account linked to a Facebook "
        "Page and try again.";
    // Two expiry rules come first: code 190 decides even with status 200, and status 401 decides
    // over code 10. Status 403 then wins over code 100, which means a rejected Reel with status
    // 500. A failing status without a known code gives the general text. A message of the wrong
    // type hides the 190 beside it.
    const struct {
        QByteArray body;
        int status;
        QString expected;
    } cases[] = {
        {"", 200, "passes"},
        {"", 403, testing},
        {R"({"error":{"code":190}})", 200, expired},
        {R"({"error":{"code":10}})", 401, expired},
        {R"({"error":{"code":100}})", 403, testing},
        {R"({"error":{"code":100}})", 500, rejected},
        {"", 500, couldNot},
        // A "code" of the wrong type leaves the envelope unread: the status decides.
        {R"({"error":{"code":"190"}})", 200, "passes"},
        {R"({"error":{"code":"190"}})", 500, couldNot},
        {R"({"error":{"code":190,"message":7}})", 200, "passes"},
    };
    for (const auto& c : cases) {
        // The trace shows the body and the expectation shows the status; together they identify
        // the failing row.
        SCOPED_TRACE(c.body.data());
        EXPECT_EQ(text(c.body, c.status), c.expected) << c.status;
    }
}

// Traced through the first text: " @Anna" becomes "Anna", the empty entry is dropped, and "anna"
// is a duplicate because case is ignored. " b c " loses all its spaces, and "@@x" loses one "@".
// That makes three names, the limit, so "d" and "e" are left out.
TEST(InstagramReels, CollaboratorTextsAreNormalisedAsTheyAreRead) {
    const QStringList expected = {"Anna", "bc", "@x"};
    EXPECT_EQ(InstagramAPIService::parseCollaborators(" @Anna,,anna, b c ,@@x,d,e"), expected);
    EXPECT_EQ(InstagramAPIService::normalizedCollaborators({" @Anna", "anna", "b c", "@@x", "d"}),
              expected);
    EXPECT_EQ(InstagramAPIService::parseCollaborators(" , @ ,"), QStringList());
}

// The number after the dash is the last byte held, counted from zero, so 999 means 1000 bytes have
// arrived. The "bytes=" prefix may be missing. An unreadable end gives nothing instead of 0,
// because 0 would claim that one byte had arrived.
TEST(YouTubeUpload, RangeHeadersGiveTheLastByte) {
    const QPair<QByteArray, std::optional<qint64>> cases[] = {
        {"bytes=0-999", 999},       {"  bytes=0-999 ", 999}, {"0-999", 999},
        {"bytes=0-", std::nullopt}, {"bytes", std::nullopt}, {"0-99x", std::nullopt}};
    for (const auto& [header, last] : cases)
        EXPECT_EQ(YouTubeAPIService::parseRangeHeader(header), last) << header.data();
}

}  // namespace
}  // namespace vantorel::social
