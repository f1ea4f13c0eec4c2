// Runs the whole analysis road over a video and prints the wall and processor
// seconds of each stage, the total, the real-time factor, the peak memory and
// the clips found.
//
//   pipeline_bench [--keep DIR] [--talk-minutes N[,N...] [--still]] [--rounds N]
//                  [--import | --import-pairs N] [--scans] [--generate-more | --then-generate-more]
//                  [<video>] [maxClips] [targetSeconds] [overlapped|serial|parallel]
//
// --keep DIR        leaves the store (bench.db), the transcript (transcript.txt),
//                   the thumbnails and any generated talk in DIR for inspection;
//                   by default everything lives in a private temporary folder.
// --talk-minutes N  generates a 1920×1080 talk of N minutes (espeak-ng speech
//                   with pauses over a moving test picture whose colours change
//                   every 30 s, so the picture scans see motion and scene
//                   changes) and runs on it instead of <video>; kept in DIR and
//                   reused when --keep is given. Over 30 minutes takes the
//                   long-form road. Several lengths (3,8,40) run one after
//                   another and end with a line for each: the whole analysis
//                   against the transcription alone and against the least
//                   its processor time allows on the cores it ran on.
// --import          after the rounds, makes the constant-frame-rate master on
//                   its own (its wall and processor seconds, size and way),
//                   then runs the road the import screen runs from Start
//                   Analysis twice: once as the import screen runs it (the
//                   free-space check and the master included: a linked or
//                   copied one beside the analysis, an encoded one before it), once with
//                   the master step left out; then the processing view model,
//                   thumbnails and saving. Prints for both the wait before the
//                   analysis starts and the time to the clips being in the
//                   store; the master's share is how much longer the road is
//                   with it than without it (the median of the pairs'
//                   differences).
// --import-pairs N  the same, with N pairs of roads taken in turn, the order
//                   within a pair turned every second pair.
// --scans           after each round, runs the pieces of the road that decode
//                   the picture on their own, one after another, and prints
//                   each one's wall and processor seconds and its processor
//                   seconds per minute of video: the picture and sound scan
//                   (the run's one full read of the picture, which also gives
//                   the face sample's frames), the face detection on those
//                   frames and, for comparison, the face sample by ten seeks
//                   (its road when the read cannot give the frames). Inside
//                   the run they share the cores with the transcription, so
//                   its stage figures cannot tell.
// --still           the generated talk's picture is one still test card.
// --rounds N        runs the road and the transcription alone after it N times,
//                   each time on a fresh store, and ends with the rounds'
//                   medians: on a shared machine whose speed drifts, one pair
//                   of runs says little.
// --generate-more   runs Generate More instead of the road, on a project whose
//                   two clips cover 60–105 s and 240–285 s, and prints its wall
//                   and processor seconds and how many times ffmpeg (each start
//                   one decode of the source) and ffprobe were started.
// --then-generate-more  runs the road, then Generate More around the clips it
//                   made, in the same process (as the clip grid does after an
//                   analysis), with the same figures.
//
// After the run, the speech of the same video is transcribed once more on its
// own, as the run's transcription does it (one worker per core the process may
// run on, as many as its windows keep busy), and printed beside the whole
// analysis: the rest of the road should add little to that. Both print how
// many workers took windows, and the end names the aims: the whole at most
// 1.25 x the transcription alone, and the peak memory under 900 MB on eight
// cores (run under `taskset -c 0-7` on a larger machine).
//
// The scan mode defaults to what the settings and this machine choose
// (overlapped unless the fast modes are switched on); naming one forces it.
// The user's projects are never touched.

#include "analysis/content_scan_service.h"
#include "analysis/faceless_voice_over_profile.h"
#include "bench/bench_clock.h"
#include "core/database_service.h"
#include "core/process_runner.h"
#include "import/import_view_model.h"
#include "media/encoder_profile.h"
#include "media/ffmpeg_runner.h"
#include "media/media_transcodes.h"
#include "pipeline/analysis_run.h"
#include "pipeline/processing_view_model.h"
#include "pipeline/source_check.h"
#include "platform/process_memory.h"
#include "transcription/cached_transcription_pass.h"
#include "transcription/core_audio_extraction_service.h"
#include "transcription/project_transcription_preferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

using namespace vantorel;

