#pragma once

#include "core/cancellation.h"
#include "social/http_client.h"
#include "social/oauth.h"
#include "social/social_settings.h"
#include "social/youtube_oauth_parsing.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::social {

// Google sign-in requests and the YouTube Data API: resumable upload (with
// its resume state kept in a private file), thumbnails and playlists. Calls
// block until answered; run them off the main thread.
class YouTubeAPIService {
public:
    enum class PrivacyStatus { publicVideo, unlisted, privateVideo };
    static QString privacyRaw(PrivacyStatus status);

    struct UploadMetadata {
        QString title;
        QString description;
        QStringList tags;
        PrivacyStatus privacyStatus = PrivacyStatus::unlisted;
        QString categoryId = QStringLiteral("22");
        bool madeForKids = false;
    };
    struct Playlist {
        QString id;
        QString title;
        bool operator==(const Playlist&) const = default;
    };
    // What the resume file keeps of an unfinished upload.
    struct ResumeState {
        QString uploadURI;
        QString filePath;
        qint64 totalBytes = 0;
        qint64 bytesUploaded = 0;
        QDateTime initiatedAt;
        // SHA-256 of the file's bytes (hex): a file rendered again under the
        // same name resumes only when its bytes are the same. Empty in state
        // written before it was kept.
        QString contentSHA256;
    };
    static constexpr qint64 kChunkSize = 8388608;

    explicit YouTubeAPIService(SocialSettings settings = SocialSettings::current(),
                               QString resumeStatePath = defaultResumeStatePath());

    void setSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }

    // --- sign-in ---
    QUrl authorizationURL(const QString& redirectURI, const QString& challenge,
                          const QString& state) const;
    youtube_oauth::TokenGrant exchangeCode(const QString& code, const QString& verifier,
                                           const QString& redirectURI,
                                           const core::CancellationToken& token) const;
    youtube_oauth::TokenGrant refreshToken(const QString& refreshToken,
                                           const core::CancellationToken& token) const;
    youtube_oauth::Channel fetchOwnChannel(const QString& accessToken,
                                           const core::CancellationToken& token) const;

    // --- upload ---
    // Uploads the file and returns the new video's id. A remembered session
    // for the same file (path, size and bytes) is resumed; after a failure the
    // session stays remembered for the next try.
    QString uploadVideo(const QString& filePath, const UploadMetadata& metadata,
                        const QString& accessToken, const std::function<void(double)>& progress,
                        const core::CancellationToken& token) const;
    void setThumbnail(const QString& videoId, const QByteArray& image, const QString& mediaType,
                      const QString& accessToken, const core::CancellationToken& token) const;
    std::vector<Playlist> fetchPlaylists(const QString& accessToken,
                                         const core::CancellationToken& token) const;
    void addToPlaylist(const QString& videoId, const QString& playlistId,
                       const QString& accessToken, const core::CancellationToken& token) const;

    // "bytes=0-999" → 999; nullopt when unreadable.
    static std::optional<qint64> parseRangeHeader(const QByteArray& value);

    std::optional<ResumeState> loadResumeState() const;
    void saveResumeState(const ResumeState& state) const;
    void deleteResumeState() const;
    static QString defaultResumeStatePath();
    // SHA-256 of the file's bytes in hex; empty when it cannot be read.
    static QByteArray fileDigest(const QString& filePath, const core::CancellationToken& token);

private:
    // Outcome of sending from an offset: the video id once the server has the
    // whole file.
    QString uploadChunks(const QString& filePath, const QString& uploadURI, qint64 offset,
                         qint64 total, const std::function<void(double)>& progress,
                         const core::CancellationToken& token) const;
    // Bytes the server holds; the id too when it says the upload is complete.
    qint64 queryUploadedBytes(const QString& uploadURI, qint64 total, QString* videoId,
                              const core::CancellationToken& token) const;
    // Writes the server's byte count into the remembered session, when the
    // file still holds this session.
    void recordUploaded(const QString& uploadURI, qint64 bytes) const;
    // Whether a stored session address is on the upload host of these settings.
    bool isUploadHostAddress(const QString& address) const;
    QString startResumableSession(const QString& filePath, qint64 total,
                                  const UploadMetadata& metadata, const QString& accessToken,
                                  const core::CancellationToken& token) const;
    youtube_oauth::TokenGrant postToken(const QueryItems& fields,
                                        const core::CancellationToken& token) const;

    SocialSettings settings_;
    QString resumeStatePath_;
    Sleeper sleep_ = interruptibleSleep;
};

}  // namespace vantorel::social
