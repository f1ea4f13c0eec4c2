/*
 * Turns transcripts into topic summaries, clip scores and hook lines by way of a language model.
 * Free functions build the prompts and split long input; the LLMService methods send them through
 * the shared backend_, as plain text or as schema-guided JSON. A topic summary is made before
 * scoring when it is wanted, because the scoring prompt takes it as an optional input and changes
 * its wording with it. When the model fails, the methods settle for less: no summary or a partial
 * one, an offline score, or sentences picked from the transcript.
 */
#include "language/llm_service.h"

#include "core/clock_text.h"
#include "core/json.h"
#include "language/clip_content_analysis.h"
#include "language/clip_metadata_generator.h"
#include "language/language_logging.h"
#include "language/scoring_result_mapping.h"
#include "language/timed_request.h"
#include "language/title_quality_gate.h"
#include "language/title_text.h"

#include "core/transcript_quality_filter.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <cmath>
#include <mutex>

namespace vantorel::language {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// LLMError is looked for at run time because the handlers here catch plain std::exception. Its
// debug description goes to the log; other exceptions give their user message.
QString errorText(const std::exception& e) {
    if (const auto* llm = dynamic_cast<const LLMError*>(&e)) return llm->debugDescription();
    return core::userMessage(e);
}

QString fixed2(double v) {
    return QString::number(v, 'f', 2);
}

}  // namespace

// ---------------------------------------------------------------------------
// Gateway

LLMService::LLMService(std::shared_ptr<platform::LanguageModelBackend> backend)
    : backend_(std::move(backend)) {}

// The instance is made on first use, and call_once keeps two threads that arrive together from
// building two. It is never deleted, so code that runs during static destruction can still reach
// it.
LLMService& LLMService::shared() {
    static LLMService* instance = nullptr;
    static std::once_flag once;
    std::call_once(once,
                   [] { instance = new LLMService(platform::LanguageModelBackend::shared()); });
    return *instance;
}

bool LLMService::isAvailable() const {
    return backend_->availability().isAvailable();
}

int LLMService::contextSize() const {
    return backend_->contextSize();
}

// Estimates one token per 3.5 units of textLength, rounded up and never below 1: length 35 gives
// 10, length 36 gives 11, and empty text gives 1. chunkIndexLines uses the same ratio, so change
// both together.
int LLMService::heuristicTokenCount(const QString& text) {
    return std::max(1, int(std::ceil(double(textLength(text)) / 3.5)));
}

// Asks the backend for an exact count and falls back to the estimate when it has none or fails.
// The result may therefore be approximate, and callers can't tell which kind they got.
int LLMService::countTokens(const QString& text, const core::CancellationToken& token) const {
    try {
        if (const auto n = backend_->countTokens(text, token)) return *n;
    } catch (const core::CancelledError&) {
        // A cancel must leave this function. This handler stands before the general one so that a
        // cancelled count is not replaced by an estimate and the work carried on.
        throw;
    } catch (const std::exception& e) {
        qCInfo(lcLanguage).noquote()
            << "[TopicSummary] tokenCount failed (" + errorText(e) + ") — using heuristic";
    }
    // Reached in two ways: the backend returned no count, which is not logged, or it threw, which
    // is.
    return heuristicTokenCount(text);
}

QString LLMService::generateText(const ModelPrompt& prompt, const core::CancellationToken& token,
                                 std::optional<milliseconds> timeLimit) const {
    // A timeout is rewritten as LLMError, so callers handle one error type for failed inference.
    // Other errors, cancellation among them, pass through unchanged. An absent timeLimit is handed
    // on as it is.
    try {
        return backend_->generate({prompt.instructions, prompt.userText, timeLimit}, token);
    } catch (const platform::LanguageModelError& e) {
        if (e.kind() == platform::LanguageModelError::Kind::timedOut)
            throw LLMError::inferenceFailed(
                QStringLiteral("Timed out after %1s").arg(e.timeoutSeconds()));
        throw;
    }
}

