/*
 * Tests caption building and gap filling without a database, using segments with regular, easily
 * computed timings. The first group follows words from source time to clip time along the
 * transcript and editor roads, and checks the merge and the cut plan. The second replaces
 * extraction and transcription with fakes that count calls, and checks when a fill starts, when
 * its result is taken and that its audio file is gone afterwards. The last test follows words that
 * cannot be speech through to the finished subtitle formats.
 */
#include "captions/export_caption_lines.h"

#include "captions/core_ass_generator.h"
#include "captions/subtitle_text.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "core/source_video_access.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel::captions;
using vantorel::core::TranscriptSegment;
using vantorel::core::WordTiming;

namespace {

vantorel::core::Clip clipOf(double start, double end) {
    vantorel::core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.startTime = start;
    clip.endTime = end;
    return clip;
}

TranscriptSegment segment(double start, const QStringList& words, double step = 0.4) {
    std::vector<WordTiming> timings;
    double t = start;
    for (const QString& word : words) {
        timings.push_back(WordTiming::make(word, t, t + step * 0.8, true));
        t += step;
    }
    return TranscriptSegment::make(start, t, words.join(' '), 0.9F, timings);
}

// Counts timed words rather than words in the text, and so does not depend on how they are grouped
// into lines.
size_t wordCount(const CaptionLines& lines) {
    size_t n = 0;
    for (const auto& line : lines) n += line.wordTimings.size();
    return n;
}

}  // namespace

TEST(ExportCaptionLines, GapLimits) {
    // 12% of 10 s is only 1.2 s, so the floor of 2 s applies; at 60 s the proportional part takes
    // over.
    EXPECT_DOUBLE_EQ(captionGapLimit(10.0), 2.0);
    EXPECT_NEAR(captionGapLimit(60.0), 7.2, 1e-12);
}

TEST(ExportCaptionLines, SpreadWordsEvenly) {
    // The range has no length, so the 0.1 s minimum is shared by two words. The extra spaces check
    // that no empty word takes a slot.
    const auto words = spreadWordsEvenly("  two   words ", 1.0, 1.0);
    ASSERT_EQ(words.size(), 2U);
    EXPECT_NEAR(words[0].end - words[0].start, 0.05, 1e-12);
    EXPECT_NEAR(words[1].start, 1.05, 1e-12);
    EXPECT_TRUE(spreadWordsEvenly("   ", 0, 1).empty());
}

TEST(ExportCaptionLines, TranscriptRoadMovesToClipTime) {
    const auto clip = clipOf(100.0, 110.0);
    const auto lines =
        exportCaptionLines(clip,
                           {segment(101.0, {"we", "cleaned", "the", "leather", "jacket"}),
                            segment(200.0, {"far", "away"})},
                           std::nullopt, 30.0);
    ASSERT_FALSE(lines.empty());
    // The words begin at 101 s in a clip from 100 s. One frame of tolerance is allowed because
    // lines are snapped to the frame rate.
    EXPECT_NEAR(lines.front().startTime, 1.0, 1.0 / 30.0);
    // The segment at 200 s is beyond the clip's end, so only the first segment's five words count.
    EXPECT_EQ(wordCount(lines), 5U);
    // An empty editor list takes the transcript road too.
    EXPECT_EQ(exportCaptionLinesOrigin(CaptionLines{}), CaptionLinesOrigin::transcript);
}

TEST(ExportCaptionLines, CaptionsKeepTheTranscriptsOwnCase) {
    // The clip starts inside a sentence: its captions open with the word as
    // it was recognised.
    const auto clip = clipOf(99.4, 109.4);
    // "so" ends at 99.32, before the clip starts at 99.4, and is dropped. "we" starts at about
    // 99.4 and becomes the first word, in the text as well as in the timings.
    const auto lines = exportCaptionLines(
        clip, {segment(99.0, {"so", "we", "cleaned", "the", "leather", "it", "looks", "new"})},
        std::nullopt, 30.0);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().text.startsWith(QStringLiteral("we ")))
        << lines.front().text.toStdString();
    EXPECT_EQ(lines.front().wordTimings.front().word, QStringLiteral("we"));
}

