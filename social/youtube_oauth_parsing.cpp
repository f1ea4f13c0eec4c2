#include "social/youtube_oauth_parsing.h"

#include "social/social_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantorel::social::youtube_oauth {

namespace {

// A typed reader over one object: a listed key may be absent or null, but a
// present key of another type makes the body undecodable.
struct TypeMismatch {};

std::optional<QString> optString(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) throw TypeMismatch{};
    return v.toString();
}

std::optional<qint64> optInteger(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isDouble()) throw TypeMismatch{};
    const double d = v.toDouble();
    if (d != double(qint64(d))) throw TypeMismatch{};
    return qint64(d);
}

std::optional<QJsonObject> optObject(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isObject()) throw TypeMismatch{};
    return v.toObject();
}

std::optional<QJsonArray> optArray(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isArray()) throw TypeMismatch{};
    return v.toArray();
}

std::optional<QJsonObject> parse(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

bool isSuccessOrNone(int status) {
    return status == 0 || (status >= 200 && status < 300);
}

}  // namespace

QString tokenErrorText(const std::optional<QString>& error,
                       const std::optional<QString>& description, int status) {
    if (error == QLatin1String("invalid_client") || error == QLatin1String("unauthorized_client"))
        return QStringLiteral(
            "Google OAuth PKCE is not accepted by this client. In Google Cloud Console, use a "
            "Desktop public client with Authorization Code + PKCE and do not embed a client "
            "secret in the app. See GOOGLE_OAUTH_SETUP.md.");
    if (description && !description->isEmpty()) return *description;
    if (error && !error->isEmpty()) return *error;
    return QStringLiteral(
               "Token endpoint returned HTTP %1. Configure a native public OAuth client "
               "for Authorization Code + PKCE before release. See GOOGLE_OAUTH_SETUP.md.")
        .arg(status);
}

TokenGrant decodeTokenResponse(const QByteArray& body, int status) {
    const auto incomplete = [](const QString& path) {
        return SocialError::authFailed(QStringLiteral("Token response was incomplete (missing ") +
                                       path + QStringLiteral(")."));
    };
    const auto o = parse(body);
    if (!o) throw incomplete(QStringLiteral("token_response"));
    std::optional<QString> access, refresh, error, description;
    std::optional<qint64> expires;
    try {
        access = optString(*o, "access_token");
        refresh = optString(*o, "refresh_token");
        expires = optInteger(*o, "expires_in");
        error = optString(*o, "error");
        description = optString(*o, "error_description");
    } catch (const TypeMismatch&) {
        throw incomplete(QStringLiteral("token_response"));
    }
    if (error && !error->isEmpty())
        throw SocialError::authFailed(tokenErrorText(error, description, status));
    if (!access || access->isEmpty()) throw incomplete(QStringLiteral("access_token"));
    if (!isSuccessOrNone(status))
        throw SocialError::authFailed(tokenErrorText(std::nullopt, std::nullopt, status));
    return {*access, refresh, expires.value_or(3600)};
}

std::optional<QString> sanitizedValue(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    const QList<uint> scalars = trimmed.toUcs4();
    if (scalars.isEmpty() || scalars.size() > 80) return std::nullopt;
    for (const uint c : scalars) {
        const QChar::Category cat = QChar::category(char32_t(c));
        const bool letterMarkNumber = cat >= QChar::Mark_NonSpacing && cat <= QChar::Number_Other;
        const bool letter = cat >= QChar::Letter_Uppercase && cat <= QChar::Letter_Other;
        if (!letterMarkNumber && !letter && c != '.' && c != '_') return std::nullopt;
    }
    return trimmed;
}

