#include "captions/srt_cue_text.h"

#include <gtest/gtest.h>

using vantorel::captions::srtCueText;

// A blank line ends a cue in SubRip: a caption typed with one would split
// into a false cue whose "number" and "times" are caption text.
TEST(SrtCueText, BlankRowsNeverReachTheCue) {
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"one row", "just talk", "just talk"},
        {"two rows stay two rows", "first row\nsecond row", "first row\nsecond row"},
        {"a blank row between", "first\n\nsecond", "first\nsecond"},
        {"a row of spaces between", "first\n   \nsecond", "first\nsecond"},
        {"Windows line ends", "first\r\n\r\nsecond", "first\nsecond"},
        {"carriage returns alone", "first\r\rsecond", "first\nsecond"},
        {"Unicode line and paragraph separators", QString::fromUtf8("first\u2028\u2029second"),
         "first\nsecond"},
        {"breaks at both ends", "\n\nfirst\n\n", "first"},
        {"what a fake cue would hold", "so\n\n2\n00:00:09,000 --> 00:00:10,000\nhi",
         "so\n2\n00:00:09,000 --> 00:00:10,000\nhi"},
        {"nothing but breaks", "\n\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(srtCueText(c.text).toStdString(), c.expected.toStdString());
    }
}
