#include "ui/flow_layout.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <limits>

namespace vantorel::ui {
namespace {

struct FlowCase {
    const char* name;
    std::vector<QSizeF> sizes;
    std::vector<bool> breaks;
    std::optional<double> width;
    double spacing;
    double rowGap;
    std::vector<QPointF> positions;
    double totalWidth;
    double totalHeight;
};

TEST(FlowLayout, ArrangesRowsLikeWords) {
    const QSizeF s50(50, 20);
    const FlowCase cases[] = {
        {"nothing", {}, {}, 100, 8, 8, {}, 0, 0},
        {"trailing gap counts in the width", {s50, s50}, {}, 200, 8, 8, {{0, 0}, {58, 0}}, 116, 20},
        {"no width keeps one row",
         {s50, s50, s50},
         {},
         std::nullopt,
         6,
         6,
         {{0, 0}, {56, 0}, {112, 0}},
         168,
         20},
        {"exact fit stays on the row", {s50, s50}, {}, 108, 8, 8, {{0, 0}, {58, 0}}, 116, 20},
        {"one point short wraps", {s50, s50}, {}, 107, 8, 12, {{0, 0}, {0, 32}}, 58, 52},
        {"overwide first item is not moved",
         {QSizeF(300, 10), s50},
         {},
         100,
         4,
         4,
         {{0, 0}, {0, 14}},
         304,
         34},
        {"leading break", {s50, s50}, {true, false}, 500, 6, 6, {{0, 0}, {0, 26}}, 56, 46},
        {"two breaks one gap apart",
         {s50, s50},
         {true, true},
         500,
         6,
         10,
         {{0, 0}, {0, 30}},
         56,
         60},
        {"break closes a started row",
         {s50, s50, s50},
         {false, true, false},
         500,
         6,
         6,
         {{0, 0}, {0, 26}, {0, 52}},
         56,
         72},
        {"row gap apart from item gap",
         {s50, s50, s50},
         {},
         110,
         6,
         12,
         {{0, 0}, {56, 0}, {0, 32}},
         112,
         52},
        {"zero-wide items never wrap or break",
         {QSizeF(0, 10), QSizeF(0, 10), QSizeF(0, 10)},
         {false, false, true},
         0,
         0,
         5,
         {{0, 0}, {0, 0}, {0, 0}},
         0,
         15},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FlowArrangement got =
            arrangeFlowRows(c.sizes, c.breaks, c.width, c.spacing, c.rowGap);
        EXPECT_EQ(got.positions, c.positions);
        EXPECT_DOUBLE_EQ(got.width, c.totalWidth);
        EXPECT_DOUBLE_EQ(got.height, c.totalHeight);
    }
}

// Widgets wrap at the layout's width, keep their size hints and take the
// height the rows need; hidden widgets take no place.
TEST(FlowLayout, PlacesWidgetsAtTheirSizeAndWraps) {
    QWidget host;
    auto* flow = new FlowLayout(&host, 8, 4);
    std::vector<QLabel*> chips;
    for (const char* word : {"alpha", "beta", "gamma", "delta", "speaker"}) {
        auto* chip = new QLabel(QString::fromLatin1(word));
        chip->setFixedSize(60, 20);
        chips.push_back(chip);
    }
    flow->addWidget(chips[0]);
    flow->addWidget(chips[1]);
    flow->addWidget(chips[4], true);
    flow->addWidget(chips[2]);
    flow->addWidget(chips[3]);
    auto* hidden = new QLabel(QStringLiteral("hidden"));
    hidden->setFixedSize(60, 20);
    flow->addWidget(hidden);
    hidden->hide();
    EXPECT_EQ(flow->heightForWidth(200), 20 + 4 + 20 + 4 + 20);
    EXPECT_EQ(flow->heightForWidth(100), 20 * 5 + 4 * 4);
    host.resize(200, flow->heightForWidth(200));
    host.show();
    flow->setGeometry(QRect(0, 0, 200, flow->heightForWidth(200)));
    EXPECT_EQ(chips[0]->geometry(), QRect(0, 0, 60, 20));
    EXPECT_EQ(chips[1]->geometry(), QRect(68, 0, 60, 20));
    EXPECT_EQ(chips[4]->geometry(), QRect(0, 24, 60, 20));
    EXPECT_EQ(chips[2]->geometry(), QRect(0, 48, 60, 20));
    EXPECT_EQ(chips[3]->geometry(), QRect(68, 48, 60, 20));
    EXPECT_EQ(flow->sizeHint(), QSize(128, 68));
}

}  // namespace
}  // namespace vantorel::ui
