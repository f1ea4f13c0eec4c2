#include "app/temp_folder_sweep.h"

#include "captions/caption_line.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/temporary_folder_lease.h"
#include "export/model/export_settings.h"
#include "export/output_files.h"
#include "media/media_transcodes.h"
#include "pipeline/analysis_state_record.h"
#include "render/clip_render_service.h"
#include "testing/media_fixtures.h"
#include "testing/speech_model_bytes.h"
#include "transcription/model_download_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vantorel;
namespace Sweep = vantorel::app::TempFolderSweep;

namespace {

bool write(const QString& path, int bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(bytes, 'a')) == bytes;
}

// The lease a process that ran analyses and was then killed leaves behind.
void writeDeadLease(const QDir& temp) {
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished(10000));
    const qint64 pid = gone.processId() > 0 ? gone.processId() : 999999;
    QFile lease(temp.filePath(QStringLiteral(".in-use-%1.lock").arg(pid)));
    ASSERT_TRUE(lease.open(QIODevice::WriteOnly));
    lease.write(QStringLiteral("%1\n%2\n%3\n")
                    .arg(pid)
                    .arg(QCoreApplication::applicationName(), QSysInfo::machineHostName())
                    .toUtf8());
}

}  // namespace

// What a killed run left (its master, its run folder with windows, a dead
// process's lease) goes at the next start; links are neither followed nor
// removed, so nothing outside the folder is touched.
TEST(TempFolderSweepTest, KilledRunsFilesGoAndNothingOutsideIsTouched) {
    QTemporaryDir root;
    const QDir temp(root.filePath("temp"));
    ASSERT_TRUE(write(temp.filePath("master_audio_1b2c.wav"), 4000));
    ASSERT_TRUE(write(temp.filePath("run_77/p_1200_ab.wav"), 3000));
    ASSERT_TRUE(write(temp.filePath("segment_audio_0_9.wav"), 1000));
    writeDeadLease(temp);
    ASSERT_TRUE(write(root.filePath("outside/keep.wav"), 10));
    ASSERT_TRUE(write(root.filePath("outside/dir/keep.txt"), 10));
    ASSERT_TRUE(QFile::link(root.filePath("outside/keep.wav"), temp.filePath("link.wav")));
    ASSERT_TRUE(QFile::link(root.filePath("outside/dir"), temp.filePath("linked_dir")));
    ASSERT_TRUE(QFile::link(root.filePath("outside/dir"), temp.filePath("run_77/inner_link")));

    const auto result = Sweep::sweep(temp.path());
    EXPECT_FALSE(result.skipped);
    EXPECT_EQ(result.removedEntries, 3);
    EXPECT_EQ(result.removedBytes, 8000);
    EXPECT_FALSE(QFile::exists(temp.filePath("master_audio_1b2c.wav")));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("run_77")));
    EXPECT_TRUE(temp.entryList({".in-use-*.lock"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFileInfo(temp.filePath("link.wav")).isSymLink());
    EXPECT_TRUE(QFile::exists(root.filePath("outside/keep.wav")));
    EXPECT_TRUE(QFile::exists(root.filePath("outside/dir/keep.txt")));
}

// Files a live run may own stay: a run in this process, or another live
// process's lease.
TEST(TempFolderSweepTest, NothingGoesWhileARunMayOwnTheFiles) {
    QTemporaryDir root;
    const QDir temp(root.filePath("temp"));
    ASSERT_TRUE(write(temp.filePath("master_audio_live.wav"), 100));
    {
        QLockFile other(temp.filePath(".in-use-424242.lock"));  // held by a live process
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_TRUE(Sweep::sweep(temp.path()).skipped);
        EXPECT_TRUE(QFile::exists(temp.filePath("master_audio_live.wav")));
    }
    core::DatabaseService store;
    store.open(root.filePath("store.db"));
    const auto project = core::Project::create("Live", root.filePath("v.mp4"), 10);
    store.saveProject(project);
    {
        pipeline::AnalysisStateRecord running(store, project.id);
        EXPECT_TRUE(Sweep::sweep(temp.path()).skipped);
        EXPECT_TRUE(QFile::exists(temp.filePath("master_audio_live.wav")));
    }
    EXPECT_FALSE(Sweep::sweep(temp.path()).skipped);
    EXPECT_FALSE(QFile::exists(temp.filePath("master_audio_live.wav")));
}

// What a killed render or montage leaves in its scratch place (a render's
// folder with its caption script and images, a copied song) goes at the next
// start, as the application's own temporary folder is the one swept.
TEST(TempFolderSweepTest, AKilledRendersScratchGoesAtTheNextStart) {
    QTemporaryDir renderFolder(
        core::AppPaths::scratchPath(QStringLiteral("vantorel_render_XXXXXX")));
    ASSERT_TRUE(renderFolder.isValid());
    renderFolder.setAutoRemove(false);  // as a killed process leaves it
    ASSERT_TRUE(write(renderFolder.filePath("captions.ass"), 200));
    ASSERT_TRUE(write(renderFolder.filePath("hook.png"), 300));
    const QString song = core::AppPaths::scratchPath(QStringLiteral("vantorel_beat_song_A.m4a"));
    ASSERT_TRUE(write(song, 500));

    const auto result = Sweep::sweep();
    EXPECT_FALSE(result.skipped);
    EXPECT_FALSE(QFileInfo::exists(renderFolder.path()));
    EXPECT_FALSE(QFileInfo::exists(song));
    EXPECT_GE(result.removedBytes, 1000);
}

// A killed export's or montage's partial files (hidden, often hundreds of
// megabytes) go from the export folders at the next start; the user's files
// stay, and nothing goes while another process may be exporting there.
// Another Vantorel (another data folder) exporting to the same folder keeps
// its partial: one goes only when the process named in it is gone, or, when
// that cannot be told, after a day untouched.
TEST(TempFolderSweepTest, AKilledExportsPartialFilesGoAtTheNextStart) {
    QTemporaryDir root;
    const QDir temp(root.filePath("temp"));
    ASSERT_TRUE(QDir().mkpath(temp.path()));
    const QDir chosen(root.filePath("My Exports"));
    const QDir fallback(root.filePath("exports"));
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const qint64 running = ::getppid();  // another process exporting meanwhile
    const auto named = [](const QDir& dir, const QString& prefix, qint64 pid, const char* rest) {
        return dir.filePath(QStringLiteral("%1.vantorel-part-p%2-%3")
                                .arg(prefix)
                                .arg(pid)
                                .arg(QLatin1String(rest)));
    };
    const QStringList partials{
        named(chosen, {}, gone, "1b2c.mp4"), named(chosen, "temp_", gone, "3d4e.mp4"),
        chosen.filePath("tmp_bookend_5f6a.mp4"), fallback.filePath(".vantorel-part-7b8c.mov"),
        named(fallback, {}, running, "9d0e.mp4")};
    // Made a day ago: no maker named, or one whose process id runs again.
    const QStringList old{partials[2], partials[3], partials[4]};
    const QStringList kept{chosen.filePath("Talk.mp4"), chosen.filePath("Talk.srt"),
                           fallback.filePath("Montage.mp4")};
    const QStringList inUse{named(chosen, {}, running, "a1b2.mp4"),
                            fallback.filePath(".vantorel-part-c3d4.mp4")};
    for (const QString& path : partials + kept + inUse) ASSERT_TRUE(write(path, 100));
    for (const QString& path : old) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2),
                                     QFileDevice::FileModificationTime));
    }

    {
        QLockFile other(temp.filePath(".in-use-424242.lock"));  // a live process exporting
        ASSERT_TRUE(other.tryLock(0));
        const auto result = Sweep::sweep(temp.path(), {chosen.path(), fallback.path()});
        EXPECT_TRUE(result.skipped);
        for (const QString& path : partials) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    const auto result = Sweep::sweep(temp.path(), {chosen.path(), fallback.path()});
    EXPECT_FALSE(result.skipped);
    EXPECT_EQ(result.removedPartials, 5);
    for (const QString& path : partials) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString& path : kept + inUse) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

