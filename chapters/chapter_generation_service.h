#pragma once

#include "chapters/chapter_export_service.h"
#include "chapters/chapter_fusion.h"
#include "core/cancellation.h"
#include "core/database_service.h"
#include "core/project.h"
#include "core/transcript_segment.h"
#include "platform/text_recognition.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::language {
class LLMService;
}

// Turns a project's source video into YouTube chapters: the current cache when
// there is one, else on-screen titles, spoken cues and topic shifts fused into
// boundaries, titled (polished by the language model when one answers), given
// fallback structure when too little was found, and checked against the rules.
// Generation writes nothing; ChapterExportService::saveCached stores a result.
namespace vantorel::chapters {

namespace ChapterGenerationService {

enum class Phase { readingOverlays, analyzingTranscript, fusing, polishing, done };
// The status text shown while a generation runs ("Reading on-screen titles…").
QString phaseText(Phase phase);
std::optional<Phase> phaseFromText(const QString& text);

// What a generation reads and asks; the application's shared services by default.
struct GenerationContext {
    core::DatabaseService* database = nullptr;                   // null: the shared store
    const language::LLMService* llm = nullptr;                   // null: the shared service
    std::shared_ptr<const platform::TextRecognizer> recognizer;  // null: the platform's
};

// The chapters in time order (a current cache in its saved order). Throws
// ChaptersError: videoUnreadable, noTranscript, insufficientStructure, or
// cancelled when the token is cancelled between steps. `progress` is called
// on the generating thread.
std::vector<Chapter> generate(
    const core::Project& project, bool forceRegenerate, const std::function<void(Phase)>& progress,
    const GenerationContext& context = {},
    const core::CancellationToken& token = core::CancellationToken::none());

// ---- Steps, exposed for tests
// Texts of the segments overlapping (from, to), strictly, joined by spaces.
QString transcriptText(const core::TranscriptSegments& segments, double from, double to);
// An "Intro" at 0 when missing, and sections at a third and two thirds of
// longer videos when two chapters or fewer were found.
std::vector<Chapter> ensureMinimumStructure(const std::vector<Chapter>& chapters,
                                            const core::TranscriptSegments& segments,
                                            double duration);
// One transcript excerpt per chapter in time order (the last one 45 s long).
QStringList chapterExcerpts(const std::vector<Chapter>& chapters,
                            const core::TranscriptSegments& segments);
// Starts clamped into the video (the last at least 10 s before its end),
// merged at 10 s spacing, titled again; in time order.
std::vector<Chapter> finalizeChapters(const std::vector<Chapter>& chapters, double duration);
std::vector<Chapter> sortChaptersByTime(std::vector<Chapter> chapters);
int sourcePriority(ChapterSource source);

}  // namespace ChapterGenerationService
}  // namespace vantorel::chapters
