#include "captions/caption_gallery_look.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace vantorel::captions;

TEST(CaptionGalleryLook, FourteenLooksInOrder) {
    const auto& looks = CaptionGalleryLook::all();
    const QStringList ids{"punch",  "chorus", "quiet",   "twin",      "spike",   "bloom", "marker",
                          "banner", "quill",  "voltage", "spotlight", "horizon", "pulse", "ember"};
    ASSERT_EQ(looks.size(), 14U);
    QStringList newOnes;
    for (size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].id, ids[static_cast<qsizetype>(i)]);
        EXPECT_EQ(looks[i].previewPhrase, "To get started,");
        if (looks[i].isNew) newOnes << looks[i].id;
        EXPECT_FALSE(looks[i].style.stylePreset.has_value());
        EXPECT_TRUE(looks[i].style.isEnabled);
    }
    EXPECT_EQ(newOnes, (QStringList{"twin", "bloom", "voltage"}));
    EXPECT_EQ(CaptionGalleryLook::all(), looks);
}

TEST(CaptionGalleryLook, StackedLooksAndActiveWordStyles) {
    for (const auto& look : CaptionGalleryLook::all()) {
        const bool stacked = look.id == "twin" || look.id == "horizon";
        EXPECT_EQ(look.style.stackedDuoEnabled, stacked) << look.id.toStdString();
        if (stacked) {
            EXPECT_EQ(look.style.linesPerScreen, std::optional<qint64>(2));
            EXPECT_EQ(look.style.wordsPerRow, 3);
        }
    }
    const QHash<QString, ActiveWordStyle> expected{
        {"punch", ActiveWordStyle::pop},           {"spike", ActiveWordStyle::pop},
        {"pulse", ActiveWordStyle::pop},           {"quiet", ActiveWordStyle::box},
        {"marker", ActiveWordStyle::box},          {"chorus", ActiveWordStyle::colorFill},
        {"twin", ActiveWordStyle::colorFill},      {"voltage", ActiveWordStyle::colorFill},
        {"spotlight", ActiveWordStyle::colorFill}, {"horizon", ActiveWordStyle::colorFill},
        {"ember", ActiveWordStyle::colorFill},     {"bloom", ActiveWordStyle::none},
        {"banner", ActiveWordStyle::none},         {"quill", ActiveWordStyle::none}};
    for (const auto& look : CaptionGalleryLook::all()) {
        EXPECT_EQ(look.style.effectiveActiveWordStyle(), expected.value(look.id))
            << look.id.toStdString();
    }
    // Looks keep the animation they were given when the marking is applied.
    const auto& punch = CaptionGalleryLook::all().front().style;
    EXPECT_EQ(punch.animation, CaptionAnimation::popIn);
    EXPECT_TRUE(punch.activeWordPopEnabled);
}

TEST(CaptionGalleryLook, WordLevelSet) {
    const auto& ids = CaptionGalleryLook::wordLevelLookIDs();
    EXPECT_EQ(ids.size(), 9);
    for (const char* id : {"quiet", "twin", "horizon", "banner", "quill"}) {
        EXPECT_FALSE(ids.contains(id)) << id;
    }
    EXPECT_TRUE(ids.contains("bloom"));
}
