#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantorel::social::youtube_oauth {

// What Google's token endpoint granted.
struct TokenGrant {
    QString accessToken;                  // never empty
    std::optional<QString> refreshToken;  // absent when the answer had none
    qint64 expiresIn = 3600;
};

// The signed-in account's own channel.
struct Channel {
    QString id;
    QString title;
    QString thumbnailURL;
};

struct SanitizedAPIError {
    qint64 httpStatus = 0;
    QString reason;
    QString messageCategory;
    QString stage;
    bool operator==(const SanitizedAPIError&) const = default;
};

// Reads a token answer (status 0: not an HTTP answer). Throws
// SocialError::authFailed with the user's text.
TokenGrant decodeTokenResponse(const QByteArray& body, int status);
QString tokenErrorText(const std::optional<QString>& error,
                       const std::optional<QString>& description, int status);
// Reads the own-channel look-up. Throws SocialError::authFailed.
Channel parseChannelResponse(const QByteArray& body, int status);

SanitizedAPIError sanitizeAPIError(const QByteArray& body, int status, const QString& stage);
QString categoryForReason(const QString& reason, const std::optional<QString>& statusText,
                          const std::optional<QString>& domain);
// Trimmed text of 1-80 letters, marks, digits, "." and "_"; else nullopt.
std::optional<QString> sanitizedValue(const std::optional<QString>& text);

}  // namespace vantorel::social::youtube_oauth
