// Builds the clip grid of a project with 200 clips and prints how long the
// cards take to appear and how long their thumbnails take to load: cold (each
// frame decoded from the video), from the disk cache, and from memory.
//
//   clipgrid_bench [video]
//
// Without a video a 120 s test picture is made with ffmpeg. Works on a private
// store and data folder in a temporary folder.
//
//   clipgrid_bench --cards [rounds] [--own-window]
//
// Shows only the cards, as opening a project does: in the application's
// window, already on screen (or, with --own-window, in a new window each
// time, which adds the window's first paint). First the first grid of the
// process (cold: the first use of the grid's fonts, glyphs and paints; the
// system's font list has been read, as the application's first window does),
// then `rounds` more (warm, 5 by default), each one closed before its
// thumbnails come in; prints each time and the median. The project is as an
// analysis leaves it, its moment pool stored beside its clips.
//
//   clipgrid_bench --inline-export [seconds]
//
// Plays one card inline (a 1080p picture with a colour grade) for `seconds`
// (60 by default) while clip exports run one after another, and prints the
// memory in use every ten seconds, the peak, and the longest time the event
// loop was held up.

#include "bench/bench_clock.h"
#include "bench/bench_media.h"
#include "clips/clip_card.h"
#include "clips/clip_grid_logic.h"
#include "clips/clip_grid_view.h"
#include "clips/clip_thumbnail_loader.h"
#include "core/clip_feedback_service.h"
#include "core/database_service.h"
#include "language/llm_service.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"
#include "media/thumbnail_cache.h"
#include "platform/language_model.h"
#include "platform/process_memory.h"
#include "players/video_frame_hook.h"
#include "render/clip_render_service.h"
#include "testing/no_language_model.h"
#include "treatments/model/video_adjustments.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMediaPlayer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

using namespace vantorel;

namespace {

constexpr int kClips = 200;

// A model that is never there: titles stay on the offline rules.
using NoModel = vantorel::testing::NoLanguageModel;

QString makePicture(const QString& path) {
    return bench::runFFmpeg({"-y", "-v", "error", "-f", "lavfi", "-i",
                             "testsrc2=size=640x360:rate=25", "-t", "120", "-c:v", "libx264",
                             "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", path})
               ? path
               : QString();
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

// The application's window, already on screen when a project opens: its
// screens are pages of a stack, and the grid becomes the shown one.
struct HostWindow {
    QWidget window;
    QStackedWidget* pages = nullptr;
    HostWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        pages = new QStackedWidget(&window);
        layout->addWidget(pages);
        pages->addWidget(new QLabel(QStringLiteral("Import a video"), pages));
        window.resize(1400, 900);
        window.show();
        QApplication::processEvents();
    }
};

// Shows a grid over the project until its cards are on screen, in `host` or
// else in a window of its own; the thumbnails it starts loading are dropped
// with it.
GridTimes showCards(const core::Project& project, clips::ClipGridServices services,
                    HostWindow* host) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuSeconds();
    GridTimes times;
    {
        auto* view = new clips::ClipGridView(project, {}, std::move(services));
        if (host) {
            host->pages->addWidget(view);
            host->pages->setCurrentWidget(view);
        } else {
            view->resize(1400, 900);
            view->show();
        }
        QApplication::processEvents();
        times.cards = secondsSince(timer);
        times.cardsCpu = threadCpuSeconds() - cpuStart;
        view->thumbnailLoader().cancel();
        delete view;
    }
    QApplication::processEvents();
    return times;
}

}  // namespace

// ---- A card playing inline while exports run ------------------------------------------------

