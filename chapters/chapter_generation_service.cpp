/*
 * Carries one project through a fixed chain: cache lookup, video and transcript checks, three cue
 * searches, fusion, title polishing, a last clamp and merge, then validation. Chapters are turned
 * back into candidates wherever crowding has to be settled, because mergeCandidates takes
 * candidates with a priority and a spacing. A failed overlay scan costs just its cues, while an
 * empty transcript ends the run. The functions keep no state of their own: a run draws on the
 * project, the context and the token.
 */
#include "chapters/chapter_generation_service.h"

#include "chapters/chapter_overlay_scanner.h"
#include "chapters/chapter_speech_cues.h"
#include "chapters/chapter_titles.h"
#include "chapters/chapters_error.h"
#include "chapters/chapters_logging.h"
#include "core/source_video_access.h"
#include "language/llm_service.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

using vantorel::chapters::ChapterExportService::kOpeningTolerance;

namespace vantorel::chapters::ChapterGenerationService {
namespace {

// Raising this alone adds no sections to longer lists: ensureMinimumStructure returns early on
// more than two chapters.
constexpr int kFallbackAtOrBelow = 2;
constexpr double kFallbackMinimumDuration = 20.0;
// Shared by the crowding test, both merges and the margin kept before the end of the video, so
// these move together.
constexpr double kSpacing = 10.0;
constexpr double kFallbackExcerpt = 30.0;
constexpr double kLastExcerpt = 45.0;

// Ranks for the fallback merge, flatter than sourcePriority: speech, semantic and merged chapters
// tie at 40, so a section added here weighs as much as a spoken chapter.
int fallbackPriority(ChapterSource s) {
    if (s == ChapterSource::opener) return kOpenerPriority;
    if (s == ChapterSource::overlay) return kOverlayPriority;
    return 40;
}

std::vector<Chapter> chaptersFromCandidates(const Candidates& candidates) {
    std::vector<Chapter> out;
    for (const auto& c : candidates)
        out.push_back(Chapter::make(c.timestamp, cleanTitle(c.titleSeed), c.source));
    return out;
}

}  // namespace

QString phaseText(Phase phase) {
    switch (phase) {
        case Phase::readingOverlays:
            return QStringLiteral("Reading on-screen titles\u2026");
        case Phase::analyzingTranscript:
            return QStringLiteral("Finding topic shifts\u2026");
        case Phase::fusing:
            return QStringLiteral("Building chapter list\u2026");
        case Phase::polishing:
            return QStringLiteral("Polishing titles\u2026");
        case Phase::done:
            return QStringLiteral("Done");
    }
    return {};
}

// Inverts phaseText by exact comparison, ellipsis included. A new phase has to be added to this
// list as well, and its text must differ from the others.
std::optional<Phase> phaseFromText(const QString& text) {
    for (auto p : {Phase::readingOverlays, Phase::analyzingTranscript, Phase::fusing,
                   Phase::polishing, Phase::done})
        if (phaseText(p) == text) return p;
    return std::nullopt;
}

int sourcePriority(ChapterSource source) {
    switch (source) {
        case ChapterSource::opener:
            return 200;
        case ChapterSource::overlay:
            return 100;
        case ChapterSource::speech:
            return 70;
        case ChapterSource::semantic:
            return 30;
        case ChapterSource::merged:
            return 50;
    }
    return 0;
}

// The sort is stable, so chapters with equal timestamps keep their incoming order.
std::vector<Chapter> sortChaptersByTime(std::vector<Chapter> chapters) {
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
    return chapters;
}

// A segment that overlaps the range even slightly gives its whole text, so one that spans a
// chapter boundary appears in both excerpts. One that merely touches an end is left out: 0 to 10
// is not part of 10 to 20.
QString transcriptText(const core::TranscriptSegments& segments, double from, double to) {
    QStringList texts;
    for (const auto& s : segments)
        if (from < s.endTime && s.startTime < to) texts << s.text;
    return texts.join(QLatin1Char(' '));
}

std::vector<Chapter> ensureMinimumStructure(const std::vector<Chapter>& chapters,
                                            const core::TranscriptSegments& segments,
                                            double duration) {
    auto list = sortChaptersByTime(chapters);
    if (list.empty() || list.front().timestamp > kOpeningTolerance)
        list.insert(list.begin(),
                    Chapter::make(0.0, QStringLiteral("Intro"), ChapterSource::opener));
    if (list.size() > 2 || duration <= kFallbackMinimumDuration) return list;

    // For 90 s the sections fall at 30 and 60. For 25 s they fall at 8.3, which is dropped for
    // being within 10 s of the opener, and at 16.7.
    for (int k = 1; k <= 2; ++k) {
        const double t = duration / 3.0 * k;
        const bool crowded = std::any_of(list.begin(), list.end(), [&](const Chapter& c) {
            return std::abs(c.timestamp - t) < kSpacing;
        });
        if (crowded) continue;
        const QString excerpt =
            transcriptText(segments, t, std::min(t + kFallbackExcerpt, duration));
        // Numbering starts at 2 because the opener counts as the first section; the number is the
        // fallback for an excerpt that yields no seed.
        const QString seed = titleSeed(excerpt, QStringLiteral("Section %1").arg(k + 1));
        list.push_back(Chapter::make(t, cleanTitle(seed), ChapterSource::semantic));
    }
    Candidates candidates;
    for (const auto& c : list)
        candidates.push_back({c.timestamp, c.title, c.source, fallbackPriority(c.source)});
    return chaptersFromCandidates(mergeCandidates(candidates, kSpacing));
}

QStringList chapterExcerpts(const std::vector<Chapter>& chapters,
                            const core::TranscriptSegments& segments) {
    const auto sorted = sortChaptersByTime(chapters);
    QStringList excerpts;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double start = sorted[i].timestamp;
        const double end = i + 1 < sorted.size() ? sorted[i + 1].timestamp : start + kLastExcerpt;
        excerpts << transcriptText(segments, start, end);
    }
    return excerpts;
}

