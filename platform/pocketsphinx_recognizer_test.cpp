/*
 * Runs the PocketSphinx recogniser on synthesised speech and checks its helpers for decoder words,
 * dictionary lines and WAV samples. A typical test writes a WAV into a temporary directory, passes
 * it to decode(), which collects the results of one analyze call, and flattens them with
 * Decoded::words() or timedWords(). Transcripts are judged loosely against the spoken script, by
 * content words or by words heard in order, but exactly where two recognisers or two runs must
 * agree. The decoding tests need the installed English model, and some also run FFmpeg to alter
 * the sound.
 */
#include "platform/pocketsphinx_recognizer.h"
#include "platform/process_memory.h"
#include "platform/speech_engine.h"
#include "platform/speech_engine_audio.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <thread>

using namespace vantorel;
using namespace vantorel::platform;

namespace {

// countContentWords looks for words of this sentence, so a change here must be matched in its list
// and in the thresholds of the tests that use it.
const QString kText = QStringLiteral(
    "The weather today is sunny and warm. Many people walk in the park with their dogs.");

struct Decoded {
    std::vector<SpeechResult> results;
    QStringList words() const {
        QStringList out;
        // A run without a start time is the space between two words, so skipping those leaves one
        // entry per word. Lower case matches what countContentWords and scriptWordsHeard compare
        // with.
        for (const auto& r : results)
            for (const auto& run : r.runs)
                if (run.start) out << run.text.toLower();
        return out;
    }
};

// Counts which of the six listed words occur, not how often: a word heard twice still adds 1, so
// the result lies between 0 and 6. The match is exact, so "dog" does not count for "dogs".
int countContentWords(const QStringList& words) {
    int recognised = 0;
    for (const char* w : {"weather", "today", "sunny", "people", "park", "dogs"})
        recognised += words.contains(QString::fromLatin1(w));
    return recognised;
}

// The words of `script` heard in the script's order (their longest common
// run with the decoded words).
qsizetype scriptWordsHeard(const QString& script, const QStringList& heard) {
    QStringList said;
    for (const QString& token : script.toLower().split(' ', Qt::SkipEmptyParts)) {
        QString word = token;
        // Brings the script to the form of the decoded words: "warm." becomes "warm", while the
        // apostrophe in "don't" stays. A token with no letters or apostrophes ends up empty and is
        // dropped.
        word.remove(QRegularExpression(QStringLiteral("[^a-z']")));
        if (!word.isEmpty()) said << word;
    }
    // Longest common subsequence, kept as two rows. Entry j is the best length for the script
    // words handled so far against the first j heard words. Entry 0 stays 0, so j - 1 is a valid
    // index and an empty `heard` gives 0. For the script "a b c" and heard "a x c" the rows end in
    // 1, 1 and 2.
    std::vector<qsizetype> previous(size_t(heard.size()) + 1, 0);
    for (const QString& word : said) {
        std::vector<qsizetype> current(previous.size(), 0);
        // A match extends the best length from before both words; otherwise the better of leaving
        // out the script word or the heard word is carried on. Extra or misheard words therefore
        // cost nothing by themselves.
        for (qsizetype j = 1; j <= heard.size(); ++j)
            current[size_t(j)] = word == heard[j - 1]
                                     ? previous[size_t(j - 1)] + 1
                                     : std::max(previous[size_t(j)], current[size_t(j - 1)]);
        previous.swap(current);
    }
    // The swap at the end of each round put the newest row into `previous`, so its last entry
    // covers the whole script and everything heard.
    return previous.back();
}

// analyze calls back on the calling thread and returns when the file is done, so the local
// `decoded` needs no lock even when several threads call this. An exception from analyze passes
// through, which the EXPECT_THROW tests rely on.
Decoded decode(PocketSphinxRecognizer& recognizer, const QString& path,
               const core::CancellationToken& token = core::CancellationToken::none()) {
    Decoded decoded;
    recognizer.analyze(
        path, SpeechLocale("en-US"), [&](const SpeechResult& r) { decoded.results.push_back(r); },
        token);
    return decoded;
}

}  // namespace

