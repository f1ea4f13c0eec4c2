#include "captions/sidecar_caption_lines.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vantorel::captions::SidecarCaptionLines {

namespace {

constexpr double kSentenceSeconds = 2.5;
constexpr double kConjunctionSeconds = 2.0;
constexpr double kShortestCaption = 0.04;

using Words = std::vector<core::WordTiming>;

int graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

// Without leading or trailing punctuation (quotes, brackets, stops).
QString strippedOfPunctuation(const QString& word) {
    qsizetype begin = 0;
    qsizetype end = word.size();
    while (begin < end && word.at(begin).isPunct()) ++begin;
    while (end > begin && word.at(end - 1).isPunct()) --end;
    return word.mid(begin, end - begin);
}

// Lower case, without leading or trailing punctuation.
QString comparisonForm(const QString& word) {
    return strippedOfPunctuation(strippedOfPunctuation(word).toLower());
}

bool endsSentence(const QString& word) {
    const QString t = word.trimmed();
    if (t.isEmpty()) return false;
    const QChar last = t.back();
    return last == u'.' || last == u'!' || last == u'?' || last == QChar(0x2026);
}

const QSet<QString>& conjunctions() {
    static const QSet<QString> words = {"and",  "or", "but",  "so", "because", "while",
                                        "when", "if", "than", "as", "nor",     "yet"};
    return words;
}

bool isArticle(const QString& word) {
    const QString w = comparisonForm(word);
    return w == QLatin1String("a") || w == QLatin1String("an") || w == QLatin1String("the");
}

// A capitalised word of more than one character, as a name's words are; the
// quotes and stops around it do not count.
bool capitalisedNameWord(const QString& word) {
    const QString bare = strippedOfPunctuation(word);
    return !bare.isEmpty() && bare.front().isUpper() && graphemes(bare) > 1;
}

int rowLength(const Words& row) {
    int n = 0;
    for (const auto& w : row) n += graphemes(w.word);
    return n + std::max<int>(int(row.size()) - 1, 0);
}

int captionTextLength(const std::vector<Words>& rows) {
    int total = 0;
    for (const auto& row : rows) {
        if (row.empty()) continue;
        if (total > 0) total += 1;
        total += rowLength(row);
    }
    return total;
}

}  // namespace

bool keepWordsTogether(const QString& previous, const QString& next) {
    if (isArticle(previous)) return true;
    return capitalisedNameWord(previous) && capitalisedNameWord(next);
}

CaptionLine makeSidecarCaptionLine(const Words& group, double maxSeconds) {
    QStringList texts;
    for (const auto& w : group) texts << w.word;
    const double start = group.empty() ? 0.0 : group.front().start;
    const double lastEnd = group.empty() ? start : group.back().end;
    const double end = std::min(std::max(lastEnd, start + kShortestCaption), start + maxSeconds);
    return CaptionLine::make(texts.join(QLatin1Char(' ')), start, end, group);
}

CaptionLines sidecarCaptionLines(const Words& input, int maxCharsPerRow, int maxRows,
                                 double maxSeconds) {
    Words words;
    for (const auto& w : input) {
        const QString text = w.word.trimmed();
        if (text.isEmpty()) continue;
        words.push_back(core::WordTiming::make(text, w.start, w.end, w.isWordStart));
    }
    CaptionLines lines;
    const size_t n = words.size();
    size_t i = 0;
    while (i < n) {
        std::vector<Words> rows(1);
        Words caption;
        bool closed = false;
        while (!closed && i < n) {
            const core::WordTiming& w = words[i];
            if (!caption.empty()) {
                const double span = w.end - caption.front().start;
                const core::WordTiming& prev = caption.back();
                // After a sentence's end a caption closes once it runs long or
                // fills a row; otherwise only its rows, its duration or a
                // conjunction end it.
                const bool sentenceClose =
                    endsSentence(prev.word) &&
                    (span > kSentenceSeconds || captionTextLength(rows) > maxCharsPerRow);
                const bool durationClose =
                    span > maxSeconds && !keepWordsTogether(prev.word, w.word);
                const bool conjunction = conjunctions().contains(comparisonForm(w.word));
                const bool conjunctionClose =
                    conjunction &&
                    (span > kConjunctionSeconds || captionTextLength(rows) >= maxCharsPerRow);
                if (sentenceClose || durationClose || conjunctionClose) break;
            }
            Words& last = rows.back();
            const int candidate = rowLength(last) + (last.empty() ? 0 : 1) + graphemes(w.word);
            if (candidate <= maxCharsPerRow) {
                last.push_back(w);
                caption.push_back(w);
                ++i;
                continue;
            }
            if (int(rows.size()) >= maxRows) {
                if (!caption.empty() && keepWordsTogether(caption.back().word, w.word)) {
                    last.push_back(w);
                    caption.push_back(w);
                    ++i;
                }
                closed = true;
                continue;
            }
            if (!last.empty() && isArticle(last.back().word)) {
                const core::WordTiming article = last.back();
                last.pop_back();
                caption.pop_back();
                rows.push_back({article, w});
                caption.push_back(article);
                caption.push_back(w);
            } else {
                rows.push_back({w});
                caption.push_back(w);
            }
            ++i;
        }
        if (caption.empty()) caption.push_back(words[i++]);
        lines.push_back(makeSidecarCaptionLine(caption, maxSeconds));
    }
    return lines;
}

}  // namespace vantorel::captions::SidecarCaptionLines
