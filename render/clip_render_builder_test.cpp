// What the one render builder takes from a clip's look and what from where the
// render goes: the hook card and its text, and whether captions are drawn in.
#include "render/clip_render_builder.h"

#include <gtest/gtest.h>

namespace vantorel::render {
namespace {

// Each row gives the builder the same project and checks three results, while the look, the kit
// and the destination vary between rows. The video need not exist, since the builder does not look
// for the source on disk.
TEST(ClipRenderBuilder, TheHookCardAndTheCaptionsComeFromTheLookAndTheDestination) {
    const core::Project project = core::Project::create("Garden", "/nowhere/talk.mp4", 10.0);
    model::ClipLook carded;
    carded.endTime = 3.0;
    // The spaces at both ends are there to be trimmed: rows with a text expect it without them.
    carded.hookText = QStringLiteral("  water before noon ");
    // 3.5 s is over the 2 s limit, so the rows that keep this card expect 2.0.
    carded.hookCard = {true, 3.5};
    // A copy, so it keeps the hook text and loses only the card. A missing text in a row is then
    // the builder's doing, and the kit's headline card still has words to carry.
    model::ClipLook plain = carded;
    plain.hookCard = {};
    model::ClipLook captionsOff = carded;
    captionsOff.captionsOn = false;
    brandkit::BrandKit noHeadline;
    brandkit::BrandKit headline;
    headline.autoHeadlineEnabled = true;
    // Under the 2 s limit, so expected unchanged, and different from the clip's own card, so the
    // row shows whose duration was taken.
    headline.headlineStyle.duration = 1.2;
    const exporting::ExportSettings settings;
    RenderDestination burnOff = RenderDestination::fileExport(settings);
    burnOff.burnInCaptions = false;

    const struct {
        const char* name;
        model::ClipLook look;
        brandkit::BrandKit kit;
        RenderDestination destination;
        model::HookCard card;
        std::optional<QString> hookText;
        bool burnIn;
    } cases[] = {
        {"the clip's card, at most 2 s",
         carded,
         noHeadline,
         RenderDestination::fileExport(settings),
         {true, 2.0},
         QStringLiteral("water before noon"),
         true},
        {"no card: no hook text",
         plain,
         noHeadline,
         RenderDestination::post(settings),
         {},
         std::nullopt,
         true},
        {"the kit's headline card carries the clip's text",
         plain,
         headline,
         RenderDestination::post(settings),
         {true, 1.2},
         QStringLiteral("water before noon"),
         true},
        {"the destination's switch off",
         carded,
         noHeadline,
         burnOff,
         {true, 2.0},
         QStringLiteral("water before noon"),
         false},
        {"the clip's captions off",
         captionsOff,
         noHeadline,
         RenderDestination::fileExport(settings),
         {true, 2.0},
         QStringLiteral("water before noon"),
         false},
        {"a montage segment: no card, no captions",
         carded,
         headline,
         RenderDestination::montageSegment(settings),
         {},
         std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipRenderRequest request =
            buildClipRenderRequest(c.look, project, c.kit, c.destination);
        // Non-fatal checks: one wrong field hides neither the other two nor the later rows.
        EXPECT_EQ(request.hookCard, c.card);
        EXPECT_EQ(request.hookText, c.hookText);
        EXPECT_EQ(request.burnInCaptions, c.burnIn);
    }
}

}  // namespace
}  // namespace vantorel::render