QString categoryForReason(const QString& reason, const std::optional<QString>& statusText,
                          const std::optional<QString>& domain) {
    static const QList<QPair<QStringList, QString>> table = {
        {{"accessNotConfigured", "SERVICE_DISABLED"}, "api_not_enabled"},
        {{"insufficientPermissions", "ACCESS_TOKEN_SCOPE_INSUFFICIENT"}, "insufficient_scope"},
        {{"quotaExceeded", "dailyLimitExceeded", "rateLimitExceeded", "userRateLimitExceeded"},
         "quota"},
        {{"youtubeSignupRequired"}, "youtube_signup_required"},
        {{"forbidden", "channelForbidden"}, "forbidden"},
    };
    for (const auto& [reasons, category] : table)
        if (reasons.contains(reason)) return category;
    if (statusText && !statusText->isEmpty()) return *statusText;
    if (domain && !domain->isEmpty()) return *domain;
    return QStringLiteral("unknown");
}

SanitizedAPIError sanitizeAPIError(const QByteArray& body, int status, const QString& stage) {
    QString reason = QStringLiteral("unknown");
    std::optional<QString> statusText, domain;
    try {
        const auto o = parse(body);
        const auto error = o ? optObject(*o, "error") : std::nullopt;
        if (error) {
            const QJsonArray errors = optArray(*error, "errors").value_or(QJsonArray());
            const QJsonArray details = optArray(*error, "details").value_or(QJsonArray());
            std::optional<QString> found, foundDomain;
            for (const QJsonArray& list : {errors, details}) {
                for (const QJsonValue& item : list) {
                    if (!item.isObject()) throw TypeMismatch{};
                    if (!found) found = sanitizedValue(optString(item.toObject(), "reason"));
                    if (!foundDomain)
                        foundDomain = sanitizedValue(optString(item.toObject(), "domain"));
                }
            }
            if (found) reason = *found;
            domain = foundDomain;
            statusText = sanitizedValue(optString(*error, "status"));
        }
    } catch (const TypeMismatch&) {
        reason = QStringLiteral("unknown");
        statusText.reset();
        domain.reset();
    }
    return {status, reason, categoryForReason(reason, statusText, domain), stage};
}

Channel parseChannelResponse(const QByteArray& body, int status) {
    if (!isSuccessOrNone(status)) {
        const SanitizedAPIError e = sanitizeAPIError(body, status, QStringLiteral("channelFetch"));
        if (e.reason == QLatin1String("youtubeSignupRequired") ||
            e.messageCategory == QLatin1String("youtube_signup_required"))
            throw SocialError::authFailed(
                QStringLiteral("This Google account doesn\u2019t have a YouTube channel yet."));
        if (e.httpStatus == 401)
            throw SocialError::authFailed(
                QStringLiteral("YouTube sign-in expired. Connect YouTube again."));
        throw SocialError::authFailed(QStringLiteral(
            "YouTube connection needs additional Google Cloud configuration. See the developer "
            "diagnostic."));
    }
    const auto incomplete = SocialError::authFailed(
        QStringLiteral("YouTube channel response was incomplete (missing channel_response)."));
    const auto o = parse(body);
    if (!o) throw incomplete;
    try {
        const QJsonArray items = optArray(*o, "items").value_or(QJsonArray());
        const auto noChannel = SocialError::authFailed(
            QStringLiteral("No YouTube channel found on this Google account."));
        if (items.isEmpty()) throw noChannel;
        if (!items.first().isObject()) throw TypeMismatch{};
        const QJsonObject first = items.first().toObject();
        const auto id = optString(first, "id");
        if (!id || id->isEmpty()) throw noChannel;
        Channel channel;
        channel.id = *id;
        const auto snippet = optObject(first, "snippet");
        const QString title =
            snippet ? optString(*snippet, "title").value_or(QString()).trimmed() : QString();
        channel.title = title.isEmpty() ? QStringLiteral("YouTube channel") : title;
        if (snippet)
            if (const auto thumbs = optObject(*snippet, "thumbnails"))
                if (const auto def = optObject(*thumbs, "default"))
                    channel.thumbnailURL = optString(*def, "url").value_or(QString());
        return channel;
    } catch (const TypeMismatch&) {
        throw incomplete;
    }
}

}  // namespace vantorel::social::youtube_oauth
