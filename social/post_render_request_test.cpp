// What a post renders: the clip as the export describes it, never the hook
// card another clip's export left in the stored settings.
#include "social/post_render_request.h"

#include <gtest/gtest.h>

namespace vantorel::social {
namespace {

TEST(PostRenderRequest, TheHookCardIsTheCallersNotTheLastExports) {
    exporting::ExportSettings stored = exporting::ExportSettings::defaults();
    stored.hookFrameEnabled = true;
    stored.hookFrameOverlayText = QStringLiteral("Another clip's hook");
    stored.save();
    const core::Project project = core::Project::create("Garden", "/nowhere/talk.mp4", 10.0);
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.startTime = 1.0;
    clip.endTime = 4.0;
    clip.hookText = QStringLiteral("Water before noon");

    exporting::ExportSettings asked = stored;
    asked.hookFrameOverlayText = QStringLiteral("The editor's hook");
    const struct {
        const char* name;
        std::optional<exporting::ExportSettings> settings;
        std::optional<QString> hook;
    } cases[] = {{"stored settings", std::nullopt, std::nullopt},
                 {"the caller's settings", asked, QStringLiteral("The editor's hook")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const render::ClipRenderRequest request =
            postRenderRequest(clip, project, c.settings, {}, postCaptionStyle());
        EXPECT_EQ(request.hookText, c.hook);
        EXPECT_DOUBLE_EQ(request.startTime, 1.0);
        EXPECT_DOUBLE_EQ(request.endTime, 4.0);
        EXPECT_FALSE(request.settings.burnInCaptions && !c.settings);
    }
}

}  // namespace
}  // namespace vantorel::social
