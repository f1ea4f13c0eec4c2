#pragma once

#include "core/clip.h"
#include "core/clip_feedback.h"

#include <QHash>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <vector>

namespace vantorel::core {

class DatabaseService;

// Logs what users do with clips and learns small signal-weight deltas from it.
class ClipFeedbackService {
public:
    // The one instance, over DatabaseService::shared().
    static ClipFeedbackService& shared();
    explicit ClipFeedbackService(DatabaseService& database);
    ~ClipFeedbackService();

    // Queues the insert of one event in the background and returns at once;
    // never fails (a closed store or a failed insert is logged and dropped).
    void recordEvent(ClipFeedback::EventType type, const Clip& clip, const QUuid& projectId);
    // Blocks until every queued insert has run (tests, shutdown).
    void waitForPendingEvents();

    // Signal name -> weight delta; empty below 20 events, without exported or
    // without deleted events, or when the store cannot be read.
    QHash<QString, double> learnedSignalPreferences();

    // The computation over a list of events, without the store.
    static QHash<QString, double> computeSignalPreferences(const std::vector<ClipFeedback>& events);
    // The event row recordEvent writes (fresh id, now, score, content type).
    static ClipFeedback makeEvent(ClipFeedback::EventType type, const Clip& clip,
                                  const QUuid& projectId);

private:
    DatabaseService& database_;
    QThreadPool pool_;
};

}  // namespace vantorel::core
