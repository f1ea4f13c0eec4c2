#include "language/clip_titles.h"

#include "language/language_test_support.h"
#include "language/title_quality_gate.h"
#include "language/title_ranking.h"

#include <gtest/gtest.h>

using namespace vantorel::language;

namespace {

// Transcripts as the recogniser's words reach the title rules: lower-case
// words with the sentence capitals and stops the transcription adds.
const QString kOverlapA = QStringLiteral(
    "This beautiful product changed how I start the morning. I grind the beans the night before "
    "and the coffee is ready when I wake up.");
const QString kOverlapB = QStringLiteral(
    "This beautiful product changed how I start the morning. I grind the beans the night before.");

bool endsInStockPhrase(const QString& title) {
    for (const char* stock : {": The Key Moment", "Actually Means", "Matters", "Worth Watching"})
        if (title.endsWith(QLatin1String(stock))) return true;
    return false;
}

}  // namespace

TEST(ClipTitles, ClipsOfOneProjectNeverShareATitle) {
    struct Case {
        const char* name;
        QStringList transcripts;
    };
    const std::vector<Case> cases{
        {"overlapping clips of one talk", {kOverlapA, kOverlapB, kOverlapB}},
        {"one sentence said three times",
         {"Water the garden before the sun comes up.", "Water the garden before the sun comes up.",
          "Water the garden before the sun comes up."}},
        {"short texts", {"Good morning everyone", "Good morning everyone", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList titles;
        for (int i = 0; i < c.transcripts.size(); ++i) {
            const QString& transcript = c.transcripts[i];
            const QString title = ClipTitles::uniqueTitle(
                ClipTitles::offlineCandidates(transcript, QStringLiteral("Morning Coffee"), i),
                transcript, ClipTitles::takenKeys(titles));
            SCOPED_TRACE(title.toStdString());
            EXPECT_FALSE(title.isEmpty());
            EXPECT_TRUE(title.front().isUpper());
            for (const QString& other : titles)
                EXPECT_NE(normalizedTitleKey(title), normalizedTitleKey(other))
                    << other.toStdString();
            titles << title;
        }
    }
}

TEST(ClipTitles, TheClipsOwnSentenceComesBeforeAStockFormula) {
    const QStringList candidates =
        ClipTitles::offlineCandidates(kOverlapA, QStringLiteral("Beautiful Product"), 0);
    ASSERT_FALSE(candidates.isEmpty());
    EXPECT_FALSE(endsInStockPhrase(candidates.first())) << candidates.first().toStdString();
    EXPECT_TRUE(kOverlapA.contains(candidates.first(), Qt::CaseInsensitive))
        << candidates.first().toStdString();
}

TEST(ClipTitles, ATakenTitleGivesWayToAnotherSentenceThenToANumber) {
    const QString transcript = QStringLiteral(
        "Grind the beans the night before. Keep the kettle on a timer so it boils at six.");
    const QStringList candidates{QStringLiteral("Grind the Beans the Night Before")};
    QStringList titles;
    for (int i = 0; i < 6; ++i) {
        const QString title =
            ClipTitles::uniqueTitle(candidates, transcript, ClipTitles::takenKeys(titles));
        SCOPED_TRACE(title.toStdString());
        EXPECT_FALSE(isDanglingFragment(title));
        EXPECT_FALSE(ClipTitles::takenKeys(titles).contains(normalizedTitleKey(title)));
        titles << title;
    }
    EXPECT_EQ(titles.first(), candidates.first());
    // The other sentence before any number.
    EXPECT_TRUE(titles.at(1).startsWith(QLatin1String("Keep the kettle"), Qt::CaseInsensitive))
        << titles.at(1).toStdString();
    // Then numbers, in order.
    EXPECT_TRUE(titles.contains("Grind the Beans the Night Before (2)"))
        << titles.join(" | ").toStdString();
    EXPECT_EQ(titles.last(),
              "Grind the Beans the Night Before (" +
                  QString::number(titles.size() -
                                  titles.indexOf("Grind the Beans the Night Before (2)") + 1) +
                  ")");
}
