/*
 * Talks to the Graph API for two jobs: finding the Instagram account behind a sign-in, and
 * publishing a Reel. Sign-in runs exchangeCode, then discoverInstagramAccount, which tries several
 * Page sources in turn and leaves the reading of answers to instagram_oauth. Publishing passes
 * values along: createReelContainer gives the session that uploadVideo sends to, and its container
 * id goes to waitUntilReady and then to publish. Failures surface as SocialError, mostly through
 * throwTransport followed by mapError, while optional look-ups return an empty result instead. The
 * methods keep no state between calls beyond the settings and the sleeper.
 */
#include "social/instagram_api.h"

#include "social/oauth.h"
#include "social/social_error.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextBoundaryFinder>

namespace vantorel::social {

namespace io = instagram_oauth;

namespace {

// graphUrl puts this in front of each Graph path. The fallback upload path in createReelContainer
// and the paths in the tests spell the version out themselves, so a change here has to be made
// there too.
const QString kVersion = QStringLiteral("/v22.0");
// Both account links are requested because makeLinkedPage tries the business account first and
// then the connected one. The Page's own access_token is needed as well: a Page that arrives
// without one is passed over.
const QString kPageFields = QStringLiteral(
    "id,name,access_token,instagram_business_account{id,username},connected_instagram_account{id,"
    "username}");

// Broken JSON, an empty body or a top-level array all give an empty object. Callers can therefore
// chain look-ups without checks and end up with the default of the last conversion.
QJsonObject objectOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// The first `count` characters as a reader sees them (grapheme clusters).
QString firstGraphemes(const QString& text, int count) {
    // Cutting by QString length could split a surrogate pair or part a letter from its combining
    // accent. The finder steps over whole clusters, so "e" plus a combining accent counts as one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() >= 0) {
        // The boundary just reached is the end of cluster number `count`, so everything left of it
        // is kept.
        if (++seen == count) return text.left(finder.position());
    }
    // The text ran out before `count` clusters were seen, so it is returned whole.
    return text;
}

}  // namespace

InstagramAPIService::InstagramAPIService(SocialSettings settings)
    : settings_(std::move(settings)) {}

// Builds graphBase + version + path + query: "/me" with fields=name becomes
// "/v22.0/me?fields=name" below the base. Paths must start with a slash, since none is added here.
// Values go through encodedQuery, so callers pass them unencoded.
QUrl InstagramAPIService::graphUrl(const QString& path, const QueryItems& query) const {
    QString pathAndQuery = kVersion + path;
    if (!query.isEmpty()) pathAndQuery += QLatin1Char('?') + encodedQuery(query);
    return SocialSettings::endpoint(settings_.graphBase, pathAndQuery);
}

// Relies on the defaults of HttpRequest: method GET, no headers, no body and the 60-second
// inactivity time-out. Tokens for these calls therefore travel in the query that graphUrl built.
HttpResponse InstagramAPIService::get(const QUrl& url, const core::CancellationToken& token) const {
    HttpRequest request;
    request.url = url;
    return sendRequest(request, token);
}

// Redeems the sign-in code together with its verifier; no app secret is sent. Only a missing HTTP
// answer is judged here, as systemFailed. Any answer that did arrive, even an error status, goes
// to accessToken, which picks the text for the user or returns the grant.
io::TokenGrant InstagramAPIService::exchangeCode(const QString& code, const QString& verifier,
                                                 const core::CancellationToken& token) const {
    const QUrl url = graphUrl(QStringLiteral("/oauth/access_token"),
                              {{"client_id", settings_.metaAppId},
                               {"redirect_uri", settings_.instagramRedirectEndpoint},
                               {"code", code},
                               {"code_verifier", verifier}});
    if (!url.isValid())
        throw SocialError::authFailed(QStringLiteral("Could not build Instagram token request."));
    const HttpResponse response = get(url, token);
    if (response.transportFailed) throw SocialError::systemFailed(response.transportError);
    return io::accessToken(response.body, response.status);
}

