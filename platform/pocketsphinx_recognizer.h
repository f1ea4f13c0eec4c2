#pragma once

#include "platform/speech_engine.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTemporaryFile;

namespace vantorel::platform {

// The US English recogniser on PocketSphinx (the pocketsphinx-en-us acoustic
// model, language model and dictionary). Word timings come from the decoder's
// segment iterator; utterances are split where the decoder's voice-activity
// state says speech ended, and each utterance becomes one SpeechResult whose
// timed runs are the words, separated by untimed " " runs.
//
// Decoders are expensive to load (about 0.8 s and 90 MB each) and not
// thread-safe: each analyze call borrows one and gives it back, so several
// threads decode at once with one decoder each. While a keepLoaded() hold
// lives, given-back decoders wait in a pool for the next call; otherwise, and
// when the last hold ends, they are freed. A borrowed decoder starts every
// file from the state loading left it in, so the words do not depend on
// which file it decoded before.
//
// The decoders load the pronunciation dictionary cut to the words the
// language model knows: the search never enters a word the model has no
// probability for, so the words heard are the same, and each decoder holds
// about 11 MB less.
class PocketSphinxRecognizer : public SpeechRecognizerModule {
public:
    enum class Dictionary {
        languageModelWords,  // the entries of the words the language model knows
        whole,               // every entry of the model's dictionary
    };

    // `modelDir` holds "en-us/" (acoustic model), "en-us.lm.bin" and
    // "cmudict-en-us.dict"; by default the installed package's folder.
    // `search` is the decoders' search options (searchSettings() by default;
    // none for the engine's stock search).
    explicit PocketSphinxRecognizer(QString modelDir = defaultModelDir(),
                                    Dictionary dictionary = Dictionary::languageModelWords,
                                    QList<QByteArray> search = searchSettings());
    ~PocketSphinxRecognizer() override;

    static QString defaultModelDir();
    // Whether the model files are present.
    bool isInstalled() const;

    std::vector<SpeechLocale> supportedLocales() const override;
    std::unique_ptr<SpeechAssetInstallation> assetInstallationRequest(
        const SpeechLocale& locale) override;
    void analyze(const QString& audioPath, const SpeechLocale& locale,
                 const std::function<void(const SpeechResult&)>& onResult,
                 const core::CancellationToken& token,
                 const core::ProgressCallback& onAudioProgress = {}) override;
    // The same over samples already in memory (16 kHz mono 16-bit).
    void analyzeSamples(const std::vector<std::int16_t>& samples,
                        const std::function<void(const SpeechResult&)>& onResult,
                        const core::CancellationToken& token,
                        const core::ProgressCallback& onAudioProgress = {});

    // The decoder options, beyond the model's files, that every decoder is
    // built with: the search's pruning limits ("-name", "value" pairs).
    static QList<QByteArray> searchSettings();

    std::unique_ptr<SpeechModuleHold> keepLoaded() override;
    // Decoders in memory now, in use or waiting in the pool.
    int loadedDecoders() const;

private:
    struct Decoder;
    class Hold;
    std::unique_ptr<Decoder> borrowDecoder();
    void returnDecoder(std::unique_ptr<Decoder> decoder, bool reusable = true);
    void releaseHold();
    // The dictionary file the decoders load (made on the first call).
    QByteArray dictionaryPath();

    QString modelDir_;
    Dictionary dictionary_;
    QList<QByteArray> search_;
    std::once_flag dictionaryOnce_;
    QByteArray dictionaryPath_;
    std::unique_ptr<QTemporaryFile>
        dictionaryFile_;  // the cut dictionary, gone with the recogniser
    mutable std::mutex poolMutex_;
    std::vector<std::unique_ptr<Decoder>> pool_;
    int holds_ = 0;
    int loaded_ = 0;
};

// The display text of a decoder word: the pronunciation-variant suffix
// ("read(2)" → "read") is removed; sentence and silence markers ("<s>", "</s>",
// "<sil>"), noise and filler tokens ("[NOISE]", "++BREATH++", "<noise>") give
// none.
std::optional<QString> cleanPocketSphinxWord(const QString& word);

// The words of a PocketSphinx language model (binary or ARPA). Throws
// SpeechEngineError when it cannot be read.
QSet<QByteArray> languageModelWords(const QString& path);

// The lines of a PocketSphinx dictionary ("word phones…", variants written
// "word(2) phones…") whose word is in `words`, in their order.
QByteArray dictionaryEntriesFor(const QByteArray& dictionary, const QSet<QByteArray>& words);

}  // namespace vantorel::platform
