/*
 * Tests the caption geometry and the backdrop images and events built on it. The layout tests
 * compare against numbers worked out by hand for a 1080x1920 frame, while text widths and line
 * heights are taken from the result, because they depend on the fonts present. The backdrop tests
 * write real image files, read back their pixels and compare the events with a layout computed
 * separately. Each test that gets images deletes them at its end, and some are first copied to a
 * picture folder for viewing.
 */
#include "captions/caption_pill_layout.h"
#include "captions/caption_backdrop_renderer.h"
#include "testing/test_pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace vantorel::captions;
using vantorel::core::WordTiming;

namespace {

// Fields not set here keep the request's defaults, among them bottom position, an outline of 2 and
// no vertical offset; the expected numbers below rely on these.
CaptionPillRequest request(QStringList words, CaptionBackdropShape shape) {
    CaptionPillRequest r;
    r.words = std::move(words);
    r.layoutFontName = "Inter";
    r.outputWidth = 1080;
    r.outputHeight = 1920;
    r.shape = shape;
    return r;
}

// Shares the time evenly: four words over 0 to 1 get 0.25 s each, without gaps.
CaptionLine lineOf(const QStringList& words, double start, double end) {
    std::vector<WordTiming> timings;
    double t = start;
    const double step = (end - start) / words.size();
    for (const QString& word : words) {
        timings.push_back(WordTiming::make(word, t, t + step));
        t += step;
    }
    return CaptionLine::make(words.join(' '), start, end, timings);
}

// The viral preset brings word-by-word animation and an enabled backdrop, both needed for events.
// Roundness is set along with the shape because assigning the shape in code does not adjust it;
// only JSON decoding picks a default roundness by shape.
CaptionStyle pillStyle() {
    CaptionStyle s = CaptionStyle::preset(CaptionPreset::viral);
    s.backdropShape = CaptionBackdropShape::pill;
    s.backdropCornerRoundness = 1.0;
    return s;
}

}  // namespace

TEST(CaptionPillLayout, FontSizes) {
    // 78 x 1.18 = 92.04 and 60 x 720 / 1080 x 1.18 = 47.2 are plain rounding. Width 200 gives
    // about 13 and is raised to 36; 112 points at 3840 give about 470 and are held at 180.
    EXPECT_EQ(captionExportFontSize(1080, 78), 92);
    EXPECT_EQ(captionExportFontSize(720, 60), 47);
    EXPECT_EQ(captionExportFontSize(200, 60), 36);
    EXPECT_EQ(captionExportFontSize(3840, 112), 180);
    EXPECT_EQ(captionExportFontSize(1080, 112), 132);
    EXPECT_EQ(captionExportFontSize(360, 60), 36);
}

TEST(CaptionPillLayout, GeometryAt1080x1920) {
    const auto pill = layoutCaptionPill(request({"Hi"}, CaptionBackdropShape::pill));
    EXPECT_DOUBLE_EQ(pill.rowGap, 4.0);
    // 28 is the side padding of 14 taken twice; the 20 in the height is 10 above and 10 below.
    EXPECT_EQ(pill.width, static_cast<int>(std::ceil(28 + pill.contentWidth)));
    EXPECT_EQ(pill.height, static_cast<int>(std::ceil(20 + pill.lineHeight)));
    EXPECT_EQ(pill.x, (1080 - pill.width) / 2);
    // 115 is the edge margin, 1920 x 0.06 = 115.2 with the fraction dropped.
    EXPECT_EQ(pill.y, 1920 - 115 - pill.height);
    // Margin, inner padding and half of the outline of 2.
    EXPECT_EQ(pill.textMarginV, 115 + 10 + 1);
    EXPECT_EQ(pill.centerY, pill.y + pill.height / 2);

    const auto bar = layoutCaptionPill(request({"Hi"}, CaptionBackdropShape::bar));
    // 1080 - 56 = 1024 is a lower limit; a long row could make the bar wider.
    EXPECT_GE(bar.width, 1024);
    // The shape affects only the width.
    EXPECT_EQ(bar.height, pill.height);

    auto top = request({"Hi"}, CaptionBackdropShape::box);
    // At the top a positive offset pushes the caption down, while the bottom case below moves up
    // by the same 115.
    top.position = CaptionPosition::top;
    top.verticalOffset = 0.5;
    EXPECT_EQ(layoutCaptionPill(top).y, 115 + 115);  // offset 0.5 x 1920 x 0.12
    auto up = request({"Hi"}, CaptionBackdropShape::box);
    up.verticalOffset = 0.5;
    EXPECT_EQ(layoutCaptionPill(up).y, pill.y - 115);
}