// Builds the account from a Page that already passed makeLinkedPage, so its ids and Page token are
// not empty. Each path that returns does so with a value, which is why discoverInstagramAccount
// dereferences the result without a test.
std::optional<InstagramAccount> InstagramAPIService::fromLinkedPage(
    const io::LinkedPage& page, const QString& userToken, qint64 expiresIn,
    const core::CancellationToken& token) const {
    InstagramAccount account;
    account.igUserId = page.igUserId;
    account.handle = page.handle;
    // The Page answer may lack the username. One more request with the Page token asks for it; if
    // that fails, the account is still returned, with an empty handle.
    if (account.handle.isEmpty()) {
        const HttpResponse r =
            get(graphUrl(QLatin1Char('/') + page.igUserId,
                         {{"fields", "username"}, {"access_token", page.pageAccessToken}}),
                token);
        // A status of 0 without a transport failure counts as an answer worth reading, as it does
        // in the parsing functions.
        if (r.isSuccess() || (!r.transportFailed && r.status == 0))
            account.handle = io::username(r.body).value_or(QString());
    }
    account.pageId = page.pageId;
    account.pageName = page.pageName;
    account.userAccessToken = userToken;
    account.pageAccessToken = page.pageAccessToken;
    // Turns the lifetime into a fixed UTC moment: 3600 means one hour after this line runs, not
    // after the token was issued.
    account.expiresAt = QDateTime::currentDateTimeUtc().addSecs(expiresIn);
    return account;
}

// Tries one further source of Pages. A lost connection, a Graph error or a list without a usable
// Page all become nullopt, so the caller moves on to its next source. Only SocialError is caught;
// other exceptions pass through.
std::optional<InstagramAccount> InstagramAPIService::fromPages(
    const QString& edge, const QString& userToken, qint64 expiresIn,
    const core::CancellationToken& token) const {
    const HttpResponse r =
        get(graphUrl(QLatin1Char('/') + edge,
                     {{"fields", kPageFields}, {"limit", "100"}, {"access_token", userToken}}),
            token);
    if (r.transportFailed) return std::nullopt;
    try {
        return fromLinkedPage(io::linkedPage(r.body, r.status), userToken, expiresIn, token);
    } catch (const SocialError&) {
        return std::nullopt;
    }
}

// Asks /me/accounts first, then assigned Pages, then the Pages owned by each business, and returns
// the first usable account. Only the first request may end the search through a transport failure;
// later ones are extra chances. When none helps, the failure of the first source is what the user
// sees, since fromPages drops the reasons of the others.
InstagramAccount InstagramAPIService::discoverInstagramAccount(
    const QString& userToken, qint64 expiresIn, const core::CancellationToken& token) const {
    const HttpResponse managed =
        get(graphUrl(QStringLiteral("/me/accounts"),
                     {{"fields", kPageFields}, {"limit", "100"}, {"access_token", userToken}}),
            token);
    if (managed.transportFailed) throw SocialError::systemFailed(managed.transportError);
    std::optional<SocialError> firstFailure;
    try {
        // linkedPage throws when no Page qualifies, so reaching the dereference means that one was
        // found.
        return *fromLinkedPage(io::linkedPage(managed.body, managed.status), userToken, expiresIn,
                               token);
    } catch (const SocialError& error) {
        // Kept rather than rethrown, because the remaining sources may still succeed.
        firstFailure = error;
    }
    if (auto account = fromPages(QStringLiteral("me/assigned_pages"), userToken, expiresIn, token))
        return *account;
    const HttpResponse businesses =
        get(graphUrl(QStringLiteral("/me/businesses"),
                     {{"fields", "id,name"}, {"limit", "50"}, {"access_token", userToken}}),
            token);
    if (businesses.isSuccess() || (!businesses.transportFailed && businesses.status == 0)) {
        // Each business costs one more request, and the loop stops at the first that yields an
        // account. An unreadable list gives no ids, so the loop is skipped.
        for (const QString& id : io::businessIds(businesses.body))
            if (auto account =
                    fromPages(id + QStringLiteral("/owned_pages"), userToken, expiresIn, token))
                return *account;
    }
    // The two "nothing found" cases differ only in their text, so the comparison must use the same
    // noPageText() that linkedPage threw. Naming the signed-in user helps only when no Page was
    // shared at all; for other failures the extra request is not made.
    if (firstFailure->detail() == io::noPageText()) {
        const HttpResponse me =
            get(graphUrl(QStringLiteral("/me"), {{"fields", "name"}, {"access_token", userToken}}),
                token);
        const QString name = objectOf(me.body).value(QLatin1String("name")).toString().trimmed();
        if (me.isSuccess() && !name.isEmpty())
            throw SocialError::authFailed(
                QStringLiteral("Signed in as ") + name +
                QStringLiteral(". Facebook didn\u2019t share a Page with Vantorel. That Facebook "
                               "must be Admin on the Vantorel.ai Page. Then Connect again and "
                               "select the Page."));
    }
    // Always set at this point: the try block above either returned, stored its SocialError, or
    // let another exception leave the method.
    throw *firstFailure;
}