std::vector<Chapter> finalizeChapters(const std::vector<Chapter>& chapters, double duration) {
    // The last chapter must last as long as the spacing too: a start later than
    // that is pulled back, and the merge then folds it into its neighbour.
    double latest = duration - kSpacing;
    // A video of 10 s or less leaves no room for the margin, so every start becomes 0. The negated
    // test also turns a NaN duration into 0.
    if (!(latest > 0)) latest = 0;
    Candidates candidates;
    for (const auto& c : chapters) {
        const double start = std::min(std::max(c.timestamp, 0.0), latest);
        candidates.push_back({start, c.title, c.source, sourcePriority(c.source)});
    }
    return makeChapters(mergeCandidates(candidates, kSpacing));
}

std::vector<Chapter> generate(const core::Project& project, bool forceRegenerate,
                              const std::function<void(Phase)>& progress,
                              const GenerationContext& context,
                              const core::CancellationToken& token) {
    const auto report = [&](Phase p) {
        if (progress) progress(p);
    };
    const auto checkpoint = [&] {
        if (token.isCancelled()) throw ChaptersError::cancelled();
    };
    if (!forceRegenerate) {
        if (auto cached = ChapterExportService::currentCachedChapters(project)) {
            report(Phase::done);
            return *cached;
        }
    }

    // The titles on screen must be the analyzed video's: the chapters go with its transcript.
    const core::ReadableVideo video = core::ReadableVideo::open(project);
    const QString& videoPath = video.path();
    if (!QFileInfo(videoPath).isFile()) throw ChaptersError::videoUnreadable();

    auto& database = context.database ? *context.database : core::DatabaseService::shared();
    core::TranscriptSegments segments;
    // A database error is logged and leaves the segments empty, so the caller sees noTranscript
    // just as for a project without one.
    try {
        segments = database.loadLatestTranscript(project.id).value_or(core::TranscriptSegments{});
    } catch (const core::DatabaseError& e) {
        qCInfo(lcChapters).noquote() << "[Chapters] transcript unreadable:" << e.userMessage();
    }
    if (segments.empty()) throw ChaptersError::noTranscript();
    const double duration = project.duration;

    report(Phase::readingOverlays);
    std::vector<ChapterOverlayCue> overlayCues;
    // On-screen titles are optional, so a scan error is logged and the run goes on with no overlay
    // cues. Handlers are tried in order: cancellation stands first so that it ends the run instead
    // of passing for a failed scan.
    try {
        const auto recognizer =
            context.recognizer ? context.recognizer : platform::vision::textRecognizer();
        overlayCues = ChapterOverlayScanner::scan(videoPath, duration, {}, *recognizer, token);
    } catch (const core::CancelledError&) {
        throw ChaptersError::cancelled();
    } catch (const std::exception& e) {
        qCWarning(lcChapters).noquote() << "[Chapters] overlay scan failed:" << e.what();
    }
    checkpoint();

    report(Phase::analyzingTranscript);
    // Neither search takes the token, so a cancel during them is noticed at the checkpoint that
    // follows.
    const auto spoken = speechCues(segments);
    const auto topics = topicShiftCues(segments, duration);
    checkpoint();

    report(Phase::fusing);
    auto chapters = makeChapters(fuseCandidates(overlayCues, spoken, topics, duration));
    // Runs before polishing so that fallback sections get polished titles too.
    if (int(chapters.size()) <= kFallbackAtOrBelow)
        chapters = ensureMinimumStructure(chapters, segments, duration);

    report(Phase::polishing);
    const auto& llm = context.llm ? *context.llm : language::LLMService::shared();
    // Excerpts are returned in time order, so excerpt i belongs to chapter i as long as the
    // chapters are in time order as well.
    try {
        chapters = polishTitles(chapters, chapterExcerpts(chapters, segments), llm, token);
    } catch (const core::CancelledError&) {
        throw ChaptersError::cancelled();
    }
    checkpoint();
    chapters = finalizeChapters(chapters, duration);

    // Checks the list after the last merge, since that step can lower the number of chapters. The
    // result names the broken rule and is empty when the list passes.
    if (const auto rule = ChapterExportService::validate(chapters, duration))
        throw ChaptersError::insufficientStructure(*rule);
    qCInfo(lcChapters).noquote() << "[Chapters]" << chapters.size() << "chapters from"
                                 << overlayCues.size() << "on-screen," << spoken.size() << "spoken,"
                                 << topics.size() << "topic cues";
    // Reported after validation, so a run that throws does not announce that it is done.
    report(Phase::done);
    return chapters;
}

}  // namespace vantorel::chapters::ChapterGenerationService
