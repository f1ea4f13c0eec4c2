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

UrlRouter::UrlRouter(QObject* parent)
    : QObject(parent), opener_([](const QUrl& url) { return platform::desktop::openUrl(url); }) {}

QStringList UrlRouter::videoExtensions() {
    return {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
            QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("webm")};
}

bool UrlRouter::isImportableVideoFile(const QUrl& url) {
    if (!url.isLocalFile()) return false;
    const QFileInfo info(url.toLocalFile());
    return info.isFile() && videoExtensions().contains(info.suffix().toLower());
}

QString UrlRouter::redactedForLog(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

std::optional<QString> UrlRouter::whyNotOpened(const QUrl& url) {
    if (!url.isLocalFile())
        return QStringLiteral(
                   "%1 is not a file on this computer. To import a web video, paste its "
                   "address on the import screen.")
            .arg(redactedForLog(url));
    const QFileInfo info(url.toLocalFile());
    const QString name = QDir::toNativeSeparators(info.absoluteFilePath());
    if (info.isDir())
        return QStringLiteral("%1 is a folder. Open the video files inside it instead.").arg(name);
    if (!info.exists()) return QStringLiteral("%1 could not be found.").arg(name);
    if (!info.isFile()) return QStringLiteral("%1 is not a regular file.").arg(name);
    if (!videoExtensions().contains(info.suffix().toLower()))
        return QStringLiteral("%1 is not a video file Vantorel can open (%2).")
            .arg(name, videoExtensions().join(QStringLiteral(", ")));
    return std::nullopt;
}

void UrlRouter::handleOpenedURLs(const QList<QUrl>& urls) {
    QStringList notOpened;
    for (const QUrl& url : urls) {
        if (url.scheme() != QLatin1String("vantorel")) {
            if (const auto reason = whyNotOpened(url)) {
                qCInfo(lcApp).noquote()
                    << "[Vantorel] Did not open" << redactedForLog(url) << "-" << *reason;
                notOpened << *reason;
            } else {
                core::NotificationCenter::shared().post(core::Notice::videoFileOpened,
                                                        {{QStringLiteral("url"), url}});
            }
            continue;
        }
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
    if (!notOpened.isEmpty())
        ui::AppErrorHandler::shared().showError(ui::AppError::generic(notOpenedText(notOpened)));
}

QString UrlRouter::notOpenedText(const QStringList& reasons) {
    constexpr int kListed = 5;  // what an alert shows whole on a small screen
    if (reasons.size() == 1) return QStringLiteral("This item was not opened: ") + reasons.front();
    if (reasons.size() <= kListed)
        return QStringLiteral("These items were not opened:\n") + reasons.join(QLatin1Char('\n'));
    return QStringLiteral("%1 items were not opened:\n").arg(reasons.size()) +
           reasons.mid(0, kListed).join(QLatin1Char('\n')) +
           QStringLiteral("\n…and %1 more.").arg(reasons.size() - kListed);
}

void UrlRouter::handleNotificationResponse(const QString& actionIdentifier,
                                           const QVariantMap& userInfo) {
    if (actionIdentifier == QLatin1String("OPEN_AND_POST")) {
        const QVariant clip = userInfo.value(QStringLiteral("clipId"));
        if (clip.typeId() == QMetaType::QString) {
            const QUuid id = QUuid::fromString(clip.toString());
            if (!id.isNull())
                core::NotificationCenter::shared().post(core::Notice::scheduledPostTriggered,
                                                        {{QStringLiteral("clipId"), id}});
        }
    }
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