TEST(ExportCaptionLines, SegmentWithoutWordsInsideIsSpread) {
    const auto clip = clipOf(100.0, 110.0);
    // The three words end by 99.12, before the clip begins at 100.
    TranscriptSegment s = segment(98.0, {"before", "the", "clip"});
    s.endTime = 104.0;  // its span reaches into the clip, its words do not
    const auto lines = exportCaptionLines(clip, {s}, std::nullopt, 30.0);
    // No timed word is left, so the segment's text is spread over the 0 to 4 s it covers in the
    // clip, which gives its three words new timings.
    EXPECT_EQ(wordCount(lines), 3U);
}

TEST(ExportCaptionLines, EditorRoadKeepsTheEditorsWords) {
    const auto clip = clipOf(100.0, 110.0);
    const CaptionLine edited =
        CaptionLine::make("my own words", 0.5, 2.0,
                          {WordTiming::make("my", 0.5, 0.9), WordTiming::make("own", 1.0, 1.4),
                           WordTiming::make("words", 1.5, 2.0)});
    // The transcript holds a different word inside the clip, so the result shows which of the two
    // sources was used. The edited timings are already in clip time.
    const auto lines =
        exportCaptionLines(clip, {segment(101.0, {"other"})}, CaptionLines{edited}, 30);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].text, "my own words");
}

TEST(ExportCaptionLines, FillerPlanDecoding) {
    auto clip = clipOf(0, 10);
    // A new clip carries no plan at all; next comes a plan that decodes but keeps nothing. Both
    // count as having no plan.
    EXPECT_FALSE(decodeClipFillerCutPlan(clip));
    clip.fillerCutJSON = R"({"keepSegments":[],"removedCount":0,"usesEditorLexicon":false})";
    EXPECT_FALSE(decodeClipFillerCutPlan(clip));
    const CaptionLines lines{CaptionLine::make("x", 0, 1, {WordTiming::make("x", 0, 1)})};
    // Equality shows that the lines are handed back as they were, without being regrouped or
    // snapped.
    EXPECT_EQ(applyFillerCutPlan(lines, clip, 30), lines);
    clip.fillerCutJSON =
        R"({"keepSegments":[{"start":0,"end":4}],"removedCount":1,"usesEditorLexicon":false})";
    ASSERT_TRUE(decodeClipFillerCutPlan(clip));
    EXPECT_EQ(decodeClipFillerCutPlan(clip)->size(), 1U);
}

TEST(ExportCaptionLines, MergeKeepsWordsOutsideTheClip) {
    // Words start at 8.0, 8.5, 9.0, 9.5, 10.0 and 10.5 and last 0.4 s each. For a clip from 9.0 to
    // 10.5, "one" and "two" end before it, "six" starts exactly at its end and so is outside, and
    // the three between are replaced.
    const TranscriptSegment straddling =
        segment(8.0, {"one", "two", "three", "four", "five", "six"}, 0.5);
    const TranscriptSegment outside = segment(20.0, {"later"});
    const TranscriptSegment fresh = segment(10.0, {"new", "words"});
    // The cached segments are passed in reverse order on purpose of the check: the expected list
    // is in start order, so the merge has to sort them.
    const auto merged = mergeClipTranscript({outside, straddling}, {fresh}, 9.0, 10.5);
    QStringList texts;
    for (const auto& s : merged) texts << s.text;
    EXPECT_EQ(texts, (QStringList{"one two", "new words", "six", "later"}));
}

namespace {

// Records what the fill asks of its services. The lambdas hold a pointer to this object, so it
// must outlive the services it hands out.
struct FakeServices {
    int extractCalls = 0;
    QString wavPath;
    vantorel::core::TranscriptSegments result;
    bool fail = false;

    CaptionGapFillServices services() {
        CaptionGapFillServices s;
        s.extractAudio = [this](const QString&, const QString& wav, double, double) {
            ++extractCalls;
            wavPath = wav;
            QFile file(wav);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Throws only after the file has been created, so the test can see that a failed
            // extraction leaves no file behind.
            if (fail) throw vantorel::core::Error("No audio track found in source");
        };
        s.transcribe = [this](const QString&) { return result; };
        return s;
    }
};

// The words leave 7 s of silence, from 1 s to 8 s. With a ten-second clip and its 2 s limit, that
// is enough to start a fill.
CaptionLines gappy() {
    return {CaptionLine::make("a b", 0, 1,
                              {WordTiming::make("a", 0.0, 0.4), WordTiming::make("b", 0.5, 1.0)}),
            CaptionLine::make("c", 8, 9, {WordTiming::make("c", 8.0, 9.0)})};
}

}  // namespace

