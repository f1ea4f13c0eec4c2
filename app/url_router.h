#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace vantorel::app {

// Receives what the desktop hands the application: files and "vantorel" URLs
// (command line, file manager, a second launch) and the user's responses to
// notifications.
class UrlRouter : public QObject {
    Q_OBJECT
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit UrlRouter(QObject* parent = nullptr);

    // Replaces the default opener (the desktop's URL handler); for tests.
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

    // Each URL goes through the first matching rule: anything that is not a
    // "vantorel" URL (a file, a web address) is an item to import: the first
    // of the list is posted as "videoFileOpened" for the root view, whose
    // import screen judges it, and the others are named in one alert, since
    // the import screen takes one source at a time;
    // "vantorel://oauth/instagram" goes to the social sign-in;
    // "vantorel://oauth/youtube" is logged; other vantorel URLs are logged
    // without their query or fragment.
    void handleOpenedURLs(const QList<QUrl>& urls);
    // The alert's sentence naming the items not opened (a file by its name,
    // an address without its query); the first few are named, then how many more.
    static QString notOpenedText(const QList<QUrl>& items);

    // "OPEN_AND_POST" with a clip UUID posts "scheduledPostTriggered"; a
    // "videoURL" is opened when it is https or a local file.
    void handleNotificationResponse(const QString& actionIdentifier, const QVariantMap& userInfo);

    // The files and URLs among launch arguments; relative paths are resolved
    // against `workingDirectory`. The "-uitest-" flags (and the audit video's
    // value) are skipped; any other argument is an item, including one that
    // starts with "-"; after "--" every argument is an item.
    static QList<QUrl> urlsFromArguments(const QStringList& arguments,
                                         const QString& workingDirectory);
    // Scheme, host and path only: never a query or fragment (they may carry codes).
    static QString redactedForLog(const QUrl& url);

signals:
    // A sign-in redirect for the social accounts, to be checked (state, PKCE)
    // by the social sign-in before any use.
    void instagramRedirectReceived(const QUrl& url);

private:
    UrlOpener opener_;
};

// Whether notifications can be shown (a notification service answers).
bool notificationsAuthorized();

}  // namespace vantorel::app
