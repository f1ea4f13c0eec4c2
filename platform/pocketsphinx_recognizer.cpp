#include "platform/pocketsphinx_recognizer.h"

#include "core/app_paths.h"
#include "platform/process_memory.h"
#include "platform/speech_engine_audio.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/ngram_model.h>

#include <algorithm>
#include <mutex>

Q_LOGGING_CATEGORY(lcPocketSphinx, "vantorel.speech.pocketsphinx")

namespace vantorel::platform {

namespace {

constexpr double kFramesPerSecond = 100.0;  // the decoder's default -frate
constexpr std::size_t kFeedSamples = 1600;  // 0.1 s per call keeps cancellation quick
constexpr double kOpeningSeconds = 10.0;    // what the cepstral mean starts from

void silenceDecoderLogging() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

}  // namespace

struct PocketSphinxRecognizer::Decoder {
    ps_decoder_t* ps = nullptr;
    cmd_ln_t* config = nullptr;
    // The running cepstral mean as loading left it. The decoder adapts it to
    // the voice and the room as it listens and carries it into the next file;
    // putting it back before each file makes a kept decoder decode the file
    // as a freshly loaded one does.
    std::vector<mfcc_t> initialMean;
    std::vector<mfcc_t> initialSum;
    int32 initialFrames = 0;

    ~Decoder() {
        if (opening) fe_free(opening);
        if (ps) ps_free(ps);
        if (config) cmd_ln_free_r(config);
    }

    cmn_t* cepstralMean() const {
        feat_t* features = ps_get_feat(ps);
        return features ? features->cmn_struct : nullptr;
    }

    void rememberInitialAdaptation() {
        const cmn_t* cmn = cepstralMean();
        if (!cmn) return;
        initialMean.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
        initialSum.assign(cmn->sum, cmn->sum + cmn->veclen);
        initialFrames = cmn->nframe;
    }

    void resetAdaptation() {
        cmn_t* cmn = cepstralMean();
        if (!cmn || initialMean.size() != std::size_t(cmn->veclen)) return;
        std::copy(initialMean.begin(), initialMean.end(), cmn->cmn_mean);
        std::copy(initialSum.begin(), initialSum.end(), cmn->sum);
        cmn->nframe = initialFrames;
    }

    // A front end of the decoder's own settings, for the opening's cepstra.
    fe_t* opening = nullptr;

    // Starts the running cepstral mean from the file's own opening: the
    // mean of its first kOpeningSeconds of cepstra. From the model's mean the
    // decoder misheard the first words of every file until it had adapted,
    // which cost most where windows are short. Leaves the model's mean when
    // the opening has under half a second of frames.
    void startAdaptationFrom(const std::vector<std::int16_t>& samples) {
        resetAdaptation();
        cmn_t* cmn = cepstralMean();
        if (!cmn) return;
        if (!opening) opening = fe_init_auto_r(config);
        if (!opening || fe_get_output_size(opening) != cmn->veclen) return;
        const std::size_t veclen = std::size_t(cmn->veclen);
        constexpr int32 kBlockFrames = 256;
        std::vector<mfcc_t> block(std::size_t(kBlockFrames) * veclen);
        std::vector<mfcc_t*> rows(kBlockFrames);
        for (int32 i = 0; i < kBlockFrames; ++i) rows[i] = block.data() + std::size_t(i) * veclen;
        std::vector<double> sum(veclen, 0.0);
        long frames = 0;
        auto add = [&](int32 count) {
            for (int32 f = 0; f < count; ++f)
                for (std::size_t j = 0; j < veclen; ++j) sum[j] += rows[f][j];
            frames += count;
        };
        fe_start_stream(opening);
        if (fe_start_utt(opening) < 0) return;
        const int16* next = samples.data();
        size_t left = std::min(samples.size(), std::size_t(kOpeningSeconds * kSpeechSampleRate));
        // A call may take samples without giving a frame (less than a
        // frame's worth, or sound the front end's own silence check drops):
        // only a call that takes nothing ends the read early.
        while (left > 0) {
            const size_t before = left;
            int32 count = kBlockFrames;
            if (fe_process_frames(opening, &next, &left, rows.data(), &count, nullptr) < 0) return;
            add(count);
            if (count == 0 && left == before) break;
        }
        int32 count = 0;
        fe_end_utt(opening, rows[0], &count);
        add(count);
        if (frames < long(kFramesPerSecond / 2.0)) return;
        std::vector<mfcc_t> mean(veclen);
        for (std::size_t j = 0; j < veclen; ++j) mean[j] = mfcc_t(sum[j] / double(frames));
        cmn_live_set(cmn, mean.data());
    }
};

class PocketSphinxRecognizer::Hold : public SpeechModuleHold {
public:
    explicit Hold(PocketSphinxRecognizer& recognizer) : recognizer_(recognizer) {}
    ~Hold() override { recognizer_.releaseHold(); }

private:
    PocketSphinxRecognizer& recognizer_;
};

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelDir, Dictionary dictionary,
                                               QList<QByteArray> search)
    : modelDir_(std::move(modelDir)), dictionary_(dictionary), search_(std::move(search)) {}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

