/*
 * Pins down the chapter rules, the texts built from them and the cache kept on a project, by
 * comparing results with literal expected values. The rule tables vary one number around a limit,
 * so a failing row points at one boundary. The cache tests take the fingerprint and the JSON form
 * by themselves first, then go through saveCached and a real database file, which rely on both.
 * The clipboard test needs a running QGuiApplication, and the export folder test changes saved
 * settings and puts them back.
 */
#include "chapters/chapter_export_service.h"

#include "chapters/chapters_error.h"
#include "export/model/export_settings.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace vantorel;
using namespace vantorel::chapters;
using namespace vantorel::chapters::ChapterExportService;
using Kind = ValidationError::Kind;

namespace {

// The chapters keep the order given and share one title, so a test can pass starts out of order,
// and no title rule is broken unless the caller passes or sets a blank title.
std::vector<Chapter> at(std::initializer_list<double> starts, const QString& title = "Part") {
    std::vector<Chapter> list;
    for (double s : starts) list.push_back(Chapter::make(s, title, ChapterSource::speech));
    return list;
}

}  // namespace

// The table fixes the order in which the rules are tried as well as their limits. In `titled` the
// chapter at 20 has a blank title and the one at 25 follows only 5 s later; emptyTitle at 20 is
// expected, so titles must be judged before gaps.
TEST(ChapterRulesTest, FirstBrokenRuleWins) {
    auto titled = at({0, 20, 25});
    titled[0].title = "Intro";
    titled[1].title = "  ";
    titled[2].title = "Setup";
    struct Case {
        const char* name;
        std::vector<Chapter> chapters;
        std::optional<double> duration;
        std::optional<ValidationError> expected;
    };
    // Ordering comparisons with NaN are false, so a limit tested as "shorter than" lets it
    // through; the expected outcome is the same as with no duration at all.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // ValidationError is filled in declaration order: kind, count, first, second.
    // `{Kind::gapTooSmall, 0, 0, 9.94}` therefore has an unused count of 0 and the two starts 0
    // and 9.94. A kind given alone leaves the numbers at 0, and they are compared too.
    const std::vector<Case> cases{
        {"19.9 s video, before anything else", at({0, 20, 40}), 19.9,
         ValidationError{Kind::videoTooShort}},
        {"20 s video reaches the count rule", at({0, 10}), 20.0,
         ValidationError{Kind::tooFewChapters, 2}},
        {"empty list", {}, 60.0, ValidationError{Kind::tooFewChapters, 0}},
        {"start at 0.5 passes", at({0.5, 12, 30}), 60.0, std::nullopt},
        {"start at 0.51 fails", at({0.51, 12, 30}), 60.0, ValidationError{Kind::missingZeroStart}},
        {"negative start passes", at({-1, 12, 30}), 60.0, std::nullopt},
        {"out of order is judged in time order", at({30, 0, 12}), 60.0, std::nullopt},
        {"titles before gaps", titled, 60.0, ValidationError{Kind::emptyTitle, 0, 20}},
        {"gap of 9.95 passes", at({0, 9.95, 30}), 60.0, std::nullopt},
        {"gap of 9.94 fails", at({0, 9.94, 30}), 60.0,
         ValidationError{Kind::gapTooSmall, 0, 0, 9.94}},
        {"equal starts", at({0, 12, 12}), 60.0, ValidationError{Kind::gapTooSmall, 0, 12, 12}},
        {"no duration skips the length rules", at({0, 12, 30}), std::nullopt, std::nullopt},
        {"not-a-number duration passes", at({0, 12, 30}), nan, std::nullopt},
        {"last chapter of 9.95 s passes", at({0, 12, 30}), 39.95, std::nullopt},
        {"last chapter of 0.1 s fails", at({0, 12, 30}), 30.1,
         ValidationError{Kind::lastChapterTooShort, 0, 30, 30.1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validate(c.chapters, c.duration), c.expected);
    }
}

TEST(ChapterRulesTest, MessagesAndTimesAreWrittenAsTheUserSeesThem) {
    // Times in a message are shown in whole seconds, so a gap that is too small can read as 10 s:
    // a start of 9.94 is written as 0:10 although the gap rule rejected it.
    const std::vector<std::pair<ValidationError, QString>> messages{
        {{Kind::tooFewChapters, 2}, "YouTube needs at least 3 chapters (found 2)."},
        {{Kind::gapTooSmall, 0, 5, 12}, "Chapters must be at least 10s apart (0:05 \u2192 0:12)."},
        {{Kind::gapTooSmall, 0, 0, 9.94},
         "Chapters must be at least 10s apart (0:00 \u2192 0:10)."},
        {{Kind::emptyTitle, 0, 20}, "Chapter at 0:20 needs a title."},
        {{Kind::missingZeroStart}, "The first chapter must start at 0:00."},
        {{Kind::videoTooShort},
         "Video is too short for YouTube chapters (need enough room for 3 markers)."},
    };
    for (const auto& [error, text] : messages) EXPECT_EQ(error.message(), text);

    // Seconds are rounded before the form is chosen: 3599.5 becomes 3600 and is written 1:00:00,
    // while 3599.4 stays at 59:59. The row for 2.5 rules out rounding half to even, which would
    // give 0:02.
    const std::vector<std::pair<double, QString>> times{
        {0, "0:00"},       {59.4, "0:59"},      {59.5, "1:00"},    {307, "5:07"},
        {3599.4, "59:59"}, {3599.5, "1:00:00"}, {3723, "1:02:03"}, {36005, "10:00:05"},
        {-3, "0:00"},      {0.5, "0:01"},       {2.5, "0:03"}};
    for (const auto& [seconds, text] : times) EXPECT_EQ(formatTimestamp(seconds), text) << seconds;
}

TEST(ChapterRulesTest, DescriptionTextIsSortedTrimmedAndHasNoTrailingLineFeed) {
    std::vector<Chapter> list{Chapter::make(3723, "Final thoughts", ChapterSource::speech),
                              Chapter::make(0.5, " Intro \n", ChapterSource::opener),
                              Chapter::make(252, "Setting up the tripod", ChapterSource::overlay)};
    EXPECT_EQ(descriptionText(list),
              QStringLiteral("0:01 Intro\n4:12 Setting up the tripod\n1:02:03 Final thoughts"));
    EXPECT_EQ(list[1].title, QStringLiteral(" Intro \n"));  // the stored title keeps its spaces
    EXPECT_EQ(descriptionText({}), QString());
    EXPECT_EQ(descriptionText({list[0]}), QStringLiteral("1:02:03 Final thoughts"));
}

// One chapter, one line: a title typed or generated with a line break must not
// add a line that YouTube would read as a chapter of its own or reject.
TEST(ChapterRulesTest, LineBreaksInATitleBecomeSpaces) {
    struct Case {
        const char* name;
        QString title;
        QString line;
    };
    // A run of breaks counts as one: "\r\n" and "\n\n" both give a single space, and a break at
    // the end is trimmed instead of leaving a space behind.
    const Case cases[] = {
        {"a line feed", "Setup\n9:59 Not a chapter", "0:12 Setup 9:59 Not a chapter"},
        {"a blank line", "Setup\n\nand tools", "0:12 Setup and tools"},
        {"Windows line ends", "Setup\r\nand tools", "0:12 Setup and tools"},
        {"a carriage return", "Setup\rand tools", "0:12 Setup and tools"},
        {"Unicode separators", QString::fromUtf8("Setup\u2028and\u2029tools"),
         "0:12 Setup and tools"},
        {"a break at the end", "Setup\n", "0:12 Setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Chapter> list{Chapter::make(0, "Intro", ChapterSource::opener),
                                        Chapter::make(12, c.title, ChapterSource::semantic),
                                        Chapter::make(40, "Outro", ChapterSource::semantic)};
        const QStringList lines = descriptionText(list).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << descriptionText(list).toStdString();
        EXPECT_EQ(lines[1].toStdString(), c.line.toStdString());
    }
}

TEST(ChapterRulesTest, CopyPutsTheTextOnTheClipboardOnlyWhenTheRulesPass) {
    auto* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    // A known text goes in first, so that a refused copy can be told from one that emptied or
    // replaced the clipboard.
    clipboard->setText(QStringLiteral("before"));
    try {
        copyToPasteboard(at({0, 5}), 60);
        FAIL() << "no error";
    } catch (const ChaptersError& e) {
        EXPECT_EQ(e.kind(), ChaptersError::Kind::invalid);
        EXPECT_EQ(e.userMessage(), QStringLiteral("YouTube needs at least 3 chapters (found 2)."));
    }
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    copyToPasteboard(at({0, 12, 30}), 60);
    EXPECT_EQ(clipboard->text(), QStringLiteral("0:00 Part\n0:12 Part\n0:30 Part"));
}

// A title in a script of several code points a character, three bytes each:
// its first 60 characters are more bytes than a file name may hold.
TEST(ChapterRulesTest, AnOrdinaryHindiTitleGivesAChaptersFile) {
    const QString title = QStringLiteral(
                              "प्रधानमंत्री ने राष्ट्रीय स्वास्थ्य मिशन के अंतर्गत ग्रामीण क्षेत्रों में प्राथमिक "
                              "चिकित्सा केंद्रों के विस्तार की घोषणा की")
                              .left(97);
    QTemporaryDir dir;
    const QString path = writeTextFile(at({0, 30, 60}), 120.0, title, dir.path());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(path.endsWith("_chapters.txt"));
    // "_chapters.txt" is 13 characters long, so chopping 13 leaves the stem. It must be a prefix
    // of the title: the name may be cut at its end, but nothing inside it may change except a
    // colon.
    EXPECT_TRUE(
        QString(title).replace(':', '-').startsWith(QFileInfo(path).fileName().chopped(13)));
}

TEST(ChapterCacheTest, FingerprintFallsThroughToTheSourceFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("talk.mp4");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    auto project = core::Project::create("Talk", path, 3600);
    // The master's fingerprint ranks above the proxy's, but one that is present without text is
    // passed over in favour of the proxy's.
    project.cfrMasterSourceFingerprint = QString();  // present but empty
    project.editingMediaSourceFingerprint = QStringLiteral("proxy-1");
    EXPECT_EQ(sourceFingerprint(project), QStringLiteral("proxy-1"));
    project.cfrMasterSourceFingerprint = QStringLiteral("master-1");
    EXPECT_EQ(sourceFingerprint(project), QStringLiteral("master-1"));

    project.cfrMasterSourceFingerprint.reset();
    project.editingMediaSourceFingerprint.reset();
    const QStringList parts = sourceFingerprint(project).split('|');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], path);
    EXPECT_EQ(parts[1], QStringLiteral("5"));
    EXPECT_TRUE(parts[2].contains('.'));
    EXPECT_EQ(parts[3], QStringLiteral("3600.0"));

    // With no file there, size and time become zeros instead of an error, so the text stays the
    // same from call to call while the file is missing.
    project.sourceVideoURL = dir.filePath("missing.mp4");
    EXPECT_EQ(sourceFingerprint(project), project.sourceVideoURL + QStringLiteral("|0|0.0|3600.0"));
}

