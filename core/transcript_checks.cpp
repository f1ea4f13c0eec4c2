#include "core/transcript_checks.h"

#include "core/text_units.h"
#include "core/transcript_quality_filter.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vantorel::core::TranscriptChecks {

namespace {

QString fromCodePoint(uint c) {
    const char32_t cp = c;
    return QString::fromUcs4(&cp, 1);
}

bool isSentencePunctuationCp(uint c) {
    return c == '.' || c == '!' || c == '?' || c == 0x2026;
}

bool isCaptionPunctuation(QChar c) {
    static const QString set = QStringLiteral(".,!?;:'\"\u2026-\u2013\u2014");
    return set.contains(c);
}

}  // namespace

bool isSentencePunctuation(QChar c) {
    return isSentencePunctuationCp(c.unicode());
}

QString fixSentenceSpacing(const QString& text) {
    const auto cps = text.toUcs4();
    // A space after sentence punctuation directly followed by a letter.
    QList<uint> spaced;
    for (qsizetype i = 0; i < cps.size(); ++i) {
        spaced.append(cps[i]);
        if (isSentencePunctuationCp(cps[i]) && i + 1 < cps.size() && text::isLetter(cps[i + 1])) {
            spaced.append(' ');
        }
    }
    // The first letter after sentence punctuation is upper-cased.
    QString out;
    bool capitalise = false;
    for (const uint c : spaced) {
        if (text::isWhiteSpace(c)) {
            out += fromCodePoint(c);
        } else if (text::isLetter(c) && capitalise) {
            out += fromCodePoint(c).toUpper();
            capitalise = false;
        } else {
            out += fromCodePoint(c);
            if (isSentencePunctuationCp(c)) capitalise = true;
        }
    }
    return out;
}

QString joinedText(const QStringList& tokens) {
    QStringList kept;
    for (const auto& token : tokens) {
        const QString t = token.trimmed();
        if (!t.isEmpty()) kept << t;
    }
    QString s = kept.join(QLatin1Char(' '));
    s.replace(QStringLiteral(" ,"), QStringLiteral(","));
    s.replace(QStringLiteral(" ."), QStringLiteral("."));
    s.replace(QStringLiteral(" !"), QStringLiteral("!"));
    s.replace(QStringLiteral(" ?"), QStringLiteral("?"));
    s.replace(QStringLiteral(" ;"), QStringLiteral(";"));
    s.replace(QStringLiteral(" :"), QStringLiteral(":"));
    s.replace(QStringLiteral(" -"), QStringLiteral("-"));
    s.replace(QStringLiteral("- "), QStringLiteral("-"));
    s = fixSentenceSpacing(s).trimmed();
    while (s.contains(QStringLiteral("  "))) s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return s;
}

QString joinedWordText(const std::vector<WordTiming>& words) {
    QStringList texts;
    for (const auto& w : words) texts << w.word;
    return joinedText(texts);
}

QString rangeText(const std::vector<TranscriptSegment>& segments, double start, double end) {
    struct Piece {
        double at = 0.0;
        QString text;
    };
    std::vector<Piece> pieces;
    for (const auto& segment : segments) {
        if (!(start < segment.endTime && end > segment.startTime)) continue;
        if (segment.wordTimings.empty()) {
            pieces.push_back({std::max(segment.startTime, start), segment.text});
            continue;
        }
        for (const auto& w : segment.wordTimings)
            if (w.start < end && w.end > start) pieces.push_back({w.start, w.word});
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.at < b.at; });
    QStringList texts;
    for (const auto& piece : pieces) texts << piece.text;
    return joinedText(texts);
}

bool isPunctuationOnlyToken(const QString& token) {
    qsizetype start = 0;
    qsizetype end = token.size();
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && isBlank(token[start])) ++start;
    while (end > start && isBlank(token[end - 1])) --end;
    if (start == end) return false;
    for (qsizetype i = start; i < end; ++i) {
        if (!isCaptionPunctuation(token[i])) return false;
    }
    return true;
}

bool hasMeaningfulSpeech(const std::vector<TranscriptSegment>& segments) {
    if (segments.empty() || TranscriptQualityFilter::transcriptLooksGibberish(segments))
        return false;
    return std::any_of(segments.begin(), segments.end(), [](const TranscriptSegment& s) {
        const QString t = s.text.trimmed();
        return text::characterCount(t) >= 5 && !TranscriptQualityFilter::isGibberishText(t) &&
               !TranscriptQualityFilter::isHallucinationPhrase(t) && s.wordTimings.size() >= 2;
    });
}

bool hasMeasuredTimings(const std::vector<WordTiming>& input) {
    const size_t n = input.size();
    if (n < 2) return false;
    for (const auto& w : input) {
        if (!std::isfinite(w.start) || !std::isfinite(w.end)) return false;
    }
    auto words = input;
    std::stable_sort(words.begin(), words.end(),
                     [](const WordTiming& a, const WordTiming& b) { return a.start < b.start; });

    // Grid test: distinct starts on the 0.02 s grid.
    std::set<double> gridStarts;
    for (const auto& w : words) gridStarts.insert(std::round(w.start * 50.0) / 50.0);
    const size_t neededDistinct = n < 6 ? 2 : n / 3;
    if (gridStarts.size() < neededDistinct) return false;

    // Equal-start test: no run of 3 words each within 0.01 s of the previous.
    size_t run = 1;
    for (size_t i = 1; i < n; ++i) {
        run = std::fabs(words[i].start - words[i - 1].start) < 0.01 ? run + 1 : 1;
        if (run >= 3) return false;
    }

    double sum = 0.0;
    size_t shortWords = 0;
    for (const auto& w : words) {
        const double d = w.end - w.start;
        if (d > 2.0) return false;
        if (d < 0.06) ++shortWords;
        sum += d;
    }
    const double mean = sum / static_cast<double>(n);
    if (mean < 0.04 || mean > 2.5) return false;
    const size_t shortLimit = n < 9 ? 3 : n / 3;
    if (shortWords >= shortLimit) return false;

    double squares = 0.0;
    for (const auto& w : words) {
        const double deviation = (w.end - w.start) - mean;
        squares += deviation * deviation;
    }
    return squares / static_cast<double>(n) >= 0.0001;
}

}  // namespace vantorel::core::TranscriptChecks