// An error object makes the answer a failure even with HTTP 200. Without one, any status below 400
// passes, including 0 and redirects, so callers that need a strict 2xx must check it themselves.
// The order of the tests matters: HTTP 400 with code 190 means an expired sign-in and HTTP 400
// with code 10 a missing permission, and both would read as a rejected Reel if status 400 were
// tested first.
void InstagramAPIService::mapError(const QByteArray& body, int status) {
    // The envelope is read whole: an error object with a field of the wrong
    // type does not decode, and then only the status decides.
    std::optional<int> code;
    bool hasError = false;
    const QJsonValue error = objectOf(body).value(QLatin1String("error"));
    if (error.isObject()) {
        const QJsonObject o = error.toObject();
        // Missing and null fields are accepted; only a present value of another type spoils the
        // envelope. An empty error object therefore still counts as an error and ends in the
        // general message.
        const auto isA = [&o](const char* key, bool (QJsonValue::*test)() const) {
            const QJsonValue v = o.value(QLatin1String(key));
            return v.isUndefined() || v.isNull() || (v.*test)();
        };
        // JSON numbers arrive as doubles, so a whole number is recognised by surviving the round
        // trip through qint64: 190 and 190.0 pass, 190.5 does not.
        const auto integral = [&o](const char* key) {
            const QJsonValue v = o.value(QLatin1String(key));
            return v.isUndefined() || v.isNull() ||
                   (v.isDouble() && v.toDouble() == double(qint64(v.toDouble())));
        };
        hasError = isA("message", &QJsonValue::isString) && isA("type", &QJsonValue::isString) &&
                   integral("code") && integral("error_subcode");
        const QJsonValue codeValue = o.value(QLatin1String("code"));
        // Read only from a well-formed envelope. Otherwise code stays empty and equals none of the
        // numbers compared below.
        if (hasError && codeValue.isDouble()) code = codeValue.toInt();
    }
    if (!hasError && status < 400) return;
    if (code == 190 || status == 401)
        throw SocialError::authFailed(
            QStringLiteral("Instagram sign-in expired. Connect Instagram again."));
    if (code == 10 || code == 200 || status == 403)
        throw SocialError::uploadFailed(QStringLiteral(
            "Instagram posting is in testing. Only accounts we added in Meta can Connect until App "
            "Review finishes."));
    if (status == 400 || code == 100)
        throw SocialError::uploadFailed(QStringLiteral(
            "Instagram rejected this Reel. Use a Professional account, 9:16 MP4, and a caption "
            "under 2,200 characters."));
    throw SocialError::uploadFailed(QStringLiteral(
        "Couldn\u2019t post to Instagram. Connect a Professional account linked to a Facebook "
        "Page and try again."));
}

// Has to run before mapError. A response without an HTTP answer can still have its default status
// 0 and an empty body, which mapError would let pass.
static void throwTransport(const HttpResponse& r) {
    if (r.transportFailed) throw SocialError::systemFailed(r.transportError);
}

