#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <cstddef>

namespace vantorel::brandkit {

// One font file imported into a kit. Two kits may name the same file (a
// duplicated kit keeps the fonts of the kit it was copied from).
struct BrandCustomFont {
    QUuid id;
    QString displayName;
    QString filePath;    // full path of the copy in the shared fonts folder
    QString familyName;  // the family the font is registered and looked up under
    bool isDefault = false;

    bool operator==(const BrandCustomFont&) const = default;

    QJsonObject toJson() const;
    // All five keys are required; throws core::json::DecodeError otherwise.
    static BrandCustomFont fromJson(const QJsonObject& object);
};

size_t qHash(const BrandCustomFont& font, size_t seed = 0);

}  // namespace vantorel::brandkit
