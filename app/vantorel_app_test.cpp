#include "app/vantorel_app.h"
#include "app/app_state.h"
#include "app/content_view.h"
#include "app/content_view_model.h"
#include "app/main_window.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/notification_center.h"
#include "import/import_view.h"
#include "import/import_view_model.h"
#include "language/language_model_watch.h"
#include "language/llm_service.h"
#include "platform/language_model.h"
#include "platform/single_instance.h"
#include "projects/import_screen.h"
#include "projects/processing_view.h"
#include "testing/media_fixtures.h"
#include "testing/small_disk.h"
#include "ui/app_error_handler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>

using namespace vantorel::app;
using namespace vantorel::ui;

namespace {

// A copy of the real program, started with the test's environment changed as
// given (an empty value unsets the variable), ended when it goes.
class Copy {
public:
    Copy(const QMap<QString, QString>& changes, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isEmpty())
                environment.remove(it.key());
            else
                environment.insert(it.key(), it.value());
        }
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(VANTOREL_BINARY),
                       QStringList{QStringLiteral("-uitest-skip-onboarding"),
                                   QStringLiteral("-uitest-skip-splash")} +
                           arguments);
    }
    ~Copy() { kill(); }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    // Waits until the output holds `text` or the program has ended.
    bool waitFor(const QString& text) {
        const bool ended = QTest::qWaitFor(
            [&] {
                read();
                return output_.contains(text) || process_.state() == QProcess::NotRunning;
            },
            60000);
        Q_UNUSED(ended);  // what counts is whether the text came
        read();
        return output_.contains(text);
    }
    // Waits until the program ends by itself; its exit code, -1 if it did not.
    int waitForExit() {
        if (!QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, 60000))
            return -1;
        read();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();  // SIGKILL: nothing is let go on the way out
        process_.waitForFinished(10000);
        read();
    }
    qint64 pid() const { return process_.processId(); }
    const QString& output() const { return output_; }

private:
    void read() { output_ += QString::fromUtf8(process_.readAll()); }
    QProcess process_;
    QString output_;
};

const QString kStarted = QStringLiteral("BUILD AUDIT");
const QString kNotStarted = QStringLiteral("Another instance is still running; not started");

// A private folder (mode 0700) for a copy's runtime files.
QString privateFolder(const QString& path) {
    QDir().mkpath(path);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

}  // namespace

