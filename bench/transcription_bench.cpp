// Real-time factor of speech transcription on a generated ten-minute talk:
// the windowed pass on one worker thread, then on every core.
#include "core/process_runner.h"
#include "media/ffmpeg_runner.h"
#include "platform/speech_engine_audio.h"
#include "transcription/speech_activity_detector.h"
#include "transcription/windowed_transcription.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>

using namespace vantorel;
using namespace vantorel::transcription;

namespace {

const char* kParagraph =
    "Good morning and welcome back to the workshop. Today we look at how a small garden can "
    "feed a family through the whole summer. First, choose a sunny place and test the soil. "
    "Second, plan the beds so that tall plants do not shade the short ones. Water early in the "
    "morning, and cover the ground with straw to keep it moist. Tomatoes, beans and lettuce are "
    "easy to grow, and herbs like basil and parsley need very little space. Keep a notebook of "
    "what you plant and when, because next year you will want to remember what worked. ";

bool run(const QString& program, const QStringList& arguments) {
    core::ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    const auto result = core::runProcess(request);
    if (!result.succeeded())
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     result.standardError.right(500).constData());
    return result.succeeded();
}

bool ffmpeg(const QStringList& arguments) {
    media::ToolRun run;
    run.purpose = {QStringLiteral("Making the benchmark talk"), {}};
    run.arguments = arguments;
    try {
        const auto result = media::runTool(media::MediaTool::ffmpeg, run);
        if (!result.succeeded())
            std::fprintf(stderr, "ffmpeg failed: %s\n",
                         result.standardError.right(500).constData());
        return result.succeeded();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", error.what());
        return false;
    }
}

double transcribe(const QString& master,
                  const std::vector<SpeechActivityDetector::SpeechChunk>& chunks,
                  const SpeechActivityDetector::EnergyLevels& levels, int threads, size_t* words) {
    TranscriptionPassContext context;
    context.project.id = QUuid::createUuid();
    context.project.duration = platform::readWavFormat(master).durationSeconds();
    context.language = TranscriptionLanguage::english;
    context.workerThreads = threads;
    WindowedTranscription windowed(context);
    std::vector<TranscriptionWindow> windows;
    for (const auto& chunk : WindowedTranscription::splitAtPauses(chunks, levels))
        windows.push_back({chunk.start, chunk.end, chunk.start});
    QElapsedTimer timer;
    timer.start();
    const auto segments = windowed.runWindowLoop(master, windows, {}, {"", "Window"});
    const double seconds = timer.nsecsElapsed() / 1e9;
    *words = 0;
    for (const auto& s : segments) *words += s.wordTimings.size();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    QCoreApplication app(argc, argv);
    const QString speech = dir.filePath("speech.wav");
    const QString master = dir.filePath("master.wav");
    QString text;
    for (int i = 0; i < 2; ++i) text += QString::fromLatin1(kParagraph);
    if (!run("espeak-ng", {"-v", "en-us", "-s", "150", "-w", speech, text})) return 1;
    // Ten minutes: the talk repeated, with a short pause between repeats.
    if (!ffmpeg({"-y", "-loglevel", "error", "-stream_loop", "-1", "-i", speech, "-af",
                 "aresample=16000,apad=pad_dur=0.8", "-t", "600", "-ac", "1", "-ar", "16000",
                 "-c:a", "pcm_s16le", master}))
        return 1;
    const double duration = platform::readWavFormat(master).durationSeconds();

    const auto levels =
        SpeechActivityDetector::energyWindows(master, SpeechActivityDetector::kWindowSeconds);
    const auto chunks = SpeechActivityDetector::speechChunks(
        levels.levels, levels.windowSeconds, duration, SpeechActivityDetector::kMergeGap,
        SpeechActivityDetector::kPadding, SpeechActivityDetector::kMinimumChunk,
        SpeechActivityDetector::kMaximumChunk);
    const auto windows = WindowedTranscription::splitAtPauses(chunks, levels);
    const int cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("audio: %.1f s, %zu speech chunk(s), %zu window(s), %d core(s)\n", duration,
                chunks.size(), windows.size(), cores);

    size_t words = 0;
    const double one = transcribe(master, chunks, levels, 1, &words);
    std::printf("1 thread:   %.1f s, real-time factor %.3f, %zu words\n", one, one / duration,
                words);
    const double all = transcribe(master, chunks, levels, cores, &words);
    std::printf("%d threads:  %.1f s, real-time factor %.3f, %zu words, speed-up %.2fx\n", cores,
                all, all / duration, words, one / all);
    std::printf("an hour of speech at this rate: %.1f min on %d threads\n", all / duration * 60.0,
                cores);
    return 0;
}
