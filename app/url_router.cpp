/*
 * Turns opened URLs, notification responses and launch arguments into actions: notices on the
 * shared notification center, a signal, an alert or a log line. urlsFromArguments builds a list of
 * the kind handleOpenedURLs walks, and the items that walk leaves over become one alert through
 * notOpenedText. Web addresses lose their query in redactedForLog before they are logged or shown.
 * The router's one piece of state is the opener, which only handleNotificationResponse calls.
 */
#include "app/url_router.h"

#include "app/launch_options.h"
#include "core/logging.h"
#include "core/notification_center.h"
#include "platform/desktop.h"
#include "platform/notifier.h"
#include "ui/app_error.h"
#include "ui/app_error_handler.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace vantorel::app {

// opener_ is filled from the start, since calling an empty std::function throws.
UrlRouter::UrlRouter(QObject* parent)
    : QObject(parent), opener_([](const QUrl& url) { return platform::desktop::openUrl(url); }) {}

QString UrlRouter::redactedForLog(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

// Expects at least one item: an empty list would read "0 items were not opened", and
// handleOpenedURLs returns before that can happen.
QString UrlRouter::notOpenedText(const QList<QUrl>& items) {
    constexpr int kNamed = 5;  // what an alert shows whole on a small screen
    QStringList names;
    for (const QUrl& item : items.mid(0, kNamed))
        names << (item.isLocalFile() ? QFileInfo(item.toLocalFile()).fileName()
                                     : redactedForLog(item));
    QString list = names.join(QStringLiteral(", "));
    if (items.size() > kNamed) list += QStringLiteral(" and %1 more").arg(items.size() - kNamed);
    const QString count = items.size() == 1
                              ? QStringLiteral("1 item was not opened")
                              : QStringLiteral("%1 items were not opened").arg(items.size());
    // Both texts go in through one arg call, which replaces them in a single pass, so a "%1"
    // inside a file name stays as it is.
    return QStringLiteral("%1: %2 (Vantorel imports one file at a time).").arg(count, list);
}

void UrlRouter::handleOpenedURLs(const QList<QUrl>& urls) {
    QList<QUrl> notOpened;
    bool taken = false;
    for (const QUrl& url : urls) {
        if (url.scheme() != QLatin1String("vantorel")) {
            if (taken) {
                notOpened << url;
                continue;
            }
            // The import screen judges the item: a video or a sound file it
            // takes, anything else it refuses in its own words.
            taken = true;
            core::NotificationCenter::shared().post(core::Notice::videoFileOpened,
                                                    {{QStringLiteral("url"), url}});
            continue;
        }
        // The path must match whole: "/instagram/extra" falls through to the log line at the end.
        if (url.host() == QLatin1String("oauth") && url.path() == QLatin1String("/instagram")) {
            emit instagramRedirectReceived(url);
            continue;
        }
        if (url.host() == QLatin1String("oauth") && url.path() == QLatin1String("/youtube")) {
            qCInfo(lcApp) << "[Vantorel] Received OAuth callback path: /youtube";
            continue;
        }
        qCInfo(lcApp).noquote() << "[Vantorel] Unhandled vantorel URL:" << redactedForLog(url);
    }
    if (notOpened.isEmpty()) return;
    const QString text = notOpenedText(notOpened);
    qCInfo(lcApp).noquote() << "[Vantorel]" << text;
    ui::AppErrorHandler::shared().showError(ui::AppError::generic(text));
}

void UrlRouter::handleNotificationResponse(const QString& actionIdentifier,
                                           const QVariantMap& userInfo) {
    if (actionIdentifier == QLatin1String("OPEN_AND_POST")) {
        const QVariant clip = userInfo.value(QStringLiteral("clipId"));
        // QVariant would turn a number into text, so the type is checked before the conversion.
        if (clip.typeId() == QMetaType::QString) {
            const QUuid id = QUuid::fromString(clip.toString());
            if (!id.isNull())
                core::NotificationCenter::shared().post(core::Notice::scheduledPostTriggered,
                                                        {{QStringLiteral("clipId"), id}});
        }
    }
    // Looked at for any action, so one response can both post a clip and open a page.
    const QVariant video = userInfo.value(QStringLiteral("videoURL"));
    if (video.typeId() != QMetaType::QString) return;
    const QUrl url(video.toString(), QUrl::StrictMode);
    if (!url.isValid()) return;
    // Notification data comes from remote answers: only web pages and local files open.
    if (url.scheme() == QLatin1String("https") || url.isLocalFile()) {
        opener_(url);
    } else {
        qCInfo(lcApp).noquote() << "[Vantorel] Refused to open notification link:"
                                << redactedForLog(url);
    }
}

QList<QUrl> UrlRouter::urlsFromArguments(const QStringList& arguments,
                                         const QString& workingDirectory) {
    QList<QUrl> urls;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // An empty name would resolve to the working directory itself.
        if (arg.isEmpty()) continue;
        if (!optionsEnded) {
            if (arg == LaunchOptions::kEndOfOptions) {
                optionsEnded = true;
                continue;
            }
            if (arg == LaunchOptions::kAuditVideo) {
                ++i;  // its value is a fixture path, not an opened file
                continue;
            }
            if (LaunchOptions::isFlag(arg)) continue;
        }
        const QUrl asUrl(arg, QUrl::StrictMode);
        // "talk.mp4" parses as a URL without a scheme and goes on as a path; a one-letter scheme,
        // as in "C:/a.mp4", reads as a drive letter and does too.
        if (asUrl.isValid() && asUrl.scheme().size() > 1) {
            urls << asUrl;
            continue;
        }
        urls << QUrl::fromLocalFile(QDir(workingDirectory).absoluteFilePath(arg));
    }
    return urls;
}

bool notificationsAuthorized() {
    return platform::Notifier::shared().isAvailable();
}

}  // namespace vantorel::app
