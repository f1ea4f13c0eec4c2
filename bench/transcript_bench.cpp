// Loads a generated hour-long transcript into the transcript sheet's model and
// prints how long loading, searching and stepping through the words take.

#include "transcript/project_transcript_view_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

using namespace vantorel;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList vocabulary = {"the",   "garden",  "needs",  "water", "every", "morning",
                                    "and",   "compost", "helps",  "roots", "grow",  "strong",
                                    "beans", "corn",    "squash", "soil",  "sun",   "today."};
    core::TranscriptSegments segments;
    double t = 0.0;
    int count = 0;
    while (t < 3600.0) {
        std::vector<core::WordTiming> words;
        const double from = t;
        for (int i = 0; i < 40; ++i, ++count) {
            words.push_back(
                core::WordTiming::make(vocabulary[count % vocabulary.size()], t, t + 0.3));
            t += 0.38;
        }
        t += 1.5;
        segments.push_back(core::TranscriptSegment::make(from, t, QString(), 1.0F, words));
    }
    core::Project project =
        core::Project::create(QStringLiteral("Hour"), QStringLiteral("/hour.mp4"), 3600.0);
    transcript::ProjectTranscriptViewModel model(
        project, [&segments](const QUuid&) { return segments; },
        [](const core::Project&, double, double) { return core::Clip{}; });

    QElapsedTimer timer;
    timer.start();
    model.loadTranscript();
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("words %d, rows %d, load %.1f ms\n", count, int(model.sentences().size()), loadMs);

    for (const char* query : {"compost", "beans corn", "zzz", "the"}) {
        timer.restart();
        model.setSearchText(QString::fromUtf8(query));
        const auto rows = model.filteredSentences();
        std::printf("search \"%s\": %d rows in %.2f ms\n", query, int(rows.size()),
                    double(timer.nsecsElapsed()) / 1e6);
    }
    model.setSearchText({});
    timer.restart();
    for (int i = 0; i < 1000; ++i) model.moveSelection(1);
    std::printf("1000 arrow steps: %.2f ms\n", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}
