#include "captions/caption_font.h"
#include "captions/caption_pill_layout.h"
#include "captions/caption_style.h"
#include "core/process_runner.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace vantorel::captions;

namespace {

// The font file fontconfig (and so libass) picks for a family and weight.
QString fontconfigFile(const QString& family, bool bold) {
    vantorel::core::ProcessRequest request;
    request.program = vantorel::core::findExecutable("fc-match");
    request.arguments = {QStringLiteral("%1:weight=%2").arg(family, bold ? "200" : "80"),
                         "--format=%{file}"};
    const auto result = vantorel::core::runProcess(request);
    return result.succeeded() ? QString::fromUtf8(result.standardOutput).trimmed() : QString();
}

}  // namespace

TEST(CaptionFont, EveryBuiltInFontHasAnInstalledFreeFamily) {
    ASSERT_EQ(captionFontMappings().size(), allCases<CaptionFont>().size());
    for (const auto& row : captionFontMappings()) {
        for (bool bold : {true, false}) {
            EXPECT_TRUE(isFontFamilyInstalled(row.family(bold)))
                << row.family(bold).toStdString() << " (" << row.debianPackage.toStdString() << ")";
        }
    }
    EXPECT_TRUE(isFontFamilyInstalled(fallbackLayoutFamily()));
}

TEST(CaptionFont, QtAndFontconfigUseTheSameFile) {
    ASSERT_FALSE(vantorel::core::findExecutable("fc-match").isEmpty());
    for (const auto& row : captionFontMappings()) {
        for (bool bold : {true, false}) {
            const QString family = row.family(bold);
            SCOPED_TRACE(family.toStdString() + (bold ? " bold" : " regular"));
            const QFont font = captionMeasureFont(family, 92, bold);
            const QFontMetricsF metrics(font);
            EXPECT_GT(metrics.horizontalAdvance("To get started,"), 100.0);

            const QString file = fontconfigFile(family, bold);
            ASSERT_FALSE(file.isEmpty());
            const QRawFont fromFile(file, 92);
            ASSERT_TRUE(fromFile.isValid()) << file.toStdString();
            const QRawFont fromQt = QRawFont::fromFont(font);
            ASSERT_TRUE(fromQt.isValid());
            EXPECT_EQ(fromQt.familyName(), fromFile.familyName()) << file.toStdString();
            EXPECT_EQ(fromQt.styleName(), fromFile.styleName()) << file.toStdString();
            // The font header (checksum, dates) tells the file apart from any look-alike.
            EXPECT_EQ(fromQt.fontTable("head"), fromFile.fontTable("head")) << file.toStdString();
        }
    }
}

TEST(CaptionFont, LayoutNames) {
    CaptionStyle s;
    s.fontName = CaptionFont::bebasNeue;
    EXPECT_EQ(s.layoutFontName(true), "Bebas Neue");
    EXPECT_EQ(s.layoutFontName(false), "Bebas Neue");
    s.fontName = CaptionFont::helveticaNeueBold;
    EXPECT_EQ(s.layoutFontName(), "Liberation Sans");

    s.customFontFamilyName = "   ";
    EXPECT_FALSE(s.effectiveCustomFamily().has_value());
    EXPECT_EQ(s.layoutFontName(), "Liberation Sans");

    s.customFontFamilyName = "  Lato \n";
    EXPECT_EQ(s.layoutFontName(), "Lato");

    s.customFontFamilyName = "No Such Family 123";
    s.isFontBold = false;
    EXPECT_EQ(s.layoutFontName(), fallbackLayoutFamily());
    const QFont preview = s.previewFont(false, 20);
    EXPECT_NE(preview.family(), "No Such Family 123");
}

TEST(CaptionFont, DisplayNameIsTheFaceDrawnAndTheRawNameStays) {
    const struct {
        CaptionFont font;
        const char* raw;
        const char* shown;
    } cases[] = {
        {CaptionFont::sfProBold, "SF Pro Bold", "Inter"},
        {CaptionFont::sfProRoundedBold, "SF Pro Rounded Bold", "Lato"},
        {CaptionFont::helveticaNeueBold, "Helvetica Neue Bold", "Liberation Sans"},
        {CaptionFont::bebasNeue, "Bebas Neue", "Bebas Neue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValue(c.font), c.raw);
        EXPECT_EQ(displayName(c.font), c.shown);
    }
    for (const CaptionFont font : allCases<CaptionFont>()) {
        SCOPED_TRACE(rawValue(font).toStdString());
        EXPECT_EQ(displayName(font), layoutFamilyName(font, true));
    }
}

TEST(CaptionFont, EveryListedFontIsDrawnWithAFaceOfItsOwn) {
    // The font lists show the face drawn; two entries drawn with one face
    // would read as the same name twice and look the same on the clip.
    QHash<QString, QString> shownBy;
    QHash<QString, QString> fileOf;
    for (const CaptionFont font : allCases<CaptionFont>()) {
        const QString raw = rawValue(font);
        SCOPED_TRACE(raw.toStdString());
        const QString shown = displayName(font);
        EXPECT_FALSE(shownBy.contains(shown))
            << "shown as " << shown.toStdString() << " like " << shownBy.value(shown).toStdString();
        shownBy.insert(shown, raw);
        const QString file = fontconfigFile(layoutFamilyName(font, true), true);
        EXPECT_FALSE(fileOf.contains(file))
            << "drawn from " << file.toStdString() << " like " << fileOf.value(file).toStdString();
        fileOf.insert(file, raw);
    }
}

TEST(CaptionFont, RegularImpactPreviewIsThePlainFont) {
    const QFont bold = captionPreviewFont(CaptionFont::impact, true, 20);
    const QFont regular = captionPreviewFont(CaptionFont::impact, false, 20);
    EXPECT_EQ(bold.family(), layoutFamilyName(CaptionFont::impact, true));
    EXPECT_NE(regular.family(), bold.family());
}

TEST(CaptionFont, BrandFontChoice) {
    CaptionStyle s;
    s.isFontBold = false;
    const QUuid id = QUuid::createUuid();
    s.applyCustomFont(CaptionCustomFontRef{id, "Brand", "Brand Family"});
    EXPECT_EQ(s.fontName, CaptionFont::sfProBold);
    EXPECT_EQ(s.customFontFamilyName, std::optional<QString>("Brand Family"));
    EXPECT_EQ(s.customFontId, std::optional<QUuid>(id));
    EXPECT_FALSE(s.isFontBold);

    s.applyBuiltinFont(CaptionFont::georgia);
    EXPECT_EQ(s.fontName, CaptionFont::georgia);
    EXPECT_FALSE(s.customFontFamilyName || s.customFontDisplayName || s.customFontId);

    s.customFontFamilyName = "X";
    s.applyCustomFont(std::nullopt);
    EXPECT_EQ(s.fontName, CaptionFont::sfProBold);
    EXPECT_FALSE(s.customFontFamilyName.has_value());
}
