// Real-time factor of speech transcription on a generated ten-minute talk:
// the bare engine (one PocketSphinx decoder over the whole file, no windows)
// and the windowed pass on one worker thread, side by side; then the windowed
// pass on eight threads, whether two runs that take the windows in different
// orders give the same words, and the bare engine on eight threads at once
// (each decoder an eighth of the file), which shows what this machine's cores
// give when all of them decode; last, what the recogniser's search settings
// cost and give against the engine's stock search, in cpu time and in words
// wrong against the script spoken.
//
//   transcription_bench [threads] [seconds]     (default: 8 threads, 600 s of talk)
#include "bench/bench_clock.h"
#include "bench/bench_media.h"
#include "core/process_runner.h"
#include "media/ffmpeg_runner.h"
#include "platform/pocketsphinx_recognizer.h"
#include "platform/speech_engine_audio.h"
#include "transcription/speech_activity_detector.h"
#include "transcription/windowed_transcription.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <thread>

#include <sys/resource.h>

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

// Four talks of other speakers for the search settings' comparison, each read
// by two voices.
const char* kScripts[] = {
    "The city council met on Tuesday to discuss the new budget for public transport. Several "
    "members argued that the bus network needs more money, while others wanted to repair the "
    "roads first. After a long debate they agreed to hold a public meeting next month where "
    "people can give their opinion.",
    "When you start a new business, the most important thing is to understand your customers. "
    "Talk to them, ask what problems they have, and listen carefully to the answers. Many "
    "founders build a product first and look for buyers later, which is why so many small "
    "companies fail in their first year.",
    "Scientists have found that regular exercise improves memory and helps people sleep better "
    "at night. Even a short walk of twenty minutes each day can make a difference. The study "
    "followed three thousand adults for ten years and measured their health every six months.",
    "Good morning and welcome back to the workshop. Today we look at how a small garden can "
    "feed a family through the whole summer. First, choose a sunny place and test the soil.",
};
const char* kVoices[] = {"en-us", "en-us+m3", "en-us+f2", "en-us+m7"};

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

struct Timing {
    double wall = 0.0;
    double cpu = 0.0;
    size_t words = 0;
    QStringList timedWords;  // "word@start" in time order
};

// One engine decoder with the model's acoustic model, its language model and
// `dictionary` (the whole one when empty), searching with `settings` (the
// recogniser's own unless told; none for the engine's stock search); null
// when it does not load.
struct BareDecoder {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    explicit BareDecoder(
        const QString& dictionary,
        const QList<QByteArray>& settings = platform::PocketSphinxRecognizer::searchSettings()) {
        const QString models = platform::PocketSphinxRecognizer::defaultModelDir();
        QList<QByteArray> arguments = {
            "-hmm",
            (models + "/en-us").toLocal8Bit(),
            "-lm",
            (models + "/en-us.lm.bin").toLocal8Bit(),
            "-dict",
            (dictionary.isEmpty() ? models + "/cmudict-en-us.dict" : dictionary).toLocal8Bit(),
            "-logfn",
            "/dev/null"};
        arguments += settings;
        std::vector<char*> argv;
        for (QByteArray& argument : arguments) argv.push_back(argument.data());
        err_set_logfp(nullptr);
        config = cmd_ln_parse_r(nullptr, ps_args(), int32(argv.size()), argv.data(), TRUE);
        ps = config ? ps_init(config) : nullptr;
    }
    ~BareDecoder() {
        if (ps) ps_free(ps);
        if (config) cmd_ln_free_r(config);
    }
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;
};