TEST(VantorelApp, LaunchOpensTheStoreAndASecondLaunchHandsOverItsFile) {
    const QStringList args{QStringLiteral("-uitest-skip-onboarding"),
                           QStringLiteral("-uitest-skip-splash")};
    vantorel::platform::SingleInstance instance;
    ASSERT_TRUE(instance.listen());
    VantorelApp app(LaunchOptions::parse(args));
    QObject::connect(&instance, &vantorel::platform::SingleInstance::messageReceived, &app,
                     &VantorelApp::handleForwarded);
    QSignalSpy launched(&app, &VantorelApp::launchTasksFinished);
    QSignalSpy posted(&vantorel::core::NotificationCenter::shared(),
                      &vantorel::core::NotificationCenter::posted);
    app.start();
    ASSERT_TRUE(launched.wait(20000));

    // The window runs with an open store in the data folder.
    EXPECT_EQ(app.window()->windowTitle(), QStringLiteral("Vantorel"));
    EXPECT_TRUE(QFileInfo::exists(vantorel::core::AppPaths::databasePath()));
    EXPECT_TRUE(vantorel::core::DatabaseService::shared().isOpen());
    EXPECT_TRUE(AppState::shared().isStoreAvailable());
    bool initialized = false;
    for (const auto& p : posted)
        initialized |= p.at(0).toString() == vantorel::core::Notice::databaseInitialized;
    EXPECT_TRUE(initialized);
    for (const char* folder : {"models/whisper", "brandkit/fonts", "exports", "temp"})
        EXPECT_TRUE(QFileInfo(QDir(vantorel::core::AppPaths::dataDir()).filePath(folder)).isDir());

    // A second launch with a sound file and a video on its command line
    // forwards both and ends; the first is imported and the other named.
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("keynote.mp4"));
    QFile f(video);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mp4");
    f.close();
    const QString audio =
        vantorel::testing::makeToneWav(dir.filePath(QStringLiteral("interview.wav")), 1.0);
    ASSERT_FALSE(audio.isEmpty());
    while (AppState::shared().takeQueuedImportFile()) {
    }
    if (AppErrorHandler::shared().isShowingError()) AppErrorHandler::shared().acknowledgeError();
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    ASSERT_TRUE(app.window()->content());
    auto* screen =
        qobject_cast<vantorel::projects::ImportScreen*>(app.window()->content()->baseWidget());
    ASSERT_NE(screen, nullptr);
    posted.clear();
    second.start(QStringLiteral(VANTOREL_BINARY), {audio, video});
    // The sound is taken for captions only.
    const auto& importer = screen->importView()->viewModel();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return importer.importedFileURL() == audio && !importer.isLoading() &&
                   importer.videoMetadata();
        },
        20000))
        << importer.errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(importer.videoMetadata()->isAudioOnly);
    EXPECT_EQ(importer.exportMode(), vantorel::core::ExportMode::captionsOnly);
    ASSERT_TRUE(QTest::qWaitFor([] { return AppErrorHandler::shared().isShowingError(); }));
    EXPECT_EQ(AppErrorHandler::shared().alertMessage(),
              QStringLiteral("1 item was not opened: keynote.mp4 (Vantorel imports one file at a "
                             "time)."));
    AppErrorHandler::shared().acknowledgeError();
    ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    QList<QUrl> handed;
    for (const auto& p : posted) {
        if (p.at(0).toString() == vantorel::core::Notice::importVideoFile)
            handed << p.at(1).toMap().value(QStringLiteral("url")).toUrl();
    }
    EXPECT_EQ(handed, (QList<QUrl>{QUrl::fromLocalFile(audio)}));
    EXPECT_EQ(AppState::shared().queuedImportFileCount(), 0);
    EXPECT_FALSE(app.window()->content()->model().showsClipGrid());  // the import screen
    vantorel::core::DatabaseService::shared().close();
}

TEST(VantorelApp, AStoreThatCannotOpenIsShownOnceAndBlocksAnalyses) {
    vantorel::core::DatabaseService::shared().close();
    const QString dbPath = vantorel::core::AppPaths::databasePath();
    QFile::remove(dbPath);
    ASSERT_TRUE(QDir().mkpath(dbPath));  // a folder where the file should be
    AppState::shared().setStoreAvailable(true);
    VantorelApp app(LaunchOptions::parse(
        {QStringLiteral("-uitest-skip-onboarding"), QStringLiteral("-uitest-skip-splash")}));
    QSignalSpy launched(&app, &VantorelApp::launchTasksFinished);
    QSignalSpy errors(&vantorel::ui::AppErrorHandler::shared(), &AppErrorHandler::errorChanged);
    app.start();
    ASSERT_TRUE(launched.wait(20000));
    ASSERT_TRUE(QTest::qWaitFor([] { return AppErrorHandler::shared().isShowingError(); }));
    EXPECT_FALSE(AppState::shared().isStoreAvailable());
    EXPECT_FALSE(AppState::shared().canStartAnalysis());
    EXPECT_TRUE(AppErrorHandler::shared().isShowingError());
    EXPECT_TRUE(AppErrorHandler::shared().alertMessage().contains(QStringLiteral("project store")));
    EXPECT_EQ(errors.count(), 1);
    AppErrorHandler::shared().acknowledgeError();
    QDir(dbPath).removeRecursively();
    AppState::shared().setStoreAvailable(true);
}