TEST(PocketSphinxWordTest, CleansDecoderTokens) {
    struct Case {
        QString in;
        std::optional<QString> out;
    };
    // The variant suffix is removed before the emptiness check, so "(2)" alone becomes empty and
    // gives none. The suffix may have several digits, as "the(10)" shows.
    const std::vector<Case> cases = {
        {"hello", QString("hello")}, {"read(2)", QString("read")}, {"the(10)", QString("the")},
        {"<s>", std::nullopt},       {"</s>", std::nullopt},       {"<sil>", std::nullopt},
        {"[NOISE]", std::nullopt},   {"++BREATH++", std::nullopt}, {"<noise>", std::nullopt},
        {"", std::nullopt},          {"don't", QString("don't")},  {"(2)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanPocketSphinxWord(c.in), c.out) << c.in.toStdString();
}

TEST(SpeechLocaleTest, ReadsLanguageAndRegion) {
    struct Case {
        QString id, code, region;
    };
    // The region is found behind a script subtag ("zh-Hant-TW" gives "TW") and may be numeric
    // ("419"). A missing part comes out as an empty string, not as a guess from the language.
    const std::vector<Case> cases = {{"en-US", "en", "US"},      {"en_GB", "en", "GB"},
                                     {"zh-Hant-TW", "zh", "TW"}, {"fr", "fr", ""},
                                     {"es-419", "es", "419"},    {"", "", ""},
                                     {"yue-CN", "yue", "CN"}};
    for (const auto& c : cases) {
        SpeechLocale locale(c.id);
        EXPECT_EQ(locale.languageCode(), c.code) << c.id.toStdString();
        EXPECT_EQ(locale.region(), c.region) << c.id.toStdString();
    }
    EXPECT_EQ(SpeechLocale("en_US"), SpeechLocale("en-US"));
}

TEST(SpeechEngineTest, BuiltInEngineServesUsEnglishOnlyAndNoDictation) {
    auto& engine = SpeechEngine::shared();
    const auto locales = engine.module(SpeechModuleKind::speechTranscriber).supportedLocales();
    ASSERT_EQ(locales.size(), 1u);
    EXPECT_EQ(locales.front().bcp47(), "en-US");
    EXPECT_TRUE(engine.module(SpeechModuleKind::dictationTranscriber).supportedLocales().empty());
    auto& transcriber = engine.module(SpeechModuleKind::speechTranscriber);
    // A bare language finds the US locale and letter case does not matter, but another region of
    // the same language finds nothing.
    EXPECT_EQ(transcriber.supportedLocale(SpeechLocale("en"))->bcp47(), "en-US");
    EXPECT_EQ(transcriber.supportedLocale(SpeechLocale("en-us"))->bcp47(), "en-US");
    EXPECT_FALSE(transcriber.supportedLocale(SpeechLocale("en-GB")).has_value());
    EXPECT_FALSE(transcriber.supportedLocale(SpeechLocale("fr-FR")).has_value());
    EXPECT_EQ(transcriber.assetInstallationRequest(SpeechLocale("en-US")), nullptr);
}

TEST(PocketSphinxRecognizerTest, RecognisesWordsWithOrderedTimingsInsideTheAudio) {
    QTemporaryDir dir;
    const QString wav =
        vantorel::testing::makeSpeechMaster(dir.filePath("speech.wav"), kText, 2.0, 1.0);
    ASSERT_FALSE(wav.isEmpty());
    const double duration = readWavFormat(wav).durationSeconds();

    PocketSphinxRecognizer recognizer;
    const Decoded decoded = decode(recognizer, wav);
    ASSERT_FALSE(decoded.results.empty());

    // Carried over from one result to the next, so the order of the words is checked across
    // utterances as well as inside them.
    double previousEnd = 0.0;
    for (const auto& result : decoded.results) {
        // simplified() trims the ends and collapses repeated spaces, so equality means the space
        // runs stand between words and nowhere else.
        EXPECT_EQ(result.text(), result.text().simplified());
        for (const auto& run : result.runs) {
            if (!run.start) {
                EXPECT_EQ(run.text, " ");
                continue;
            }
            ASSERT_TRUE(run.end);
            // Neighbouring words may touch: an inclusive end frame 49 gives 0.50 s, and a word
            // starting at frame 50 starts at 0.50 s too. The small tolerance takes up
            // floating-point rounding.
            EXPECT_GE(*run.start, previousEnd - 1e-9);
            EXPECT_GT(*run.end, *run.start);
            // An end time is one frame past the word's last frame, so it may fall slightly beyond
            // the last sample. The allowance is two frames of 10 ms.
            EXPECT_LE(*run.end, duration + 0.02);
            previousEnd = *run.end;
            EXPECT_EQ(run.text, run.text.trimmed());
            EXPECT_FALSE(run.text.isEmpty());
            // Markers such as "<sil>" and suffixes such as "(2)" must have been taken out by
            // cleanPocketSphinxWord before a run is built.
            EXPECT_FALSE(run.text.contains('<') || run.text.contains('('));
        }
    }
    // Nothing was said during the two seconds of leading silence.
    EXPECT_GE(*decoded.results.front().runs.front().start, 1.5);

    const QStringList words = decoded.words();
    // Half of the six content words is enough, so the test does not depend on an exact transcript.
    EXPECT_GE(countContentWords(words), 3) << words.join(' ').toStdString();
}

TEST(PocketSphinxRecognizerTest, ItsSearchHearsAsMuchOfATalkOverNoiseAsTheStockSearch) {
    // The decoders prune their search harder than the engine's stock
    // settings, for speed; on a voice over steady noise that may change a word
    // here and there (over many voices it loses none), never a part of the talk.
    QTemporaryDir dir;
    const QString& script = vantorel::testing::gardenTalkText();
    const QString speech =
        vantorel::testing::makeSpeechMaster(dir.filePath("speech.wav"), script, 0.5, 0.5);
    ASSERT_FALSE(speech.isEmpty());
    const QString noisy = dir.filePath("noisy.wav");
    // The noise source has no end of its own, so duration=first stops the mix where the speech
    // ends. The fixed seed makes the noise the same on each run, and the output is already 16 kHz
    // mono 16-bit.
    ASSERT_TRUE(vantorel::testing::runFFmpeg(
        {"-y", "-hide_banner", "-loglevel", "error", "-i", speech, "-f", "lavfi", "-i",
         "anoisesrc=color=pink:amplitude=0.02:sample_rate=16000:seed=7", "-filter_complex",
         "[0][1]amix=inputs=2:duration=first:weights=1 1", "-ac", "1", "-ar", "16000", "-c:a",
         "pcm_s16le", noisy}));

    PocketSphinxRecognizer ours;
    // The empty list replaces searchSettings(), so these decoders get the model's files as
    // arguments and otherwise the engine's defaults. The dictionary is cut as in `ours`, which
    // leaves the search limits as the one difference.
    PocketSphinxRecognizer stock(PocketSphinxRecognizer::defaultModelDir(),
                                 PocketSphinxRecognizer::Dictionary::languageModelWords, {});
    Decoded stockDecoded;
    // The two recognisers share no pool, so they can decode side by side. `stockDecoded` is
    // written by the thread and read after the join.
    std::thread stockThread([&] { stockDecoded = decode(stock, noisy); });
    const Decoded oursDecoded = decode(ours, noisy);
    stockThread.join();
    const qsizetype heardByOurs = scriptWordsHeard(script, oursDecoded.words());
    const qsizetype heardByStock = scriptWordsHeard(script, stockDecoded.words());
    // Compares how much of the script each one heard, not the two transcripts, so different
    // mishearings are allowed. If the stock search hears 100 words in order, ours must hear at
    // least 95.
    EXPECT_GE(double(heardByOurs), 0.95 * double(heardByStock))
        << oursDecoded.words().join(' ').toStdString() << "\n"
        << stockDecoded.words().join(' ').toStdString();
    // If both heard nothing, the ratio above would hold as 0 >= 0; this rules that out.
    EXPECT_GT(heardByStock, 0);
}

TEST(PocketSphinxRecognizerTest, SilenceGivesNoResult) {
    QTemporaryDir dir;
    const QString wav = vantorel::testing::makeToneWav(dir.filePath("silence.wav"), 3.0);
    ASSERT_FALSE(wav.isEmpty());
    PocketSphinxRecognizer recognizer;
    // analyzeSamples passes on an utterance only when it has runs, so sound decoded to nothing but
    // silence or filler markers makes no callback at all, rather than one with an empty result.
    EXPECT_TRUE(decode(recognizer, wav).results.empty());
}

TEST(PocketSphinxRecognizerTest, ReadsOtherPcmFormatsByConverting) {
    QTemporaryDir dir;
    // espeak's own output is 22.05 kHz.
    const QString wav = vantorel::testing::makeSpeech(dir.filePath("speech22k.wav"), kText);
    ASSERT_FALSE(wav.isEmpty());
    PocketSphinxRecognizer recognizer;
    // analyze reads the file through readSpeechSamples, which brings it to the decoder's 16 kHz
    // first. Feeding the 22.05 kHz samples unconverted would stretch the speech and shift its
    // timings.
    const QStringList words = decode(recognizer, wav).words();
    EXPECT_GE(countContentWords(words), 3) << words.join(' ').toStdString();
}

TEST(PocketSphinxRecognizerTest, RefusesFilesThatAreNotWav) {
    QTemporaryDir dir;
    const QString path = dir.filePath("not.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not audio at all");
    // Closing writes out QFile's buffer; until then the text might not be in the file that the
    // recogniser opens.
    file.close();
    PocketSphinxRecognizer recognizer;
    // Both errors come from reading the samples, which analyze does before it borrows a decoder,
    // so no model is loaded here.
    EXPECT_THROW(decode(recognizer, path), SpeechAudioError);
    EXPECT_THROW(decode(recognizer, dir.filePath("missing.wav")), SpeechAudioError);
}

TEST(PocketSphinxRecognizerTest, CancelledTokenStopsDecoding) {
    QTemporaryDir dir;
    const QString wav = vantorel::testing::makeSpeechMaster(dir.filePath("speech.wav"), kText);
    ASSERT_FALSE(wav.isEmpty());
    PocketSphinxRecognizer recognizer;
    core::CancellationToken token;
    // Cancelled before the call, so analyze throws at its first check, before it reads the audio
    // or loads a decoder. The check between blocks of samples is not reached.
    token.cancel();
    EXPECT_THROW(decode(recognizer, wav, token), core::CancelledError);
}

// No hold is taken, so the pool stays empty and each of the four calls loads a decoder of its own.
// They still share the recogniser's cut dictionary file, which is made once by whichever thread
// gets there first.
TEST(PocketSphinxRecognizerTest, DecodesOnSeveralThreadsAtOnce) {
    QTemporaryDir dir;
    const QString wav =
        vantorel::testing::makeSpeechMaster(dir.filePath("speech.wav"), kText, 0.5, 0.5);
    ASSERT_FALSE(wav.isEmpty());
    PocketSphinxRecognizer recognizer;
    // One slot per thread, sized before the threads start: no slot is shared and neither vector
    // reallocates, so no lock is needed.
    std::vector<QStringList> outputs(4);
    std::vector<QString> errors(outputs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        threads.emplace_back([&recognizer, &wav, &outputs, &errors, i] {
            // An exception that leaves a thread's function ends the whole process, so its text is
            // stored and reported after the join.
            try {
                outputs[i] = decode(recognizer, wav).words();
            } catch (const std::exception& e) {
                errors[i] = QString::fromUtf8(e.what());
            }
        });
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_TRUE(errors[i].isEmpty()) << errors[i].toStdString();
        EXPECT_GE(countContentWords(outputs[i]), 3) << outputs[i].join(' ').toStdString();
    }
}

// Timed words, so a change of timing shows as well as a change of word.
QStringList timedWords(const Decoded& decoded) {
    QStringList out;
    for (const auto& r : decoded.results)
        for (const auto& run : r.runs)
            if (run.start)
                out << QStringLiteral("%1@%2-%3")
                           .arg(run.text)
                           .arg(*run.start, 0, 'f', 2)
                           .arg(*run.end, 0, 'f', 2);
    return out;
}

// A recogniser kept loaded for a job of many files decodes each file as a
// freshly loaded one would, whatever it heard before: what it adapted to in
// the last file (a louder, brighter voice here) never reaches the next.
TEST(PocketSphinxRecognizerTest, KeptLoadedDecodesEachFileAsAFreshlyLoadedOne) {
    QTemporaryDir dir;
    const QString plain = vantorel::testing::makeSpeechMaster(dir.filePath("plain.wav"), kText);
    const QString other = vantorel::testing::makeSpeechMaster(
        dir.filePath("other_raw.wav"),
        QStringLiteral("Water the tomatoes early in the morning and cover the soil with straw."));
    ASSERT_FALSE(plain.isEmpty() || other.isEmpty());
    const QString bright = dir.filePath("bright.wav");
    // Cutting the low frequencies and raising the level fourfold moves the cepstral mean well away
    // from that of the plain file, so anything carried over between the two would be likely to
    // show.
    ASSERT_TRUE(vantorel::testing::runFFmpeg({"-y", "-v", "error", "-i", other, "-af",
                                              "highpass=f=700,volume=4", "-ar", "16000", "-ac", "1",
                                              "-c:a", "pcm_s16le", bright}));

    QStringList freshPlain;
    QStringList freshBright;
    {
        // The reference for each file comes from a recogniser that has decoded nothing else.
        PocketSphinxRecognizer fresh;
        freshPlain = timedWords(decode(fresh, plain));
    }
    {
        PocketSphinxRecognizer fresh;
        freshBright = timedWords(decode(fresh, bright));
    }
    // Empty references would let the comparisons below succeed without a single word heard.
    ASSERT_FALSE(freshPlain.isEmpty());
    ASSERT_FALSE(freshBright.isEmpty());

    struct Case {
        const char* name;
        QStringList files;
    };
    // Each file is decoded both first and after the other one. The last case also decodes the
    // plain file twice in a row, so a decoder's own previous pass over the same sound must not
    // matter either.
    const std::vector<Case> cases = {
        {"bright then plain", {bright, plain}},
        {"plain then bright", {plain, bright}},
        {"plain twice after bright", {plain, bright, plain, plain}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PocketSphinxRecognizer recognizer;
        // Without the hold, returnDecoder would free the decoder after each file and the next
        // would get a fresh one, so the comparison would show nothing about reuse. Declared after
        // the recogniser, it is destroyed first, as it must be: its destructor calls back into the
        // recogniser.
        const auto hold = recognizer.keepLoaded();
        for (const QString& file : c.files) {
            const QStringList words = timedWords(decode(recognizer, file));
            // Holds because analyzeSamples puts back the mean saved at loading, sets it from the
            // file's own opening, and starts a new stream before it feeds any samples.
            EXPECT_EQ(words.join(' ').toStdString(),
                      (file == plain ? freshPlain : freshBright).join(' ').toStdString())
                << QFileInfo(file).fileName().toStdString();
        }
        // One thread, one decoder for every file of the job.
        EXPECT_EQ(recognizer.loadedDecoders(), 1);
    }
}

// The running cepstral mean starts from each file's own opening (its speech,
// past any silence), so speech far louder, quieter or brighter than the
// model's mean is heard from its first words instead of once the decoder has
// adapted to it.
TEST(PocketSphinxRecognizerTest, SpeechOfAnyLevelIsHeardFromItsFirstWords) {
    QTemporaryDir dir;
    const QString plain = vantorel::testing::makeSpeechMaster(dir.filePath("plain.wav"), kText);
    ASSERT_FALSE(plain.isEmpty());
    struct Case {
        const char* name;
        const char* filter;
    };
    // The mean is taken from the first ten seconds of a file, so four seconds of silence in front
    // still leave up to six for the speech.
    const std::vector<Case> cases = {
        {"plain", nullptr},
        {"a tenth as loud", "volume=0.1"},
        {"bright and loud", "highpass=f=700,volume=4"},
        {"a tenth as loud after four seconds of silence", "volume=0.1,adelay=4s:all=1"},
    };
    // Of the script's fifteen words, 12 to 13 are heard in order; from the
    // model's mean it was 7 or 8.
    const qsizetype said = QString(kText).split(' ').size();
    PocketSphinxRecognizer recognizer;
    for (const auto& c : cases) {
        QString file = plain;
        if (c.filter) {
            // The case's name becomes the file name, for example "a_tenth_as_loud.wav", so no case
            // overwrites another's sound.
            file = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".wav");
            ASSERT_TRUE(vantorel::testing::runFFmpeg({"-y", "-v", "error", "-i", plain, "-af",
                                                      c.filter, "-ar", "16000", "-ac", "1", "-c:a",
                                                      "pcm_s16le", file}));
        }
        SCOPED_TRACE(c.name);
        const QStringList words = decode(recognizer, file).words();
        // Two thirds of the script, multiplied out to stay in whole numbers. `said` counts the
        // pieces between spaces, 16 here, so 11 words in order pass (33 >= 32) and 10 do not (30).
        EXPECT_GE(scriptWordsHeard(kText, words) * 3, said * 2) << words.join(' ').toStdString();
    }
}

// Decoders are kept only while a job holds them: a lone file and the end of
// a job leave none loaded.
TEST(PocketSphinxRecognizerTest, DecodersAreLetGoWhenTheJobEnds) {
    QTemporaryDir dir;
    const QString wav = vantorel::testing::makeSpeechMaster(dir.filePath("speech.wav"), kText);
    ASSERT_FALSE(wav.isEmpty());
    PocketSphinxRecognizer recognizer;
    decode(recognizer, wav);
    // With no hold alive, returnDecoder frees the decoder instead of pooling it, so the count is
    // back at 0 by the time analyze returns.
    EXPECT_EQ(recognizer.loadedDecoders(), 0);
    {
        // Holds are counted. At the end of the block `second` goes first and frees nothing,
        // because one hold is left; the end of `first` then empties the pool.
        const auto first = recognizer.keepLoaded();
        const auto second = recognizer.keepLoaded();
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) threads.emplace_back([&] { decode(recognizer, wav); });
        for (auto& t : threads) t.join();
        // The number depends on timing: if one thread gives its decoder back before the other
        // borrows, the second call reuses it and one is loaded; if they overlap, there are two.
        EXPECT_GE(recognizer.loadedDecoders(), 1);
        EXPECT_LE(recognizer.loadedDecoders(), 2);
    }
    EXPECT_EQ(recognizer.loadedDecoders(), 0);
}

// The memory of a job's decoders, loaded on its worker threads, goes back to
// the system when the job ends; kept by the allocator, a second job would add
// its own decoders' memory on top.
TEST(PocketSphinxRecognizerTest, AJobsDecoderMemoryGoesBackWhenItEnds) {
    QTemporaryDir dir;
    const QString wav = vantorel::testing::makeSpeechMaster(dir.filePath("speech.wav"), kText);
    ASSERT_FALSE(wav.isEmpty());
    PocketSphinxRecognizer recognizer;
    const double before = residentMegabytes();
    // Guards the differences below, which mean nothing without a real reading to start from.
    ASSERT_GT(before, 0.0);
    double loaded = 0.0;
    {
        const auto hold = recognizer.keepLoaded();
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) threads.emplace_back([&] { decode(recognizer, wav); });
        for (auto& t : threads) t.join();
        // Read while the hold is alive and after the threads have ended, so the decoders are idle
        // in the pool but still in memory.
        loaded = residentMegabytes();
    }
    const double after = residentMegabytes();
    // Each decoder takes some 90 MB; most of it must be given back.
    ASSERT_GT(loaded - before, 100.0);
    // Allows for memory that stays for other reasons: if the decoders added 270 MB, less than 135
    // MB of it may remain. The check before it makes sure that there was a substantial amount to
    // give back.
    EXPECT_LT(after - before, (loaded - before) / 2.0)
        << "before " << before << " MB, with the decoders " << loaded << " MB, after " << after
        << " MB";
}

