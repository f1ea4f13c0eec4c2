/*
 * Checks the card through its public accessors with good, missing and malformed rationales, and
 * also the rounding of scores and the close button. clipWith() builds a clip in which only the
 * rationale text and the reason are chosen by the test, and goodRationale() supplies text that
 * decodes. The cards are real widgets, so a QApplication must exist when the tests run.
 */
#include "clips/why_this_clip_card.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QTest>

namespace vantorel::clips {
namespace {

core::Clip clipWith(std::optional<QString> rationaleJSON, QString aiReason) {
    core::Clip c;
    c.id = QUuid::createUuid();
    c.title = QStringLiteral("The one habit that doubled my focus");
    c.hookText = QStringLiteral("Nobody tells you this about deep work");
    c.aiReason = std::move(aiReason);
    c.viralityScore = 87;
    c.startTime = 62.0;
    c.endTime = 103.5;
    c.rationaleJSON = std::move(rationaleJSON);
    return c;
}

QString goodRationale() {
    return core::ClipRationale::signalExplanation(0.9, 0.7, 0.85, 0.95, 0.6, 0.8, 0.75, 0.5, 0.65)
        .toJsonText();
}

TEST(WhyThisClipCardTest, RationaleTable) {
    // Only the valid text yields rows, and 8 is also the most the card draws. The other texts must
    // be refused as a whole, even the one that is proper JSON but holds a number under `signals`,
    // and leave the clip's reason in place. The last case has neither source and ends at the fixed
    // sentence.
    const struct {
        const char* name;
        std::optional<QString> json;
        QString aiReason;
        bool decoded;
        int rows;
        QString reason;
    } cases[] = {
        {"valid", goodRationale(), "A complete story with a strong hook.", true, 8,
         "A complete story with a strong hook."},
        {"missing", std::nullopt, "Strong hook.", false, 0, "Strong hook."},
        {"not JSON", QStringLiteral("{not json"), "Strong hook.", false, 0, "Strong hook."},
        {"wrong shape", QStringLiteral(R"({"signals": 3})"), "Strong hook.", false, 0,
         "Strong hook."},
        {"JSON array", QStringLiteral("[1,2]"), "Strong hook.", false, 0, "Strong hook."},
        {"nothing at all", QStringLiteral("garbage"), "", false, 0,
         "No explanation was saved for this clip."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WhyThisClipCard card(clipWith(c.json, c.aiReason));
        EXPECT_EQ(card.rationale().has_value(), c.decoded);
        EXPECT_EQ(card.signalRowCount(), c.rows);
        EXPECT_EQ(card.reasonText(), c.reason);
        // grab() lays out and paints the card without showing it, so the paint code runs for each
        // case too.
        card.resize(card.sizeHint());
        EXPECT_FALSE(card.grab().isNull());
    }
}

TEST(WhyThisClipCardTest, EmptyReasonFallsBackToRationalePhrases) {
    // Two blanks instead of an empty string, so the trim before the fallback is tested as well.
    WhyThisClipCard card(clipWith(goodRationale(), "  "));
    ASSERT_TRUE(card.rationale());
    EXPECT_EQ(card.reasonText(), card.rationale()->highlightPhrases());
    EXPECT_FALSE(card.reasonText().isEmpty());
}

TEST(WhyThisClipCardTest, SignalPercentTable) {
    const struct {
        double score;
        int percent;
    } cases[] = {{0.0, 0}, {0.456, 46}, {1.0, 100}, {73.0, 73}, {140.0, 100}, {-0.2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(WhyThisClipCard::signalPercent(c.score), c.percent) << c.score;
}

TEST(WhyThisClipCardTest, CloseCallsBackAndScreenshot) {
    // Declared before the card, whose callback holds a reference to it, so it outlives the card.
    int closed = 0;
    auto rationale =
        core::ClipRationale::signalExplanation(0.9, 0.7, 0.85, 0.95, 0.6, 0.8, 0.75, 0.5, 0.65);
    rationale.promptMatchScore = 0.82;
    rationale.activityLabel = QStringLiteral("Talking head");
    WhyThisClipCard card(clipWith(rationale.toJsonText(),
                                  "Opens with a bold claim, pays it off with a personal story and "
                                  "ends on a line people will quote."),
                         [&] { ++closed; });
    // Wrapped labels make the height depend on the width; the size hint steps in when the layout
    // gives no height for 440.
    card.resize(440,
                card.heightForWidth(440) > 0 ? card.heightForWidth(440) : card.sizeHint().height());
    card.show();
    auto* close = card.findChild<QAbstractButton*>(QStringLiteral("whyThisClip.close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    card.grab().save(vantorel::testing::picturePath("vantorel-why-this-clip.png"));
}

}  // namespace
}  // namespace vantorel::clips
