#include "media/media_transcodes.h"
#include "core/app_paths.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/frame_grab.h"
#include "media/media_probes.h"
#include "testing/console_lines.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>

using namespace vantorel;
using namespace vantorel::media;
namespace fx = vantorel::testing;

TEST(MediaTranscodes, TargetRateRule) {
    const std::pair<double, int> cases[] = {
        {30000.0 / 1001, 30}, {60000.0 / 1001, 60}, {50, 60}, {49.99, 30}, {48, 30}, {120, 60},
        {std::nan(""), 30}};
    for (const auto& [rate, target] : cases) EXPECT_EQ(cfrTargetRate(rate), target) << rate;
}

TEST(MediaTranscodes, MasterIsConstantRateAndNeverOverwritten) {
    QTemporaryDir dir;
    const QString source = fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 2.0, .fps = 25});
    std::vector<double> progress;
    const CFRMasterResult first = makeCFRMaster(
        source, 2.0, [&](const core::Progress& p) { progress.push_back(p.fraction); });
    const CFRMasterResult second = makeCFRMaster(source, 2.0);
    EXPECT_EQ(first.frameRate, 30.0);
    EXPECT_NE(first.path, second.path);
    EXPECT_TRUE(QFileInfo(first.path).fileName().startsWith("cfr_master_"));
    EXPECT_TRUE(first.path.startsWith(core::AppPaths::mediaDir()));
    EXPECT_NEAR(probeFrameRate(first.path), 30.0, 0.01);
    EXPECT_TRUE(probeHasAudioStream(first.path));
    EXPECT_EQ(progress.back(), 1.0);
}

namespace {

// An H.264 picture with B-frames (packets out of presentation order), sound
// beside it; `filter` retimes the frames of a variable-rate recording.
QString makeH264(const QString& path, int fps, const QString& filter = {},
                 const QStringList& more = {}) {
    QStringList retimed;
    if (!filter.isEmpty())
        retimed << "-vf" << filter << "-fps_mode"
                << "passthrough";
    retimed << more;
    return fx::makeVideo(
        path, {.seconds = 2.0, .fps = fps, .preset = "veryfast", .outputArguments = retimed});
}

}  // namespace

// A source already evenly timed at 30 or 60 fps keeps its very frames (the
// video stream copied); a variable-rate one or another rate is encoded onto
// even intervals.
TEST(MediaTranscodes, MasterCopiesAnEvenlyTimedH264AndEncodesTheRest) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int fps;
        QString filter;
        bool copied;
        int target;
        QStringList more = {};
    };
    const Case cases[] = {
        {"cfr30", 30, {}, true, 30},
        {"cfr60", 60, {}, true, 60},
        {"cfr25", 25, {}, false, 30},
        // Every fifth frame dropped: 30 nominal, uneven intervals.
        {"vfr", 30, "select='not(eq(mod(n\\,5)\\,2))'", false, 30},
        // A phone's way: frames 20-47 ms apart on a 90 kHz clock, which
        // ffprobe gives as a nominal rate of 90000 (about 30.7 on average).
        {"vfr, nominal rate 90000",
         30,
         "settb=1/90000,setpts='if(N\\,PREV_OUTPTS+1800+floor(random(0)*2400)\\,0)'",
         false,
         30,
         {"-enc_time_base", "1/90000", "-video_track_timescale", "90000"}},
    };
    for (const Case& c : cases) {
        const QString source =
            makeH264(dir.filePath(QString(c.name) + ".mp4"), c.fps, c.filter, c.more);
        const CFRMasterResult master = makeCFRMaster(source, 2.0);
        EXPECT_EQ(master.copiedVideo, c.copied) << c.name;
        EXPECT_EQ(master.frameRate, c.target) << c.name;
        const auto timing = probeVideoPacketTiming(master.path);
        ASSERT_TRUE(timing) << c.name;
        EXPECT_TRUE(isEvenlySpaced(*timing, c.target)) << c.name;
        EXPECT_TRUE(probeHasAudioStream(master.path)) << c.name;
        if (c.copied) {
            EXPECT_EQ(vantorel::testing::frameChecksums(master.path),
                      vantorel::testing::frameChecksums(source))
                << c.name;
        }
        const auto sourceTiming = probeVideoPacketTiming(source);
        ASSERT_TRUE(sourceTiming);
        EXPECT_EQ(isEvenlySpaced(*sourceTiming, c.target), c.copied) << c.name;
    }
}