TEST(PocketSphinxDictionaryTest, KeepsTheEntriesOfTheWordsGiven) {
    // The blank line has no word and is skipped. The last line has no newline, yet the output ends
    // each kept line with one.
    const QByteArray dictionary =
        "read R EH D\n"
        "read(2) R IY D\n"
        "reader R IY D ER\n"
        "kittrell K IH T R AH L\n"
        "don't D OW N T\n"
        "the(10) DH AH\n"
        "park\tP AA R K\n"
        "\n"
        "dogs D AO G Z";
    struct Case {
        const char* name;
        QSet<QByteArray> words;
        QByteArray kept;
    };
    // A word ends at the first space or tab and is compared whole, so "read" does not keep
    // "reader". A variant is kept through its base word even without a plain entry, as "the(10)"
    // is for "the". The output follows the dictionary's order, whatever the order of the set.
    const std::vector<Case> cases = {
        {"every pronunciation of a known word",
         {"read", "dogs"},
         "read R EH D\nread(2) R IY D\ndogs D AO G Z\n"},
        {"a word is not the start of a longer one", {"reade", "rea"}, ""},
        {"apostrophes, variants and tabs",
         {"don't", "the", "park"},
         "don't D OW N T\nthe(10) DH AH\npark\tP AA R K\n"},
        {"no words", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dictionaryEntriesFor(dictionary, c.words).toStdString(), c.kept.toStdString());
    }
}

