/*
 * Talks to Google for one YouTube account: sign-in with an authorization code and PKCE, the
 * channel lookup, resumable video upload, thumbnails and playlists. Requests go through
 * sendRequest, and a transport failure becomes systemFailed before the answer is looked at. An
 * upload runs from uploadVideo, which resumes the session remembered in a JSON file or starts a
 * new one, to uploadChunks, which sends the bytes and returns the video's id. That file is the
 * state shared between runs: it is written before the first chunk, updated as the server confirms
 * bytes, and deleted when the upload finishes.
 */
#include "social/youtube_api.h"

#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "social/social_accounts.h"
#include "social/social_error.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantorel::social {

namespace {

// Broken JSON, or JSON that is not an object, gives an empty object, so callers see missing keys
// rather than an error.
QJsonObject objectOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

QString videoIdOf(const QByteArray& body) {
    return objectOf(body).value(QLatin1String("id")).toString();
}

// OAuth separates scopes by spaces; the blank ending the first literal is that separator once the
// two are joined.
const char* const kScopes =
    "https://www.googleapis.com/auth/youtube.upload "
    "https://www.googleapis.com/auth/youtube.readonly";

}  // namespace

QString YouTubeAPIService::privacyRaw(PrivacyStatus status) {
    // Without a default, compilers can warn about an unhandled enumerator. A value outside the
    // enum ends up unlisted, not public.
    switch (status) {
        case PrivacyStatus::publicVideo:
            return QStringLiteral("public");
        case PrivacyStatus::privateVideo:
            return QStringLiteral("private");
        case PrivacyStatus::unlisted:
            break;
    }
    return QStringLiteral("unlisted");
}

YouTubeAPIService::YouTubeAPIService(SocialSettings settings, QString resumeStatePath)
    : settings_(std::move(settings)), resumeStatePath_(std::move(resumeStatePath)) {}

QString YouTubeAPIService::defaultResumeStatePath() {
    return QDir(core::AppPaths::dataDir())
        .filePath(QStringLiteral("youtube_resumable_upload.json"));
}

// ---- sign-in --------------------------------------------------------------------

QUrl YouTubeAPIService::authorizationURL(const QString& redirectURI, const QString& challenge,
                                         const QString& state) const {
    // Google hands out a refresh token for offline access, and prompt=consent makes it do so again
    // for an account that has already agreed; exchangeCode fails without one. The challenge must
    // be the S256 hash of the verifier later given to exchangeCode, and redirectURI must be the
    // same in both calls.
    const QueryItems items = {{"client_id", settings_.googleClientId},
                              {"redirect_uri", redirectURI},
                              {"response_type", "code"},
                              {"scope", QString::fromLatin1(kScopes)},
                              {"access_type", "offline"},
                              {"prompt", "consent"},
                              {"code_challenge", challenge},
                              {"code_challenge_method", "S256"},
                              {"state", state}};
    return SocialSettings::endpoint(settings_.googleAuthBase,
                                    QStringLiteral("/o/oauth2/v2/auth?") + encodedQuery(items));
}

youtube_oauth::TokenGrant YouTubeAPIService::postToken(const QueryItems& fields,
                                                       const core::CancellationToken& token) const {
    HttpRequest request;
    request.method = "POST";
    request.url = SocialSettings::endpoint(settings_.googleTokenBase, QStringLiteral("/token"));
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = formURLEncodedBody(fields);
    const HttpResponse r = sendRequest(request, token);
    // Only a missing answer is dealt with here. An HTTP error still has a body, so the decoder
    // gets it together with the status.
    if (r.transportFailed) throw SocialError::systemFailed(r.transportError);
    return youtube_oauth::decodeTokenResponse(r.body, r.status);
}

youtube_oauth::TokenGrant YouTubeAPIService::exchangeCode(
    const QString& code, const QString& verifier, const QString& redirectURI,
    const core::CancellationToken& token) const {
    auto grant = postToken({{"client_id", settings_.googleClientId},
                            {"code", code},
                            {"code_verifier", verifier},
                            {"grant_type", "authorization_code"},
                            {"redirect_uri", redirectURI}},
                           token);
    // Checked for the first exchange alone: a later refresh need not bring a new refresh token, so
    // refreshToken() returns its grant as it is.
    if (!grant.refreshToken || grant.refreshToken->isEmpty())
        throw SocialError::authFailed(QStringLiteral(
            "Google did not return a refresh token. Make sure 'offline' access is requested."));
    return grant;
}

