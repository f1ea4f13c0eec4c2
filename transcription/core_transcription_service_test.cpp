/*
 * Drives the transcription service through a scripted recogniser, so a test decides what the
 * engine returns, when it blocks and how it fails. A test sets results or a hook on the engine,
 * calls the service, then reads the job, the engine's call counts and whether the slot is free
 * again. The path runs from service through analyzer to engine and back through the segment
 * cleaning; the static helpers for cleaning, segment building and cache JSON are called directly.
 * Tests with two threads order them by promises and by polling the slot's waiting count, not by
 * fixed delays, so those steps must keep their order.
 */
#include "transcription/core_transcription_service.h"
#include "testing/scripted_speech_engine.h"
#include "transcription/transcription_error.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <thread>

using namespace vantorel;
using namespace vantorel::transcription;
using vantorel::testing::timedResult;

namespace {

core::WordTiming w(const QString& text, double start, double end) {
    return core::WordTiming::make(text, start, end);
}

// A service over a scripted recogniser with its own slot.
struct Fixture {
    // Members are destroyed in reverse order, so the service goes first, while the analyzer,
    // engine and slot it reaches through pointers still exist; the folder and its audio file go
    // last. Keep the service below them.
    QTemporaryDir dir;
    QString audio;
    vantorel::testing::ScriptedSpeechEngine engine;
    // The analyzer gets its engine by pointer and the desktop's languages from a function, so a
    // test can pair the same engine with a different desktop.
    SpeechAnalyzerTranscriptionService analyzer{
        &engine,
        [] { return std::vector<platform::SpeechLocale>{platform::SpeechLocale("en-US")}; }};
    core::HardwareResourceCoordinator slot;
    std::unique_ptr<CoreTranscriptionService> service;

    // The stall limit is a parameter so that the time-out test can use 100 ms in place of the 90 s
    // default.
    explicit Fixture(std::chrono::milliseconds stall = CoreTranscriptionService::kStallTimeout) {
        // These are the languages the scripted engine has a model for; French and Japanese are
        // refused in the tests below because they are not here.
        engine.speech.locales = {platform::SpeechLocale("en-US")};
        audio = dir.filePath("audio.wav");
        // The file object is local to the constructor, so the four bytes are flushed and the file
        // closed before a test transcribes it.
        QFile file(audio);
        file.open(QIODevice::WriteOnly);
        file.write("RIFF");
        service = std::make_unique<CoreTranscriptionService>(&analyzer, &slot, stall);
    }
};

}  // namespace

// Word "a" lasts 0 s and is stretched to 1.04. Word "b" starts at 1.02, inside that stretch, so
// its start moves to 1.04, while its own end of 1.30 stands because 0.26 s remain. The segment
// then shrinks from 0.5–2.0 to 1.0–1.30.
TEST(SanitizeSegmentsTest, WordsMoveForwardAndLastAtLeastFourHundredths) {
    const auto out = CoreTranscriptionService::sanitizeSegments({core::TranscriptSegment::make(
        0.5, 2.0, "a b", 0.8F, {w("a", 1.0, 1.0), w("b", 1.02, 1.30)})});
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].wordTimings.size(), 2u);
    EXPECT_DOUBLE_EQ(out[0].wordTimings[0].start, 1.0);
    EXPECT_DOUBLE_EQ(out[0].wordTimings[0].end, 1.04);
    EXPECT_DOUBLE_EQ(out[0].wordTimings[1].start, 1.04);
    EXPECT_DOUBLE_EQ(out[0].wordTimings[1].end, 1.30);
    // The segment spans its words exactly.
    EXPECT_DOUBLE_EQ(out[0].startTime, 1.0);
    EXPECT_DOUBLE_EQ(out[0].endTime, 1.30);
    EXPECT_FLOAT_EQ(out[0].confidence, 0.8F);
}