QJsonObject LLMService::guided(const ModelPrompt& prompt, const QString& schemaName,
                               const core::json::OrderedObject& schema,
                               const core::CancellationToken& token,
                               std::optional<milliseconds> timeLimit) const {
    // The schema travels twice: as text in the instructions, where the model can read it, and as
    // an argument to generateGuided. The text adds to the prompt's length. The blank line is put
    // in only when there are instructions for it to separate.
    QString instructions = prompt.instructions;
    if (!instructions.isEmpty()) instructions += QStringLiteral("\n\n");
    instructions += QStringLiteral("Answer with one JSON object of type ") + schemaName +
                    QStringLiteral(" that follows this JSON schema:\n") +
                    QString::fromUtf8(schema.toJson());
    try {
        return backend_->generateGuided({instructions, prompt.userText, timeLimit}, schemaName,
                                        schema, token);
    } catch (const platform::LanguageModelError& e) {
        // Same translation as in generateText; keep the two alike, so that a timeout reads the
        // same for text and structured requests.
        if (e.kind() == platform::LanguageModelError::Kind::timedOut)
            throw LLMError::inferenceFailed(
                QStringLiteral("Timed out after %1s").arg(e.timeoutSeconds()));
        throw;
    }
}

// ---------------------------------------------------------------------------
// Topic summary

std::optional<QString> timedIndexLine(const core::TranscriptSegment& segment) {
    // Makes one index line for a segment: a clock time in brackets, then its opening words.
    // Segments whose trimmed text is shorter than 13 give nothing, which drops brief interjections
    // from the index.
    QString text = segment.text;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    if (textLength(text) < 13) return std::nullopt;
    // Splitting at runs of whitespace and joining with single spaces also evens out the spacing
    // inside the text. A segment of 28 words is kept whole; one of 29 is cut to 28 and gets an
    // ellipsis.
    const QStringList words =
        text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString body = words.size() > 28
                             ? words.mid(0, 28).join(QLatin1Char(' ')) + QStringLiteral("…")
                             : words.join(QLatin1Char(' '));
    return QLatin1Char('[') + core::clockText(segment.startTime, core::ClockForm::paddedMinutes) +
           QStringLiteral("] ") + body;
}

// Keeps the order of the segments. The list can be empty even when there are segments, if each of
// them is too short for a line, and summarizeTopic then treats the transcript as empty.
QStringList buildTimedTranscriptIndex(const std::vector<core::TranscriptSegment>& segments) {
    QStringList out;
    for (const auto& s : segments)
        if (const auto line = timedIndexLine(s)) out << *line;
    return out;
}

// Packs whole lines into chunks in their original order, filling each one before starting the
// next. Lines are never split, so a timestamp stays with its words.
std::vector<QStringList> chunkIndexLines(const QStringList& lines, int chunkBudget) {
    std::vector<QStringList> chunks;
    QStringList current;
    int total = 0;
    for (const QString& line : lines) {
        // The added 1 stands for the newline that joins the line to the next. A line of length 69
        // counts as 70 / 3.5 = 20 tokens, so a budget of 400 holds twenty such lines and the
        // twenty-first opens a new chunk.
        const int estimate = std::max(1, int(std::ceil(double(textLength(line) + 1) / 3.5)));
        // The test for an empty chunk lets a line that is larger than the whole budget in as a
        // chunk of its own. Without it an empty chunk would be pushed ahead of such a line.
        if (!current.isEmpty() && total + estimate > chunkBudget) {
            chunks.push_back(current);
            current.clear();
            total = 0;
        }
        current << line;
        total += estimate;
    }
    // The loop stores a chunk only when the next line doesn't fit, so the last one is still
    // pending here. With no lines there is none, and the result is empty.
    if (!current.isEmpty()) chunks.push_back(current);
    return chunks;
}

