/*
 * Drives the handler without real waiting: a manual clock fires the timeouts and polls, and a fake
 * probe answers at once with a value the test sets. Because the handler queues its public calls, a
 * test has to flush the event loop before it looks at the result. The notification center is
 * shared by the whole process, so each spy on it is created inside its test and sees only what is
 * posted from then on.
 */
#include "ui/app_error_handler.h"
#include "core/error.h"
#include "core/notification_center.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <thread>

using namespace vantorel::ui;

namespace {
using A = LanguageModelAvailability;

// A handler on a manual clock whose probe answers with whatever `next` holds.
struct Fixture {
    // Points into the timer source owned by the handler, so it is valid only while the handler
    // lives.
    ManualTimerSource* clock = nullptr;
    std::unique_ptr<AppErrorHandler> handler;
    A next = A::available;
    int probes = 0;

    Fixture() {
        auto timers = std::make_unique<ManualTimerSource>();
        // Taken before the move below, which leaves the unique_ptr empty.
        clock = timers.get();
        handler = std::make_unique<AppErrorHandler>(std::move(timers));
        // Captures this, so a Fixture must stay where it was built; a copy or move would leave the
        // probe using the old object.
        handler->setAvailabilityProbe([this](auto answer) {
            ++probes;
            answer(next);
        });
    }
    // Runs the queued calls; without it showBanner and showError have no visible effect yet.
    void flush() { QCoreApplication::processEvents(); }
    // The cast drops fractions of a millisecond, so tests keep a margin around each deadline
    // instead of hitting it exactly.
    void advanceSeconds(double s) {
        clock->advance(static_cast<int>(s * 1000));
        flush();
    }
};
}  // namespace

TEST(AppError, DescriptionsMatchTheirTexts) {
    // The sizes are 5 and 1 times 1073741824 bytes, so a GB here is 1024 to the third power.
    EXPECT_EQ(AppError::diskSpaceInsufficient(5368709120LL, 1073741824LL).description(),
              "Insufficient disk space. Need 5.0 GB, only 1.0 GB available.");
    EXPECT_EQ(AppError::whisperFailed("timeout").description(),
              "Transcription failed: timeout. Try a smaller model.");
    EXPECT_EQ(AppError::ffmpegFailed("x").description(), "FFmpeg error: x");
    EXPECT_EQ(AppError::unsupportedCodec("vp9").description(),
              "Unsupported codec: vp9. Try converting to MP4 first.");
    EXPECT_EQ(AppError::generic("Plain text").description(), "Plain text");
    EXPECT_EQ(AppError::from(vantorel::core::Error("The store is locked.")).description(),
              "The store is locked.");
}

TEST(AppErrorHandler, ShowErrorReachesTheGuiThreadInCallOrder) {
    Fixture f;
    QSignalSpy spy(f.handler.get(), &AppErrorHandler::errorChanged);
    EXPECT_EQ(f.handler->alertMessage(), "An unknown error occurred.");
    std::thread worker([&] {
        f.handler->showError(AppError::exportFailed("disk full"));
        f.handler->showError(AppError::networkError("offline"));
    });
    // After the join both calls are surely queued, yet none has run, because this thread has not
    // processed events since.
    worker.join();
    EXPECT_FALSE(f.handler->isShowingError());  // not before the GUI thread runs
    f.flush();
    EXPECT_TRUE(f.handler->isShowingError());
    // Both errors were applied in order, so the later one is what remains.
    EXPECT_EQ(f.handler->alertMessage(), "Network error: offline");
    f.handler->acknowledgeError();
    EXPECT_FALSE(f.handler->isShowingError());
    // Acknowledging closes the alert but keeps the error.
    EXPECT_EQ(f.handler->currentError(), AppError::networkError("offline"));
}