// A killed master or proxy encode leaves its partial file (named as the
// encode writes it) in the media or proxies folder; it goes at the next
// start, and the finished masters and proxies stay.
TEST(TempFolderSweepTest, AKilledMasterOrProxyEncodesPartialFileGoesAtTheNextStart) {
    QTemporaryDir root;
    const QDir media(core::AppPaths::mediaDir());
    const QDir proxies(core::AppPaths::proxiesDir());
    const QString master = media.filePath("cfr_master_0C6F1D2E-1111-4A2B-9C3D-5E6F7A8B9C0D.mp4");
    const QString proxy = proxies.filePath("7D1E2F3A-2222-4B3C-8D4E-6F7A8B9C0D1E.mp4");
    const QStringList partials{
        media::partialPathFor(
            media.filePath("cfr_master_1A2B3C4D-3333-4C5D-9E6F-7A8B9C0D1E2F.mp4")),
        media::partialPathFor(proxies.filePath("2B3C4D5E-4444-4D5E-8F6A-8B9C0D1E2F3A.mp4"))};
    for (const QString& path : partials + QStringList{master, proxy})
        ASSERT_TRUE(write(path, 1000));
    const auto result = Sweep::sweep(root.filePath("temp"), {});
    EXPECT_EQ(result.removedMediaPartials, 2);
    for (const QString& path : partials) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(master));
    EXPECT_TRUE(QFile::exists(proxy));
}

