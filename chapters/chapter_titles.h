#pragma once

#include "chapters/chapter_export_service.h"
#include "core/cancellation.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace vantorel::language {
class LLMService;
}

// Chapter titles: the clean-up every title passes through, the joining of an
// on-screen label with a spoken seed, and the language model's polish of a
// whole list at once.
namespace vantorel::chapters {

struct ChapterBoundaryCandidate;

// The structured answer asked of the model: one title per chapter.
struct ChapterTitlesLLMOutput {
    QStringList titles;

    static QString schemaName() { return QStringLiteral("ChapterTitlesLLMOutput"); }
    static QJsonObject schema();
    // Throws core::json::DecodeError when "titles" is missing or not a list of texts.
    static ChapterTitlesLLMOutput fromGenerated(const QJsonObject& o);
};

namespace ChapterGenerationService {

// Trimmed, single-spaced, spoken numbers in section labels as digits, shouting
// tamed, trailing ". , ;" dropped, at most 50 characters; never empty ("Section").
QString cleanTitle(const QString& text);
// "step three" → "step 3"; a leading label word capitalised ("Step 3 ...").
QString normalizeSectionLabels(const QString& text);
// "Step 3" + "sanding the edges" → "Step 3: sanding the edges"; otherwise the
// longer of a short label and the seed, or the label.
QString combineLabelAndSeed(const QString& label, const QString& seed);

// One chapter per candidate with a cleaned title; an opening chapter whose
// seed says "start" or "intro" is named "Intro".
std::vector<Chapter> makeChapters(const std::vector<ChapterBoundaryCandidate>& candidates);

// The fixed rules of the polish request and the one line per chapter.
QString chapterTitleInstructions();
QString chapterTitleLines(const std::vector<Chapter>& chapters, const QStringList& excerpts);

// Asks the model for new titles of the whole list; returns the chapters
// unchanged when no model is available, the list has fewer than 3 chapters,
// the request fails or the answer has the wrong count. Never throws, except
// core::CancelledError when the token is cancelled.
std::vector<Chapter> polishTitles(const std::vector<Chapter>& chapters, QStringList excerpts,
                                  const language::LLMService& llm,
                                  const core::CancellationToken& token);

}  // namespace ChapterGenerationService
}  // namespace vantorel::chapters