// Reads the first entry of "data". An empty or missing list makes first() give an undefined value,
// so the defaults apply: 0 used of 100. An answer lacking the numbers thus does not fail the
// check.
InstagramAPIService::PublishingLimit InstagramAPIService::checkPublishingLimit(
    const QString& igUserId, const QString& accessToken,
    const core::CancellationToken& token) const {
    const HttpResponse r =
        get(graphUrl(QLatin1Char('/') + igUserId + QStringLiteral("/content_publishing_limit"),
                     {{"fields", "quota_usage,config"}, {"access_token", accessToken}}),
            token);
    throwTransport(r);
    mapError(r.body, r.status);
    PublishingLimit limit;
    const QJsonObject first =
        objectOf(r.body).value(QLatin1String("data")).toArray().first().toObject();
    limit.used = qint64(first.value(QLatin1String("quota_usage")).toDouble(0));
    limit.total = qint64(first.value(QLatin1String("config"))
                             .toObject()
                             .value(QLatin1String("quota_total"))
                             .toDouble(100));
    return limit;
}

// Splits what the user typed at commas: "@ana, bob ,,ANA" gives "ana" and "bob", the last name
// being a repeat.
QStringList InstagramAPIService::parseCollaborators(const QString& text) {
    return normalizedCollaborators(text.split(QLatin1Char(','), Qt::SkipEmptyParts));
}

// Keeps the first three distinct names in their given order. Case is ignored when comparing, but
// the first spelling is the one returned. Running it on its own result changes nothing for
// ordinary names, so createReelContainer can apply it to lists that were already parsed.
QStringList InstagramAPIService::normalizedCollaborators(const QStringList& names) {
    QStringList result;
    QSet<QString> seen;
    for (QString name : names) {
        // Trimming comes first so that an "@" behind leading blanks is still found at the start.
        name = name.trimmed();
        if (name.startsWith(QLatin1Char('@'))) name.remove(0, 1);
        name.remove(QLatin1Char(' '));
        // A lone "@" or a blank entry is empty by now. It is skipped without using up one of the
        // three places.
        if (name.isEmpty() || seen.contains(name.toLower())) continue;
        seen.insert(name.toLower());
        result << name;
        if (result.size() == 3) break;
    }
    return result;
}

// Compares the whole host with the configured list, so a subdomain of a listed host does not match
// unless it is listed too.
bool InstagramAPIService::isAllowedUploadURL(const QUrl& url) const {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString host = url.host().toLower();
    // port(-1) gives -1 only when the address names no port. An explicit one, even https with
    // :443, goes to the check below and must be listed as "host:443".
    if (url.scheme() == QLatin1String("https") && url.port(-1) == -1)
        return settings_.instagramUploadHosts.contains(host, Qt::CaseInsensitive);
    // A listed "host:port" may be plain http: the settings keep one only for
    // this computer (a local test server).
    return url.port(-1) != -1 &&
           settings_.instagramUploadHosts.contains(
               host + QLatin1Char(':') + QString::number(url.port()), Qt::CaseInsensitive);
}

