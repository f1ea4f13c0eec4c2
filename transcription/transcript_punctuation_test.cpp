#include "transcription/transcript_punctuation.h"

#include "platform/speech_engine_audio.h"
#include "testing/media_fixtures.h"
#include "transcription/core_transcription_service.h"
#include "transcription/word_timing_helpers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtConcurrent>

#include <cstdio>

using namespace vantorel;
using namespace vantorel::transcription;
namespace P = TranscriptPunctuation;

namespace {

// Words as the recogniser gives them: lower case, no punctuation, with the
// pause before each word given in seconds (0.1 when not listed).
std::vector<core::WordTiming> spoken(const QString& text, const QHash<int, double>& pauses = {}) {
    std::vector<core::WordTiming> out;
    double t = 0.0;
    int i = 0;
    for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        t += pauses.value(i++, 0.1);
        out.push_back(core::WordTiming::make(w, t, t + 0.3));
        t += 0.3;
    }
    return out;
}

QString joined(const std::vector<core::WordTiming>& words) {
    QStringList out;
    for (const auto& w : words) out << w.word;
    return out.join(QLatin1Char(' '));
}

}  // namespace

TEST(TranscriptPunctuation, SentencesFromPausesAndWordClasses) {
    const struct {
        const char* text;
        QHash<int, double> pauses;
        const char* expected;
    } cases[] = {
        // A long pause after a content word ends a sentence.
        {"today i want to show you my garden the soil is good",
         {{8, 0.7}},
         "Today I want to show you my garden. The soil is good."},
        // The same pause after "the" does not: the speaker is mid-sentence.
        {"today i want to show you the garden and the soil",
         {{7, 0.7}},
         "Today I want to show you the garden and the soil."},
        // Questions by their form.
        {"do you know what i mean so how can we fix it",
         {{6, 0.8}},
         "Do you know what I mean? So how can we fix it?"},
        // "I" and its contractions, proper nouns from the dictionary.
        {"i'm sure i'll see alice in paris on monday",
         {},
         "I'm sure I'll see Alice in Paris on Monday."},
        // A short reply after a long pause is a sentence of its own; a pause
        // after "to" is a hesitation, however long.
        {"yes it really works we went to the shop",
         {{1, 1.3}, {4, 0.7}, {7, 1.3}},
         "Yes. It really works. We went to the shop."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (!P::hasProperNounDictionary() && QString(c.text).contains("alice")) continue;
        const auto in = spoken(QString::fromUtf8(c.text), c.pauses);
        const auto out = P::restoreWords(in);
        ASSERT_EQ(out.size(), in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(out[i].start, in[i].start);
            EXPECT_EQ(out[i].end, in[i].end);
            EXPECT_EQ(out[i].id, in[i].id);
        }
        EXPECT_EQ(joined(out).toStdString(), c.expected);
    }
}

namespace {

struct SentenceEndFigures {
    int known = 0;
    int found = 0;
    int extra = 0;
    int capitalStarts = 0;
    int sentences = 0;
    QString text;
};

// Known sentences spoken one after another with `pauseSeconds` of silence
// between them, recognised by the real engine, punctuated, and compared with
// where each sentence's audio ends.
SentenceEndFigures measureSentenceEnds(core::HardwareSlotGuard& slot, const QString& folder,
                                       const QStringList& sentences, double pauseSeconds) {
    SentenceEndFigures figures;
    QStringList parts;
    std::vector<double> ends;
    double t = 0.0;
    const QString pause =
        vantorel::testing::makeToneWav(folder + "/pause.wav", std::max(pauseSeconds, 0.01));
    for (int i = 0; i < sentences.size(); ++i) {
        const QString path = vantorel::testing::makeSpeechMaster(
            folder + QStringLiteral("/s%1.wav").arg(i), sentences[i], 0.0, 0.0);
        if (path.isEmpty()) return figures;
        t += platform::readWavFormat(path).durationSeconds();
        ends.push_back(t);
        parts << path;
        if (pauseSeconds > 0.0 && i + 1 < sentences.size()) {
            parts << pause;
            t += platform::readWavFormat(pause).durationSeconds();
        }
    }
    const QString master = vantorel::testing::concatWavs(folder + "/talk.wav", parts);
    const auto job = CoreTranscriptionService::shared().runEngineHoldingSlot(
        slot, master, TranscriptionLanguage::english, {}, core::CancellationToken::none());
    std::vector<core::WordTiming> words;
    for (const auto& s : job.segments)
        words.insert(words.end(), s.wordTimings.begin(), s.wordTimings.end());
    figures.known = int(ends.size());
    // The last word heard in each sentence's audio should close a sentence.
    std::vector<bool> isLast(words.size(), false);
    size_t k = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        while (k + 1 < ends.size() && words[i].start >= ends[k]) ++k;
        const bool nextInLater = i + 1 == words.size() || words[i + 1].start >= ends[k];
        isLast[i] = nextInLater;
    }
    QStringList text;
    for (size_t i = 0; i < words.size(); ++i) {
        const bool closes = WordTimingHelpers::endsSentence(words[i]);
        if (isLast[i] && closes) ++figures.found;
        if (!isLast[i] && closes) ++figures.extra;
        text << words[i].word;
    }
    for (const auto& span : WordTimingHelpers::splitIntoSentences(words)) {
        ++figures.sentences;
        if (!span.text.isEmpty() && span.text[0].isUpper()) ++figures.capitalStarts;
    }
    figures.text = text.join(' ');
    return figures;
}

}  // namespace

// Measures the sentence ends found on generated talks: the garden sentences
// read back to back (only the reader's own pause at a full stop) and with
// half a second of silence between them. Prints the figures.
TEST(TranscriptPunctuation, FindsSentenceEndsInRecognisedSpeech) {
    QTemporaryDir tight;
    QTemporaryDir spaced;
    const QStringList sentences = vantorel::testing::gardenTalkSentences().mid(0, 12);
    // Both talks are recognised at once under one hold of the engine's slot.
    const auto slot =
        CoreTranscriptionService::shared().acquireSlot(core::CancellationToken::none());
    auto tightRun =
        QtConcurrent::run([&] { return measureSentenceEnds(*slot, tight.path(), sentences, 0.0); });
    const SentenceEndFigures half = measureSentenceEnds(*slot, spaced.path(), sentences, 0.5);
    const SentenceEndFigures none = tightRun.result();
    for (const auto& [name, f] :
         {std::pair{"back to back", none}, std::pair{"0.5 s pauses", half}}) {
        std::printf(
            "[Punctuation] %s: %d of %d sentence ends found, %d extra; %d of %d sentences "
            "start with a capital\n  %s\n",
            name, f.found, f.known, f.extra, f.capitalStarts, f.sentences, qPrintable(f.text));
        EXPECT_EQ(f.capitalStarts, f.sentences) << name;
    }
    // Recognised, not read: the engine mishears many of espeak's words, and
    // back to back the reader's pause at a full stop is often no longer than
    // at a comma. Measured here: 11 of 12 with 0 extra, and 3 of 12 with 3
    // (5 of 12 while the decoder began each file from the model's cepstral
    // mean and misheard its opening words).
    EXPECT_GE(half.found, half.known * 3 / 4);
    EXPECT_LE(half.extra, 2);
    EXPECT_GE(none.found, none.known / 4);
}
