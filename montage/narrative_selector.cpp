#include "montage/narrative_selector.h"

#include "analysis/semantic_segmentation.h"
#include "core/clock_text.h"
#include "language/llm_service.h"
#include "language/timed_request.h"
#include "montage/montage_logging.h"
#include "pipeline/run_settings.h"
#include "transcription/word_timing_helpers.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vantorel::montage {

namespace {
namespace seg = analysis::SemanticSegmentation;
using language::MontageNarrativeChunkLLMOutput;
using language::MontageNarrativeLLMOutput;

const QString kNotSpeechRich = QStringLiteral("not speech-rich");

QString orderLine(bool chronological) {
    return chronological ? QStringLiteral("Keep beats in chronological (source timeline) order.")
                         : QStringLiteral(
                               "You may open with the strongest hook beat even if it appears "
                               "later in the source, then fill supporting context.");
}

QString wholeSeconds(double seconds) {
    return QString::number(qint64(std::trunc(seconds)));
}

template <typename T>
T request(const language::LLMService& llm, const language::ModelPrompt& prompt, double seconds,
          const core::CancellationToken& token) {
    return language::respondStructuredWithin<T>(llm, prompt, seconds, token);
}

QString errorText(const std::exception& e) {
    if (const auto* err = dynamic_cast<const core::Error*>(&e)) return err->userMessage();
    return QString::fromUtf8(e.what());
}

MontageSelectedBeat toBeat(const language::MontageNarrativeBeatLLM& b, double score) {
    return {b.start_seconds, b.end_seconds, b.rationale, score, 0.0};
}
}  // namespace

QString rawValue(SelectionMethod method) {
    switch (method) {
        case SelectionMethod::singlePass:
            return QStringLiteral("singlePass");
        case SelectionMethod::mapReduce:
            return QStringLiteral("mapReduce");
        case SelectionMethod::scoreGreedy:
            return QStringLiteral("scoreGreedy");
    }
    return {};
}

NarrativeSelectionResult NarrativeSelectionResult::composed(std::vector<MontageSelectedBeat> beats,
                                                            double confidence,
                                                            SelectionMethod method) {
    NarrativeSelectionResult r;
    r.kind = Kind::composed;
    r.beats = std::move(beats);
    r.confidence = confidence;
    r.method = method;
    return r;
}
NarrativeSelectionResult NarrativeSelectionResult::insufficient(const QString& reason) {
    NarrativeSelectionResult r;
    r.kind = Kind::insufficientContent;
    r.reason = reason;
    return r;
}
NarrativeSelectionResult NarrativeSelectionResult::fallback(
    const QString& reason, std::vector<MontageSelectedBeat> beats) {
    NarrativeSelectionResult r;
    r.kind = Kind::fallbackScoreGreedy;
    r.reason = reason;
    r.beats = std::move(beats);
    return r;
}

namespace narrative {

int estimateTokens(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    while (finder.toNextBoundary() != -1) ++characters;
    return std::max(1, int(std::ceil(characters / 3.5)));
}

QString shortenToWords(const QString& text, int count) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QStringList words =
        t.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() > count) return words.mid(0, count).join(QLatin1Char(' ')) + QChar(0x2026);
    return words.join(QLatin1Char(' '));
}

QString formatIndexTime(double seconds) {
    return core::clockText(seconds, core::ClockForm::paddedMinutes);
}

QString renderIndex(const std::vector<IndexEntry>& entries) {
    QStringList lines;
    for (const auto& e : entries)
        lines << QStringLiteral("[%1] %2-%3 | %4")
                     .arg(e.id)
                     .arg(formatIndexTime(e.start), formatIndexTime(e.end), e.text);
    return lines.join(QLatin1Char('\n'));
}

std::vector<std::vector<IndexEntry>> chunkIndex(const std::vector<IndexEntry>& entries,
                                                int budget) {
    std::vector<std::vector<IndexEntry>> chunks;
    int cost = 0;
    for (const auto& e : entries) {
        const int c = estimateTokens(renderIndex({e}) + QLatin1Char('\n'));
        if (chunks.empty() || cost + c > budget) {
            chunks.emplace_back();
            cost = 0;
        }
        chunks.back().push_back(e);
        cost += c;
    }
    return chunks;
}