namespace {

// The types of the file's top-level boxes, in order.
QStringList topLevelBoxes(const QString& path) {
    QFile file(path);
    QStringList types;
    if (!file.open(QIODevice::ReadOnly)) return types;
    for (qint64 at = 0; file.seek(at);) {
        const QByteArray head = file.read(16);
        if (head.size() < 8) break;
        const auto* p = reinterpret_cast<const uchar*>(head.constData());
        qint64 size = qint64(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        if (size == 1 && head.size() == 16) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | p[i];
        }
        if (size < 8) break;
        types << QString::fromLatin1(head.mid(4, 4));
        at += size;
    }
    return types;
}

}  // namespace

// A copied master has its index at the front of the file, written into room
// kept for it. When the room is too small ffmpeg still succeeds but leaves no
// index: the copy is made again, the index moved to the front afterwards.
TEST(MediaTranscodes, ACopiedMastersIndexIsAtTheFront) {
    QTemporaryDir dir;
    const QString source = makeH264(dir.filePath("talk.mp4"), 30);
    CFRMasterPlan planned = planCFRMaster(source);
    ASSERT_EQ(planned.route, MasterRoute::copyVideo);
    EXPECT_EQ(planned.videoSamples, 60);
    EXPECT_GT(planned.indexRoomBytes, 256 * 1024);
    planned.linkable = false;  // as for a source on another drive
    CFRMasterPlan cramped = planned;
    cramped.indexRoomBytes = 64;
    const std::pair<const char*, CFRMasterPlan> cases[] = {{"room kept", planned},
                                                           {"room too small", cramped}};
    for (const auto& [name, plan] : cases) {
        SCOPED_TRACE(name);
        fx::ConsoleLines lines;
        const CFRMasterResult master = makeCFRMaster(source, 2.0, plan);
        const QStringList boxes = topLevelBoxes(master.path);
        ASSERT_TRUE(boxes.contains("moov") && boxes.contains("mdat"));
        EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat"));
        EXPECT_EQ(fx::frameChecksums(master.path), fx::frameChecksums(source));
        EXPECT_EQ(lines.starting("[CFR] The copied master's index did not fit").size(),
                  plan.indexRoomBytes == 64 ? 1 : 0);
    }
}

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return {info.st_dev, info.st_ino};
}

}  // namespace

