#include "model/clip_look.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantorel::model {
namespace {

core::Clip storedClip() {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.startTime = 12.0;
    clip.endTime = 31.5;
    clip.hookText = QStringLiteral("the one habit that changed everything");
    return clip;
}

TEST(ClipLookTest, DecodesEachColumnOfTheRecord) {
    struct Case {
        const char* name;
        std::function<void(core::Clip&)> store;
        std::function<bool(const ClipLook&)> holds;
    };
    captions::CaptionStyle bold = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
    bold.isEnabled = false;
    const Case cases[] = {
        {"nothing stored: default look, captions on", [](core::Clip&) {},
         [](const ClipLook& l) {
             return !l.captionStyle && l.captionsOn && !l.border && l.colour.isDefault() &&
                    l.audio.isDefault() && !l.keepSegments && l.hookCard == HookCard{} &&
                    l.startTime == 12.0 && l.endTime == 31.5;
         }},
        {"a style switched off in the editor",
         [&](core::Clip& c) { c.captionStyleJSON = bold.toJsonText(); },
         [&](const ClipLook& l) {
             return l.captionStyle && l.captionStyle->captionPreset() == bold.captionPreset() &&
                    !l.captionsOn;
         }},
        {"an unreadable style reads as none, captions on",
         [](core::Clip& c) { c.captionStyleJSON = QStringLiteral("{not json"); },
         [](const ClipLook& l) { return !l.captionStyle && l.captionsOn; }},
        {"an unreadable border is the kit's",
         [](core::Clip& c) { c.borderStyleJSON = QStringLiteral("[]"); },
         [](const ClipLook& l) { return !l.border; }},
        {"a cut plan that keeps stretches",
         [](core::Clip& c) {
             c.fillerCutJSON =
                 QStringLiteral(R"({"keepSegments":[{"start":0,"end":2},{"start":3,"end":9}],)"
                                R"("removedCount":1,"usesEditorLexicon":false})");
         },
         [](const ClipLook& l) { return l.keepSegments && l.keepSegments->size() == 2; }},
        {"a cut plan that keeps nothing is none",
         [](core::Clip& c) {
             c.fillerCutJSON = QStringLiteral(
                 R"({"keepSegments":[],"removedCount":0,"usesEditorLexicon":false})");
         },
         [](const ClipLook& l) { return !l.keepSegments; }},
        {"a hook card the editor stored",
         [](core::Clip& c) {
             c.hookCardJSON = QStringLiteral(R"({"enabled":true,"duration":1.8})");
         },
         [](const ClipLook& l) {
             return l.hookCard == HookCard{true, 1.8};
         }},
        {"a hook card out of range is clamped to 1…2 s in tenths",
         [](core::Clip& c) {
             c.hookCardJSON = QStringLiteral(R"({"enabled":true,"duration":7.26})");
         },
         [](const ClipLook& l) {
             return l.hookCard == HookCard{true, 2.0};
         }},
        {"an unreadable hook card is off",
         [](core::Clip& c) { c.hookCardJSON = QStringLiteral("true"); },
         [](const ClipLook& l) { return l.hookCard == HookCard{}; }},
    };
    for (const Case& c : cases) {
        core::Clip clip = storedClip();
        c.store(clip);
        EXPECT_TRUE(c.holds(ClipLook::of(clip))) << c.name;
    }
}

TEST(ClipLookTest, HookCardRoundTripsThroughItsColumn) {
    for (const HookCard card : {HookCard{}, HookCard{true, 1.0}, HookCard{false, 1.7}}) {
        EXPECT_EQ(HookCard::fromJSON(card.toJSONText()), card) << card.toJSONText().toStdString();
    }
}

TEST(ClipLookTest, AClipWithoutAStoredStyleShowsTheCleanLargeStyle) {
    const ClipLook look = ClipLook::of(storedClip());
    const auto viral = captions::CaptionStyle::preset(captions::CaptionPreset::viral);
    EXPECT_TRUE(look.captionStyleOr(viral) == viral) << "the caller's fallback";
    captions::CaptionStyle cleanLarge =
        captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    cleanLarge.size = captions::CaptionSize::large;
    cleanLarge.isEnabled = true;
    EXPECT_TRUE(ClipLook::defaultCaptionStyle() == cleanLarge);
}

}  // namespace
}  // namespace vantorel::model