QString singlePassRules(const QString& title, double target, bool chronological) {
    return QStringLiteral("You are editing a Talking Head / Interview short-form montage for \"") +
           title +
           QStringLiteral(
               "\".\nBelow is a COMPRESSED timed transcript index (not full prose). Each line "
               "is:\n[id] MM:SS-MM:SS | short text\n\nTarget montage duration: ~") +
           wholeSeconds(target) + QStringLiteral(" seconds (±15% ok).\n") +
           orderLine(chronological) +
           QStringLiteral(
               "\n\nSelect an ordered list of beats that form a coherent story a zero-context "
               "viewer can follow.\nPrefer transcript coherence and storytelling logic over raw "
               "\"viral\" energy.\nUse ONLY timestamps that appear in (or closely match) the "
               "index lines.\nEach beat rationale must briefly explain why it was chosen and how "
               "it connects to the previous/next beat.\n\nIf the material lacks enough "
               "substantive, connected spoken content to support a coherent montage\nat this "
               "duration, set status to \"insufficient\" and explain in insufficient_reason.\nDo "
               "NOT invent filler beats or force a weak montage.\n\nWhen composing successfully, "
               "set status to \"composed\", overall_confidence between 0 and 1,\nand list beats "
               "with start_seconds, end_seconds, and rationale.\n\nINDEX:\n");
}

QString chunkRules(const QString& title, int k, int n, double target, bool chronological) {
    return QStringLiteral("You are pre-selecting Talking Head montage candidates for \"") + title +
           QStringLiteral("\".\nThis is chunk %1 of %2 of a compressed timed transcript index.\n")
               .arg(k)
               .arg(n) +
           QStringLiteral("Final target montage duration is ~") + wholeSeconds(target) +
           QStringLiteral(
               "s; from THIS chunk pick the best\nself-contained candidate beats (typically "
               "2\u20136) that could appear in a coherent interview short.\n") +
           orderLine(chronological) +
           QStringLiteral(
               "\n\nPrefer transcript coherence and storytelling logic over raw \"viral\" "
               "energy.\nPrefer complete thoughts. Skip thin filler. Use timestamps from the "
               "index.\nSet status to \"composed\" with candidate_beats, or \"insufficient\" if "
               "this chunk has nothing useful.\n\nINDEX CHUNK:\n");
}

QString assemblyRules(const QString& title, double target, bool chronological) {
    return QStringLiteral("Assemble a final Talking Head / Interview montage for \"") + title +
           QStringLiteral("\" from these candidate beats.\nTarget duration: ~") +
           wholeSeconds(target) + QStringLiteral(" seconds (±15% ok).\n") +
           (chronological
                ? QStringLiteral("Keep final beats in chronological order.")
                : QStringLiteral(
                      "You may place the strongest hook first, then supporting context.")) +
           QStringLiteral(
               "\n\nChoose an ordered subset that tells one coherent story. Drop redundant or "
               "weakly connected candidates.\nIf candidates cannot form a coherent montage at "
               "this length, set status to \"insufficient\".\n\nCANDIDATES:\n");
}

QString candidateLine(int index, const MontageSelectedBeat& beat) {
    QString why = beat.rationale ? beat.rationale->trimmed() : QString();
    if (why.isEmpty()) why = QStringLiteral("candidate");
    return QStringLiteral("[%1] %2-%3 | %4")
        .arg(index)
        .arg(formatIndexTime(beat.sourceStart), formatIndexTime(beat.sourceEnd),
             shortenToWords(why, 20));
}

std::vector<MontageSelectedBeat> validateBeats(const std::vector<MontageSelectedBeat>& beats,
                                               const std::vector<IndexEntry>& entries, double cap) {
    if (entries.empty()) return {};
    double lo = entries.front().start, hi = entries.front().end;
    for (const auto& e : entries) lo = std::min(lo, e.start), hi = std::max(hi, e.end);
    std::vector<size_t> order(beats.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return beats[a].sourceStart < beats[b].sourceStart;
    });
    std::vector<MontageSelectedBeat> accepted;
    double total = 0.0;
    for (size_t i : order) {
        MontageSelectedBeat b = beats[i];
        if (!(b.sourceStart < b.sourceEnd)) continue;
        const double mid = (b.sourceStart + b.sourceEnd) / 2.0;
        const IndexEntry* nearest = &entries.front();
        for (const auto& e : entries)
            if (std::abs((e.start + e.end) / 2.0 - mid) <
                std::abs((nearest->start + nearest->end) / 2.0 - mid))
                nearest = &e;
        if (std::abs(b.sourceStart - nearest->start) > 2.0) b.sourceStart = nearest->start;
        if (std::abs(b.sourceEnd - nearest->end) > 2.0) b.sourceEnd = nearest->end;
        b.sourceStart = std::max(b.sourceStart, lo);
        b.sourceEnd = std::min(b.sourceEnd, hi);
        if (b.sourceEnd - b.sourceStart < 1.0) continue;
        const bool overlaps = std::any_of(accepted.begin(), accepted.end(), [&](const auto& a) {
            return b.sourceStart < a.sourceEnd && b.sourceEnd > a.sourceStart;
        });
        if (overlaps) continue;
        total += b.sourceEnd - b.sourceStart;
        if (total > cap) break;
        accepted.push_back(b);
    }
    return accepted;
}

