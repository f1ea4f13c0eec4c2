#pragma once

#include "analysis/semantic_segmentation.h"

#include <QString>

#include <vector>

namespace vantorel::analysis {

// Finds and repairs clips that open on a reference explained earlier, end on
// a setup whose payoff comes later, or drop a qualifier right after them.
namespace ContextCompletenessGuard {

struct Finding {
    enum class Kind {
        backfilledOpening,
        extendedForPayoff,
        pulledInQualifier,
        unresolvedOpening,
        missingPayoff,
        severedQualifier,
    };
    Kind kind = Kind::backfilledOpening;
    QString description;

    static Finding of(Kind kind);
    bool isSerious() const;
    bool operator==(const Finding&) const = default;
};

QString rawValue(Finding::Kind kind);
QString descriptionOf(Finding::Kind kind);

struct RepairResult {
    std::vector<SentenceSpan> sentences;
    std::vector<Finding> findings;
    double completenessScore = 1.0;
};

bool opensOnUnresolvedReference(const QString& text);
bool endsOnOpenSetup(const QString& text, bool endsOnCompleteSentence);
bool startsWithQualifier(const QString& text);
std::vector<Finding> audit(const std::vector<SentenceSpan>& sentences);
double completenessScore(const std::vector<Finding>& findings);
// `window` must be consecutive sentences of `allSentences` (time order).
RepairResult repair(const std::vector<SentenceSpan>& window,
                    const std::vector<SentenceSpan>& allSentences, double maximumDuration);

}  // namespace ContextCompletenessGuard
}  // namespace vantorel::analysis
