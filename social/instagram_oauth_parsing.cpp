/*
 * Turns sign-in redirects and Graph answers into typed values or into a SocialError with text for
 * the user. The small opt readers separate a missing field from one of the wrong type and throw
 * Undecodable for the latter, which the public functions catch themselves. accessToken and
 * linkedPage take body and status together and choose their messages mostly through
 * graphErrorText. businessIds and username are lenient instead: they give an empty result and
 * never explain why. In all of this, status 0 counts as "no status known" and not as a failure.
 */
#include "social/instagram_oauth_parsing.h"

#include "social/oauth.h"
#include "social/social_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantorel::social::instagram_oauth {

namespace {

// Signals a field of the wrong type inside this namespace. Every function that uses the opt
// readers handles it, so callers see only SocialError or an empty result.
struct Undecodable {};

// nullopt covers broken JSON, an empty body and a top-level array. This is stricter than an empty
// object, as the caller can tell "unreadable" from "nothing in it".
std::optional<QJsonObject> parse(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

bool absent(const QJsonValue& v) {
    return v.isUndefined() || v.isNull();
}

// Has three results: the text, nullopt for a missing or null field, and Undecodable for any other
// type. {"id":null} gives nullopt, while {"id":5} throws.
std::optional<QString> optString(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (absent(v)) return std::nullopt;
    if (!v.isString()) throw Undecodable{};
    return v.toString();
}

// Accepts 3600 and 3600.0. Throws for 3600.5 and for the text "3600", which is not converted.
std::optional<qint64> optInteger(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (absent(v)) return std::nullopt;
    if (!v.isDouble() || v.toDouble() != double(qint64(v.toDouble()))) throw Undecodable{};
    return qint64(v.toDouble());
}

std::optional<QJsonObject> optObject(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (absent(v)) return std::nullopt;
    if (!v.isObject()) throw Undecodable{};
    return v.toObject();
}

const QString kSignInExpired =
    QStringLiteral("Instagram sign-in expired. Connect Instagram again.");
const QString kNotAllowed = QStringLiteral(
    "Instagram posting is in testing. Only accounts we added in Meta can Connect until App Review "
    "finishes.");
const QString kTryAgain = QStringLiteral(
    "Couldn\u2019t connect Instagram. Try again, or use a Professional account linked to a "
    "Facebook Page.");

// Line breaks and runs of blanks become single spaces, so "No such\nendpoint" reads as one line.
// The cut to 300 keeps a long server message from filling the window.
QString notFoundText(const QString& said) {
    const QString text = said.simplified().left(300);
    const QString heading =
        QStringLiteral("Meta\u2019s sign-in server answered HTTP 404 (not found)");
    return text.isEmpty() ? heading + QLatin1Char('.') : heading + QStringLiteral(": ") + text;
}

}  // namespace

// discoverInstagramAccount compares a failure's detail with this text to recognise "no Page
// shared". The wording can change here, but linkedPage must keep throwing exactly this string.
QString noPageText() {
    return QStringLiteral(
        "Facebook didn\u2019t share a Page with Vantorel. In the Facebook window, select the "
        "Vantorel.ai Page and Instagram, then Allow. The Gmail Facebook must be Admin on that "
        "Page.");
}

QString noInstagramText() {
    return QStringLiteral(
        "Facebook shared a Page, but no Instagram is linked to it. On the Vantorel.ai Page, link "
        "@vantorelai (Professional), then Connect again.");
}

// Picks one sentence by going from the most specific sign to the least. The Graph code is tested
// before the status it may contradict: HTTP 400 with code 200 means a missing permission, not "try
// again". Error and description are compared in lower case.
QString graphErrorText(const std::optional<QString>& error,
                       const std::optional<QString>& description, int status,
                       std::optional<int> code) {
    QStringList present;
    if (error) present << error->toLower();
    if (description) present << description->toLower();
    const QString joined = present.join(QLatin1Char(' '));
    const QString lowered = error ? error->toLower() : QString();
    // The secret may be named in either text, so both are searched; "invalid_client" has to be the
    // whole error.
    if (joined.contains(QLatin1String("client_secret")) ||
        lowered == QLatin1String("invalid_client"))
        return QStringLiteral(
            "Meta did not accept sign-in without an App Secret. Connect is not finished \u2014 do "
            "not paste an App Secret into Vantorel.");
    if (code == 190 || status == 401) return kSignInExpired;
    // These are Graph error codes. The 200 here has nothing to do with HTTP 200.
    if (code == 200 || code == 10) return kNotAllowed;
    if (status == 400) return kTryAgain;
    if (status == 403) return kNotAllowed;
    if (status >= 500) return kTryAgain;
    // Reached when neither code nor status said enough and the error is missing or only the
    // generic type name.
    if (lowered.isEmpty() || lowered == QLatin1String("oauthexception"))
        return QStringLiteral(
            "Couldn\u2019t connect Instagram. Use a Professional account (Creator or Business) "
            "linked to a Facebook Page you manage.");
    // Any other named error ends here: "server_error" from a redirect, with status 0 and no code,
    // gives this text.
    return kNotAllowed;
}

// Returns a grant or throws authFailed. The body is read twice if need be, because "error" can be
// an object, as Graph sends it, or a plain text, as OAuth does. A 404 is handled first, then error
// fields, and only then the token, so a token beside a non-empty error is not used.
TokenGrant accessToken(const QByteArray& body, int status) {
    const auto fail = [](const QString& text) { return SocialError::authFailed(text); };
    const auto o = parse(body);
    std::optional<QString> token, stringError, description;
    std::optional<qint64> expires;
    std::optional<QJsonObject> graphError;
    bool decoded = false;
    if (o) {
        try {  // error as an object
            token = optString(*o, "access_token");
            expires = optInteger(*o, "expires_in");
            graphError = optObject(*o, "error");
            if (graphError) {
                // The results are dropped on purpose: these calls only check the types. The later
                // reads of the same fields can then no longer throw Undecodable.
                optString(*graphError, "type");
                optString(*graphError, "message");
                optInteger(*graphError, "code");
            }
            decoded = true;
        } catch (const Undecodable&) {
            graphError.reset();
            // {"error":"not_found"} gets here, since a text is not an object. All fields are read
            // again, because the first attempt may have stopped before some of them.
            try {  // error as a text
                token = optString(*o, "access_token");
                expires = optInteger(*o, "expires_in");
                stringError = optString(*o, "error");
                description = optString(*o, "error_description");
                decoded = true;
            } catch (const Undecodable&) {
            }
        }
    }
    if (status == 404) {
        // No token service at that address: no sentence about the account
        // fits, so the user reads what the server said.
        QString said;
        if (decoded) {
            said = graphError ? optString(*graphError, "message").value_or(QString())
                              : description.value_or(QString());
            // The short error name is quoted only when the longer description is missing or blank.
            if (said.trimmed().isEmpty()) said = stringError.value_or(QString());
        }
        throw fail(notFoundText(said));
    }
    // A token may have been read before decoding failed, but it is not used:
    // {"access_token":"t","error":5} ends here, because 5 fits neither form.
    if (!decoded) throw fail(graphErrorText(std::nullopt, std::nullopt, status, std::nullopt));
    if (graphError) {
        const auto code = optInteger(*graphError, "code");
        throw fail(graphErrorText(optString(*graphError, "type"), optString(*graphError, "message"),
                                  status, code ? std::optional<int>(int(*code)) : std::nullopt));
    }
    if (stringError && !stringError->isEmpty())
        throw fail(graphErrorText(stringError, description, status, std::nullopt));
    if (token && !token->isEmpty()) {
        // Without "expires_in" the lifetime is taken as 3600 seconds. A token that comes with an
        // error status is refused.
        if (status == 0 || (status >= 200 && status < 300)) return {*token, expires.value_or(3600)};
        throw fail(graphErrorText(std::nullopt, std::nullopt, status, std::nullopt));
    }
    throw fail(QStringLiteral("Token response was incomplete (missing access_token)."));
}

// Reads the redirect in a fixed order: a reported error first, then the state, then the code. A
// refusal by the user therefore gets its own message instead of a complaint about a missing code.
QString authorizationCode(const QUrl& url, const QString& expectedState) {
    const QueryItems items = callbackQueryItems(url);
    if (const auto error = firstItemValue(items, QStringLiteral("error"));
        error && !error->isEmpty()) {
        if (*error == QLatin1String("access_denied"))
            throw SocialError::authFailed(QStringLiteral("Instagram access was denied."));
        throw SocialError::authFailed(graphErrorText(error, std::nullopt, 0, std::nullopt));
    }
    if (!expectedState.isEmpty()) {
        std::optional<QString> state;
        // Stops at the first "state"; later ones are ignored.
        for (const auto& [key, value] : items)
            if (key == QLatin1String("state")) {
                state = value;
                break;
            }
        // A missing state is an empty optional, which differs from any expected text, so it fails
        // just like a wrong one.
        if (state != expectedState)
            throw SocialError::authFailed(
                QStringLiteral("Instagram sign-in could not be verified. Try Connect again."));
    }
    // Only the first "code" counts: a redirect naming several is not read
    // for whichever one happens to be filled in.
    const auto code = firstItemValue(items, QStringLiteral("code"));
    if (!code || code->isEmpty())
        throw SocialError::authFailed(QStringLiteral("No authorization code in callback."));
    // Drops a fragment that stuck to the value: "abc#_" gives "abc".
    return code->section(QLatin1Char('#'), 0, 0);
}

bool isInstagramRedirect(const QUrl& url, const QString& redirectEndpoint) {
    if (url.scheme() == QLatin1String("vantorel"))
        return url.host() == QLatin1String("oauth") && url.path() == QLatin1String("/instagram");
    const QUrl endpoint(redirectEndpoint);
    // The test for an empty host matters when the endpoint cannot be parsed: its host is empty
    // too, and the two would compare as equal.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        url.host().compare(endpoint.host(), Qt::CaseInsensitive) != 0)
        return false;
    return url.path() == QLatin1String("/oauth/instagram") ||
           url.path() == QLatin1String("/oauth/instagram/");
}

// Gives nullopt for a Page that cannot be used, including one with fields of the wrong type, so a
// single odd entry does not spoil the rest of the list.
std::optional<LinkedPage> makeLinkedPage(const QJsonObject& page) {
    try {
        auto reference = optObject(page, "instagram_business_account");
        // Tried only when the business account is missing or null.
        if (!reference) reference = optObject(page, "connected_instagram_account");
        if (!reference) return std::nullopt;
        const QString igId = optString(*reference, "id").value_or(QString());
        const QString pageId = optString(page, "id").value_or(QString());
        const QString token = optString(page, "access_token").value_or(QString());
        // Publishing needs all three values, so a Page lacking one is not a candidate. The handle
        // and Page name may be missing: fromLinkedPage looks up an empty handle, and the name gets
        // a default below.
        if (igId.isEmpty() || pageId.isEmpty() || token.isEmpty()) return std::nullopt;
        LinkedPage linked;
        linked.pageId = pageId;
        linked.pageAccessToken = token;
        linked.igUserId = igId;
        linked.handle = optString(*reference, "username").value_or(QString()).trimmed();
        linked.pageName = optString(page, "name").value_or(QString()).trimmed();
        if (linked.pageName.isEmpty()) linked.pageName = QStringLiteral("Facebook Page");
        return linked;
    } catch (const Undecodable&) {
        return std::nullopt;
    }
}

// Returns the first usable Page in the order Graph listed them. Otherwise it throws authFailed,
// with a text that tells an unreadable answer, a Graph error, a bad status and an empty search
// apart.
LinkedPage linkedPage(const QByteArray& body, int status) {
    const auto fail = [](const QString& text) { return SocialError::authFailed(text); };
    const auto o = parse(body);
    QJsonArray data;
    std::optional<QJsonObject> error;
    try {
        if (!o) throw Undecodable{};
        error = optObject(*o, "error");
        const QJsonValue d = o->value(QLatin1String("data"));
        // A missing "data" counts as an empty list and leads to noPageText. Another type, or an
        // entry that is not an object, makes the whole answer unreadable.
        if (!absent(d) && !d.isArray()) throw Undecodable{};
        data = d.toArray();
        for (const QJsonValue& page : data)
            if (!page.isObject()) throw Undecodable{};
    } catch (const Undecodable&) {
        throw fail(graphErrorText(std::nullopt, std::nullopt, status, std::nullopt));
    }
    if (error) {
        std::optional<QString> type;
        std::optional<qint64> code;
        // The answer is already known to be an error, so a field of the wrong type only makes the
        // message less precise. A type read before a bad code is kept.
        try {
            type = optString(*error, "type");
            code = optInteger(*error, "code");
        } catch (const Undecodable&) {
        }
        throw fail(graphErrorText(type, std::nullopt, status,
                                  code ? std::optional<int>(int(*code)) : std::nullopt));
    }
    // Checked after the error object, whose code says more than the bare status.
    if (status != 0 && (status < 200 || status > 299))
        throw fail(graphErrorText(std::nullopt, std::nullopt, status, std::nullopt));
    for (const QJsonValue& page : data)
        if (const auto linked = makeLinkedPage(page.toObject())) return *linked;
    // An empty list means that no Page was shared; a list without a match means that none is
    // usable with Instagram. discoverInstagramAccount asks for the user's name only in the first
    // case.
    throw fail(data.isEmpty() ? noPageText() : noInstagramText());
}

// Skips entries without a text id and returns an empty list for an unreadable body, so the caller
// just has no businesses to try.
QStringList businessIds(const QByteArray& body) {
    QStringList ids;
    const auto o = parse(body);
    if (!o) return ids;
    for (const QJsonValue& business : o->value(QLatin1String("data")).toArray()) {
        const QString id = business.toObject().value(QLatin1String("id")).toString().trimmed();
        if (!id.isEmpty()) ids << id;
    }
    return ids;
}

// A blank name counts as missing. fromLinkedPage turns nullopt into an empty handle and carries
// on.
std::optional<QString> username(const QByteArray& body) {
    const auto o = parse(body);
    if (!o) return std::nullopt;
    const QString name = o->value(QLatin1String("username")).toString().trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

}  // namespace vantorel::social::instagram_oauth
