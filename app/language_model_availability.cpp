#include "app/language_model_availability.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtConcurrent>

namespace vantorel::app {

LanguageModelAvailability mapLanguageModelAvailability(
    const platform::LanguageModelAvailability& availability, bool addressConfigured) {
    using Reason = platform::LanguageModelAvailability::Reason;
    switch (availability.reason) {
        case Reason::available:
            return LanguageModelAvailability::available;
        case Reason::noModel:
            return LanguageModelAvailability::notReady;
        case Reason::checking:
            return LanguageModelAvailability::notReady;
        case Reason::serverNotFound:
            return addressConfigured ? LanguageModelAvailability::unavailable
                                     : LanguageModelAvailability::notEnabled;
        case Reason::modelNotFound:
            return LanguageModelAvailability::unavailable;
    }
    return LanguageModelAvailability::unavailable;
}

AppErrorHandler::AvailabilityProbe languageModelAvailabilityProbe() {
    return [](std::function<void(LanguageModelAvailability)> answer) {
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
            const LanguageModelAvailability mapped =
                mapLanguageModelAvailability(availability, configured);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [answer, mapped] { answer(mapped); },
                Qt::QueuedConnection);
        });
    };
}

}  // namespace vantorel::app
