#pragma once

#include "captions/caption_style.h"

#include <QFont>
#include <QString>

#include <optional>
#include <vector>

// Caption fonts on this system. Stored styles keep the built-in fonts' raw
// values unchanged; each maps to one installed free family
// that both Qt (measuring, previews) and fontconfig/libass (burn-in) resolve to
// the same font file, and that family is the name a user reads. Bold selects
// weight 700, regular 400.
namespace vantorel::captions {

struct CaptionFontMapping {
    CaptionFont font;
    QString boldFamily;     // installed family drawn at weight 700
    QString regularFamily;  // installed family drawn at weight 400
    QString debianPackage;

    const QString& family(bool bold) const { return bold ? boldFamily : regularFamily; }
};

// One row per built-in font, in declaration order.
const std::vector<CaptionFontMapping>& captionFontMappings();

// The installed family a built-in font is drawn with.
QString layoutFamilyName(CaptionFont font, bool bold);

// The name shown to a user for a built-in font: the family its bold cut is
// drawn with ("Inter" for the default font), never the raw stored value.
QString displayName(CaptionFont font);

// Family used when a brand custom font cannot be found.
QString fallbackLayoutFamily();

// Preview font of a built-in font at `pointSize`.
QFont captionPreviewFont(CaptionFont font, bool bold, double pointSize);

// Whether a family of that name (case-insensitive) is installed.
bool isFontFamilyInstalled(const QString& family);

// A drawable font for a family (or exact family name, case-insensitive) at
// `pointSize`: its bold face when `bold` is asked and it has one, else an
// upright regular face, else its first face. None when no such family is
// installed or registered. Brand kit fonts are found by their family here.
std::optional<QFont> resolveBrandFont(const QString& name, bool bold, double pointSize);

// Logs the brand-font fallback line (naming the face drawn instead) under the
// "BrandKitFonts" category.
void logBrandFontFallback(const QString& family, const QString& drawnFamily, const QString& reason);

}  // namespace vantorel::captions
