#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// Which addresses may receive what the application sends over the network
// when someone on the way must not read or change it: a model it will run,
// a sign-in code, a token.
namespace vantorel::platform {

// "localhost" or a loopback address (127.0.0.0/8, ::1): this computer.
bool isLoopbackHost(const QString& host);

// A stored base address that may be used: https anywhere; plain http only to
// this computer, where nobody on the way can read or change what passes.
bool isTrustedBaseAddress(const QUrl& base);

// A request that carries a key, a token or the user's words to an address
// held to these rules. Qt is told to follow no redirect: by default it would
// send the same headers and body on to wherever the answer points, and the
// rule would hold only for the first hop. A 3xx comes back to the caller as
// the answer; one that must go on (a download) follows it itself, after
// checking the target.
QNetworkRequest requestFollowingNoRedirect(const QUrl& url);

}  // namespace vantorel::platform
