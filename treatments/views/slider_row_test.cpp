#include "treatments/views/slider_row.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vantorel::treatments {
namespace {

// Typed text is read as the C library reads a number in the "C" locale, the
// whole text or nothing: hexadecimal and exponent forms too, whatever the
// user's own locale writes.
TEST(SliderRowParse, ReadsTheWholeTextAsTheCLibraryDoes) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* typed;
        bool isPercentage;
        std::optional<double> value;
    } cases[] = {
        {"0x10", false, 16},
        {"0X1A", false, 26},
        {"-0x10", false, -16},
        {"0x1p3", false, 8},
        {"0x10", true, 0.16},
        {"1e2", false, 100},
        {"+7", false, 7},
        {".5", false, 0.5},
        {"5.", false, 5},
        {" 12,5 ", false, 12.5},
        {"85 %", true, 0.85},
        {"INF", false, inf},
        {"-infinity", false, -inf},
        {"1e400", false, inf},
        {"", false, std::nullopt},
        {"loud", false, std::nullopt},
        {"0x", false, std::nullopt},  // the 0 is read, the x left over
        {"12abc", false, std::nullopt},
        {"1 2", false, std::nullopt},
        {"1.2.3", false, std::nullopt},
        {"0xg", false, std::nullopt},
        {"١٢", false, std::nullopt},  // digits of another script are no C number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto parsed = SliderRow::parseTyped(QString::fromUtf8(c.typed), c.isPercentage);
        EXPECT_EQ(parsed.has_value(), c.value.has_value());
        if (parsed && c.value) {
            EXPECT_DOUBLE_EQ(*parsed, *c.value);
        }
    }
    const auto nan = SliderRow::parseTyped(QStringLiteral("nan"), false);
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

// The reset button is off while the value is within 0.0001 of the default,
// that distance itself included, and on beyond it.
TEST(SliderRowReset, IsOffUpToAndAtTheSmallestDifference) {
    const struct {
        double defaultValue;
        double value;
        bool enabled;
    } cases[] = {
        {0, 0, false},       {0, 0.0001, false},  {0, -0.0001, false},
        {0, 0.00005, false}, {0, 0.00011, true},  {0, -0.00011, true},
        {0, 0.5, true},      {1, 1.00005, false}, {1, 1.0002, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " against " << c.defaultValue);
        SliderRow row(QStringLiteral("Exposure"), -1, 2, false, c.defaultValue);
        row.setValue(c.value);
        EXPECT_EQ(row.resetButton()->isEnabled(), c.enabled);
    }
}

// A hexadecimal number typed into the field is stored, clamped as any other.
TEST(SliderRowField, ATypedHexadecimalNumberIsStored) {
    SliderRow row(QStringLiteral("Warmth"), -100, 100, false, 0);
    row.field()->setText(QStringLiteral("0x10"));
    emit row.field()->editingFinished();
    EXPECT_DOUBLE_EQ(row.value(), 16);
    EXPECT_EQ(row.field()->text(), QStringLiteral("16"));
    row.field()->setText(QStringLiteral("0x100"));
    emit row.field()->editingFinished();
    EXPECT_DOUBLE_EQ(row.value(), 100);
}

}  // namespace
}  // namespace vantorel::treatments