namespace {

QString makeInlinePicture(const QString& path) {
    return bench::runFFmpeg({"-y",
                             "-v",
                             "error",
                             "-f",
                             "lavfi",
                             "-i",
                             "testsrc2=size=1920x1080:rate=30",
                             "-f",
                             "lavfi",
                             "-i",
                             "sine=frequency=440:sample_rate=48000",
                             "-t",
                             "30",
                             "-c:v",
                             "libx264",
                             "-preset",
                             "ultrafast",
                             "-g",
                             "30",
                             "-pix_fmt",
                             "yuv420p",
                             "-c:a",
                             "aac",
                             "-shortest",
                             path})
               ? path
               : QString();
}

// Exports clips of `video` one after another until `token` is cancelled.
void exportLoop(const QString& video, const QString& folder, const core::CancellationToken& token,
                std::atomic<int>& finished) {
    render::ClipRenderRequest request;
    request.sourcePath = video;
    request.startTime = 2.0;
    request.endTime = 22.0;
    request.crop = core::CropRect::speakerDefault();
    request.settings = exporting::ExportSettings::defaults();
    request.outputPath = folder + QStringLiteral("/export.mp4");
    while (!token.isCancelled()) {
        try {
            render::exportClip(request, {}, token);
            ++finished;
        } catch (const core::CancelledError&) {
            return;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "export failed: %s\n", error.what());
            return;
        }
    }
}

// The grid's services over the bench's store, errors printed.
clips::ClipGridServices gridServices(core::DatabaseService& store,
                                     core::ClipFeedbackService& feedback,
                                     language::LLMService& llm) {
    clips::ClipGridServices services;
    services.store = &store;
    services.feedback = &feedback;
    services.llm = &llm;
    services.showError = [](const QString& message) {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
    };
    return services;
}

