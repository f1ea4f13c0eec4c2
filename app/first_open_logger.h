#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace vantorel::app {

// The one-time anonymous first-open record: a random device id, the
// application version and the system version, sent once per installation to
// the configured endpoint. With no endpoint configured (the default) nothing
// is sent and nothing is recorded.
//
// Settings: "firstOpen/endpoint" (base URL of the service; empty by default)
// and "firstOpen/accessKey" (the service's publishable key).
namespace FirstOpenLogger {

inline constexpr const char* kLoggedKey = "hasLoggedFirstOpen";
inline constexpr const char* kDeviceIdKey = "vantorel_anon_device_id";
inline constexpr const char* kEndpointKey = "firstOpen/endpoint";
inline constexpr const char* kAccessKeyKey = "firstOpen/accessKey";
inline constexpr const char* kPath = "/rest/v1/app_first_opens";

struct Request {
    QUrl url;
    QByteArray accessKey;
    QJsonObject body;
};

// Decides and prepares: nothing when already logged or no endpoint is set;
// otherwise sets the flag first, then reuses or makes the device id.
std::optional<Request> prepareIfNeeded();
// Runs prepareIfNeeded and sends the record without waiting for it.
void logFirstOpenIfNeeded(QNetworkAccessManager* network);
// True for https endpoints, and for plain http only on this machine
// (localhost, 127.0.0.0/8, ::1): the record carries a key, never in clear
// text. The same rule as every stored address that receives a key or token.
bool isAllowedEndpoint(const QUrl& url);
// "major.minor.patch" of the running system.
QString osVersion();
QString appVersion();

}  // namespace FirstOpenLogger

}  // namespace vantorel::app
