#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

class QNetworkAccessManager;

namespace vantorel::app {

// The software-update check. The feed address is the setting "updates/feedURL"
// (empty by default, so no check can start and the menu item is disabled).
// The feed is JSON: {"version": "1.2.0", "url": "https://…"}.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFeedKey = "updates/feedURL";

    struct Result {
        enum class Kind { updateAvailable, upToDate, failed };
        Kind kind = Kind::failed;
        QString latestVersion;
        QUrl downloadUrl;  // https only; empty otherwise
        QString message;   // text for the user
    };

    explicit UpdateChecker(QObject* parent = nullptr);

    bool canCheckForUpdates() const;
    // Re-reads the setting and announces a change of canCheckForUpdates.
    void refresh();
    void checkForUpdates();
    // Compares the feed's answer with the running version.
    static Result evaluate(const QByteArray& feed, const QString& currentVersion);

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const vantorel::app::UpdateChecker::Result& result);

private:
    QNetworkAccessManager* network_ = nullptr;
    bool canCheck_ = false;
    bool checking_ = false;
};

}  // namespace vantorel::app
