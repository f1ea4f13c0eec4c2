/*
 * Decides by scheme and host alone whether a base address is acceptable, and builds requests that
 * leave redirects to the caller.
 */
#include "platform/address_rules.h"

#include <QHostAddress>

namespace vantorel::platform {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    // Parses literal addresses only and looks up no names, so a host name other than localhost
    // gives a null address and false.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isTrustedBaseAddress(const QUrl& base) {
    if (!base.isValid() || base.host().isEmpty()) return false;
    const QString scheme = base.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopbackHost(base.host()));
}

QNetworkRequest requestFollowingNoRedirect(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

}  // namespace vantorel::platform
