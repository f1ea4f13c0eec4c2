/*
 * Drives the background helpers with real pool threads and a running event loop. Gates hold work
 * at a known point, so that a test can supersede, cancel or destroy a request while its work is
 * certainly running. Positive results are awaited with qWaitFor. To show that something was not
 * delivered, a test lets the work end and handles the posted events before it checks. Work
 * captures locals by reference, so it has to end before those locals go out of scope.
 */
#include "core/background_work.h"
#include "core/job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace vantorel::core;

namespace {

// Holds work on the pool until the test lets it go (or its token is cancelled).
struct Gate {
    // Both fields are atomic because pool threads and the test thread use them at the same time.
    std::atomic<bool> open{false};
    // Tests wait for this count before they cancel, since a request whose token is cancelled
    // before its pool task starts never calls its work.
    std::atomic<int> entered{0};

    void waitAt(const CancellationToken& token) {
        ++entered;
        while (!open.load() && !token.isCancelled()) std::this_thread::yield();
    }
};

// A receiver as a view model is: the channel is its last member.
class Receiver : public QObject {
public:
    explicit Receiver(BackgroundRequests::Keep keep = BackgroundRequests::Keep::newest)
        : requests(this, keep) {}
    std::vector<int> delivered;
    // Members are destroyed in reverse order, so the wait in this one's destructor ends while the
    // vector its callbacks write to still exists.
    BackgroundRequests requests;
};

}  // namespace

TEST(BackgroundRequests, OnlyTheNewestRequestOfAKindDelivers) {
    Receiver receiver;
    Gate gate;
    std::vector<CancellationToken> tokens;
    std::mutex tokensMutex;
    for (int i = 1; i <= 3; ++i) {
        // Each run cancels the one before it, so requests 1 and 2 leave the gate by their tokens
        // and only request 3 needs it opened.
        receiver.requests.run(
            [&gate, &tokens, &tokensMutex, i](const CancellationToken& token) {
                {
                    // The three pieces of work may run on different pool threads at once, so the
                    // shared vector needs a lock.
                    std::lock_guard lock(tokensMutex);
                    tokens.push_back(token);
                }
                gate.waitAt(token);
                return i;
            },
            [&receiver](int value) { receiver.delivered.push_back(value); });
    }
    gate.open = true;
    // Cancelled requests do not count as busy, so this turns false once request 3 has been
    // completed, even if the work of 1 or 2 is still running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.requests.isBusy(); }));
    // Superseded work still on the pool must end first, as it writes to the vector of tokens read
    // below without the lock.
    receiver.requests.waitForIdle();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(receiver.delivered, std::vector<int>{3});
    // The superseded requests were told to stop.
    int cancelled = 0;
    for (const auto& token : tokens) cancelled += token.isCancelled() ? 1 : 0;
    // The count is relative because a request superseded before the pool reached it never stores
    // its token. With three tokens stored two are cancelled; with only the last one stored, none
    // is.
    EXPECT_EQ(cancelled, int(tokens.size()) - 1);
}

TEST(BackgroundRequests, EveryRequestDeliversWhenAllAreKept) {
    Receiver receiver(BackgroundRequests::Keep::every);
    for (int i = 1; i <= 3; ++i)
        receiver.requests.run([i] { return i; },
                              [&receiver](int value) { receiver.delivered.push_back(value); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.delivered.size() == 3; }));
    // The pool may finish the three in another order than they were started, so the values are
    // sorted before the comparison.
    std::sort(receiver.delivered.begin(), receiver.delivered.end());
    EXPECT_EQ(receiver.delivered, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(receiver.requests.isBusy());
}

TEST(BackgroundRequests, DeliversOnTheReceiversThread) {
    Receiver receiver;
    QThread* deliveredOn = nullptr;
    QThread* workedOn = nullptr;
    bool done = false;
    // Work that returns void has a callback without arguments; its slot only records that the work
    // ran to its end.
    receiver.requests.run([&workedOn] { workedOn = QThread::currentThread(); },
                          [&] {
                              deliveredOn = QThread::currentThread();
                              done = true;
                          });
    // Running the event loop here, instead of blocking on the future, leaves the task to a pool
    // thread. A blocking wait may run a queued task on the waiting thread, and the last check
    // would then fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    EXPECT_EQ(deliveredOn, receiver.thread());
    EXPECT_NE(workedOn, receiver.thread());
}

