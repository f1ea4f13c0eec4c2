/*
 * Times one transcription outside the analysis, with a scratch database and window folder of its
 * own. The audio is extracted first and timed apart; the clock then starts again for the pass
 * itself. A standard exception on the way is printed and ends in an empty result.
 */
#include "bench/pipeline/transcription_alone.h"

#include "core/database_service.h"
#include "pipeline/processing_view_model.h"
#include "transcription/cached_transcription_pass.h"
#include "transcription/core_audio_extraction_service.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace vantorel::bench {

std::optional<TranscriptionAlone> transcribeAlone(const QString& video, double duration,
                                                  const QDir& work) {
    TranscriptionAlone alone;
    try {
        QElapsedTimer clock;
        clock.start();
        const auto master = transcription::CoreAudioExtractionService::extractMasterAudio(video);
        alone.masterSeconds = double(clock.elapsed()) / 1000.0;
        // Deletes the extracted audio on every way out of the block, a throw included. Being
        // declared before the database and the pass, it is destroyed after both.
        struct RemoveMaster {
            QString path;
            ~RemoveMaster() { QFile::remove(path); }
        } removeMaster{master.audioPath};
        core::DatabaseService scratch;
        // A database left by an earlier round goes first, so that no transcript in it can be
        // found.
        QFile::remove(work.filePath("alone.db"));
        scratch.open(work.filePath("alone.db"));
        const core::Project project =
            core::Project::create(QStringLiteral("alone"), video, duration);
        scratch.saveProject(project);
        transcription::TranscriptionPassContext context;
        context.project = project;
        context.forceFreshTranscription = true;
        context.database = &scratch;
        context.windowFolder = work.filePath("alone_windows");
        transcription::CachedTranscriptionPass pass(context);
        // Restarted here so that the wall time leaves out the extraction and the database's
        // set-up, as the processor time does.
        clock.restart();
        const double cpuBefore = pipeline::processCpuSeconds();
        alone.segments = pass.transcribeWithCache(master.audioPath, video, {}, {}).size();
        alone.wall = double(clock.elapsed()) / 1000.0;
        alone.cpu = pipeline::processCpuSeconds() - cpuBefore;
        QDir(context.windowFolder).removeRecursively();
    } catch (const std::exception& e) {
        std::printf("transcription alone failed: %s\n", e.what());
        return std::nullopt;
    }
    return alone;
}

}  // namespace vantorel::bench
