/*
 * Runs the transcript filter and the shared transcript checks on short hand-made inputs. Small
 * helpers build words with steady starts and varied lengths, so a test can spoil one property and
 * leave the others ordinary. Many cases come in pairs, one input on each side of a rule, and so
 * pin where the rule turns. Where a segment can arrive with word timings or with text alone, some
 * sentences go through both ways and must give the same text. The tests share no state and can run
 * in any order.
 */
#include "core/transcript_quality_filter.h"
#include "core/transcript_checks.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vantorel::core;
namespace F = vantorel::core::TranscriptQualityFilter;
namespace C = vantorel::core::TranscriptChecks;

namespace {

// Word i starts at start + i * step and lasts 0.20, 0.23, 0.26 or 0.29 seconds in turn. With the
// default step of 0.37 no word reaches the next one, and the changing lengths keep the list from
// being the even grid that hasMeasuredTimings refuses. Every word carries speaker 3, so a test can
// see whether cleaning cleared it.
std::vector<WordTiming> words(const QStringList& texts, double start = 0.0, double step = 0.37) {
    std::vector<WordTiming> out;
    double t = start;
    int i = 0;
    for (const auto& text : texts) {
        const double length = 0.2 + 0.03 * (i++ % 4);
        out.push_back(WordTiming::make(text, t, t + length, true, 3));
        t += step;
    }
    return out;
}

QStringList texts(const std::vector<WordTiming>& list) {
    QStringList out;
    for (const auto& w : list) out << w.word;
    return out;
}

// A segment lasts two seconds, so two segments begun one second apart overlap. Without `ws` it has
// text and no word timings, and the filter then has to judge it by the text.
TranscriptSegment segment(const QString& text, double start, float confidence = 0.9F,
                          std::vector<WordTiming> ws = {}) {
    return TranscriptSegment::make(start, start + 2.0, text, confidence, std::move(ws));
}

// A minimal caption line with the captions area's field names.
struct TestLine {
    // The tests fill this struct by position, so the order of the members matters as well as their
    // names: cleanCaptionLines and cleanCaptionLineWords are templates that reach the members by
    // name.
    QUuid id;
    QString text;
    double startTime = 0;
    double endTime = 0;
    std::vector<WordTiming> wordTimings;
    // Being optional, this becomes empty when the templates assign `{}` to it; a plain int would
    // become 0 and could not be told from a real count.
    std::optional<int> firstLineWordCount;
};

}  // namespace

