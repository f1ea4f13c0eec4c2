/*
 * Fetches a JSON feed from the address in the settings and turns the reply into one result for the
 * user. checkForUpdates starts the request, and its finished handler passes the body to evaluate,
 * which uses no network or object state. canCheck_ caches whether the address is usable and
 * checking_ marks a request in flight; a check is on offer when the first holds and the second
 * does not.
 */
#include "app/update_checker.h"

#include "core/json.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

namespace vantorel::app {

namespace {
QUrl feedUrl() {
    const QUrl url(
        QSettings().value(QString::fromLatin1(UpdateChecker::kFeedKey)).toString().trimmed(),
        QUrl::StrictMode);
    // Another scheme, such as file or ftp, counts as no address at all.
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return url;
}
}  // namespace

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {
    network_ = new QNetworkAccessManager(this);
    canCheck_ = !feedUrl().isEmpty();
}

bool UpdateChecker::canCheckForUpdates() const {
    return canCheck_ && !checking_;
}

void UpdateChecker::refresh() {
    // Compares the combined answer, so an address that changes during a running check is announced
    // when that check ends.
    const bool before = canCheckForUpdates();
    canCheck_ = !feedUrl().isEmpty();
    if (before != canCheckForUpdates()) emit canCheckForUpdatesChanged(canCheckForUpdates());
}

UpdateChecker::Result UpdateChecker::evaluate(const QByteArray& feed,
                                              const QString& currentVersion) {
    Result result;
    const auto object = core::json::parseObject(feed);
    const QString latest =
        object ? core::json::string(*object, QStringLiteral("version")) : QString();
    const QVersionNumber latestVersion = QVersionNumber::fromString(latest);
    // This also catches a feed that did not parse, so object holds a value wherever it is
    // dereferenced below.
    if (latestVersion.isNull()) {
        result.message = tr("Could not check for updates: the update feed gave no version.");
        return result;
    }
    result.latestVersion = latestVersion.toString();
    const QUrl url(core::json::string(*object, QStringLiteral("url")), QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https")) result.downloadUrl = url;
    // Compares number by number: 1.10.0 is newer than 1.9.0, though it sorts lower as text.
    if (QVersionNumber::compare(latestVersion, QVersionNumber::fromString(currentVersion)) > 0) {
        result.kind = Result::Kind::updateAvailable;
        result.message =
            tr("Vantorel %1 is available (you have %2).").arg(result.latestVersion, currentVersion);
    } else {
        result.kind = Result::Kind::upToDate;
        result.message =
            tr("You're up to date: Vantorel %1 is the newest version.").arg(currentVersion);
    }
    return result;
}

void UpdateChecker::checkForUpdates() {
    const QUrl url = feedUrl();
    if (url.isEmpty() || checking_) return;
    checking_ = true;
    emit canCheckForUpdatesChanged(false);
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Cleared before the signals, so a listener can start the next check at once.
        checking_ = false;
        Result result;
        if (reply->error() != QNetworkReply::NoError) {
            result.message = tr("Could not check for updates: %1").arg(reply->errorString());
        } else {
            result = evaluate(reply->readAll(), QCoreApplication::applicationVersion());
        }
        emit canCheckForUpdatesChanged(canCheckForUpdates());
        emit checkFinished(result);
    });
}

}  // namespace vantorel::app