youtube_oauth::TokenGrant YouTubeAPIService::refreshToken(
    const QString& refreshToken, const core::CancellationToken& token) const {
    return postToken({{"client_id", settings_.googleClientId},
                      {"grant_type", "refresh_token"},
                      {"refresh_token", refreshToken}},
                     token);
}

youtube_oauth::Channel YouTubeAPIService::fetchOwnChannel(
    const QString& accessToken, const core::CancellationToken& token) const {
    HttpRequest request;
    request.url = SocialSettings::endpoint(
        settings_.youtubeApiBase, QStringLiteral("/youtube/v3/channels?part=snippet&mine=true"));
    request.headers = {{"Authorization", "Bearer " + accessToken.toUtf8()}};
    const HttpResponse r = sendRequest(request, token);
    if (r.transportFailed) throw SocialError::systemFailed(r.transportError);
    return youtube_oauth::parseChannelResponse(r.body, r.status);
}

// ---- resume state ---------------------------------------------------------------

std::optional<YouTubeAPIService::ResumeState> YouTubeAPIService::loadResumeState() const {
    QFile file(resumeStatePath_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject o = objectOf(file.readAll());
    const QStringList keys = {"uploadURI", "filePath", "totalBytes", "bytesUploaded",
                              "initiatedAt"};
    // These five keys are required and their types are checked next; a file lacking one counts as
    // no state. contentSHA256 is optional and reads as empty when absent.
    for (const QString& key : keys)
        if (!o.contains(key)) return std::nullopt;
    if (!o.value("uploadURI").isString() || !o.value("filePath").isString() ||
        !o.value("totalBytes").isDouble() || !o.value("bytesUploaded").isDouble() ||
        !o.value("initiatedAt").isDouble())
        return std::nullopt;
    // JSON numbers are doubles, which hold whole byte counts exactly up to 2^53, far beyond a
    // video's size.
    ResumeState state{o.value("uploadURI").toString(),
                      o.value("filePath").toString(),
                      qint64(o.value("totalBytes").toDouble()),
                      qint64(o.value("bytesUploaded").toDouble()),
                      fromReferenceSeconds(o.value("initiatedAt").toDouble()),
                      o.value("contentSHA256").toString()};
    return state;
}

void YouTubeAPIService::saveResumeState(const ResumeState& state) const {
    // The session address lets whoever holds it write into the upload: the
    // file is private to the user.
    QDir().mkpath(QFileInfo(resumeStatePath_).absolutePath());
    QJsonObject o{{"uploadURI", state.uploadURI},
                  {"filePath", state.filePath},
                  {"totalBytes", double(state.totalBytes)},
                  {"bytesUploaded", double(state.bytesUploaded)},
                  {"initiatedAt", toReferenceSeconds(state.initiatedAt)}};
    if (!state.contentSHA256.isEmpty()) o.insert("contentSHA256", state.contentSHA256);
    core::AtomicFile::write(resumeStatePath_, QJsonDocument(o).toJson(QJsonDocument::Compact),
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void YouTubeAPIService::deleteResumeState() const {
    // The result is ignored, so calling this with no file present does no harm.
    QFile::remove(resumeStatePath_);
}

// Reads the file again and writes only if it still describes this session, so progress of one
// upload does not land in another's record, and a deleted record is not brought back. The count is
// a note: uploadVideo asks the server for the real offset when it resumes.
void YouTubeAPIService::recordUploaded(const QString& uploadURI, qint64 bytes) const {
    auto state = loadResumeState();
    if (!state || state->uploadURI != uploadURI) return;
    state->bytesUploaded = bytes;
    saveResumeState(*state);
}

// ---- upload ---------------------------------------------------------------------

bool YouTubeAPIService::isUploadHostAddress(const QString& address) const {
    // The resume file is only a file in the user's folder: the video goes on
    // only to the upload host its session was started with.
    const QUrl url(address, QUrl::StrictMode);
    const QUrl host = SocialSettings::endpoint(settings_.youtubeApiBase, QStringLiteral("/"));
    // Makes an implied port equal to a written one: https without a port and https with :443 both
    // give 443.
    const auto defaultPort = [](const QUrl& u) {
        return u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
    };
    // Scheme, host and port must all match the API base and no user info may be present; the path
    // and query are free, since they differ from session to session. An empty or unparsable
    // address is refused.
    return !address.isEmpty() && url.isValid() && host.isValid() && url.scheme() == host.scheme() &&
           !url.host().isEmpty() && url.host().compare(host.host(), Qt::CaseInsensitive) == 0 &&
           defaultPort(url) == defaultPort(host) && url.userInfo().isEmpty();
}

// Returns the last byte's position, which is inclusive, so callers add one to get a count:
// "bytes=0-524287" gives 524287, meaning 524288 bytes held. No dash, or no number after it, gives
// nullopt, which callers take as zero bytes.
std::optional<qint64> YouTubeAPIService::parseRangeHeader(const QByteArray& value) {
    QByteArray text = value.trimmed();
    if (text.startsWith("bytes=")) text = text.mid(6);
    const qsizetype dash = text.lastIndexOf('-');
    if (dash < 0) return std::nullopt;
    bool ok = false;
    const qint64 last = text.mid(dash + 1).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return last;
}

QString YouTubeAPIService::startResumableSession(const QString& filePath, qint64 total,
                                                 const UploadMetadata& metadata,
                                                 const QString& accessToken,
                                                 const core::CancellationToken& token) const {
    Q_UNUSED(filePath);
    const QJsonObject body{
        {"snippet", QJsonObject{{"title", metadata.title},
                                {"description", metadata.description},
                                {"tags", QJsonArray::fromStringList(metadata.tags)},
                                {"categoryId", metadata.categoryId}}},
        {"status", QJsonObject{{"privacyStatus", privacyRaw(metadata.privacyStatus)},
                               {"selfDeclaredMadeForKids", metadata.madeForKids}}}};
    HttpRequest request;
    request.method = "POST";
    request.url = SocialSettings::endpoint(
        settings_.youtubeApiBase,
        QStringLiteral("/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status"));
    // This request carries the metadata as JSON. The two X-Upload headers announce the type and
    // full size of the video, whose bytes follow in the PUTs of uploadChunks.
    request.headers = {{"Authorization", "Bearer " + accessToken.toUtf8()},
                       {"Content-Type", "application/json; charset=UTF-8"},
                       {"X-Upload-Content-Type", "video/mp4"},
                       {"X-Upload-Content-Length", QByteArray::number(total)}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse r = sendRequest(request, token);
    if (r.transportFailed) throw SocialError::systemFailed(r.transportError);
    const QUrl location(QString::fromUtf8(r.header("Location")), QUrl::StrictMode);
    // A success without a full address in Location is useless, as there would be nowhere to send
    // the chunks, so it fails like a refusal.
    if (!r.isSuccess() || location.isEmpty() || !location.isValid() || location.isRelative())
        throw SocialError::uploadFailed(
            QStringLiteral("Failed to initiate upload. Check your API credentials."));
    // The encoded form is stored, compared by recordUploaded and parsed strictly on resuming, so
    // all of them need this one spelling.
    return location.toString(QUrl::FullyEncoded);
}

qint64 YouTubeAPIService::queryUploadedBytes(const QString& uploadURI, qint64 total,
                                             QString* videoId,
                                             const core::CancellationToken& token) const {
    HttpRequest request;
    request.method = "PUT";
    request.url = QUrl(uploadURI);
    request.headers = {{"Content-Range", "bytes */" + QByteArray::number(total)}};
    const HttpResponse r = sendRequest(request, token);
    if (r.transportFailed) throw SocialError::systemFailed(r.transportError);
    if (r.isSuccess()) {
        // Already complete: the answer carries the video resource.
        if (videoId) *videoId = videoIdOf(r.body);
        return total;
    }
    if (r.status == 308) {
        const auto last = parseRangeHeader(r.header("Range"));
        return last ? *last + 1 : 0;
    }
    throw SocialError::uploadFailed(QStringLiteral("Upload status query failed: ") + r.detail());
}

// Sends the file from offset on and returns the video's id, or throws. The offset moves only to
// counts the server has confirmed, never by the length sent, so a partly kept chunk continues
// where the server stopped. What fails inside the try as a SocialError, a transport error or a
// refusal alike, is caught below, waited out and followed by a status query.
QString YouTubeAPIService::uploadChunks(const QString& filePath, const QString& uploadURI,
                                        qint64 offset, qint64 total,
                                        const std::function<void(double)>& progress,
                                        const core::CancellationToken& token) const {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) throw SocialError::fileFailed(file);
    const auto report = [&](qint64 bytes) {
        if (progress) progress(double(bytes) / double(std::max<qint64>(total, 1)));
    };
    const auto finishedWithoutId = [] {
        return SocialError::uploadFailed(
            QStringLiteral("Upload finished without a video ID response from YouTube."));
    };
    // With nothing left to send, no answer could bring the id. An empty file, 0 of 0, ends here as
    // well.
    if (offset >= total) throw finishedWithoutId();
    int failures = 0;
    for (;;) {
        token.throwIfCancelled();
        const qint64 length = std::min(kChunkSize, total - offset);
        std::optional<qint64> confirmed;  // the server's count after a 308
        try {
            // Sought on every pass, because after a status query the offset may lie before or
            // beyond the place reading stopped.
            if (!file.seek(offset)) throw SocialError::fileFailed(file);
            const QByteArray chunk = file.read(length);
            // A file that shrank during the upload would otherwise send fewer bytes than
            // Content-Range promises.
            if (chunk.size() != length)
                throw SocialError::uploadFailed(
                    QStringLiteral("Could not read video file chunk at offset %1.").arg(offset));
            HttpRequest request;
            request.method = "PUT";
            request.url = QUrl(uploadURI);
            request.timeoutMs = 120000;
            // The end position is inclusive: for 250 bytes in chunks of 100 the ranges are
            // 0-99/250, 100-199/250 and 200-249/250.
            request.headers = {{"Content-Type", "video/mp4"},
                               {"Content-Range", "bytes " + QByteArray::number(offset) + "-" +
                                                     QByteArray::number(offset + length - 1) + "/" +
                                                     QByteArray::number(total)}};
            request.body = chunk;
            const HttpResponse r = sendRequest(request, token);
            if (r.transportFailed) throw SocialError::systemFailed(r.transportError);
            if (r.isSuccess()) {
                // An answer without the video's id is retried like any
                // failed chunk: the status query may still name it.
                const QString id = videoIdOf(r.body);
                if (id.isEmpty())
                    throw SocialError::uploadFailed(
                        QStringLiteral("YouTube answered without a video ID."));
                recordUploaded(uploadURI, total);
                return id;
            }
            // 308 is the protocol's "send more". Other statuses count as failed attempts and are
            // retried too.
            if (r.status != 308)
                throw SocialError::uploadFailed(QStringLiteral("Upload rejected by YouTube: ") +
                                                r.detail());
            const auto last = parseRangeHeader(r.header("Range"));
            // No Range: the server holds no bytes at all.
            confirmed = last ? *last + 1 : 0;
            // A 308 that keeps none of the chunk is a failed attempt: a server
            // that never moves on must not hold the upload (and every post
            // after it) for ever.
            if (*confirmed <= offset)
                throw SocialError::uploadFailed(
                    QStringLiteral("YouTube kept none of the chunk at offset %1.").arg(offset));
        } catch (const SocialError& error) {
            // Counts failures in a row: the first attempt and three retries may fail, and the
            // fourth failure ends the upload with the last cause.
            if (++failures > 3)
                throw SocialError::uploadFailed(
                    QStringLiteral("Upload interrupted after 3 retries: ") + error.userMessage());
            // Stands outside the inner try, so whatever the wait throws leaves the method instead
            // of being taken for a failed query.
            sleep_(1000 << failures, token);  // 2, 4, 8 seconds
            QString finishedId;
            try {
                // After a failure it is unknown what arrived: the chunk may be stored and only its
                // answer lost. The server's count settles that, and may even show the upload
                // finished.
                confirmed = queryUploadedBytes(uploadURI, total, &finishedId, token);
            } catch (const SocialError&) {
                // The offset is unchanged and the failure stays counted, so a dead connection
                // still runs out of retries.
                continue;  // try the same chunk again
            }
            if (!finishedId.isEmpty()) {
                recordUploaded(uploadURI, total);
                return finishedId;
            }
            recordUploaded(uploadURI, *confirmed);
            report(*confirmed);
            if (*confirmed >= total) throw finishedWithoutId();
            // May go back as well as forward, for instance when the server kept less than it
            // confirmed earlier. The failure count is not reset here: only a chunk answered with
            // new bytes does that.
            offset = *confirmed;
            continue;
        }
        failures = 0;
        offset = *confirmed;
        recordUploaded(uploadURI, offset);
        report(offset);
        // Every byte is confirmed, yet the answer was a 308 without an id, and there is no further
        // chunk to ask with.
        if (offset >= total) throw finishedWithoutId();
    }
}

// Hashes the file in 1 MiB blocks, so a long video is not held in memory, and checks for
// cancellation before each. Returns lowercase hex, or nothing if the file cannot be read.
QByteArray YouTubeAPIService::fileDigest(const QString& filePath,
                                         const core::CancellationToken& token) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        token.throwIfCancelled();
        const QByteArray block = file.read(1 << 20);
        // Nothing read before the end means a read error; going on could loop for ever, as atEnd()
        // would stay false.
        if (block.isEmpty()) return {};
        hash.addData(block);
    }
    return hash.result().toHex();
}

QString YouTubeAPIService::uploadVideo(const QString& filePath, const UploadMetadata& metadata,
                                       const QString& accessToken,
                                       const std::function<void(double)>& progress,
                                       const core::CancellationToken& token) const {
    const QFileInfo info(filePath);
    if (!info.isFile())
        throw SocialError::uploadFailed(QStringLiteral("Could not read video file size."));
    const qint64 total = info.size();
    // One absolute spelling per path, since the remembered path is compared as text:
    // "/v/a/../b.mp4" becomes "/v/b.mp4".
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const auto report = [&](qint64 bytes) {
        if (progress) progress(double(bytes) / double(std::max<qint64>(total, 1)));
    };
    // Reached only with an id in hand. An upload that throws skips it, so the session file stays
    // for the next call to resume.
    const auto finish = [&](const QString& id) {
        deleteResumeState();
        if (progress) progress(1.0);
        return id;
    };

    // Splicing the rest of one file onto another's session would publish a
    // broken video, so a session resumes only for the same bytes.
    const QString digest = QString::fromLatin1(fileDigest(path, token));
    if (const auto state = loadResumeState()) {
        // Path, size and upload host must all agree. The digest catches a file replaced by another
        // of equal size; a record without a digest is judged on the other three.
        const bool same = state->filePath == path && state->totalBytes == total &&
                          isUploadHostAddress(state->uploadURI) &&
                          (state->contentSHA256.isEmpty() || state->contentSHA256 == digest);
        std::optional<qint64> offset;
        QString finishedId;
        if (same) {
            // A failed query, for example on an expired session, is logged and leaves offset
            // empty, which leads to a new session instead of failing the upload.
            try {
                offset = queryUploadedBytes(state->uploadURI, total, &finishedId, token);
            } catch (const SocialError& error) {
                qInfo().noquote() << "[Social] The remembered upload cannot go on:"
                                  << error.detail();
            }
        }
        if (!finishedId.isEmpty()) return finish(finishedId);
        // A session the server holds whole but names no video for is spent:
        // a new one starts instead of failing the same way on every try.
        if (offset && *offset < total) {
            recordUploaded(state->uploadURI, *offset);
            report(*offset);
            return finish(uploadChunks(path, state->uploadURI, *offset, total, progress, token));
        }
        // Gets here when the record belongs to another file, the query failed, or the session is
        // spent. It must go before the new session is saved.
        deleteResumeState();
    }

    const QString uploadURI = startResumableSession(path, total, metadata, accessToken, token);
    // Saved before the first byte is sent, so an interruption during the first chunk can already
    // be resumed.
    saveResumeState({uploadURI, path, total, 0, QDateTime::currentDateTimeUtc(), digest});
    report(0);
    return finish(uploadChunks(path, uploadURI, 0, total, progress, token));
}

void YouTubeAPIService::setThumbnail(const QString& videoId, const QByteArray& image,
                                     const QString& mediaType, const QString& accessToken,
                                     const core::CancellationToken& token) const {
    HttpRequest request;
    request.method = "POST";
    // encodedQuery builds whole pairs, so the id is encoded under the dummy name v and the first
    // two characters are cut: "v=abc" becomes "abc".
    request.url = SocialSettings::endpoint(
        settings_.youtubeApiBase, QStringLiteral("/upload/youtube/v3/thumbnails/set?videoId=") +
                                      encodedQuery({{"v", videoId}}).mid(2));
    request.headers = {{"Authorization", "Bearer " + accessToken.toUtf8()},
                       {"Content-Type", mediaType.toUtf8()}};
    request.body = image;
    const HttpResponse r = sendRequest(request, token);
    if (r.transportFailed) throw SocialError::systemFailed(r.transportError);
    if (r.status == 403) throw SocialError(SocialError::Kind::thumbnailForbidden);
    if (r.isSuccess()) return;
    const QString detail = r.detail();
    const QString lower = detail.toLower();
    // Refusals over the account's rights can arrive with a status other than 403, so the wording
    // is searched too and leads to the same error kind.
    if (lower.contains(QLatin1String("forbidden")) || lower.contains(QLatin1String("verified")) ||
        lower.contains(QLatin1String("phone")) ||
        (lower.contains(QLatin1String("thumbnail")) && lower.contains(QLatin1String("permission"))))
        throw SocialError(SocialError::Kind::thumbnailForbidden);
    throw SocialError::thumbnailFailed(detail);
}

std::vector<YouTubeAPIService::Playlist> YouTubeAPIService::fetchPlaylists(
    const QString& accessToken, const core::CancellationToken& token) const {
    HttpRequest request;
    request.url = SocialSettings::endpoint(
        settings_.youtubeApiBase,
        QStringLiteral("/youtube/v3/playlists?part=snippet&mine=true&maxResults=50"));
    request.headers = {{"Authorization", "Bearer " + accessToken.toUtf8()}};
    const HttpResponse r = sendRequest(request, token);
    // Nothing is posted yet: a failure here is the list's, not a post's.
    if (r.transportFailed) throw SocialError::systemFailed(r.transportError);
    if (!r.isSuccess()) {
        // The list's own sentence needs a cause to end on, also for an empty body.
        const QString detail = r.detail();
        throw SocialError::playlistsLoadFailed(
            detail.isEmpty() ? QStringLiteral("HTTP %1").arg(r.status) : detail);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    const QString invalid = QStringLiteral("Invalid response while loading playlists.");
    if (!doc.isObject()) throw SocialError::playlistsLoadFailed(invalid);
    std::vector<Playlist> playlists;
    // One entry without a text id or title rejects the whole list. A missing items array gives an
    // empty list and no error.
    for (const QJsonValue& item : doc.object().value(QLatin1String("items")).toArray()) {
        const QJsonObject o = item.toObject();
        const QJsonValue id = o.value(QLatin1String("id"));
        const QJsonValue title = o.value(QLatin1String("snippet")).toObject().value("title");
        if (!id.isString() || !title.isString()) throw SocialError::playlistsLoadFailed(invalid);
        playlists.push_back({id.toString(), title.toString()});
    }
    return playlists;
}

void YouTubeAPIService::addToPlaylist(const QString& videoId, const QString& playlistId,
                                      const QString& accessToken,
                                      const core::CancellationToken& token) const {
    const QJsonObject body{
        {"snippet", QJsonObject{{"playlistId", playlistId},
                                {"resourceId",
                                 QJsonObject{{"kind", "youtube#video"}, {"videoId", videoId}}}}}};
    HttpRequest request;
    request.method = "POST";
    request.url = SocialSettings::endpoint(
        settings_.youtubeApiBase, QStringLiteral("/youtube/v3/playlistItems?part=snippet"));
    request.headers = {{"Authorization", "Bearer " + accessToken.toUtf8()},
                       {"Content-Type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse r = sendRequest(request, token);
    // The video is already up by the time it can join a playlist, so a refusal gets its own error,
    // playlistFailed, distinct from uploadFailed.
    if (r.transportFailed) throw SocialError::systemFailed(r.transportError);
    if (!r.isSuccess()) throw SocialError::playlistFailed(r.detail());
}

}  // namespace vantorel::social
