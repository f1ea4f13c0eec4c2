#include "language/language_model_watch.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <map>
#include <vector>

using vantorel::language::LanguageModelAvailability;
using vantorel::language::LanguageModelWatch;
using Question = LanguageModelWatch::Question;

namespace {

// A clock that moves only when told, and a probe answering from a script.
struct World {
    std::map<quint64, std::pair<qint64, std::function<void()>>> timers;
    quint64 next = 1;
    qint64 now = 0;
    std::vector<LanguageModelAvailability> script;
    int asked = 0;
    std::vector<std::function<void(LanguageModelAvailability)>> heldAnswers;
    bool holdAnswers = false;

    LanguageModelWatch::Clock clock() {
        return {[this](int ms, std::function<void()> fn) {
                    timers[next] = {now + ms, std::move(fn)};
                    return next++;
                },
                [this](quint64 handle) { timers.erase(handle); }};
    }
    LanguageModelWatch::AvailabilityProbe probe() {
        return [this](std::function<void(LanguageModelAvailability)> answer) {
            const auto availability = script.at(std::min<size_t>(asked, script.size() - 1));
            ++asked;
            if (holdAnswers)
                heldAnswers.push_back(answer);
            else
                answer(availability);
        };
    }
    void advance(qint64 ms) {
        now += ms;
        for (;;) {
            auto due = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.first <= now &&
                    (due == timers.end() || it->second.first < due->second.first))
                    due = it;
            if (due == timers.end()) return;
            auto fn = std::move(due->second.second);
            timers.erase(due);
            fn();
        }
    }
};

using Heard = std::vector<std::pair<LanguageModelAvailability, Question>>;

Heard heard(const QSignalSpy& spy) {
    Heard out;
    for (const auto& args : spy)
        out.emplace_back(args.at(0).value<LanguageModelAvailability>(),
                         args.at(1).value<Question>());
    return out;
}

}  // namespace

TEST(LanguageModelWatch, EachAnswerSaysWhichQuestionItAnswers) {
    using A = LanguageModelAvailability;
    World world;
    LanguageModelWatch watch(world.clock());
    QSignalSpy spy(&watch, &LanguageModelWatch::availabilityAnswered);
    watch.check();
    EXPECT_EQ(world.asked, 0) << "no probe, no question";

    world.script = {A::notReady, A::notReady, A::notReady, A::available};
    watch.setAvailabilityProbe(world.probe());
    watch.check();
    watch.startReadinessPolling();
    watch.startReadinessPolling();  // one poll
    EXPECT_TRUE(watch.isPollingReadiness());
    world.advance(LanguageModelWatch::kPollIntervalMs);
    world.advance(LanguageModelWatch::kPollIntervalMs);
    EXPECT_TRUE(watch.isPollingReadiness()) << "still loading: asked again";
    world.advance(LanguageModelWatch::kPollIntervalMs);
    EXPECT_FALSE(watch.isPollingReadiness()) << "an answer other than loading ends the poll";
    world.advance(10 * LanguageModelWatch::kPollIntervalMs);
    EXPECT_EQ(heard(spy), (Heard{{A::notReady, Question::check},
                                 {A::notReady, Question::readinessPoll},
                                 {A::notReady, Question::readinessPoll},
                                 {A::available, Question::readinessPoll}}));
    EXPECT_EQ(watch.lastAvailability(), A::available);
}

TEST(LanguageModelWatch, AnAnswerToAStoppedPollIsNotHeard) {
    using A = LanguageModelAvailability;
    World world;
    LanguageModelWatch watch(world.clock());
    world.script = {A::available};
    world.holdAnswers = true;
    watch.setAvailabilityProbe(world.probe());
    QSignalSpy spy(&watch, &LanguageModelWatch::availabilityAnswered);
    watch.startReadinessPolling();
    world.advance(LanguageModelWatch::kPollIntervalMs);
    ASSERT_EQ(world.heldAnswers.size(), 1u);
    watch.stopReadinessPolling();
    world.heldAnswers.front()(A::available);
    EXPECT_TRUE(spy.isEmpty());
}
