// The montage timeline, its ffmpeg graph, and the pure steps of the
// language-model beat selection.

#include "montage/montage_timeline.h"
#include "core/with_timeout.h"
#include "language/llm_schemas.h"
#include "media/ffmpeg_arguments.h"
#include "media/held_picture.h"
#include "montage/montage_render.h"
#include "montage/narrative_selector.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vantorel;
using namespace vantorel::montage;
namespace MT = vantorel::montage::MontageTimeline;
namespace MA = vantorel::montage::MontageExportArguments;

namespace {

MontageSegment seg(double s, double e, Transition in = Transition::hardCut) {
    return {QUuid::createUuid(), s, e, in, Transition::hardCut, std::nullopt, 0.5};
}

TEST(MontageTimeline, LaysOutCutsAndBlends) {
    struct Case {
        const char* name;
        std::vector<MontageSegment> segments;
        std::vector<double> starts;
        double total;
    };
    const Case cases[] = {
        {"mixed",
         {seg(0, 4), seg(10, 13, Transition::crossFade), seg(20, 25)},
         {0, 3.7, 6.7},
         11.7},
        {"first ignores its transition", {seg(0, 2, Transition::fadeBlack)}, {0}, 2},
        {"too short", {seg(5, 5)}, {0}, 0.01},
        {"blend longer than output", {seg(0, 0.2), seg(1, 3, Transition::fadeBlack)}, {0, 0}, 1.7},
        {"zoom", {seg(0, 2), seg(5, 6, Transition::zoom)}, {0, 1.8}, 2.8},
        {"none", {}, {}, 0},
    };
    for (const auto& c : cases) {
        const auto l = MT::layout(c.segments);
        ASSERT_EQ(l.segments.size(), c.starts.size()) << c.name;
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_NEAR(l.segments[i].montageStart, c.starts[i], 1e-9) << c.name << i;
        EXPECT_NEAR(l.totalDuration, c.total, 1e-9) << c.name;
    }
}

TEST(MontageTimeline, CaptionWordsMoveToMontageTimeAndYieldAtBlendMidpoints) {
    const auto w = [](const char* t, double s, double e) {
        return core::WordTiming::make(t, s, e);
    };
    core::TranscriptSegments transcript = {core::TranscriptSegment::make(
        0, 30, "alpha beta gamma delta epsilon zeta", 1.0f,
        {w("alpha", 1.0, 1.5), w("beta", 3.6, 4.4), w("gamma", 4.5, 5.0), w("delta", 10.0, 10.2),
         w("epsilon", 10.4, 11.0), w("zeta", 20.0, 21.0)})};
    const std::vector<MontageSegment> segments = {seg(1, 4), seg(10, 12, Transition::fadeBlack)};
    const auto layout = MT::layout(segments);  // second starts at 2.5, midpoint 2.75
    captions::CaptionStyle style = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    const auto lines =
        MT::remapCaptionLines(transcript, segments, layout, style, layout.totalDuration, 30);
    std::vector<core::WordTiming> words;
    for (const auto& l : lines)
        words.insert(words.end(), l.wordTimings.begin(), l.wordTimings.end());
    QStringList texts;
    for (const auto& word : words) texts << word.word.toLower();
    // gamma and zeta lie outside both ranges; beta is cut at the blend's
    // midpoint and delta, which ends before it, gives way to the outgoing words.
    EXPECT_EQ(texts, QStringList({"alpha", "beta", "epsilon"}));
    ASSERT_EQ(words.size(), 3u);
    EXPECT_LE(words[1].end, 2.75 + 1.0 / 30);  // lines keep to the frame grid
    EXPECT_GE(words[2].start, 2.75 - 1.0 / 30);
    EXPECT_TRUE(MT::remapCaptionLines({}, segments, layout, style, 4, 30).empty());
}

TEST(MontageExportGraph, BuildsSplitsBlendsConcatsAndSong) {
    exporting::ExportSettings settings;
    settings.maxOutputShortEdge = 360;
    // Every read of the source as every export reads one; without a probe of
    // the source, at 30 fps and held no longer than it is.
    const QString read = media::heldPictureFilters({});
    const QString sound = media::seekedSoundFilters();
    struct Case {
        const char* name;
        std::vector<MontageSegment> segments;
        bool audio;
        bool song;
        QStringList mustContain;
        QString video, sound;
        int reads;  // of the source: blends and jumps back start one
    };
    const Case cases[] = {
        {"one",
         {seg(0, 3)},
         true,
         false,
         {"[0:v]" + read + ",split=1[vc0]", "[1:a]" + sound + ",asplit=1[ac0]"},
         "[v0]",
         "[a0]",
         1},
        {"cuts",
         {seg(0, 3), seg(5, 7), seg(9, 10)},
         true,
         false,
         {"[v0][a0][v1][a1][v2][a2]concat=n=3:v=1:a=1[montageV][montageA]",
          "[0:v]" + read + ",split=3[vc0][vc1][vc2]", "[vc1]trim=start=5.000000:duration=2.000000"},
         "[montageV]",
         "[montageA]",
         1},
        {"blends",
         {seg(0, 3), seg(5, 7, Transition::crossFade)},
         true,
         false,
         {"[v0][v1]xfade=transition=fade:duration=0.300:offset=2.700[xv0]",
          "[a0][a1]acrossfade=d=0.300[xa0]", "[xv0]format=yuv420p[montageV420]",
          "[1:v]" + read + ",split=1[vc1]", "[3:a]" + sound + ",asplit=1[ac1]",
          "[vc1]trim=start=0.000000:duration=2.000000"},
         "[montageV420]",
         "[xa0]",
         2},
        {"mixed",
         {seg(0, 3), seg(5, 7), seg(9, 12, Transition::fadeWhite)},
         false,
         false,
         {"[v1][v2]xfade=transition=fadewhite:duration=0.500:offset=1.500[xv0]",
          "[v0][xv0]concat=n=2:v=1:a=0[montageV]", "[montageV]format=yuv420p[montageV420]",
          "[0:v]" + read + ",split=2[vc0][vc1]", "[1:v]" + read + ",split=1[vc2]"},
         "[montageV420]",
         "",
         2},
        {"song",
         {seg(0, 3)},
         true,
         true,
         {"[1:a]atrim=duration=3.000000,asetpts=PTS-STARTPTS,apad=whole_dur=3.000000[songA]"},
         "[v0]",
         "[songA]",
         1},
    };
    for (const auto& c : cases) {
        MontagePlan plan;
        plan.segments = c.segments;
        if (c.song) plan.songFilePath = "/music/song.m4a";
        const auto layout = MT::layout(plan.segments);
        const auto g = MA::buildGraph("/v/src.mp4", plan, settings, 1280, 720, c.audio, layout, {});
        const QString joined = g.filterParts.join(';');
        for (const auto& part : c.mustContain)
            EXPECT_TRUE(joined.contains(part)) << c.name << ": " << joined.toStdString();
        EXPECT_EQ(g.mapVideoLabel, c.video) << c.name;
        EXPECT_EQ(g.mapAudioLabel, c.sound) << c.name;
        // A picture input per read, then a sound input per read, then the song.
        const bool sound = c.audio && !c.song;
        EXPECT_EQ(g.overlayBaseIndex, c.reads * (sound ? 2 : 1) + (c.song ? 1 : 0)) << c.name;
        EXPECT_EQ(g.inputArgs.count("-i"), g.overlayBaseIndex) << c.name;
        EXPECT_EQ(joined.contains("asplit="), sound) << c.name;
        // Without a frame rate in the settings the segments keep their read's
        // (the source's; 30 where nothing says it).
        EXPECT_FALSE(joined.contains("STARTPTS,fps=") || joined.contains("settb")) << c.name;
        const QStringList args = MA::buildArguments(g, {}, settings, "/out/m.mp4");
        EXPECT_EQ(args.contains("aac"), !c.sound.isEmpty()) << c.name;
        EXPECT_EQ(args.last(), "/out/m.mp4");
    }
    // A rate in the settings brings every segment to it, then cuts it back to
    // its own length (the rate filter would pad it out by up to a frame).
    settings.frameRate = 30;
    MontagePlan plan;
    plan.segments = {seg(0, 3), seg(5, 7)};
    const QString rated =
        MA::buildGraph("/v/src.mp4", plan, settings, 1280, 720, true, MT::layout(plan.segments), {})
            .filterParts.join(';');
    EXPECT_TRUE(rated.contains("setpts=PTS-STARTPTS,fps=30,trim=duration=2.000000,scale="))
        << rated.toStdString();
    EXPECT_FALSE(rated.contains("settb")) << rated.toStdString();
    EXPECT_EQ(MA::escapeFilterPath("/tmp/it's a: b\\c"), "/tmp/it'\\''s\\ a\\:\\ b\\\\c");
}

// The source is read in stretches that only ever go forward: a segment that
// plays before one earlier in the source, or blends into the one before it,
// reads from a seek of its own, so no frame waits in memory for a later turn
// and decoding skips what lies between distant segments. Each read seeks to
// its own start, keeping the frame on show there.
TEST(MontageExportGraph, ReadsTheSourceForwardOnlyFromASeekPerStretch) {
    using MA::SourceRead;
    using R = SourceRead;
    const Transition fade = Transition::crossFade;
    struct Case {
        const char* name;
        std::vector<MontageSegment> segments;
        std::vector<SourceRead> reads;
        int threads;  // each read's decoder's; 0: ffmpeg's own
    };
    const Case cases[] = {
        {"one", {seg(4, 7)}, {R{4, 7, 0, 1}}, 0},
        {"cuts in source order, gaps of up to 10 s read through",
         {seg(0, 3), seg(3, 5), seg(15, 16)},
         {R{0, 16, 0, 3}},
         0},
        {"a gap of more than 10 s is skipped by a seek",
         {seg(0, 3), seg(13.5, 15)},
         {R{0, 3, 0, 1}, R{13.5, 15, 1, 1}},
         8},
        {"a late hook, then the story from the start, then a late payoff",
         {seg(548, 555), seg(3, 13), seg(13, 15), seg(18, 28), seg(553, 555)},
         {R{548, 555, 0, 1}, R{3, 28, 1, 3}, R{553, 555, 4, 1}},
         5},
        {"a segment starting inside the one before it",
         {seg(10, 20), seg(15, 18)},
         {R{10, 20, 0, 1}, R{15, 18, 1, 1}},
         8},
        {"blends read apart",
         {seg(0, 3), seg(3, 6, fade), seg(6, 9, fade)},
         {R{0, 3, 0, 1}, R{3, 6, 1, 1}, R{6, 9, 2, 1}},
         5},
        {"a segment too short to play lasts its least",
         {seg(2, 2), seg(2.5, 4)},
         {R{2, 4, 0, 2}},
         0},
    };
    exporting::ExportSettings settings;
    settings.maxOutputShortEdge = 360;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reads = MA::sourceReads(c.segments);
        ASSERT_EQ(reads.size(), c.reads.size());
        for (size_t r = 0; r < reads.size(); ++r) {
            EXPECT_NEAR(reads[r].start, c.reads[r].start, 1e-9) << r;
            EXPECT_NEAR(reads[r].end, c.reads[r].end, 0.011) << r;
            EXPECT_EQ(reads[r].first, c.reads[r].first) << r;
            EXPECT_EQ(reads[r].count, c.reads[r].count) << r;
        }
        EXPECT_EQ(MA::decoderThreads(int(reads.size())), c.threads);

        MontagePlan plan;
        plan.segments = c.segments;
        const auto g = MA::buildGraph("/v/src.mp4", plan, settings, 1280, 720, true,
                                      MT::layout(plan.segments), {});
        // A picture and a sound input per read, each seeking to the read's
        // start, no other input of the source.
        EXPECT_EQ(g.inputArgs.count("/v/src.mp4"), int(2 * reads.size()));
        EXPECT_EQ(g.inputArgs.count("-an"), int(reads.size()));
        EXPECT_EQ(g.inputArgs.count("-vn"), int(reads.size()));
        for (const SourceRead& read : reads) {
            if (read.start > 0) {
                EXPECT_EQ(g.inputArgs.count(media::formatFFmpegTimestamp(read.start)), 2)
                    << read.start;
            }
        }
        EXPECT_EQ(g.inputArgs.count("-threads"), c.threads > 0 ? int(2 * reads.size()) : 0);
        // Each segment is cut from its read where it lies in it.
        const QString joined = g.filterParts.join(';');
        for (const SourceRead& read : reads)
            for (int i = read.first; i < read.first + read.count; ++i) {
                const double at = std::max(c.segments[size_t(i)].sourceStart, 0.0) - read.start;
                EXPECT_TRUE(joined.contains(QStringLiteral("[vc%1]trim=start=%2:")
                                                .arg(i)
                                                .arg(QString::asprintf("%.6f", at))))
                    << i << ": " << joined.toStdString();
            }
    }
    // The encoder's threads are bounded too: each holds frames of the
    // montage's size.
    MontagePlan plan;
    plan.segments = {seg(0, 3)};
    const QStringList args =
        MA::buildArguments(MA::buildGraph("/v/src.mp4", plan, settings, 1280, 720, true,
                                          MT::layout(plan.segments), {}),
                           {}, settings, "/out/m.mp4");
    const auto threads = args.indexOf("-threads");
    ASSERT_GE(threads, 0);
    EXPECT_EQ(args[threads + 1], "8");
    EXPECT_GT(threads, args.indexOf("-filter_complex"));
}

