// Scripts written by CoreASSGenerator rendered for real by ffmpeg's libass
// filter: colours of the active word at the right moment, injection attempts,
// and random hostile text that must always give a script libass accepts.
#include "captions/core_ass_generator.h"
#include "media/ffmpeg_arguments.h"

#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace vantorel;
using namespace vantorel::captions;
using namespace vantorel::captions::CoreASSGenerator;

namespace {

// Writes UTF-8 and reports failure to open or write. An empty text succeeds with 0 bytes. The file
// closes on return, so its content is flushed before ffmpeg reads it.
bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(text.toUtf8()) >= 0;
}

// Burns the script onto a black clip and returns the frame at `time`.
QImage renderFrame(const QString& folder, const QString& script, int w, int h, double time) {
    // Both names are fixed, so each call in the same folder overwrites the last script and frame.
    // The returned image is already in memory and is not affected by later calls.
    const QString assPath = folder + "/captions.ass";
    const QString pngPath = folder + "/frame.png";
    if (!writeText(assPath, script)) return {};
    QString error;
    // The clip runs half a second past the wanted time so that a frame exists there. Placing -ss
    // after the input makes ffmpeg decode and discard up to that time, so the subtitle filter sees
    // the true timestamps. The script's path is read as part of a filter graph, where colons,
    // commas and quotes have a meaning, hence filterGraphPath.
    const bool ok = vantorel::testing::runFFmpeg(
        {"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
         QString("color=c=black:s=%1x%2:r=25:d=%3").arg(w).arg(h).arg(time + 0.5), "-vf",
         "ass=filename=" + media::filterGraphPath(assPath), "-ss", QString::number(time, 'f', 3),
         "-frames:v", "1", pngPath},
        &error);
    if (!ok) {
        // Marks the test as failed here with ffmpeg's own message. The null image lets callers
        // stop with an assertion before they look at pixels.
        ADD_FAILURE() << "ffmpeg failed: " << error.toStdString();
        return {};
    }
    // Set VANTOREL_TEST_KEEP_FRAMES to keep the frames among the test's pictures.
    if (qEnvironmentVariableIsSet("VANTOREL_TEST_KEEP_FRAMES"))
        QFile::copy(pngPath, vantorel::testing::picturePath(
                                 QString("ass_frame_%1.png").arg(time, 0, 'f', 1)));
    return QImage(pngPath).convertToFormat(QImage::Format_RGB32);
}

struct ColourStats {
    int count = 0;
    double meanX = 0;
};

// Counts the pixels that satisfy pred and averages their columns. Without a match meanX is -1,
// left of any real column, and the division by zero is avoided.
template <typename Pred>
ColourStats stats(const QImage& image, Pred pred) {
    ColourStats s;
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (pred(qRed(p), qGreen(p), qBlue(p))) {
                ++s.count;
                sum += x;
            }
        }
    }
    s.meanX = s.count ? sum / s.count : -1;
    return s;
}

// The limits leave a gap between red and white: an edge pixel half red and half white, about (255,
// 128, 128), counts as neither, so blended edges do not blur the two positions.
bool isRed(int r, int g, int b) {
    return r > 150 && g < 90 && b < 90;
}
bool isWhite(int r, int g, int b) {
    return r > 200 && g > 200 && b > 200;
}

// Words follow each other without pauses, each lasting step seconds. Three words from 0 with step
// 1 cover 0–1, 1–2 and 2–3, and the line ends with the last word.
CaptionLine lineOf(const QStringList& texts, double start, double step) {
    std::vector<core::WordTiming> words;
    for (int i = 0; i < texts.size(); ++i)
        words.push_back(core::WordTiming::make(texts[i], start + i * step, start + (i + 1) * step));
    return CaptionLine::make(texts.join(u' '), start, start + texts.size() * step, words);
}

// Every override block of a Dialogue text is one of ours: "{\...}" with no
// brace inside; braces from caption text appear only escaped as "\{".
bool overrideBlocksWellFormed(const QString& text, QString* why) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Must come before the test for a plain brace, or an escaped one would be taken for the
        // start of a block. The extra step skips the brace itself.
        if (c == u'\\' && i + 1 < text.size() && text[i + 1] == u'{') {
            ++i;
            continue;
        }
        if (c != u'{') continue;
        const qsizetype close = text.indexOf(u'}', i);
        if (close < 0) {
            *why = "unclosed block";
            return false;
        }
        const QString block = text.mid(i + 1, close - i - 1);
        // A block of the generator's own starts with a backslash tag. A second opening brace
        // inside would mean that caption text had slipped into the block.
        if (!block.startsWith(u'\\') || block.contains(u'{')) {
            *why = "foreign block: " + block;
            return false;
        }
        // Continues after the closing brace. A closing brace outside any block is let through.
        i = close;
    }
    return true;
}

}  // namespace