QString PocketSphinxRecognizer::defaultModelDir() {
    return QStringLiteral(POCKETSPHINX_MODEL_DIR "/en-us");
}

bool PocketSphinxRecognizer::isInstalled() const {
    return QFileInfo(modelDir_ + "/en-us").isDir() &&
           QFileInfo(modelDir_ + "/en-us.lm.bin").isFile() &&
           QFileInfo(modelDir_ + "/cmudict-en-us.dict").isFile();
}

std::vector<SpeechLocale> PocketSphinxRecognizer::supportedLocales() const {
    if (!isInstalled()) return {};
    return {SpeechLocale(QStringLiteral("en-US"))};
}

std::unique_ptr<SpeechAssetInstallation> PocketSphinxRecognizer::assetInstallationRequest(
    const SpeechLocale&) {
    // The model comes with the system package; there is nothing to fetch.
    return nullptr;
}

std::unique_ptr<SpeechModuleHold> PocketSphinxRecognizer::keepLoaded() {
    std::lock_guard lock(poolMutex_);
    ++holds_;
    return std::make_unique<Hold>(*this);
}

void PocketSphinxRecognizer::releaseHold() {
    std::vector<std::unique_ptr<Decoder>> idle;
    {
        std::lock_guard lock(poolMutex_);
        if (--holds_ > 0) return;
        idle.swap(pool_);
        loaded_ -= int(idle.size());
    }
    // Freed outside the lock: a decoder takes a while to tear down. Its
    // hundred-odd MB go back to the system, or the application would keep
    // the job's peak after it.
    if (idle.empty()) return;
    idle.clear();
    returnFreedMemory();
}

int PocketSphinxRecognizer::loadedDecoders() const {
    std::lock_guard lock(poolMutex_);
    return loaded_;
}

std::unique_ptr<PocketSphinxRecognizer::Decoder> PocketSphinxRecognizer::borrowDecoder() {
    {
        std::lock_guard lock(poolMutex_);
        if (!pool_.empty()) {
            auto decoder = std::move(pool_.back());
            pool_.pop_back();
            return decoder;
        }
    }
    if (!isInstalled())
        throw SpeechEngineError(QStringLiteral(
            "The English speech model is not installed (package pocketsphinx-en-us)."));
    silenceDecoderLogging();
    const QByteArray hmm = (modelDir_ + "/en-us").toLocal8Bit();
    const QByteArray lm = (modelDir_ + "/en-us.lm.bin").toLocal8Bit();
    const QByteArray dict = dictionaryPath();
    auto decoder = std::make_unique<Decoder>();
    // The library's log is switched off once for the process, never given a
    // file per decoder: naming one ("-logfn") makes every decoder's set-up
    // swap and close the process-wide log file, which other threads may be
    // writing to. With that gone a decoder's set-up touches only its own
    // configuration and models (and sets the library's debug level to the
    // same value each time), so the workers of a job load theirs side by
    // side (about half a second each) instead of one after another.
    QList<QByteArray> arguments = {"-hmm", hmm, "-lm", lm, "-dict", dict};
    arguments += search_;
    std::vector<char*> argv;
    for (QByteArray& argument : arguments) argv.push_back(argument.data());
    decoder->config = cmd_ln_parse_r(nullptr, ps_args(), int32(argv.size()), argv.data(), TRUE);
    if (!decoder->config)
        throw SpeechEngineError(QStringLiteral("Could not configure the speech decoder."));
    decoder->ps = ps_init(decoder->config);
    if (!decoder->ps)
        throw SpeechEngineError(QStringLiteral("Could not load the English speech model."));
    decoder->rememberInitialAdaptation();
    std::lock_guard lock(poolMutex_);
    ++loaded_;
    return decoder;
}