TEST(BackgroundRequests, DestroyingTheReceiverCancelsAndWaitsForItsWork) {
    auto receiver = std::make_unique<Receiver>();
    Gate gate;
    std::atomic<bool> workEnded{false};
    // The callback holds its own reference to the flag, so a late delivery would still write to
    // live memory and be seen by the check.
    auto delivered = std::make_shared<bool>(false);
    receiver->requests.run(
        [&](const CancellationToken& token) {
            gate.waitAt(token);
            workEnded = true;
            return token.isCancelled();
        },
        [delivered](bool) { *delivered = true; });
    // Without this wait the cancel could come before the work starts. The work would then be
    // skipped and workEnded would stay false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.entered.load() == 1; }));
    EXPECT_FALSE(workEnded.load());

    receiver.reset();  // the gate never opens: only the cancel ends the work
    // True as soon as reset returns, because the destructor blocks until the work has ended.
    EXPECT_TRUE(workEnded.load());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(*delivered);
}

TEST(BackgroundRequests, CancelledOrFailedWorkDeliversNothing) {
    // With Keep::newest the last run would cancel the failing request, and its silence would then
    // prove nothing about failures.
    Receiver receiver(BackgroundRequests::Keep::every);
    Gate gate;
    bool cancelledDelivered = false;
    receiver.requests.run(
        [&gate](const CancellationToken& token) {
            gate.waitAt(token);
            // Throws CancelledError, which fill drops without logging since this request has no
            // failure handler.
            token.throwIfCancelled();
            return 1;
        },
        [&](int) { cancelledDelivered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.entered.load() == 1; }));
    receiver.requests.cancel();
    // The entry may still be in the list, as its work has yet to notice the cancel, but a
    // cancelled request is not busy.
    EXPECT_FALSE(receiver.requests.isBusy());

    bool failedDelivered = false;
    receiver.requests.run([]() -> int { throw std::runtime_error("broken pipe"); },
                          [&](int) { failedDelivered = true; });
    bool lastDelivered = false;
    receiver.requests.run([] { return 3; }, [&](int) { lastDelivered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastDelivered; }));
    // The last delivery says nothing about the failing request, which may still be running beside
    // it, so wait for what is left.
    receiver.requests.waitForIdle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cancelledDelivered);
    EXPECT_FALSE(failedDelivered);
}

TEST(BackgroundRequests, FailuresReachTheFailedHandlerOnTheReceiversThread) {
    // Cancelled from the start and unrelated to the tokens the requests make for themselves, so
    // complete does not see the request as cancelled and hands the exception on.
    CancellationToken elsewhere;
    elsewhere.cancel();
    const struct {
        const char* name;
        // Takes no token, so the work is called without one; the common type lets one table hold
        // every case.
        std::function<int()> work;
        QString message;
    } cases[] = {
        {"an error", []() -> int { throw std::runtime_error("broken pipe"); }, "broken pipe"},
        {"an area's error", []() -> int { throw Error(QStringLiteral("The disk is full.")); },
         "The disk is full."},
        // Work stopped by a token of its own (a job's Cancel) is no dropped
        // request: its owner hears that it ended.
        {"another token's cancel",
         [elsewhere]() -> int {
             elsewhere.throwIfCancelled();
             return 1;
         },
         "Cancelled"},
        {"no std::exception", []() -> int { throw 42; }, "An unknown error occurred."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver receiver(BackgroundRequests::Keep::every);
        bool delivered = false;
        QString failure;
        QThread* failedOn = nullptr;
        receiver.requests.run(
            c.work, [&](int) { delivered = true; },
            [&](const std::exception& error) {
                // For the thrown 42 the handler receives the shared unknown error, as an int
                // cannot be passed on as a std::exception.
                failure = userMessage(error);
                failedOn = QThread::currentThread();
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failure.isEmpty(); }));
        EXPECT_EQ(failure, c.message);
        EXPECT_EQ(failedOn, receiver.thread());
        EXPECT_FALSE(delivered);
        // complete erases the entry before it calls the handler, so the request is no longer busy
        // by the time the message is set.
        EXPECT_FALSE(receiver.requests.isBusy());
    }
}

