// The scratch file a post is rendered into before its upload is named after
// the clip's title.
#include "social/social_posting_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using vantorel::social::SocialPostingService;

namespace {

// A count of zero or less gives an empty string.
QString repeated(const QString& piece, int count) {
    QString out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(PostScratchFileName, FortyCharactersOfTheTitleAsAReaderCountsThem) {
    // Two code points, each a surrogate pair in UTF-16 and four bytes in UTF-8, so one thumb takes
    // eight bytes.
    const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD");  // one character, four units
    // Characters and bytes both limit the name. One "a" and 39 seedlings make forty characters,
    // though 79 UTF-16 units. The 28 thumbs take 224 bytes, and the 14-byte suffix brings that
    // name to 238.
    const struct {
        const char* name;
        QString title;
        QString file;
    } cases[] = {
        {"short", "Garden tips", "Garden tips_yt_upload.mp4"},
        {"cut at forty", repeated("a", 50), repeated("a", 40) + "_yt_upload.mp4"},
        {"emoji stay whole", "a" + repeated(QStringLiteral("\U0001F331"), 45),
         "a" + repeated(QStringLiteral("\U0001F331"), 39) + "_yt_upload.mp4"},
        {"long emoji within the bytes of a name", repeated(thumbs, 45),
         repeated(thumbs, 28) + "_yt_upload.mp4"},
        {"folders and controls", "../up/\nthere", "up- there_yt_upload.mp4"},
        {"nothing left", "..", "Clip_yt_upload.mp4"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = SocialPostingService::temporaryFileName(c.title);
        EXPECT_EQ(name, c.file);
        // Creating the file shows that the file system accepts the name; a slash left in it would
        // point into a folder that does not exist.
        QFile file(QDir(dir.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
    }
}

}  // namespace
