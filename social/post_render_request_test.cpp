// What a post renders: the clip as the export describes it, with the hook card
// of the clip's own look, whatever the last export stored.
#include "social/post_render_request.h"

#include <gtest/gtest.h>

namespace vantorel::social {
namespace {

TEST(PostRenderRequest, TheHookCardIsTheClipsNotTheLastExports) {
    // The cases without settings load the stored ones, so known defaults are saved first;
    // otherwise the outcome would depend on what an earlier run left behind.
    exporting::ExportSettings::defaults().save();
    const core::Project project = core::Project::create("Garden", "/nowhere/talk.mp4", 10.0);
    core::Clip stored;
    stored.id = QUuid::createUuid();
    stored.projectId = project.id;
    stored.startTime = 1.0;
    stored.endTime = 4.0;
    stored.hookText = QStringLiteral("Water before noon");

    // The session's copy of a clip can differ from the stored one: here it gains an enabled card
    // with its own text, while the stored hook stays "Water before noon".
    exporting::ExportClip withCard = exporting::ExportClip::of(stored);
    withCard.look.hookCard = {true, 1.8};
    withCard.hookCardText = QStringLiteral("The editor's hook");
    // Two spaces stand for a card line left blank. The request must then carry the clip's stored
    // hook, not the blanks.
    exporting::ExportClip ownHook = withCard;
    ownHook.hookCardText = QStringLiteral("  ");
    const struct {
        const char* name;
        exporting::ExportClip clip;
        std::optional<exporting::ExportSettings> settings;
        // The expected hook text; nullopt means the request must have neither a text nor an
        // enabled card, so one value drives both checks below.
        std::optional<QString> hook;
    } cases[] = {
        {"a stored clip without a card, stored settings", exporting::ExportClip::of(stored),
         std::nullopt, std::nullopt},
        {"the editor's card, the caller's settings", withCard,
         exporting::ExportSettings::defaults(), QStringLiteral("The editor's hook")},
        {"a card without a line of its own shows the clip's hook", ownHook, std::nullopt,
         QStringLiteral("Water before noon")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const render::ClipRenderRequest request =
            postRenderRequest(c.clip, project, c.settings, {}, postCaptionStyle());
        EXPECT_EQ(request.hookText, c.hook);
        EXPECT_EQ(request.hookCard.enabled, c.hook.has_value());
        // The clip's bounds must come through unchanged whichever settings were used.
        EXPECT_DOUBLE_EQ(request.startTime, 1.0);
        EXPECT_DOUBLE_EQ(request.endTime, 4.0);
        EXPECT_FALSE(request.burnInCaptions) << "a post draws no captions unless asked";
    }
}

}  // namespace
}  // namespace vantorel::social