// Lays out one partial summary as labelled text for the merge prompt. The number is the position
// among the summaries that succeeded, which differs from the transcript chunk's number once a
// chunk has failed.
QString chunkSummaryBlock(int number, const TopicSummary& p) {
    return QStringLiteral("CHUNK %1:\nThesis: ").arg(number) + p.main_thesis +
           QStringLiteral("\nThemes: ") + p.key_themes.join(QStringLiteral("; ")) +
           QStringLiteral("\nAudience: ") + p.target_audience + QStringLiteral("\nTone: ") + p.tone;
}

// The instructions end with the heading and the index goes in the user text, so the heading has to
// stay last. The other prompt builders follow the same pattern.
ModelPrompt singlePassSummaryPrompt(const QString& joinedIndex) {
    return {QStringLiteral(
                "Summarize the MAIN TOPIC of this long-form video from the timed transcript index "
                "below.\n"
                "Produce: one clear main_thesis sentence, 3–5 key_themes, plus target_audience and "
                "tone when inferable.\n"
                "Focus on the throughline / subject matter — ignore jokes, asides, and one-off "
                "tangents unless they ARE the subject.\n"
                "Do not invent topics not supported by the transcript.\n"
                "\n"
                "TRANSCRIPT INDEX:\n"),
            joinedIndex};
}

// k counts from 1 up to n. The model is told that it sees one part of a longer video, so that it
// doesn't present the chunk's theme as that of the whole.
ModelPrompt chunkSummaryPrompt(int k, int n, const QString& chunkText) {
    return {
        QStringLiteral("This is chunk %1 of %2 of a timed transcript index from one long-form "
                       "video.\n")
                .arg(k)
                .arg(n) +
            QStringLiteral("Summarize the main thesis and key themes present IN THIS CHUNK only "
                           "(3–5 themes).\n"
                           "Prefer substantive subject matter over tangents.\n"
                           "\n"
                           "TRANSCRIPT CHUNK:\n"),
        chunkText};
}

ModelPrompt mergeSummaryPrompt(const QString& blocks) {
    return {QStringLiteral(
                "Merge these per-chunk topic summaries into ONE final TopicSummary for the whole "
                "video.\n"
                "Resolve conflicts toward the dominant throughline. Keep main_thesis to one "
                "sentence and 3–5 key_themes.\n"
                "Drop niche tangents that appear in only one chunk unless they dominate the "
                "material.\n"
                "\n"
                "CHUNK SUMMARIES:\n"),
            blocks};
}

// Returns the limit for a single-pass prompt and the smaller one for a chunk. The chunk limit
// covers index lines only, so the difference leaves room for the wording of chunkSummaryPrompt.
// With 3000 tokens left after the reserve the pair is 3000 and 2800; with 450 left the floors
// apply and give 500 and 400.
std::pair<int, int> topicSummaryBudgets(int contextSize) {
    const int budget = std::max(contextSize - LLMService::topicSummaryReservedTokens, 500);
    return {budget, std::max(budget - 200, 400)};
}

