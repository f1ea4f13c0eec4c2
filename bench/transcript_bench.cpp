// Loads a generated hour-long transcript into the transcript sheet and the
// editor's word column and prints how long building, searching and scrolling
// to words take.

#include "bench/bench_clock.h"
#include "core/database_service.h"
#include "editor/clip_editor_view_model.h"
#include "transcript/project_transcript_sheet.h"
#include "transcript/project_transcript_view_model.h"
#include "transcript/word_trim_transcript_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

using namespace vantorel;

namespace {

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Each segment holds 40 words 0.38 s apart plus a 1.5 s pause, 16.7 s in all. The length is tested
// only between segments, so the last one runs past the hour: 216 segments, 8640 words, ending near
// 3607 s. `count` is reset here and returns the number of words.
core::TranscriptSegments hourOfSpeech(int& count) {
    const QStringList vocabulary = {"the",   "garden",  "needs",  "water", "every", "morning",
                                    "and",   "compost", "helps",  "roots", "grow",  "strong",
                                    "beans", "corn",    "squash", "soil",  "sun",   "today."};
    core::TranscriptSegments segments;
    double t = 0.0;
    count = 0;
    while (t < 3600.0) {
        std::vector<core::WordTiming> words;
        const double from = t;
        for (int i = 0; i < 40; ++i, ++count) {
            // The word index runs on across segments, so the 18-word sentence is not restarted at
            // a segment's edge: word 40 is vocabulary entry 4, "every". The last argument changes
            // every 400 words and cycles through 1, 2 and 3: word 850 gets 3, word 1200 gets 1
            // again.
            words.push_back(core::WordTiming::make(vocabulary[count % vocabulary.size()], t,
                                                   t + 0.3, true, (count / 400) % 3 + 1));
            t += 0.38;
        }
        // Added before the segment is made, so the pause belongs to the segment's end and the next
        // one starts exactly there.
        t += 1.5;
        segments.push_back(core::TranscriptSegment::make(from, t, QString(), 1.0F, words));
    }
    return segments;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so this must come first.
    // A value already set is kept, which lets the bench run on a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir& work = bench::scratchFolder();
    qputenv("XDG_DATA_HOME", work.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QApplication app(argc, argv);

    int count = 0;
    // The loaders below capture this list by reference, so it has to outlive the models that call
    // them.
    const core::TranscriptSegments segments = hourOfSpeech(count);
    core::Project project =
        core::Project::create(QStringLiteral("Hour"), QStringLiteral("/hour.mp4"), 3600.0);

    // The sheet's model.
    transcript::ProjectTranscriptViewModel model(
        project, [&segments](const QUuid&) { return segments; },
        [](const core::Project&, double, double) { return core::Clip{}; });
    QElapsedTimer timer;
    timer.start();
    model.loadTranscript();
    std::printf("words %d, rows %d, model load %.1f ms\n", count, int(model.sentences().size()),
                msSince(timer));
    // One word, two neighbouring words, a word that is absent, and one that opens every 18-word
    // round. The timer spans both setting the text and reading the rows, so the work is counted
    // whichever call does it.
    for (const char* query : {"compost", "beans corn", "zzz", "the"}) {
        timer.restart();
        model.setSearchText(QString::fromUtf8(query));
        const auto rows = model.filteredSentences();
        std::printf("model search \"%s\": %d rows in %.2f ms\n", query, int(rows.size()),
                    msSince(timer));
    }
    // Drops the last query, so the arrow steps move through the unfiltered rows.
    model.setSearchText({});
    timer.restart();
    for (int i = 0; i < 1000; ++i) model.moveSelection(1);
    std::printf("1000 arrow steps: %.2f ms\n", msSince(timer));

    // The sheet itself: rows built, then a search that scrolls to its match.
    {
        auto* sheetModel = new transcript::ProjectTranscriptViewModel(
            project, [&segments](const QUuid&) { return segments; },
            [](const core::Project&, double, double) { return core::Clip{}; });
        timer.restart();
        transcript::ProjectTranscriptSheet sheet(sheetModel, {});
        sheet.resize(900, 640);
        sheet.show();
        // Showing a widget leaves layout and painting to events; handling them here brings that
        // work into the measured time.
        QApplication::processEvents();
        std::printf("sheet shown with %d rows: %.1f ms\n", int(sheet.rowWidgets().size()),
                    msSince(timer));
        for (const char* query : {"squash soil", "zzz", "compost"}) {
            timer.restart();
            sheet.searchField()->setText(QString::fromUtf8(query));
            QApplication::processEvents();
            std::printf("sheet search \"%s\" and scroll to match: %.1f ms\n", query,
                        msSince(timer));
        }
    }

    // The editor's word column over the same hour.
    core::DatabaseService store;
    store.open(work.filePath("bench.db"));
    store.saveProject(project);
    store.saveTranscriptSegments(project.id, segments, QStringLiteral("bench"),
                                 core::TranscriptCacheSource::editorEdit);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("Bench clip");
    clip.startTime = 1800.0;
    clip.endTime = 1830.0;
    store.saveClip(clip);
    editor::ClipEditorServices services;
    // Only the address is handed over. The store is declared before the editor model and so
    // outlives it.
    services.store = &store;
    services.sourceAspectRatio = 16.0 / 9.0;
    services.workFolder = work.path();
    timer.restart();
    editor::ClipEditorViewModel editorModel(clip, project, services);
    std::printf("editor model with %d words: %.1f ms\n",
                int(editorModel.captionText().wordTrimWords().size()), msSince(timer));
    timer.restart();
    transcript::WordTrimTranscriptView column(editorModel);
    column.resize(transcript::WordTrimTranscriptView::kWidth, 800);
    column.show();
    QApplication::processEvents();
    std::printf("word column shown: %.1f ms (list %d px high)\n", msSince(timer),
                column.flow()->height());
    const auto& words = editorModel.captionText().wordTrimWords();
    // Jumps near the start, to the middle and near the end make the column scroll far each time.
    // With all 8640 words these are 10, 4320 and 8635.
    for (const std::size_t index : {std::size_t(10), words.size() / 2, words.size() - 5}) {
        timer.restart();
        // The small offset puts the playhead just inside the word, clear of rounding at its edge.
        editorModel.playback().seek(words[index].absoluteStart + 0.01);
        QApplication::processEvents();
        std::printf("playhead to word %zu, lit and scrolled: %.2f ms\n", index, msSince(timer));
    }
    timer.restart();
    for (int i = 0; i < 200; ++i) {
        // Steps through 200 neighbouring words from a third of the way in, as playback would. The
        // list needs about 300 words for the index to stay in range.
        editorModel.playback().seek(words[words.size() / 3 + std::size_t(i)].absoluteStart + 0.01);
        // Paints at once on every step; queued updates could be merged into fewer paints and make
        // the steps look cheaper.
        column.flow()->repaint();
    }
    std::printf("200 playhead steps with repaint: %.1f ms\n", msSince(timer));
    timer.restart();
    column.setFontSize(18);
    QApplication::processEvents();
    std::printf("text size change and relayout: %.1f ms\n", msSince(timer));
    timer.restart();
    // Counted before the print call, because the order in which arguments are evaluated is not
    // fixed and the clock could be read first. The generated text holds the word once per 18, so
    // 480 times in 8640 words.
    const int matches =
        editorModel.captionText().countWordMatches(QStringLiteral("compost"), false);
    std::printf("match count (%d) over the hour: %.2f ms\n", matches, msSince(timer));
    return 0;
}
