#pragma once

#include <QString>

#include <optional>

// Rule-based reading of a clip text: its subject, a problem and an action
// label, its vibe, and whether a title merely repeats the speaker's opening.
namespace vantorel::language::ClipMetadataGenerator {

enum class ClipVibe { tutorial, transformation, reaction, story, general };

// The case name ("tutorial", "reaction", ...).
QString vibeName(ClipVibe vibe);

struct ContentAnalysis {
    std::optional<QString> subject;
    std::optional<QString> problem;
    std::optional<QString> action;
    ClipVibe vibe = ClipVibe::general;
    bool operator==(const ContentAnalysis&) const = default;
};

ContentAnalysis analyzeContent(const QString& text);
bool isSpecificPhrase(const QString& phrase);
ClipVibe detectVibe(const QString& lowerText, const ContentAnalysis& analysis);
bool isSpokenOpening(const QString& title, const QString& transcript);

// Steps of analyzeContent, on lower-cased text.
std::optional<QString> extractSubject(const QString& lowerText);
std::optional<QString> extractProblem(const QString& lowerText);
std::optional<QString> extractAction(const QString& lowerText);
int subjectScore(const QString& phrase, int offset, const QString& text);

}  // namespace vantorel::language::ClipMetadataGenerator