TEST(ExportCaptionLinesFillingGaps, NoFillWithoutAGapOrPermission) {
    FakeServices fake;
    const auto clip = clipOf(0, 10);
    vantorel::core::Project project;
    const CaptionLines lines = gappy();
    // The gap is long enough here; only the missing permission stops the fill.
    EXPECT_EQ(exportCaptionLinesFillingGaps(lines, CaptionLinesOrigin::transcript, clip, project,
                                            false, 30, fake.services()),
              lines);
    EXPECT_EQ(fake.extractCalls, 0);
    const CaptionLines tight{CaptionLine::make(
        "a b", 0, 3, {WordTiming::make("a", 0.0, 0.4), WordTiming::make("b", 2.4, 3.0)})};
    exportCaptionLinesFillingGaps(tight, CaptionLinesOrigin::transcript, clip, project, true, 30,
                                  fake.services());
    EXPECT_EQ(fake.extractCalls, 0);  // a gap of exactly 2 s is not above the limit
    // Same long gap, now with permission, so the editor origin alone is what prevents the
    // extraction.
    exportCaptionLinesFillingGaps(gappy(), CaptionLinesOrigin::editor, clip, project, true, 30,
                                  fake.services());
    EXPECT_EQ(fake.extractCalls, 0);  // the user's captions are never replaced
}

TEST(ExportCaptionLinesFillingGaps, AcceptsABetterTranscriptionAndCleansUp) {
    FakeServices fake;
    // The clip starts at 0, so the audio window does too and file times equal clip times. The
    // words run from 2 s to 9 s with pauses of 0.1 s, against the 7 s hole in the given lines.
    fake.result = {segment(2.0,
                           {"we", "cleaned", "the", "old", "leather", "jacket", "with", "balm",
                            "and", "then", "we", "polished", "it", "well"},
                           0.5)};
    const auto clip = clipOf(0, 10);
    vantorel::core::Project project;
    const auto lines = gappy();
    const auto result = exportCaptionLinesFillingGaps(lines, CaptionLinesOrigin::transcript, clip,
                                                      project, true, 30, fake.services());
    EXPECT_EQ(fake.extractCalls, 1);
    EXPECT_TRUE(QFileInfo(fake.wavPath).fileName().startsWith("export_fill_"));
    // The fake did create this file, so its absence shows that the fill removed it after success.
    EXPECT_FALSE(QFile::exists(fake.wavPath));
    EXPECT_NE(result, lines);
    EXPECT_LT(largestCaptionGap(result), largestCaptionGap(lines));
}

TEST(ExportCaptionLinesFillingGaps, KeepsTheLinesUnlessTheGapShrinks) {
    const auto clip = clipOf(0, 10);
    vantorel::core::Project project;
    const auto lines = gappy();  // largest gap 7 s, between 1 and 8
    struct Case {
        const char* what;
        vantorel::core::TranscriptSegments result;
        bool accepted;
    };
    // In the second case "b" ends at 0.9 s and "c" starts at 8 s, a gap of 7.1 s, which is no
    // improvement on 7 s. In the third, a single word leaves no gap between words; the silence
    // before and after it does not count.
    const Case cases[] = {
        {"nothing recognised", {}, false},
        {"a gap no smaller", {segment(0.0, {"a", "b"}, 0.5), segment(8.0, {"c", "d"}, 0.5)}, false},
        // Fewer words than before, but no hole: the fill is taken.
        {"one word, no gap", {segment(2.0, {"hm"}, 0.5)}, true},
    };
    for (const Case& c : cases) {
        FakeServices fake;
        fake.result = c.result;
        const auto result = exportCaptionLinesFillingGaps(lines, CaptionLinesOrigin::transcript,
                                                          clip, project, true, 30, fake.services());
        EXPECT_EQ(result != lines, c.accepted) << c.what;
        // The audio is extracted in each case, so a refusal comes from comparing the result and
        // not from an earlier check.
        EXPECT_EQ(fake.extractCalls, 1) << c.what;
        EXPECT_FALSE(QFile::exists(fake.wavPath)) << c.what;
    }

    // Extraction fails before anything is transcribed: the lines come back unchanged, no exception
    // reaches the test, and the file is removed all the same.
    FakeServices failing;
    failing.fail = true;
    EXPECT_EQ(exportCaptionLinesFillingGaps(lines, CaptionLinesOrigin::transcript, clip, project,
                                            true, 30, failing.services()),
              lines);
    EXPECT_FALSE(QFile::exists(failing.wavPath));
}

