#pragma once

#include "social/export_social_pane_model.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class QVBoxLayout;

namespace vantorel::social::views {

class AccountCard;
class CalendarWeekView;
class ExportSocialPlatformChooser;
class ExportSlidingSwitch;

// The export sheet's posting pane: the platform tiles, the account, the post
// copy with one title per clip, the shared settings, the schedule and the
// Post and Schedule buttons; a progress view while the clips post.
class ExportSocialPane : public QWidget {
    Q_OBJECT
public:
    ExportSocialPane(ExportSocialPaneInput input, SocialServices services,
                     QWidget* parent = nullptr);
    ~ExportSocialPane() override;

    ExportSocialPaneModel& model() const { return *model_; }
    // Closes the whole sheet ("Cancel", "Done").
    std::function<void()> onDismiss;
    // Asks for a thumbnail file (tests answer it).
    std::function<QString(QWidget*)> thumbnailChooser;

    // ---- Controls, for tests ---------------------------------------------------
    ExportSocialPlatformChooser* platformChooser() const { return chooser_; }
    AccountCard* accountCard() const;
    std::vector<QLineEdit*> titleFields() const { return titleFields_; }
    QLabel* textMessage() const { return textMessage_; }
    QPushButton* postButton() const { return post_; }
    QPushButton* scheduleButton() const { return schedule_; }
    QPushButton* cancelButton() const { return cancel_; }
    QDateTimeEdit* dateTimePicker() const { return dateTime_; }
    CalendarWeekView* calendar() const { return calendar_; }
    QLabel* footer() const { return footer_; }
    QLabel* scheduleMessage() const { return scheduleMessage_; }
    QLabel* progressLine() const { return progressLine_; }
    QMessageBox* openDialog() const { return dialog_; }
    bool isShowingProgress() const;

    void askToPost();
    void scheduleAll();

private:
    void rebuildForm();
    void sync();
    void showResult(const QString& name, const QString& title, const QString& message,
                    bool withLink, bool closesSheet);

    ExportSocialPaneModel* model_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* editing_ = nullptr;
    QWidget* progressPage_ = nullptr;
    ExportSocialPlatformChooser* chooser_ = nullptr;
    QWidget* form_ = nullptr;
    QVBoxLayout* formLayout_ = nullptr;
    SocialPlatform builtFor_ = SocialPlatform::youtube;
    bool built_ = false;
    bool syncing_ = false;
    std::vector<QLineEdit*> titleFields_;
    QLabel* textMessage_ = nullptr;
    QComboBox* playlist_ = nullptr;
    QLabel* thumbnailName_ = nullptr;
    QSlider* cover_ = nullptr;
    QLabel* coverText_ = nullptr;
    CalendarWeekView* calendar_ = nullptr;
    QDateTimeEdit* dateTime_ = nullptr;
    QLabel* bestTime_ = nullptr;
    QLabel* footer_ = nullptr;
    QLabel* scheduleMessage_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* schedule_ = nullptr;
    QPushButton* post_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressTitle_ = nullptr;
    QLabel* progressLine_ = nullptr;
    QPointer<QMessageBox> dialog_;
};

// The export sheet's settings page with the Local / Social switch above it:
// Local shows `localPage`, Social a fresh posting pane made by `makePane`.
class ExportDestinationPages : public QWidget {
    Q_OBJECT
public:
    ExportDestinationPages(QWidget* localPage, std::function<ExportSocialPane*(QWidget*)> makePane,
                           QWidget* parent = nullptr);
    ExportSlidingSwitch* destinationSwitch() const { return switch_; }
    ExportSocialPane* socialPane() const { return pane_; }

private:
    ExportSlidingSwitch* switch_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* local_ = nullptr;
    QPointer<ExportSocialPane> pane_;
    std::function<ExportSocialPane*(QWidget*)> makePane_;
};

}  // namespace vantorel::social::views