// Gives nothing when the model is unavailable, when the index is empty or when summarizing fails;
// the log tells these apart. Callers must be ready to go on without a summary. A cancel during the
// token count leaves as an exception, since the count is made outside any handler here.
std::optional<TopicSummary> LLMService::summarizeTopic(
    const std::vector<core::TranscriptSegment>& segments,
    const core::CancellationToken& token) const {
    if (!isAvailable()) {
        qCInfo(lcLanguage).noquote() << "[TopicSummary] skipped — Foundation Models unavailable";
        return std::nullopt;
    }
    const QStringList lines = buildTimedTranscriptIndex(segments);
    if (lines.isEmpty()) {
        qCInfo(lcLanguage).noquote() << "[TopicSummary] skipped — empty transcript";
        return std::nullopt;
    }
    QElapsedTimer clock;
    clock.start();
    const int ctx = contextSize();
    const auto [budget, chunkBudget] = topicSummaryBudgets(ctx);
    Q_UNUSED(chunkBudget);
    const QString joined = lines.join(QLatin1Char('\n'));
    // The count covers the full single-pass prompt, instructions included, and not just the index,
    // because it decides whether that very prompt fits.
    const int tokens = countTokens(singlePassSummaryPrompt(joined).text(), token);
    qCInfo(lcLanguage).noquote()
        << QStringLiteral("[TopicSummary] lines=%1 tokens≈%2 budget=%3 contextSize=%4")
               .arg(lines.size())
               .arg(tokens)
               .arg(budget)
               .arg(ctx);
    // A prompt that exactly meets the budget still goes out in one pass; one token more sends the
    // lines through the chunked route. That route takes the separate lines and not the joined
    // text, since it has to divide them.
    const std::optional<TopicSummary> summary = tokens > budget
                                                    ? summarizeTopicMapReduce(lines, budget, token)
                                                    : summarizeTopicSinglePass(joined, token);
    const double elapsed = double(clock.elapsed()) / 1000.0;
    if (summary)
        qCInfo(lcLanguage).noquote() << "[TopicSummary] done in " + fixed2(elapsed) + "s — \"" +
                                            textPrefix(summary->main_thesis, 80) + "\"";
    else
        qCInfo(lcLanguage).noquote() << "[TopicSummary] failed after " + fixed2(elapsed) + "s";
    return summary;
}

std::optional<TopicSummary> LLMService::summarizeTopicSinglePass(
    const QString& joinedIndex, const core::CancellationToken& token) const {
    // A failed request is logged and gives nothing. There is no second try and no switch to the
    // chunked route.
    try {
        return respondStructuredWithin<TopicSummary>(*this, singlePassSummaryPrompt(joinedIndex),
                                                     45.0, token);
    } catch (const std::exception& e) {
        qCInfo(lcLanguage).noquote() << "[TopicSummary] single-pass failed: " + errorText(e);
        return std::nullopt;
    }
}

std::optional<TopicSummary> LLMService::summarizeTopicMapReduce(
    const QStringList& lines, int budget, const core::CancellationToken& token) const {
    // This is the formula behind the second value of topicSummaryBudgets. Change the two together,
    // or the chunk sizes will no longer match what that function reports.
    const auto chunks = chunkIndexLines(lines, std::max(budget - 200, 400));
    if (chunks.empty()) return std::nullopt;
    const int n = int(chunks.size());
    qCInfo(lcLanguage).noquote() << QStringLiteral("[TopicSummary] map-reduce chunks=%1").arg(n);
    std::vector<TopicSummary> partials;
    // Chunks are summarized one after another, so the waiting time grows with their number. Four
    // chunks may use up to 4 × 35 seconds of time limits, plus 40 for the merge.
    for (int k = 1; k <= n; ++k) {
        try {
            partials.push_back(respondStructured<TopicSummary>(
                chunkSummaryPrompt(k, n, chunks[k - 1].join(QLatin1Char('\n'))), token,
                seconds(35)));
        } catch (const std::exception& e) {
            // A failed chunk is logged and left out, so one bad answer doesn't cost the whole
            // summary. The result then rests on the remaining chunks.
            qCInfo(lcLanguage).noquote()
                << QStringLiteral("[TopicSummary] chunk %1/%2 failed: ").arg(k).arg(n) +
                       errorText(e);
        }
    }
    if (partials.empty()) return std::nullopt;
    // A lone partial needs no merging, whether there was one chunk from the start or the others
    // failed. Returning it here saves a model request.
    if (partials.size() == 1) return partials.front();
    // The blocks are numbered afresh from 1 without gaps. If chunk 2 of 3 failed, the merge prompt
    // shows CHUNK 1 and CHUNK 2, the latter made from the third chunk.
    QStringList blocks;
    for (size_t i = 0; i < partials.size(); ++i)
        blocks << chunkSummaryBlock(int(i) + 1, partials[i]);
    try {
        return respondStructured<TopicSummary>(mergeSummaryPrompt(blocks.join("\n\n")), token,
                                               seconds(40));
    } catch (const std::exception& e) {
        qCInfo(lcLanguage).noquote()
            << "[TopicSummary] reduce failed: " + errorText(e) + " — using first partial";
        // When the merge fails, the earliest partial that succeeded stands in for the whole video.
        // It describes only its own stretch of the transcript, but callers still get a thesis to
        // score against.
        return partials.front();
    }
}