QList<QByteArray> PocketSphinxRecognizer::searchSettings() {
    // The stock search keeps up to 30,000 HMMs alive a frame and tries
    // successors over 25 frames of the first pass's lattice; on speech over
    // music, noise or a room's echo most of that work ends in words the best
    // path never takes. These narrower limits decode in a half to three
    // quarters of the time with as few wrong words (transcription_bench
    // prints both against the script it speaks).
    return {"-maxhmmpf", "5000", "-fwdflatsfwin", "15", "-fwdflatefwid", "6"};
}

QByteArray PocketSphinxRecognizer::dictionaryPath() {
    std::call_once(dictionaryOnce_, [this] {
        const QString whole = modelDir_ + "/cmudict-en-us.dict";
        dictionaryPath_ = whole.toLocal8Bit();
        if (dictionary_ == Dictionary::whole) return;
        try {
            QFile source(whole);
            if (!source.open(QIODevice::ReadOnly)) throw SpeechEngineError(source.errorString());
            const QByteArray cut = dictionaryEntriesFor(
                source.readAll(), languageModelWords(modelDir_ + "/en-us.lm.bin"));
            auto file = std::make_unique<QTemporaryFile>(
                core::AppPaths::scratchPath(QStringLiteral("speech-dictionary-XXXXXX.dict")));
            if (!file->open() || file->write(cut) != cut.size() || !file->flush())
                throw SpeechEngineError(file->errorString());
            file->close();
            dictionaryPath_ = file->fileName().toLocal8Bit();
            dictionaryFile_ = std::move(file);
        } catch (const std::exception& e) {
            // The whole dictionary gives the same words, only in more memory.
            qCWarning(lcPocketSphinx).noquote()
                << "[PocketSphinx] dictionary not cut to the language model's words:" << e.what();
        }
    });
    return dictionaryPath_;
}

void PocketSphinxRecognizer::returnDecoder(std::unique_ptr<Decoder> decoder, bool reusable) {
    {
        std::lock_guard lock(poolMutex_);
        if (reusable && holds_ > 0) {
            pool_.push_back(std::move(decoder));
            return;
        }
        --loaded_;
    }
    decoder.reset();
    returnFreedMemory();
}

void PocketSphinxRecognizer::analyze(const QString& audioPath, const SpeechLocale&,
                                     const std::function<void(const SpeechResult&)>& onResult,
                                     const core::CancellationToken& token,
                                     const core::ProgressCallback& onAudioProgress) {
    token.throwIfCancelled();
    const std::vector<std::int16_t> samples = readSpeechSamples(audioPath);
    analyzeSamples(samples, onResult, token, onAudioProgress);
}

namespace {

// Collects the words of the utterance just ended. Decoder frames count from the
// start of the stream (silence the voice-activity detector skipped included),
// so they map straight onto the file's time line.
SpeechResult utteranceResult(ps_decoder_t* ps, double utteranceStart, double utteranceEnd) {
    SpeechResult result;
    result.start = utteranceStart;
    result.end = utteranceEnd;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        const auto word = cleanPocketSphinxWord(QString::fromUtf8(ps_seg_word(seg)));
        if (!word) continue;
        int startFrame = 0;
        int endFrame = 0;
        ps_seg_frames(seg, &startFrame, &endFrame);
        // Words are separated by untimed space runs, so the result's text reads
        // naturally and every timed run is exactly one word.
        if (!result.runs.empty()) result.runs.push_back(SpeechTextRun{QStringLiteral(" "), {}, {}});
        SpeechTextRun run;
        run.text = *word;
        run.start = startFrame / kFramesPerSecond;
        // The end frame is inclusive.
        run.end = (endFrame + 1) / kFramesPerSecond;
        result.runs.push_back(std::move(run));
    }
    if (!result.runs.empty()) {
        result.start = std::min(result.start, *result.runs.front().start);
        result.end = std::max(result.end, *result.runs.back().end);
    }
    return result;
}

}  // namespace

