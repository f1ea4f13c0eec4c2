/*
 * Checks the range arithmetic alone, with no player or file: share to position in one table,
 * position to share and loop point in the other test. Two ranges recur, a clip from 1000 to 3000
 * ms and a whole file whose end is -1.
 */
#include "clips/clip_card_playback.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantorel::clips {
namespace {

TEST(CardPlaybackRangeTest, MapsSeekSharesInsideTheRange) {
    const CardPlaybackRange clip{1000, 3000};
    const CardPlaybackRange whole{0, -1};
    struct Row {
        const char* name;
        CardPlaybackRange range;
        double fraction;
        qint64 duration;
        qint64 position;
    };
    // Positions are start plus share times length, held one below the end: 1.0 gives 3000, cut to
    // 2999. With end 9000 in a 5000 ms file the length is 4000, so 0.5 gives 3000.
    const Row rows[] = {
        {"start", clip, 0.0, 4000, 1000},
        {"middle", clip, 0.5, 4000, 2000},
        {"end stays inside so it does not loop", clip, 1.0, 4000, 2999},
        {"below zero clamps", clip, -2.0, 4000, 1000},
        {"above one clamps", clip, 7.0, 4000, 2999},
        {"not a number lands on the start", clip, std::numeric_limits<double>::quiet_NaN(), 4000,
         1000},
        {"range end beyond the file uses the file's end", CardPlaybackRange{1000, 9000}, 0.5, 5000,
         3000},
        {"whole file once its length is known", whole, 0.25, 8000, 2000},
        {"whole file of unknown length stays at the start", whole, 0.5, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.range.positionFor(row.fraction, row.duration), row.position);
    }
}

TEST(CardPlaybackRangeTest, ReportsShareAndLoopPoint) {
    const CardPlaybackRange clip{1000, 3000};
    // 500 ms works out at -0.25 and 3500 at 1.25, so both rely on the clamp.
    EXPECT_DOUBLE_EQ(clip.fractionAt(500, 4000), 0.0);
    EXPECT_DOUBLE_EQ(clip.fractionAt(1500, 4000), 0.25);
    EXPECT_DOUBLE_EQ(clip.fractionAt(3500, 4000), 1.0);
    EXPECT_FALSE(clip.isPastEnd(2999, 4000));
    EXPECT_TRUE(clip.isPastEnd(3000, 4000));
    const CardPlaybackRange whole{0, -1};
    EXPECT_DOUBLE_EQ(whole.fractionAt(1000, 0), 0.0);  // length not known yet
    EXPECT_DOUBLE_EQ(whole.fractionAt(1000, 4000), 0.25);
    EXPECT_FALSE(whole.isPastEnd(5000, 4000));  // end of media loops a whole file
}

}  // namespace
}  // namespace vantorel::clips