NarrativeSelectionResult interpretModelOutput(const MontageNarrativeLLMOutput& output,
                                              const std::vector<IndexEntry>& entries,
                                              SelectionMethod method, double target) {
    if (output.status.trimmed().toLower().contains(QStringLiteral("insufficient"))) {
        const QString reason = output.insufficient_reason.value_or(QString()).trimmed();
        return NarrativeSelectionResult::insufficient(
            reason.isEmpty() ? QStringLiteral("Not enough coherent spoken content to build a "
                                              "montage at this length.")
                             : reason);
    }
    const double c = output.overall_confidence;
    const double confidence = std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0);
    std::vector<MontageSelectedBeat> beats;
    for (const auto& b : output.beats) beats.push_back(toBeat(b, confidence));
    auto survivors = validateBeats(beats, entries, 1.25 * target);
    if (survivors.empty())
        return NarrativeSelectionResult::fallback(
            QStringLiteral("validation removed all LLM-selected beats"));
    return NarrativeSelectionResult::composed(std::move(survivors), confidence, method);
}

QString fallbackReason(const QString& errorText) {
    const QString t = errorText.toLower();
    if (t.contains("timeout") || t.contains("timed out"))
        return QStringLiteral("AI timed out, using standard selection");
    if (t.contains("not available") || t.contains("foundation") || t.contains("unavailable"))
        return QStringLiteral("AI unavailable, using standard selection");
    if (t.contains("exceeded") || t.contains("context"))
        return QStringLiteral("AI context limit hit, using standard selection");
    return QStringLiteral("AI unavailable, using standard selection");
}

}  // namespace narrative

