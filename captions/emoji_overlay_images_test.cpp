/*
 * Checks the size rule, the pixels and names of drawn emoji, the refusal to overwrite, the
 * lifetime of the folder behind a set of events, and that exported reactions agree with
 * emojiReactionsForCaptionLines. The tests draw with real fonts and write real files, so the
 * colour check needs a colour emoji font on the machine. Events made by makeEmojiExportEvents are
 * handed back to removeEmojiOverlayImages, or else their folders would stay behind.
 */
#include "captions/emoji_overlay_images.h"
#include "captions/emoji_reactions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>

using namespace vantorel;
using namespace vantorel::captions;

namespace {

// Builds a line whose words last 0.3 s each and whose span runs from the first start to the last
// end. The list must not be empty, since front() and back() are read. The text "x" matches none of
// the words, so results can be traced to the timings.
CaptionLine lineWith(const std::vector<std::pair<QString, double>>& words) {
    std::vector<core::WordTiming> timings;
    for (const auto& [w, t] : words) timings.push_back(core::WordTiming::make(w, t, t + 0.3));
    return CaptionLine::make("x", timings.front().start, timings.back().end, timings);
}

}  // namespace

TEST(EmojiOverlayImages, RenderSizes) {
    // 1080 × 0.22 is 237.6 and 720 × 0.22 is 158.4, both cut down. 1920 gives 422 and 320 gives
    // 70, which the limits turn into 260 and 72.
    EXPECT_EQ(emojiRenderSize(1080), 237);
    EXPECT_EQ(emojiRenderSize(720), 158);
    EXPECT_EQ(emojiRenderSize(1920), 260);
    EXPECT_EQ(emojiRenderSize(320), 72);
}

TEST(EmojiOverlayImages, ColourGlyphIsDrawn) {
    QTemporaryDir dir;
    const QString fire = QString::fromUcs4(U"\U0001F525", 1);
    const auto path = renderEmojiImage(fire, 72, dir.path());
    ASSERT_TRUE(path);
    // U+1F525 is 128293 in decimal, and the side is twice the 72 points asked for.
    EXPECT_EQ(QFileInfo(*path).fileName(), "vt_emoji_128293_144.png");
    const QImage image(*path);
    ASSERT_EQ(image.width(), 144);
    ASSERT_EQ(image.height(), 144);
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    int opaque = 0;
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 200) {
                ++opaque;
                // The painter's default pen is black, so a glyph from a monochrome font would have
                // equal red and blue and fail the count below.
                if (std::abs(qRed(p) - qBlue(p)) > 80) ++coloured;  // not grey
            }
        }
    }
    EXPECT_GT(opaque, 144 * 144 / 10);
    EXPECT_GT(coloured, opaque / 4);

    // A keycap is three scalars, the digit, U+FE0F and U+20E3, and they all appear in the name.
    const QString keycap = QString::fromUcs4(U"1\uFE0F\u20E3", 3);
    const auto keyPath = renderEmojiImage(keycap, 72, dir.path());
    ASSERT_TRUE(keyPath);
    EXPECT_EQ(QFileInfo(*keyPath).fileName(), "vt_emoji_49-65039-8419_144.png");
}