void PocketSphinxRecognizer::analyzeSamples(
    const std::vector<std::int16_t>& samples,
    const std::function<void(const SpeechResult&)>& onResult, const core::CancellationToken& token,
    const core::ProgressCallback& onAudioProgress) {
    auto decoder = borrowDecoder();
    ps_decoder_t* ps = decoder->ps;
    decoder->startAdaptationFrom(samples);
    bool inUtterance = false;
    auto finish = [&] {
        if (inUtterance) ps_end_utt(ps);
        inUtterance = false;
    };

    try {
        std::size_t utteranceStart = 0;
        bool heardSpeech = false;
        // A new stream resets the frame count and the noise estimate.
        if (ps_start_stream(ps) < 0 || ps_start_utt(ps) < 0)
            throw SpeechEngineError(QStringLiteral("The speech decoder could not start."));
        inUtterance = true;
        for (std::size_t offset = 0; offset < samples.size(); offset += kFeedSamples) {
            token.throwIfCancelled();
            const std::size_t n = std::min(kFeedSamples, samples.size() - offset);
            if (ps_process_raw(ps, samples.data() + offset, n, FALSE, FALSE) < 0)
                throw SpeechEngineError(QStringLiteral("The speech decoder failed."));
            if (onAudioProgress && (offset / kFeedSamples) % 10 == 9)
                core::reportFraction(onAudioProgress, double(offset + n) / double(samples.size()));
            const bool inSpeech = ps_get_in_speech(ps) != 0;
            if (inSpeech) heardSpeech = true;
            if (inSpeech || !heardSpeech) continue;
            // Speech just ended: close the utterance and start the next one.
            ps_end_utt(ps);
            inUtterance = false;
            const std::size_t end = offset + n;
            SpeechResult result = utteranceResult(ps, utteranceStart / double(kSpeechSampleRate),
                                                  end / double(kSpeechSampleRate));
            if (!result.runs.empty()) onResult(result);
            utteranceStart = end;
            heardSpeech = false;
            if (ps_start_utt(ps) < 0)
                throw SpeechEngineError(QStringLiteral("The speech decoder could not start."));
            inUtterance = true;
        }
        ps_end_utt(ps);
        inUtterance = false;
        SpeechResult last = utteranceResult(ps, utteranceStart / double(kSpeechSampleRate),
                                            samples.size() / double(kSpeechSampleRate));
        if (!last.runs.empty()) onResult(last);
    } catch (const core::CancelledError&) {
        finish();
        returnDecoder(std::move(decoder));
        throw;
    } catch (...) {
        // A decoder that failed is not trusted with another file.
        finish();
        returnDecoder(std::move(decoder), false);
        throw;
    }
    returnDecoder(std::move(decoder));
}

std::optional<QString> cleanPocketSphinxWord(const QString& word) {
    QString text = word.trimmed();
    static const QRegularExpression variant(QStringLiteral("\\(\\d+\\)$"));
    text.remove(variant);
    if (text.isEmpty()) return std::nullopt;
    if (text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'))) return std::nullopt;
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) return std::nullopt;
    if (text.startsWith(QStringLiteral("++")) && text.endsWith(QStringLiteral("++")))
        return std::nullopt;
    return text;
}

QSet<QByteArray> languageModelWords(const QString& path) {
    silenceDecoderLogging();
    const QByteArray file = path.toLocal8Bit();
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, nullptr);
    logmath_t* logmath = logmath_init(1.0001, 0, 0);
    ngram_model_t* model = config && logmath
                               ? ngram_model_read(config, file.constData(), NGRAM_AUTO, logmath)
                               : nullptr;
    QSet<QByteArray> words;
    if (model) {
        const std::uint32_t unigrams = ngram_model_get_counts(model)[0];
        words.reserve(qsizetype(unigrams));
        for (std::uint32_t i = 0; i < unigrams; ++i) {
            if (const char* word = ngram_word(model, int32(i))) words.insert(QByteArray(word));
        }
        ngram_model_free(model);
    }
    if (logmath) logmath_free(logmath);
    if (config) cmd_ln_free_r(config);
    if (!model)
        throw SpeechEngineError(
            QStringLiteral("The language model %1 could not be read.").arg(path));
    return words;
}

QByteArray dictionaryEntriesFor(const QByteArray& dictionary, const QSet<QByteArray>& words) {
    QByteArray out;
    out.reserve(dictionary.size());
    qsizetype start = 0;
    while (start < dictionary.size()) {
        qsizetype end = dictionary.indexOf('\n', start);
        if (end < 0) end = dictionary.size();
        const QByteArrayView line(dictionary.constData() + start, end - start);
        qsizetype wordEnd = 0;
        while (wordEnd < line.size() && line[wordEnd] != ' ' && line[wordEnd] != '\t') ++wordEnd;
        QByteArrayView word = line.first(wordEnd);
        // "read(2)" is a second pronunciation of "read".
        if (word.endsWith(')')) {
            const qsizetype open = word.lastIndexOf('(');
            if (open > 0) word = word.first(open);
        }
        if (!word.isEmpty() && words.contains(word.toByteArray())) {
            out.append(line);
            out.append('\n');
        }
        start = end + 1;
    }
    return out;
}

}  // namespace vantorel::platform
