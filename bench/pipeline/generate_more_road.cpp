/*
 * Measures one Generate More run around clips that already exist: its wall and processor time, its
 * stages, and how often ffmpeg and ffprobe were started. The starts are counted by small shell
 * wrappers placed first on PATH before the run begins; each adds a line to a log that is read once
 * the run has ended. `twoExistingClips` supplies clips to start from when no analysis has made
 * them.
 */
#include "bench/pipeline/generate_more_road.h"

#include "core/process_runner.h"
#include "pipeline/processing_view_model.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <utility>

namespace vantorel::bench {
namespace {

// Puts a counting copy of each tool in front of the real one: every start
// appends a line with the tool's name to the returned log. Empty when a tool
// is missing.
QString countToolStarts(const QDir& work, const QStringList& tools) {
    // An old log is removed first, so the counts begin at zero.
    const QString log = work.filePath(QStringLiteral("tool-starts.log"));
    QFile::remove(log);
    if (!work.mkpath(QStringLiteral("counting"))) return {};
    for (const QString& tool : tools) {
        // Looked up before PATH is changed below: with the wrappers' folder in front, the name
        // would lead to the wrapper, which would then start itself.
        const QString real = core::findExecutable(tool);
        if (real.isEmpty()) return {};
        QFile shim(work.filePath(QStringLiteral("counting/") + tool));
        if (!shim.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        // `exec` turns the shell into the real tool, so the caller gets that tool's own exit code
        // and signals; the quoted "$@" keeps arguments with spaces whole.
        shim.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\nexec '%3' \"$@\"\n")
                       .arg(tool, log, real)
                       .toUtf8());
        // Closed before it can be run: the text must reach the disk, and Linux refuses to execute
        // a file still open for writing.
        shim.close();
        shim.setPermissions(shim.permissions() | QFileDevice::ExeOwner);
    }
    // Reached only when each tool has its wrapper, and it stays in force for the rest of the
    // process.
    qputenv("PATH", work.filePath(QStringLiteral("counting")).toUtf8() + ':' + qgetenv("PATH"));
    return log;
}

// Lines of the file that read `word`.
int linesReading(const QString& path, const QByteArray& word) {
    QFile file(path);
    // A missing log counts as 0, since only a tool's start creates it.
    if (!file.open(QIODevice::ReadOnly)) return 0;
    int n = 0;
    for (const QByteArray& line : file.readAll().split('\n')) n += line == word;
    return n;
}

}  // namespace

std::vector<core::Clip> twoExistingClips(core::DatabaseService& store,
                                         const core::Project& project) {
    std::vector<core::Clip> existing;
    // Two fixed spans of 45 s; a video must last at least 285 s to hold both.
    for (const auto& [start, end] : {std::pair{60.0, 105.0}, std::pair{240.0, 285.0}}) {
        core::Clip clip;
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.title = QStringLiteral("Existing");
        clip.startTime = start;
        clip.endTime = end;
        clip.createdAt = QDateTime::currentDateTime();
        store.saveClip(clip);
        existing.push_back(clip);
    }
    return existing;
}

// Generate More on the bench project around its existing clips.
int benchGenerateMore(core::DatabaseService& store, const core::Project& project,
                      const std::vector<core::Clip>& existing,
                      const pipeline::ProcessingOptions& options,
                      const pipeline::ProcessingServices& services, const QDir& work) {
    const QString log =
        countToolStarts(work, {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")});
    pipeline::AnalysisRun run(project, options, services, nullptr);
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = pipeline::processCpuSeconds();
    const pipeline::GenerateMoreOutcome outcome = run.generateMore(existing);
    const double wall = double(clock.elapsed()) / 1000.0;
    const double cpu = pipeline::processCpuSeconds() - cpuBefore;
    std::printf("\nGenerate More over %.1f s of video\n", project.duration);
    std::printf("%-30s %8s %8s\n", "stage", "wall s", "cpu s");
    for (const auto& t : run.stageTimings())
        std::printf("%-30s %8.2f %8s\n", qPrintable(t.name), t.seconds,
                    t.cpuSeconds ? qPrintable(QString::number(*t.cpuSeconds, 'f', 2)) : "-");
    std::printf("%-30s %8.2f %8.2f\n", "total", wall, cpu);
    if (log.isEmpty())
        std::printf("ffmpeg starts: not counted\n");
    else
        std::printf("ffmpeg starts (decodes of the source): %d, ffprobe starts: %d\n",
                    linesReading(log, "ffmpeg"), linesReading(log, "ffprobe"));
    if (outcome.error) std::printf("error: %s\n", qPrintable(*outcome.error));
    std::printf("new clips: %d\n", outcome.added);
    for (const auto& c : store.fetchClips(project.id))
        std::printf("  %8.2f – %8.2f  %s\n", c.startTime, c.endTime, qPrintable(c.title));
    // Only a failed outcome gives 1; any other gives 0, even with no clip added.
    return outcome.kind == pipeline::GenerateMoreOutcome::Kind::failed ? 1 : 0;
}

}  // namespace vantorel::bench