TEST(AssRender, ActiveWordColourMovesWithTime) {
    // The folder's name holds a space, comma, brackets, semicolon, quote and colon, so every frame
    // here also tests the quoting of paths in the filter graph.
    QTemporaryDir dir(QDir::tempPath() + "/ass render, [x]; it's:XXXXXX");
    ASSERT_TRUE(dir.isValid());
    CaptionStyle style;
    style.animation = CaptionAnimation::wordByWord;
    // With neither backdrop nor shadow, the fills of the words are what the two colour counts
    // measure.
    style.pillBackdropEnabled = false;
    style.textColorHex = "#FF0000";
    style.inactiveTextColorHex = "#FFFFFF";
    style.shadowEnabled = false;
    style.size = CaptionSize::medium;
    const int w = 480;
    const int h = 270;
    const QString script = makeScript({lineOf({"WORD", "WORD", "WORD"}, 0.0, 1.0)}, style, w, h,
                                      false, std::nullopt, 0);
    // One event for each word's turn as the active one.
    ASSERT_EQ(dialogueCount(script), 3);

    double previousRed = -1;
    // Each time is the middle of a word's second, well away from the moments when the colour
    // changes.
    for (const double t : {0.5, 1.5, 2.5}) {
        const QImage frame = renderFrame(dir.path(), script, w, h, t);
        ASSERT_FALSE(frame.isNull());
        const auto red = stats(frame, isRed);
        const auto white = stats(frame, isWhite);
        // Without enough pixels of both colours the means compared below would say nothing.
        ASSERT_GT(red.count, 50) << "no active word at " << t;
        ASSERT_GT(white.count, 50) << "no inactive words at " << t;
        EXPECT_GT(red.meanX, previousRed) << "active word did not move right at " << t;
        previousRed = red.meanX;
        if (t < 1) {
            EXPECT_LT(red.meanX, white.meanX);
        } else if (t > 2) {
            EXPECT_GT(red.meanX, white.meanX);
        } else {
            // The three words are identical, so the middle one must sit near the frame's centre:
            // within 48 px of 240.
            EXPECT_NEAR(red.meanX, w / 2.0, w * 0.1);
        }
    }
    // After the line's end nothing is drawn.
    const QImage after = renderFrame(dir.path(), script, w, h, 3.3);
    EXPECT_EQ(stats(after, isWhite).count + stats(after, isRed).count, 0);
}

TEST(AssRender, CaptionTextCannotInjectOverrideTags) {
    QTemporaryDir dir;
    CaptionStyle style;  // static, white text
    style.textColorHex = "#FFFFFF";
    // ASS writes colours as blue, green, red, so 0000FF is pure red. Had any of these tags taken
    // effect, red pixels would appear in text that is styled white.
    const QString hostile = "{\\1c&H0000FF&\\fs200}HACK \\{\\1c&H0000FF&} \\N{\\c&H0000FF&}";
    const QString script =
        makeScript({CaptionLine::make(hostile, 0, 2)}, style, 480, 270, false, std::nullopt, 0);
    const auto events = script.split(u'\n').filter("Dialogue:");
    // The text must stay within a single event, whatever it contains.
    ASSERT_EQ(events.size(), 1);
    QString why;
    // The text is the tenth field and may hold commas of its own, so everything from field 9
    // onwards is taken together.
    EXPECT_TRUE(overrideBlocksWellFormed(events[0].section(u',', 9), &why)) << why.toStdString();
    const QImage frame = renderFrame(dir.path(), script, 480, 270, 1.0);
    ASSERT_FALSE(frame.isNull());
    // White pixels show that the text is still drawn as text. Without this check, a script that
    // showed nothing would pass the test for red.
    EXPECT_GT(stats(frame, isWhite).count, 50);
    EXPECT_EQ(stats(frame, isRed).count, 0);
}

