#include "chapters/chapter_titles.h"

#include "chapters/chapter_fusion.h"
#include "chapters/chapters_logging.h"
#include "core/json.h"
#include "core/text_units.h"
#include "language/llm_service.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

using vantorel::chapters::ChapterExportService::kOpeningTolerance;

namespace vantorel::chapters {

QJsonObject ChapterTitlesLLMOutput::schema() {
    return QJsonObject{
        {"type", "object"},
        {"properties",
         QJsonObject{{"titles", QJsonObject{{"type", "array"},
                                            {"items", QJsonObject{{"type", "string"}}},
                                            {"description",
                                             "One short YouTube chapter title per input "
                                             "chapter, same order and count"}}}}},
        {"required", QJsonArray{"titles"}},
        {"additionalProperties", false}};
}

ChapterTitlesLLMOutput ChapterTitlesLLMOutput::fromGenerated(const QJsonObject& o) {
    return {core::json::requireStringList(o, QStringLiteral("titles"))};
}

namespace ChapterGenerationService {
namespace {

constexpr int kLongestTitle = 50;
constexpr int kJoinableLabel = 12;
constexpr int kLongestExcerpt = 120;
constexpr int kFewestPolished = 3;

const char* kLabelWords = "step|part|chapter|tip|section|phase";

QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    int position = 0;
    while (taken < count && finder.toNextBoundary() != -1) {
        position = finder.position();
        ++taken;
    }
    return text.left(position);
}

QString capitalizeEachWord(const QString& text) {
    QString out = text.toLower();
    bool atStart = true;
    for (auto& c : out) {
        if (c.isSpace()) {
            atStart = true;
        } else if (atStart) {
            c = c.toUpper();
            atStart = false;
        }
    }
    return out;
}

double upperShare(const QString& text) {
    int letters = 0;
    int upper = 0;
    for (const uint cp : text.toUcs4()) {
        if (!QChar::isLetter(cp)) continue;
        ++letters;
        if (QChar::isUpper(cp)) ++upper;
    }
    return letters == 0 ? -1.0 : double(upper) / letters;
}

}  // namespace

QString normalizeSectionLabels(const QString& text) {
    static const QStringList numbers{"one", "two",   "three", "four", "five",
                                     "six", "seven", "eight", "nine", "ten"};
    static const auto patterns = [] {
        std::vector<QRegularExpression> list;
        for (const auto& n : numbers)
            list.emplace_back(QStringLiteral("\\b(%1)\\s+%2\\b").arg(QLatin1String(kLabelWords), n),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
        return list;
    }();
    static const QRegularExpression leading(
        QStringLiteral("^(%1)(\\s+\\d+)").arg(QLatin1String(kLabelWords)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

    QString out = text;
    for (int i = 0; i < int(patterns.size()); ++i)
        out.replace(patterns[std::size_t(i)], QStringLiteral("\\1 ") + QString::number(i + 1));
    if (const auto m = leading.match(out); m.hasMatch()) {
        const QString word = m.captured(1);
        out.replace(0, word.size(), word.left(1).toUpper() + word.mid(1).toLower());
    }
    return out;
}

QString cleanTitle(const QString& text) {
    QString t = text.trimmed();
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    t.replace(spaces, QStringLiteral(" "));
    t = normalizeSectionLabels(t);
    if (upperShare(t) >= 0.85) t = normalizeSectionLabels(capitalizeEachWord(t));
    while (t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char(',')) ||
           t.endsWith(QLatin1Char(';')))
        t.chop(1);
    t = firstCharacters(t, kLongestTitle).trimmed();
    return t.isEmpty() ? QStringLiteral("Section") : t;
}

QString combineLabelAndSeed(const QString& label, const QString& seed) {
    static const QRegularExpression bare(
        QStringLiteral("^(%1)\\s*\\d{1,2}$").arg(QLatin1String(kLabelWords)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString a = cleanTitle(label);
    const QString b = cleanTitle(seed);
    const int aLength = core::text::characterCount(a);
    if (aLength < kJoinableLabel) {
        if (bare.match(a).hasMatch() && !b.toLower().startsWith(QLatin1String("step")))
            return cleanTitle(a + QStringLiteral(": ") + b);
        if (aLength < core::text::characterCount(b)) return b;
    }
    return a;
}

std::vector<Chapter> makeChapters(const std::vector<ChapterBoundaryCandidate>& candidates) {
    std::vector<Chapter> chapters;
    for (const auto& c : candidates) {
        QString title = cleanTitle(c.titleSeed);
        if (chapters.empty() &&
            (c.source == ChapterSource::opener || c.timestamp <= kOpeningTolerance)) {
            const QString lower = title.toLower();
            if (lower == QLatin1String("start") || lower == QLatin1String("intro"))
                title = QStringLiteral("Intro");
        }
        chapters.push_back(Chapter::make(c.timestamp, title, c.source));
    }
    return chapters;
}

QString chapterTitleInstructions() {
    return QStringLiteral(
        "You write YouTube chapter titles for a long-form video description.\n"
        "Rules:\n"
        "- Keep timestamps unchanged; only improve titles.\n"
        "- 2 to 8 words, under 50 characters.\n"
        "- Section labels (e.g. \"Step 1: Cleaning\"), NOT viral clickbait titles.\n"
        "- Preserve numbered step/part wording when the seed has it.\n"
        "- First chapter may be \"Intro\" when appropriate.\n"
        "- Return one title per input line, same count and order.\n"
        "\n"
        "Chapters:\n");
}

QString chapterTitleLines(const std::vector<Chapter>& chapters, const QStringList& excerpts) {
    QStringList lines;
    for (int i = 0; i < int(chapters.size()); ++i) {
        const auto& c = chapters[std::size_t(i)];
        QString line = QStringLiteral("%1. %2 seed=\"%3\"")
                           .arg(i + 1)
                           .arg(ChapterExportService::formatTimestamp(c.timestamp), c.title);
        const QString excerpt = i < excerpts.size() ? excerpts[i].trimmed() : QString();
        if (!excerpt.isEmpty())
            line += QStringLiteral(" excerpt=") + firstCharacters(excerpt, kLongestExcerpt);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<Chapter> polishTitles(const std::vector<Chapter>& chapters, QStringList excerpts,
                                  const language::LLMService& llm,
                                  const core::CancellationToken& token) {
    const int n = int(chapters.size());
    if (n < kFewestPolished || !llm.isAvailable()) return chapters;
    while (excerpts.size() < n) excerpts << QString();

    // The fixed rules travel as the instructions, the chapter lines (outside
    // text from the transcript and the picture) as the user's message.
    const language::ModelPrompt prompt{chapterTitleInstructions(),
                                       chapterTitleLines(chapters, excerpts)};
    QStringList titles;
    try {
        titles = llm.respondStructured<ChapterTitlesLLMOutput>(prompt, token).titles;
    } catch (const core::CancelledError&) {
        throw;
    } catch (const std::exception& e) {
        qCInfo(lcChapters).noquote() << "[Chapters] titles kept, model did not help:" << e.what();
        return chapters;
    }
    if (titles.size() != n) return chapters;
    auto polished = chapters;
    for (int i = 0; i < n; ++i) polished[std::size_t(i)].title = cleanTitle(titles[i]);
    return polished;
}

}  // namespace ChapterGenerationService
}  // namespace vantorel::chapters