NarrativeSelectionResult MontageNarrativeSelector::selectBeats(
    const core::TranscriptSegments& transcript, bool chronological, const QString& title,
    double target, const core::CancellationToken& token) const {
    using namespace narrative;
    if (transcript.empty())
        return NarrativeSelectionResult::fallback(QStringLiteral("No transcript available"));
    const analysis::SegmentationChoices choices = pipeline::RunSettings::stored().segmentation();
    if (!seg::isSpeechRich(transcript, choices))
        return NarrativeSelectionResult::fallback(kNotSpeechRich);
    std::vector<core::WordTiming> words;
    for (const auto& s : transcript)
        words.insert(words.end(), s.wordTimings.begin(), s.wordTimings.end());
    const auto spans = words.size() < 6
                           ? seg::makeSentenceSpans(transcript)
                           : transcription::WordTimingHelpers::splitIntoSentences(words);
    if (spans.empty()) return NarrativeSelectionResult::fallback(kNotSpeechRich);
    std::vector<analysis::SpanGroup> groups;
    for (const auto& g : seg::groupSpansByCohesion(spans, choices)) {
        if (g.empty()) continue;
        if (g.back().endTime - g.front().startTime <= 12.0) {
            groups.push_back(g);
        } else {
            for (auto& part : seg::splitSpansByDuration(g, 12.0)) groups.push_back(part);
        }
    }
    std::vector<analysis::SemanticSegment> segments;
    for (const auto& g : seg::packGroupsIntoSegments(groups, 2.0))
        segments.push_back(seg::makeSemanticSegment(g, 12.0, 2.0));
    std::stable_sort(segments.begin(), segments.end(),
                     [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < segments.size(); ++i) {
        const QString text = shortenToWords(segments[i].fullText, maxWordsPerIndexLine);
        if (text.size() > 8)
            entries.push_back({int(i), segments[i].startTime, segments[i].endTime, text});
    }
    if (entries.empty()) return NarrativeSelectionResult::fallback(kNotSpeechRich);

    const language::ModelPrompt prompt{singlePassRules(title, target, chronological),
                                       renderIndex(entries)};
    const int estimate = estimateTokens(prompt.text());
    qCInfo(lcMontage).noquote() << QStringLiteral(
                                       "[MontageNarrative] Index lines=%1 estTokens=%2 "
                                       "budget=%3")
                                       .arg(entries.size())
                                       .arg(estimate)
                                       .arg(singlePassBudget);
    if (estimate > singlePassBudget)
        return selectByMapReduce(entries, chronological, title, target, token);
    try {
        const auto output =
            request<MontageNarrativeLLMOutput>(llm_, prompt, singlePassTimeoutSeconds, token);
        return interpretModelOutput(output, entries, SelectionMethod::singlePass, target);
    } catch (const core::CancelledError&) {
        return NarrativeSelectionResult::fallback(
            QStringLiteral("AI unavailable, using standard selection"));
    } catch (const std::exception& e) {
        qCInfo(lcMontage).noquote() << "[MontageNarrative] Single-pass failed: " + errorText(e);
        return NarrativeSelectionResult::fallback(fallbackReason(errorText(e)));
    }
}

NarrativeSelectionResult MontageNarrativeSelector::selectByMapReduce(
    const std::vector<IndexEntry>& entries, bool chronological, const QString& title, double target,
    const core::CancellationToken& token) const {
    using namespace narrative;
    QElapsedTimer clock;
    clock.start();
    const auto remaining = [&] {
        return mapReduceTotalTimeoutSeconds - double(clock.elapsed()) / 1000.0;
    };
    const auto chunks = chunkIndex(entries);
    if (chunks.empty())
        return NarrativeSelectionResult::fallback(
            QStringLiteral("Transcript too large to analyze"));
    qCInfo(lcMontage).noquote()
        << QStringLiteral("[MontageNarrative] Map-reduce chunks=%1").arg(chunks.size());
    std::vector<MontageSelectedBeat> candidates;
    for (size_t k = 0; k < chunks.size(); ++k) {
        if (remaining() <= 8.0)
            return NarrativeSelectionResult::fallback(
                QStringLiteral("AI timed out during chunk analysis"));
        try {
            const language::ModelPrompt prompt{
                chunkRules(title, int(k) + 1, int(chunks.size()), target, chronological),
                renderIndex(chunks[k])};
            const auto output = request<MontageNarrativeChunkLLMOutput>(
                llm_, prompt, std::min(35.0, remaining() - 5.0), token);
            std::vector<MontageSelectedBeat> beats;
            for (const auto& b : output.candidate_beats) beats.push_back(toBeat(b, 0.5));
            for (auto& b : validateBeats(beats, entries, 2.0 * target)) candidates.push_back(b);
        } catch (const core::CancelledError&) {
            return NarrativeSelectionResult::fallback(
                QStringLiteral("AI unavailable, using standard selection"));
        } catch (const std::exception& e) {
            qCInfo(lcMontage).noquote()
                << QStringLiteral("[MontageNarrative] Chunk %1 failed: ").arg(k) + errorText(e);
        }
    }
    if (remaining() <= 5.0)
        return NarrativeSelectionResult::fallback(QStringLiteral("AI timed out before assembly"));
    if (candidates.empty())
        return NarrativeSelectionResult::fallback(
            QStringLiteral("AI unavailable, using standard selection"));
    QStringList lines;
    for (size_t i = 0; i < candidates.size(); ++i) lines << candidateLine(int(i), candidates[i]);
    try {
        const language::ModelPrompt prompt{assemblyRules(title, target, chronological),
                                           lines.join(QLatin1Char('\n'))};
        const auto output = request<MontageNarrativeLLMOutput>(llm_, prompt, remaining(), token);
        return interpretModelOutput(output, entries, SelectionMethod::mapReduce, target);
    } catch (const core::CancelledError&) {
        return NarrativeSelectionResult::fallback(
            QStringLiteral("AI unavailable, using standard selection"));
    } catch (const std::exception& e) {
        qCInfo(lcMontage).noquote() << "[MontageNarrative] Assembly failed: " + errorText(e);
        std::vector<IndexEntry> own;
        for (const auto& c : candidates)
            own.push_back({0, c.sourceStart, c.sourceEnd, c.rationale.value_or(QString())});
        auto survivors = validateBeats(candidates, own, 1.15 * target);
        if (survivors.empty())
            return NarrativeSelectionResult::fallback(fallbackReason(errorText(e)));
        return NarrativeSelectionResult::composed(std::move(survivors), 0.45,
                                                  SelectionMethod::mapReduce);
    }
}

}  // namespace vantorel::montage
