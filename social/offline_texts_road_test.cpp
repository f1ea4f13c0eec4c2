// The offline texts a real analysis run leaves behind: clip titles, hooks,
// chapter titles and post descriptions, over speech the recogniser heard
// (lower-case words without punctuation, to which the transcription adds
// sentences and capitals). Each talk is analysed once per build of this
// test binary.

#include "chapters/chapter_generation_service.h"
#include "chapters/chapters_error.h"
#include "core/database_service.h"
#include "language/clip_metadata_generator.h"
#include "language/llm_service.h"
#include "language/title_quality_gate.h"
#include "language/title_ranking.h"
#include "pipeline/processing_view_model.h"
#include "platform/word_tagger.h"
#include "social/social_tab_model.h"
#include "testing/media_fixtures.h"
#include "testing/no_language_model.h"
#include "testing/shared_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>
#include <ostream>

namespace vantorel::social {
namespace {

// An interview: two voices taking turns, about eight minutes.
const QStringList& interviewTurns() {
    static const QStringList turns{
        "Welcome back to the show. Today we are talking about how a small bakery grew from one "
        "oven in a garage to three shops across the city.",
        "Thanks for having me. It really started by accident, because my neighbours kept asking "
        "for the sourdough bread I baked every weekend for my family.",
        "So what was the moment you decided to sell the bread instead of giving it away?",
        "A farmer at the Saturday market offered me half of his table for the summer. I sold forty "
        "loaves on the first morning and ran out before ten.",
        "That sounds like a great first day. How did you keep up with the orders after that?",
        "Honestly, I did not keep up at first. I woke up at three every morning, and my kitchen "
        "oven could only bake six loaves at a time.",
        "Let's talk about the money side, because most people never see that part of a small "
        "business.",
        "The flour was cheap, but the electricity bill doubled in one month. I learned to bake in "
        "big batches at night when the power costs less.",
        "What did you spend your first real profit on?",
        "I bought a used deck oven from a restaurant that was closing down. It cost less than a "
        "new car, and it baked sixty loaves in one hour.",
        "Moving on to the first shop. How did you choose the location?",
        "We counted people walking past three empty shops on a Tuesday morning. The corner near "
        "the train station had four times more people than the others.",
        "Was it hard to get a loan from the bank?",
        "The first two banks said no because I had no business plan. The third bank said yes after "
        "I showed them a year of market sales in a notebook.",
        "That notebook sounds important. What did you write in it?",
        "Every sale, every loaf, every rainy day, and every customer who asked for something we "
        "did not have. The notebook told us what to bake next.",
        "Now let's talk about hiring. When did you bring in your first employee?",
        "After six months in the shop. My back hurt every night, and I finally admitted that I "
        "could not knead two hundred kilograms of dough alone.",
        "How do you train a new baker to make bread the way you do?",
        "We bake side by side for two weeks. I never give written recipes at first, because bread "
        "changes with the weather and the flour.",
        "That is surprising. Why does the weather matter so much for bread?",
        "Warm air makes the dough rise faster, and wet air makes the crust soft. A good baker "
        "watches the dough, not the clock on the wall.",
        "Let's go to the second shop. What made you open another one so quickly?",
        "The line outside the first shop went around the corner every Saturday. People waited "
        "twenty minutes, and some of them gave up and left.",
        "Did the second shop work as well as the first one?",
        "No, it lost money for eight months. We opened it in a quiet street where rent was low, "
        "but nobody walked by in the evening.",
        "What did you change to save the second shop?",
        "We started a morning coffee counter for office workers. Coffee brought people in, and "
        "then they bought bread and pastries for lunch.",
        "Next, I want to ask about mistakes. What was the biggest mistake you made?",
        "I tried to sell cakes for weddings. Every cake took two full days, and one broken cake on "
        "a hot afternoon cost us more than a week of bread.",
        "So you stopped making wedding cakes?",
        "Yes, we stopped after one summer. Now we only bake what we can make well every single "
        "day, and that focus saved the business.",
        "How do you decide on prices when flour and butter keep getting more expensive?",
        "We look at the cost of every loaf once a month. If the cost goes up, we raise the price a "
        "little, and we explain the reason on a chalkboard.",
        "Do customers get angry when prices go up?",
        "Most customers understand when you tell them the truth. They get angry when the bread "
        "gets smaller and nobody says anything.",
        "Let's talk about the third shop, which opened last spring.",
        "The third shop is a bakery school as well as a shop. On Sunday afternoons we teach "
        "families how to bake bread at home.",
        "Why would a bakery teach people to bake their own bread?",
        "People who learn how hard it is to bake good bread respect the work. Many of them become "
        "our most loyal customers afterwards.",
        "What advice would you give to someone who wants to start a food business?",
        "Start small and sell to real customers as early as possible. Keep a notebook of every "
        "sale, and listen to what people ask for.",
        "And what should they avoid at the beginning?",
        "Avoid big loans before you know your numbers. Avoid products that take too long to make, "
        "and never stop tasting your own food.",
        "Finally, what comes next for the bakery?",
        "We want to deliver fresh bread to schools in the morning. Children should eat real bread, "
        "and we already bake enough every night.",
        "That is a wonderful plan. Thank you for sharing your story with us today.",
        "Thank you for listening. Come by the shop on Saturday, and the first loaf is on me."};
    return turns;
}

// Speech of alternating voices with a pause after each turn, over a still
// picture: an H.264/AAC MP4.
bool makeInterviewVideo(const QString& path) {
    QTemporaryDir dir;
    QStringList parts;
    const QStringList voices{QStringLiteral("en-us"), QStringLiteral("en-gb+f3")};
    for (int i = 0; i < interviewTurns().size(); ++i) {
        const QString wav = dir.filePath(QStringLiteral("t%1.wav").arg(i));
        QString error;
        if (!vantorel::testing::runTool(
                "espeak-ng", {"-v", voices[i % 2], "-s", "125", "-w", wav, interviewTurns()[i]},
                &error)) {
            ADD_FAILURE() << "espeak-ng failed: " << error.toStdString();
            return false;
        }
        parts << wav
              << vantorel::testing::makeToneWav(dir.filePath(QStringLiteral("p%1.wav").arg(i)),
                                                0.8);
    }
    const QString speech = vantorel::testing::concatWavs(dir.filePath("speech.wav"), parts);
    if (speech.isEmpty()) return false;
    QString error;
    if (!vantorel::testing::runFFmpeg(
            {"-y",      "-hide_banner", "-loglevel", "error",
             "-f",      "lavfi",        "-i",        "color=c=0x4a6b8a:s=160x120:r=5",
             "-i",      speech,         "-c:v",      "libx264",
             "-preset", "ultrafast",    "-tune",     "stillimage",
             "-c:a",    "aac",          "-shortest", path},
            &error)) {
        ADD_FAILURE() << "ffmpeg interview fixture failed: " << error.toStdString();
        return false;
    }
    return true;
}

bool makeGardenTalkVideo(const QString& path) {
    return !vantorel::testing::makeSceneTalkVideo(path, vantorel::testing::gardenTalkSentences(),
                                                  1.2, 12.0, 160, 120)
                .isEmpty();
}

struct Talk {
    const char* name;
    bool (*make)(const QString& path);
    int maxClips;
};

void PrintTo(const Talk& talk, std::ostream* os) {
    *os << talk.name;
}

// The store a run over the talk left, in a folder shared by this binary's
// test processes; empty with `error` set when the run failed.
QString analysedStore(const Talk& talk, QString* error) {
    const QString folder = vantorel::testing::sharedFixtureFolder(
        QStringLiteral("offline-texts-") + QLatin1String(talk.name), [&](const QString& folder) {
            const QString video = QDir(folder).filePath("talk.mp4");
            if (!talk.make(video)) {
                *error = QStringLiteral("no talk video");
                return false;
            }
            core::DatabaseService store;
            store.open(QDir(folder).filePath("analysis.db"));
            language::LLMService llm(std::make_shared<vantorel::testing::NoLanguageModel>());
            const core::Project project = core::Project::create(
                QLatin1String(talk.name), video, vantorel::testing::probeDuration(video));
            store.saveProject(project);
            pipeline::ProcessingServices services;
            services.prepareEditingProxy = false;
            services.sendCompletionNotice = false;
            services.thumbnailFolder = folder + QStringLiteral("/thumbs");
            services.exportsFolder = folder + QStringLiteral("/exports");
            services.store = &store;
            services.llm = &llm;
            pipeline::ProcessingOptions options;
            options.maxClips = talk.maxClips;
            pipeline::ProcessingViewModel run(project, options, services);
            QSignalSpy finished(&run, &pipeline::ProcessingViewModel::finished);
            run.startProcessing();
            if (run.isRunning() && !finished.wait(900000)) *error = "run timed out";
            if (!run.isComplete()) *error += run.errorMessage();
            QThreadPool::globalInstance()->waitForDone();
            return error->isEmpty();
        });
    return folder.isEmpty() ? QString() : QDir(folder).filePath("analysis.db");
}

// The words of a text, lower case, without punctuation.
QStringList plainWords(const QString& text) {
    QStringList words;
    QString current;
    for (const QChar c : text.toLower() + QLatin1Char(' ')) {
        if (c.isLetterOrNumber() || c == QLatin1Char('\'') || c == QChar(0x2019)) {
            current += c == QChar(0x2019) ? QLatin1Char('\'') : c;
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
    }
    return words;
}

// Whether the text is a run of consecutive words of the transcript.
bool isRunOf(const QString& text, const QStringList& transcriptWords) {
    const QStringList words = plainWords(text);
    if (words.isEmpty()) return false;
    for (qsizetype i = 0; i + words.size() <= transcriptWords.size(); ++i)
        if (transcriptWords.mid(i, words.size()) == words) return true;
    return false;
}

bool hasNounOrVerb(const QString& text) {
    for (const auto& token : platform::WordTagger::tagWords(text))
        if (token.lexicalClass == platform::LexicalClass::Noun ||
            token.lexicalClass == platform::LexicalClass::Verb)
            return true;
    return false;
}

bool startsWithCapital(const QString& text) {
    for (const QChar c : text)
        if (c.isLetterOrNumber()) return c.isUpper() || c.isDigit();
    return false;
}

QString spokenText(const core::TranscriptSegments& segments, double from, double to) {
    QStringList words;
    for (const auto& s : segments)
        for (const auto& w : s.wordTimings)
            if (w.end > from && w.start < to) words << w.word;
    return words.join(QLatin1Char(' '));
}

class OfflineTextsRoadTest : public ::testing::TestWithParam<Talk> {};

TEST_P(OfflineTextsRoadTest, EveryTextIsTheClipsOwnWordsAndNoTwoClipsShareATitle) {
    QString error;
    const QString storePath = analysedStore(GetParam(), &error);
    ASSERT_FALSE(storePath.isEmpty()) << error.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(storePath, dir.filePath("analysis.db")));
    core::DatabaseService store;
    store.open(dir.filePath("analysis.db"));
    const auto projects = store.fetchAllProjects();
    ASSERT_EQ(projects.size(), 1u);
    const core::Project project = projects.front();
    const auto clips = store.fetchClips(project.id);
    const core::TranscriptSegments transcript =
        store.loadLatestTranscript(project.id).value_or(core::TranscriptSegments{});
    ASSERT_GE(clips.size(), 2u);
    const QStringList allWords = plainWords(spokenText(transcript, 0, 1e9));

    QStringList titles;
    for (const core::Clip& clip : clips) {
        const QString title = clip.title;
        SCOPED_TRACE("clip \"" + title.toStdString() + "\"");
        for (const QString& other : titles)
            EXPECT_NE(language::normalizedTitleKey(title), language::normalizedTitleKey(other))
                << "shared with \"" << other.toStdString() << "\"";
        titles << title;
        EXPECT_TRUE(startsWithCapital(title));
        for (const char* stock : {": The Key Moment", " Actually Means", " Matters"})
            EXPECT_FALSE(title.endsWith(QLatin1String(stock)));

        const QString hook = clip.hookText;
        SCOPED_TRACE("hook \"" + hook.toStdString() + "\"");
        EXPECT_TRUE(startsWithCapital(hook));
        EXPECT_FALSE(language::isDanglingFragment(hook));
        EXPECT_TRUE(isRunOf(hook, allWords) ||
                    language::ClipMetadataGenerator::isStockHookLine(hook));

        const QString description = SocialTabModel::contentDescription(clip, clip.title);
        SCOPED_TRACE("description \"" + description.toStdString() + "\"");
        EXPECT_TRUE(startsWithCapital(description));
        EXPECT_TRUE(hasNounOrVerb(description));
        EXPECT_TRUE(isRunOf(description, allWords));
        EXPECT_FALSE(description.contains(clip.aiReason.trimmed()) && !clip.aiReason.isEmpty());
    }

    language::LLMService llm(std::make_shared<vantorel::testing::NoLanguageModel>());
    chapters::ChapterGenerationService::GenerationContext context;
    context.database = &store;
    context.llm = &llm;
    std::vector<chapters::Chapter> found;
    try {
        found = chapters::ChapterGenerationService::generate(project, true, {}, context);
    } catch (const chapters::ChaptersError& e) {
        // A talk too short for chapters says so; the interview never is.
        EXPECT_LT(project.duration, 180.0) << e.what();
    }
    for (const auto& chapter : found) {
        SCOPED_TRACE("chapter \"" + chapter.title.toStdString() + "\"");
        EXPECT_TRUE(startsWithCapital(chapter.title));
        if (chapter.title == QLatin1String("Intro")) continue;
        EXPECT_TRUE(hasNounOrVerb(chapter.title));
        EXPECT_TRUE(isRunOf(chapter.title, allWords));
    }
    if (project.duration >= 180.0) {
        EXPECT_GE(found.size(), 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(Talks, OfflineTextsRoadTest,
                         ::testing::Values(Talk{"garden-talk", makeGardenTalkVideo, 6},
                                           Talk{"interview", makeInterviewVideo, 10}),
                         [](const auto& info) {
                             return info.index == 0 ? std::string("GardenTalk")
                                                    : std::string("TwoVoiceInterview");
                         });

}  // namespace
}  // namespace vantorel::social
