/*
 * Reads the other end's user id from a connected local socket, through SO_PEERCRED on Linux and
 * getpeereid elsewhere; a failed call gives nullopt.
 */
#include "platform/peer_user_id.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace vantorel::platform {

std::optional<uint> peerUserId(qintptr socketDescriptor) {
    if (socketDescriptor < 0) return std::nullopt;
#if defined(Q_OS_LINUX)
    struct ucred credentials {};
    // Passed in as the buffer's size and overwritten with the bytes filled in, hence the second
    // check.
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return static_cast<uint>(credentials.uid);
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(static_cast<int>(socketDescriptor), &uid, &gid) != 0) return std::nullopt;
    return static_cast<uint>(uid);
#endif
}

}  // namespace vantorel::platform
