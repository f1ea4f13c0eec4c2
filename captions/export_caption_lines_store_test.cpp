/*
 * Checks caption loading and gap filling against a real database in a temporary folder, with only
 * audio extraction and transcription faked. The fixture stores a project and a ten-second clip,
 * starts a fill with lines that have a long hole, and then reads the transcript back to see what
 * was saved. A separate test covers borrowing words from another project, which depends on the
 * fingerprint of the video file.
 */
#include "captions/export_caption_lines.h"

#include "core/database_service.h"
#include "core/source_video_access.h"
#include "testing/file_bytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel::captions;
using vantorel::core::DatabaseService;
using vantorel::core::TranscriptCacheSource;
using vantorel::core::TranscriptSegment;
using vantorel::core::WordTiming;

namespace {

// Words with measured-looking timings from `start` (file or source seconds).
TranscriptSegment spokenSegment(double start, const QStringList& words) {
    // Lengths cycle through 0.20 to 0.35 s and pauses through 0.08 to 0.10 s, so that the timings
    // are not evenly spaced. The segment's end includes the pause after its last word.
    std::vector<WordTiming> timings;
    double t = start;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const double length = 0.2 + 0.05 * (i % 4);
        timings.push_back(WordTiming::make(words[i], t, t + length));
        t += length + 0.08 + 0.01 * (i % 3);
    }
    return TranscriptSegment::make(start, t, words.join(' '), 0.9F, timings);
}

// GoogleTest builds a new fixture for each test, so every one starts with an empty database.
class GapFillStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db.open(dir.filePath("vantorel.db"));
        project.id = QUuid::createUuid();
        project.title = "Fill";
        // This video is never created. The project has no fingerprint set and the fake services
        // read no source, so the fill can still run.
        project.sourceVideoURL = dir.filePath("missing.mp4");
        db.saveProject(project);
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        // Starting at 10 s leaves room for the full margin before the clip, so the test also
        // covers the shift from file time to source time.
        clip.startTime = 10.0;
        clip.endTime = 20.0;
    }

    CaptionGapFillServices services() {
        CaptionGapFillServices s;
        s.extractAudio = [](const QString&, const QString& wav, double, double) {
            QFile file(wav);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        };
        // The window starts 2 s before the clip: file time 4 s is source time 12 s.
        s.transcribe = [](const QString&) {
            // The fourteen words take about 5 s, so they land at roughly 12 to 17 s in the source,
            // wholly inside the clip.
            return vantorel::core::TranscriptSegments{
                spokenSegment(4.0, {"we", "cleaned", "the", "old", "leather", "jacket", "with",
                                    "balm", "and", "then", "we", "polished", "it", "well"})};
        };
        s.database = &db;
        return s;
    }

    // The silence from 1 s to 8 s is 7 s long, well over the 2 s limit of a ten-second clip.
    static CaptionLines gappy() {
        return {
            CaptionLine::make("a b", 0, 1,
                              {WordTiming::make("a", 0.0, 0.4), WordTiming::make("b", 0.5, 1.0)}),
            CaptionLine::make("c", 8, 9, {WordTiming::make("c", 8.0, 9.0)})};
    }

    // Declared before the database so that it is destroyed after it: the folder goes only once the
    // database object is gone.
    QTemporaryDir dir;
    DatabaseService db;
    vantorel::core::Project project;
    vantorel::core::Clip clip;
};

}  // namespace

TEST_F(GapFillStoreTest, AcceptedFillReplacesOnlyTheClipRange) {
    const TranscriptSegment before = spokenSegment(1.0, {"first", "part", "of", "the", "talk"});
    // Lies wholly within 10 to 20 s, so the merge finds no words of it outside the clip and drops
    // it.
    const TranscriptSegment inside = spokenSegment(11.0, {"old", "words"});
    const TranscriptSegment after = spokenSegment(30.0, {"last", "part", "of", "the", "talk"});
    db.saveTranscriptSegments(project.id, {before, inside, after}, "editorEdit",
                              TranscriptCacheSource::editorEdit);

    const auto lines = exportCaptionLinesFillingGaps(gappy(), CaptionLinesOrigin::transcript, clip,
                                                     project, true, 30, services());
    // Shows that the fill was accepted; if it had been refused, the stored transcript would be
    // unchanged and the checks below would say nothing about merging.
    ASSERT_GT(lines.size(), 1U);
    const auto cached = db.loadLatestTranscript(project.id);
    ASSERT_TRUE(cached);
    QStringList texts;
    for (const auto& s : *cached) texts << s.text;
    EXPECT_TRUE(texts.contains("first part of the talk"));
    EXPECT_TRUE(texts.contains("last part of the talk"));
    EXPECT_FALSE(texts.contains("old words"));
    // The new segment is appended last during the merge, so this order holds only if the merge
    // sorts.
    for (size_t i = 1; i < cached->size(); ++i) {
        EXPECT_LE((*cached)[i - 1].startTime, (*cached)[i].startTime);
    }
}

TEST_F(GapFillStoreTest, WithoutACachedTranscriptNothingIsSaved) {
    const auto lines = exportCaptionLinesFillingGaps(gappy(), CaptionLinesOrigin::transcript, clip,
                                                     project, true, 30, services());
    ASSERT_GT(lines.size(), 1U);  // the better lines are still used
    EXPECT_FALSE(db.loadLatestTranscript(project.id).has_value());
}

// A project without words of its own borrows those stored for its file by
// another project only while the file is the one that project heard.
TEST(CaptionTranscriptStoreTest, AnotherProjectsWordsAnswerOnlyForTheFileTheyHeard) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DatabaseService db;
    db.open(dir.filePath("vantorel.db"));
    const QString video = dir.filePath("talk.mp4");
    vantorel::testing::writeFileBytes(video, "the talk as it was heard");
    auto heardFrom = vantorel::core::Project::create("Heard", video, 40.0);
    // The fingerprint ties the stored words to the file's present content. It is taken before the
    // video is overwritten further down.
    heardFrom.cfrMasterSourceFingerprint = vantorel::core::fileFingerprint(video);
    db.saveProject(heardFrom);
    const vantorel::core::TranscriptSegments words{
        spokenSegment(1.0, {"we", "cleaned", "the", "old", "leather", "jacket"})};
    db.saveTranscriptSegments(heardFrom.id, words, "speech-chunks",
                              TranscriptCacheSource::whisperImport);
    // Has the same video and fingerprint but no transcript, so loading has to go through the
    // lookup by source.
    auto wordless = vantorel::core::Project::create("Again", video, 40.0);
    wordless.cfrMasterSourceFingerprint = heardFrom.cfrMasterSourceFingerprint;
    db.saveProject(wordless);

    EXPECT_EQ(loadCaptionTranscript(db, wordless), words);
    vantorel::testing::writeFileBytes(video, "another talk written over it");
    EXPECT_TRUE(loadCaptionTranscript(db, wordless).empty());
    // Its own words stay its own.
    EXPECT_EQ(loadCaptionTranscript(db, heardFrom), words);
}