namespace {

// Sentences of an ordinary talk, spoken with pauses between them.
const char* const kTalkSentences[] = {
    "Good morning and welcome to this session on growing vegetables at home.",
    "The first thing to know is that soil matters more than anything else.",
    "Healthy soil holds water, feeds the roots and keeps pests away.",
    "Most beginners water too often and too little, which keeps the roots shallow.",
    "Water deeply once or twice a week instead, early in the morning.",
    "Why does that work so well? Because deep roots find water on their own.",
    "Tomatoes need at least six hours of direct sun every single day.",
    "If your garden is shaded, try lettuce, spinach or herbs like parsley.",
    "Compost is the cheapest way to make your soil better year after year.",
    "Start a pile with kitchen scraps, dry leaves and a little garden soil.",
    "Turn it every two weeks and keep it as damp as a wrung out sponge.",
    "In three months you will have dark, crumbly compost for your beds.",
    "Let me tell you about the biggest mistake I made in my first year.",
    "I planted everything at once, and then harvested everything at once.",
    "Now I sow a short row every two weeks, so the harvest never stops.",
    "Mulch keeps weeds down and saves you hours of work every summer.",
    "Straw, wood chips or shredded leaves all work well as mulch.",
    "Finally, keep a small notebook of what you planted and when.",
    "Next year that notebook will be the most useful tool you own.",
    "Thank you for listening, and happy gardening to all of you.",
};

bool speak(const QString& text, const QString& wav) {
    core::ProcessRequest request;
    request.program = core::findExecutable(QStringLiteral("espeak-ng"));
    request.arguments = {"-s", "150", "-w", wav, text};
    request.totalTimeoutMs = 60000;
    const auto result = core::runProcess(request);
    if (!result.succeeded())
        std::fprintf(stderr, "espeak-ng failed: %s\n",
                     qPrintable(QString::fromUtf8(result.standardError).left(400)));
    return result.succeeded();
}

bool ffmpeg(const QStringList& args) {
    try {
        media::runFFmpeg({QStringLiteral("Making the bench talk"), {}}, args);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", e.what());
        return false;
    }
}

// A talk of `minutes` minutes at 1920×1080, 30 fps: the spoken sentences with
// 1.2 s pauses, looped, over a moving picture whose colours turn every 30 s
// (or a still one). Reused when it already exists.
QString makeTalk(const QString& folder, int minutes, bool still) {
    const QString video = QDir(folder).filePath(
        QStringLiteral("talk_%1min_1080p%2.mp4").arg(minutes).arg(still ? "" : "_moving"));
    if (QFileInfo::exists(video)) return video;
    std::printf("generating a %d-minute 1080p talk in %s…\n", minutes, qPrintable(folder));
    std::fflush(stdout);
    QStringList parts;
    const QString silence = QDir(folder).filePath(QStringLiteral("pause.wav"));
    if (!ffmpeg({"-y", "-v", "error", "-f", "lavfi", "-i", "anullsrc=r=16000:cl=mono", "-t", "1.2",
                 "-c:a", "pcm_s16le", silence}))
        return {};
    int i = 0;
    for (const char* sentence : kTalkSentences) {
        const QString wav = QDir(folder).filePath(QStringLiteral("sentence_%1.wav").arg(i++));
        const QString raw = wav + QStringLiteral(".raw.wav");
        if (!speak(QString::fromUtf8(sentence), raw) ||
            !ffmpeg({"-y", "-v", "error", "-i", raw, "-ar", "16000", "-ac", "1", "-c:a",
                     "pcm_s16le", wav}))
            return {};
        QFile::remove(raw);
        parts << wav << silence;
    }
    const QString list = QDir(folder).filePath(QStringLiteral("talk.txt"));
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly)) return {};
    for (const QString& part : parts)
        listFile.write(QStringLiteral("file '%1'\n").arg(QFileInfo(part).fileName()).toUtf8());
    listFile.close();
    const QString speech = QDir(folder).filePath(QStringLiteral("talk_speech.wav"));
    if (!ffmpeg(
            {"-y", "-v", "error", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", speech}))
        return {};
    const QString seconds = QString::number(minutes * 60);
    const QString picture = still ? "smptehdbars=s=1920x1080:r=30:d=" + seconds
                                  : "testsrc2=s=1920x1080:r=30:d=" + seconds +
                                        ",hue=h=72*floor(t/30):s=1+mod(floor(t/30)\\,3)";
    if (!ffmpeg({"-y",      "-v",           "error",     "-f",   "lavfi", "-i",
                 picture,   "-stream_loop", "-1",        "-i",   speech,  "-t",
                 seconds,   "-map",         "0:v",       "-map", "1:a",   "-c:v",
                 "libx264", "-preset",      "ultrafast", "-g",   "300",   "-pix_fmt",
                 "yuv420p", "-c:a",         "aac",       "-b:a", "96k",   video}))
        return {};
    return video;
}

// Puts a counting copy of each tool in front of the real one: every start
// appends a line with the tool's name to the returned log. Empty when a tool
// is missing.
QString countToolStarts(const QDir& work, const QStringList& tools) {
    const QString log = work.filePath(QStringLiteral("tool-starts.log"));
    QFile::remove(log);
    if (!work.mkpath(QStringLiteral("counting"))) return {};
    for (const QString& tool : tools) {
        const QString real = core::findExecutable(tool);
        if (real.isEmpty()) return {};
        QFile shim(work.filePath(QStringLiteral("counting/") + tool));
        if (!shim.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        shim.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\nexec '%3' \"$@\"\n")
                       .arg(tool, log, real)
                       .toUtf8());
        shim.close();
        shim.setPermissions(shim.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("PATH", work.filePath(QStringLiteral("counting")).toUtf8() + ':' + qgetenv("PATH"));
    return log;
}

// Lines of the file that read `word`.
int linesReading(const QString& path, const QByteArray& word) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    int n = 0;
    for (const QByteArray& line : file.readAll().split('\n')) n += line == word;
    return n;
}

// Two clips saved on the bench project, for Generate More without an analysis.
std::vector<core::Clip> twoExistingClips(core::DatabaseService& store,
                                         const core::Project& project) {
    std::vector<core::Clip> existing;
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
    return outcome.kind == pipeline::GenerateMoreOutcome::Kind::failed ? 1 : 0;
}

// The speech of the video transcribed on its own, the way the run's
// transcription does it (speech detection, windows on one thread per core),
// with nothing beside it and no stored transcript to reuse.
struct TranscriptionAlone {
    double masterSeconds = 0.0;  // the audio master it starts from
    double wall = 0.0;
    double cpu = 0.0;
    size_t segments = 0;
};

std::optional<TranscriptionAlone> transcribeAlone(const QString& video, double duration,
                                                  const QDir& work) {
    TranscriptionAlone alone;
    try {
        QElapsedTimer clock;
        clock.start();
        const auto master = transcription::CoreAudioExtractionService::extractMasterAudio(video);
        alone.masterSeconds = double(clock.elapsed()) / 1000.0;
        struct RemoveMaster {
            QString path;
            ~RemoveMaster() { QFile::remove(path); }
        } removeMaster{master.audioPath};
        core::DatabaseService scratch;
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

// Each piece of the road that decodes the picture, run on its own with
// nothing beside it: its wall and processor seconds (its decoders included)
// and the processor seconds per minute of video.
void printPictureReadsAlone(const QString& video, double duration) {
    const auto timed = [&](const char* name, const std::function<void()>& piece) {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = pipeline::processCpuSeconds();
        try {
            piece();
        } catch (const std::exception& e) {
            std::printf("%-44s failed: %s\n", name, qPrintable(core::userMessage(e)));
            return;
        }
        const double wall = double(clock.elapsed()) / 1000.0;
        const double cpu = pipeline::processCpuSeconds() - cpuBefore;
        std::printf("%-44s %8.2f %8.2f %10.2f\n", name, wall, cpu,
                    cpu / std::max(duration / 60.0, 1e-9));
    };
    std::printf("\npicture reads alone                            wall s    cpu s  cpu s/min\n");
    namespace FVO = analysis::FacelessVoiceOver;
    std::optional<std::vector<platform::ImageFrame>> faceFrames;
    timed("picture and sound scan, face frames included",
          [&] { faceFrames = analysis::ContentScanService::scanAll(video).faceFrames; });
    if (faceFrames) {
        std::printf("  of which the face sample's %zu frames, read beside the grid's\n",
                    faceFrames->size());
        timed("faces looked for in the read's frames", [&] { FVO::faceSampleOf(*faceFrames); });
    } else {
        std::printf("  the read did not give the face sample's frames\n");
    }
    faceFrames.reset();
    timed("face sample by ten seeks (when it cannot)",
          [&] { FVO::sampleFaceHitRate(video, FVO::kDefaultFrames); });
}

// The window loops' "[Transcription] N window(s) on M of K worker(s)" lines,
// kept as they are logged (from any thread) and passed on.
struct WorkerLines {
    std::mutex mutex;
    QStringList lines;
    QtMessageHandler passOn = nullptr;

    static WorkerLines& shared() {
        static WorkerLines instance;
        return instance;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        WorkerLines& self = shared();
        if (text.contains(QLatin1String(" worker(s)"))) {
            std::lock_guard lock(self.mutex);
            self.lines << text.section(QLatin1String("] "), 1);
        }
        if (self.passOn) self.passOn(type, context, text);
    }
    // The lines logged since the last call.
    QString take() {
        std::lock_guard lock(mutex);
        const QString joined = lines.join(QLatin1String("; "));
        lines.clear();
        return joined.isEmpty() ? QStringLiteral("no window loop logged") : joined;
    }
};

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The cores this process may run on.
int cores() {
    return std::max(1, QThread::idealThreadCount());
}

// The road's two aims, judged on `ratio` (the whole
// over the transcription alone, when it ran) and `peakMegabytes`.
void printAims(std::optional<double> ratio, double peakMegabytes) {
    if (ratio)
        std::printf("\naim: whole analysis at most 1.25 x the transcription alone: %.2f (%s)\n",
                    *ratio, *ratio <= 1.25 ? "met" : "NOT met");
    std::printf("aim: peak memory under 900 MB on eight cores: %.0f MB on %d core(s) (%s)\n",
                peakMegabytes, cores(), peakMegabytes < 900.0 ? "under" : "NOT under");
}

// One round's figures: the whole analysis and, after it, the transcription
// alone.
struct RoundFigures {
    double wall = 0.0;
    double cpu = 0.0;
    double peakMegabytes = 0.0;
    double stealPercent = 0.0;  // of the machine's time during the whole analysis
    std::optional<TranscriptionAlone> alone;
    double aloneStealPercent = 0.0;

    // The whole over the transcription alone, when it ran.
    std::optional<double> ratio() const {
        if (!alone) return std::nullopt;
        return wall / std::max(alone->wall, 1e-9);
    }
    // The least that ratio could be: no order of the whole's work ends before
    // its processor time spread evenly over the cores.
    std::optional<double> leastRatio() const {
        if (!alone) return std::nullopt;
        return cpu / cores() / std::max(alone->wall, 1e-9);
    }
};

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
};

void writeTranscript(const QString& path, const core::TranscriptSegments& heard) {
    QFile text(path);
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (const auto& segment : heard)
        text.write(QStringLiteral("%1\t%2\t%3\n")
                       .arg(segment.startTime, 0, 'f', 2)
                       .arg(segment.endTime, 0, 'f', 2)
                       .arg(segment.text)
                       .toUtf8());
}

// The whole analysis of `project` and then its transcription alone, each
// figure printed; nothing when the analysis failed. `keep`, when given, gets
// the transcript.
std::optional<RoundFigures> runRoadOnce(const core::Project& project,
                                        const pipeline::ProcessingOptions& options,
                                        const pipeline::ProcessingServices& services,
                                        core::DatabaseService& store, const QString& video,
                                        double duration, const QDir& work, const QDir* keep) {
    RoundFigures figures;
    std::printf("resident memory before the analysis: %.0f MB\n", platform::residentMegabytes());
    // The peak of this round's analysis alone, not of the rounds before it.
    const bool peakRestarted = platform::restartPeakMemory();
    Printer printer;
    pipeline::AnalysisRun run(project, options, services, &printer);
    const bench::MachineTicks ticksBefore = bench::machineTicks();
    printer.clock.start();
    const double cpuBefore = pipeline::processCpuSeconds();
    const pipeline::RunOutcome outcome = run.run();
    figures.wall = double(printer.clock.elapsed()) / 1000.0;
    figures.cpu = pipeline::processCpuSeconds() - cpuBefore;
    figures.stealPercent = bench::stealPercent(ticksBefore, bench::machineTicks());

    std::printf("\nvideo: %s (%.1f s)\n", qPrintable(video), duration);
    if (outcome.kind != pipeline::RunOutcome::Kind::completed) {
        std::printf("run failed: %s\n", qPrintable(outcome.error));
        return std::nullopt;
    }
    std::printf("\nstage                            wall s    cpu s\n");
    for (const auto& t : run.stageTimings()) {
        if (t.cpuSeconds)
            std::printf("%-30s %8.2f %8.2f\n", qPrintable(t.name), t.seconds, *t.cpuSeconds);
        else
            std::printf("%-30s %8.2f %8s\n", qPrintable(t.name), t.seconds, "-");
    }
    std::printf("%-30s %8.2f %8.2f\n", "total", figures.wall, figures.cpu);
    if (duration > 0)
        std::printf("real-time factor: %.3f (processing seconds per video second; 1/%.1f)\n",
                    figures.wall / duration, duration / std::max(figures.wall, 1e-9));
    std::printf("cores busy on average: %.2f\n", figures.cpu / std::max(figures.wall, 1e-9));
    std::printf("host steal during the run: %.1f %% of the machine's time\n", figures.stealPercent);
    // A child's own peak is not told apart from the memory it was forked
    // with, so only this process's peak is printed.
    figures.peakMegabytes = platform::peakResidentMegabytes();
    std::printf("peak memory: %.0f MB%s\n", figures.peakMegabytes,
                peakRestarted ? "" : " (since the process started)");
    std::printf("transcription in the run: %s\n", qPrintable(WorkerLines::shared().take()));
    const auto clips = store.fetchClips(project.id);
    std::printf("\n%zu clip(s), transcript segments: %zu\n", clips.size(), printer.heard.size());
    for (const auto& c : clips)
        std::printf("  %3lld  %8.2f – %8.2f  %s\n", static_cast<long long>(c.viralityScore),
                    c.startTime, c.endTime, qPrintable(c.title));
    if (keep) writeTranscript(keep->filePath("transcript.txt"), printer.heard);
    std::printf("resident memory after the analysis: %.0f MB\n", platform::residentMegabytes());

    const bench::MachineTicks aloneBefore = bench::machineTicks();
    figures.alone = transcribeAlone(video, duration, work);
    figures.aloneStealPercent = bench::stealPercent(aloneBefore, bench::machineTicks());
    if (const auto& alone = figures.alone) {
        std::printf(
            "\ntranscription alone (%d cores, %zu segments): %.2f s wall, %.2f cpu s "
            "(from an audio master made in %.2f s)\n",
            cores(), alone->segments, alone->wall, alone->cpu, alone->masterSeconds);
        std::printf("host steal during the transcription alone: %.1f %%\n",
                    figures.aloneStealPercent);
        std::printf("whole analysis / transcription alone: %.2f (wall), %.2f (cpu)\n",
                    *figures.ratio(), figures.cpu / std::max(alone->cpu, 1e-9));
        std::printf("whole analysis / (audio master + transcription alone): %.2f (wall)\n",
                    figures.wall / std::max(alone->wall + alone->masterSeconds, 1e-9));
        std::printf(
            "least the whole analysis needs on %d cores: %.2f s (its %.1f cpu s spread evenly), "
            "%.2f x the transcription alone\n",
            cores(), figures.cpu / cores(), figures.cpu, *figures.leastRatio());
        std::printf("transcription alone: %s\n", qPrintable(WorkerLines::shared().take()));
        std::printf("resident memory after the transcription alone: %.0f MB\n",
                    platform::residentMegabytes());
    }
    printAims(figures.ratio(), figures.peakMegabytes);
    return figures;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The rounds' medians; the ratio is each round's whole over the transcription
// alone right after it, so a host growing busier or quieter between rounds
// weighs on both sides of each ratio alike.
void printMedians(const std::vector<RoundFigures>& rounds) {
    std::vector<double> walls, cpus, alones, ratios, floors, steals;
    double peak = 0.0;
    for (const auto& r : rounds) {
        walls.push_back(r.wall);
        cpus.push_back(r.cpu);
        steals.push_back(r.stealPercent);
        peak = std::max(peak, r.peakMegabytes);
        if (!r.alone) continue;
        alones.push_back(r.alone->wall);
        ratios.push_back(*r.ratio());
        floors.push_back(*r.leastRatio());
    }
    std::printf("\n=== %zu rounds ===\n", rounds.size());
    for (std::size_t k = 0; k < rounds.size(); ++k) {
        const auto& r = rounds[k];
        std::printf("round %zu: whole %.2f s (cpu %.1f s, steal %.1f %%), peak %.0f MB", k + 1,
                    r.wall, r.cpu, r.stealPercent, r.peakMegabytes);
        if (r.alone)
            std::printf(", alone %.2f s (cpu %.1f s, steal %.1f %%), ratio %.2f", r.alone->wall,
                        r.alone->cpu, r.aloneStealPercent, *r.ratio());
        std::printf("\n");
    }
    std::printf("median whole analysis: %.2f s (cpu %.1f s), host steal %.1f %%\n", median(walls),
                median(cpus), median(steals));
    if (!alones.empty()) {
        std::printf("median transcription alone: %.2f s\n", median(alones));
        std::printf("median least ratio the whole's processor time allows: %.2f\n", median(floors));
    }
    std::printf("highest peak memory of the rounds: %.0f MB\n", peak);
    std::printf("over the rounds (median of the rounds' ratios):\n");
    printAims(ratios.empty() ? std::nullopt : std::optional(median(ratios)), peak);
}

}  // namespace

// The road the import screen runs, from Start Analysis to the clips in the
// store: the project is made as the import screen makes it (the chosen file
// read, the free-space check, the constant-frame-rate master, the first
// save), then the processing view model runs the analysis on a worker thread
// and brings its reports back to this thread's event loop, the thumbnails are
// made and the clips saved as on the desktop. A master copied from the
// source runs beside the analysis, as on the desktop; an encoded one before
// it. The editing proxy, which the desktop starts once the clips are saved,
// is left out.
struct ImportRoad {
    double wait = 0.0;          // Start Analysis → the analysis starts (project saved)
    double masterReady = -1.0;  // Start Analysis → the master recorded on the row
    double firstClips = -1.0;   // the grid's first clips (the run's early results)
    double complete = 0.0;      // the run complete, every clip in the store
    double cpu = 0.0;
    std::size_t clips = 0;
    QString masterState;  // "ready at 30 fps", "failed" or "none"
};

struct ImportFigures {
    // The master made on its own, before the roads: its wall and processor
    // seconds (ffprobe's and ffmpeg's), its size and how it was made.
    double masterWall = 0.0;
    double masterCpu = 0.0;
    double masterMegabytes = 0.0;
    QString masterWay;
    ImportRoad withMaster;
    ImportRoad skipped;  // the same road with the master step left out
    // How much longer the road is with the master than without it: the
    // median of the pairs' differences, each pair taken under the same load.
    double pairedLengthening = 0.0;
    double lengthening() const { return pairedLengthening; }
    double sharePercent() const {
        return 100.0 * lengthening() / std::max(withMaster.complete, 1e-9);
    }
    double waitPercent() const {
        return 100.0 * withMaster.wait / std::max(withMaster.complete, 1e-9);
    }
};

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
            if (road.firstClips < 0.0 && model.partialResultsAvailable())
                road.firstClips = double(clock.elapsed()) / 1000.0;
        });
        QObject::connect(&model, &pipeline::ProcessingViewModel::finished, &loop,
                         &QEventLoop::quit);
        model.startProcessing();
        loop.exec();
    }
    road.complete = double(clock.elapsed()) / 1000.0;
    road.cpu = pipeline::processCpuSeconds() - cpuBefore;
    road.clips = store.fetchClips(project.id).size();
    if (makeMaster && !recorded) {
        // A copy still under way when the clips are saved: its end is waited for.
        QEventLoop loop;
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
    if (!model.isComplete()) {
        std::printf("the import road did not complete: %s\n", qPrintable(model.errorMessage()));
        return std::nullopt;
    }
    return road;
}