TEST(SanitizeSegmentsTest, ClampsToSegmentStartAndDropsBlankWords) {
    // This word lies wholly before the segment's start of 1.0, so both its times are replaced: the
    // start becomes 1.0 and the end 1.04. It also carries a speaker id, to show that cleaning
    // clears it.
    auto speaker = w("x", 0.0, 0.5);
    speaker.speakerID = 3;
    const auto out = CoreTranscriptionService::sanitizeSegments({core::TranscriptSegment::make(
        1.0, 3.0, " x y", 1.0F, {speaker, w(" ", 1.2, 1.3), w("y", 0.2, 0.3)})});
    ASSERT_EQ(out[0].wordTimings.size(), 2u);
    EXPECT_DOUBLE_EQ(out[0].wordTimings[0].start, 1.0);
    EXPECT_FALSE(out[0].wordTimings[0].speakerID.has_value());
    EXPECT_NE(out[0].wordTimings[0].id, speaker.id);
    EXPECT_DOUBLE_EQ(out[0].wordTimings[0].end, 1.04);
    // A word that starts before the previous one ended moves after it.
    EXPECT_DOUBLE_EQ(out[0].wordTimings[1].start, 1.04);
    // The end of "y" at 0.3 is now before its moved start, so the minimum length decides: 1.04 +
    // 0.04 = 1.08.
    EXPECT_DOUBLE_EQ(out[0].wordTimings[1].end, 1.08);
    EXPECT_EQ(out[0].text, " x y");  // text kept as received
}

// Both segments lose their one blank word, and then the text decides. The first has blank text and
// is dropped. The second keeps "Hi", and its end of 1.0, which lies before its start of 2.0,
// becomes 2.04.
TEST(SanitizeSegmentsTest, SegmentsWithoutWords) {
    const auto out = CoreTranscriptionService::sanitizeSegments(
        {core::TranscriptSegment::make(2.0, 2.0, " ", 1.0F, {w(" ", 2.0, 2.1)}),
         core::TranscriptSegment::make(2.0, 1.0, "Hi", 1.0F, {w("", 2.0, 2.1)})});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "Hi");
    EXPECT_TRUE(out[0].wordTimings.empty());
    EXPECT_DOUBLE_EQ(out[0].startTime, 2.0);
    EXPECT_DOUBLE_EQ(out[0].endTime, 2.04);
}

TEST(CoreTranscriptionServiceTest, MissingFileFailsWithoutTouchingTheSlot) {
    Fixture f;
    try {
        f.service->transcribeJob("/no/such/file.wav", TranscriptionLanguage::english);
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below sees nothing but what the service threw.
        FAIL() << "expected an error";
    } catch (const TranscriptionError& error) {
        EXPECT_EQ(error.kind(), TranscriptionError::Kind::audioFileNotFound);
        EXPECT_EQ(error.userMessage(), "Audio file not found at: /no/such/file.wav");
    }
    EXPECT_FALSE(f.slot.isBusy());
    EXPECT_EQ(f.engine.speech.analyzeCalls, 0);
}

TEST(CoreTranscriptionServiceTest, RunsTheEngineAndCleansTheResult) {
    Fixture f;
    f.engine.speech.results = {
        timedResult({{"hello", 0.5, 0.9}, {"there", 0.9, 0.9}, {"friend", 1.2, 1.6}}),
        timedResult({{"bye", 3.0, 3.4}})};
    const auto job = f.service->transcribeJob(f.audio, TranscriptionLanguage::english);
    EXPECT_EQ(job.outcome, TranscriptionJobOutcome::success);
    EXPECT_EQ(job.engine, TranscriptionEngine::speechTranscriber);
    EXPECT_EQ(job.requestedLanguage, "en");
    EXPECT_EQ(job.resolvedLocale, "en-US");
    ASSERT_EQ(job.segments.size(), 2u);
    // The recogniser's lower-case words come back as a sentence.
    EXPECT_EQ(job.segments[0].text, "Hello there friend.");
    ASSERT_EQ(job.segments[0].wordTimings.size(), 3u);
    EXPECT_EQ(job.segments[0].wordTimings[0].word, "Hello");
    // "there" came with equal start and end at 0.9, so it gets 0.04 s; "friend" starts at 1.2 and
    // is not pushed.
    EXPECT_DOUBLE_EQ(job.segments[0].wordTimings[1].end, 0.94);
    EXPECT_FALSE(f.slot.isBusy());
    // A second run on the same service needs the slot back from the first, and automatic language
    // finds the en-US model through the desktop's language.
    EXPECT_EQ(f.service->transcribe(f.audio, TranscriptionLanguage::autoDetect).size(), 2u);
}

