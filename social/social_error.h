#pragma once

#include "core/error.h"

#include <QFileDevice>
#include <QString>

namespace vantorel::social {

// Every failure of the social accounts and posting that reaches the user. The
// user message is the full description; the sign-ins show only the detail of
// an authFailed error (see signInText).
class SocialError : public core::Error {
public:
    enum class Kind {
        missingCredentials,
        authFailed,
        uploadFailed,
        exportFailed,
        thumbnailFailed,
        playlistFailed,
        // The channel's playlists could not be listed (nothing was posted).
        playlistsLoadFailed,
        notConnected,
        thumbnailForbidden,
        // A schedule that cannot be kept (a time already past); the detail is the text.
        scheduleRefused,
        // The network or a file failed; the detail is that failure's own
        // description, shown as it is (our words for the network's failures:
        // Qt's name the address, which can carry tokens).
        systemFailed,
    };

    SocialError(Kind kind, const QString& detail = {});

    static SocialError authFailed(const QString& detail) { return {Kind::authFailed, detail}; }
    static SocialError uploadFailed(const QString& detail) { return {Kind::uploadFailed, detail}; }
    static SocialError exportFailed(const QString& detail) { return {Kind::exportFailed, detail}; }
    static SocialError thumbnailFailed(const QString& detail) {
        return {Kind::thumbnailFailed, detail};
    }
    static SocialError playlistFailed(const QString& detail) {
        return {Kind::playlistFailed, detail};
    }
    static SocialError playlistsLoadFailed(const QString& detail) {
        return {Kind::playlistsLoadFailed, detail};
    }
    static SocialError systemFailed(const QString& description) {
        return {Kind::systemFailed, description};
    }
    // A file that could not be opened or read: its name and the system's
    // reason, as `file` holds them after the failure.
    static SocialError fileFailed(const QFileDevice& file);

    Kind kind() const { return kind_; }
    const QString& detail() const { return detail_; }

    // The text a screen shows for this error.
    static QString describe(Kind kind, const QString& detail);
    // What a sign-in shows: the detail alone for authFailed, else the description.
    QString signInText() const;

private:
    Kind kind_;
    QString detail_;
};

}  // namespace vantorel::social