// The master on its own, then the import road with it and without it, each
// on a fresh store (the road transcribes as a new user's run does).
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
            store.close();
            QFile::remove(work.filePath("bench.db"));
            store.open(work.filePath("bench.db"));
            std::printf("load average before the import road %s the master (pair %d of %d): %s\n",
                        makeMaster ? "with" : "without", pair, pairs, qPrintable(loadAverage()));
            std::fflush(stdout);
            const auto road = runImportRoadOnce(store, video, makeMaster, options, services);
            if (!road) return std::nullopt;
            (makeMaster ? withRoads : skippedRoads).push_back(*road);
            std::printf(
                "import road %s the master: analysis starts after %.2f s, clips in the "
                "store at %.2f s\n",
                makeMaster ? "with" : "without", road->wait, road->complete);
        }
    }
    const auto medianRoad = [](std::vector<ImportRoad> roads) {
        std::sort(roads.begin(), roads.end(),
                  [](const ImportRoad& a, const ImportRoad& b) { return a.complete < b.complete; });
        return roads[roads.size() / 2];
    };
    figures.withMaster = medianRoad(withRoads);
    figures.skipped = medianRoad(skippedRoads);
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
    std::printf(
        "  the master's %.1f cpu s on its own are %.1f %% of the processor time of the "
        "road without it\n",
        figures.masterCpu, 100.0 * figures.masterCpu / std::max(figures.skipped.cpu, 1e-9));
    return figures;
}

