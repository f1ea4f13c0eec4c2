#include "app/first_open_logger.h"

#include "platform/address_rules.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOperatingSystemVersion>
#include <QSettings>
#include <QSysInfo>
#include <QUuid>
#include <QVersionNumber>

#include <optional>

Q_LOGGING_CATEGORY(lcFirstOpen, "vantorel.app.firstopen")

namespace vantorel::app::FirstOpenLogger {

namespace {
// The service's publishable client key, kept as the setting's default.
const char* kDefaultAccessKey = "Qa7Wf3Ze1Xk9Tb5Nc2Yr8Um4Lp6_Hvs";
}  // namespace

QString appVersion() {
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("unknown") : v;
}

QString osVersion() {
    QVersionNumber v = QVersionNumber::fromString(QSysInfo::productVersion());
    if (v.isNull()) v = QVersionNumber::fromString(QSysInfo::kernelVersion());
    return QStringLiteral("%1.%2.%3")
        .arg(v.majorVersion() < 0 ? 0 : v.majorVersion())
        .arg(v.minorVersion() < 0 ? 0 : v.minorVersion())
        .arg(v.microVersion() < 0 ? 0 : v.microVersion());
}

bool isAllowedEndpoint(const QUrl& url) {
    return platform::isTrustedBaseAddress(url);
}

std::optional<Request> prepareIfNeeded() {
    QSettings s;
    if (s.value(QString::fromLatin1(kLoggedKey), false).toBool()) return std::nullopt;
    const QString endpoint = s.value(QString::fromLatin1(kEndpointKey)).toString().trimmed();
    if (endpoint.isEmpty()) return std::nullopt;        // not configured: nothing is attempted
    s.setValue(QString::fromLatin1(kLoggedKey), true);  // before sending: at most one attempt

    QString deviceId = s.value(QString::fromLatin1(kDeviceIdKey)).toString();
    if (deviceId.isEmpty()) {
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        s.setValue(QString::fromLatin1(kDeviceIdKey), deviceId);
    }
    s.sync();

    QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid() || !isAllowedEndpoint(url)) {
        qCWarning(lcFirstOpen) << "[FirstOpen] Refused endpoint"
                               << url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery |
                                                      QUrl::RemoveFragment)
                               << "(https only, plain http on this machine only)";
        return std::nullopt;  // a malformed or clear-text host sends nothing
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QString::fromLatin1(kPath));

    Request request;
    request.url = url;
    request.accessKey =
        s.value(QString::fromLatin1(kAccessKeyKey), QString::fromLatin1(kDefaultAccessKey))
            .toString()
            .toUtf8();
    request.body = QJsonObject{{QStringLiteral("device_uuid"), deviceId},
                               {QStringLiteral("app_version"), appVersion()},
                               {QStringLiteral("os_version"), osVersion()}};
    return request;
}

void logFirstOpenIfNeeded(QNetworkAccessManager* network) {
    const std::optional<Request> request = prepareIfNeeded();
    if (!request) return;
    // The key goes to the checked address only, never on to where an answer
    // redirects it: a redirect ends the attempt like any other answer.
    QNetworkRequest http = platform::requestFollowingNoRedirect(request->url);
    http.setTransferTimeout(60000);
    http.setRawHeader("apikey", request->accessKey);
    http.setRawHeader("Authorization", "Bearer " + request->accessKey);
    http.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply =
        network->post(http, QJsonDocument(request->body).toJson(QJsonDocument::Compact));
    // The answer is not used: no retry, no log (the key must never reach a log).
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

}  // namespace vantorel::app::FirstOpenLogger