// Feeds `samples` to the decoder in 0.1 s blocks, closing an utterance
// wherever its voice-activity detector hears speech end (as its own
// continuous recogniser does); appends "word@start" to `timedWords`.
void decodeAsTheEngineDoes(ps_decoder_t* ps, const std::int16_t* samples, size_t count,
                           QStringList& timedWords) {
    auto collect = [&] {
        for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
            const auto word = platform::cleanPocketSphinxWord(QString::fromUtf8(ps_seg_word(seg)));
            if (!word) continue;
            int start = 0;
            int end = 0;
            ps_seg_frames(seg, &start, &end);
            timedWords << QStringLiteral("%1@%2").arg(*word).arg(start / 100.0, 0, 'f', 2);
        }
    };
    ps_start_stream(ps);
    ps_start_utt(ps);
    bool heard = false;
    for (size_t offset = 0; offset < count; offset += 1600) {
        const size_t n = std::min<size_t>(1600, count - offset);
        ps_process_raw(ps, samples + offset, n, FALSE, FALSE);
        const bool inSpeech = ps_get_in_speech(ps) != 0;
        heard = heard || inSpeech;
        if (inSpeech || !heard) continue;
        ps_end_utt(ps);
        collect();
        heard = false;
        ps_start_utt(ps);
    }
    ps_end_utt(ps);
    collect();
}

// Reads the CPU seconds charged to a run: the process's, or the thread's when
// two runs go side by side.
using CpuClock = double (*)();

// The engine on its own: one decoder loaded once, the whole file fed in.
// `dictionary` is the whole one when empty; `seconds` limits the audio;
// `loaded` is called once the decoder is built (or failed to be); `settings`
// is the search's (the recogniser's unless told).
Timing bareEngine(
    const QString& master, double* loadSeconds, const QString& dictionary = {},
    double seconds = 0.0, CpuClock cpuClock = bench::cpuSeconds,
    const std::function<void()>& loaded = {},
    const QList<QByteArray>& settings = platform::PocketSphinxRecognizer::searchSettings()) {
    std::vector<std::int16_t> samples = platform::readSpeechSamples(master);
    if (seconds > 0.0)
        samples.resize(std::min(samples.size(), size_t(seconds * platform::kSpeechSampleRate)));
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuClock();
    BareDecoder decoder(dictionary, settings);
    if (!decoder.ps) {
        std::fprintf(stderr, "the engine did not load\n");
        if (loaded) loaded();
        return timing;
    }
    *loadSeconds = timer.nsecsElapsed() / 1e9;
    if (loaded) loaded();
    decodeAsTheEngineDoes(decoder.ps, samples.data(), samples.size(), timing.timedWords);
    timing.wall = timer.nsecsElapsed() / 1e9;
    timing.cpu = cpuClock() - cpuBefore;
    timing.words = size_t(timing.timedWords.size());
    return timing;
}

// Two runs side by side, each on a thread of its own and charged its own
// thread's CPU time, so a machine whose speed drifts from minute to minute
// weighs on both alike. `first` is given the call that says its decoder is
// built: decoders are built one at a time (the library's setup is not safe on
// two threads at once), so `second` starts after it.
std::pair<Timing, Timing> sideBySide(
    const std::function<Timing(const std::function<void()>& loaded)>& first,
    const std::function<Timing()>& second) {
    Timing firstTiming;
    std::promise<void> firstLoaded;
    std::thread firstThread([&] { firstTiming = first([&] { firstLoaded.set_value(); }); });
    firstLoaded.get_future().wait();
    Timing secondTiming = second();
    firstThread.join();
    return {std::move(firstTiming), std::move(secondTiming)};
}