// A source holding only its video and one sound track is what a copy would
// write: its master is the same file under a second name (through a symbolic
// link, the file it points to). One holding more is copied, and so is one on
// another drive, or one changed since its plan was made.
TEST(MediaTranscodes, AMasterOfAFileHoldingNothingElseIsTheFileItself) {
    QTemporaryDir dir;
    const QString talk = makeH264(dir.filePath("talk.mp4"), 30);
    const QString alias = dir.filePath("alias.mp4");
    ASSERT_TRUE(QFile::link(talk, alias));
    const QString twoSounds = dir.filePath("two sounds.mp4");
    QString error;
    ASSERT_TRUE(
        fx::runFFmpeg({"-y", "-i", talk, "-f", "lavfi", "-i", "sine=duration=2", "-map", "0:v",
                       "-map", "0:a", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", twoSounds},
                      &error))
        << error.toStdString();
    struct Case {
        const char* name;
        QString source;
        bool linked;
        QString sameFileAs;
    };
    const Case cases[] = {{"only video and sound", talk, true, talk},
                          {"through a symbolic link", alias, true, talk},
                          {"a second sound track", twoSounds, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CFRMasterPlan plan = planCFRMaster(c.source);
        ASSERT_EQ(plan.route, MasterRoute::copyVideo);
        EXPECT_EQ(plan.linkable, c.linked);
        const CFRMasterResult master = makeCFRMaster(c.source, 2.0, plan);
        EXPECT_EQ(master.linkedSource, c.linked);
        EXPECT_FALSE(QFileInfo(master.path).isSymLink());
        if (c.linked)
            EXPECT_EQ(identity(master.path), identity(c.sameFileAs));
        else
            EXPECT_NE(identity(master.path), identity(c.source));
        EXPECT_EQ(fx::frameChecksums(master.path), fx::frameChecksums(c.source));
    }

    // Planned for one file, handed another: the link is not kept and the
    // copy fails on the file as it is.
    const CFRMasterPlan plan = planCFRMaster(talk);
    const QString other = makeH264(dir.filePath("other.mp4"), 60);
    const CFRMasterResult copied = makeCFRMaster(other, 2.0, plan);
    EXPECT_FALSE(copied.linkedSource);
    EXPECT_NE(identity(copied.path), identity(other));

    // A drive of its own (memory-backed) cannot hold a second name of a file
    // on this one.
    const QString elsewhere = QStringLiteral("/dev/shm");
    if (identity(elsewhere).device == 0 ||
        identity(elsewhere).device == identity(core::AppPaths::mediaDir()).device)
        GTEST_SKIP() << "no second drive to copy from";
    QTemporaryDir shm(elsewhere + QStringLiteral("/master-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    const QString away = shm.filePath("talk.mp4");
    ASSERT_TRUE(QFile::copy(talk, away));
    fx::ConsoleLines lines;
    const CFRMasterResult fromAway = makeCFRMaster(away, 2.0);
    EXPECT_FALSE(fromAway.linkedSource);
    EXPECT_EQ(lines.starting("[CFR] The master cannot be a second name for the source").size(), 1);
    EXPECT_EQ(fx::frameChecksums(fromAway.path), fx::frameChecksums(talk));
}

// A master that is the source's very bytes is a clone where the drive can
// make one (the user writing over the original then leaves the master as it
// was imported), else a second name of the file. A drive that cannot clone
// (ext4, tmpfs: EOPNOTSUPP, or EXDEV across drives) falls back to the link,
// with the reason in the log, and leaves no file of the attempt behind.
TEST(MediaTranscodes, AMasterClonesTheSourceWhereTheDriveCanElseLinksIt) {
    QTemporaryDir dir;
    const QString talk = makeH264(dir.filePath("talk.mp4"), 30);
    struct Case {
        const char* name;
        FileCloner clone;
        std::optional<SharedBytes> expected;  // nothing: whichever this drive does
    };
    const FileCloner cannot = [](const QString&, const QString&, QString* why) {
        *why = QStringLiteral("Operation not supported");
        return false;
    };
    const FileCloner can = [](const QString& from, const QString& to, QString*) {
        return QFile::copy(from, to);  // a new file with the same bytes, as a clone is
    };
    const Case cases[] = {{"a drive that cannot clone", cannot, SharedBytes::linked},
                          {"a drive that can", can, SharedBytes::cloned},
                          {"this drive", cloneFile, std::nullopt}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString to = dir.filePath(QStringLiteral("master %1.mp4").arg(++n));
        fx::ConsoleLines lines;
        QString why;
        const auto shared = shareFileBytes(talk, to, &why, c.clone);
        ASSERT_TRUE(shared.has_value()) << why.toStdString();
        if (c.expected) {
            EXPECT_EQ(*shared, *c.expected);
        }
        EXPECT_EQ(identity(to) == identity(talk), *shared == SharedBytes::linked);
        EXPECT_EQ(fx::fileBytes(to), fx::fileBytes(talk));
        const QStringList tried = lines.starting("[CFR] The drive cannot clone the source (");
        EXPECT_EQ(tried.size(), *shared == SharedBytes::linked ? 1 : 0);
    }

    // The real step on this drive: a clone, or a reason and nothing left.
    const QString attempt = dir.filePath("attempt.mp4");
    QString why;
    if (cloneFile(talk, attempt, &why)) {
        EXPECT_NE(identity(attempt), identity(talk));
        EXPECT_EQ(fx::fileBytes(attempt), fx::fileBytes(talk));
    } else {
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(attempt));
    }
    // A clone never replaces a file that is there.
    EXPECT_FALSE(cloneFile(talk, talk, &why));
    EXPECT_TRUE(QFileInfo(talk).size() > 0);

    // The master on this drive comes out one way or the other, never copied.
    const CFRMasterResult master = makeCFRMaster(talk, 2.0);
    EXPECT_TRUE(master.linkedSource != master.clonedSource);
    EXPECT_EQ(identity(master.path) == identity(talk), master.linkedSource);
}

// Timestamps on a coarse time base (milliseconds) cannot hold 1/30 s
// exactly: they are even when each is the nearest tick; a missing or doubled
// frame is not.
TEST(MediaTranscodes, EvenSpacingFollowsTheTimeBase) {
    const auto timing = [](std::vector<qint64> times, qint64 den) {
        VideoPacketTiming t;
        t.timeBaseNumerator = 1;
        t.timeBaseDenominator = den;
        t.presentationTimes = std::move(times);
        return t;
    };
    EXPECT_TRUE(isEvenlySpaced(timing({0, 33, 67, 100, 133}, 1000), 30));
    EXPECT_FALSE(isEvenlySpaced(timing({0, 33, 100, 133}, 1000), 30));
    EXPECT_FALSE(isEvenlySpaced(timing({0, 33, 33, 67}, 1000), 30));
    EXPECT_TRUE(isEvenlySpaced(timing({1024, 1536, 2048}, 15360), 30));
    EXPECT_FALSE(isEvenlySpaced(timing({1024, 1537, 2048}, 15360), 30));
    EXPECT_FALSE(isEvenlySpaced(timing({0, 512, 1024}, 15360), 60));
    const auto parsed = parseVideoPacketTiming(
        "packet,1024\npacket,0\npacket,512\n"
        "stream,h264,yuv420p,1/15360\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->presentationTimes, (std::vector<qint64>{0, 512, 1024}));
    EXPECT_EQ(parsed->codec, "h264");
    EXPECT_FALSE(parseVideoPacketTiming("packet,N/A\nstream,h264,yuv420p,1/15360\n"));
}

// While a master is encoded only its hidden partial file exists: the last
// progress report comes once ffmpeg has ended, before the file is renamed to
// its final name. A proxy is written the same way.
TEST(MediaTranscodes, EncodesWriteAPartialFileAndRenameItAtTheEnd) {
    QTemporaryDir dir;
    const QString source = makeH264(dir.filePath("src.mp4"), 25);
    const QDir media(core::AppPaths::mediaDir());
    const auto names = [&](const char* pattern) {
        return media.entryList({pattern}, QDir::Files | QDir::Hidden);
    };
    const QStringList mastersBefore = names("cfr_master_*.mp4");
    QStringList partialsAtTheEnd, mastersAtTheEnd;
    const CFRMasterResult master = makeCFRMaster(source, 2.0, [&](const core::Progress& p) {
        if (p.fraction < 1.0) return;
        partialsAtTheEnd = names(".partial-cfr_master_*.mp4");
        mastersAtTheEnd = names("cfr_master_*.mp4");
    });
    EXPECT_EQ(partialsAtTheEnd, QStringList{QFileInfo(partialPathFor(master.path)).fileName()});
    EXPECT_EQ(mastersAtTheEnd, mastersBefore);
    EXPECT_TRUE(QFileInfo::exists(master.path));
    EXPECT_TRUE(names(".partial-*").isEmpty());

    const QString proxy = dir.filePath("proxy.mp4");
    makeEditingProxy(source, proxy);
    EXPECT_TRUE(QFileInfo::exists(proxy));
    EXPECT_EQ(partialPathFor(proxy), dir.filePath(".partial-proxy.mp4"));
    EXPECT_FALSE(QFileInfo::exists(partialPathFor(proxy)));
}

TEST(MediaTranscodes, ProxyIsAtMost854Wide) {
    QTemporaryDir dir;
    const std::tuple<int, int, int, int> cases[] = {
        {1280, 720, 854, 480}, {640, 360, 640, 360}, {360, 640, 360, 640}};
    for (const auto& [w, h, pw, ph] : cases) {
        const QString source =
            fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 1.0, .width = w, .height = h});
        const QString proxy = dir.filePath("proxy.mp4");
        makeEditingProxy(source, proxy);
        EXPECT_EQ(probeVideoSize(proxy), (VideoSize{pw, ph})) << w << "x" << h;
        EXPECT_NEAR(probeFrameRate(proxy), 30.0, 0.01);
    }
}

TEST(MediaTranscodes, DiskSpaceRefusalText) {
    EXPECT_NO_THROW(checkDiskSpace(1000, 1000));
    try {
        checkDiskSpace(3LL * 1073741824, 1073741824 + 1);
        FAIL() << "expected an error";
    } catch (const FFmpegError& error) {
        EXPECT_EQ(error.userMessage(),
                  "Insufficient disk space. Need 3.0 GB, only 1.0 GB available.");
    }
    EXPECT_NO_THROW(availableDiskSpaceBytes(1));
}

TEST(FrameGrab, GrabsAFrameAndRefusesAMissingFile) {
    QTemporaryDir dir;
    const QString source =
        fx::makeVideo(dir.filePath("src.mp4"), {.seconds = 2.0, .width = 320, .height = 240});
    const QImage image = extractThumbnailFrame(source, 1.25);
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_THROW(extractThumbnailFrame(dir.filePath("missing.mp4"), 0), FFmpegError);
}