TEST(AssRender, RandomHostileTextAlwaysGivesAValidScript) {
    // Fragments that matter to the format or to text shaping: braces and backslashes, line breaks,
    // a complete event, section and style headers, drawing commands, joined emoji, right-to-left
    // text, stacked accents, invisible characters and a very long word. They are glued together at
    // random below.
    const QStringList pieces{"{",
                             "}",
                             "\\",
                             "\\N",
                             "\n",
                             "\r\n",
                             ",",
                             "Dialogue: 0,0:00:00.00,9:00:00.00,Default,,0,0,0,,X",
                             "\t",
                             "{\\p1}m 0 0 l 100 0{\\p0}",
                             "&H0000FF&",
                             "\\{",
                             "\\}",
                             "{\\r}",
                             "[Events]",
                             "Style: Evil,Arial",
                             QString::fromUcs4(U"\U0001F525", 1),
                             QString::fromUcs4(U"\U0001F469\u200D\U0001F469\u200D\U0001F467", 5),
                             QString::fromUtf8("مرحبا بالعالم"),
                             QString::fromUtf8("שלום"),
                             QString::fromUtf8("e\u0301\u0301\u0301"),
                             QString(QChar(0x200B)),
                             QString(QChar(0)),
                             QString(600, u'W'),
                             "word",
                             "ok.",
                             "'",
                             "\"",
                             "%",
                             "\\h",
                             "\\n",
                             QString::fromUtf8("\u202Eevil\u202C"),
                             "@font"};
    // A fixed seed gives the same scripts on each run, so a failing round can be repeated.
    QRandomGenerator random(20261217);
    QTemporaryDir dir;
    for (int round = 0; round < 16; ++round) {
        CaptionStyle style;
        // The options follow remainders of different divisors, so their combinations vary from
        // round to round. Round 7, for example, is popIn, unstacked, without backdrop, with
        // emphasis and a boxed active word.
        style.animation = round % 4 == 0   ? CaptionAnimation::static_
                          : round % 4 == 1 ? CaptionAnimation::wordByWord
                          : round % 4 == 2 ? CaptionAnimation::karaoke
                                           : CaptionAnimation::popIn;
        style.stackedDuoEnabled = round % 3 == 0;
        style.pillBackdropEnabled = round % 2 == 0;
        style.forceAllCaps = round % 5 == 0;
        style.smartEmphasisEnabled = round % 2 == 1;
        style.activeWordBoxed = round % 6 == 1;
        style.textEffect = static_cast<CaptionTextEffect>(round % 7);
        // The font name goes through the same fragments as the text, since a comma or line break
        // in it could damage the header.
        style.customFontFamilyName = pieces[random.bounded(pieces.size())];
        std::vector<CaptionLine> lines;
        double t = 0;
        const int lineCount = 1 + random.bounded(4);
        for (int l = 0; l < lineCount; ++l) {
            QStringList words;
            const int wordCount = 1 + random.bounded(5);
            for (int k = 0; k < wordCount; ++k) {
                QString word;
                // The limit is drawn anew on each pass. The first pass always succeeds and the
                // third is the last possible, so a word has one to three fragments.
                for (int p = 0; p < 1 + random.bounded(3); ++p)
                    word += pieces[random.bounded(pieces.size())];
                words << word;
            }
            // A word lasts between 0.2 and 0.6 s.
            CaptionLine line = lineOf(words, t, 0.2 + random.bounded(5) * 0.1);
            if (round % 4 == 0) line.wordTimings.clear();  // static lines from text alone
            // Lines are kept 0.1 s apart, so they do not overlap.
            t = line.endTime + 0.1;
            lines.push_back(line);
        }
        const QString script =
            makeScript(lines, style, 320, 180, round % 2 == 0, std::nullopt, 0.05 * round);

        // Structure: the fixed header, then only Dialogue lines, each with ten fields.
        const QStringList scriptLines = script.split(u'\n');
        // The script ends with a line break, which leaves an empty last element. The loop over
        // events below stops before it.
        ASSERT_EQ(scriptLines.last(), "");
        EXPECT_EQ(scriptLines[15].left(7), "Format:");
        // A style in the ASS format has 23 fields. A comma carried in by the random font name
        // would make 24 and shift all values behind it.
        for (int i = 10; i <= 12; ++i) EXPECT_EQ(scriptLines[i].split(u',').size(), 23) << i;
        // A line break that survived from caption text would show up here as a line without the
        // Dialogue prefix.
        for (qsizetype i = 16; i + 1 < scriptLines.size(); ++i) {
            const QString& line = scriptLines[i];
            ASSERT_TRUE(line.startsWith("Dialogue: ")) << line.left(200).toStdString();
            // Nine commas separate ten fields. More are allowed, because the last field is free
            // text.
            ASSERT_GE(line.count(u','), 9);
            QString why;
            EXPECT_TRUE(overrideBlocksWellFormed(line.section(u',', 9), &why))
                << why.toStdString() << " in " << line.left(300).toStdString();
        }

        // libass reads and renders every event.
        const QString assPath = dir.filePath(QString("fuzz%1.ass").arg(round));
        ASSERT_TRUE(writeText(assPath, script));
        QString error;
        // The null output discards the frames, so this checks that the script is read and rendered
        // without an error, not how it looks. A tiny picture at 5 fps keeps the sixteen rounds
        // quick, and the clip runs past the end of the last line.
        EXPECT_TRUE(vantorel::testing::runFFmpeg(
            {"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
             QString("color=c=black:s=160x90:r=5:d=%1").arg(t + 1.5, 0, 'f', 2), "-vf",
             "ass=filename=" + media::filterGraphPath(assPath), "-f", "null", "-"},
            &error))
            << "round " << round << ": " << error.toStdString();
    }
}

