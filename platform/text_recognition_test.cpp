/*
 * Draws a known line of text with Qt, repacks the picture as an ImageFrame and checks what the
 * platform recogniser reads from it. The same assertions run over a plain and a striped
 * background, and the expected box follows from where the card places its text. The test is
 * skipped when the English model is absent, since the recogniser then returns no lines.
 */
#include "platform/text_recognition.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

using namespace vantorel::platform;

namespace {

// A dark 640×360 card with one white line of text whose top is at `top`;
// with `busy`, over grey stripes of several shades.
ImageFrame card(const QString& text, int top, bool busy = false) {
    QImage image(640, 360, QImage::Format_RGB888);
    image.fill(QColor(0x1e, 0x29, 0x3b));
    QPainter p(&image);
    // Six stripes of 107 px span 642 px, enough for the 640 px card. The lightest has value 150,
    // so the white text stands out on each of them.
    if (busy)
        for (int i = 0; i < 6; ++i) p.fillRect(i * 107, 0, 107, 360, QColor::fromHsv(0, 0, i * 30));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, top, 640, 60), Qt::AlignCenter, text);
    p.end();
    ImageFrame frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.format = PixelFormat::Bgr24;
    // byteCount() is read only after width, height and format have been set.
    frame.pixels.resize(frame.byteCount());
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            auto* out = &frame.pixels[(std::size_t(y) * frame.width + x) * 3];
            // Format_RGB888 stores red first and Bgr24 blue first, so bytes 0 and 2 trade places.
            out[0] = row[x * 3 + 2];
            out[1] = row[x * 3 + 1];
            out[2] = row[x * 3];
        }
    }
    return frame;
}

}  // namespace

TEST(TextRecognitionTest, ReadsALineWithItsBoxInNormalisedCoordinates) {
    if (!vision::hasTextModel()) GTEST_SKIP() << "tesseract-ocr-eng is not installed";
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "over stripes" : "plain card");
        const auto lines =
            vision::textRecognizer()->recognize(card(QStringLiteral("Step 2: Sanding"), 60, busy));
        // An ASSERT, because front() below needs at least one element.
        ASSERT_EQ(lines.size(), 1u);  // one reading of the line, not one per pass
        const auto& line = lines.front();
        EXPECT_TRUE(line.text.trimmed().contains(QStringLiteral("Sanding")))
            << line.text.toStdString();
        EXPECT_GT(line.confidence, 0.5F);
        EXPECT_LE(line.confidence, 1.0F);
        // The text sits between 60 and 120 px of 360 from the top.
        EXPECT_GT(line.box.y, 60.0 / 360 - 0.02);
        EXPECT_LT(line.box.y + line.box.height, 120.0 / 360 + 0.02);
        // 0.04 of 360 px is about 14 px, which rules out a sliver of a box.
        EXPECT_GT(line.box.height, 0.04);
    }
    EXPECT_TRUE(vision::textRecognizer()->recognize(ImageFrame{}).empty());
}
