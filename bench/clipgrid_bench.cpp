// Builds the clip grid of a project with 200 clips and prints how long the
// cards take to appear and how long their thumbnails take to load: cold (each
// frame decoded from the video), from the disk cache, and from memory.
//
//   clipgrid_bench [video]
//
// Without a video a 120 s test picture is made with ffmpeg. Works on a private
// store and data folder in a temporary folder.

#include "clips/clip_grid_view.h"
#include "clips/clip_thumbnail_loader.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "language/llm_service.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"
#include "media/thumbnail_cache.h"
#include "platform/language_model.h"
#include "testing/no_language_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace vantorel;

namespace {

constexpr int kClips = 200;

// A model that is never there: titles stay on the offline rules.
using NoModel = vantorel::testing::NoLanguageModel;

QString makePicture(const QString& path) {
    media::ToolRun run;
    run.purpose = {QStringLiteral("Making the benchmark video"), {}};
    run.arguments = {"-y",
                     "-v",
                     "error",
                     "-f",
                     "lavfi",
                     "-i",
                     "testsrc2=size=640x360:rate=25",
                     "-t",
                     "120",
                     "-c:v",
                     "libx264",
                     "-preset",
                     "ultrafast",
                     "-g",
                     "25",
                     "-pix_fmt",
                     "yuv420p",
                     path};
    try {
        return media::runTool(media::MediaTool::ffmpeg, run).succeeded() ? path : QString();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", error.what());
        return {};
    }
}

double secondsSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// CPU seconds of the calling thread: the cards are made and painted on the
// GUI thread, so this is their cost whatever else keeps the machine busy.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct GridTimes {
    double cards = 0;       // wall seconds until the cards are on screen
    double cardsCpu = 0;    // the GUI thread's CPU seconds for that
    double thumbnails = 0;  // wall seconds until the thumbnails are in
};

// Shows a grid over the project and waits for its thumbnails.
GridTimes showGrid(const core::Project& project, clips::ClipGridServices services) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuSeconds();
    clips::ClipGridView view(project, {}, std::move(services));
    view.resize(1400, 900);
    view.show();
    QApplication::processEvents();
    GridTimes times;
    times.cards = secondsSince(timer);
    times.cardsCpu = threadCpuSeconds() - cpuStart;
    if (view.thumbnailLoader().pending() > 0) {
        QEventLoop loop;
        QObject::connect(&view.thumbnailLoader(), &clips::ClipThumbnailLoader::finished, &loop,
                         &QEventLoop::quit);
        loop.exec();
    }
    times.thumbnails = secondsSince(timer);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir work;
    qputenv("XDG_DATA_HOME", work.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QApplication app(argc, argv);

    const QString video = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()
                                   : makePicture(work.filePath("picture.mp4"));
    if (video.isEmpty() || !QFileInfo::exists(video)) {
        std::fprintf(stderr, "no video to work on\n");
        return 2;
    }
    double duration = 0.0;
    try {
        duration = media::probeDuration(video);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(video), e.what());
        return 1;
    }

    core::DatabaseService store;
    store.open(work.filePath("bench.db"));
    core::ClipFeedbackService feedback(store);
    language::LLMService llm(std::make_shared<NoModel>());
    const core::Project project = core::Project::create(QStringLiteral("Bench"), video, duration);
    store.saveProject(project);
    std::vector<core::Clip> clips;
    const double step = std::max(0.5, (duration - 6.0) / kClips);
    for (int i = 0; i < kClips; ++i) {
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.title = QStringLiteral("Bench moment number %1").arg(i + 1);
        clip.hookText = QStringLiteral("A hook line for moment %1").arg(i + 1);
        clip.viralityScore = 40 + (i * 37) % 60;
        clip.category = core::allClipCategories()[size_t(i) % 5];
        clip.startTime = i * step;
        clip.endTime = clip.startTime + 4.0;
        clip.createdAt = QDateTime::currentDateTime().addSecs(i);
        clips.push_back(clip);
    }
    store.saveClips(clips);

    clips::ClipGridServices services;
    services.store = &store;
    services.feedback = &feedback;
    services.llm = &llm;
    services.showError = [](const QString& message) {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
    };

    std::printf("clip grid of %d clips over %s (%.1f s)\n", kClips,
                qPrintable(QFileInfo(video).fileName()), duration);
    const auto cold = showGrid(project, services);
    std::printf("  cards on screen:            %7.3f s (cpu %.3f s, aim < 0.1 s)\n", cold.cards,
                cold.cardsCpu);
    std::printf("  thumbnails, decoded:        %7.3f s\n", cold.thumbnails);
    media::clearThumbnailMemoryCaches();
    const auto disk = showGrid(project, services);
    std::printf("  cards on screen (again):    %7.3f s (cpu %.3f s, aim < 0.1 s)\n", disk.cards,
                disk.cardsCpu);
    std::printf("  thumbnails, disk cache:     %7.3f s\n", disk.thumbnails);
    const auto memory = showGrid(project, services);
    std::printf("  cards on screen (warm):     %7.3f s (cpu %.3f s, aim < 0.1 s)\n", memory.cards,
                memory.cardsCpu);
    std::printf("  thumbnails, memory cache:   %7.3f s\n", memory.thumbnails);
    feedback.waitForPendingEvents();
    return 0;
}