TEST(QualityFilter, GibberishTable) {
    // Neighbouring rows mark the limits. Four equal letters count as a run but "Aaaa" does not, so
    // case matters there. A cut-off "well-" counts and the longer "really-" does not. Eight digits
    // or symbols are gibberish, while seven are not. Empty text is not gibberish.
    const std::pair<const char*, bool> cases[] = {
        {"aaaa", true},
        {"Aaaa", false},
        {"a", false},
        {"I was go- going home", true},
        {"well- I think", true},
        {"really- I think", false},
        {"12345678", true},
        {"1234567", false},
        {"#$%&*@!~", true},
        {"#$%&*@!", false},  // seven characters: too short for the letter share
        {"- - hello", true},
        {"hello -- world there friends", true},
        {"Hello there, how are you doing today?", false},
        {"😀😀😀😀😀😀😀😀 ok", true},
        {"", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(F::isGibberishText(QString::fromUtf8(text)), expected) << text;
    }
}

TEST(QualityFilter, StockPhrasesAndNoise) {
    // The match ignores case, outer spaces and the closing exclamation mark.
    EXPECT_TRUE(F::isHallucinationPhrase(QStringLiteral("Thanks for watching!")));
    EXPECT_TRUE(F::isHallucinationPhrase(QStringLiteral("  SEE YOU NEXT TIME ")));
    // Begins with words that sound like a closing line but is 55 characters long. The assertion
    // below guards the premise: shortened to 48 characters or fewer, the text would no longer test
    // that long text is left alone.
    const QString longText =
        QStringLiteral("please subscribe to the newsletter for more recipes now");
    ASSERT_GT(longText.size(), 48);
    EXPECT_FALSE(F::isHallucinationPhrase(longText));
    EXPECT_FALSE(F::isNoiseText(longText));
    // Ordinary speech that holds a stock phrase is not noise; the phrase alone is.
    EXPECT_FALSE(F::isNoiseText(QStringLiteral("so I'm not gonna lie")));
    // Together with the line above this shows the two kinds of stock phrase. An ordinary-speech
    // phrase is noise when it is the whole text, whereas a closing line makes "okay thanks for
    // watching" noise even with another word before it.
    EXPECT_TRUE(F::isNoiseText(QStringLiteral("I'm not gonna.")));
    EXPECT_TRUE(F::isNoiseText(QStringLiteral("okay thanks for watching")));
    EXPECT_TRUE(
        F::isNoiseText(QStringLiteral("la la la la la la la la la la la la la la la la la la "
                                      "la la la la la la")));
    // Three repeats are still ordinary speech; the long run above is not.
    EXPECT_FALSE(F::isNoiseText(QStringLiteral("la la la")));
    EXPECT_FALSE(F::isNoiseText(QStringLiteral("We built a small table today")));
    EXPECT_TRUE(F::containsHallucinationPhrase(QStringLiteral("ok LIKE AND SUBSCRIBE ok")));
    EXPECT_TRUE(F::containsClosingPhrase(QStringLiteral("Thank you for watching, and enjoy.")));
    // A stock phrase of ordinary speech is no closing phrase, so a sentence holding one can still
    // serve as a title or a hook.
    EXPECT_FALSE(F::containsClosingPhrase(QStringLiteral("I'm not going to lie, it works.")));
}

TEST(QualityFilter, StripTagsAndTokens) {
    // Punctuation that touches a tag goes with it: "(Applause). Great" leaves "Great". After a
    // space the full stop is no longer part of the tag and stays, giving ". Great". Leading dots
    // without a tag are kept, and runs of tabs shrink to one space.
    const std::pair<const char*, const char*> strip[] = {
        {"[BLANK_AUDIO]", ""},
        {"Hello [MUSIC] world", "Hello world"},
        {"(Applause). Great", "Great"},
        {"(Applause) . Great", ". Great"},
        {"[_TT_123].Yes", "Yes"},
        {"...and so", "...and so"},
        {"a\t\tb", "a b"},
    };
    for (const auto& [in, out] : strip) {
        EXPECT_EQ(F::stripNonSpeechTags(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
    // An empty token counts as non-speech. The brackets make the difference for the others:
    // "(music)" is a tag, while plain "music" below is a word.
    for (const char* t : {"", "[_BEG_]", "<|endoftext|>", "[noise]", "(music)"}) {
        EXPECT_TRUE(F::isNonSpeechToken(QString::fromUtf8(t))) << t;
    }
    EXPECT_FALSE(F::isNonSpeechToken(QStringLiteral("music")));
    // Tokens that open with a symbol yet can belong to speech: prices, signed numbers, and words
    // with a leading straight or curly apostrophe. Pure dots and dashes are also spared here,
    // since they are punctuation and not symbol noise.
    for (const char* t : {"...", "$5", "+1", "'cause", "’twas", "hello", "—"}) {
        EXPECT_FALSE(F::isSymbolNoiseToken(QString::fromUtf8(t))) << t;
    }
    for (const char* t : {"♪", "#tag", "\"quoted", "a]", "*"}) {
        EXPECT_TRUE(F::isSymbolNoiseToken(QString::fromUtf8(t))) << t;
    }
}

TEST(QualityFilter, CleanWordTimingsDropsTagsAndSpeakers) {
    auto input = words({"Hello", "[MUSIC]", "♪", "world"});
    // After the swap "world" (1.11 s) comes first and "Hello" (0 s) last, so the expected order
    // below holds only if the cleaning sorts by start.
    std::swap(input[0], input[3]);  // out of time order
    const auto cleaned = F::cleanWordTimings(input);
    EXPECT_EQ(texts(cleaned), QStringList({"Hello", "world"}));
    for (const auto& w : cleaned) EXPECT_FALSE(w.speakerID);
    // input[3] is "Hello" since the swap, so this compares the same word before and after and
    // proves that its id was replaced.
    EXPECT_NE(cleaned[0].id, input[3].id);
    EXPECT_TRUE(F::cleanWordTimings({}).empty());
}

TEST(QualityFilter, PhrasePassRemovesOnlyStockPhraseWords) {
    // "I'm not gonna lie" is ordinary speech: the sentence stays whole.
    const std::pair<QStringList, QStringList> cases[] = {
        {{"thanks", "for", "watching"}, {}},
        {{"thanks", "for"}, {"thanks", "for"}},  // windows start at three words
        {{"great", "video", "thanks", "for", "watching", "everyone"},
         {"great", "video", "everyone"}},
        {{"honestly", "I'm", "not", "gonna", "lie", "this", "sauce", "rocks"},
         {"honestly", "I'm", "not", "gonna", "lie", "this", "sauce", "rocks"}},
        {{"i'm", "not", "gonna"}, {}},  // the stock phrase alone is filler
        {{"please", "subscribe", "and", "share", "the", "recipe"},
         {"and", "share", "the", "recipe"}},
        {{"la", "la", "la", "la", "la", "la", "la", "la"}, {}},
        {{"we", "mixed", "the", "flour", "slowly"}, {"we", "mixed", "the", "flour", "slowly"}},
        // The speech before a closing line keeps its words.
        {{"first", "we", "mix", "the", "flour", "and", "the", "water", "and", "thanks", "for",
          "watching"},
         {"first", "we", "mix", "the", "flour", "and", "the", "water", "and"}},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(texts(F::cleanWordTimings(words(in))), out) << in.join(' ').toStdString();
    }
}

// What the recogniser writes: lower case, no punctuation, numbers spelled out.
TEST(QualityFilter, RecognisedSpeechKeepsItsWords) {
    // These come close to the rules without breaking them: a stock phrase inside a sentence,
    // "twenty twenty" and "no no no" as short repeats, and a year in words, where the digits of
    // "in 2024 by" would count as gibberish.
    const char* kept[] = {
        "honestly i'm not going to recommend this blender",
        "i'll be right back with the results",
        "i'm not gonna lie the second batch was better",
        "our revenue grew in twenty twenty four by ten percent this year",
        "no no no that is not what i meant at all",
    };
    for (const char* sentence : kept) {
        SCOPED_TRACE(sentence);
        const QStringList in = QString::fromUtf8(sentence).split(' ');
        EXPECT_EQ(texts(F::cleanWordTimings(words(in))), in);
        // The same sentence again as a segment without word timings, so the text path must spare
        // what the word path spares.
        const auto segments =
            F::cleanTranscriptSegments({segment(QString::fromUtf8(sentence), 0.0, 0.9F)});
        ASSERT_EQ(segments.size(), 1U);
        EXPECT_EQ(segments[0].text, QString::fromUtf8(sentence));
    }
}

// A window of gibberish or one word repeated goes whole, with or without
// word timings.
TEST(QualityFilter, GibberishWindowsGoWhole) {
    // The first row has ten words, more than the longest window of eight, and still nothing
    // remains, so removal must reach past a single window. In the third row the eight repeats go
    // and the three words after them stay. The last row is one window of three words, with 4
    // letters among its 10 characters.
    const std::pair<const char*, const char*> cases[] = {
        {"so we decided to go- go to the market early", ""},
        {"and then -- the sauce thickened", ""},
        {"the the the the the the the the we start now", "we start now"},
        {"in 2024 by", ""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        const QStringList input = QString::fromUtf8(in).split(' ');
        EXPECT_EQ(texts(F::cleanWordTimings(words(input))).join(' '), QString::fromUtf8(out));
    }
    EXPECT_TRUE(F::cleanTranscriptSegments(
                    {segment(QStringLiteral("so we decided to go- go to the market early"), 0.0)})
                    .empty());
}

TEST(QualityFilter, CleanSegments) {
    EXPECT_TRUE(F::cleanTranscriptSegments({}).empty());
    // The first two segments cover 0 to 2 and 1 to 3 seconds and differ in case and a trailing
    // space, so they count as one text. The two tags vanish, one of them with spaces inside its
    // brackets, which leaves two segments.
    TranscriptSegments input{
        segment(QStringLiteral("Hello there"), 0.0, 0.9F),
        segment(QStringLiteral("hello there "), 1.0, 0.4F),
        segment(QStringLiteral("[BLANK_AUDIO]"), 3.0),
        segment(QStringLiteral("[ Silence ]"), 4.0),
        segment(QStringLiteral("We poured the concrete this morning"), 5.0),
    };
    const auto out = F::cleanTranscriptSegments(input);
    ASSERT_EQ(out.size(), 2U);
    // The merged segment keeps the first spelling and start, takes the later end (1.0 + 2.0 = 3.0)
    // and the lower of the two confidences, 0.4, and gets a new id.
    EXPECT_EQ(out[0].text, QStringLiteral("Hello there"));
    EXPECT_DOUBLE_EQ(out[0].startTime, 0.0);
    EXPECT_DOUBLE_EQ(out[0].endTime, 3.0);
    EXPECT_EQ(out[0].confidence, 0.4F);
    EXPECT_NE(out[0].id, input[0].id);
}

TEST(QualityFilter, RepeatedTextRule) {
    // Puts a different filler sentence after each copy, numbered by %1, so that equal texts are
    // never neighbours. Otherwise the merging of neighbouring duplicates could shrink the count
    // before the repetition rule is reached.
    auto repeated = [](const QString& text, int times) {
        TranscriptSegments list;
        for (int i = 0; i < times; ++i) {
            list.push_back(segment(text, i * 3.0));
            list.push_back(segment(QStringLiteral("Filler sentence number %1 about cooking").arg(i),
                                   i * 3.0 + 1));
        }
        return F::cleanTranscriptSegments(list);
    };
    auto count = [](const TranscriptSegments& list, const QString& text) {
        return std::count_if(list.begin(), list.end(),
                             [&](const auto& s) { return s.text == text; });
    };
    const QString sentence = QStringLiteral("This sentence is long enough to keep");
    // The limit depends on the text. A full sentence survives five copies and goes at eight, while
    // "Okay sure" survives three and goes at five. When the rule strikes, every copy goes, so the
    // expected count is 0 and not 1.
    EXPECT_EQ(count(repeated(sentence, 5), sentence), 5);
    EXPECT_EQ(count(repeated(QStringLiteral("thank you"), 5), QStringLiteral("thank you")), 0);
    EXPECT_EQ(count(repeated(QStringLiteral("Okay sure"), 5), QStringLiteral("Okay sure")), 0);
    EXPECT_EQ(count(repeated(QStringLiteral("Okay sure"), 3), QStringLiteral("Okay sure")), 3);
    EXPECT_EQ(count(repeated(sentence, 8), sentence), 0);
}

TEST(QualityFilter, GibberishTranscriptAndHeadlines) {
    // No segments at all counts as gibberish, so a caller cannot take a false result for an empty
    // transcript.
    EXPECT_TRUE(F::transcriptLooksGibberish({}));
    TranscriptSegments four{
        segment(QStringLiteral("aaaa"), 0), segment(QStringLiteral("real words"), 1),
        segment(QStringLiteral("more words"), 2), segment(QStringLiteral("and more"), 3)};
    // One gibberish segment in four condemns the transcript; the fifth segment added below makes
    // it one in five, and the transcript passes.
    EXPECT_TRUE(F::transcriptLooksGibberish(four));
    four.push_back(segment(QStringLiteral("five"), 4));
    EXPECT_FALSE(F::transcriptLooksGibberish(four));

    EXPECT_TRUE(F::containsAwkwardNounPhrase(QStringLiteral("We fixed a problem")));
    EXPECT_TRUE(F::containsAwkwardNounPhrase(QStringLiteral("A damage report")));
    // The emoji takes two UTF-16 units in a QString and stands before the match, so a search that
    // counted characters differently would look in the wrong place. "an apple" is fine; "a dust"
    // is the awkward pair.
    EXPECT_TRUE(F::containsAwkwardNounPhrase(QString::fromUtf8("😀 an apple and a dust cloud")));
    EXPECT_FALSE(F::containsAwkwardNounPhrase(QStringLiteral("A great day")));
    EXPECT_TRUE(F::isSingleMassNoun(QStringLiteral("Money")));
    EXPECT_FALSE(F::isSingleMassNoun(QStringLiteral("money talks")));
    EXPECT_FALSE(F::isUsableHeadlineText(QStringLiteral("Short title")));  // 11 characters
    // Twelve characters are enough where eleven were not.
    EXPECT_TRUE(F::isUsableHeadlineText(QStringLiteral("Short titles")));
    // Fourteen times "word " and one more "w" make 71 characters. The text consists of normal
    // words, so its length is what rules it out.
    EXPECT_FALSE(F::isUsableHeadlineText(
        QString(71, QLatin1Char('a')).replace(0, 71, QString("word ").repeated(15).left(71))));
}

TEST(QualityFilter, NoiseSegmentAndTrivialFiller) {
    EXPECT_TRUE(F::isNoiseSegment(segment(QStringLiteral("<b> 12 [x] ok"), 0)));
    EXPECT_FALSE(F::isNoiseSegment(segment(QStringLiteral("one two"), 0)));  // too few tokens
    // Two of the three timed words are bare punctuation, and that is enough to make the segment
    // noise.
    EXPECT_TRUE(
        F::isNoiseSegment(segment(QStringLiteral("x"), 0, 0.9F, words({"--", "...", "ok"}))));
    // The caller must trim and lower-case first, as these inputs are. One or two short words can
    // be filler; two long words or three words are not.
    EXPECT_TRUE(F::isTrivialFillerText(QStringLiteral("music")));
    EXPECT_TRUE(F::isTrivialFillerText(QStringLiteral("ok sure")));
    EXPECT_FALSE(F::isTrivialFillerText(QStringLiteral("absolutely certainly")));
    EXPECT_FALSE(F::isTrivialFillerText(QStringLiteral("one two three")));
}

TEST(QualityFilter, CaptionLines) {
    std::vector<TestLine> lines{
        {QUuid::createUuid(), QStringLiteral("Thanks for watching!"), 0, 1, {}, 2},
        {QUuid::createUuid(), QStringLiteral("  Plain text  "), 1, 2, {}, 2},
        {QUuid::createUuid(), QStringLiteral("ignored"), 2, 3, words({"hello", ",", "world"}, 2.0),
         1},
    };
    // The stock phrase goes. The second line has no timings, so its own text is trimmed and kept.
    // The third has timings, so "ignored" is replaced by the joined words, with no space before
    // the comma. Its first-line count is cleared because the text it counted has been rebuilt.
    const auto cleaned = F::cleanCaptionLines(lines);
    ASSERT_EQ(cleaned.size(), 2U);
    EXPECT_EQ(cleaned[0].text, QStringLiteral("Plain text"));
    EXPECT_EQ(cleaned[1].text, QStringLiteral("hello, world"));
    EXPECT_FALSE(cleaned[1].firstLineWordCount);

    std::vector<TestLine> wordLines{
        {QUuid::createUuid(), QStringLiteral("x"), 0, 9, words({"[MUSIC]", "Nice", "cut"}, 1.0), 1},
        {QUuid::createUuid(), QStringLiteral("kept as is"), 3, 4, words({"♪"}), 1},
        {QUuid::createUuid(), QStringLiteral("Thanks for watching"), 3, 4, {}, 1},
    };
    // The first line loses its tag, so its start moves from 0 to that of "Nice", 1.0 + 0.37. The
    // second loses its one word, but its text is not noise, so the line passes through untouched
    // with its old id and timing. The third has no words and a stock phrase as text, so it is
    // dropped.
    const auto byWords = F::cleanCaptionLineWords(wordLines);
    ASSERT_EQ(byWords.size(), 2U);
    EXPECT_EQ(byWords[0].text, QStringLiteral("Nice cut"));
    EXPECT_DOUBLE_EQ(byWords[0].startTime, 1.37);
    EXPECT_EQ(byWords[1].id, wordLines[1].id);
    EXPECT_EQ(byWords[1].wordTimings.size(), 1U);
}

// ---- Shared transcript checks ------------------------------------------------------

TEST(TranscriptChecks, JoinedTextAndPunctuation) {
    // A comma or exclamation mark joins the word before it, and a hyphen joins both sides.
    EXPECT_EQ(C::joinedText({"Hello", ",", "world", "!", "it's", "self", "-", "made"}),
              QStringLiteral("Hello, world! It's self-made"));
    EXPECT_EQ(C::joinedText({}), QString());
    // Outer spaces go, the empty piece adds no space, and a full stop stuck to the next word gets
    // one.
    EXPECT_EQ(C::joinedText({" end.Then ", "", "more"}), QStringLiteral("end. Then more"));
    EXPECT_TRUE(C::isPunctuationOnlyToken(QString::fromUtf8(" …— ")));
    // Blank text holds no punctuation and so does not qualify, although spaces around real
    // punctuation are ignored.
    EXPECT_FALSE(C::isPunctuationOnlyToken(QStringLiteral("\t ")));
    EXPECT_FALSE(C::isPunctuationOnlyToken(QStringLiteral("a.")));
}

TEST(TranscriptChecks, MeasuredTimings) {
    std::vector<WordTiming> natural =
        words({"we", "poured", "the", "slab", "today", "and", "it", "set"});
    EXPECT_TRUE(C::hasMeasuredTimings(natural));
    EXPECT_FALSE(C::hasMeasuredTimings({natural[0]}));

    std::vector<WordTiming> sameStart;
    // The ends differ, so the durations vary from 0.30 to 0.39 seconds and the shared start is the
    // property at fault.
    for (int i = 0; i < 10; ++i) sameStart.push_back(WordTiming::make("w", 1.0, 1.3 + 0.01 * i));
    EXPECT_FALSE(C::hasMeasuredTimings(sameStart));

    std::vector<WordTiming> grid;
    for (int i = 0; i < 20; ++i) grid.push_back(WordTiming::make("w", i * 0.5, i * 0.5 + 0.5));
    EXPECT_FALSE(C::hasMeasuredTimings(grid));  // no spread in durations

    auto threeClose = natural;
    // Words 2, 3 and 4 now start at 0.740, 0.745 and 0.750 seconds. The ends are moved along so
    // that the durations stay ordinary and the crowded starts decide. Two such starts, as in
    // twoClose, are still accepted.
    threeClose[3].start = threeClose[2].start + 0.005;
    threeClose[4].start = threeClose[3].start + 0.005;
    threeClose[3].end = threeClose[3].start + 0.2;
    threeClose[4].end = threeClose[4].start + 0.25;
    EXPECT_FALSE(C::hasMeasuredTimings(threeClose));
    auto twoClose = natural;
    twoClose[3].start = twoClose[2].start + 0.005;
    twoClose[3].end = twoClose[3].start + 0.2;
    EXPECT_TRUE(C::hasMeasuredTimings(twoClose));

    auto shortWords = natural;
    // Three of eight words at 0.05 seconds are too many. Giving the third one 0.2 seconds again
    // leaves two, which pass.
    for (int i = 0; i < 3; ++i)
        shortWords[static_cast<size_t>(i)].end = shortWords[static_cast<size_t>(i)].start + 0.05;
    EXPECT_FALSE(C::hasMeasuredTimings(shortWords));
    shortWords[2].end = shortWords[2].start + 0.2;
    EXPECT_TRUE(C::hasMeasuredTimings(shortWords));

    auto tooLong = natural;
    tooLong[0].end = tooLong[0].start + 2.1;
    EXPECT_FALSE(C::hasMeasuredTimings(tooLong));
    auto notFinite = natural;
    // NaN makes every ordered comparison false, so a plain range check could let it through; this
    // case demands that it is refused.
    notFinite[1].start = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(C::hasMeasuredTimings(notFinite));
}

TEST(TranscriptChecks, MeaningfulSpeech) {
    EXPECT_FALSE(C::hasMeaningfulSpeech({}));
    const auto ws = words({"real", "speech"});
    // The cases below reuse these two timed words and change one thing each: a single timed word,
    // a text of three letters, a stock phrase, gibberish. Each change alone must be enough to
    // fail.
    EXPECT_TRUE(C::hasMeaningfulSpeech({segment(QStringLiteral("real speech"), 0, 0.9F, ws)}));
    EXPECT_FALSE(
        C::hasMeaningfulSpeech({segment(QStringLiteral("real speech"), 0, 0.9F, {ws[0]})}));
    EXPECT_FALSE(C::hasMeaningfulSpeech({segment(QStringLiteral("hey"), 0, 0.9F, ws)}));
    EXPECT_FALSE(
        C::hasMeaningfulSpeech({segment(QStringLiteral("Thanks for watching"), 0, 0.9F, ws)}));
    EXPECT_FALSE(C::hasMeaningfulSpeech({segment(QStringLiteral("aaaa bbbb"), 0, 0.9F, ws)}));
}

// A segment holding a word no speech engine hears keeps its other words,
// with word timings or with its text alone.
TEST(QualityFilter, AnImpossibleWordGoesAloneFromItsSegment) {
    const QString speech = QStringLiteral("we built a small table today for our kitchen");
    for (const QString& odd :
         {QStringLiteral("00:00:01,000 --> 00:00:02,000"), QString(500, QLatin1Char('x'))}) {
        SCOPED_TRACE(odd.left(30).toStdString());
        QStringList withOdd = speech.split(' ');
        // The timing line goes in as one list entry although it contains spaces. With word timings
        // it is therefore a single word; once joined into plain text it falls apart into three
        // pieces, and each of them must be recognised.
        withOdd.insert(5, odd);
        const auto timed =
            F::cleanTranscriptSegments({segment(withOdd.join(' '), 0.0, 0.9F, words(withOdd))});
        ASSERT_EQ(timed.size(), 1U);
        EXPECT_EQ(timed[0].text, speech);
        const auto untimed = F::cleanTranscriptSegments({segment(withOdd.join(' '), 0.0)});
        ASSERT_EQ(untimed.size(), 1U);
        EXPECT_EQ(untimed[0].text, speech);
    }
    // The limit itself is allowed: 60 characters pass and 61 do not. A clock time such as "10:30"
    // must not be mistaken for a piece of a subtitle timing line.
    EXPECT_FALSE(F::isImpossibleWord(QString(F::kLongestWordCharacters, QLatin1Char('a'))));
    EXPECT_TRUE(F::isImpossibleWord(QString(F::kLongestWordCharacters + 1, QLatin1Char('a'))));
    EXPECT_FALSE(F::isImpossibleWord(QStringLiteral("10:30")));
    EXPECT_FALSE(F::isImpossibleWord(QStringLiteral("well-known")));
}
