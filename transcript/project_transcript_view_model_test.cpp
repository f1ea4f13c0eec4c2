#include "transcript/project_transcript_view_model.h"

#include "core/database_service.h"
#include "transcript/transcript_test_support.h"
#include "ui/app_error_handler.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace vantorel::transcript {
namespace {

using core::WordTiming;

// "hello there." (0–1) "um so we begin." (2.5–5) "and then we end." (7–9.5)
core::TranscriptSegments sampleTranscript() {
    const auto w = [](const char* text, double start, double end) {
        return WordTiming::make(QString::fromUtf8(text), start, end);
    };
    core::TranscriptSegments segments;
    segments.push_back(core::TranscriptSegment::make(
        0.0, 5.0, QStringLiteral("hello there. um so we begin."), 1.0F,
        {w("hello", 0.0, 0.4), w("there.", 0.5, 1.0), w("um", 2.5, 2.8), w("so", 3.0, 3.4),
         w("we", 3.5, 3.9), w("begin.", 4.0, 5.0)}));
    segments.push_back(
        core::TranscriptSegment::make(7.0, 9.5, QStringLiteral("and then we end."), 1.0F,
                                      {w("and", 7.0, 7.4), w("then", 7.5, 7.9), w("we", 8.0, 8.4),
                                       w("end.", 8.5, 9.5), w("  ", 9.6, 9.7)}));
    return segments;
}

struct Harness {
    core::Project project =
        core::Project::create(QStringLiteral("Talk"), QStringLiteral("/v.mp4"), 60.0);
    std::vector<std::pair<double, double>> created;
    bool failCreate = false;
    std::unique_ptr<ProjectTranscriptViewModel> model;

    explicit Harness(std::function<std::optional<core::TranscriptSegments>(const QUuid&)> loader =
                         [](const QUuid&) { return sampleTranscript(); }) {
        model = std::make_unique<ProjectTranscriptViewModel>(
            project, std::move(loader), [this](const core::Project& p, double s, double e) {
                if (failCreate)
                    throw core::Error(QStringLiteral("End time exceeds video duration."));
                created.emplace_back(s, e);
                core::Clip clip;
                clip.id = QUuid::createUuid();
                clip.projectId = p.id;
                clip.startTime = s;
                clip.endTime = e;
                return clip;
            });
        model->loadTranscript();
    }
    const TrimWordItem& word(const QString& text, int nth = 0) const {
        for (const auto& item : model->allWordItems())
            if (item.text == text && nth-- == 0) return item;
        throw std::runtime_error("no such word");
    }
};

TEST(ProjectTranscriptViewModel, LoadsRowsAndReportsMissingTranscripts) {
    Harness h;
    EXPECT_FALSE(h.model->loadError());
    ASSERT_EQ(h.model->sentences().size(), 3u);
    EXPECT_EQ(h.model->sentences()[1].words.size(), 4u);
    EXPECT_EQ(h.model->allWordItems().size(), 10u);  // the blank word is left out

    const std::function<std::optional<core::TranscriptSegments>(const QUuid&)> failing[] = {
        [](const QUuid&) -> std::optional<core::TranscriptSegments> { return std::nullopt; },
        [](const QUuid&) -> std::optional<core::TranscriptSegments> {
            throw core::DatabaseError(QStringLiteral("database is locked"));
        }};
    for (const auto& loader : failing) {
        Harness empty(loader);
        EXPECT_FALSE(empty.model->isLoading());
        ASSERT_TRUE(empty.model->loadError());
        EXPECT_TRUE(empty.model->loadError()->startsWith("No transcript for this project yet."));
        EXPECT_TRUE(empty.model->sentences().empty());
        empty.model->moveSelection(1);  // nothing to step over
        EXPECT_FALSE(empty.model->startWord());
    }
}

TEST(ProjectTranscriptViewModel, SearchFiltersRows) {
    Harness h;
    const std::tuple<const char*, std::size_t, bool> cases[] = {{"", 3, false},
                                                                {"   ", 3, false},
                                                                {"WE", 2, false},
                                                                {" then ", 1, false},
                                                                {"zebra", 0, true}};
    for (const auto& [query, rows, none] : cases) {
        h.model->setSearchText(QString::fromUtf8(query));
        EXPECT_EQ(h.model->filteredSentences().size(), rows) << query;
        EXPECT_EQ(h.model->hasNoSearchMatches(), none) << query;
    }
}

TEST(ProjectTranscriptViewModel, SelectionFollowsTheModeTable) {
    Harness h;
    auto& m = *h.model;
    // A plain tap on a filler is refused with a hint; a long press takes it.
    m.selectWord(h.word("um"), false);
    EXPECT_FALSE(m.startWord());
    ASSERT_TRUE(m.statusMessage());
    EXPECT_EQ(*m.statusMessage(), QStringLiteral("“um” looks like a filler — press and hold to use "
                                                 "it, or pick another word."));
    m.selectWord(h.word("um"), true);
    EXPECT_EQ(m.startWord()->text, QStringLiteral("um"));
    EXPECT_FALSE(m.statusMessage());
    EXPECT_EQ(m.selectionMode(), SelectionMode::setEnd);

    m.selectWord(h.word("then"), false);  // later word: the end
    EXPECT_EQ(m.endWord()->text, QStringLiteral("then"));
    EXPECT_EQ(m.role(h.word("we", 0)), WordRole::selected);
    EXPECT_EQ(m.role(h.word("hello")), WordRole::none);
    EXPECT_EQ(m.selectionSummary(),
              QStringLiteral("Start 0:03 → End 0:08 · 5s"));  // 2.5 → 7.9

    m.selectWord(h.word("hello"), false);  // before the start: new start, end dropped
    EXPECT_EQ(m.startWord()->text, QStringLiteral("hello"));
    EXPECT_FALSE(m.endWord());

    m.setSelectionMode(SelectionMode::setStart);
    m.selectWord(h.word("and"), false);
    EXPECT_EQ(m.startWord()->text, QStringLiteral("and"));
    m.selectWord(h.word("and"), false);  // the same word may end it too
    EXPECT_EQ(m.endWord()->text, QStringLiteral("and"));

    // Arrows move the end, clamp at the last word, and step before the start.
    m.moveSelection(10);
    EXPECT_EQ(m.endWord()->text, QStringLiteral("end."));
    m.clearSelection();
    m.moveSelection(1);
    EXPECT_EQ(m.startWord()->text, QStringLiteral("hello"));
    m.moveSelection(1);
    EXPECT_EQ(m.endWord()->text, QStringLiteral("there."));
    EXPECT_EQ(m.role(h.word("there.")), WordRole::end);
}

TEST(ProjectTranscriptViewModel, CreatesClipsFromTheChosenWords) {
    Harness h;
    auto& m = *h.model;
    EXPECT_FALSE(m.createClip());  // no start word

    // Start and end on one short word: 1 s from its start.
    m.selectWord(h.word("so"), false);
    m.selectWord(h.word("so"), false);
    ASSERT_TRUE(m.createClip());
    EXPECT_DOUBLE_EQ(h.created.back().first, 3.0);
    EXPECT_DOUBLE_EQ(h.created.back().second, 4.0);

    // Start only: the range is chosen around it, inside the video.
    m.clearSelection();
    m.selectWord(h.word("then"), false);
    ASSERT_TRUE(m.createClip());
    const auto [s, e] = h.created.back();
    EXPECT_LE(s, 7.5);
    EXPECT_GE(e - s, 12.0);
    EXPECT_LE(e - s, 35.0);
    EXPECT_LE(e, 60.0);
    // The sheet closes on success; its status line keeps the working text.
    EXPECT_EQ(*m.statusMessage(), QStringLiteral("Creating clip…"));
    EXPECT_FALSE(m.statusIsError());

    // A refused range is reported in red and in the application's alert, and
    // nothing is returned; the words stay chosen for another try.
    auto& alerts = ui::AppErrorHandler::shared();
    if (alerts.isShowingError()) alerts.acknowledgeError();
    h.failCreate = true;
    EXPECT_FALSE(m.createClip());
    EXPECT_TRUE(m.statusIsError());
    EXPECT_EQ(*m.statusMessage(), QStringLiteral("End time exceeds video duration."));
    EXPECT_FALSE(m.isCreating());
    EXPECT_TRUE(m.startWord());
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.isShowingError(); }, 5000));
    EXPECT_EQ(alerts.alertMessage(), QStringLiteral("End time exceeds video duration."));
    alerts.acknowledgeError();
}

