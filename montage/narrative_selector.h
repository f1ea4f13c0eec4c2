#pragma once

#include "core/cancellation.h"
#include "core/transcript_segment.h"
#include "language/llm_schemas.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantorel::language {
class LLMService;
}

// Talking-head beat selection by the language model: the transcript becomes a
// compressed timed index; the model picks an ordered list of beats in one pass
// or, for a long index, candidates chunk by chunk and then a final assembly.
// Every answer is checked against the index. Never throws: whatever goes
// wrong becomes a fallback to the standard selection with a reason.
namespace vantorel::montage {

struct MontageSelectedBeat {
    double sourceStart = 0.0;
    double sourceEnd = 0.0;
    std::optional<QString> rationale;
    double viralityScore = 0.0;
    double motionScore = 0.0;
    bool operator==(const MontageSelectedBeat&) const = default;
};

enum class SelectionMethod { singlePass, mapReduce, scoreGreedy };
QString rawValue(SelectionMethod method);

struct NarrativeSelectionResult {
    enum class Kind { composed, insufficientContent, fallbackScoreGreedy };
    Kind kind = Kind::fallbackScoreGreedy;
    std::vector<MontageSelectedBeat> beats;
    double confidence = 0.0;  // composed only
    SelectionMethod method = SelectionMethod::scoreGreedy;
    QString reason;  // insufficient content and fallbacks

    static NarrativeSelectionResult composed(std::vector<MontageSelectedBeat> beats,
                                             double confidence, SelectionMethod method);
    static NarrativeSelectionResult insufficient(const QString& reason);
    static NarrativeSelectionResult fallback(const QString& reason,
                                             std::vector<MontageSelectedBeat> beats = {});
};

// One line of the index.
struct IndexEntry {
    int id = 0;
    double start = 0.0;
    double end = 0.0;
    QString text;
};

class MontageNarrativeSelector {
public:
    static constexpr int contextWindowTokens = 4096;
    static constexpr int reservedTokens = 1300;
    static constexpr int singlePassBudget = contextWindowTokens - reservedTokens;  // 2796
    static constexpr int chunkBudget = 2396;
    static constexpr double singlePassTimeoutSeconds = 45.0;
    static constexpr double mapReduceTotalTimeoutSeconds = 90.0;
    static constexpr int maxWordsPerIndexLine = 16;

    explicit MontageNarrativeSelector(const language::LLMService& llm) : llm_(llm) {}

    // `chronologicalOrder`: keep source order; off, the model may open on the
    // strongest hook and that order is kept. `title` is shown to the model.
    NarrativeSelectionResult selectBeats(
        const core::TranscriptSegments& transcript, bool chronologicalOrder, const QString& title,
        double targetDuration,
        const core::CancellationToken& token = core::CancellationToken::none()) const;

    NarrativeSelectionResult selectByMapReduce(const std::vector<IndexEntry>& entries,
                                               bool chronologicalOrder, const QString& title,
                                               double targetDuration,
                                               const core::CancellationToken& token) const;

private:
    const language::LLMService& llm_;
};

// ---- The pure steps, exposed for tests.
namespace narrative {
// ceil(characters / 3.5), at least 1.
int estimateTokens(const QString& text);
QString shortenToWords(const QString& text, int count);
QString formatIndexTime(double seconds);
QString renderIndex(const std::vector<IndexEntry>& entries);
std::vector<std::vector<IndexEntry>> chunkIndex(const std::vector<IndexEntry>& entries,
                                                int budget = MontageNarrativeSelector::chunkBudget);
// The rules (instructions) of each request; the index follows as user text.
QString singlePassRules(const QString& title, double targetDuration, bool chronological);
QString chunkRules(const QString& title, int k, int n, double targetDuration, bool chronological);
QString assemblyRules(const QString& title, double targetDuration, bool chronological);
QString candidateLine(int index, const MontageSelectedBeat& beat);
// Snaps the beats to the index lines, drops short and overlapping ones and
// stops at the cap. The survivors come back in source order, whatever order
// they were given in.
std::vector<MontageSelectedBeat> validateBeats(const std::vector<MontageSelectedBeat>& beats,
                                               const std::vector<IndexEntry>& entries, double cap);
NarrativeSelectionResult interpretModelOutput(const language::MontageNarrativeLLMOutput& output,
                                              const std::vector<IndexEntry>& entries,
                                              SelectionMethod method, double targetDuration);
QString fallbackReason(const QString& errorText);
}  // namespace narrative

}  // namespace vantorel::montage
