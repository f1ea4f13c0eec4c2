#pragma once

#include <QFuture>
#include <QUnhandledException>

#include <exception>

namespace vantorel::social {

// The result of a finished worker future; the worker's own exception (which
// Qt carries wrapped as QUnhandledException) is thrown as it was thrown.
template <typename T>
T futureResult(const QFuture<T>& future) {
    try {
        return future.result();
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception()) std::rethrow_exception(wrapped.exception());
        throw;
    }
}

}  // namespace vantorel::social