TEST(CaptionPillLayout, RowsFromCounts) {
    const QStringList four{"a", "b", "c", "d"};
    const QStringList five{"a", "b", "c", "d", "e"};
    // The second count asks for 3 words but only 2 remain.
    EXPECT_EQ(captionRows(four, std::vector<qint64>{2, 3}).size(), 2U);
    EXPECT_EQ(captionRows(four, std::vector<qint64>{2, 3})[1].size(), 2);
    EXPECT_EQ(captionRows(five, std::vector<qint64>{2})[1].size(), 3);
    // Zero counts take nothing, so the four words end up together in the leftover row.
    EXPECT_EQ(captionRows(four, std::vector<qint64>{0, 0}).size(), 1U);
    EXPECT_EQ(captionRows(four, std::nullopt).size(), 1U);
    // -3 counts as 0 and is skipped, so the first row comes from the count of 1.
    EXPECT_EQ(captionRows(four, std::vector<qint64>{-3, 1}).front().size(), 1);
}

TEST(CaptionPillLayout, TallBackdropAndRowCentres) {
    auto r = request({"a", "b", "c"}, CaptionBackdropShape::pill);
    // The font size follows the width, which stays 1080, so three rows are far taller than a 60
    // pixel frame and y is held at 0.
    r.outputHeight = 60;
    // Two counts for three words: "c" becomes a third row on its own.
    r.rowWordCounts = std::vector<qint64>{1, 1};
    const auto layout = layoutCaptionPill(r);
    EXPECT_EQ(layout.rowCount, 3);
    EXPECT_EQ(layout.y, 0);
    r.position = CaptionPosition::center;
    EXPECT_EQ(layoutCaptionPill(r).y, 0);
    r.position = CaptionPosition::top;
    EXPECT_EQ(layoutCaptionPill(r).y, 3);  // edge margin 60 x 0.06

    // The valid rows are 0 to 2; -1 and 7 land on the nearest of them.
    EXPECT_EQ(rowCenterY(-1, layout), rowCenterY(0, layout));
    EXPECT_EQ(rowCenterY(7, layout), rowCenterY(2, layout));
    EXPECT_LT(rowCenterY(0, layout), rowCenterY(1, layout));
    const auto single = layoutCaptionPill(request({"a"}, CaptionBackdropShape::pill));
    EXPECT_EQ(rowCenterY(0, single), single.centerY);
}

TEST(CaptionBackdrop, RenderedImageIsTransparentOutsideThePill) {
    // The radius of 30 is half the height, which gives full semicircles at the ends.
    const auto image = renderCaptionBackdropImage(200, 60, 30, 0.62);
    ASSERT_TRUE(image);
    EXPECT_TRUE(QFileInfo(image->path).fileName().startsWith("vantorel_backdrop_"));
    const QImage png(image->path);
    // The image has twice the requested size in both directions, so pixel (200, 60) is its centre.
    ASSERT_EQ(png.size(), QSize(400, 120));
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(png.pixel(399, 119)), 0);
    const QRgb inside = png.pixel(200, 60);
    EXPECT_NEAR(qAlpha(inside), 158, 2);  // 0.62 x 255
    EXPECT_EQ(qRed(inside), 0);
    EXPECT_NEAR(qAlpha(png.pixel(200, 1)), 158, 2);  // straight top edge is inside
    QFile::copy(image->path, vantorel::testing::picturePath("vantorel_backdrop_check_pill.png"));
    QFile::remove(image->path);

    // A radius of 0.4 is treated as square: the corner pixel is fully opaque, where a rounded
    // corner would be clear.
    const auto square = renderCaptionBackdropImage(100, 40, 0.4, 1.0);
    ASSERT_TRUE(square);
    const QImage rect(square->path);
    EXPECT_EQ(qAlpha(rect.pixel(0, 0)), 255);
    QFile::remove(square->path);
    // A zero width yields no image rather than an empty file.
    EXPECT_FALSE(renderCaptionBackdropImage(0, 10, 0, 1).has_value());
}

TEST(CaptionBackdrop, EventsOnlyForWordAnimationsWithBackdrop) {
    CaptionStyle s = pillStyle();
    // The style still has its backdrop switched on, so it is the animation alone that suppresses
    // the events.
    s.animation = CaptionAnimation::popIn;
    EXPECT_TRUE(makeCaptionBackdropEvents({lineOf({"hi"}, 0, 1)}, s, 1080, 1920).empty());
    s.animation = CaptionAnimation::static_;
    EXPECT_TRUE(makeCaptionBackdropEvents({lineOf({"hi"}, 0, 1)}, s, 1080, 1920).empty());
}

