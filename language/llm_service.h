#pragma once

#include "core/cancellation.h"
#include "core/error.h"
#include "core/scoring_types.h"
#include "core/transcript_segment.h"
#include "language/llm_schemas.h"
#include "platform/language_model.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The one road to the language model. Every request is stateless (one system
// message with the fixed instructions, one user message with the outside
// text), has a time limit, honours a cancellation token, and goes through the
// backend's request cap. All operations block the calling thread: run them off
// the GUI thread.
namespace vantorel::language {

// A failed model request as the services report it.
class LLMError : public core::Error {
public:
    // "LLM inference failed: " + message.
    static LLMError inferenceFailed(const QString& message) { return LLMError(message); }
    const QString& message() const { return message_; }
    // inferenceFailed("…"), as logs show the error.
    QString debugDescription() const {
        return QStringLiteral("inferenceFailed(\"%1\")").arg(message_);
    }

private:
    explicit LLMError(const QString& message)
        : core::Error(QStringLiteral("LLM inference failed: ") + message), message_(message) {}
    QString message_;
};

// Prompt text split for the chat roles: the fixed rules as instructions (system
// message) and the outside text (transcript) as the user message.
struct ModelPrompt {
    QString instructions;
    QString userText;
    // The whole prompt as one text (for logs and tests).
    QString text() const { return instructions + userText; }
};

class LLMService {
public:
    static constexpr int topicSummaryReservedTokens = 1400;

    explicit LLMService(std::shared_ptr<platform::LanguageModelBackend> backend);
    // Created on first use from the shared backend; lives for the process.
    static LLMService& shared();

    platform::LanguageModelBackend& backend() const { return *backend_; }
    bool isAvailable() const;
    int contextSize() const;
    // ceil(characters / 3.5), at least 1.
    static int heuristicTokenCount(const QString& text);
    // The server's count when it can count; else the heuristic. Never throws.
    int countTokens(const QString& text, const core::CancellationToken& token) const;

    // Plain text answer; throws LLMError, platform::LanguageModelError or
    // core::CancelledError.
    QString generateText(const ModelPrompt& prompt, const core::CancellationToken& token,
                         std::optional<std::chrono::milliseconds> timeLimit = {}) const;

    // One value of a generable type; the schema goes with the request and into
    // the instructions. A time limit that expires throws
    // LLMError::inferenceFailed("Timed out after Ns").
    template <typename T>
    T respondStructured(const ModelPrompt& prompt, const core::CancellationToken& token,
                        std::optional<std::chrono::milliseconds> timeLimit = {}) const {
        return T::fromGenerated(guided(prompt, T::schemaName(), T::schema(), token, timeLimit));
    }

    // ---- Topic summary
    std::optional<TopicSummary> summarizeTopic(const std::vector<core::TranscriptSegment>& segments,
                                               const core::CancellationToken& token) const;
    std::optional<TopicSummary> summarizeTopicSinglePass(
        const QString& joinedIndex, const core::CancellationToken& token) const;
    std::optional<TopicSummary> summarizeTopicMapReduce(const QStringList& lines, int budget,
                                                        const core::CancellationToken& token) const;

    // ---- Chunk scoring: one result per chunk, in order; never fails (a
    // cancelled token throws core::CancelledError).
    std::vector<core::ClipResult> scoreChunk(const std::vector<core::ScoringCandidate>& chunks,
                                             const std::optional<QString>& focus,
                                             const std::optional<TopicSummary>& summary,
                                             const core::CancellationToken& token) const;
    core::ClipResult requestChunkScore(const QString& text, const std::optional<QString>& focus,
                                       const std::optional<TopicSummary>& summary,
                                       double windowStart, double windowEnd,
                                       const core::CancellationToken& token) const;

    // ---- Hook lines (never fails; falls back to sentences of the transcript).
    QStringList generateHooks(const QString& title, core::ClipCategory category,
                              const QString& transcript,
                              const core::CancellationToken& token) const;

private:
    QJsonObject guided(const ModelPrompt& prompt, const QString& schemaName,
                       const core::json::OrderedObject& schema,
                       const core::CancellationToken& token,
                       std::optional<std::chrono::milliseconds> timeLimit) const;

    std::shared_ptr<platform::LanguageModelBackend> backend_;
};

// ---- Prompt builders and helpers (pure)
std::optional<QString> timedIndexLine(const core::TranscriptSegment& segment);
QStringList buildTimedTranscriptIndex(const std::vector<core::TranscriptSegment>& segments);
std::vector<QStringList> chunkIndexLines(const QStringList& lines, int chunkBudget);
QString chunkSummaryBlock(int number, const TopicSummary& partial);
ModelPrompt singlePassSummaryPrompt(const QString& joinedIndex);
ModelPrompt chunkSummaryPrompt(int k, int n, const QString& chunkText);
ModelPrompt mergeSummaryPrompt(const QString& blocks);
// Budget and chunk budget for a context size.
std::pair<int, int> topicSummaryBudgets(int contextSize);

ModelPrompt buildChunkScoringPrompt(const QString& text, const std::optional<QString>& focus,
                                    const std::optional<TopicSummary>& summary);
ModelPrompt buildHookPrompt(const QString& title, core::ClipCategory category,
                            const QString& trimmedTranscript);

}  // namespace vantorel::language