// A crop of another shape than the montage's frame is fitted inside it on
// black; one of the frame's shape fills it.
TEST(MontageGraph, ACropOfAnotherShapeIsFittedNotStretched) {
    exporting::ExportSettings settings;  // 9:16
    MontagePlan plan;
    plan.segments = {seg(0, 3)};
    struct Case {
        CropFraction crop;
        QString chain;
    };
    const std::vector<Case> cases{
        {{0.21875, 0, 0.5625, 1},
         "crop=720:720:280:0,scale=1080:1920:force_original_aspect_ratio=decrease,pad=1080:1920:"
         "(ow-iw)/2:(oh-ih)/2:color=black[v0]"},
        {{0.341796875, 0, 0.31640625, 1}, "crop=405:720:437:0,scale=1080:1920:flags=lanczos[v0]"},
    };
    for (const Case& c : cases) {
        const QString graph = MA::buildGraph("/v/src.mp4", plan, settings, 1280, 720, true,
                                             MT::layout(plan.segments), c.crop)
                                  .filterParts.join(';');
        EXPECT_TRUE(graph.contains(c.chain)) << graph.toStdString();
    }
}

TEST(NarrativeSelection, IndexLinesPromptsAndTimes) {
    namespace N = narrative;
    EXPECT_EQ(N::formatIndexTime(3725.9), "62:05");
    EXPECT_EQ(N::formatIndexTime(-3), "00:00");
    QStringList forty;
    for (int i = 0; i < 40; ++i) forty << QStringLiteral("w%1").arg(i);
    EXPECT_EQ(N::shortenToWords(forty.join(' '), 16), forty.mid(0, 16).join(' ') + QChar(0x2026));
    EXPECT_EQ(N::shortenToWords("  a\nb  ", 16), "a b");
    EXPECT_EQ(N::renderIndex({{0, 1, 9, "hello there"}, {2, 61, 75, "next line"}}),
              "[0] 00:01-00:09 | hello there\n[2] 01:01-01:15 | next line");
    EXPECT_EQ(N::estimateTokens(QString(7, 'x')), 2);
    EXPECT_EQ(N::estimateTokens(""), 1);
    std::vector<IndexEntry> entries;
    for (int i = 0; i < 300; ++i) entries.push_back({i, i * 10.0, i * 10.0 + 9, forty.join(' ')});
    const auto chunks = N::chunkIndex(entries);
    ASSERT_GT(chunks.size(), 1u);
    size_t count = 0;
    for (const auto& c : chunks) {
        EXPECT_LE(N::estimateTokens(N::renderIndex(c)), MontageNarrativeSelector::chunkBudget);
        count += c.size();
    }
    EXPECT_EQ(count, entries.size());
}

