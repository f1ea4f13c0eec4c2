/*
 * Runs clockText over a table of times, forms and roundings with the expected texts, then makes
 * one call that leaves form and rounding to their defaults.
 */
#include "core/clock_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantorel::core {
namespace {

// The rows sit on the edges where the result changes. 3599.4 and 3599.5 show that rounding happens
// before the hours form is chosen: the first stays 59:59, the second becomes 3600 and reads
// 1:00:00. 90061 reads 25:01:01, so hours do not wrap into days. 1e300 is capped at 9e15 seconds,
// which is 150000000000000 minutes.
TEST(ClockText, EveryFormAndRounding) {
    using F = ClockForm;
    using R = ClockRounding;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        F form;
        R rounding;
        const char* text;
    } cases[] = {
        // Minutes as many as it takes, truncated.
        {0.0, F::minutes, R::towardZero, "0:00"},
        {0.99, F::minutes, R::towardZero, "0:00"},
        {7.5, F::minutes, R::towardZero, "0:07"},
        {59.999, F::minutes, R::towardZero, "0:59"},
        {60.0, F::minutes, R::towardZero, "1:00"},
        {125.9, F::minutes, R::towardZero, "2:05"},
        {3725.0, F::minutes, R::towardZero, "62:05"},
        {-3.0, F::minutes, R::towardZero, "0:00"},
        {-0.5, F::minutes, R::towardZero, "0:00"},
        {nan, F::minutes, R::towardZero, "0:00"},
        {inf, F::minutes, R::towardZero, "0:00"},
        {-inf, F::minutes, R::towardZero, "0:00"},
        {1e300, F::minutes, R::towardZero, "150000000000000:00"},
        // Rounded, halves away from zero.
        {59.5, F::minutes, R::nearest, "1:00"},
        {0.49, F::minutes, R::nearest, "0:00"},
        {65.0, F::minutes, R::nearest, "1:05"},
        {3600.0, F::minutes, R::nearest, "60:00"},
        {-0.4, F::minutes, R::nearest, "0:00"},
        {-3.0, F::minutes, R::nearest, "0:00"},
        {nan, F::minutes, R::nearest, "0:00"},
        // Hours from an hour on.
        {59.9, F::hours, R::towardZero, "0:59"},
        {3599.9, F::hours, R::towardZero, "59:59"},
        {3600.0, F::hours, R::towardZero, "1:00:00"},
        {3725.5, F::hours, R::towardZero, "1:02:05"},
        {36000.0, F::hours, R::towardZero, "10:00:00"},
        {90061.0, F::hours, R::towardZero, "25:01:01"},
        {-3.0, F::hours, R::towardZero, "0:00"},
        {3599.4, F::hours, R::nearest, "59:59"},
        {3599.5, F::hours, R::nearest, "1:00:00"},
        {nan, F::hours, R::nearest, "0:00"},
        // Two-digit minutes.
        {0.0, F::paddedMinutes, R::towardZero, "00:00"},
        {65.7, F::paddedMinutes, R::towardZero, "01:05"},
        {3725.0, F::paddedMinutes, R::towardZero, "62:05"},
        {6000.0, F::paddedMinutes, R::towardZero, "100:00"},
        {-1.0, F::paddedMinutes, R::towardZero, "00:00"},
    };
    // EXPECT_EQ does not end the test, so one wrong row does not hide the ones after it. The
    // streamed values identify the failing row; the enums are cast to int because scoped enums
    // have no stream output of their own.
    for (const auto& c : cases)
        EXPECT_EQ(clockText(c.seconds, c.form, c.rounding), QString::fromLatin1(c.text))
            << c.seconds << " form " << int(c.form) << " rounding " << int(c.rounding);
    EXPECT_EQ(clockText(61.2), QStringLiteral("1:01"));  // minutes, truncated by default
}

}  // namespace
}  // namespace vantorel::core
