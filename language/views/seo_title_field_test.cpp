#include "language/views/seo_title_suggestions_view.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>

namespace vantorel::language {
namespace {

SEOTitleSuggestionsView::Inputs fieldInputs() {
    return {"SEO Title Options", "Generate AI Titles", "Generating…", false,
            "SEO title for TikTok, Reels & Shorts…"};
}

// The title field's lines as its document lays them out.
int documentLines(QPlainTextEdit* field) {
    return field->document()->firstBlock().layout()->lineCount();
}

// Where the lines in view begin and end, in the viewport: the first line's
// top and the last line's bottom, as the cursor stands in them.
std::pair<int, int> linesInView(QPlainTextEdit* field) {
    QWidget* view = field->viewport();
    const QRect first = field->cursorRect(field->cursorForPosition(QPoint(2, 1)));
    const QRect last = field->cursorRect(field->cursorForPosition(QPoint(2, view->height() - 2)));
    return {first.top(), last.bottom()};
}

// Up to four lines the whole title shows and nothing scrolls; past four,
// the field shows four whole lines wherever it is scrolled, the first one
// included.
TEST(SEOTitleField, ShowsWholeLinesUpToFourAndScrollsPastThem) {
    SEOTitleSuggestionsView view(fieldInputs());
    view.resize(360, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QPlainTextEdit* field = view.titleField();
    ASSERT_NE(field, nullptr);
    const QString word = QStringLiteral("leather ");
    for (int words = 1; words <= 60; words += 3) {
        view.setCustomTitle(word.repeated(words).trimmed());
        QApplication::processEvents();
        const int lines = documentLines(field);
        SCOPED_TRACE(::testing::Message() << words << " words, " << lines << " lines");
        QScrollBar* bar = field->verticalScrollBar();
        if (lines <= 4) {
            EXPECT_EQ(bar->maximum(), 0) << "a title of four lines or fewer scrolls";
            const auto [top, bottom] = linesInView(field);
            EXPECT_GE(top, 0);
            EXPECT_LE(bottom, field->viewport()->height());
            continue;
        }
        EXPECT_TRUE(bar->isVisible());
        for (int value = bar->minimum(); value <= bar->maximum(); ++value) {
            bar->setValue(value);
            QApplication::processEvents();
            const auto [top, bottom] = linesInView(field);
            // Within a pixel of the top: the lines' heights are fractions.
            EXPECT_GE(top, -1) << "at " << value << ", the first line in view is cut";
            EXPECT_LE(top, 1) << "at " << value;
            EXPECT_LE(bottom, field->viewport()->height()) << "at " << value;
            const double lineHeight = field->document()
                                          ->documentLayout()
                                          ->blockBoundingRect(field->document()->firstBlock())
                                          .height() /
                                      lines;
            EXPECT_NEAR(bottom - top, 4 * lineHeight, 2) << "at " << value << ", not four lines";
        }
        // Typed at its end, the title keeps four whole lines in view.
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral(" boots"));
        QApplication::processEvents();
        EXPECT_GE(linesInView(field).first, -1) << "after typing, the first line in view is cut";
        field->clearFocus();
    }
}

// Past four lines the field's scroll bar is drawn as any scroll bar is,
// handle and all: the field's own frame and padding are not laid on it.
TEST(SEOTitleField, ItsScrollBarIsAPlainScrollBar) {
    SEOTitleSuggestionsView view(fieldInputs());
    view.resize(360, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QPlainTextEdit* field = view.titleField();
    view.setCustomTitle(QStringLiteral("leather ").repeated(60).trimmed());
    QApplication::processEvents();
    QScrollBar* bar = field->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maximum(), 0);
    QScrollBar plain(Qt::Vertical);
    plain.setPalette(bar->palette());
    plain.setRange(bar->minimum(), bar->maximum());
    plain.setPageStep(bar->pageStep());
    plain.setValue(bar->value());
    plain.resize(bar->size());
    const QImage shown = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))}) > 40)
                ++differing;
        }
    EXPECT_LT(differing, shown.width() * shown.height() / 20)
        << differing << " of its pixels differ from a plain scroll bar's";
}

}  // namespace
}  // namespace vantorel::language
