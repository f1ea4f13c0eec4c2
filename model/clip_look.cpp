#include "model/clip_look.h"

#include "captions/caption_line_builder.h"
#include "captions/export_caption_lines.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace vantorel::model {

double HookCard::clampDuration(double seconds) {
    if (!std::isfinite(seconds)) return kDefaultDuration;
    return std::round(std::clamp(seconds, 1.0, 2.0) * 10.0) / 10.0;
}

QString HookCard::toJSONText() const {
    const QJsonObject o{{QStringLiteral("enabled"), enabled},
                        {QStringLiteral("duration"), duration}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

HookCard HookCard::fromJSON(const std::optional<QString>& text) {
    HookCard card;
    if (!text) return card;
    const QJsonObject o = QJsonDocument::fromJson(text->toUtf8()).object();
    card.enabled = o.value(QStringLiteral("enabled")).toBool(false);
    card.duration = clampDuration(o.value(QStringLiteral("duration")).toDouble(kDefaultDuration));
    return card;
}

ClipLook ClipLook::of(const core::Clip& clip) {
    ClipLook look;
    look.startTime = clip.startTime;
    look.endTime = clip.endTime;
    look.keepSegments = captions::decodeClipFillerCutPlan(clip);
    look.framing = core::ClipReframeData::fromJSON(clip.cropRectJSON);
    if (clip.captionStyleJSON && captions::CaptionStyle::decode(clip.captionStyleJSON->toUtf8()))
        look.captionStyle = captions::decodeClipCaptionStyle(clip, defaultCaptionStyle());
    look.captionsOn = !look.captionStyle || look.captionStyle->isEnabled;
    if (clip.borderStyleJSON)
        look.border = captions::ClipBorderStyle::decode(*clip.borderStyleJSON);
    look.colour = treatments::VideoAdjustments::fromJSON(clip.colorAdjustmentsJSON);
    look.audio = treatments::AudioAdjustments::fromJSON(clip.audioAdjustmentsJSON);
    look.voiceOverPath = clip.voiceOverPath;
    look.hookText = clip.hookText;
    look.hookCard = HookCard::fromJSON(clip.hookCardJSON);
    if (const auto rationale = clip.decodedRationale()) look.emojis = rationale->llmEmojis;
    return look;
}

captions::CaptionStyle ClipLook::defaultCaptionStyle() {
    captions::CaptionStyle style = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    style.size = captions::CaptionSize::large;
    style.isEnabled = true;
    return style;
}

captions::CaptionStyle ClipLook::captionStyleOr(const captions::CaptionStyle& fallback) const {
    return captionStyle.value_or(fallback);
}

}  // namespace vantorel::model
