/*
 * Converts a font choice to and from a picker id, reads one from a caption style, hashes it and
 * applies it to a style. The value holds either a built-in font or a custom font's id, so wherever
 * builtinFont() gives nothing, customFontId() can be dereferenced without a check.
 */
#include "brandkit/caption_font_choice.h"

#include "captions/caption_font.h"
#include "core/record_coding.h"

#include <QHashFunctions>

#include <algorithm>

namespace vantorel::brandkit {

namespace {
const QString kBuiltinPrefix = QStringLiteral("builtin:");
const QString kCustomPrefix = QStringLiteral("custom:");
}  // namespace

CaptionFontChoice CaptionFontChoice::builtin(captions::CaptionFont font) {
    return CaptionFontChoice(font);
}

CaptionFontChoice CaptionFontChoice::custom(const QUuid& fontId) {
    return CaptionFontChoice(fontId);
}

CaptionFontChoice CaptionFontChoice::of(const captions::CaptionStyle& style) {
    // The custom id is asked first because a style with a custom font still carries a built-in
    // value in fontName.
    if (style.customFontId) return custom(*style.customFontId);
    return builtin(style.fontName);
}

std::optional<captions::CaptionFont> CaptionFontChoice::builtinFont() const {
    if (const auto* font = std::get_if<captions::CaptionFont>(&value_)) return *font;
    return std::nullopt;
}

std::optional<QUuid> CaptionFontChoice::customFontId() const {
    if (const auto* id = std::get_if<QUuid>(&value_)) return *id;
    return std::nullopt;
}

QString CaptionFontChoice::id() const {
    if (const auto font = builtinFont()) {
        return kBuiltinPrefix + captions::displayName(*font);
    }
    return kCustomPrefix + core::coding::uuidText(*customFontId());
}

std::optional<CaptionFontChoice> CaptionFontChoice::fromId(const QString& id) {
    if (id.startsWith(kBuiltinPrefix)) {
        const QString name = id.mid(kBuiltinPrefix.size());
        for (const auto font : captions::allCases<captions::CaptionFont>()) {
            // Both names are compared exactly, case included, and the first font that matches
            // either one wins.
            if (name == captions::displayName(font) || name == captions::rawValue(font))
                return builtin(font);
        }
        return std::nullopt;
    }
    if (id.startsWith(kCustomPrefix)) {
        const QUuid fontId = QUuid::fromString(QStringView(id).mid(kCustomPrefix.size()));
        // QUuid::fromString() returns a null id for text it cannot parse, so a null id counts as
        // no choice.
        if (!fontId.isNull()) return custom(fontId);
    }
    return std::nullopt;
}

size_t qHash(const CaptionFontChoice& choice, size_t seed) {
    if (const auto font = choice.builtinFont()) {
        // The seed enters through the case number; the name's own hash is unseeded and mixed in
        // afterwards.
        return core::coding::combine(::qHash(0, seed), ::qHash(captions::displayName(*font)));
    }
    return core::coding::combine(::qHash(1, seed), ::qHash(*choice.customFontId()));
}

void applyBrandFont(captions::CaptionStyle& style, const CaptionFontChoice& choice,
                    const std::vector<BrandCustomFont>& fonts) {
    if (const auto font = choice.builtinFont()) {
        style.applyBuiltinFont(*font);
        return;
    }
    const QUuid id = *choice.customFontId();
    const auto it = std::find_if(fonts.begin(), fonts.end(),
                                 [&](const BrandCustomFont& f) { return f.id == id; });
    if (it == fonts.end()) {
        style.applyCustomFont(std::nullopt);
        return;
    }
    // The choice knows only the id, so both names come from the matching entry in the list.
    style.applyCustomFont(captions::CaptionCustomFontRef{it->id, it->displayName, it->familyName});
}

}  // namespace vantorel::brandkit
