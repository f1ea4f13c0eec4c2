#include "brandkit/brand_fonts.h"
#include "brandkit/brand_kit.h"
#include "captions/caption_font.h"

#include <algorithm>

// The kit's list of custom fonts: at most one default, and the first font of
// a kit always becomes its default.
namespace vantorel::brandkit {

void BrandKit::addCustomFont(BrandCustomFont font) {
    if (font.isDefault) {
        for (auto& existing : customFonts) existing.isDefault = false;
    } else if (customFonts.empty()) {
        font.isDefault = true;
    }
    customFonts.push_back(std::move(font));
}

void BrandKit::removeCustomFont(const QUuid& fontId) {
    const auto it = std::find_if(customFonts.begin(), customFonts.end(),
                                 [&](const BrandCustomFont& f) { return f.id == fontId; });
    if (it == customFonts.end()) return;
    const BrandCustomFont removed = *it;
    customFonts.erase(it);
    if (removed.isDefault && !customFonts.empty()) customFonts.front().isDefault = true;
    deleteBrandFontFileIfUnused(removed.filePath, *this);
}

void BrandKit::setDefaultCustomFont(const std::optional<QUuid>& fontId) {
    for (auto& font : customFonts) font.isDefault = fontId && font.id == *fontId;
}

QString BrandKit::defaultCustomFontDisplayName() const {
    if (const auto font = defaultCustomFont()) return font->displayName;
    return captions::displayName(defaultFont);  // the face a user sees it drawn with
}

}  // namespace vantorel::brandkit