// A word whose timing reaches past its sentence is in no row: the arrow keys
// skip it like the pointer cannot reach it.
TEST(ProjectTranscriptViewModel, ArrowKeysWalkOnlyTheWordsTheRowsShow) {
    Harness h([](const QUuid&) {
        core::TranscriptSegments segments = sampleTranscript();
        segments.push_back(
            core::TranscriptSegment::make(10.0, 12.0, QStringLiteral("drawn out."), 1.0F,
                                          {WordTiming::make(QStringLiteral("drawn"), 10.0, 12.0),
                                           WordTiming::make(QStringLiteral("out."), 10.2, 10.6)}));
        return std::optional(segments);
    });
    auto& m = *h.model;
    std::vector<QString> shown;
    for (const auto& row : m.sentences())
        for (const auto& word : row.words) shown.push_back(word.text);
    std::vector<QString> walked;
    for (const auto& word : m.allWordItems()) walked.push_back(word.text);
    EXPECT_EQ(walked, shown);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), QStringLiteral("drawn")), 0);

    m.moveSelection(1);
    for (std::size_t i = 1; i < shown.size() + 2; ++i) {
        m.moveSelection(1);
        EXPECT_NE(m.endWord()->text, QStringLiteral("drawn"));
    }
    EXPECT_EQ(m.endWord()->text, QStringLiteral("out."));
}

TEST(ProjectTranscriptViewModel, SavesCustomClipsAndRejectsBadRanges) {
    testsupport::installPlainClipCreator();
    // A half-second source cannot hold a 1 s clip: refused, nothing saved.
    for (const double duration : {0.5, 60.0}) {
        QTemporaryDir dir;
        core::DatabaseService store;
        store.open(dir.filePath("t.db"));
        const auto project =
            core::Project::create(QStringLiteral("Talk"), QStringLiteral("/v.mp4"), duration);
        store.saveProject(project);
        store.saveTranscriptSegments(project.id, sampleTranscript(), QStringLiteral("test"),
                                     core::TranscriptCacheSource::editorEdit);
        ProjectTranscriptViewModel model(project, store);
        model.loadTranscript();
        ASSERT_FALSE(model.allWordItems().empty());
        model.selectWord(model.allWordItems().front(), false);
        const auto clip = model.createClip();
        const auto saved = store.fetchClips(project.id);
        if (duration < 1.0) {
            EXPECT_FALSE(clip);
            EXPECT_TRUE(model.statusIsError());
            EXPECT_TRUE(saved.empty());
        } else {
            ASSERT_TRUE(clip);
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_TRUE(saved.front().isCustom);
            EXPECT_EQ(saved.front().id, clip->id);
            EXPECT_GE(saved.front().endTime - saved.front().startTime, 12.0);
        }
    }
}

}  // namespace
}  // namespace vantorel::transcript
