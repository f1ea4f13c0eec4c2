#pragma once

#include "brandkit/brand_custom_font.h"
#include "brandkit/brand_headline_style.h"
#include "brandkit/watermark_config.h"
#include "captions/caption_style.h"
#include "captions/clip_border_style.h"
#include "core/raw_value.h"
#include "export/model/export_settings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vantorel::brandkit {

// The montage transition a kit asks for; stored by its case name.
enum class BrandAutoTransition { fade, dissolve, wipe, zoom, slide, flash };
QString rawValue(BrandAutoTransition value);
const std::vector<BrandAutoTransition>& allBrandAutoTransitions();

// The kit's aspect ratio choice is stored by the export settings' raw values
// ("Source", "9:16", "4:5", "1:1", "4:3", "16:9").
QString aspectRatioText(exporting::ExportAspectRatio value);
std::optional<exporting::ExportAspectRatio> aspectRatioFromText(const QString& text);

// Kit dates are stored as seconds since 1 January 2001 00:00:00 UTC (the
// reference date of the kit documents), not since 1970.
double referenceDateSeconds(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

// One client's set of brand choices: colours, caption font and style, logo
// watermark, border for new clips, automatic headline, call-to-action image,
// intro and outro videos, emoji and keyword switches and a montage transition.
// A plain value; the library (BrandKitLibrary) keeps all kits in one document.
struct BrandKit {
    QUuid id = defaultKitID();
    QString name = QStringLiteral("Default");
    QString clientName;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> logoPath;
    QString primaryColorHex = QStringLiteral("#6366F1");
    QString secondaryColorHex = QStringLiteral("#EC4899");
    captions::CaptionFont defaultFont = captions::CaptionFont::sfProBold;
    captions::CaptionStyle defaultCaptionStyle;
    WatermarkPosition watermarkPosition = WatermarkPosition::bottomRight;
    double watermarkOpacity = 0.8;
    WatermarkSize watermarkSize = WatermarkSize::medium;
    double logoOffsetX = 0.85;       // centre of the logo, fraction of the frame width
    double logoOffsetY = 0.88;       // centre of the logo, fraction of the frame height
    double logoSizeFraction = 0.15;  // logo width / output width
    bool useCustomPosition = false;
    bool isEnabled = true;  // the logo overlay is shown
    bool applyToAllNewClips = false;
    std::vector<BrandCustomFont> customFonts;
    captions::ClipBorderStyle defaultBorderStyle;
    exporting::ExportAspectRatio aspectRatio = exporting::ExportAspectRatio::portrait;
    bool autoHeadlineEnabled = false;
    BrandHeadlineStyle headlineStyle;
    std::optional<QString> ctaPath;
    bool ctaEnabled = true;
    double ctaOffsetX = 0.5;
    double ctaOffsetY = 0.82;
    double ctaSizeFraction = 0.22;
    double ctaOpacity = 1.0;
    std::optional<QString> introVideoPath;
    std::optional<QString> outroVideoPath;
    bool introEnabled = true;
    bool outroEnabled = true;
    bool aiEmojisEnabled = false;
    bool keywordHighlighterEnabled = false;
    QString keywordHighlightColorHex = QStringLiteral("#FACC15");
    bool autoTransitionEnabled = false;
    BrandAutoTransition autoTransition = BrandAutoTransition::dissolve;

    // "00000000-0000-0000-0000-000000000001": the default kit's identifier and
    // that of a stored kit without an "id" key.
    static const QUuid& defaultKitID();
    // The default kit, dated now, its caption style derived from the "clean"
    // preset at size large.
    static BrandKit makeDefault();
    // The base every default look starts from: preset "clean" at size large.
    static captions::CaptionStyle defaultLookBase();

    bool operator==(const BrandKit&) const = default;

    // --- JSON ----------------------------------------------------------------
    // All 39 keys; the four optional paths only when set.
    QJsonObject toJson() const;
    // Twelve keys are required (colours, font, caption style and the logo
    // overlay's fields); the others take their defaults when absent or null.
    // A present value of the wrong type or an unknown raw value fails the kit,
    // optional keys included. Throws core::json::DecodeError.
    static BrandKit fromJson(const QJsonObject& object);

    // --- kit caption style (kit_caption_style.cpp) ----------------------------
    // The caption style of this kit, keeping size, position, animation,
    // isEnabled and verticalOffset of `base` when given. Pure.
    captions::CaptionStyle makeCaptionStyle(
        const std::optional<captions::CaptionStyle>& base = std::nullopt) const;
    // The first custom font marked default, if any.
    std::optional<BrandCustomFont> defaultCustomFont() const;

    // --- overlays (brand_overlays.cpp) ----------------------------------------
    // The logo watermark: none when the logo is off or has no path (a missing
    // file is left to the renderer).
    std::optional<WatermarkConfig> logoWatermarkConfig() const;
    // The call-to-action overlay: none when off, without a path, or when no
    // file exists at the path.
    std::optional<WatermarkConfig> ctaWatermarkConfig() const;

    // --- custom fonts (brand_kit_fonts.cpp) -----------------------------------
    // Appends a font; a default font clears the others' flag, and the first
    // font of a kit always becomes its default.
    void addCustomFont(BrandCustomFont font);
    // Removes the font; the first remaining font inherits the default flag.
    // The file is unregistered and deleted when no other stored kit names it.
    void removeCustomFont(const QUuid& fontId);
    // Exactly the font with this id becomes the default (none for no id).
    void setDefaultCustomFont(const std::optional<QUuid>& fontId);
    // The default custom font's name, else the built-in default font's name.
    QString defaultCustomFontDisplayName() const;

    // The name as menus show it: trimmed, "Untitled Kit" when blank.
    QString displayName() const;
    // "Name — Client", or the display name alone when there is no client.
    QString label() const;

    // --- asset folder (brand_kit_assets.cpp) ----------------------------------
    // .../Vantorel.ai/brandkit/<ID IN UPPER CASE>
    QString assetFolderPath() const;
    // Creates the folder when missing (failure ignored) and returns its path.
    QString ensureAssetFolder() const;
    // A copy with a new id, this name and fresh dates; its logo, call-to-action,
    // intro and outro files are copied into the copy's own folder.
    BrandKit duplicate(const QString& newName) const;
    // Copies `source` into this kit's folder as `baseName` + its extension
    // ("bin" when it has none). None when there is no source file; the source
    // path itself when the copy could not be made.
    std::optional<QString> copyAssetFile(const std::optional<QString>& source,
                                         const QString& baseName) const;
};

}  // namespace vantorel::brandkit

namespace vantorel::core {
template <>
std::optional<brandkit::BrandAutoTransition> fromRawValue<brandkit::BrandAutoTransition>(
    const QString& text);
}  // namespace vantorel::core