// ---------------------------------------------------------------------------
// Chunk scoring

ModelPrompt buildChunkScoringPrompt(const QString& text, const std::optional<QString>& focus,
                                    const std::optional<TopicSummary>& summary) {
    QString p = QStringLiteral("Analyze this transcript for viral short-form video potential.\n");
    if (summary) p += summary->promptBlock() + QStringLiteral("\n");
    // An empty focus counts as no focus, so no priority rule is added for it. The rule keeps two
    // things apart: the focus steers which clips are preferred, while topic_relevance still
    // reports the distance from the thesis.
    if (focus && !focus->isEmpty())
        p += QStringLiteral("User focus: ") + *focus +
             QStringLiteral(
                 ".\nPRIORITY: Prefer clips matching this user focus even if they are "
                 "tangential to the video thesis.\nStill score topic_relevance against "
                 "the VIDEO THESIS below (for reporting), but selection should favor the "
                 "user focus.");
    p += QStringLiteral(
        "\n\nScore 0–100 on:\n"
        "- Hook strength (compelling opening statement, question, or claim)\n"
        "- Emotional resonance (surprise, humor, inspiration, vulnerability, controversy)\n"
        "- Quotability (shareable standalone quote)\n"
        "- Narrative arc (setup → tension → resolution)\n"
        "- Information density (teaches, reveals, or reframes something)\n");
    // The meaning of topic_relevance depends on the summary. With one it measures closeness to the
    // video's thesis, even when a focus is set; without one it measures closeness to the user's
    // focus, and 0 means that there was none. Scores from the two cases are therefore not
    // comparable.
    p += summary
             ? QStringLiteral(
                   "- topic_relevance: How directly does this segment advance or illustrate the "
                   "VIDEO THESIS / key themes above? Penalize witty tangents that ignore the "
                   "main subject. (Still fill this even when a User focus is present.)")
             : QStringLiteral(
                   "- topic_relevance: How directly does this address the user's specified "
                   "focus? (0 if no focus)");
    p += QStringLiteral(
        "\n- standalone_clarity: 0–100 — would someone with ZERO prior context fully understand "
        "this clip? Penalize heavily if the clip references an unnamed \"it\" or \"this\" from "
        "outside the clip, answers a question never asked within the clip, or assumes unstated "
        "context.\n"
        "\n"
        "TRIGGER IDENTIFICATION:\n"
        "Identify which psychological trigger is present in this transcript. Choose ONLY from:\n"
        "- curiosity gap (missing piece of information the viewer needs closed)\n"
        "- contrarian claim (directly challenges a common belief)\n"
        "- transformation (clear before/after change in state or result)\n"
        "- loss/fear (what the viewer loses by not knowing this)\n"
        "- social proof (others' verified results)\n"
        "- specificity (a surprising concrete number, name, or fact)\n"
        "Do not invent a trigger that isn't present — extract it from what's actually said.\n"
        "\n"
        "TITLE GENERATION (four format variants):\n"
        "Use Vantorel's internal title formula archetypes. Each title must:\n"
        "- Use concrete details FROM THE TRANSCRIPT (real numbers, names, specific outcomes)\n"
        "- Sound natural when spoken aloud — avoid stiff, robotic AI phrasing\n"
        "- Frontload the strongest word or phrase\n"
        "- Be 7–11 words or under 60 characters\n"
        "- Use Title Case\n"
        "- Avoid generic intensifiers (crazy, insane, amazing, incredible) — specificity IS the "
        "hook\n"
        "- Accurately reflect what the clip actually shows — never overpromise\n"
        "\n"
        "title_curiosity: Curiosity Gap or Open Loop archetype.\n"
        "Creates an information gap the viewer needs closed. Withholds the payoff, promises "
        "resolution.\n"
        "Structure: [setup that implies something surprising] + [withheld resolution].\n"
        "Example pattern: \"The [category] Mistake Nobody Talks About\" or \"I Tried [thing] for "
        "[time] — Here's What Happened\"\n"
        "\n"
        "title_benefit: Direct Benefit / Outcome-Led archetype.\n"
        "Leads with what the viewer gains, not the process. Answers \"what's in it for me\" "
        "immediately.\n"
        "Structure: [concrete benefit] + [how or why].\n"
        "Example pattern: \"The Easiest Way to [achieve specific outcome]\"\n"
        "\n"
        "title_howto: How-To / Instructional archetype.\n"
        "Use ONLY if the clip contains an actual instructional moment or clear technique.\n"
        "Structure: \"How to [specific action]\" — literal, searchable.\n"
        "If the clip has no instructional moment, substitute the Direct Benefit archetype "
        "instead.\n"
        "\n"
        "title_story: Witness / Documentation Frame archetype — always third-person.\n"
        "Frames this as a real, observed moment. Uses third-person observational tone, NOT "
        "first-person.\n"
        "Structure: \"[Someone] [tests/tries/does] [thing]\" — e.g. \"Creator Tests a $10 "
        "[product] So You Don't Have To\"\n"
        "Never use \"I\" or \"My\" — write as if documenting someone else's experience.\n"
        "\n"
        "FORMAT SELECTION RULE: If a clip does not clearly support a given archetype, generate "
        "the closest-fitting\n"
        "alternative rather than forcing an awkward, ill-fitting title. A confident substitution "
        "is better than a bad fit.\n"
        "\n"
        "Transcript:\n");
    return {p, text};
}