// What one video's rounds gave: the medians of the whole analysis, the
// transcription alone and their ratios, and the import road when it ran.
struct VideoFigures {
    QString name;
    double minutes = 0.0;
    double wall = 0.0;
    double cpu = 0.0;
    std::optional<double> alone;
    std::optional<double> ratio;       // whole over the transcription alone
    std::optional<double> leastRatio;  // the least that ratio could be
    double overLeast = 0.0;            // whole over the least its processor time allows
    double peakMegabytes = 0.0;
    double stealPercent = 0.0;
    std::optional<ImportFigures> import;
};

VideoFigures summarise(const QString& name, double duration,
                       const std::vector<RoundFigures>& rounds) {
    VideoFigures out;
    out.name = name;
    out.minutes = duration / 60.0;
    std::vector<double> walls, cpus, alones, ratios, floors, overs, steals;
    for (const auto& r : rounds) {
        walls.push_back(r.wall);
        cpus.push_back(r.cpu);
        steals.push_back(r.stealPercent);
        overs.push_back(r.wall / std::max(r.cpu / cores(), 1e-9));
        out.peakMegabytes = std::max(out.peakMegabytes, r.peakMegabytes);
        if (!r.alone) continue;
        alones.push_back(r.alone->wall);
        ratios.push_back(*r.ratio());
        floors.push_back(*r.leastRatio());
    }
    out.wall = median(walls);
    out.cpu = median(cpus);
    out.overLeast = median(overs);
    out.stealPercent = median(steals);
    if (!alones.empty()) {
        out.alone = median(alones);
        out.ratio = median(ratios);
        out.leastRatio = median(floors);
    }
    return out;
}

