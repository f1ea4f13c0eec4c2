/*
 * Turns text seen in sampled video frames into chapter cues. scan() reads frames on the calling
 * thread and hands copies to a small worker pool, whose tasks recognise the text and pass it to
 * addSightings() under a mutex. That step filters the lines by size, position and wording and
 * files them in one map under a normalised key. Once the workers have finished, buildCues() splits
 * each key's sightings into runs by time and makes one cue per surviving run. Frame times are
 * computed from the frame index, so samplingRate(), frameCount() and sampleTime() must stay
 * consistent with each other.
 */
#include "chapters/chapter_overlay_scanner.h"

#include "analysis/analysis_error.h"
#include "analysis/media_pipes.h"
#include "chapters/chapters_logging.h"
#include "core/text_units.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace vantorel::chapters::ChapterOverlayScanner {
namespace {

constexpr double kMinimumBoxHeight = 0.04;
constexpr double kMinimumLowerEdge = 0.2;  // the bottom fifth holds subtitles
// Equals the frame spacing at the slowest rate (0.25 per second), so neighbouring samples of a
// long video still join. A smaller value would leave those runs with one sighting each, and they
// would be dropped.
constexpr double kRunGap = 4.0;
constexpr double kBannerShare = 0.55;

// The number may touch the word ("chapter10"), but the closing \b requires it to end there: "Step
// 123" and "Step onerous" do not match.
const QRegularExpression& sectionPattern() {
    static const QRegularExpression re(
        QStringLiteral("^(step|part|chapter|tip|section|phase)\\s*"
                       "(one|two|three|four|five|six|seven|eight|nine|ten|\\d{1,2})\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// White space is required after the punctuation, so "3. Sanding" matches while "3.Sanding" does
// not.
const QRegularExpression& numberedPattern() {
    static const QRegularExpression re(QStringLiteral("^\\d{1,2}[\\.\\)\\:\\-]\\s+\\S+"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

bool isCapitalised(const QString& word) {
    // UCS-4 keeps a letter outside the basic plane as one code point. A word that starts with a
    // digit or a quote mark counts as not capitalised.
    const auto points = word.toUcs4();
    return !points.isEmpty() && QChar::isLetter(points.front()) && QChar::isUpper(points.front());
}

}  // namespace

double samplingRate(double duration) {
    if (duration < 120) return 1.0;
    if (duration < 600) return 0.5;
    if (duration < 1800) return 0.33;
    return 0.25;
}

int frameCount(double duration) {
    // The floor of 3 matters for very short videos: 1.5 s at one frame per second would give 2.
    return std::max(3, int(std::ceil(duration * samplingRate(duration))));
}

double sampleTime(int index, double duration) {
    // The cap keeps the extra frames of a short video inside it: sample 2 of a 1.5 s video would
    // be at 2.0 and becomes 1.45.
    return std::min(index / samplingRate(duration), duration - 0.05);
}

bool isNoise(const QString& lowercased) {
    static const QStringList fragments{"subscribe",  "like and subscribe",
                                       "follow me",  "click here",
                                       "www.",       "http",
                                       ".com",       ".net",
                                       ".org",       "instagram",
                                       "tiktok",     "patreon",
                                       "discord.gg", "link in bio",
                                       "smash that"};
    if (lowercased.startsWith(QLatin1Char('@'))) return true;
    // Fragments match anywhere in the text, even inside a word, and they are lower case, so
    // mixed-case input would slip through.
    return std::any_of(fragments.begin(), fragments.end(),
                       [&](const QString& f) { return lowercased.contains(f); });
}

bool looksLikeChapterTitle(const QString& text) {
    const QString trimmed = text.trimmed();
    const int length = core::text::characterCount(trimmed);
    if (length < 2 || length > 60) return false;
    // Noise is tested before the patterns, so "Step 1: subscribe" is rejected despite its section
    // prefix. A pattern match then skips the word limit and the capital-letter rules below.
    if (isNoise(trimmed.toLower())) return false;
    if (sectionPattern().match(trimmed).hasMatch()) return true;
    if (numberedPattern().match(trimmed).hasMatch()) return true;

    const QStringList words = core::text::splitOnSpaces(trimmed);
    if (words.isEmpty() || words.size() > 8) return false;
    int letters = 0;
    int upper = 0;
    for (const uint cp : trimmed.toUcs4()) {
        if (!QChar::isLetter(cp)) continue;
        ++letters;
        if (QChar::isUpper(cp)) ++upper;
    }
    // With one or two letters the share of capitals says little, so "Ok" stops here.
    if (letters <= 2) return false;
    if (double(upper) / letters >= 0.85) return true;

    const auto capitalised = std::count_if(words.begin(), words.end(), isCapitalised);
    if (words.size() == 1) return capitalised == 1;
    // One word may be lower case: "Final Thoughts" has 2 of 2, but "How to Fix a Leaky Tap" has 4
    // of 6 where 5 are needed. Titles of seven or eight words pass only through the capitals test
    // above.
    if (words.size() <= 6) return capitalised >= words.size() - 1;
    return false;
}

QString normalizedKey(const QString& text) {
    return text.toLower().simplified();
}

// Does no locking of its own; callers that share the map between threads must hold a lock around
// the call.
void addSightings(SightingMap& sightings, double time,
                  const std::vector<platform::TextObservation>& observations) {
    for (const auto& o : observations) {
        const QString text = o.text.trimmed();
        if (text.isEmpty()) continue;
        // The recogniser's box is measured from the top, the cue's from the bottom. A box at y
        // 0.22 with height 0.08 has its lower edge at 1 - 0.30 = 0.70.
        const double lowerEdge = 1.0 - (o.box.y + o.box.height);
        if (o.box.height < kMinimumBoxHeight || lowerEdge < kMinimumLowerEdge) continue;
        if (!looksLikeChapterTitle(text)) continue;
        sightings[normalizedKey(text)].push_back(
            {time, text, o.confidence, {o.box.x, lowerEdge, o.box.width, o.box.height}});
    }
}

// The run must not be empty. On equal confidence the earlier sighting wins, and the timestamp
// comes from the first sighting even when the text comes from a later one.
ChapterOverlayCue cueFromRun(const std::vector<OverlaySighting>& run) {
    const OverlaySighting* best = &run.front();
    for (const auto& s : run)
        if (s.confidence > best->confidence) best = &s;
    return {QUuid::createUuid(), run.front().time,  best->text,
            best->confidence,    best->boundingBox, int(run.size())};
}

std::vector<ChapterOverlayCue> buildCues(const SightingMap& sightings, double duration) {
    std::vector<ChapterOverlayCue> cues;
    for (auto it = sightings.cbegin(); it != sightings.cend(); ++it) {
        auto list = it.value();
        if (list.size() < 2) continue;
        // Workers finish in no fixed order, so sightings can arrive out of time order; the gap
        // test below needs them ascending.
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        std::vector<std::vector<OverlaySighting>> runs{{list.front()}};
        for (std::size_t i = 1; i < list.size(); ++i) {
            // The gap is measured from the run's latest sighting, not its first, so a run can last
            // far longer than 4 s.
            if (list[i].time - runs.back().back().time <= kRunGap)
                runs.back().push_back(list[i]);
            else
                runs.push_back({list[i]});
        }
        for (const auto& run : runs) {
            if (run.size() < 2) continue;
            const double span = run.back().time - run.front().time;
            // Each run is judged by itself: 60 s of a 100 s video is dropped as a banner, 50 s is
            // kept. A duration of zero or less skips the test and avoids the division.
            if (duration > 0 && span / duration >= kBannerShare) continue;
            cues.push_back(cueFromRun(run));
        }
    }
    // The hash yields its keys in arbitrary order, so time order has to be restored here.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
    return cues;
}

std::vector<ChapterOverlayCue> scan(const QString& videoPath, double duration,
                                    const std::function<void(double)>& progress,
                                    const platform::TextRecognizer& recognizer,
                                    const core::CancellationToken& token) {
    // The negated comparison also catches NaN, which would pass a plain "duration <= 1.0" test.
    if (!(duration > 1.0) || !std::isfinite(duration)) return {};
    const auto report = [&](double fraction) {
        if (progress) progress(fraction);
    };
    const int count = frameCount(duration);

    SightingMap sightings;
    QMutex mutex;
    {
        // Recognition is the slow part: frames are read on this thread and
        // recognised on a few workers, with a bounded number in flight.
        const int threads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
        QSemaphore inFlight(threads * 2);
        QThreadPool workers;  // after what its tasks use: it is destroyed (and waits) first
        workers.setMaxThreadCount(threads);
        try {
            const auto info = analysis::probeMedia(videoPath, token);
            analysis::FrameRequest request;
            request.grid.fps = samplingRate(duration);
            // The recogniser reads each frame at the video's own size.
            request.maxWidth = 0;
            request.maxHeight = 0;
            request.format = platform::PixelFormat::Gray8;
            analysis::readFrames(
                videoPath, info, request,
                [&](int index, double, const platform::ImageFrame& frame) {
                    // The reader may deliver more frames than planned; the surplus is ignored,
                    // which also keeps the reported fraction below 1.
                    if (index >= count) return;
                    report(double(index) / count);
                    const double time = sampleTime(index, duration);
                    // Blocks reading while the limit is reached, so decoded frames cannot pile up
                    // in memory when recognition lags.
                    inFlight.acquire();
                    // The task outlives this callback and therefore owns its frame and time. The
                    // rest is captured by reference and must live until the pool is done. The
                    // recogniser is called from several threads at once.
                    workers.start([&, time, copy = frame] {
                        const auto observations = recognizer.recognize(copy);
                        {
                            QMutexLocker lock(&mutex);
                            addSightings(sightings, time, observations);
                        }
                        inFlight.release();
                    });
                },
                token);
        } catch (const analysis::AnalysisError& e) {
            qCWarning(lcChapters).noquote()
                << "[Chapters] on-screen titles unreadable:" << e.userMessage();
        }
        // From here on no task touches the map, so it can be read below without the mutex.
        workers.waitForDone();
    }
    // Checked before the cues are built, so a cancelled scan throws and does not return a partial
    // result.
    token.throwIfCancelled();
    report(1.0);
    return buildCues(sightings, duration);
}

}  // namespace vantorel::chapters::ChapterOverlayScanner