namespace {

// The script without its underlay events: the text alone.
QString textOnly(const QString& script) {
    QStringList kept;
    // Underlays are recognised by layer 0, the first field of an event. Header lines and events on
    // other layers are kept in their order.
    for (const auto& line : script.split(u'\n'))
        if (!line.startsWith("Dialogue: 0,")) kept << line;
    return kept.join(u'\n');
}

// Starts from a null rectangle, which a union ignores, so an entirely dark image gives an invalid
// box that callers must check. The grey limit of 40 leaves out faint edges, and a black backdrop
// on the black clip does not count.
QRect litBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 40) box |= QRect(x, y, 1, 1);
    return box;
}

// Whether (x, y) is within `reach` pixels of a lit pixel of `image`.
bool nearLit(const QImage& image, int x, int y, int reach) {
    // Searches a square, not a circle: a reach of 1 looks at the pixel and its eight neighbours.
    // Positions outside the image are skipped, so callers may ask about its border.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (image.rect().contains(px, py) && qGray(image.pixel(px, py)) > 40) return true;
        }
    return false;
}

}  // namespace

// A row's effect copies lie under every word, the last one included, in the
// copy's own look: the pixels the underlays add around the row's last word
// (where the text alone draws nothing) take the copy's colour, and the echo
// trail is faint rather than a second solid word.
TEST(AssRender, EffectCopiesLieUnderTheLastWordOfARow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using Pixel = std::function<bool(int, int, int)>;
    struct Case {
        const char* name;
        CaptionTextEffect effect;
        QString textColour;
        Pixel copy;  // a pixel of the copy
        int copiesAtLeast;
        Pixel never;  // a pixel the copy must not give
    };
    // The glow takes the red of the active word while the last word itself is white, so white
    // around it would be a copy in the wrong colour. Glow fades outwards, hence its low limit of
    // 40. The echo must be a middle grey between 90 and 170, and the glitch copy is found by its
    // cyan side.
    const Case cases[] = {
        {"glow", CaptionTextEffect::glow, "#FF0000",
         [](int r, int g, int b) { return r > 40 && g < 30 && b < 30; }, 1000,
         [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }},
        {"echo", CaptionTextEffect::echo, "#FFFFFF",
         [](int r, int g, int b) {
             return r > 90 && r < 170 && std::abs(r - g) < 20 && std::abs(g - b) < 20;
         },
         500, [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; }},
        {"glitch", CaptionTextEffect::glitch, "#FFFFFF",
         [](int r, int g, int b) { return b > 90 && g > 80 && r < 50; }, 300,
         [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; }},
    };
    const int w = 720;
    const int h = 1280;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptionStyle style;
        style.animation = CaptionAnimation::wordByWord;
        style.pillBackdropEnabled = true;  // a caption box: underlays are drawn
        style.textColorHex = c.textColour;
        style.inactiveTextColorHex = "#FFFFFF";
        style.shadowEnabled = false;
        style.size = CaptionSize::medium;
        style.textEffect = c.effect;
        style.textEffectIntensity = 1.0;
        const QString script = makeScript({lineOf({"MOON", "MOON", "MOON"}, 0.0, 1.0)}, style, w, h,
                                          false, std::nullopt, 0);
        // The first word is spoken; the last waits, drawn inactive.
        const QImage text = renderFrame(dir.path(), textOnly(script), w, h, 0.4);
        // The same moment with and without underlays, so what differs between the two pictures
        // comes from the copies.
        const QImage full = renderFrame(dir.path(), script, w, h, 0.4);
        ASSERT_FALSE(text.isNull());
        ASSERT_FALSE(full.isNull());
        if (qEnvironmentVariableIsSet("VANTOREL_TEST_KEEP_FRAMES"))
            full.save(vantorel::testing::picturePath(QString("ass_effect_%1.png").arg(c.name)));
        // The row is located from the text alone, because the copies would widen the box.
        const QRect row = litBox(text);
        ASSERT_TRUE(row.isValid());
        // The last word's third of the row, with room for the copies' spread.
        const QRect last(row.left() + row.width() * 3 / 4, row.top() - 24, row.width() / 4 + 24,
                         row.height() + 48);
        int copies = 0;
        int wrong = 0;
        // The area begins at three quarters of the row. The last of three equal words begins near
        // two thirds, so the middle word's copies stay mostly outside.
        for (int y = last.top(); y <= last.bottom(); ++y)
            for (int x = last.left(); x <= last.right(); ++x) {
                // The area's added margin may pass the frame's edge, so bounds are tested before
                // any pixel is read. Pixels on the text or right beside it are left out, as
                // smoothed letter edges could pass for a copy.
                if (!full.rect().contains(x, y) || nearLit(text, x, y, 1)) continue;
                const QRgb p = full.pixel(x, y);
                if (c.copy(qRed(p), qGreen(p), qBlue(p))) ++copies;
                if (c.never(qRed(p), qGreen(p), qBlue(p))) ++wrong;
            }
        EXPECT_GE(copies, c.copiesAtLeast) << "wrong " << wrong;
        // Tolerates a few stray pixels, while a second solid word would give far more.
        EXPECT_LT(wrong, 10);
    }
}

