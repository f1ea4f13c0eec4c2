#pragma once

#include "captions/caption_style.h"

#include <QSet>
#include <QString>

#include <vector>

namespace vantorel::captions {

// A designed caption style shown as a gallery tile in the captions panel.
struct CaptionGalleryLook {
    QString id;
    QString name;
    bool isNew = false;
    QString previewPhrase;
    CaptionStyle style;

    bool operator==(const CaptionGalleryLook&) const = default;

    // The fourteen looks in gallery order, built once.
    static const std::vector<CaptionGalleryLook>& all();
    // Ids of the looks that need word-level captions.
    static const QSet<QString>& wordLevelLookIDs();
};

size_t qHash(const CaptionGalleryLook& look, size_t seed = 0);

}  // namespace vantorel::captions
