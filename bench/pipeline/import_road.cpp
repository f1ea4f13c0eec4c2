/*
 * Times the road from Start Analysis to clips in the store, with and without the master, to show
 * what the master costs. `runImportRoad` first makes a master by itself, then has
 * `runImportRoadOnce` travel the road in pairs, each time on a fresh database. A single road
 * drives the import and processing view models through local event loops and takes its times from
 * one clock. The pairs are then reduced to a median road for each kind and a median of the
 * differences within pairs. A road that fails ends the whole comparison without figures.
 */
#include "bench/pipeline/import_road.h"

#include "bench/pipeline/road_figures.h"
#include "import/import_view_model.h"
#include "media/encoder_profile.h"
#include "media/media_transcodes.h"
#include "pipeline/processing_view_model.h"
#include "transcription/project_transcription_preferences.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vantorel::bench {
namespace {

// `options` and `services` are copies because both are changed below, and the caller passes the
// same ones to the next road. Choosing the file lies before the clock starts and is not part of
// any time.
std::optional<ImportRoad> runImportRoadOnce(core::DatabaseService& store, const QString& video,
                                            bool makeMaster, pipeline::ProcessingOptions options,
                                            pipeline::ProcessingServices services) {
    ImportRoad road;
    // The file chosen on the import screen (its card read), then Start Analysis.
    importer::ImportViewModel screen;
    {
        QEventLoop loop;
        QObject::connect(&screen, &importer::ImportViewModel::importFinished, &loop,
                         &QEventLoop::quit);
        screen.importFile(video);
        // A `quit` that comes before `exec` has no effect, so the loop is entered only while the
        // screen is still loading; otherwise it would wait for a signal already sent.
        if (screen.isLoading()) loop.exec();
    }
    if (!screen.isReadyToAnalyze()) {
        std::printf("the import screen refused the file: %s\n",
                    qPrintable(screen.errorMessage().value_or(QString())));
        return std::nullopt;
    }
    screen.setSelectedLanguage(options.language);
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = pipeline::processCpuSeconds();
    std::optional<core::Project> recorded;
    // Connected before the project is prepared and kept through the analysis, since the master can
    // be recorded at either stage.
    QObject::connect(&screen, &importer::ImportViewModel::masterRecorded, &screen,
                     [&](const core::Project& project) {
                         recorded = project;
                         road.masterReady = double(clock.elapsed()) / 1000.0;
                     });
    std::optional<core::Project> prepared;
    if (makeMaster) {
        QEventLoop loop;
        QObject::connect(&screen, &importer::ImportViewModel::projectPrepared, &loop,
                         [&](const core::Project& project) {
                             prepared = project;
                             loop.quit();
                         });
        // Ends the loop when loading stops without a prepared project; `projectPrepared` alone
        // would leave the bench waiting after a refusal.
        QObject::connect(&screen, &importer::ImportViewModel::changed, &loop, [&] {
            if (!screen.isLoading()) loop.quit();
        });
        screen.prepareProject(store);
        if (screen.isLoading()) loop.exec();
    } else {
        // What the screen does, the master left out.
        media::availableDiskSpaceBytes(3 * QFileInfo(video).size());
        prepared = core::Project::create(QFileInfo(video).completeBaseName(), video,
                                         screen.videoMetadata()->duration);
        store.saveProject(*prepared);
        transcription::ProjectTranscriptionPreferences::saveLanguage(options.language,
                                                                     prepared->id);
    }
    if (!prepared) {
        std::printf("the project was not created: %s\n",
                    qPrintable(screen.errorMessage().value_or(QString())));
        return std::nullopt;
    }
    const core::Project project = *prepared;
    road.wait = double(clock.elapsed()) / 1000.0;
    // Filling `recorded` here also keeps the wait after the analysis from starting for a master
    // that is already settled.
    if (project.cfrMasterStatus != QLatin1String("none")) {
        recorded = project;  // made before the analysis
        road.masterReady = road.wait;
    }
    options.projectMadeForThisRun = true;
    services.prepareEditingProxy = false;
    pipeline::ProcessingViewModel model(project, options, services);
    {
        QEventLoop loop;
        QObject::connect(&model, &pipeline::ProcessingViewModel::changed, &model, [&] {
            // A negative `firstClips` means not seen yet, so only the first change with partial
            // results sets the time.
            if (road.firstClips < 0.0 && model.partialResultsAvailable())
                road.firstClips = double(clock.elapsed()) / 1000.0;
        });
        QObject::connect(&model, &pipeline::ProcessingViewModel::finished, &loop,
                         &QEventLoop::quit);
        // Both handlers are connected before the start, and the loop relies on `finished` arriving
        // once `exec` has begun.
        model.startProcessing();
        loop.exec();
    }
    // The time, processor seconds and clips are taken before the wait for the master, so a slow
    // copy does not lengthen the road, and `masterReady` may be later than `complete`.
    road.complete = double(clock.elapsed()) / 1000.0;
    road.cpu = pipeline::processCpuSeconds() - cpuBefore;
    road.clips = store.fetchClips(project.id).size();
    if (makeMaster && !recorded) {
        // A copy still under way when the clips are saved: its end is waited for.
        QEventLoop loop;
        // Qt calls handlers in the order they were connected, so the earlier one has filled
        // `recorded` by the time this one ends the loop.
        QObject::connect(&screen, &importer::ImportViewModel::masterRecorded, &loop,
                         &QEventLoop::quit);
        loop.exec();
    }
    if (recorded) {
        road.masterState =
            recorded->cfrMasterStatus == QLatin1String("ready")
                ? QStringLiteral("ready at %1 fps").arg(recorded->cfrMasterFrameRate.value_or(0.0))
                : recorded->cfrMasterStatus;
        // The bench's master goes with the run: a 40-minute one is gigabytes.
        if (recorded->cfrMasterURL) QFile::remove(*recorded->cfrMasterURL);
    } else {
        road.masterState = QStringLiteral("none");
    }
    // Checked only after a recorded master has been removed, so a failed analysis does not leave
    // that large file behind.
    if (!model.isComplete()) {
        std::printf("the import road did not complete: %s\n", qPrintable(model.errorMessage()));
        return std::nullopt;
    }
    return road;
}

}  // namespace