TEST(EmojiOverlayImages, NeverReplacesOrFollowsExistingFiles) {
    QTemporaryDir dir;
    const QString fire = QString::fromUcs4(U"\U0001F525", 1);
    const QString target = dir.filePath("victim.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The link must sit at exactly the name renderEmojiImage builds for this emoji and size. If
    // the naming changes, this string has to change too, or the test no longer meets an occupied
    // name.
    ASSERT_TRUE(QFile::link(target, dir.filePath("vt_emoji_128293_144.png")));
    EXPECT_FALSE(renderEmojiImage(fire, 72, dir.path()));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
}

TEST(EmojiOverlayImages, ExportEventsSharePrivateImages) {
    // Same emoji three times, 8 s apart, in lines given out of order.
    const std::vector<CaptionLine> lines{
        lineWith({{"amazing", 16.0}}), lineWith({{"amazing", 0.5}}), lineWith({{"stunning", 8.2}})};
    // "amazing" and "stunning" map to the same emoji, so different trigger words still lead to one
    // file.
    const auto events = makeEmojiExportEvents(lines, 320);
    ASSERT_EQ(events.size(), 3U);
    EXPECT_LT(events[0].startTime, events[1].startTime);
    EXPECT_EQ(events[0].imagePath, events[1].imagePath);
    EXPECT_EQ(events[1].imagePath, events[2].imagePath);
    EXPECT_EQ(events[0].renderSize, 72);
    const QFileInfo image(events[0].imagePath);
    EXPECT_TRUE(image.exists());
    // The folder is private and not the shared temp folder itself.
    const QString folder = image.absolutePath();
    EXPECT_NE(QDir(folder), QDir(QDir::tempPath()));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);

    // A second render at the same time gets its own files.
    const auto other = makeEmojiExportEvents(lines, 320);
    ASSERT_EQ(other.size(), 3U);
    EXPECT_NE(other[0].imagePath, events[0].imagePath);

    removeEmojiOverlayImages(events);
    EXPECT_FALSE(QFileInfo::exists(events[0].imagePath));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(other[0].imagePath));
    removeEmojiOverlayImages(events);  // already gone: quiet
    removeEmojiOverlayImages(other);
    EXPECT_FALSE(QFileInfo::exists(other[0].imagePath));
}

TEST(EmojiOverlayImages, LinesWithoutWordsGiveNothing) {
    // The text holds a word that has a reaction, but without word timings there is no moment to
    // show it.
    EXPECT_TRUE(makeEmojiExportEvents({CaptionLine::make("amazing", 0, 5)}, 1080).empty());
    EXPECT_TRUE(makeEmojiExportEvents({}, 1080).empty());
}

// The language model's suggestions for a clip choose reactions in the
// export as they do in the preview: both come from the same lines through
// the same choice, on words as the speech engine gives them (no case, no
// punctuation).
TEST(EmojiOverlayImages, SuggestionsReachTheExportAsThePreviewShowsThem) {
    // The lexicon's tables do not contain this emoji, so finding it proves that a suggestion was
    // used.
    const QString unicorn = QString::fromUcs4(U"\U0001F984");
    const std::vector<CaptionLine> lines{
        lineWith({{"so", 0.4}, {"the", 0.8}, {"crowd", 1.2}, {"went", 1.6}}),
        lineWith({{"wild", 2.0}, {"that", 2.6}, {"night", 3.0}}),
    };
    using Suggestions = std::vector<core::ClipRationale::LLMEmoji>;
    const struct {
        const char* name;
        std::optional<Suggestions> suggestions;
        bool expected;  // the suggested emoji is shown on "went"
    } cases[] = {
        {"no rationale", std::nullopt, false},
        {"phrase across two lines", Suggestions{{unicorn, "Went Wild!"}}, true},
        {"phrase not spoken", Suggestions{{unicorn, "went home"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = emojiReactionsForCaptionLines(lines, c.suggestions);
        const auto exported = makeEmojiExportEvents(lines, 1080, c.suggestions);
        // ASSERT stops here on a length mismatch, before the loop indexes both lists.
        ASSERT_EQ(exported.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(exported[i].emoji, shown[i].emoji);
            EXPECT_EQ(exported[i].startTime, shown[i].startTime);
        }
        const auto suggested = std::find_if(shown.begin(), shown.end(),
                                            [&](const auto& e) { return e.emoji == unicorn; });
        EXPECT_EQ(suggested != shown.end(), c.expected);
        if (suggested != shown.end()) {
            // "went" is a stop word in the lexicon, so the suggestion has to bypass that filter.
            EXPECT_EQ(suggested->triggerWord, QStringLiteral("went"));
            // The overlay appears 0.38 s before the word: 1.6 becomes 1.22.
            EXPECT_DOUBLE_EQ(suggested->startTime, 1.6 - 0.38);
            // 12 ranks above the 11 that the lexicon gives a known phrase.
            EXPECT_DOUBLE_EQ(suggested->score, 12.0);
        }
        removeEmojiOverlayImages(exported);
    }
}