// The machine's own floor for `threads` at once: as many bare decoders, loaded
// one after another as the recogniser loads them, each decoding its own
// `threads`-th of the file at the same time. Words are not compared (the
// pieces are cut anywhere).
Timing bareEngineOnThreads(const QString& master, int threads) {
    const std::vector<std::int16_t> samples = platform::readSpeechSamples(master);
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = bench::cpuSeconds();
    std::vector<std::unique_ptr<BareDecoder>> decoders;
    for (int t = 0; t < threads; ++t) {
        decoders.push_back(std::make_unique<BareDecoder>(QString()));
        if (!decoders.back()->ps) {
            std::fprintf(stderr, "the engine did not load\n");
            return timing;
        }
    }
    std::vector<QStringList> words;
    words.resize(size_t(threads));
    std::vector<std::thread> running;
    const size_t share = (samples.size() + size_t(threads) - 1) / size_t(threads);
    for (int t = 0; t < threads; ++t) {
        const size_t from = std::min(samples.size(), size_t(t) * share);
        const size_t count = std::min(share, samples.size() - from);
        running.emplace_back([&, t, from, count] {
            decodeAsTheEngineDoes(decoders[size_t(t)]->ps, samples.data() + from, count,
                                  words[size_t(t)]);
        });
    }
    for (auto& thread : running) thread.join();
    timing.wall = timer.nsecsElapsed() / 1e9;
    timing.cpu = bench::cpuSeconds() - cpuBefore;
    for (const auto& list : words) timing.words += size_t(list.size());
    return timing;
}

Timing windowed(const QString& master, const std::vector<TranscriptionWindow>& windows, int threads,
                const QString& windowFolder, CpuClock cpuClock = bench::cpuSeconds) {
    TranscriptionPassContext context;
    context.project.id = QUuid::createUuid();
    context.project.duration = platform::readWavFormat(master).durationSeconds();
    context.language = TranscriptionLanguage::english;
    context.workerThreads = threads;
    context.windowFolder = windowFolder;
    WindowedTranscription pass(context);
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuClock();
    const auto segments = pass.runWindowLoop(master, windows, {}, {"", "Window"});
    timing.wall = timer.nsecsElapsed() / 1e9;
    timing.cpu = cpuClock() - cpuBefore;
    for (const auto& s : segments)
        for (const auto& w : s.wordTimings)
            timing.timedWords << QStringLiteral("%1@%2").arg(w.word).arg(w.start, 0, 'f', 2);
    timing.words = size_t(timing.timedWords.size());
    return timing;
}

// The words of `text` as the engine writes them: lower case, no punctuation.
QStringList scriptWords(const QString& text) {
    QStringList words;
    for (const QString& token : text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString word;
        for (const QChar c : token)
            if (c.isLetterOrNumber() || c == QLatin1Char('\'')) word += c;
        if (!word.isEmpty()) words << word;
    }
    return words;
}

// Words substituted, dropped or added, per word of the script.
double wordErrorRate(const QStringList& script, const QStringList& heard) {
    std::vector<int> previous(size_t(heard.size()) + 1);
    for (size_t j = 0; j < previous.size(); ++j) previous[j] = int(j);
    for (qsizetype i = 1; i <= script.size(); ++i) {
        std::vector<int> current(previous.size());
        current[0] = int(i);
        for (qsizetype j = 1; j <= heard.size(); ++j)
            current[size_t(j)] =
                std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1,
                          previous[size_t(j - 1)] + (script[i - 1] == heard[j - 1] ? 0 : 1)});
        previous.swap(current);
    }
    return script.isEmpty() ? 0.0 : double(previous.back()) / double(script.size());
}

// Words substituted, dropped or added against `script`, per word of it.
double wordErrorsOf(const Timing& run, const QStringList& script) {
    QStringList heard;
    for (const QString& timed : run.timedWords) heard << timed.section(QLatin1Char('@'), 0, 0);
    return wordErrorRate(script, heard);
}

// The engine's stock search and the recogniser's settings over one talk, side
// by side.
std::pair<Timing, Timing> compareSettings(const QString& wav) {
    double ignored = 0.0;
    return sideBySide(
        [&](const std::function<void()>& loaded) {
            return bareEngine(wav, &ignored, {}, 0.0, bench::threadCpuSeconds, loaded, {});
        },
        [&] { return bareEngine(wav, &ignored, {}, 0.0, bench::threadCpuSeconds); });
}