TEST(PocketSphinxDictionaryTest, ReadsTheWordsOfTheInstalledLanguageModel) {
    const QSet<QByteArray> words =
        languageModelWords(PocketSphinxRecognizer::defaultModelDir() + "/en-us.lm.bin");
    EXPECT_GT(words.size(), 50000);
    for (const char* known : {"weather", "sunny", "park", "tomatoes", "don't"})
        EXPECT_TRUE(words.contains(known)) << known;
    // A surname the dictionary can say but the language model never predicts.
    EXPECT_FALSE(words.contains("kittrell"));
    // For a file that cannot be read, languageModelWords frees its configuration and log table
    // first and then throws, so a caller does not mistake the failure for an empty vocabulary.
    EXPECT_THROW(languageModelWords(QStringLiteral("/nonexistent/model.lm.bin")),
                 SpeechEngineError);
}

// The decoders load only the dictionary entries of the language model's
// words: what they hear, and when, is what the whole dictionary gives.
TEST(PocketSphinxDictionaryTest, CutDictionaryHearsTheSameWordsAsTheWholeOne) {
    QTemporaryDir dir;
    // "Kittrell" has an entry in the whole dictionary but is unknown to the language model, so the
    // cut drops it. Saying it aloud tests that the missing entry changes neither the words around
    // it nor their times.
    const QString wav = vantorel::testing::makeSpeechMaster(
        dir.filePath("speech.wav"),
        kText + QStringLiteral(" Mister Kittrell read the reader a letter about lupinacci and "
                               "legionaries. Water the tomatoes early, then rest."),
        0.5, 0.5);
    ASSERT_FALSE(wav.isEmpty());
    PocketSphinxRecognizer whole(PocketSphinxRecognizer::defaultModelDir(),
                                 PocketSphinxRecognizer::Dictionary::whole);
    PocketSphinxRecognizer cut;
    const QStringList heardWithWhole = timedWords(decode(whole, wav));
    // Makes sure that the comparison below is between real transcripts and not two empty lists.
    ASSERT_GE(heardWithWhole.size(), 10);
    EXPECT_EQ(timedWords(decode(cut, wav)).join(' ').toStdString(),
              heardWithWhole.join(' ').toStdString());
}

