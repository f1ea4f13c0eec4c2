#include "montage/montage_session.h"

#include "core/file_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
        {"Top\nten\x1b[2J", "Top ten [2J_master.mp4"},
        {QStringLiteral("best\u202Eevil\u2028cut"), "bestevil cut_master.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QString name = masterFileName(c.title);
        EXPECT_EQ(name.toStdString(), c.expected.toStdString());
        EXPECT_FALSE(name.contains('/'));
    }
}

// A title in a script of several code points a character: 60 of its
// characters are more bytes than a file name holds, and the montage failed
// only after rendering, when its master took its name.
TEST(MontageMasterFileName, LongTitlesInAnyScriptGiveAFileName) {
    const QString hindi = QStringLiteral(
        "प्रधानमंत्री ने राष्ट्रीय स्वास्थ्य मिशन के अंतर्गत ग्रामीण क्षेत्रों में प्राथमिक "
        "चिकित्सा केंद्रों के विस्तार की घोषणा की");
    QTemporaryDir dir;
    for (const QString& title : {hindi.left(97), hindi, QString(300, QChar(0x00E9))}) {
        const QString name = masterFileName(title);
        SCOPED_TRACE(name.toStdString());
        EXPECT_LE(name.toUtf8().size() + vantorel::core::FileNames::kNumberRoomBytes,
                  vantorel::core::FileNames::kMaxNameBytes);
        QFile file(QDir(dir.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
    }
}
