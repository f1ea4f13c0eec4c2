#include "app/social_wiring.h"

#include "app/settings_view.h"
#include "app/url_router.h"
#include "social/clip_schedule_service.h"
#include "social/posting_notifications.h"
#include "social/reminder_scheduler.h"
#include "social/social_account_service.h"
#include "social/views/social_settings_tab.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace vantorel::app {

namespace {

void showConnectedAlert(const QString& title, const QString& message) {
    QTimer::singleShot(0, qApp, [title, message] {
        QWidget* window = QApplication::activeWindow();
        auto* box =
            new QMessageBox(QMessageBox::Information, title, message, QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        box->open();
    });
}

// The account service, started on first use (it reads the keyring), with its
// sign-in confirmations shown as alerts.
social::SocialAccountService& accounts() {
    auto& service = social::SocialAccountService::shared();
    static const bool alertsShown = [&service] {
        QObject::connect(&service, &social::SocialAccountService::connectedAlert, qApp,
                         &showConnectedAlert);
        return true;
    }();
    Q_UNUSED(alertsShown);
    return service;
}

}  // namespace

void installSocial(UrlRouter& router) {
    static bool installed = false;
    if (installed) return;
    installed = true;

    SettingsTab::registry().push_back({QStringLiteral("Social"), QStringLiteral("arrow.up.square"),
                                       [](SettingsViewModel&, QWidget* parent) -> QWidget* {
                                           return new social::views::SocialSettingsTab(accounts(),
                                                                                       parent);
                                       }});

    QObject::connect(&router, &UrlRouter::instagramRedirectReceived, &router,
                     [](const QUrl& url) { accounts().completeInstagramSignIn(url); });

    auto& reminders = social::ReminderScheduler::shared();
    QObject::connect(&reminders, &social::ReminderScheduler::fired, qApp,
                     [](const social::ReminderScheduler::Reminder& reminder) {
                         social::PostingNotifications().showReminder(reminder);
                     });
    social::ClipScheduleService(&reminders).restoreReminders();
}

}  // namespace vantorel::app