// A model download killed half-way leaves its partial file in the models
// folder, named as the download writes it; it goes at the next start, and the
// models already there stay.
TEST(TempFolderSweepTest, AKilledModelDownloadsPartialFileGoesAtTheNextStart) {
    using transcription::ModelDownloadService;
    using Model = ModelDownloadService::DownloadableModel;
    QTemporaryDir root;
    QDir(ModelDownloadService::modelsDirectory()).removeRecursively();
    // A repository that sends the first half of a model, then nothing.
    QTcpServer repository;
    ASSERT_TRUE(repository.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&repository, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = repository.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            if (!socket->readAll().contains("\r\n\r\n")) return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" +
                          vantorel::testing::speechModelBytes(100000));
        });
    });
    QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey),
                         QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(repository.serverPort())));
    const auto inModelsFolder = [] {
        return QDir(ModelDownloadService::modelsDirectory())
            .entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    QStringList partials;
    {
        ModelDownloadService download;
        download.setLimits({.leastBytes = 200000});
        download.startDownload(Model::whisperLargeV3);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return download.activeDownloads().value("ggml-large-v3").bytesDownloaded >= 100000;
            },
            10000));
        partials = inModelsFolder();
        download.cancelDownload(Model::whisperLargeV3);
    }
    QSettings().remove(QLatin1String(ModelDownloadService::kBaseAddressKey));
    ASSERT_EQ(partials.size(), 1);
    EXPECT_FALSE(partials[0].startsWith("ggml-large-v3.bin"));  // never under the model's name
    // What the kill leaves: the partial file, beside a model downloaded before.
    const QDir models(ModelDownloadService::modelsDirectory());
    ASSERT_TRUE(write(models.filePath(partials[0]), 100000));
    ASSERT_TRUE(write(ModelDownloadService::modelFileURL(Model::whisperMediumEn), 1000));

    const auto result = Sweep::sweep(root.filePath("temp"), {});
    EXPECT_EQ(result.removedModelPartials, 1);
    EXPECT_EQ(inModelsFolder(), QStringList{"ggml-medium.en.bin"});
    QDir(ModelDownloadService::modelsDirectory()).removeRecursively();
}

// The start-up sweep looks in the folder the export settings name, and in the
// default one.
TEST(TempFolderSweepTest, TheExportFoldersAreTheSettingsOneAndTheDefault) {
    QTemporaryDir root;
    auto settings = exporting::ExportSettings::load();
    const QString before = settings.outputFolder;
    settings.outputFolder = root.filePath("Chosen");
    settings.save();
    EXPECT_EQ(Sweep::exportFolders(),
              QStringList({root.filePath("Chosen"), core::AppPaths::exportsDir()}));
    settings.outputFolder = before;
    settings.save();
}

// A probe run as a second process by the test below: renders a clip with
// captions of the video named by the environment, and at the render's first
// progress report (its scratch on disk) says where its temporary folder is and
// waits for a line on its input.
TEST(TempFolderSweepProbe, RendersAClipWaitingHalfway) {
    const QString source = qEnvironmentVariable("VANTOREL_RENDER_PROBE");
    if (source.isEmpty()) GTEST_SKIP() << "run by SweepSkipsWhileAnotherProcessRenders";
    QTemporaryDir dir;
    render::ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.0;
    request.endTime = 2.0;
    request.crop = {0.33, 0.0, 0.33, 1.0};
    request.outputPath = dir.filePath("clip.mp4");
    request.settings.maxOutputShortEdge = 240;
    request.captions = {captions::CaptionLine::make("HELLO GARDEN", 0.0, 2.0)};
    bool reported = false;
    render::exportClip(request, [&](const core::Progress&) {
        if (std::exchange(reported, true)) return;
        std::cout << "scratch " << core::AppPaths::tempDir().toStdString() << std::endl;
        std::string line;
        std::getline(std::cin, line);
    });
    std::cout << "rendered " << QFileInfo(request.outputPath).size() << std::endl;
}

// A render writes its captions script in the temporary folder; a sweep
// started by another process meanwhile (a second launch, a tool) leaves it
// alone, since every render holds the folder's lease.
TEST(TempFolderSweepTest, SweepSkipsWhileAnotherProcessRenders) {
    QTemporaryDir dir;
    const QString source = vantorel::testing::makeVideo(
        dir.filePath("src.mp4"), {.seconds = 3.0, .width = 320, .height = 240, .pattern = "color"});
    ASSERT_FALSE(source.isEmpty());
    QProcess renderer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTOREL_RENDER_PROBE"), source);
    renderer.setProcessEnvironment(env);
    renderer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    renderer.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=TempFolderSweepProbe.*")});
    QString output;
    QString folder;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            output += QString::fromUtf8(renderer.readAllStandardOutput());
            const auto match = QRegularExpression(QStringLiteral("scratch (.*)\\n")).match(output);
            if (match.hasMatch()) folder = match.captured(1);
            return !folder.isEmpty() || renderer.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_FALSE(folder.isEmpty()) << output.toStdString();
    const QDir temp(folder);
    const QStringList scratch =
        temp.entryList({QStringLiteral("vantorel_render_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(scratch.isEmpty());

    const auto result = Sweep::sweep(folder);
    EXPECT_TRUE(result.skipped);
    for (const QString& name : scratch) EXPECT_TRUE(temp.exists(name)) << name.toStdString();

    renderer.write("go\n");
    ASSERT_TRUE(renderer.waitForFinished(60000));
    output += QString::fromUtf8(renderer.readAllStandardOutput());
    EXPECT_EQ(renderer.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("rendered "))) << output.toStdString();
}