// One line per video, then the aims judged on them.
void printTalks(const std::vector<VideoFigures>& videos) {
    std::printf("\n=== the whole analysis against the transcription alone, on %d core(s) ===\n",
                cores());
    std::printf("%-34s %7s %8s %7s %8s %12s %12s %12s %9s\n", "video", "minutes", "whole s",
                "cpu s", "alone s", "whole/alone", "least/alone", "whole/least", "import s");
    for (const auto& v : videos) {
        const auto field = [](const std::optional<double>& value) {
            return value ? QString::number(*value, 'f', 2) : QStringLiteral("-");
        };
        std::printf("%-34s %7.1f %8.2f %7.1f %8s %12s %12s %12.2f %9s\n",
                    qPrintable(v.name.left(34)), v.minutes, v.wall, v.cpu,
                    qPrintable(field(v.alone)), qPrintable(field(v.ratio)),
                    qPrintable(field(v.leastRatio)), v.overLeast,
                    qPrintable(v.import ? QString::number(v.import->withMaster.complete, 'f', 2)
                                        : QStringLiteral("-")));
    }
    std::printf(
        "(whole/least: the whole analysis over its processor time spread evenly over "
        "the cores; steal: %s %%)\n",
        qPrintable([&] {
            QStringList steals;
            for (const auto& v : videos) steals << QString::number(v.stealPercent, 'f', 1);
            return steals.join(QStringLiteral(", "));
        }()));
    std::printf("\n");
    for (const auto& v : videos)
        std::printf(
            "aim: %.0f minutes within 1.1 x the least its processor time allows on %d "
            "core(s): %.2f (%s)\n",
            v.minutes, cores(), v.overLeast, v.overLeast <= 1.1 ? "met" : "NOT met");
    for (const auto& v : videos) {
        if (!v.import) continue;
        const ImportFigures& f = *v.import;
        std::printf(
            "aim: the master at most 3 %% of the import road for a constant-rate H.264 talk, "
            "on eight cores: %.1f minutes, master %s (%s), road %.2f s with it, %.2f s without: "
            "share %.1f %% (wait before the analysis %.1f %%) on %d core(s)%s\n",
            v.minutes, qPrintable(f.masterWay), qPrintable(f.withMaster.masterState),
            f.withMaster.complete, f.skipped.complete, f.sharePercent(), f.waitPercent(), cores(),
            cores() == 8
                ? (f.sharePercent() <= 3.0 ? " (met if the source is such a talk)" : " (NOT met)")
                : " (not eight cores)");
    }
    for (const auto& v : videos) {
        if (!v.import) continue;
        std::printf(
            "aim: a 4-minute talk from Start Analysis to clips in the store under 15 s "
            "on eight cores: %.1f minutes in %.2f s on %d core(s)%s\n",
            v.minutes, v.import->withMaster.complete, cores(),
            std::abs(v.minutes - 4.0) < 0.5 && cores() == 8
                ? (v.import->withMaster.complete < 15.0 ? " (met)" : " (NOT met)")
                : " (not the aim's length or cores)");
    }
    double peak = 0.0;
    for (const auto& v : videos) peak = std::max(peak, v.peakMegabytes);
    std::printf("aim: peak memory under 900 MB: %.0f MB on %d core(s) (%s)\n", peak, cores(),
                peak < 900.0 ? "under" : "NOT under");
}

