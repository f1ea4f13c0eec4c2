#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace vantorel::platform {

// Secrets (sign-in tokens) kept outside our own files: the desktop's secret
// service. Calls block until the service answers; call them where waiting is
// fine. Nothing is ever written in the clear when the service is missing.
class SecretStore {
public:
    enum class Status {
        ok,
        notFound,     // nothing stored under the key
        unavailable,  // no secret service answers (or it refused access)
        failed,       // the service answered with another error
    };
    struct ReadResult {
        Status status = Status::notFound;
        QByteArray data;
    };

    virtual ~SecretStore() = default;
    virtual ReadResult read(const QString& key) = 0;
    // Replaces what is stored under the key; on failure the earlier value stays.
    virtual Status write(const QString& key, const QByteArray& data) = 0;
    // Removing a missing item counts as ok.
    virtual Status remove(const QString& key) = 0;
};

// The desktop's Secret Service (GNOME Keyring, KWallet) through QtKeychain,
// under one service name. The insecure plain-text fallback stays off.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Vantorel"));

    ReadResult read(const QString& key) override;
    Status write(const QString& key, const QByteArray& data) override;
    Status remove(const QString& key) override;

    // The process-wide store.
    static KeychainSecretStore& shared();

private:
    QString service_;
};

// An in-memory store for tests; a write can be made to fail.
class MemorySecretStore : public SecretStore {
public:
    ReadResult read(const QString& key) override;
    Status write(const QString& key, const QByteArray& data) override;
    Status remove(const QString& key) override;

    QHash<QString, QByteArray> items;
    Status failWritesWith = Status::ok;  // anything but ok makes writes fail
    bool available = true;
};

}  // namespace vantorel::platform