TEST(BackgroundRequests, FailuresOfRequestsNoLongerWantedAreDropped) {
    Receiver receiver;
    int failures = 0;
    const auto countFailure = [&failures](const std::exception&) { ++failures; };

    // Superseded: its work ends in an error once told to stop.
    Gate superseded;
    receiver.requests.run(
        [&superseded](const CancellationToken& token) -> int {
            superseded.waitAt(token);
            // The exception is kept in the slot because a handler was given, yet complete finds
            // the token cancelled and returns before the slot is looked at.
            throw std::runtime_error("stopped half way");
        },
        [](int) {}, countFailure);
    // The work must be inside the gate before the next run supersedes it, or it would be skipped
    // and never throw.
    ASSERT_TRUE(QTest::qWaitFor([&] { return superseded.entered.load() == 1; }));
    bool newestDelivered = false;
    receiver.requests.run([] { return 2; }, [&](int) { newestDelivered = true; }, countFailure);
    ASSERT_TRUE(QTest::qWaitFor([&] { return newestDelivered; }));

    // Cancelled: its work throws its own token's cancel.
    Gate cancelled;
    receiver.requests.run(
        [&cancelled](const CancellationToken& token) -> int {
            cancelled.waitAt(token);
            // Unlike the token in the test above, this is the request's own, so the exception
            // means the result is no longer wanted and is not reported.
            token.throwIfCancelled();
            return 3;
        },
        [](int) {}, countFailure);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.entered.load() == 1; }));
    receiver.requests.cancel();
    // Also covers the superseded request if it is still pending, so both failures have happened
    // before the count is checked.
    receiver.requests.waitForIdle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(failures, 0);

    // finishNow hands a failure over at once, as it does a result.
    QString failure;
    receiver.requests.run([]() -> int { throw std::runtime_error("no disk"); }, [](int) {},
                          [&](const std::exception& error) { failure = error.what(); });
    // Waits for the work and then completes the request directly, so the message is set with no
    // event loop running.
    receiver.requests.finishNow();
    EXPECT_EQ(failure, QStringLiteral("no disk"));
    EXPECT_FALSE(receiver.requests.isBusy());
}

TEST(BackgroundRequests, CurrentTokenFollowsTheNewestRequest) {
    Receiver receiver;
    // With nothing pending the token comes back already cancelled, so progress code that polls it
    // stops at once.
    EXPECT_TRUE(receiver.requests.currentToken().isCancelled());
    Gate gate;
    receiver.requests.run([&gate](const CancellationToken& token) { gate.waitAt(token); }, [] {});
    // A copy shares its state with the request's token, which is why the cancel below shows
    // through it.
    const CancellationToken token = receiver.requests.currentToken();
    EXPECT_FALSE(token.isCancelled());
    receiver.requests.cancel();
    EXPECT_TRUE(token.isCancelled());
    // The gate is declared after the receiver and is destroyed first, so the work has to leave it
    // before the test returns.
    receiver.requests.waitForIdle();
}