TEST(SpeechEngineAudioTest, WritesAndReadsSpeechWav) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.wav");
    std::vector<std::int16_t> samples(16000);
    // A ramp from -1000 to 999 that repeats every 2000 samples, so both signs are covered. `i` is
    // unsigned: for i = 0 the subtraction wraps around, and the cast to 16 bits brings it back to
    // -1000.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i % 2000 - 1000);
    writeSpeechWav(path, samples);
    const WavFormat format = readWavFormat(path);
    EXPECT_TRUE(format.isSpeechFormat());
    EXPECT_EQ(format.frameCount, 16000);
    // The file is already in the speech format, so reading it must give back the very same
    // samples, with no resampling in between.
    EXPECT_EQ(readSpeechSamples(path), samples);
}

TEST(SpeechEngineAudioTest, ConvertsStereo44kToSpeechFormat) {
    QTemporaryDir dir;
    const QString path =
        vantorel::testing::makeToneWav(dir.filePath("tone.wav"), 2.0, 44100, 2, 300.0);
    ASSERT_FALSE(path.isEmpty());
    const WavFormat format = readWavFormat(path);
    // Confirms that the source really differs in rate and channels, so that the read below has
    // something to convert.
    EXPECT_EQ(format.sampleRate, 44100);
    EXPECT_EQ(format.channels, 2);
    const auto samples = readSpeechSamples(path);
    // Two seconds are 88200 frames at 44.1 kHz and 32000 at 16 kHz. Channels left unmerged would
    // give about 64000 samples; the tolerance of 2 covers rounding in the resampling.
    EXPECT_NEAR(static_cast<double>(samples.size()), 32000.0, 2.0);
}