// The language model is checked when an analysis is about to score (the run
// asks the application's watch), not at launch, so a launch without a model
// shows no banner.
TEST(VantorelApp, LanguageModelIsCheckedBeforeScoringNotAtLaunch) {
    const QStringList args{QStringLiteral("-uitest-skip-onboarding"),
                           QStringLiteral("-uitest-skip-splash")};
    VantorelApp app(LaunchOptions::parse(args));
    int probes = 0;
    AppErrorHandler::shared().setAvailabilityProbe([&probes](auto answer) {
        ++probes;
        answer(LanguageModelAvailability::notEnabled);
    });
    QSignalSpy launched(&app, &VantorelApp::launchTasksFinished);
    app.start();
    ASSERT_TRUE(launched.wait(20000));
    EXPECT_EQ(probes, 0);  // the launch asks nothing
    // An analysis about to score asks the application's watch; the answer is
    // what tells a user without a model that AI scoring is off.
    vantorel::language::LanguageModelWatch::shared().requestCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probes >= 1; }, 5000));
    EXPECT_EQ(probes, 1);
    EXPECT_TRUE(AppErrorHandler::shared().didNotifyFoundationModelsThisSession());
    EXPECT_EQ(AppErrorHandler::shared().bannerMessage(), AppErrorHandler::notEnabledMessage());
    AppErrorHandler::shared().setAvailabilityProbe({});
}

// Offline titles are upgraded by the open grid's own pass: nothing the launch
// starts waits for the model to come up to retitle every project's clips.
TEST(VantorelApp, TheLaunchLeavesTitleUpgradesToTheGrid) {
    auto& backend = vantorel::language::LLMService::shared().backend();
    using Backend = vantorel::platform::LanguageModelBackend;
    QObject::disconnect(&backend, &Backend::availabilityChanged, nullptr, nullptr);
    VantorelApp app(LaunchOptions::parse(
        {QStringLiteral("-uitest-skip-onboarding"), QStringLiteral("-uitest-skip-splash")}));
    QSignalSpy launched(&app, &VantorelApp::launchTasksFinished);
    app.start();
    ASSERT_TRUE(launched.wait(20000));
    ASSERT_TRUE(vantorel::core::DatabaseService::shared().isOpen());
    QCoreApplication::processEvents();
    // True when something listened.
    EXPECT_FALSE(QObject::disconnect(&backend, &Backend::availabilityChanged, nullptr, nullptr));
    vantorel::core::DatabaseService::shared().close();
}

// The first instance's window is closed while it still finishes a run: its
// guard object is gone with the event loop, yet the process goes on writing
// to the store. A second launch then must not start on the same store: it
// says why and ends.
TEST(VantorelApp, ASecondLaunchDoesNotStartWhileTheFirstStillRunsWithoutAWindow) {
    {
        vantorel::platform::SingleInstance instance;
        ASSERT_TRUE(instance.listen());
    }  // as main() leaves it once the window has closed
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(VANTOREL_BINARY), {});
    QString output;
    const bool said = QTest::qWaitFor(
        [&] {
            output += QString::fromUtf8(second.readAll());
            return output.contains(QStringLiteral("Another instance is still running")) ||
                   output.contains(QStringLiteral("BUILD AUDIT")) ||
                   second.state() == QProcess::NotRunning;
        },
        30000);
    const bool started = output.contains(QStringLiteral("BUILD AUDIT"));
    if (second.state() != QProcess::NotRunning) {
        second.kill();  // it waits on its message box
        second.waitForFinished(10000);
    }
    ASSERT_TRUE(said) << output.toStdString();
    EXPECT_FALSE(started) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Another instance is still running")))
        << output.toStdString();
}

