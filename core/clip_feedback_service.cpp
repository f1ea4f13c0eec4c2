/*
 * Records clip events in the background and turns the stored ones into small weight changes per
 * signal. recordEvent builds the row on the calling thread and hands the insert to a one-thread
 * pool, while learnedSignalPreferences reads the store directly and passes the rows to a static
 * calculation. That read does not wait for queued inserts; call waitForPendingEvents first when
 * the newest events must count.
 */
#include "core/clip_feedback_service.h"

#include "core/database_service.h"
#include "core/logging.h"

#include <QDateTime>

#include <cmath>

namespace vantorel::core {

ClipFeedbackService& ClipFeedbackService::shared() {
    // Created on first use and never deleted, so the destructor's wait does not run for this
    // instance.
    static ClipFeedbackService* instance = new ClipFeedbackService(DatabaseService::shared());
    return *instance;
}

ClipFeedbackService::ClipFeedbackService(DatabaseService& database) : database_(database) {
    // One thread makes the inserts run one after another instead of competing for the database.
    pool_.setMaxThreadCount(1);
}

ClipFeedbackService::~ClipFeedbackService() {
    // Queued inserts hold a pointer to the database, so it must outlive this object.
    pool_.waitForDone();
}

ClipFeedback ClipFeedbackService::makeEvent(ClipFeedback::EventType type, const Clip& clip,
                                            const QUuid& projectId) {
    ClipFeedback event;
    event.id = QUuid::createUuid();
    event.clipId = clip.id;
    event.projectId = projectId;
    event.eventType = type;
    event.timestamp = QDateTime::currentDateTimeUtc();
    event.scoreAtEvent = clip.viralityScore;
    if (const auto rationale = clip.decodedRationale()) {
        event.contentType = rawValue(rationale->contentType);
    }
    return event;
}

void ClipFeedbackService::recordEvent(ClipFeedback::EventType type, const Clip& clip,
                                      const QUuid& projectId) {
    // Built before queuing, so the timestamp is that of the action, and the worker never touches
    // the caller's clip.
    const ClipFeedback event = makeEvent(type, clip, projectId);
    DatabaseService* database = &database_;
    pool_.start([database, event] {
        if (!database->isOpen()) return;
        try {
            database->insertClipFeedback(event);
        } catch (const DatabaseError&) {
            // Best effort: an event that cannot be stored is dropped.
        }
    });
}

void ClipFeedbackService::waitForPendingEvents() {
    pool_.waitForDone();
}

QHash<QString, double> ClipFeedbackService::learnedSignalPreferences() {
    std::vector<ClipFeedback> events;
    try {
        events = database_.fetchAllClipFeedback();
    } catch (const DatabaseError&) {
        return {};  // no learned preferences: scoring keeps its own weights
    }
    return computeSignalPreferences(events);
}

QHash<QString, double> ClipFeedbackService::computeSignalPreferences(
    const std::vector<ClipFeedback>& events) {
    // Events of every type count toward the 20, favourites and views included.
    if (events.size() < 20) return {};
    QHash<QString, int> exported;
    QHash<QString, int> deleted;
    // QHash iterates in no fixed order; this list keeps the floating-point sums below repeatable.
    QStringList exportedOrder;  // content types in the order first met
    int exportedTotal = 0;
    int deletedTotal = 0;
    for (const auto& e : events) {
        const QString type = e.contentType.value_or(QStringLiteral("unknown"));
        if (e.eventType == ClipFeedback::EventType::exported) {
            if (!exported.contains(type)) exportedOrder << type;
            exported[type] += 1;
            ++exportedTotal;
        } else if (e.eventType == ClipFeedback::EventType::deleted) {
            deleted[type] += 1;
            ++deletedTotal;
        }
    }
    // Both totals are divisors below.
    if (exportedTotal == 0 || deletedTotal == 0) return {};

    QHash<QString, double> result;
    for (const auto& type : exportedOrder) {
        const double shareE = static_cast<double>(exported.value(type)) / exportedTotal;
        const double shareD = static_cast<double>(deleted.value(type)) / deletedTotal;
        // If asmr makes up 8 of 10 exports and 2 of 5 deletions, d is 0.8 - 0.4 = 0.4 and Audio
        // Texture gains 0.02.
        const double d = shareE - shareD;
        if (!(std::fabs(d) > 0.1)) continue;
        QString signal = QStringLiteral("Visual Saliency");
        if (type == QLatin1String("asmr")) {
            signal = QStringLiteral("Audio Texture");
        } else if (type == QLatin1String("action")) {
            signal = QStringLiteral("Motion Intensity");
        } else if (type == QLatin1String("speech")) {
            signal = QStringLiteral("Speech Content");
        }
        // Adds instead of assigning, because several content types share Visual Saliency.
        result[signal] += d * 0.05;
    }
    return result;
}

}  // namespace vantorel::core
