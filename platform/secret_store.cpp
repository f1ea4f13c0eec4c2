/*
 * Turns QtKeychain's asynchronous jobs into blocking calls, and keeps the same contract over a
 * plain hash. Each keychain call builds a job on its own stack, waits for it in runJob and maps
 * its error through statusOf. The in-memory store looks at its switches before it touches its
 * items.
 */
#include "platform/secret_store.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>

namespace vantorel::platform {

namespace {

SecretStore::Status statusOf(QKeychain::Error error) {
    switch (error) {
        case QKeychain::NoError:
            return SecretStore::Status::ok;
        case QKeychain::EntryNotFound:
            return SecretStore::Status::notFound;
        case QKeychain::NoBackendAvailable:
        case QKeychain::AccessDenied:
        case QKeychain::AccessDeniedByUser:
        case QKeychain::NotImplemented:
            return SecretStore::Status::unavailable;
        // Errors not named above, such as CouldNotDeleteEntry, end here.
        default:
            return SecretStore::Status::failed;
    }
}

// Runs a job to its end on a local event loop.
void runJob(QKeychain::Job& job) {
    // The job is a local of the caller, which still reads its error and data after the loop;
    // deleting itself would break both.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Clicks and keys wait, but timers and queued calls still run, so other code may run before
    // this returns.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : service_(std::move(service)) {}

KeychainSecretStore& KeychainSecretStore::shared() {
    static KeychainSecretStore store;
    return store;
}

SecretStore::ReadResult KeychainSecretStore::read(const QString& key) {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(key);
    runJob(job);
    ReadResult result;
    result.status = statusOf(job.error());
    // On any other status the data stays empty.
    if (result.status == Status::ok) result.data = job.binaryData();
    return result;
}

SecretStore::Status KeychainSecretStore::write(const QString& key, const QByteArray& data) {
    QKeychain::WritePasswordJob job(service_);
    job.setKey(key);
    job.setBinaryData(data);
    runJob(job);
    return statusOf(job.error());
}

SecretStore::Status KeychainSecretStore::remove(const QString& key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(key);
    runJob(job);
    const Status status = statusOf(job.error());
    return status == Status::notFound ? Status::ok : status;
}

SecretStore::ReadResult MemorySecretStore::read(const QString& key) {
    if (!available) return {Status::unavailable, {}};
    if (!items.contains(key)) return {Status::notFound, {}};
    return {Status::ok, items.value(key)};
}

SecretStore::Status MemorySecretStore::write(const QString& key, const QByteArray& data) {
    if (!available) return Status::unavailable;
    // Comes before the insert, so a failed write leaves the earlier value; reads and removals
    // ignore this switch.
    if (failWritesWith != Status::ok) return failWritesWith;
    items.insert(key, data);
    return Status::ok;
}

SecretStore::Status MemorySecretStore::remove(const QString& key) {
    if (!available) return Status::unavailable;
    items.remove(key);
    return Status::ok;
}

}  // namespace vantorel::platform