// The rounds (and the import road when asked) on one video; its summary is
// added to `summaries`. Returns the program's exit code.
int benchVideo(const QString& named, const QStringList& positional, const QDir& work,
               const QString& keep, int rounds, int importRoad, bool scansAlone, bool generateMore,
               bool thenGenerateMore, std::vector<VideoFigures>& summaries) {
    const QString video = QFileInfo(named).absoluteFilePath();
    if (named.isEmpty() || !QFileInfo::exists(video)) {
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
    QFile::remove(work.filePath("bench.db"));
    store.open(work.filePath("bench.db"));
    const core::Project project =
        core::Project::create(QFileInfo(video).completeBaseName(), video, duration);
    store.saveProject(project);

    pipeline::ProcessingOptions options;
    options.maxClips = positional.size() > 1 ? std::max(1, positional[1].toInt()) : 10;
    options.targetClipDuration =
        positional.size() > 2 ? std::max(5.0, positional[2].toDouble()) : 45.0;
    pipeline::ProcessingServices services;
    services.store = &store;
    services.prepareEditingProxy = false;
    services.sendCompletionNotice = false;
    services.thumbnailFolder = work.filePath("thumbs");
    services.exportsFolder = work.filePath("exports");

    const QString mode = positional.value(3);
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
    if (generateMore)
        return benchGenerateMore(store, project, twoExistingClips(store, project), options,
                                 services, work);
    std::printf("scan mode: %s\n", mode.isEmpty() ? "as chosen by the settings" : qPrintable(mode));
    std::printf("load average before: %s\n", qPrintable(loadAverage()));

    std::vector<RoundFigures> figures;
    core::Project lastProject = project;
    std::vector<core::Clip> clips;
    for (int round = 1; round <= rounds; ++round) {
        if (rounds > 1) std::printf("\n=== round %d of %d ===\n", round, rounds);
        if (round > 1) {
            // A fresh store: the run must not find the last round's transcript.
            store.close();
            QFile::remove(work.filePath("bench.db"));
            store.open(work.filePath("bench.db"));
            lastProject =
                core::Project::create(QFileInfo(video).completeBaseName(), video, duration);
            store.saveProject(lastProject);
        }
        const auto once = runRoadOnce(lastProject, options, services, store, video, duration, work,
                                      keep.isEmpty() ? nullptr : &work);
        if (!once) return 1;
        figures.push_back(*once);
        if (scansAlone) printPictureReadsAlone(video, duration);
        clips = store.fetchClips(lastProject.id);
    }
    if (rounds > 1) printMedians(figures);
    VideoFigures summary = summarise(QFileInfo(video).fileName(), duration, figures);
    if (importRoad) {
        summary.import = runImportRoad(store, work, video, duration, importRoad, options, services);
        if (!summary.import) return 1;
    }
    summaries.push_back(summary);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    if (!keep.isEmpty())
        std::printf("\nkept in %s: bench.db, transcript.txt, thumbs/\n", qPrintable(work.path()));
    if (thenGenerateMore)
        return benchGenerateMore(store, lastProject, clips, options, services, work);
    return 0;
}

int main(int argc, char** argv) {
    // As the application does at its start.
    platform::giveLargeBlocksTheirOwnPages();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QString keep;
    std::vector<int> talkMinutes;
    bool still = false;
    int importRoad = 0;  // pairs of import roads, with and without the master
    bool scansAlone = false;
    int rounds = 1;
    bool generateMore = false;
    bool thenGenerateMore = false;
    QStringList positional;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--keep") && i + 1 < argc)
            keep = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else if (arg == QLatin1String("--talk-minutes") && i + 1 < argc)
            for (const QString& n : QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(',')))
                talkMinutes.push_back(std::max(1, n.toInt()));
        else if (arg == QLatin1String("--import"))
            importRoad = std::max(importRoad, 1);
        else if (arg == QLatin1String("--import-pairs") && i + 1 < argc)
            importRoad = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (arg == QLatin1String("--scans"))
            scansAlone = true;
        else if (arg == QLatin1String("--rounds") && i + 1 < argc)
            rounds = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (arg == QLatin1String("--still"))
            still = true;
        else if (arg == QLatin1String("--generate-more"))
            generateMore = true;
        else if (arg == QLatin1String("--then-generate-more"))
            thenGenerateMore = true;
        else
            positional << arg;
    }
    // Settings, caches and temporary audio of the run stay in a private folder
    // (the kept one when asked).
    const QTemporaryDir& temporary = bench::scratchFolder();
    if (!keep.isEmpty() && !QDir().mkpath(keep)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(keep));
        return 2;
    }
    const QDir work(keep.isEmpty() ? temporary.path() : keep);
    qputenv("XDG_DATA_HOME", work.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toUtf8());
    QGuiApplication app(argc, argv);
    WorkerLines::shared().passOn = qInstallMessageHandler(&WorkerLines::handle);
    if (positional.isEmpty() && talkMinutes.empty()) {
        std::fprintf(stderr,
                     "usage: %s [--keep DIR] [--talk-minutes N[,N...]] [--rounds N] [--import | "
                     "--import-pairs N] "
                     "[--scans] "
                     "[--generate-more | --then-generate-more] [<video>] "
                     "[maxClips] [targetSeconds] [overlapped|serial|parallel]\n",
                     argv[0]);
        return 2;
    }
    QStringList videos;
    for (const int minutes : talkMinutes) {
        const QString talk = makeTalk(work.path(), minutes, still);
        if (talk.isEmpty()) return 1;
        videos << talk;
    }
    if (talkMinutes.empty())
        videos << positional.value(0);
    else
        positional.prepend(videos.first());
    if ((generateMore || thenGenerateMore) && videos.size() > 1) {
        std::fprintf(stderr, "Generate More runs on one video\n");
        return 2;
    }
    std::vector<VideoFigures> summaries;
    for (const QString& named : videos) {
        const int code = benchVideo(named, positional, work, keep, rounds, importRoad, scansAlone,
                                    generateMore, thenGenerateMore, summaries);
        if (code != 0 || generateMore) return code;
    }
    if (summaries.size() > 1 || importRoad) printTalks(summaries);
    return 0;
}