// A store damaged inside (broken pages) opens, but the launch says it is
// damaged and what to do, and keeps analyses off.
TEST(VantorelApp, ADamagedStoreIsSaidAtLaunch) {
    auto& shared = vantorel::core::DatabaseService::shared();
    shared.close();
    const QString dbPath = vantorel::core::AppPaths::databasePath();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(dbPath + suffix);
    ASSERT_TRUE(QDir().mkpath(vantorel::core::AppPaths::dataDir()));
    {
        vantorel::core::DatabaseService store;
        store.open(dbPath);
        const QString words =
            QStringLiteral("we poured the concrete and then we waited ").repeated(8);
        for (int i = 0; i < 30; ++i) {
            auto project = vantorel::core::Project::create(QStringLiteral("Talk %1").arg(i),
                                                           QStringLiteral("/v.mp4"), 60);
            store.saveProject(project);
            vantorel::core::TranscriptSegments segments;
            for (int s = 0; s < 40; ++s)
                segments.push_back(vantorel::core::TranscriptSegment::make(s * 3.0, s * 3.0 + 2.5,
                                                                           words, 0.9F, {}));
            store.saveTranscriptSegments(project.id, segments, QStringLiteral("editorEdit"),
                                         vantorel::core::TranscriptCacheSource::editorEdit);
        }
        store.close();
    }
    QFile file(dbPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / 4096;
    ASSERT_GT(pages, 50);
    for (qint64 page = pages / 2; page < pages / 2 + 4; ++page) {
        ASSERT_TRUE(file.seek(page * 4096));
        file.write(QByteArray(4096, '\xA7'));
    }
    file.close();

    AppErrorHandler::shared().acknowledgeError();
    AppState::shared().setStoreAvailable(true);
    VantorelApp app(LaunchOptions::parse(
        {QStringLiteral("-uitest-skip-onboarding"), QStringLiteral("-uitest-skip-splash")}));
    QSignalSpy launched(&app, &VantorelApp::launchTasksFinished);
    app.start();
    ASSERT_TRUE(launched.wait(20000));
    ASSERT_TRUE(QTest::qWaitFor([] { return AppErrorHandler::shared().isShowingError(); }));
    const QString alert = AppErrorHandler::shared().alertMessage();
    EXPECT_TRUE(alert.startsWith(vantorel::core::storeDamagedMessage(dbPath)))
        << alert.toStdString();
    EXPECT_TRUE(alert.contains(QStringLiteral("Analyses are off"))) << alert.toStdString();
    EXPECT_FALSE(alert.contains(QStringLiteral("could not open"))) << alert.toStdString();
    EXPECT_FALSE(AppState::shared().canStartAnalysis());
    AppErrorHandler::shared().acknowledgeError();
    shared.close();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(dbPath + suffix);
    AppState::shared().setStoreAvailable(true);
}

// A copy on the data folder of a running one must never run beside it: when
// it reaches the running one (the data folder named through a link is the
// same folder) it hands its file over; when it cannot (another runtime
// folder, as in another session) it says so and ends without opening the
// store.
TEST(VantorelApp, ASecondCopyOnTheSameDataFolderNeverRunsBesideTheFirst) {
    vantorel::platform::SingleInstance instance;
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &vantorel::platform::SingleInstance::messageReceived);
    QTemporaryDir elsewhere;
    const QString runtime = privateFolder(elsewhere.filePath(QStringLiteral("runtime")));
    const QString linked = elsewhere.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QFile::link(qEnvironmentVariable("XDG_DATA_HOME"), linked));
    const QString video = elsewhere.filePath(QStringLiteral("talk.mp4"));
    QFile(video).open(QIODevice::WriteOnly);

    const struct {
        const char* name;
        QMap<QString, QString> environment;
        bool handsOver;
    } cases[] = {
        {"another runtime folder", {{"XDG_RUNTIME_DIR", runtime}}, false},
        {"the data folder through a link", {{"XDG_DATA_HOME", linked}}, true},
        {"both", {{"XDG_RUNTIME_DIR", runtime}, {"XDG_DATA_HOME", linked}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        Copy second(c.environment, {video});
        if (c.handsOver) {
            EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();
            ASSERT_TRUE(received.count() > 0 || received.wait(10000));
            EXPECT_EQ(received.at(0).at(0).toStringList(),
                      QStringList{QUrl::fromLocalFile(video).toString(QUrl::FullyEncoded)});
        } else {
            EXPECT_TRUE(second.waitFor(kNotStarted)) << second.output().toStdString();
            EXPECT_TRUE(second.output().contains(
                QStringLiteral("Another Vantorel (process %1) is already using your projects, so "
                               "this one did not start.")
                    .arg(QCoreApplication::applicationPid())))
                << second.output().toStdString();
            EXPECT_EQ(received.count(), 0);
        }
        EXPECT_FALSE(second.output().contains(kStarted)) << second.output().toStdString();
    }
}

// A copy killed outright leaves its lock files behind; the next launch takes
// them over and starts.
TEST(VantorelApp, AKilledCopyDoesNotKeepTheNextFromStarting) {
    QTemporaryDir home;
    const QMap<QString, QString> environment{
        {"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))},
        {"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))},
        {"XDG_RUNTIME_DIR", privateFolder(home.filePath(QStringLiteral("runtime")))}};
    {
        Copy first(environment, {});
        ASSERT_TRUE(first.waitFor(kStarted)) << first.output().toStdString();
        first.kill();
    }
    EXPECT_TRUE(QFileInfo::exists(
        home.filePath(QStringLiteral("data/Vantorel.ai/vantorel.lock"))));  // left by the kill
    Copy next(environment, {});
    EXPECT_TRUE(next.waitFor(kStarted)) << next.output().toStdString();
    EXPECT_FALSE(next.output().contains(kNotStarted)) << next.output().toStdString();
}

// TMPDIR on a read-only drive, or so long that no socket fits in it, with no
// XDG_RUNTIME_DIR: the copy starts, and a second launch hands its file to it.
TEST(VantorelApp, AnOddTemporaryFolderNeitherStopsTheLaunchNorTheHandOver) {
    const vantorel::testing::ReadOnlyFolder readOnly;
    QTemporaryDir tmp;
    const QString deep = tmp.filePath(QString(100, QLatin1Char('t')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const struct {
        const char* name;
        QString temporary;
    } cases[] = {
        {"a temporary folder too long for a socket", deep},
        // Last: it is skipped where no read-only folder can be had.
        {"a temporary folder on a read-only drive",
         readOnly.isReady() ? readOnly.path() : QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.temporary.isEmpty()) GTEST_SKIP() << readOnly.whyNot().toStdString();
        QTemporaryDir home;
        const QMap<QString, QString> environment{
            {"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))},
            {"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))},
            {"XDG_RUNTIME_DIR", {}},
            {"TMPDIR", c.temporary}};
        Copy first(environment, {});
        ASSERT_TRUE(first.waitFor(kStarted)) << first.output().toStdString();
        const QString video = home.filePath(QStringLiteral("talk.mp4"));
        QFile(video).open(QIODevice::WriteOnly);
        Copy second(environment, {video});
        EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();
        EXPECT_TRUE(second.output().contains(QStringLiteral("Handed 1 item(s)")))
            << second.output().toStdString();
        EXPECT_FALSE(second.output().contains(kStarted)) << second.output().toStdString();
        EXPECT_TRUE(first.waitFor(QStringLiteral("talk.mp4"))) << first.output().toStdString();
    }
}

// What is at the data folder's lock decides the start at once: a named pipe
// there is said to be in the way, by its path, and the copy goes no further
// (it never waits on the pipe); a lock that a copy left behind is taken over
// and the copy starts.
TEST(VantorelApp, ANamedPipeAtTheLockIsSaidAndNeverWaitedOn) {
    const struct {
        const char* name;
        std::function<bool(const QString& path)> make;
        bool starts;
    } cases[] = {
        {"a named pipe",
         [](const QString& path) {
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         },
         false},
        {"an empty lock left behind",
         [](const QString& path) { return QFile(path).open(QIODevice::WriteOnly); }, true},
    };
    const QString inTheWay = QStringLiteral("A lock is in the way; not started");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString lockPath = home.filePath(QStringLiteral("data/Vantorel.ai/vantorel.lock"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath).absolutePath()));
        ASSERT_TRUE(c.make(lockPath));
        const QMap<QString, QString> environment{
            {"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))},
            {"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))},
            {"XDG_RUNTIME_DIR", privateFolder(home.filePath(QStringLiteral("runtime")))}};
        Copy copy(environment, {});
        // Waits a minute at most: a copy stuck on the pipe says nothing.
        EXPECT_TRUE(copy.waitFor(c.starts ? kStarted : inTheWay)) << copy.output().toStdString();
        if (c.starts) {
            EXPECT_FALSE(copy.output().contains(inTheWay)) << copy.output().toStdString();
            continue;
        }
        EXPECT_TRUE(copy.output().contains(
            QStringLiteral("Vantorel cannot start because \"%1\", which keeps a second Vantorel "
                           "from changing your projects at the same time, is in the way")
                .arg(lockPath)))
            << copy.output().toStdString();
        EXPECT_FALSE(copy.output().contains(kStarted)) << copy.output().toStdString();
        struct stat left {};
        ASSERT_EQ(::lstat(QFile::encodeName(lockPath).constData(), &left), 0);
        EXPECT_TRUE(S_ISFIFO(left.st_mode));  // left for the user to remove
    }
}
