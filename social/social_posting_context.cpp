/*
 * Assembles what the application's posting screens work with: the shared account and posting
 * objects, a schedule service, and small functions that reach the language model, the clipboard
 * and the browser.
 */
#include "social/social_posting_context.h"

#include "language/llm_service.h"
#include "social/clip_schedule_service.h"
#include "social/reminder_scheduler.h"
#include "social/social_account_service.h"
#include "social/social_posting_service.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace vantorel::social {

SocialServices SocialServices::shared() {
    static ClipScheduleService schedules(&ReminderScheduler::shared());
    SocialServices services;
    services.accounts = &SocialAccountService::shared();
    services.posting = &SocialPostingService::shared();
    services.schedules = &schedules;
    // The token passed on cannot be cancelled, so the 60 seconds are the limit set on the wait. A
    // missing model is reported by throwing, not by an empty text.
    services.generateText = [](const QString& prompt) {
        const language::LLMService& llm = language::LLMService::shared();
        if (!llm.isAvailable()) throw core::Error(QStringLiteral("No language model is running."));
        return llm.generateText(language::ModelPrompt{QString(), prompt},
                                core::CancellationToken::none(), std::chrono::seconds(60));
    };
    services.copyText = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(text);
        }
    };
    // An address that openableLink refuses is dropped without a message.
    services.openUrl = [](const QUrl& url) {
        if (openableLink(url.toString())) QDesktopServices::openUrl(url);
    };
    return services;
}

}  // namespace vantorel::social
