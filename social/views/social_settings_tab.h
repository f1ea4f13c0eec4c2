#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vantorel::social {
class SocialAccountService;
}

namespace vantorel::social::views {

// The settings window's "Social" tab: connect, cancel and disconnect the
// YouTube channel and the Instagram account, and the public client
// identifiers the sign-ins use.
class SocialSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit SocialSettingsTab(SocialAccountService& accounts, QWidget* parent = nullptr);

    // One account's row of controls, for tests.
    struct Section {
        QLabel* icon = nullptr;
        QLabel* status = nullptr;
        QLabel* account = nullptr;
        QLabel* error = nullptr;
        QProgressBar* progress = nullptr;
        QPushButton* connect = nullptr;
        QPushButton* cancel = nullptr;
        QPushButton* disconnect = nullptr;
    };
    const Section& youtube() const { return youtube_; }
    const Section& instagram() const { return instagram_; }
    QLineEdit* googleClientIdField() const { return googleClientId_; }

    static QString cancelledText();

private:
    QWidget* buildSection(Section& section, const QString& name);
    void refresh();
    void saveIdentifiers();

    SocialAccountService& accounts_;
    Section youtube_;
    Section instagram_;
    QLineEdit* googleClientId_ = nullptr;
    QLineEdit* metaAppId_ = nullptr;
    QLineEdit* metaConfigId_ = nullptr;
};

}  // namespace vantorel::social::views
