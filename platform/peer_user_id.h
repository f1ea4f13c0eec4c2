#pragma once

#include <QtGlobal>

#include <optional>

namespace vantorel::platform {

// The user id of the process at the other end of a connected local socket
// (its descriptor, as QLocalSocket::socketDescriptor gives it), as the kernel
// recorded it; none when it cannot be read.
std::optional<uint> peerUserId(qintptr socketDescriptor);

}  // namespace vantorel::platform