TEST(AppErrorHandler, BannerTimingTable) {
    struct Case {
        const char* name;
        std::optional<QString> action;
        bool persist;
        double visibleUntil;  // seconds; 0 = until dismissed
    };
    const Case cases[] = {
        {"plain", std::nullopt, false, 5.0},
        {"with action", QStringLiteral("Open Settings"), false, 10.0},
        {"persistent", std::nullopt, true, 0.0},
    };
    for (const Case& c : cases) {
        // A new handler and clock for each row keep one banner's timer from reaching into the
        // next.
        Fixture f;
        f.handler->showBanner(QStringLiteral("Hello"), c.action, c.persist);
        f.flush();
        ASSERT_TRUE(f.handler->isShowingBanner()) << c.name;
        if (c.visibleUntil > 0) {
            // Looks 10 ms before and 10 ms after the deadline: a plain banner is up at 4.99 s and
            // gone at 5.01 s, one with an action at 9.99 s and 10.01 s.
            f.advanceSeconds(c.visibleUntil - 0.01);
            EXPECT_TRUE(f.handler->isShowingBanner()) << c.name;
            f.advanceSeconds(0.02);
            EXPECT_FALSE(f.handler->isShowingBanner()) << c.name;
            EXPECT_FALSE(f.handler->bannerActionTitle().has_value()) << c.name;
            // The text outlives the banner so that it can fade out with its words, while the
            // action title is cleared.
            EXPECT_EQ(f.handler->bannerMessage(), QStringLiteral("Hello")) << c.name;
        } else {
            // An hour is far beyond both timeouts, so a persistent banner that had wrongly been
            // given one would be gone.
            f.advanceSeconds(3600);
            EXPECT_TRUE(f.handler->isShowingBanner()) << c.name;
            f.handler->dismissBanner();
            f.flush();
            EXPECT_FALSE(f.handler->isShowingBanner()) << c.name;
            EXPECT_FALSE(f.handler->bannerPersistsUntilDismissed()) << c.name;
        }
    }
}

// The second banner starts at 3 s and is due to end at 8 s, so it must be up at 7.9 s and gone at
// 8.1 s.
TEST(AppErrorHandler, ASecondBannerGetsItsFullTime) {
    Fixture f;
    f.handler->showBanner(QStringLiteral("First"));
    f.flush();
    f.advanceSeconds(3);
    f.handler->showBanner(QStringLiteral("Second"));
    f.flush();
    f.advanceSeconds(4.9);  // 7.9 s after the first: its timeout never fires
    EXPECT_TRUE(f.handler->isShowingBanner());
    EXPECT_EQ(f.handler->bannerMessage(), QStringLiteral("Second"));
    f.advanceSeconds(0.2);
    EXPECT_FALSE(f.handler->isShowingBanner());
}

TEST(AppErrorHandler, NotEnabledAndUnavailableAreShownOncePerSession) {
    for (A reason : {A::notEnabled, A::unavailable}) {
        Fixture f;
        f.next = reason;
        QSignalSpy spy(f.handler.get(), &AppErrorHandler::bannerChanged);
        f.handler->checkFoundationModelsAvailability();
        f.flush();
        f.handler->checkFoundationModelsAvailability();
        f.flush();
        // The clock never moves here, so no timeout adds a signal: the one change is the first
        // check's banner, and the second check returned early.
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(f.handler->didNotifyFoundationModelsThisSession());
        if (reason == A::notEnabled) {
            EXPECT_EQ(f.handler->bannerMessage(), AppErrorHandler::notEnabledMessage());
            EXPECT_EQ(f.handler->bannerActionTitle(), QStringLiteral("Open Settings"));
        } else {
            EXPECT_EQ(f.handler->bannerMessage(), AppErrorHandler::unavailableMessage());
            EXPECT_FALSE(f.handler->bannerActionTitle().has_value());
        }
        // Seeing the model available resets the once-per-session flag.
        f.next = A::available;
        f.handler->checkFoundationModelsAvailability();
        f.flush();
        EXPECT_FALSE(f.handler->didNotifyFoundationModelsThisSession());
    }
}

TEST(AppErrorHandler, BannerActionOpensLanguageModelSettings) {
    Fixture f;
    QSignalSpy spy(f.handler.get(), &AppErrorHandler::openLanguageModelSettingsRequested);
    // Emitted directly rather than queued, so no flush is needed before counting.
    f.handler->triggerBannerAction();
    EXPECT_EQ(spy.count(), 1);
}

TEST(AppErrorHandler, NotReadyPollsOnceUntilTheModelAnswers) {
    Fixture f;
    f.next = A::notReady;
    QSignalSpy ready(&vantorel::core::NotificationCenter::shared(),
                     &vantorel::core::NotificationCenter::posted);
    f.handler->checkFoundationModelsAvailability();
    f.flush();
    // A repeated check while loading asks the probe again but must not start a second poll; the
    // pending count below proves it.
    f.handler->checkFoundationModelsAvailability();
    f.flush();
    EXPECT_TRUE(f.handler->isShowingBanner());
    EXPECT_TRUE(f.handler->bannerPersistsUntilDismissed());
    EXPECT_EQ(f.handler->bannerMessage(), AppErrorHandler::notReadyMessage());
    EXPECT_EQ(f.clock->pending(), 1);  // one poll, no banner timeout

    f.advanceSeconds(15);
    // Two checks plus the one poll that falls due within these 15 s.
    EXPECT_EQ(f.probes, 3);
    EXPECT_TRUE(f.handler->bannerPersistsUntilDismissed());

    f.next = A::available;
    // The fourth probe is the poll that finds the model, which replaces the loading banner and
    // ends the polling.
    f.advanceSeconds(15);
    EXPECT_EQ(f.handler->bannerMessage(), AppErrorHandler::readyMessage());
    EXPECT_FALSE(f.handler->bannerPersistsUntilDismissed());
    EXPECT_FALSE(f.handler->isPollingModelReadiness());
    int posted = 0;
    // The center may carry other notices, so only those with this name are counted.
    for (const auto& args : ready)
        if (args.at(0).toString() == vantorel::core::Notice::foundationModelsBecameAvailable)
            ++posted;
    EXPECT_EQ(posted, 1);
    // Long enough for several more polls, had the polling gone on.
    f.advanceSeconds(60);
    EXPECT_EQ(f.probes, 4);  // the poll has ended
}