// `pairs` must be at least 1, since the median road is picked from lists that would otherwise be
// empty.
std::optional<ImportFigures> runImportRoad(core::DatabaseService& store, const QDir& work,
                                           const QString& video, double duration, int pairs,
                                           const pipeline::ProcessingOptions& options,
                                           const pipeline::ProcessingServices& services) {
    ImportFigures figures;
    {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = pipeline::processCpuSeconds();
        try {
            const media::CFRMasterResult master = media::makeCFRMaster(video, duration);
            figures.masterWall = double(clock.elapsed()) / 1000.0;
            figures.masterCpu = pipeline::processCpuSeconds() - cpuBefore;
            // The size has to be read before the file is removed below.
            figures.masterMegabytes = double(QFileInfo(master.path).size()) / 1e6;
            figures.masterWay = master.linkedSource ? QStringLiteral("the source linked")
                                : master.copiedVideo
                                    ? QStringLiteral("copied")
                                    : QStringLiteral("encoded (%1)")
                                          .arg(media::encoderProfile(media::VideoCodec::h264,
                                                                     media::EncodePurpose::master)
                                                   .codecArguments.join(QLatin1Char(' ')));
            QFile::remove(master.path);
        } catch (const std::exception& e) {
            std::printf("the master could not be made: %s\n", e.what());
            return std::nullopt;
        }
    }
    // Pairs taken one after the other, the order turned every second pair
    // (with, without, without, with, ...), so a machine whose speed drifts
    // weighs on both alike; the medians are compared.
    std::vector<ImportRoad> withRoads, skippedRoads;
    for (int pair = 1; pair <= pairs; ++pair) {
        const bool withFirst = pair % 2 == 1;
        for (const bool makeMaster : {withFirst, !withFirst}) {
            // The store is closed before its file is deleted and opened again empty, so each road
            // starts alike and counts only its own clips.
            store.close();
            QFile::remove(work.filePath("bench.db"));
            store.open(work.filePath("bench.db"));
            std::printf("load average before the import road %s the master (pair %d of %d): %s\n",
                        makeMaster ? "with" : "without", pair, pairs, qPrintable(loadAverage()));
            std::fflush(stdout);
            const auto road = runImportRoadOnce(store, video, makeMaster, options, services);
            // Stopping at the first failure also keeps both lists equally long, with the same
            // index meaning the same pair.
            if (!road) return std::nullopt;
            (makeMaster ? withRoads : skippedRoads).push_back(*road);
            std::printf(
                "import road %s the master: analysis starts after %.2f s, clips in the "
                "store at %.2f s\n",
                makeMaster ? "with" : "without", road->wait, road->complete);
        }
    }
    // Sorts its own copy, as the differences below need the lists in pair order. It returns one
    // whole road, so the figures printed together come from the same run; of four roads it picks
    // index 2, the third fastest.
    const auto medianRoad = [](std::vector<ImportRoad> roads) {
        std::sort(roads.begin(), roads.end(),
                  [](const ImportRoad& a, const ImportRoad& b) { return a.complete < b.complete; });
        return roads[roads.size() / 2];
    };
    figures.withMaster = medianRoad(withRoads);
    figures.skipped = medianRoad(skippedRoads);
    // Compares neighbours in time: roads of 50, 70 and 60 s against 40, 62 and 48 s differ by 10,
    // 8 and 12 s, a median of 10, while the median roads, 60 and 48 s, differ by 12.
    std::vector<double> differences;
    for (std::size_t k = 0; k < withRoads.size(); ++k)
        differences.push_back(withRoads[k].complete - skippedRoads[k].complete);
    figures.pairedLengthening = median(differences);
    const ImportRoad& with = figures.withMaster;
    std::printf(
        "\nimport road (Start Analysis → clips in the store: free-space check, master, "
        "thumbnails and saving included), %.1f s of video on %d core(s):\n",
        duration, cores());
    std::printf("  master on its own: %s, %.1f MB, %.2f s wall, %.1f cpu s\n",
                qPrintable(figures.masterWay), figures.masterMegabytes, figures.masterWall,
                figures.masterCpu);
    std::printf(
        "  with the master (%s): the analysis starts after %.2f s, master recorded at "
        "%.2f s",
        qPrintable(with.masterState), with.wait, with.masterReady);
    // Still negative when no partial results were seen, and then the figure is left out.
    if (with.firstClips >= 0.0) std::printf(", first clips at %.2f s", with.firstClips);
    std::printf(", %zu clip(s) in the store at %.2f s (%.1f cpu s)\n", with.clips, with.complete,
                with.cpu);
    std::printf("  master step skipped: the analysis starts after %.2f s", figures.skipped.wait);
    if (figures.skipped.firstClips >= 0.0)
        std::printf(", first clips at %.2f s", figures.skipped.firstClips);
    std::printf(", %zu clip(s) in the store at %.2f s (%.1f cpu s)\n", figures.skipped.clips,
                figures.skipped.complete, figures.skipped.cpu);
    std::printf(
        "  share: the master lengthens the road by %.2f s (median of the pairs' "
        "differences; the medians differ by %.2f s) = %.1f %% of the road with it; the wait "
        "before the analysis starts is %.2f s = %.1f %%\n",
        figures.lengthening(), with.complete - figures.skipped.complete, figures.sharePercent(),
        with.wait, figures.waitPercent());
    // For example, a master of 30 cpu s against a road of 120 cpu s prints 25.0 %; the tiny floor
    // avoids a division by zero.
    std::printf(
        "  the master's %.1f cpu s on its own are %.1f %% of the processor time of the "
        "road without it\n",
        figures.masterCpu, 100.0 * figures.masterCpu / std::max(figures.skipped.cpu, 1e-9));
    return figures;
}

}  // namespace vantorel::bench