// Opens a resumable upload and returns its container id and the address for the bytes. Optional
// fields are left out of the JSON when they are empty or zero, rather than sent blank.
InstagramAPIService::UploadSession InstagramAPIService::createReelContainer(
    const QString& igUserId, const QString& accessToken, const InstagramReelMetadata& metadata,
    const core::CancellationToken& token) const {
    QJsonObject body{{"media_type", "REELS"},
                     {"upload_type", "resumable"},
                     {"share_to_feed", metadata.shareToFeed}};
    const QString caption = metadata.caption.trimmed();
    // Trimmed first, so blanks at the ends do not use up the 2200 characters. A longer caption is
    // shortened without telling the caller.
    if (!caption.isEmpty()) body.insert("caption", firstGraphemes(caption, 2200));
    if (metadata.thumbOffsetMs > 0) body.insert("thumb_offset", metadata.thumbOffsetMs);
    const QStringList collaborators = normalizedCollaborators(metadata.collaborators);
    if (!collaborators.isEmpty())
        body.insert("collaborators", collaborators.join(QLatin1Char(',')));
    const QString audio = metadata.audioName.trimmed();
    if (!audio.isEmpty()) body.insert("audio_name", audio);

    HttpRequest request;
    request.method = "POST";
    request.url = graphUrl(QLatin1Char('/') + igUserId + QStringLiteral("/media"));
    // Here the token goes in a header, unlike in the calls that pass it to graphUrl as a query
    // item.
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", "Bearer " + accessToken.toUtf8()}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse r = sendRequest(request, token);
    throwTransport(r);
    mapError(r.body, r.status);
    const QJsonObject answer = objectOf(r.body);
    const QString id = answer.value(QLatin1String("id")).toString();
    if (id.isEmpty())
        throw SocialError::uploadFailed(
            QStringLiteral("Instagram did not start a resumable upload session."));
    UploadSession session{id, QUrl(answer.value(QLatin1String("uri")).toString())};
    // The token goes only to an upload host we know; any other address is
    // replaced by the one built from the container id.
    if (!isAllowedUploadURL(session.uploadURI))
        session.uploadURI = SocialSettings::endpoint(settings_.instagramUploadBase,
                                                     QStringLiteral("/ig-api-upload/v22.0/") + id);
    // The replacement address is tested as well: instagramUploadBase must itself match an entry of
    // instagramUploadHosts, or no session is returned.
    if (!isAllowedUploadURL(session.uploadURI))
        throw SocialError::uploadFailed(QStringLiteral("Instagram upload URL was invalid."));
    return session;
}

// Sends the file as consecutive POSTs, each naming its offset and the full size in headers.
// fileSize comes from the caller and decides when the loop ends, so it has to match the file.
// Nothing is resent: the first failing chunk throws and ends the upload.
void InstagramAPIService::uploadVideo(const UploadSession& session, const QString& filePath,
                                      qint64 fileSize, const QString& accessToken,
                                      const std::function<void(double)>& progress,
                                      const core::CancellationToken& token) const {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) throw SocialError::fileFailed(file);
    if (fileSize < 1) return;
    // Checked again although createReelContainer did so, because UploadSession is a plain public
    // struct that a caller can fill in itself.
    if (!isAllowedUploadURL(session.uploadURI))
        throw SocialError::uploadFailed(QStringLiteral("Instagram upload URL was invalid."));
    const QString shortRead = QStringLiteral("Could not read the video file for Instagram upload.");
    qint64 offset = 0;
    while (offset < fileSize) {
        // Stops between chunks; during a request, sendRequest watches the same token.
        token.throwIfCancelled();
        // The last chunk is the remainder: 20,000,000 bytes go out as 8,388,608, 8,388,608 and
        // 3,222,784.
        const qint64 length = std::min(kChunkSize, fileSize - offset);
        if (!file.seek(offset)) throw SocialError::fileFailed(file);
        const QByteArray chunk = file.read(length);
        // Fewer bytes than asked for means the file ends before fileSize or could not be read.
        // Sending them would make the following offsets wrong.
        if (chunk.size() < length) throw SocialError::uploadFailed(shortRead);
        HttpRequest request;
        request.method = "POST";
        request.url = session.uploadURI;
        request.headers = {{"Authorization", "OAuth " + accessToken.toUtf8()},
                           {"offset", QByteArray::number(offset)},
                           {"file_size", QByteArray::number(fileSize)},
                           {"Content-Type", "application/octet-stream"}};
        request.body = chunk;
        const HttpResponse r = sendRequest(request, token);
        throwTransport(r);
        if (r.status != 0 && (r.status < 200 || r.status > 299)) {
            // Gives the more precise message where it can. It returns for a redirect without an
            // error object, so the throw below is still needed.
            mapError(r.body, r.status);
            throw SocialError::uploadFailed(QStringLiteral(
                "Instagram video upload failed. Check that this computer is online and try "
                "again."));
        }
        // Only an explicit false is a rejection. An answer without "success", or with one that is
        // not a boolean, counts as accepted.
        const QJsonValue success = objectOf(r.body).value(QLatin1String("success"));
        if (success.isBool() && !success.toBool())
            throw SocialError::uploadFailed(QStringLiteral(
                "Instagram rejected the video file. Export again as MP4 and retry."));
        offset += length;
        // Upload fills the range from 0.08 to 0.80 of the caller's progress: half the file reports
        // 0.44. The first report comes after the first chunk has been accepted.
        if (progress) progress(0.08 + 0.72 * double(offset) / double(fileSize));
    }
}