TEST(AppErrorHandler, DismissingTheLoadingBannerStopsThePoll) {
    Fixture f;
    f.next = A::notReady;
    QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                      &vantorel::core::NotificationCenter::posted);
    f.handler->checkFoundationModelsAvailability();
    f.flush();
    f.handler->dismissBanner();
    f.flush();
    EXPECT_FALSE(f.handler->isPollingModelReadiness());
    // The model would now answer, so a poll that survived the dismissal would show up as a second
    // probe, a ready banner and a notice.
    f.next = A::available;
    f.advanceSeconds(60);
    EXPECT_EQ(f.probes, 1);
    EXPECT_FALSE(f.handler->isShowingBanner());
    EXPECT_EQ(posted.count(), 0);
}

TEST(AppErrorHandler, PollSeeingAnotherReasonShowsItsBanner) {
    Fixture f;
    f.next = A::notReady;
    f.handler->checkFoundationModelsAvailability();
    f.flush();
    f.next = A::unavailable;
    // One poll falls due and hears a new reason, which ends the polling and swaps the persistent
    // banner for the ordinary notice.
    f.advanceSeconds(15);
    EXPECT_FALSE(f.handler->isPollingModelReadiness());
    EXPECT_EQ(f.handler->bannerMessage(), AppErrorHandler::unavailableMessage());
    // The poll path clears the flag first, so true here means the notice was really shown and
    // counted.
    EXPECT_TRUE(f.handler->didNotifyFoundationModelsThisSession());
}

namespace {
// Counts the posts whose first argument is the became-available name and ignores other notices.
int becameAvailablePosts(const QSignalSpy& spy) {
    int posted = 0;
    for (const auto& args : spy)
        if (args.at(0).toString() == vantorel::core::Notice::foundationModelsBecameAvailable)
            ++posted;
    return posted;
}
}  // namespace

// Only the readiness poll of a loading model asks again and announces the
// model: with no model at all nothing asks until the next check, and a check
// that then finds one changes nothing visible and tells no screen.
TEST(AppErrorHandler, OnlyALoadingModelIsAskedAgainAndAnnounced) {
    for (A reason : {A::notEnabled, A::unavailable}) {
        // Adds the reason's number to a failure message, since both reasons run through the same
        // lines.
        SCOPED_TRACE(int(reason));
        Fixture f;
        f.next = reason;
        QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                          &vantorel::core::NotificationCenter::posted);
        f.handler->checkFoundationModelsAvailability();
        f.flush();
        // Kept for comparison later: the text stays stored after the banner times out.
        const auto missingBanner = f.handler->bannerMessage();
        // Outlasts both the 5 s and the 10 s timeout, and would reveal a poll started by mistake.
        f.advanceSeconds(60);
        EXPECT_EQ(f.probes, 1);
        EXPECT_FALSE(f.handler->isShowingBanner());  // timed out, not replaced

        f.next = A::available;
        // Created only after the first banner has come and gone, so it counts just what the second
        // check causes.
        QSignalSpy banners(f.handler.get(), &AppErrorHandler::bannerChanged);
        f.handler->checkFoundationModelsAvailability();
        f.flush();
        EXPECT_EQ(f.probes, 2);
        // The old banner was not persistent, so the available answer has nothing to dismiss and
        // emits no change. It still clears the session flag, as checked below.
        EXPECT_EQ(banners.count(), 0);
        EXPECT_EQ(f.handler->bannerMessage(), missingBanner);
        EXPECT_FALSE(f.handler->didNotifyFoundationModelsThisSession());
        EXPECT_EQ(becameAvailablePosts(posted), 0);
        // Finding the model through a check must not start polling either, so the probe count
        // stays at 2.
        f.advanceSeconds(60);
        EXPECT_EQ(f.probes, 2);
    }
}
