// A clip's render over a video that is written over while ffmpeg reads it,
// and over one that stays as it was analysed but cannot be rendered.
#include "core/source_video_access.h"
#include "media/ffmpeg_error.h"
#include "render/clip_render_service.h"
#include "testing/file_bytes.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <exception>

namespace vantorel::render {
namespace {

namespace fx = vantorel::testing;

const QString kTitle = QStringLiteral("Garden talk");

ClipRenderRequest requestHeldTo(const QString& source, const QString& output, double seconds) {
    ClipRenderRequest request;
    request.sourcePath = source;
    request.startTime = 0.5;
    request.endTime = seconds - 0.5;
    request.crop = {0.341796875, 0.0, 0.31640625, 1.0};
    request.outputPath = output;
    request.settings.maxOutputShortEdge = 180;
    request.expectedSource =
        core::ExpectedVideo{source, core::fileFingerprint(source).value_or(QString()), kTitle};
    return request;
}

// What the render told the user, or that it finished.
QString outcomeOf(const ClipRenderRequest& request, const core::ProgressCallback& progress = {}) {
    try {
        exportClip(request, progress);
    } catch (const std::exception& error) {
        return core::userMessage(error);
    }
    return QStringLiteral("it finished");
}

// Written over once ffmpeg reports that it is under way: whatever ffmpeg
// makes of it (a read of a damaged file, a clip cut short, frames of the
// other video), the user reads that the video changed and no clip is left.
TEST(ChangedSourceRender, AVideoWrittenOverWhileItRendersSaysTheVideoChanged) {
    QTemporaryDir dir;
    constexpr double kSeconds = 30.0;
    const QString talk =
        fx::makeVideo(dir.filePath("talk.mp4"), {.seconds = kSeconds, .width = 640, .height = 360});
    const QString other =
        fx::makeVideo(dir.filePath("other.mp4"), {.seconds = 4.0, .pattern = "smptebars"});
    ASSERT_FALSE(talk.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const struct {
        const char* name;
        QByteArray bytes;
    } overwrites[] = {
        {"another video", fx::fileBytes(other)},
        {"its own first bytes", fx::fileBytes(talk).left(64 * 1024)},
        {"bytes no tool reads as video", QByteArray(4096, 'x')},
    };
    const QString sentence = core::SourceChangedError(kTitle).userMessage();
    for (const auto& overwrite : overwrites) {
        SCOPED_TRACE(overwrite.name);
        const QString source = dir.filePath("source.mp4");
        QFile::remove(source);
        ASSERT_TRUE(QFile::copy(talk, source));
        const ClipRenderRequest request = requestHeldTo(source, dir.filePath("clip.mp4"), kSeconds);
        // Progress comes from the runner's reading of ffmpeg's log, while
        // ffmpeg runs.
        std::atomic<bool> written = false;
        const QString said = outcomeOf(request, [&](const core::Progress& p) {
            if (p.fraction <= 0.0 || written.exchange(true)) return;
            fx::writeFileBytes(source, overwrite.bytes);
        });
        ASSERT_TRUE(written.load()) << "no progress was reported: " << said.toStdString();
        EXPECT_EQ(said.toStdString(), sentence.toStdString());
        EXPECT_FALSE(QFile::exists(request.outputPath));
    }
}

// A video that is as it was analysed keeps its own words when its render
// fails, and renders when it can.
TEST(ChangedSourceRender, AnUnchangedVideoKeepsItsOwnOutcome) {
    QTemporaryDir dir;
    const QString broken = fx::makeGarbageFile(dir.filePath("broken.mp4"));
    const ClipRenderRequest refused = requestHeldTo(broken, dir.filePath("refused.mp4"), 3.0);
    const QString said = outcomeOf(refused);
    EXPECT_TRUE(said.contains(QStringLiteral("\"broken.mp4\" can't be read")))
        << said.toStdString();
    EXPECT_FALSE(QFile::exists(refused.outputPath));

    const QString good = fx::makeVideo(dir.filePath("good.mp4"), {.seconds = 3.0});
    const ClipRenderRequest rendered = requestHeldTo(good, dir.filePath("rendered.mp4"), 3.0);
    EXPECT_EQ(outcomeOf(rendered).toStdString(), "it finished");
    EXPECT_TRUE(QFile::exists(rendered.outputPath));
}

}  // namespace
}  // namespace vantorel::render
