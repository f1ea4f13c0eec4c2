/*
 * Builds the text a user reads when connecting, posting or exporting fails. The constructor turns
 * a kind and a detail into the full message through describe and keeps both, so signInText can
 * later show the detail without its prefix. fileFailed makes the same error type from a Qt file's
 * state.
 */
#include "social/social_error.h"

#include <QFileInfo>

namespace vantorel::social {

namespace {

// The detail as the end of a sentence: a full stop is added only when the
// detail does not already end with one (or with ! or ?).
QString endedSentence(const QString& detail) {
    // "Quota exceeded" becomes "Quota exceeded." while "Try later!" stays. Trimming comes first,
    // so a trailing space or newline can't hide the final mark.
    const QString said = detail.trimmed();
    const bool ended = said.endsWith(QLatin1Char('.')) || said.endsWith(QLatin1Char('!')) ||
                       said.endsWith(QLatin1Char('?'));
    return ended ? said : said + QLatin1Char('.');
}

}  // namespace

// The base class is built before kind_ and detail_ exist, so describe takes both as arguments.
SocialError::SocialError(Kind kind, const QString& detail)
    : core::Error(describe(kind, detail)), kind_(kind), detail_(detail) {}

// Kinds with a following sentence, or one ending in the detail, pass it through endedSentence; the
// simple prefixes append it unchanged. notConnected and thumbnailForbidden ignore the detail.
QString SocialError::describe(Kind kind, const QString& detail) {
    switch (kind) {
        case Kind::missingCredentials:
            return QStringLiteral("Missing credentials: ") + detail;
        case Kind::authFailed:
            return QStringLiteral("Auth failed: ") + detail;
        case Kind::uploadFailed:
            return QStringLiteral("Upload failed: ") + detail;
        case Kind::exportFailed:
            return QStringLiteral("Export failed: ") + detail;
        case Kind::thumbnailFailed:
            return QStringLiteral("Custom thumbnail failed: ") + endedSentence(detail) +
                   QStringLiteral(
                       " The video still posted with YouTube\u2019s auto-generated thumbnail.");
        case Kind::playlistFailed:
            return QStringLiteral("Couldn\u2019t add the video to the playlist: ") +
                   endedSentence(detail) + QStringLiteral(" The video still posted successfully.");
        case Kind::playlistsLoadFailed:
            return QStringLiteral("Couldn\u2019t load your YouTube playlists: ") +
                   endedSentence(detail);
        case Kind::notConnected:
            return QStringLiteral("Not connected to YouTube. Click Connect in the Social tab.");
        case Kind::scheduleRefused:
        case Kind::systemFailed:
            // Here the detail is the whole message, so whoever creates the error must pass a
            // finished sentence.
            return detail;
        case Kind::thumbnailForbidden:
            return QStringLiteral(
                "Custom thumbnail was rejected. Your YouTube channel likely isn\u2019t "
                "phone-verified "
                "for custom thumbnails yet. The video still posted with YouTube\u2019s "
                "auto-generated "
                "thumbnail.");
    }
    return detail;
}

// Call it before closing the file, because a closed one is reported as never opened. The message
// names clip.mp4, not its folder. Both values go into a single arg call, so a file name containing
// %2 is not taken for a placeholder.
SocialError SocialError::fileFailed(const QFileDevice& file) {
    const QString reason = file.errorString().trimmed();
    // An open file failed while it was read; any other never opened.
    return systemFailed(
        QStringLiteral("The file \u201C%1\u201D couldn\u2019t be %2")
            .arg(QFileInfo(file.fileName()).fileName(),
                 file.isOpen() ? QStringLiteral("read") : QStringLiteral("opened")) +
        (reason.isEmpty() ? QStringLiteral(".")
                          : QStringLiteral(": ") + reason + QLatin1Char('.')));
}

// "Sign-in was cancelled." is shown as it stands, without "Auth failed: " in front; other kinds
// keep their full message.
QString SocialError::signInText() const {
    return kind_ == Kind::authFailed ? detail_ : userMessage();
}

}  // namespace vantorel::social
