// The one rule for file names made from titles: what a file system and a
// reader of a folder listing can take.
#include "core/file_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantorel::core;

namespace {

QString repeated(const QString& piece, int count) {
    QString out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// Each row pairs a title with the whole name expected for the ending ".mp4" and the fallback
// "Clip". In the escape row both the newline and the escape character become spaces, while the
// printable "[2J" stays. The ".." row trims to nothing and so takes the fallback.
TEST(FileNames, CharactersAFolderListingCannotShowSafely) {
    const struct {
        const char* name;
        QString title;
        QString file;
    } cases[] = {
        {"plain", "My Talk", "My Talk.mp4"},
        {"reserved", "a/b\\c:d?e%f*g|h\"i<j>k", "a-b-c-d-e-f-g-h-i-j-k.mp4"},
        {"newline and escape", "Top\nten\x1b[2J tips", "Top ten [2J tips.mp4"},
        {"bidi override", QStringLiteral("evil\u202Eexe.txt\u202C"), "evilexe.txt.mp4"},
        {"isolates and marks", QStringLiteral("\u2066a\u2069\u200Fb\u061C"), "ab.mp4"},
        {"line and paragraph separators", QStringLiteral("one\u2028two\u2029three"),
         "one two three.mp4"},
        {"unpaired surrogate", QString("ok") + QChar(0xD800) + "go", "okgo.mp4"},
        {"non-character", QString("a") + QChar(0xFFFE) + "b", "ab.mp4"},
        {"hidden or an option", " ..-.-rf", "rf.mp4"},
        {"dot names", "..", "Clip.mp4"},
        {"nothing left", "\n\t ", "Clip.mp4"},
        {"joined emoji kept", QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467"),
         QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467.mp4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileNames::fromText(c.title, ".mp4", {QStringLiteral("Clip")}), c.file);
    }
    // With '_' as the space, real spaces and the newline all turn into it, while the ending is
    // added unchanged.
    FileNames::Options underscores;
    underscores.space = QLatin1Char('_');
    EXPECT_EQ(FileNames::fromText("My Talk\nPart 2", "_Vantorel.xml", underscores),
              "My_Talk_Part_2_Vantorel.xml");
}

// Long titles in scripts of three bytes a letter: the name fits the file
// system with room for a number, cut between whole characters, and the file
// can be made.
TEST(FileNames, LongTitlesFitAndAreCutBetweenCharacters) {
    QTemporaryDir dir;
    // Each piece is four three-byte code points and a space, 13 bytes, so the title has 520. The
    // 13-byte ending leaves 255 - 11 - 13 = 231, which forces a cut.
    const QString hindi = repeated(QStringLiteral("\u0915\u094D\u0937\u093F "), 40);  // "क्षि "
    const QString emoji = repeated(QStringLiteral("\U0001F44D\U0001F3FD"), 80);
    for (const QString& title : {hindi, emoji, repeated("a", 400)}) {
        // 0 leaves only the byte limit. For the emoji, at 8 bytes each, the bytes decide under all
        // three limits: 28 fit in 231.
        for (const int limit : {0, 60, 40}) {
            FileNames::Options options;
            options.maxCharacters = limit;
            const QString name = FileNames::fromText(title, "_chapters.txt", options);
            SCOPED_TRACE(name.toStdString());
            EXPECT_LE(name.toUtf8().size() + FileNames::kNumberRoomBytes, FileNames::kMaxNameBytes);
            const QString text = name.chopped(QStringLiteral("_chapters.txt").size());
            EXPECT_TRUE(title.startsWith(text.trimmed()));
            // A thumb with its skin tone is two surrogate pairs, four QString units, so a whole
            // number of them divides by four.
            if (title == emoji) {
                EXPECT_EQ(text.size() % 4, 0) << "an emoji was split";
            }
            // The title's next character after the cut must not be a combining sign, which would
            // belong to the letter before it. When a trailing space was trimmed, the index lands
            // on that space.
            if (title == hindi) {
                EXPECT_FALSE(title.at(text.size()).isMark()) << "a sign was cut off";
            }
            // Creating the file with a number added lets the real file system confirm the length.
            QFile file(dir.filePath(name + " 9999"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        }
    }
    FileNames::Options sixty;
    // Eighty one-byte letters fit in the 240 bytes left by ".mp4", so here the character count
    // alone shortens the name.
    sixty.maxCharacters = 60;
    EXPECT_EQ(FileNames::fromText(repeated("b", 80), ".mp4", sixty), repeated("b", 60) + ".mp4");
}

}  // namespace
