#include "captions/caption_gallery_look.h"

#include "core/record_coding.h"

namespace vantorel::captions {

namespace {

using A = CaptionAnimation;
using F = CaptionFont;
using S = CaptionSize;
using E = CaptionTextEffect;

CaptionGalleryLook look(const char* id, const char* name, bool isNew, CaptionStyle style,
                        std::optional<ActiveWordStyle> active = std::nullopt) {
    if (active) style.setActiveWordStyle(*active);
    return CaptionGalleryLook{QString::fromLatin1(id), QString::fromLatin1(name), isNew,
                              QStringLiteral("To get started,"), style};
}

std::vector<CaptionGalleryLook> buildLooks() {
    std::vector<CaptionGalleryLook> looks;
    {
        CaptionStyle s;
        s.fontName = F::arialBlack;
        s.strokeWidth = 6.0;
        s.size = S::extraLarge;
        s.animation = A::popIn;
        s.forceAllCaps = true;
        s.pillBackdropOpacity = 0.9;
        s.backdropShape = CaptionBackdropShape::box;
        s.backdropCornerRoundness = 0.08;
        s.inactiveTextColorHex = "#FFFFFF";
        looks.push_back(look("punch", "Punch", false, s, ActiveWordStyle::pop));
    }
    {
        CaptionStyle s;
        s.fontName = F::montserrat;
        s.textColorHex = "#7CFF6B";
        s.strokeWidth = 2.5;
        s.shadowEnabled = false;
        s.size = S::large;
        s.animation = A::karaoke;
        s.pillBackdropOpacity = 0.75;
        s.backdropShape = CaptionBackdropShape::pill;
        s.backdropCornerRoundness = 1.0;
        s.inactiveTextColorHex = "#D0D0D0";
        looks.push_back(look("chorus", "Chorus", false, s, ActiveWordStyle::colorFill));
    }
    {
        CaptionStyle s;
        s.fontName = F::sfProRoundedBold;
        s.strokeWidth = 0.0;
        s.shadowEnabled = false;
        s.size = S::small;
        s.animation = A::wordByWord;
        s.pillBackdropEnabled = false;
        s.inactiveTextColorHex = "#E8E8ED";
        s.isFontBold = false;
        looks.push_back(look("quiet", "Quiet", false, s, ActiveWordStyle::box));
    }
    {
        CaptionStyle s;
        s.fontName = F::impact;
        s.textColorHex = "#FFD166";
        s.shadowEnabled = false;
        s.size = S::large;
        s.animation = A::wordByWord;
        s.forceAllCaps = true;
        s.stackedDuoEnabled = true;
        s.wordsPerRow = 3;
        s.topRowTextColorHex = "#FFD166";
        s.bottomRowTextColorHex = "#4CC9F0";
        s.pillBackdropOpacity = 0.55;
        s.inactiveTextColorHex = "#FFFFFF";
        s.linesPerScreen = 2;
        looks.push_back(look("twin", "Twin", true, s, ActiveWordStyle::colorFill));
    }
    {
        CaptionStyle s;
        s.fontName = F::impact;
        s.textColorHex = "#F8F8F8";
        s.strokeWidth = 2.5;
        s.shadowEnabled = false;
        s.size = S::large;
        s.animation = A::popIn;
        s.forceAllCaps = true;
        s.outlineColorHex = "#FF2D55";
        s.textEffect = E::glitch;
        s.textEffectIntensity = 0.85;
        s.pillBackdropEnabled = false;
        s.inactiveTextColorHex = "#FFFFFF";
        looks.push_back(look("spike", "Spike", false, s, ActiveWordStyle::pop));
    }
    {
        CaptionStyle s;
        s.fontName = F::sfProRoundedBold;
        s.textColorHex = "#FFC2D4";
        s.strokeWidth = 1.5;
        s.shadowColorHex = "#FFC2D4";
        s.size = S::large;
        s.textEffect = E::glow;
        s.textEffectIntensity = 0.8;
        s.pillBackdropEnabled = false;
        s.isItalic = true;
        looks.push_back(look("bloom", "Bloom", true, s));
    }
    {
        CaptionStyle s;
        s.fontName = F::helveticaNeueBold;
        s.textColorHex = "#111111";
        s.strokeWidth = 0.0;
        s.shadowEnabled = false;
        s.animation = A::wordByWord;
        s.outlineColorHex = "#FFE600";
        s.pillBackdropEnabled = false;
        s.inactiveTextColorHex = "#F4F4F4";
        looks.push_back(look("marker", "Marker", false, s, ActiveWordStyle::box));
    }
    {
        CaptionStyle s;
        s.fontName = F::bebasNeue;
        s.strokeWidth = 5.0;
        s.shadowEnabled = false;
        s.size = S::extraLarge;
        s.forceAllCaps = true;
        s.outlineColorHex = "#000000";
        s.textEffect = E::outline;
        s.textEffectIntensity = 0.75;
        s.backdropCornerRoundness = 0.0;
        looks.push_back(look("banner", "Banner", false, s));
    }
    {
        CaptionStyle s;
        s.fontName = F::georgia;
        s.textColorHex = "#F3E5C4";
        s.strokeWidth = 1.5;
        s.textEffect = E::shadow;
        s.pillBackdropEnabled = false;
        s.isFontBold = false;
        s.isItalic = true;
        looks.push_back(look("quill", "Quill", false, s));
    }
    {
        CaptionStyle s;
        s.fontName = F::futuraBold;
        s.textColorHex = "#FF4DFF";
        s.strokeWidth = 4.0;
        s.shadowColorHex = "#FF4DFF";
        s.size = S::large;
        s.animation = A::wordByWord;
        s.forceAllCaps = true;
        s.outlineColorHex = "#FF4DFF";
        s.textEffect = E::neon;
        s.textEffectIntensity = 0.9;
        s.pillBackdropEnabled = false;
        s.inactiveTextColorHex = "#FFFFFF";
        looks.push_back(look("voltage", "Voltage", true, s, ActiveWordStyle::colorFill));
    }
    {
        CaptionStyle s;
        s.fontName = F::impact;
        s.strokeWidth = 4.5;
        s.size = S::extraLarge;
        s.animation = A::wordByWord;
        s.forceAllCaps = true;
        s.wordsPerRow = 2;
        s.pillBackdropEnabled = false;
        s.inactiveTextColorHex = "#8A8A8A";
        looks.push_back(look("spotlight", "Spotlight", false, s, ActiveWordStyle::colorFill));
    }
    {
        CaptionStyle s;
        s.fontName = F::avenirNextHeavy;
        s.textColorHex = "#FF6B4A";
        s.strokeWidth = 2.5;
        s.shadowEnabled = false;
        s.size = S::large;
        s.animation = A::karaoke;
        s.stackedDuoEnabled = true;
        s.wordsPerRow = 3;
        s.topRowTextColorHex = "#FF6B4A";
        s.bottomRowTextColorHex = "#FFD23F";
        s.pillBackdropOpacity = 0.4;
        s.backdropShape = CaptionBackdropShape::pill;
        s.inactiveTextColorHex = "#FFFFFF";
        s.linesPerScreen = 2;
        looks.push_back(look("horizon", "Horizon", false, s, ActiveWordStyle::colorFill));
    }
    {
        CaptionStyle s;
        s.fontName = F::montserrat;
        s.textColorHex = "#5AC8FA";
        s.strokeWidth = 2.0;
        s.shadowEnabled = false;
        s.size = S::large;
        s.animation = A::wordByWord;
        s.pillBackdropEnabled = false;
        s.inactiveTextColorHex = "#FFFFFF";
        looks.push_back(look("pulse", "Pulse", false, s, ActiveWordStyle::pop));
    }
    {
        CaptionStyle s;
        s.fontName = F::impact;
        s.textColorHex = "#FF8A3D";
        s.strokeWidth = 2.0;
        s.shadowColorHex = "#FF8A3D";
        s.size = S::large;
        s.animation = A::wordByWord;
        s.forceAllCaps = true;
        s.textEffect = E::glow;
        s.textEffectIntensity = 0.85;
        s.pillBackdropEnabled = false;
        s.inactiveTextColorHex = "#FFFFFF";
        looks.push_back(look("ember", "Ember", false, s, ActiveWordStyle::colorFill));
    }
    return looks;
}

}  // namespace

const std::vector<CaptionGalleryLook>& CaptionGalleryLook::all() {
    static const std::vector<CaptionGalleryLook> looks = buildLooks();
    return looks;
}

const QSet<QString>& CaptionGalleryLook::wordLevelLookIDs() {
    static const QSet<QString> ids{"punch",   "chorus",    "spike", "bloom", "marker",
                                   "voltage", "spotlight", "pulse", "ember"};
    return ids;
}

size_t qHash(const CaptionGalleryLook& look, size_t seed) {
    using core::coding::combine;
    size_t h = combine(seed, ::qHash(look.id));
    h = combine(h, ::qHash(look.name));
    h = combine(h, look.isNew ? 1U : 2U);
    h = combine(h, ::qHash(look.previewPhrase));
    return combine(h, qHash(look.style));
}

}  // namespace vantorel::captions