// A timed run holding nothing but spaces is a normal ending, not an error: the job comes back with
// its own outcome, no segments and no word-timing flag.
TEST(CoreTranscriptionServiceTest, BlankTranscriptIsNoSpeech) {
    Fixture f;
    platform::SpeechResult blank;
    blank.runs = {{"  ", 0.0, 1.0}};
    blank.start = 0.0;
    blank.end = 1.0;
    f.engine.speech.results = {blank};
    const auto job = f.service->transcribeJob(f.audio, TranscriptionLanguage::english);
    EXPECT_EQ(job.outcome, TranscriptionJobOutcome::emptyTranscriptNoSpeech);
    EXPECT_TRUE(job.segments.empty());
    EXPECT_FALSE(job.hasWordLevelTimings);
}

TEST(CoreTranscriptionServiceTest, UnsupportedLanguageIsRefusedBeforeAnyAssetRequest) {
    Fixture f;
    try {
        f.service->transcribeJob(f.audio, TranscriptionLanguage::french);
        FAIL() << "expected an error";
    } catch (const TranscriptionError& error) {
        EXPECT_EQ(error.kind(), TranscriptionError::Kind::localeNotSupported);
        // The prefix stops short of the apostrophe, so the check does not depend on which
        // apostrophe character the message uses.
        EXPECT_TRUE(error.userMessage().startsWith("French isn"));
    }
    // Refusal must come before this step, or a model would be requested for a language that cannot
    // be used.
    EXPECT_EQ(f.engine.speech.installationRequests, 0);
    EXPECT_EQ(f.engine.speech.analyzeCalls, 0);
    EXPECT_FALSE(f.slot.isBusy());
}

// Without run times the text cannot be split over time, so both words stay one entry with the
// result's range; 2.0–2.01 is shorter than 0.04 s and becomes 2.0–2.04.
TEST(CoreTranscriptionServiceTest, UntimedResultBecomesOneWordOverTheResult) {
    platform::SpeechResult result;
    result.runs = {{"hello there", std::nullopt, std::nullopt}};
    result.start = 2.0;
    result.end = 2.01;
    const auto segment = SpeechAnalyzerTranscriptionService::segmentFromResult(result);
    ASSERT_EQ(segment.wordTimings.size(), 1u);
    EXPECT_EQ(segment.wordTimings[0].word, "hello there");
    EXPECT_DOUBLE_EQ(segment.wordTimings[0].end, 2.04);
    EXPECT_FLOAT_EQ(segment.confidence, 1.0F);
}

