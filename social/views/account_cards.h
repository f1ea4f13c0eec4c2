#pragma once

#include "social/posting_texts.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;

namespace vantorel::social {
class SocialAccountService;
}

namespace vantorel::social::views {

// A connected account as the posting screens show it: connected with its
// name, signing in, or not connected with the last sign-in error. The card
// follows the shared account service, so a sign-in started elsewhere shows
// here at once. `compact` is the export pane's form (no frame, no avatar and
// no Disconnect).
class AccountCard : public QFrame {
    Q_OBJECT
public:
    AccountCard(SocialPlatform platform, SocialAccountService& accounts, bool compact,
                QWidget* parent = nullptr);

    SocialPlatform platform() const { return platform_; }
    QPushButton* connectButton() const { return connect_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* disconnectButton() const { return disconnect_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* errorLabel() const { return error_; }

    static QString cancelledText();

private:
    void refresh();
    void loadAvatar(const QString& address);

    SocialPlatform platform_;
    SocialAccountService& accounts_;
    bool compact_;
    QLabel* icon_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* name_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* disconnect_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* note_ = nullptr;
    QPixmap avatar_;
    QString avatarAddress_;
    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace vantorel::social::views