TEST(RunWhileWaiting, ReturnsTheResultOrRethrowsTheFailure) {
    EXPECT_EQ(runWhileWaiting([] { return 42; }), 42);
    EXPECT_THROW(runWhileWaiting([]() -> int { throw std::runtime_error("no disk"); }),
                 std::runtime_error);
    bool ran = false;
    // The void form has no value to return; reaching the next line shows that the wait ended.
    runWhileWaiting([&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(RunInBackground, AFailureThatEscapesTheWorkDeliversNothing) {
    QObject context;
    bool delivered = false;
    runInBackground(
        &context, []() -> int { throw std::runtime_error("no disk"); },
        [&delivered](int) { delivered = true; });
    // The helper's watcher is gone once the end of the work has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return context.children().isEmpty(); }));
    // The watcher calls deleteLater before it delivers, but is deleted only after its handler has
    // returned, so an empty child list means that the chance to deliver has passed.
    EXPECT_FALSE(delivered);

    int value = 0;
    runInBackground(
        &context, [] { return 5; }, [&value](int v) { value = v; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return value == 5; }));
}

TEST(Job, ReportsFromWorkersArriveOnItsThreadAndEndOnce) {
    Job job(QStringLiteral("Exporting 2 clips"));
    EXPECT_EQ(job.state(), Job::State::waiting);
    job.start();
    int progressSignals = 0;
    QObject::connect(&job, &Job::progressChanged, [&] {
        // The handler has no context object, so it runs on whichever thread emits the signal; this
        // checks that the emission happens on the job's thread.
        EXPECT_EQ(QThread::currentThread(), job.thread());
        ++progressSignals;
    });
    std::thread worker([&job] {
        // The fraction is deliberately above the range: 1.7 is expected to arrive as 1.0.
        job.report({QStringLiteral("Rendering"), QStringLiteral("Clip 1 of 2"), 1.7, true});
        job.appendLog(QStringLiteral("[Export] clip 1 written"));
    });
    worker.join();
    // The log line is sent after the progress report, so the test waits for the later of the two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.logLines().size() == 1; }));
    EXPECT_EQ(progressSignals, 1);
    EXPECT_EQ(job.progress().fraction, 1.0);
    EXPECT_EQ(job.progress().message, QStringLiteral("Clip 1 of 2"));

    job.report({{}, {}, 0.5, false});  // an empty message keeps the last line
    EXPECT_EQ(job.progress().message, QStringLiteral("Clip 1 of 2"));
    EXPECT_EQ(job.progress().phase, QStringLiteral("Rendering"));

    job.cancel();
    EXPECT_TRUE(job.token().isCancelled());
    // Cancelling only asks the work to stop; the job stays active until finish is called.
    EXPECT_TRUE(job.isActive());
    job.finish(Job::State::cancelled);
    // The first finish decides the outcome, so this one must change neither the state nor the
    // error message.
    job.finish(Job::State::failed, QStringLiteral("late"));
    EXPECT_EQ(job.state(), Job::State::cancelled);
    EXPECT_TRUE(job.errorMessage().isEmpty());
    // A report after the end is ignored, so the fraction stays at the earlier 0.5.
    job.report({{}, {}, 0.9, false});
    EXPECT_EQ(job.progress().fraction, 0.5);
}

TEST(BackgroundRequests, FinishNowDeliversOnThisThreadAtOnce) {
    Receiver receiver(BackgroundRequests::Keep::every);
    receiver.requests.run([] { return 7; },
                          [&receiver](int value) { receiver.delivered.push_back(value); });
    // The callback runs inside this call, so the vector can be checked without handling events.
    receiver.requests.finishNow();
    EXPECT_EQ(receiver.delivered, std::vector<int>{7});
    EXPECT_FALSE(receiver.requests.isBusy());
    // The event loop finds it delivered already.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.delivered, std::vector<int>{7});
}

TEST(StateChanges, AResultIsWantedOnlyWhileItsStateIsUnchanged) {
    StateChanges changes;
    EXPECT_FALSE(changes.hasChanged());
    // Holds the count at this moment, 0; the change below makes it 1, and the mark no longer
    // matches.
    const auto first = changes.mark();
    EXPECT_TRUE(changes.stillWanted(first));
    changes.changed();
    EXPECT_TRUE(changes.hasChanged());
    EXPECT_FALSE(changes.stillWanted(first));
    const auto second = changes.mark();
    EXPECT_TRUE(changes.stillWanted(second));
    // Two changes in a row leave no earlier mark wanted, nor come round to one.
    changes.changed();
    // The count goes from 1 to 3 and never back, so the marks holding 0 and 1 stay stale. A flag
    // flipped at each change would have returned to its old value here.
    changes.changed();
    EXPECT_FALSE(changes.stillWanted(first));
    EXPECT_FALSE(changes.stillWanted(second));
    EXPECT_TRUE(changes.stillWanted(changes.mark()));
}