// A row that moves as a whole takes the spaces between its words along: a
// stacked row zooming in is narrower by the zoom's own factor, spaces
// included, so its words stay as far apart as the preview draws them.
TEST(AssRender, AZoomingRowScalesItsSpacesWithItsWords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int w = 720;
    const int h = 1280;
    CaptionStyle style;
    style.animation = CaptionAnimation::wordByWord;
    style.stackedDuoEnabled = true;
    style.stackedRowEnterTransition = CaptionRowEnterTransition::zoom;
    // Active and inactive words share one colour, so the measured width does not depend on whose
    // turn it is.
    style.textColorHex = "#FFFFFF";
    style.inactiveTextColorHex = "#FFFFFF";
    style.shadowEnabled = false;
    style.size = CaptionSize::large;
    struct Case {
        const char* name;
        CaptionTextEffect effect;
    };
    for (const Case c :
         {Case{"plain", CaptionTextEffect::none}, Case{"neon", CaptionTextEffect::neon},
          Case{"echo", CaptionTextEffect::echo}}) {
        SCOPED_TRACE(c.name);
        style.textEffect = c.effect;
        // Short words: the spaces make up much of the row.
        CaptionLine line = lineOf({"i", "a", "i", "a", "o", "u", "o", "u"}, 0.0, 1.0);
        // Splits the eight words into two rows of four. It is set before the script is made, as it
        // decides the stacking.
        line.firstLineWordCount = 4;
        const QString script = textOnly(makeScript({line}, style, w, h, false, std::nullopt, 0));
        // 40 ms in, the zoom has grown from 78 % a quarter of the way to 104 %.
        const QImage entering = renderFrame(dir.path(), script, w, h, 0.04);
        // Still within the first word's second, so both frames show the same word active and
        // differ by the zoom alone.
        const QImage rest = renderFrame(dir.path(), script, w, h, 0.6);
        ASSERT_FALSE(entering.isNull());
        ASSERT_FALSE(rest.isNull());
        const QRect a = litBox(entering);
        const QRect b = litBox(rest);
        ASSERT_TRUE(a.isValid());
        ASSERT_TRUE(b.isValid());
        // 0.78 + 0.26 × 0.25 = 0.845, so a row 400 px wide at rest should measure about 338 px
        // here.
        const double factor = 0.78 + (1.04 - 0.78) * 40.0 / 160.0;
        // Spaces left at full size would break the 3 px tolerance: with 150 of those 400 px being
        // spaces, the row would measure 250 × 0.845 + 150, about 361 px.
        EXPECT_NEAR(a.width(), b.width() * factor, 3.0)
            << "entering " << a.width() << " at rest " << b.width();
    }
}