TEST(NarrativeSelection, ValidationSnapsCapsAndReturnsSourceOrder) {
    namespace N = narrative;
    const std::vector<IndexEntry> entries = {
        {0, 10, 20, "a"}, {1, 20, 30, "b"}, {2, 40, 60, "c"}, {3, 70, 80, "d"}};
    const auto b = [](double s, double e) { return MontageSelectedBeat{s, e, "why", 0.8, 0}; };
    // The hook (70–80) was asked for first; the survivors come back in source order.
    auto kept = N::validateBeats({b(70, 80), b(10, 20), b(18.5, 30)}, entries, 100);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].sourceStart, 10);
    EXPECT_EQ(kept[1].sourceStart, 70);
    // Snapping: 1.5 s away keeps its own start, 2.5 s away takes the line's.
    kept = N::validateBeats({b(41.5, 60), b(7.5, 20)}, entries, 100);
    EXPECT_EQ(kept[0].sourceStart, 10);
    EXPECT_EQ(kept[1].sourceStart, 41.5);
    // The cap stops the scan.
    kept = N::validateBeats({b(10, 20), b(40, 60), b(70, 80)}, entries, 25);
    EXPECT_EQ(kept.size(), 1u);

    language::MontageNarrativeLLMOutput out;
    out.status = " INSUFFICIENT ";
    auto r = N::interpretModelOutput(out, entries, SelectionMethod::singlePass, 30);
    EXPECT_EQ(r.kind, NarrativeSelectionResult::Kind::insufficientContent);
    EXPECT_EQ(r.reason, "Not enough coherent spoken content to build a montage at this length.");
    out.status = "composed";
    out.overall_confidence = 1.7;
    out.beats = {{40, 60, "x"}};
    r = N::interpretModelOutput(out, entries, SelectionMethod::singlePass, 30);
    EXPECT_EQ(r.kind, NarrativeSelectionResult::Kind::composed);
    EXPECT_EQ(r.confidence, 1.0);
    out.beats.clear();
    r = N::interpretModelOutput(out, entries, SelectionMethod::singlePass, 30);
    EXPECT_EQ(r.reason, "validation removed all LLM-selected beats");

    const std::pair<const char*, const char*> reasons[] = {
        {"LLM inference failed: Timed out after 45s", "AI timed out, using standard selection"},
        {"Foundation Models framework is not available.",
         "AI unavailable, using standard selection"},
        {"context window exceeded", "AI context limit hit, using standard selection"},
        {"boom", "AI unavailable, using standard selection"}};
    for (const auto& [text, reason] : reasons) EXPECT_EQ(N::fallbackReason(text), reason) << text;
}

TEST(WithTimeout, ValueErrorOrTimeOutAfterTheOperationStops) {
    EXPECT_EQ(core::withTimeout(5.0, [](const core::CancellationToken&) { return 7; }), 7);
    EXPECT_THROW(
        core::withTimeout(
            5.0, [](const core::CancellationToken&) -> int { throw std::logic_error("own"); }),
        std::logic_error);
    bool stopped = false;
    try {
        core::withTimeout(0.05, [&](const core::CancellationToken& token) {
            while (!token.isCancelled()) std::this_thread::yield();
            stopped = true;
            return 0;
        });
        FAIL() << "no time-out";
    } catch (const core::TimeoutError& e) {
        EXPECT_EQ(e.userMessage(), "Timed out after 0s");
        EXPECT_TRUE(stopped);  // the caller gets the error only once the work ended
    }
    EXPECT_EQ(core::TimeoutError(42.7).userMessage(), "Timed out after 42s");
}

}  // namespace