// Eight readings (four voices, two talks each) over a sound bed, as one file;
// the script they read goes to `script`.
bool settingsTalk(const QString& folder, const QString& bed, const QString& wav,
                  QStringList* script) {
    QStringList parts;
    script->clear();
    for (int i = 0; i < 8; ++i) {
        const QString text = QString::fromLatin1(kScripts[(i + i / 4) % 4]);
        const QString part = QDir(folder).filePath(QStringLiteral("part%1.wav").arg(i));
        if (!run("espeak-ng", {"-v", kVoices[i % 4], "-s", QString::number(150 + (i % 3) * 15),
                               "-w", part, text}))
            return false;
        parts << part;
        *script += scriptWords(text);
    }
    QStringList arguments = {"-y", "-loglevel", "error"};
    for (const QString& part : parts) arguments << "-i" << part;
    arguments << "-f"
              << "lavfi"
              << "-i" << bed << "-filter_complex";
    QString graph;
    for (int i = 0; i < parts.size(); ++i) graph += QStringLiteral("[%1]").arg(i);
    graph += QStringLiteral(
                 "concat=n=%1:v=0:a=1,aresample=16000[talk];[talk][%1]amix=inputs=2:"
                 "duration=first:weights=1 1")
                 .arg(parts.size());
    arguments << graph << "-ac"
              << "1"
              << "-ar"
              << "16000"
              << "-c:a"
              << "pcm_s16le" << wav;
    return bench::runFFmpeg(arguments);
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The model's dictionary cut to its language model's words, as the
// recogniser's decoders load it.
QString cutDictionary(const QString& folder) {
    const QString models = platform::PocketSphinxRecognizer::defaultModelDir();
    QFile whole(models + "/cmudict-en-us.dict");
    QFile cut(QDir(folder).filePath("cut.dict"));
    if (!whole.open(QIODevice::ReadOnly) || !cut.open(QIODevice::WriteOnly)) return {};
    cut.write(platform::dictionaryEntriesFor(
        whole.readAll(), platform::languageModelWords(models + "/en-us.lm.bin")));
    return cut.fileName();
}

void printRow(const char* name, const Timing& t, double duration) {
    std::printf("%-26s %8.1f %8.1f %8.3f %8.3f %7zu\n", name, t.wall, t.cpu, t.wall / duration,
                t.cpu / duration, t.words);
}

}  // namespace

