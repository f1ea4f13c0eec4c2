#include "app/language_model_availability.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtConcurrent>

namespace vantorel::app {

ui::LanguageModelAvailability mapLanguageModelAvailability(
    const platform::LanguageModelAvailability& availability, bool addressConfigured) {
    using Reason = platform::LanguageModelAvailability::Reason;
    switch (availability.reason) {
        case Reason::available:
            return ui::LanguageModelAvailability::available;
        case Reason::noModel:
            return ui::LanguageModelAvailability::notReady;
        case Reason::checking:
            return ui::LanguageModelAvailability::notReady;
        case Reason::serverNotFound:
            return addressConfigured ? ui::LanguageModelAvailability::unavailable
                                     : ui::LanguageModelAvailability::notEnabled;
        case Reason::modelNotFound:
            return ui::LanguageModelAvailability::unavailable;
    }
    return ui::LanguageModelAvailability::unavailable;
}

ui::AppErrorHandler::AvailabilityProbe languageModelAvailabilityProbe() {
    return [](std::function<void(ui::LanguageModelAvailability)> answer) {
        const bool configured =
            !QSettings()
                 .value(QString::fromLatin1(platform::LanguageModelSettingsKeys::baseURL))
                 .toString()
                 .trimmed()
                 .isEmpty();
        auto backend = platform::LanguageModelBackend::shared();
        // Off the GUI thread the backend probes and blocks until it knows.
        QThreadPool::globalInstance()->start([backend, configured, answer = std::move(answer)] {
            const auto availability = backend->availability();
            const ui::LanguageModelAvailability mapped =
                mapLanguageModelAvailability(availability, configured);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [answer, mapped] { answer(mapped); },
                Qt::QueuedConnection);
        });
    };
}

}  // namespace vantorel::app