TEST(CaptionBackdrop, EventsShareImagesAndFollowTheLayout) {
    const CaptionStyle s = pillStyle();
    // The first two lines have the same words and so the same rectangle, and can use one file. The
    // last line has no word timings and gets no event, which leaves three.
    const CaptionLines lines{lineOf({"same", "words"}, 0, 1), lineOf({"same", "words"}, 1, 2),
                             lineOf({"other", "line", "here"}, 2, 3),
                             CaptionLine::make("no words", 3, 4)};
    const auto events = makeCaptionBackdropEvents(lines, s, 1080, 1920);
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].imagePath, events[1].imagePath);
    EXPECT_NE(events[0].imagePath, events[2].imagePath);
    EXPECT_DOUBLE_EQ(events[1].startTime, 1.0);
    EXPECT_DOUBLE_EQ(events[1].endTime, 2.0);

    // Repeats by hand what the style implies: the viral preset has a stroke of 3 and medium size,
    // which is 78 points. If that preset changes, these values have to follow.
    CaptionPillRequest r;
    r.words = {"same", "words"};
    r.layoutFontName = s.layoutFontName();
    r.outlineWidth = 3;
    r.pointSize = 78;
    r.shape = CaptionBackdropShape::pill;
    const auto layout = layoutCaptionPill(r);
    EXPECT_EQ(events[0].width, layout.width);
    EXPECT_EQ(events[0].height, layout.height);
    EXPECT_EQ(events[0].x, layout.x);
    EXPECT_EQ(events[0].y, layout.y);
    const QImage png(events[0].imagePath);
    EXPECT_EQ(png.size(), QSize(layout.width * 2, layout.height * 2));
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    EXPECT_NEAR(qAlpha(png.pixel(png.width() / 2, png.height() / 2)), 158, 2);
    // QFile::copy does not overwrite, so a picture left by an earlier run is removed first.
    QFile::remove(vantorel::testing::picturePath("vantorel_backdrop_check_line.png"));
    QFile::copy(events[2].imagePath,
                vantorel::testing::picturePath("vantorel_backdrop_check_line.png"));

    // Two of the events name the same file, so removal has to cope with a path that is already
    // gone.
    removeCaptionBackdropImages(events);
    EXPECT_FALSE(QFile::exists(events[0].imagePath));
    EXPECT_FALSE(QFile::exists(events[2].imagePath));
}

TEST(CaptionBackdrop, BandCentresTheBackdrop) {
    const CaptionStyle s = pillStyle();
    const auto events =
        makeCaptionBackdropEvents({lineOf({"hi"}, 0, 1)}, s, 1080, 1920, CaptionBand{1200, 300});
    ASSERT_EQ(events.size(), 1U);
    // With a band, the backdrop is centred in it and the style's own position is not used.
    EXPECT_EQ(events[0].y, 1200 + (300 - events[0].height) / 2);
    const auto narrow =
        makeCaptionBackdropEvents({lineOf({"hi"}, 0, 1)}, s, 1080, 1920, CaptionBand{1200, 10});
    // A band of 10 is lower than the backdrop; centring would put the top edge above 1200, so it
    // stays at the band's top.
    EXPECT_EQ(narrow[0].y, 1200);
    removeCaptionBackdropImages(events);
    removeCaptionBackdropImages(narrow);
}

TEST(CaptionBackdrop, StackedLinesUseTwoRowsAndCapsAreMeasured) {
    CaptionStyle s = pillStyle();
    s.stackedDuoEnabled = true;
    s.backdropShape = CaptionBackdropShape::bar;
    s.backdropCornerRoundness = 0.35;
    CaptionLine two = lineOf({"top", "row", "bottom", "row"}, 0, 1);
    // Two of four words on the first line give two rows; a count of 4 below leaves nothing for a
    // second row, so that backdrop is lower.
    two.firstLineWordCount = 2;
    CaptionLine one = two;
    one.firstLineWordCount = 4;
    const auto events = makeCaptionBackdropEvents({two, one}, s, 1080, 1920);
    ASSERT_EQ(events.size(), 2U);
    EXPECT_GT(events[0].height, events[1].height);
    EXPECT_GE(events[0].width, 1024);
    QFile::remove(vantorel::testing::picturePath("vantorel_backdrop_check_bar.png"));
    QFile::copy(events[0].imagePath,
                vantorel::testing::picturePath("vantorel_backdrop_check_bar.png"));
    removeCaptionBackdropImages(events);
}