int inlinePlaybackWhileExporting(const QTemporaryDir& work, double seconds) {
    const QString video = makeInlinePicture(work.filePath("inline.mp4"));
    if (video.isEmpty()) return 2;
    core::DatabaseService store;
    store.open(work.filePath("inline.db"));
    core::ClipFeedbackService feedback(store);
    language::LLMService llm(std::make_shared<NoModel>());
    const core::Project project = core::Project::create(QStringLiteral("Inline"), video, 30.0);
    store.saveProject(project);
    treatments::VideoAdjustments grade;
    grade.contrast = 30;
    grade.saturation = 25;
    grade.shadowsWarmth = 20;
    grade.highlightsTint = -10;
    std::vector<core::Clip> clips;
    for (int i = 0; i < 6; ++i) {
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.title = QStringLiteral("Inline moment %1").arg(i + 1);
        clip.viralityScore = 60 + i;
        clip.startTime = i * 4.0;
        clip.endTime = clip.startTime + 6.0;
        clip.colorAdjustmentsJSON = grade.toJSONText();
        clip.createdAt = QDateTime::currentDateTime().addSecs(i);
        clips.push_back(clip);
    }
    store.saveClips(clips);
    clips::ClipGridServices services = gridServices(store, feedback, llm);

    clips::ClipGridView view(project, {}, std::move(services));
    view.resize(1400, 900);
    view.show();
    QElapsedTimer wait;
    wait.start();
    while (view.cards().isEmpty() && wait.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (view.cards().isEmpty()) {
        std::fprintf(stderr, "the grid shows no cards\n");
        return 1;
    }
    clips::ClipCard* card = view.cards().front();
    view.beginInlinePlayback(card->clip().id);
    auto* hook = card->findChild<players::VideoFrameHook*>();
    if (!hook) {
        std::fprintf(stderr, "the card does not play: %s\n", qPrintable(card->playbackError()));
        return 1;
    }

    // Opening the media and the grid's own start are not what is measured:
    // the clock starts once the card shows its first picture.
    wait.restart();
    while (!hook->hasFrame() && wait.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!hook->hasFrame()) {
        std::fprintf(stderr, "the card shows no picture: %s\n", qPrintable(card->playbackError()));
        return 1;
    }

    core::CancellationToken token;
    std::atomic<int> exports{0};
    std::thread exporter(exportLoop, video, work.path(), token, std::ref(exports));

    // The event loop's longest hold-up: the largest gap between the ticks of
    // a 5 ms timer, overall and in each ten-second window.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    qint64 windowStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        windowStall = std::max(windowStall, now - lastTick);
        longestStall = std::max(longestStall, windowStall);
        lastTick = now;
    });
    std::printf("inline playback of a graded 1080p card for %.0f s while clips export\n", seconds);
    std::printf("  %6s %10s %10s %10s %10s %10s %8s\n", "time", "rss", "stall", "frames",
                "converted", "dropped", "exports");
    QTimer report;
    report.setInterval(10000);
    QObject::connect(&report, &QTimer::timeout, [&] {
        const auto counts = hook->frameCounts();
        std::printf("  %5.0fs %7.0f MB %7lld ms %10d %10d %10d %8d\n", clock.elapsed() / 1000.0,
                    platform::residentMegabytes(), static_cast<long long>(windowStall),
                    counts.delivered, counts.converted, counts.dropped, exports.load());
        std::fflush(stdout);
        windowStall = 0;
    });
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    lastTick = clock.elapsed();
    ticker.start();
    report.start();
    loop.exec();
    ticker.stop();
    report.stop();
    token.cancel();
    exporter.join();

    const auto counts = hook->frameCounts();
    const bool playing = card->isInlinePlaying() &&
                         card->mediaPlayer()->playbackState() == QMediaPlayer::PlayingState;
    std::printf("  peak memory:                %7.0f MB\n", platform::peakResidentMegabytes());
    std::printf("  longest event-loop stall:   %7lld ms\n", static_cast<long long>(longestStall));
    std::printf("  frames delivered/converted/dropped/shown: %d/%d/%d/%d, at most %d in flight\n",
                counts.delivered, counts.converted, counts.dropped, counts.shown,
                counts.maxInFlight);
    std::printf("  exports finished:           %7d\n", exports.load());
    std::printf("  card still playing:         %7s\n", playing ? "yes" : "no");
    feedback.waitForPendingEvents();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // As the application does at its start.
    platform::giveLargeBlocksTheirOwnPages();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const QTemporaryDir& work = bench::scratchFolder();
    qputenv("XDG_DATA_HOME", work.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QApplication app(argc, argv);

    if (argc > 1 && QByteArray(argv[1]) == "--inline-export")
        return inlinePlaybackWhileExporting(work,
                                            argc > 2 ? std::max(1.0, std::atof(argv[2])) : 60.0);

    const bool cardsOnly = argc > 1 && QByteArray(argv[1]) == "--cards";
    const int rounds = cardsOnly && argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool ownWindow = cardsOnly && argc > 3 && QByteArray(argv[3]) == "--own-window";
    const QString video = argc > 1 && !cardsOnly
                              ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()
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
    // As an analysis leaves a project: its scored moments stored beside its
    // clips, so the grid reads them rather than working them out and writing
    // them on its first opening.
    store.saveMomentPool(project.id, clips::momentsFromClips(clips));

    clips::ClipGridServices services = gridServices(store, feedback, llm);

    std::printf("clip grid of %d clips over %s (%.1f s)\n", kClips,
                qPrintable(QFileInfo(video).fileName()), duration);
    if (cardsOnly) {
        std::unique_ptr<HostWindow> host;
        if (!ownWindow) host = std::make_unique<HostWindow>();
        // The application has drawn text (its first window) long before a
        // project can open, so the system's font list is read by then: a
        // grid in a window of its own must not count that once-per-process
        // read as its own. (The open window above reads it for its label.)
        (void)QFontDatabase::families();
        std::printf("  cards shown %s\n",
                    ownWindow ? "in a new window each time" : "in the open application window");
        const auto cold = showCards(project, services, host.get());
        std::printf("  cards on screen, cold:      %7.3f s (cpu %.3f s, aim < 0.1 s)\n", cold.cards,
                    cold.cardsCpu);
        std::vector<double> wall, cpu;
        for (int round = 0; round < rounds; ++round) {
            const auto warm = showCards(project, services, host.get());
            std::printf("  cards on screen, warm:      %7.3f s (cpu %.3f s)\n", warm.cards,
                        warm.cardsCpu);
            wall.push_back(warm.cards);
            cpu.push_back(warm.cardsCpu);
        }
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("  warm median:                %7.3f s (cpu %.3f s, aim < 0.1 s)\n",
                    wall[wall.size() / 2], cpu[cpu.size() / 2]);
        feedback.waitForPendingEvents();
        return 0;
    }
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