// Makes up to three attempts with the same prompt and no pause between them, then falls back to an
// offline result. Apart from a cancel, a model failure doesn't reach the caller as an exception,
// so scoring goes on with the next chunk.
core::ClipResult LLMService::requestChunkScore(const QString& text,
                                               const std::optional<QString>& focus,
                                               const std::optional<TopicSummary>& summary,
                                               double windowStart, double windowEnd,
                                               const core::CancellationToken& token) const {
    const ModelPrompt prompt = buildChunkScoringPrompt(text, focus, summary);
    QString lastError;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Checked before each attempt, so a cancel that arrives between two tries stops the work
        // before another request is sent.
        token.throwIfCancelled();
        try {
            const auto answer = respondStructured<ClipResultOutput>(prompt, token);
            // The mapping sits inside the try, so an answer that decodes but can't be turned into
            // a clip result uses up an attempt and is asked for again.
            return makeClipResult(answer, text, windowStart, windowEnd);
        } catch (const core::CancelledError&) {
            // Cancellation is neither retried nor replaced by an offline score; it has to end the
            // whole run.
            throw;
        } catch (const std::exception& e) {
            lastError = core::userMessage(e);
            qCWarning(lcLanguage).noquote()
                << QStringLiteral("[LLM UNAVAILABLE] Chunk scoring attempt %1/3 failed: ")
                           .arg(attempt) +
                       lastError;
        }
    }
    qCWarning(lcLanguage).noquote()
        << "[LLM UNAVAILABLE] Chunk scoring exhausted retries — offline fallback. lastError=" +
               lastError;
    return offlineFallbackResult(text, windowStart, windowEnd,
                                 QStringLiteral("LLM unavailable for chunk scoring"));
}