// Asks for the container's state until it is final. Ninety waits of 2000 ms allow about three
// minutes, plus the time of the requests. Cancelling takes effect both in the request and in the
// sleeper, which receives the token.
void InstagramAPIService::waitUntilReady(const QString& containerId, const QString& accessToken,
                                         const core::CancellationToken& token) const {
    for (int attempts = 0;;) {
        const HttpResponse r =
            get(graphUrl(QLatin1Char('/') + containerId,
                         {{"fields", "status_code"}, {"access_token", accessToken}}),
                token);
        throwTransport(r);
        mapError(r.body, r.status);
        const QJsonValue value = objectOf(r.body).value(QLatin1String("status_code"));
        // Upper-casing makes the comparisons independent of case. A missing state and any state
        // not named below both lead to another wait.
        const QString status =
            value.isString() ? value.toString().toUpper() : QStringLiteral("IN_PROGRESS");
        if (status == QLatin1String("FINISHED") || status == QLatin1String("PUBLISHED")) return;
        if (status == QLatin1String("ERROR"))
            throw SocialError::uploadFailed(QStringLiteral(
                "Instagram could not process this Reel. Use 9:16 MP4 (H.264, AAC) and try "
                "again."));
        if (status == QLatin1String("EXPIRED"))
            throw SocialError::uploadFailed(
                QStringLiteral("The Instagram upload session expired. Post Now again."));
        sleep_(2000, token);
        // Counted after the wait, so the ninetieth wait is followed by the error and not by
        // another query.
        if (++attempts == 90)
            throw SocialError::uploadFailed(QStringLiteral(
                "Instagram is still processing this Reel. Try Post Now again in a minute."));
    }
}

// The container should be ready, as waitUntilReady reports, before this is called. The ids and the
// token go in the query, and the POST has no body.
QString InstagramAPIService::publish(const QString& igUserId, const QString& containerId,
                                     const QString& accessToken,
                                     const core::CancellationToken& token) const {
    HttpRequest request;
    request.method = "POST";
    request.url = graphUrl(QLatin1Char('/') + igUserId + QStringLiteral("/media_publish"),
                           {{"creation_id", containerId}, {"access_token", accessToken}});
    const HttpResponse r = sendRequest(request, token);
    throwTransport(r);
    mapError(r.body, r.status);
    const QString id = objectOf(r.body).value(QLatin1String("id")).toString();
    // Without an id there is no proof of publishing, so this is an error even though mapError let
    // the answer pass.
    if (id.isEmpty())
        throw SocialError::uploadFailed(
            QStringLiteral("Instagram did not return a published Reel id."));
    return id;
}

// The link is optional: transport failures, error statuses and a blank link all give nullopt
// instead of throwing, so a missing link need not turn a published Reel into a failure. Cancelling
// still throws out of get.
std::optional<QString> InstagramAPIService::fetchPermalink(
    const QString& mediaId, const QString& accessToken,
    const core::CancellationToken& token) const {
    const HttpResponse r = get(graphUrl(QLatin1Char('/') + mediaId,
                                        {{"fields", "permalink"}, {"access_token", accessToken}}),
                               token);
    if (r.transportFailed || (r.status != 0 && (r.status < 200 || r.status > 299)))
        return std::nullopt;
    const QString link = objectOf(r.body).value(QLatin1String("permalink")).toString().trimmed();
    if (link.isEmpty()) return std::nullopt;
    return link;
}

}  // namespace vantorel::social
