#include "media/media_transcodes.h"
#include "render/clip_render_service.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <optional>

using namespace vantorel;
using namespace vantorel::render;
namespace fx = vantorel::testing;

// A source with the talk on its first sound track and music on a second one
// flagged to play by default: an export read from the source or from its
// master carries the talk, the track the clip was chosen and captioned by,
// whatever cuts or windows it is made of.
TEST(SoundTrackRender, AnExportCarriesTheTranscribedTrack) {
    QTemporaryDir dir;
    const QString source = fx::makeTwoSoundTrackVideo(dir.filePath("two.mkv"), 4.0, 25);
    ASSERT_FALSE(source.isEmpty());
    const media::CFRMasterResult master = media::makeCFRMaster(source, 4.0);
    ASSERT_EQ(fx::soundTrackCount(master.path), 1);

    struct Plan {
        const char* name;
        std::optional<KeepSegments> cuts;
        std::optional<treatments::ExportWindows> windows;
    };
    const core::CropRect left{0.1, 0, 0.31640625, 1};
    const core::CropRect right{0.5, 0, 0.31640625, 1};
    const Plan plans[] = {
        {"one stretch", std::nullopt, std::nullopt},
        {"jump cuts", KeepSegments{{0.0, 1.0}, {1.6, 2.8}}, std::nullopt},
        {"crop windows", std::nullopt,
         treatments::ExportWindows{{0.0, 1.5, left}, {1.5, 3.0, right}}},
    };
    const struct {
        const char* name;
        QString path;
    } reads[] = {{"the source", source}, {"its master", master.path}};
    int n = 0;
    for (const auto& read : reads) {
        for (const Plan& plan : plans) {
            SCOPED_TRACE(std::string(read.name) + ", " + plan.name);
            ClipRenderRequest request;
            request.sourcePath = read.path;
            request.startTime = 0.5;
            request.endTime = 3.5;
            request.crop = {0.341796875, 0.0, 0.31640625, 1.0};
            request.outputPath = dir.filePath(QStringLiteral("clip%1.mp4").arg(n++));
            request.settings.maxOutputShortEdge = 180;
            if (plan.cuts) request.keepSegments = *plan.cuts;
            if (plan.windows) request.timelineWindows = *plan.windows;
            exportClip(request);
            EXPECT_EQ(fx::soundTrackCount(request.outputPath), 1);
            EXPECT_GT(fx::soundLevel(request.outputPath), 0.25);
        }
    }
    QFile::remove(master.path);
}
