/*
 * Plugs the social features into the editor, export sheet, settings window and URL router by
 * filling their hooks with factories and connecting signals. The screens are built later, when a
 * hook is called, and those that need accounts go through one accessor that starts the shared
 * service and attaches its alerts. Static flags make both install functions one-time, and the full
 * install runs the screen install first. Scheduled reminders are restored last, once their handler
 * is connected.
 */
#include "app/social_wiring.h"

#include "app/deleted_clip_wiring.h"
#include "app/settings_view.h"
#include "app/url_router.h"
#include "editor/views/clip_editor_window.h"
#include "export/views/export_sheet.h"
#include "social/clip_schedule_service.h"
#include "social/deleted_clip_posts.h"
#include "social/posting_notifications.h"
#include "social/reminder_scheduler.h"
#include "social/social_account_service.h"
#include "social/views/export_social_pane.h"
#include "social/views/social_settings_tab.h"
#include "social/views/social_tab_view.h"
#include "social/views/social_widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace vantorel::app {

namespace {

// Waits for the next event loop pass, so the code that emitted the signal returns first and the
// active window is looked up when the box is about to appear.
void showConnectedAlert(const QString& title, const QString& message) {
    QTimer::singleShot(0, qApp, [title, message] {
        QWidget* window = QApplication::activeWindow();
        QMessageBox* box = social::views::makeConnectedAlert(title, message, window);
        // Window modality needs a parent window to block; with no active window the box blocks the
        // whole application instead.
        box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        box->open();
    });
}

// The account service, started on first use (it reads the keyring), with its
// sign-in confirmations shown as alerts.
social::SocialAccountService& accounts() {
    auto& service = social::SocialAccountService::shared();
    // A static initializer runs once, so repeated calls to accounts() never connect the alert
    // twice and one sign-in shows one box.
    static const bool alertsShown = [&service] {
        QObject::connect(&service, &social::SocialAccountService::connectedAlert, qApp,
                         &showConnectedAlert);
        return true;
    }();
    Q_UNUSED(alertsShown);
    return service;
}

}  // namespace

void installSocialScreens() {
    static bool installed = false;
    if (installed) return;
    installed = true;

    // The editor's Social tab; every other tab goes to whoever filled the hook before.
    auto& extensions = editor::ClipEditorExtensions::shared();
    // Copied before the hook is overwritten; the new lambda calls this copy, as calling the hook
    // itself would recurse.
    auto previous = extensions.makePanel;
    extensions.makePanel = [previous](editor::EditorTab tab, editor::ClipEditorViewModel& model,
                                      QWidget* parent) -> QWidget* {
        if (tab == editor::EditorTab::social) {
            // Called for its effect: the service is started and its alerts connected before the
            // tab exists.
            accounts();
            return new social::views::SocialTabView(model, social::SocialServices::shared(),
                                                    parent);
        }
        return previous ? previous(tab, model, parent) : nullptr;
    };

    // The export sheet's Local / Social switch with the posting pane.
    exporting::views::ExportSheet::destinationPages() = [](exporting::views::ExportSheet& sheet,
                                                           QWidget* localPage) -> QWidget* {
        QPointer<exporting::views::ExportSheet> target(&sheet);
        return new social::views::ExportDestinationPages(
            localPage,
            [target](QWidget* parent) -> social::views::ExportSocialPane* {
                if (!target) return nullptr;
                // Read when the pane is built, so it carries the sheet's settings of that moment.
                social::ExportSocialPaneInput input = exportSocialPaneInput(*target);
                accounts();
                auto* pane = new social::views::ExportSocialPane(
                    std::move(input), social::SocialServices::shared(), parent);
                // The guarded pointer turns a dismissal after the sheet is destroyed into a no-op.
                pane->onDismiss = [target] {
                    if (target) target->close();
                };
                return pane;
            },
            &sheet);
    };
}

social::ExportSocialPaneInput exportSocialPaneInput(exporting::views::ExportSheet& sheet) {
    const auto& in = sheet.input();
    social::ExportSocialPaneInput input;
    input.clips = in.clips;
    input.project = in.project;
    input.exportSettings = sheet.model().settings();
    input.burnInCaptions = sheet.model().burnInCaptions();
    input.captionStyle = sheet.model().captionStyle();
    const QString title = in.look ? in.look->title : QString();
    if (in.look) input.captions = in.look->captions;
    // A blank look title gives way to the title field: "  " with "Talk" in the field yields
    // "Talk", while " Intro " is kept untrimmed.
    input.initialTitle =
        title.trimmed().isEmpty() && sheet.titleField() ? sheet.titleField()->text() : title;
    return input;
}

// Only the first call has any effect, so the router passed then is the one whose redirects are
// handled.
void installSocial(UrlRouter& router) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    installSocialScreens();

    SettingsTab::registry().push_back(
        {QStringLiteral("Social"), QStringLiteral("play.rectangle.fill"),
         [](SettingsViewModel&, QWidget* parent) -> QWidget* {
             return new social::views::SocialSettingsTab(accounts(), parent);
         }});

    QObject::connect(&router, &UrlRouter::instagramRedirectReceived, &router,
                     [](const QUrl& url) { accounts().completeInstagramSignIn(url); });

    auto& reminders = social::ReminderScheduler::shared();
    // Connected before restoreReminders() below, so a reminder that fires during the restore finds
    // its handler.
    QObject::connect(
        &reminders, &social::ReminderScheduler::fired, qApp,
        [](const social::ReminderScheduler::Reminder& reminder) {
            social::ClipScheduleService schedules(&social::ReminderScheduler::shared());
            // Checked at firing time, because the schedule or clip may have changed since the
            // reminder was set.
            if (social::reminderStillWanted(reminder, schedules, &storeHasClip))
                social::PostingNotifications().showReminder(reminder);
        });
    social::ClipScheduleService(&reminders).restoreReminders();
}

}  // namespace vantorel::app