TEST(CoreTranscriptionServiceTest, EngineFailureReleasesTheSlotForTheNextWaiter) {
    Fixture f;
    std::promise<void> entered;
    std::promise<void> fail;
    // A shared future can be copied, which keeps the lambda that captures it by value copyable, as
    // a std::function target must be.
    auto failFuture = fail.get_future().share();
    f.engine.speech.beforeResults = [&, failFuture](const core::CancellationToken&) {
        // The call count is already raised when the hook runs, so 1 picks out the first job. The
        // second job passes straight through; setting the promise twice would throw.
        if (f.engine.speech.analyzeCalls == 1) {
            entered.set_value();
            failFuture.wait();
            throw platform::SpeechEngineError("decoder broke");
        }
    };
    f.engine.speech.results = {timedResult({{"ok", 0.0, 0.5}})};
    // The explicit async policy matters: a deferred task would not start until get(), and the wait
    // for `entered` below would never end.
    auto first = std::async(std::launch::async, [&] {
        return f.service->transcribeJob(f.audio, TranscriptionLanguage::english);
    });
    // Once the first job is inside the engine it holds the slot, so the second one has to queue.
    entered.get_future().wait();
    auto second = std::async(std::launch::async, [&] {
        return f.service->transcribeJob(f.audio, TranscriptionLanguage::english);
    });
    while (f.slot.waitingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Released after the second job is seen waiting, so the failure has to hand the slot to a real
    // waiter.
    fail.set_value();
    EXPECT_THROW(first.get(), platform::SpeechEngineError);
    EXPECT_EQ(second.get().segments.size(), 1u);
    EXPECT_FALSE(f.slot.isBusy());
}

TEST(CoreTranscriptionServiceTest, StalledEngineTimesOutAndFreesTheSlot) {
    Fixture f(std::chrono::milliseconds(100));
    // The test cancels nothing itself, so the run can end only through the stall limit, and the
    // caller must see a time-out, not a cancellation.
    f.engine.speech.beforeResults = vantorel::testing::waitForCancel;
    try {
        f.service->transcribeJob(f.audio, TranscriptionLanguage::english);
        FAIL() << "expected a time-out";
    } catch (const TranscriptionError& error) {
        EXPECT_EQ(error.kind(), TranscriptionError::Kind::transcriptionTimedOut);
    }
    EXPECT_FALSE(f.slot.isBusy());
}

TEST(CoreTranscriptionServiceTest, CancellingWhileWaitingForTheSlot) {
    Fixture f;
    // The test holds the slot itself, which keeps the job queued until it is cancelled.
    auto holder = f.slot.acquire();
    core::CancellationToken token;
    auto waiting = std::async(std::launch::async, [&] {
        return f.service->transcribeJob(f.audio, TranscriptionLanguage::english, {}, token);
    });
    while (f.slot.waitingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    token.cancel();
    EXPECT_THROW(waiting.get(), core::CancelledError);
    EXPECT_EQ(f.engine.speech.analyzeCalls, 0);
    // The slot is still held up to here, since cancelling removes the waiter and not the holder.
    // Being free after this release shows that the cancelled job was not granted the slot.
    f.slot.release(holder);
    EXPECT_FALSE(f.slot.isBusy());
}

TEST(TranscriptCachePayloadTest, AcceptsVersionTwentyFiveAndLater) {
    CoreTranscriptionService::TranscriptCachePayload payload;
    payload.segments = {core::TranscriptSegment::make(0, 1, "hi", 1.0F, {w("hi", 0, 1)})};
    const auto decoded =
        CoreTranscriptionService::TranscriptCachePayload::fromJson(payload.toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->segments, payload.segments);

    // The version is written as set, so this is well-formed JSON that differs from the accepted
    // payload in its version alone.
    payload.formatVersion = 24;
    EXPECT_FALSE(CoreTranscriptionService::TranscriptCachePayload::fromJson(payload.toJson()));
    EXPECT_FALSE(CoreTranscriptionService::TranscriptCachePayload::fromJson("{not json"));
    // The version passes here, so the segment with nothing but an id causes the refusal: one
    // segment that does not decode voids the whole payload.
    EXPECT_FALSE(CoreTranscriptionService::TranscriptCachePayload::fromJson(
        R"({"formatVersion":25,"segments":[{"id":"x"}]})"));
}

// On a desktop whose languages have no model, automatic uses the installed
// model's language instead of refusing the video.
TEST(CoreTranscriptionServiceTest, AutoOnADesktopWithoutAModelForItsLanguagesUsesTheInstalledOne) {
    Fixture f;
    // Shares the fixture's engine, whose one model is en-US, and changes nothing but the desktop's
    // languages. It is declared before the service that points to it, so it outlives that service.
    SpeechAnalyzerTranscriptionService japaneseDesktop{
        &f.engine, [] {
            return std::vector<platform::SpeechLocale>{platform::SpeechLocale("ja-JP"),
                                                       platform::SpeechLocale("de-DE")};
        }};
    CoreTranscriptionService service(&japaneseDesktop, &f.slot);
    f.engine.speech.results = {timedResult({{"hello", 0.5, 0.9}, {"there", 0.9, 1.3}})};
    const auto job = service.transcribeJob(f.audio, TranscriptionLanguage::autoDetect);
    EXPECT_EQ(job.outcome, TranscriptionJobOutcome::success);
    EXPECT_EQ(job.resolvedLocale, "en-US");
    ASSERT_EQ(job.segments.size(), 1u);
    EXPECT_EQ(job.segments[0].text, "Hello there.");
    // A named language without a model is still refused.
    EXPECT_THROW(service.transcribeJob(f.audio, TranscriptionLanguage::japanese),
                 TranscriptionError);
}
