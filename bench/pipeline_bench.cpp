// Runs the whole analysis road over a video and prints the time of each
// stage, the total, the real-time factor and the clips found.
//
//   pipeline_bench <video> [maxClips] [targetSeconds] [overlapped|serial|parallel]
//
// The scan mode defaults to what the settings and this machine choose
// (overlapped unless the fast modes are switched on); naming one forces it.
//
// Works on a private store in a temporary folder; the user's projects are
// never touched.

#include "core/database_service.h"
#include "pipeline/analysis_run.h"
#include "pipeline/processing_view_model.h"
#include "pipeline/source_check.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace vantorel;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Settings, caches and temporary audio of the run stay in a private folder.
    QTemporaryDir work;
    qputenv("XDG_DATA_HOME", work.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s <video> [maxClips] [targetSeconds] "
                     "[overlapped|serial|parallel]\n",
                     argv[0]);
        return 2;
    }
    const QString video = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (!QFileInfo::exists(video)) {
        std::fprintf(stderr, "no such file: %s\n", qPrintable(video));
        return 2;
    }
    // The same check the import screen makes: a source the road cannot take
    // is refused with the user's sentence, the tools' lines after it.
    double duration = 0.0;
    try {
        const pipeline::SourceCheck check = pipeline::SourceCheck::read(video);
        check.requirePicture();
        duration = check.info.duration;
    } catch (const pipeline::SourceCheckError& e) {
        std::printf("cannot analyse %s: %s\n", qPrintable(video), qPrintable(e.userMessage()));
        if (!e.details().isEmpty()) std::fprintf(stderr, "details: %s\n", qPrintable(e.details()));
        return 1;
    } catch (const std::exception& e) {
        std::printf("cannot analyse %s: %s\n", qPrintable(video), qPrintable(core::userMessage(e)));
        return 1;
    }
    core::DatabaseService store;
    store.open(work.filePath("bench.db"));
    const core::Project project =
        core::Project::create(QFileInfo(video).completeBaseName(), video, duration);
    store.saveProject(project);

    pipeline::ProcessingOptions options;
    options.maxClips = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 10;
    options.targetClipDuration =
        argc > 3 ? std::max(5.0, QString::fromLocal8Bit(argv[3]).toDouble()) : 45.0;
    pipeline::ProcessingServices services;
    services.store = &store;
    services.prepareEditingProxy = false;
    services.sendCompletionNotice = false;
    services.thumbnailFolder = work.filePath("thumbs");
    services.exportsFolder = work.filePath("exports");

    const QString mode = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (mode == QLatin1String("serial") || mode == QLatin1String("parallel")) {
        QSettings().setValue(pipeline::kFastPipelineSetting, true);
        // A machine that passes (or fails) the hardware check.
        services.hardware = mode == QLatin1String("parallel")
                                ? pipeline::HardwareProfile{64, 64000000000ULL, 0}
                                : pipeline::HardwareProfile{1, 1000000000ULL, 0};
    } else if (mode == QLatin1String("overlapped")) {
        QSettings().setValue(pipeline::kFastPipelineSetting, false);
    } else if (!mode.isEmpty()) {
        std::fprintf(stderr, "unknown scan mode: %s\n", qPrintable(mode));
        return 2;
    }
    std::printf("scan mode: %s\n", mode.isEmpty() ? "as chosen by the settings" : qPrintable(mode));

    // The run itself, with no view model: its phases are printed as the
    // processing screen would show its steps.
    struct Printer : pipeline::RunObserver {
        QElapsedTimer clock;
        int lastStep = -1;
        core::TranscriptSegments heard;
        void progress(const core::Progress& p) override {
            using Step = pipeline::ProcessingViewModel::ProcessingStep;
            static const QStringList order = {
                pipeline::RunPhase::extractingAudio,      pipeline::RunPhase::scanningHeuristics,
                pipeline::RunPhase::understandingVisuals, pipeline::RunPhase::transcribing,
                pipeline::RunPhase::scoringWithAI,        pipeline::RunPhase::generatingThumbnails,
                pipeline::RunPhase::formattingCaptions};
            const int step = int(order.indexOf(p.phase));
            if (!p.startsPhase || step <= lastStep) return;
            lastStep = step;
            print(pipeline::ProcessingViewModel::title(Step(step)));
        }
        void transcript(const core::TranscriptSegments& segments) override { heard = segments; }
        void completed(const QString&, const QString&) override {
            print(pipeline::ProcessingViewModel::title(
                pipeline::ProcessingViewModel::ProcessingStep::complete));
        }
        void print(const QString& title) {
            std::printf("[%7.2fs] %s\n", double(clock.elapsed()) / 1000.0, qPrintable(title));
            std::fflush(stdout);
        }
    } printer;
    pipeline::AnalysisRun run(project, options, services, &printer);
    printer.clock.start();
    const pipeline::RunOutcome outcome = run.run();
    const double total = double(printer.clock.elapsed()) / 1000.0;

    std::printf("\nvideo: %s (%.1f s)\n", qPrintable(video), duration);
    if (outcome.kind != pipeline::RunOutcome::Kind::completed) {
        std::printf("run failed: %s\n", qPrintable(outcome.error));
        return 1;
    }
    std::printf("\nstage                          seconds\n");
    for (const auto& [name, seconds] : run.stageTimings())
        std::printf("%-30s %8.2f\n", qPrintable(name), seconds);
    std::printf("%-30s %8.2f\n", "total", total);
    if (duration > 0)
        std::printf("real-time factor: %.3f (processing seconds per video second)\n",
                    total / duration);
    const auto clips = store.fetchClips(project.id);
    std::printf("\n%zu clip(s), transcript segments: %zu\n", clips.size(), printer.heard.size());
    for (const auto& c : clips)
        std::printf("  %3lld  %8.2f – %8.2f  %s\n", static_cast<long long>(c.viralityScore),
                    c.startTime, c.endTime, qPrintable(c.title));
    return 0;
}