int main(int argc, char** argv) {
    const QTemporaryDir& dir = bench::scratchFolder();
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    QCoreApplication app(argc, argv);
    const int manyThreads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int talkSeconds = argc > 2 ? std::max(10, std::atoi(argv[2])) : 600;
    const QString speech = dir.filePath("speech.wav");
    const QString master = dir.filePath("master.wav");
    QString text;
    for (int i = 0; i < 2; ++i) text += QString::fromLatin1(kParagraph);
    if (!run("espeak-ng", {"-v", "en-us", "-s", "150", "-w", speech, text})) return 1;
    // Ten minutes: the talk repeated, with a short pause between repeats.
    if (!bench::runFFmpeg({"-y", "-loglevel", "error", "-stream_loop", "-1", "-i", speech, "-af",
                           "aresample=16000,apad=pad_dur=0.8", "-t", QString::number(talkSeconds),
                           "-ac", "1", "-ar", "16000", "-c:a", "pcm_s16le", master}))
        return 1;
    const double duration = platform::readWavFormat(master).durationSeconds();
    // The script as spoken over the whole talk: the text once per repeat.
    QStringList spoken;
    const double repeat = platform::readWavFormat(speech).durationSeconds() + 0.8;
    for (int i = 0; repeat > 0.0 && i < int(std::ceil(duration / repeat)); ++i)
        spoken << scriptWords(text);

    const auto levels =
        SpeechActivityDetector::energyWindows(master, SpeechActivityDetector::kWindowSeconds);
    const auto chunks = SpeechActivityDetector::speechChunks(
        levels.levels, levels.windowSeconds, duration, SpeechActivityDetector::kMergeGap,
        SpeechActivityDetector::kPadding, SpeechActivityDetector::kMinimumChunk,
        SpeechActivityDetector::kMaximumChunk);
    std::vector<TranscriptionWindow> windows;
    for (const auto& chunk : WindowedTranscription::splitAtPauses(chunks, levels))
        windows.push_back({chunk.start, chunk.end, chunk.start});
    const int cores = std::max(1, QThread::idealThreadCount());
    std::vector<double> lengths;
    for (const auto& window : windows) lengths.push_back(window.end - window.start);
    std::printf("audio: %.1f s, %zu speech chunk(s), %zu window(s), %d core(s), load average %s\n",
                duration, chunks.size(), windows.size(), cores, qPrintable(loadAverage()));
    std::printf("workers taking windows when %d are asked for: %zu\n", manyThreads,
                WindowedTranscription::plannedWorkers(lengths, std::size_t(manyThreads)));
    const QString windowFolder = dir.filePath("windows");

    double load = 0.0;
    // The bare engine and the windowed pass on one thread, side by side.
    const auto [bare, one] = sideBySide(
        [&](const std::function<void()>& loaded) {
            return bareEngine(master, &load, {}, 0.0, bench::threadCpuSeconds, loaded);
        },
        [&] { return windowed(master, windows, 1, windowFolder, bench::threadCpuSeconds); });
    const Timing many = windowed(master, windows, manyThreads, windowFolder);
    // The same windows handed out in another order, on as many threads.
    auto shuffled = windows;
    std::mt19937 random(20261218);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    const Timing other = windowed(master, shuffled, manyThreads, windowFolder);
    const Timing bareMany = bareEngineOnThreads(master, manyThreads);

    std::printf("\n%-26s %8s %8s %8s %8s %7s\n", "", "wall s", "cpu s", "rtf", "cpu rtf", "words");
    printRow("bare engine, no windows *", bare, duration);
    printRow("windowed, 1 thread *", one, duration);
    const QByteArray manyName = QStringLiteral("windowed, %1 threads").arg(manyThreads).toUtf8();
    printRow(manyName.constData(), many, duration);
    const QByteArray otherName = QStringLiteral("  same, shuffled windows").toUtf8();
    printRow(otherName.constData(), other, duration);
    const QByteArray bareManyName =
        QStringLiteral("bare engine, %1 at once").arg(manyThreads).toUtf8();
    printRow(bareManyName.constData(), bareMany, duration);
    std::printf("\n* side by side, each on a thread of its own\n");
    std::printf("bare engine: model loaded in %.2f s (included above)\n", load);
    std::printf("windowed 1 thread / bare engine: %.2f of its wall time, %.2f of its cpu time\n",
                one.wall / std::max(bare.wall, 1e-9), one.cpu / std::max(bare.cpu, 1e-9));
    std::printf("aim: one thread at or under the bare engine: %.2f (%s)\n",
                one.wall / std::max(bare.wall, 1e-9), one.wall <= bare.wall ? "met" : "NOT met");
    std::printf("speed-up on %d threads: %.2fx\n", manyThreads,
                one.wall / std::max(many.wall, 1e-9));
    std::printf(
        "windowed %d threads / bare engine %d at once (the machine's own floor): %.2f of its "
        "wall time, %.2f of its cpu time\n",
        manyThreads, manyThreads, many.wall / std::max(bareMany.wall, 1e-9),
        many.cpu / std::max(bareMany.cpu, 1e-9));
    std::printf("aim: %d threads under 0.05 of real time: %.3f (%s)\n", manyThreads,
                many.wall / duration, many.wall / duration < 0.05 ? "met" : "NOT met");
    std::printf("an hour of speech at this rate: %.1f min on %d threads\n",
                many.wall / duration * 60.0, manyThreads);

    const bool same = many.timedWords == other.timedWords;
    std::printf("windows in two orders give the same words and times: %s (%zu words)\n",
                same ? "yes" : "NO", many.words);
    if (!same) {
        const qsizetype n = std::min(many.timedWords.size(), other.timedWords.size());
        qsizetype i = 0;
        while (i < n && many.timedWords[i] == other.timedWords[i]) ++i;
        std::printf("  first difference at word %lld: %s / %s\n", static_cast<long long>(i),
                    qPrintable(many.timedWords.value(i)), qPrintable(other.timedWords.value(i)));
    }
    std::printf("one thread and %d threads give the same words and times: %s\n", manyThreads,
                one.timedWords == many.timedWords ? "yes" : "NO");
    std::printf(
        "windowed pass against the script spoken: %.1f%% words wrong (the last repeat is cut "
        "short)\n",
        100.0 * wordErrorsOf(many, spoken));
    // The decoders load the dictionary cut to the language model's words:
    // the bare engine with each, over the first two minutes.
    double ignored = 0.0;
    const QString cut = cutDictionary(dir.path());
    const Timing wholeDictionary = bareEngine(master, &ignored, {}, 120.0);
    const Timing cutDictionaryRun = bareEngine(master, &ignored, cut, 120.0);
    const bool sameWithCut = !cut.isEmpty() && wholeDictionary.words > 0 &&
                             wholeDictionary.timedWords == cutDictionaryRun.timedWords;
    std::printf(
        "the cut dictionary and the whole one give the same words and times: %s "
        "(%zu words in the first %.0f s)\n",
        sameWithCut ? "yes" : "NO", wholeDictionary.words, std::min(120.0, duration));
    // What the recogniser's search settings cost and give against the engine's
    // stock search, on voices over noise and over music.
    const struct {
        const char* name;
        const char* bed;
    } beds[] = {
        {"over noise", "anoisesrc=color=pink:amplitude=0.02:sample_rate=16000:seed=20261219"},
        {"over music", "sine=frequency=220:sample_rate=16000,volume=0.05,tremolo=f=2:d=0.6"},
    };
    std::printf("\nsearch settings (%s) against the stock search, side by side:\n",
                qPrintable(QString::fromLatin1(
                    platform::PocketSphinxRecognizer::searchSettings().join(' '))));
    std::printf("%-14s %10s %10s %9s %13s %12s\n", "", "stock cpu", "ours cpu", "ours/stock",
                "stock errors", "our errors");
    bool noWorse = true;
    double stockCpu = 0.0;
    double ourCpu = 0.0;
    for (const auto& bed : beds) {
        QStringList script;
        const QString wav = dir.filePath(QStringLiteral("settings.wav"));
        if (!settingsTalk(dir.path(), QString::fromLatin1(bed.bed), wav, &script)) return 1;
        const auto [stock, ours] = compareSettings(wav);
        const double stockErrors = wordErrorsOf(stock, script);
        const double ourErrors = wordErrorsOf(ours, script);
        std::printf("%-14s %9.1fs %9.1fs %10.2f %12.1f%% %11.1f%%\n", bed.name, stock.cpu, ours.cpu,
                    ours.cpu / std::max(stock.cpu, 1e-9), stockErrors * 100.0, ourErrors * 100.0);
        // A point of word error either way is within what one word more or less gives.
        noWorse = noWorse && ourErrors <= stockErrors + 0.01;
        stockCpu += stock.cpu;
        ourCpu += ours.cpu;
    }
    std::printf("our settings: %.2f of the stock search's cpu time, word errors %s\n",
                ourCpu / std::max(stockCpu, 1e-9), noWorse ? "no more than its" : "MORE than its");

    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("peak memory: %.0f MB\n", double(self.ru_maxrss) / 1024.0);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return same ? 0 : 1;
}
