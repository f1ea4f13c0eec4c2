#pragma once

#include <QCoreApplication>
#include <QEventLoop>

namespace vantorel::testing {

// Delivers what the event loop already holds (posted layout requests, queued
// calls, paint requests) without waiting for time to pass: for a step whose
// effect is one turn of the loop away, such as a layout before a grab. Work
// that posts more work is followed for a few turns.
inline void processPendingEvents() {
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

}  // namespace vantorel::testing