// The fill reads the project's video again: one written over since its
// analysis is not read (its words would go into the stored transcript), and
// the lines stay; the video as analysed is read.
TEST(ExportCaptionLinesFillingGaps, AVideoWrittenOverSinceItsAnalysisIsNotRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString video = dir.filePath("talk.mp4");
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the talk as analysed");
    file.close();
    vantorel::core::Project project;
    project.title = "Talk";
    project.sourceVideoURL = video;
    // Records the content as analysed. The fill compares the file with this before it extracts any
    // audio.
    project.cfrMasterSourceFingerprint = vantorel::core::fileFingerprint(video);
    const auto clip = clipOf(0, 10);
    const auto lines = gappy();
    // The unchanged file has to come first, because appending to it cannot be undone for a later
    // pass.
    for (const bool writtenOver : {false, true}) {
        SCOPED_TRACE(writtenOver ? "written over" : "as analysed");
        if (writtenOver) {
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(", and another talk written over it");
            file.close();
        }
        FakeServices fake;
        // These words leave only short pauses, so the result would be accepted whenever the video
        // is read. Unchanged lines therefore mean that the fill stopped earlier.
        fake.result = {segment(2.0, {"we", "polished", "the", "old", "jacket", "well"}, 0.5)};
        const auto result = exportCaptionLinesFillingGaps(lines, CaptionLinesOrigin::transcript,
                                                          clip, project, true, 30, fake.services());
        EXPECT_EQ(fake.extractCalls, writtenOver ? 0 : 1);
        EXPECT_EQ(result == lines, writtenOver);
    }
}

// A stored transcript may hold a word no speech engine hears: it goes alone,
// and the segment's other words stay in the burned captions, the SRT and the
// TXT alike. Long words that can be spoken stay.
TEST(ExportCaptionLines, AnImpossibleWordGoesAloneAndTheSegmentStays) {
    // Five words come before the tested one and four after it. At 0.4 s each they run from 101 to
    // 105 s, all within the clip, so a missing word cannot be blamed on the clip's edges.
    const QStringList before{"we", "built", "a", "small", "table"};
    const struct {
        const char* name;
        QString word;
        bool kept;
    } cases[] = {
        {"a subtitle timing line", QStringLiteral("00:00:01,000 --> 00:00:02,000"), false},
        {"a stamp of one", QStringLiteral("00:00:01,000"), false},
        {"a word of 500 letters", QString(500, QLatin1Char('x')), false},
        {"a word of 500 mixed letters", QStringLiteral("abcdefghij").repeated(50), false},
        {"a long real word", QStringLiteral("supercalifragilisticexpialidocious"), true},
        {"a word of 60 mixed letters", QStringLiteral("abcdefghij").repeated(6), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList words = before;
        words << c.word << QStringList{"today", "for", "our", "kitchen"};
        const auto lines =
            exportCaptionLines(clipOf(100.0, 110.0), {segment(101.0, words)}, std::nullopt, 30.0);
        // The cues' text, without their numbers and timing lines.
        QStringList cues = SubtitleText::srtText(lines).split('\n');
        // These lines have to go before the search: the captions begin 1 s into the clip, so a
        // cue's timing line can itself contain "00:00:01,000" and look like the word that should
        // be gone.
        cues.removeIf([](const QString& line) {
            return line.contains(QStringLiteral("-->")) || line.toInt() > 0;
        });
        const QString srt = cues.join('\n');
        const QString txt = SubtitleText::plainText(lines);
        const QString ass =
            CoreASSGenerator::makeScript(lines, CaptionStyle{}, 1080, 1920, false, std::nullopt, 0);
        // Includes the direct neighbours of the tested word, "table" and "today", which would be
        // the first to go if more than that word were removed.
        for (const QString& word : {QStringLiteral("built"), QStringLiteral("table"),
                                    QStringLiteral("today"), QStringLiteral("kitchen")}) {
            EXPECT_TRUE(srt.contains(word)) << word.toStdString() << "\n" << srt.toStdString();
            EXPECT_TRUE(txt.contains(word)) << word.toStdString() << "\n" << txt.toStdString();
            EXPECT_TRUE(ass.contains(word)) << word.toStdString();
        }
        // Nine ordinary words remain in every case; the tenth is the tested word when it is kept.
        EXPECT_EQ(wordCount(lines), c.kept ? 10U : 9U);
        EXPECT_EQ(txt.contains(c.word), c.kept) << txt.toStdString();
        EXPECT_EQ(srt.contains(c.word), c.kept);
    }
}
