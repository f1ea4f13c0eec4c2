#pragma once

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

}  // namespace vantorel::platform
