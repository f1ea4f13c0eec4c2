#pragma once

#include "brandkit/brand_custom_font.h"
#include "captions/caption_style.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace vantorel::brandkit {

// What a caption font picker names: a built-in caption font or one of a
// kit's custom fonts (by its id).
class CaptionFontChoice {
public:
    static CaptionFontChoice builtin(captions::CaptionFont font);
    static CaptionFontChoice custom(const QUuid& fontId);
    // The choice a style shows: its custom font when it has one, else its
    // built-in font.
    static CaptionFontChoice of(const captions::CaptionStyle& style);

    bool isBuiltin() const { return std::holds_alternative<captions::CaptionFont>(value_); }
    std::optional<captions::CaptionFont> builtinFont() const;
    std::optional<QUuid> customFontId() const;

    // "builtin:" + the built-in font's display name ("builtin:Inter" for the
    // default font), or "custom:" + the font id in upper case.
    QString id() const;
    // The choice an id names. Built-in ids written before they carried the
    // display name ("builtin:" + the stored raw value) still name their font.
    // None for any other text.
    static std::optional<CaptionFontChoice> fromId(const QString& id);

    bool operator==(const CaptionFontChoice&) const = default;

private:
    explicit CaptionFontChoice(std::variant<captions::CaptionFont, QUuid> value)
        : value_(std::move(value)) {}
    std::variant<captions::CaptionFont, QUuid> value_;
};

// Case number (0 built-in, 1 custom), then the font's name or id.
size_t qHash(const CaptionFontChoice& choice, size_t seed = 0);

// Puts the chosen font into a caption style: a built-in font clears the custom
// font fields; a custom font is looked up among `fonts` (a kit's or the whole
// library's) and falls back to the default font when it is not there.
void applyBrandFont(captions::CaptionStyle& style, const CaptionFontChoice& choice,
                    const std::vector<BrandCustomFont>& fonts);

}  // namespace vantorel::brandkit