TEST(ChapterCacheTest, StoredFormRoundTripsAndDamagedDocumentsAreIgnored) {
    // The time lies a quarter second past a whole one, a fraction that a double holds exactly.
    // Counted from 2001 it is 721692800.25 s, so the round trip can be compared for equality
    // without a tolerance.
    const CachedChapters cached{{Chapter::make(0, " Intro ", ChapterSource::opener),
                                 Chapter::make(12.5, "Two", ChapterSource::merged)},
                                "fp",
                                QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, Qt::UTC)};
    const QString json = encodeCached(cached);
    EXPECT_TRUE(json.contains(cached.chapters[0].id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_EQ(decodeCached(json), cached);

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // arg(id) fills %1 and leaves %2 open; chapter.arg(...) fills that later with a source name.
    const QString chapter =
        QStringLiteral(R"({"id":"%1","timestamp":0,"title":"A","source":"%2"})").arg(id);
    const auto document = [&](const QString& chapterJson) {
        return QStringLiteral(R"({"chapters":[%1],"sourceFingerprint":"f","generatedAt":1})")
            .arg(chapterJson);
    };
    // The undamaged document must decode first; it shows that the rows built from the same
    // template are refused for their one change and not for a mistake in the template.
    EXPECT_TRUE(decodeCached(document(chapter.arg("overlay"))));
    const std::vector<std::pair<const char*, std::optional<QString>>> damaged{
        {"absent", std::nullopt},
        {"not JSON", QStringLiteral("{")},
        {"unknown source", document(chapter.arg("intro"))},
        {"missing key", QStringLiteral(R"({"chapters":[],"generatedAt":1})")},
        {"title not a string",
         document(
             QStringLiteral(R"({"id":"%1","timestamp":0,"title":3,"source":"opener"})").arg(id))},
    };
    for (const auto& [name, text] : damaged) EXPECT_FALSE(decodeCached(text)) << name;
}

TEST(ChapterCacheTest, AStoreThatCannotBeWrittenIsReportedAndKeepsTheGoodCache) {
    QTemporaryDir dir;
    core::DatabaseService database;
    database.open(dir.filePath("store.db"));
    auto project = core::Project::create("Talk", dir.filePath("talk.mp4"), 120);
    database.saveProject(project);
    const auto good = at({0, 30, 60});
    // No file exists at talk.mp4, so the fingerprint is made of the path, zeros and the duration,
    // and comes out the same when currentCachedChapters works it out again after the fetch.
    project = saveCached(good, project, database);
    const auto stored = database.fetchProject(project.id)->chaptersJSON;
    ASSERT_TRUE(stored);
    EXPECT_EQ(decodeCached(stored)->chapters, good);
    EXPECT_EQ(currentCachedChapters(*database.fetchProject(project.id)), good);

    // A time JSON cannot hold: refused before anything is written.
    auto broken = good;
    broken[1].timestamp = std::numeric_limits<double>::infinity();
    try {
        saveCached(broken, project, database);
        FAIL() << "no error";
    } catch (const ChaptersError& e) {
        EXPECT_EQ(e.kind(), ChaptersError::Kind::encodingFailed);
    }
    EXPECT_EQ(database.fetchProject(project.id)->chaptersJSON, stored);

    // A closed store is a failure, not a silent success.
    database.close();
    try {
        // This list can be encoded, so the closed store is what makes the save fail. It differs
        // from `good`, so a write that got through would show in the comparison after reopening.
        saveCached(at({0, 20, 40}), project, database);
        FAIL() << "no error";
    } catch (const ChaptersError& e) {
        EXPECT_EQ(e.kind(), ChaptersError::Kind::storeFailed);
    }
    database.open(dir.filePath("store.db"));
    EXPECT_EQ(database.fetchProject(project.id)->chaptersJSON, stored);
}

TEST(ChapterCacheTest, CacheIsCurrentOnlyForTheSameSourceAndValidChapters) {
    // The path need not exist, because the proxy's fingerprint is used before the file is looked
    // at.
    auto project = core::Project::create("Talk", "/nowhere/talk.mp4", 120);
    project.editingMediaSourceFingerprint = QStringLiteral("proxy-1");
    project.chaptersJSON =
        encodeCached({at({0, 30, 60}), "proxy-1", QDateTime::currentDateTimeUtc()});
    EXPECT_TRUE(currentCachedChapters(project));
    auto rebuilt = project;
    rebuilt.editingMediaSourceFingerprint = QStringLiteral("proxy-2");
    EXPECT_FALSE(currentCachedChapters(rebuilt));
    auto shortened = project;
    // The proxy's fingerprint does not contain the duration, so it still matches; the list is
    // refused by the rules, as 15 s is below the 20 s minimum.
    shortened.duration = 15;
    EXPECT_FALSE(currentCachedChapters(shortened));
}

TEST(ChapterCacheTest, ChapterFilesGoToTheUsersExportFolder) {
    QTemporaryDir dir;
    auto settings = exporting::ExportSettings::load();
    // exportFolder() takes no argument and reads the saved settings, so the test has to save its
    // folder and then restore the earlier one, because the temporary folder is deleted when the
    // test ends. EXPECT_EQ instead of ASSERT_EQ lets the restore run after a mismatch.
    const QString previous = settings.outputFolder;
    settings.outputFolder = dir.filePath("my exports");
    settings.save();
    EXPECT_EQ(ChapterExportService::exportFolder(), dir.filePath("my exports"));
    settings.outputFolder = previous;
    settings.save();
}
