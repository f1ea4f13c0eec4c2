#include "montage/montage_session.h"

#include <gtest/gtest.h>

using vantorel::montage::masterFileName;

// The montage's master file is named after its plan's title; whatever the
// title, the name stays in the folder, shows in the file manager and is never
// read as an option by a command given it.
TEST(MontageMasterFileName, TitlesBecomeVisibleNames) {
    struct Case {
        QString title;
        QString expected;
    };
    const Case cases[] = {
        {"Best of: Q&A", "Best of- Q&A_master.mp4"},
        {"/Talk", "Talk_master.mp4"},
        {"../../etc/passwd", "etc-passwd_master.mp4"},
        {".hidden", "hidden_master.mp4"},
        {"-- draft", "draft_master.mp4"},
        {QString(70, 'x'), QString(60, 'x') + "_master.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QString name = masterFileName(c.title);
        EXPECT_EQ(name.toStdString(), c.expected.toStdString());
        EXPECT_FALSE(name.contains('/'));
    }
}
