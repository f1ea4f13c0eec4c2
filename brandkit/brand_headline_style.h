#pragma once

#include "captions/caption_style.h"

#include <QJsonObject>
#include <QString>

namespace vantorel::brandkit {

// The brand kit's headline look, handed to the hook card.
struct BrandHeadlineStyle {
    captions::CaptionFont fontName = captions::CaptionFont::sfProBold;
    bool isBold = true;
    double sizeScale = 1.0;
    QString textColorHex = QStringLiteral("#FFFFFF");
    QString backgroundColorHex = QStringLiteral("#525252");
    double cornerRadius = 0.35;  // fraction of the panel's short side
    double textBoxWidth = 0.88;  // fraction of the frame width
    double duration = 1.5;       // seconds

    bool operator==(const BrandHeadlineStyle&) const = default;

    // All eight keys, always written.
    QJsonObject toJson() const;
    // Every key is required; throws core::json::DecodeError on a missing, null
    // or mistyped key or a font name that is not a built-in caption font.
    static BrandHeadlineStyle fromJson(const QJsonObject& object);
};

}  // namespace vantorel::brandkit