// Returns one result for each candidate, in the same order, so results can be matched to
// candidates by index. Requests run one at a time. A cancel leaves by exception, and the scores
// already gathered in this call are lost with it.
std::vector<core::ClipResult> LLMService::scoreChunk(
    const std::vector<core::ScoringCandidate>& chunks, const std::optional<QString>& focus,
    const std::optional<TopicSummary>& summary, const core::CancellationToken& token) const {
    std::vector<core::ClipResult> out;
    out.reserve(chunks.size());
    for (const auto& c : chunks)
        out.push_back(requestChunkScore(c.text, focus, summary, c.windowStart, c.windowEnd, token));
    return out;
}

// ---------------------------------------------------------------------------
// Hooks

ModelPrompt buildHookPrompt(const QString& title, core::ClipCategory category,
                            const QString& trimmedTranscript) {
    // The analysis reads the whole trimmed transcript, while the model gets only its opening part,
    // so the subject or problem named in the instructions can come from later in the clip. Where
    // the analysis finds nothing, stock words keep the labelled lines filled.
    const auto analysis = ClipMetadataGenerator::analyzeContent(trimmedTranscript);
    const QString instructions =
        QStringLiteral(
            "Write 3 HOOK lines for the first second on screen — designed to stop the "
            "scroll.\n") +
        QStringLiteral("Category: ") + core::rawValue(category) + QStringLiteral("\nClip title: ") +
        title + QStringLiteral("\nSubject: ") + analysis.subject.value_or(QStringLiteral("this")) +
        QStringLiteral("\nProblem: ") + analysis.problem.value_or(QStringLiteral("the mess")) +
        QStringLiteral("\nAction: ") + analysis.action.value_or(QStringLiteral("fix")) +
        QStringLiteral("\nVibe: ") + ClipMetadataGenerator::vibeName(analysis.vibe) +
        QStringLiteral("\nReturn ONLY: [\"Hook one\", \"Hook two\", \"Hook three\"]\n") +
        QStringLiteral("Transcript (topic reference only — do NOT quote):\n");
    return {instructions, textPrefix(trimmedTranscript, 800)};
}

// Asks the model for hooks and filters them, with sentences from the transcript as the fallback.
// The fallback is worked out first because three exits use it: a transcript shorter than 11, a
// failed request, and too few usable lines.
QStringList LLMService::generateHooks(const QString& title, core::ClipCategory category,
                                      const QString& transcript,
                                      const core::CancellationToken& token) const {
    const QString t = transcript.trimmed();
    const QStringList fallback = ClipMetadataGenerator::candidateSentences(t, 3);
    if (textLength(t) < 11) return fallback;
    QString answer;
    try {
        answer = generateText(buildHookPrompt(title, category, t), token);
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcLanguage).noquote() << "Hook generation failed: " + core::userMessage(e);
        return fallback;
    }
    QStringList kept;
    for (const QString& line : parseTitleList(answer, 3)) {
        const QString v = line.trimmed();
        const int len = textLength(v);
        // Lengths from 8 to 90 pass, both ends included, measured after trimming so that stray
        // spaces don't count.
        if (len < 8 || len > 90) continue;
        if (core::TranscriptQualityFilter::isHallucinationPhrase(v)) continue;
        if (isDanglingFragment(v)) continue;
        // A line that isn't grounded in the transcript is dropped only when it has more than 8
        // words. Short teasers may be worded freely, while a longer line has to be backed by what
        // was said.
        if (!isGroundedInTranscript(v, t) && wordsAtSpaces(v).size() > 8) continue;
        kept << line;
    }
    // A single survivor is discarded in favour of the fallback, and two are returned as they are.
    // Callers can therefore get fewer than three hooks and must not index a fixed number.
    return kept.size() < 2 ? fallback : kept;
}

}  // namespace vantorel::language
