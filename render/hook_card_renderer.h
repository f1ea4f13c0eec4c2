#pragma once

#include "brandkit/brand_headline_style.h"

#include <QImage>
#include <QString>

#include <optional>

// The hook title card laid over the first seconds of a rendered clip: a dimmed
// full frame with a rounded panel and the title centred on it. It lives with
// the clip render because the render draws it; the editor's screens use
// the same function for their preview.
namespace vantorel::render {

// The card image at the output size (straight RGBA).
QImage drawHookCard(int width, int height, const QString& text,
                    const brandkit::BrandHeadlineStyle& style);

// Writes the card as "vantorel_hookcard_<UUID>.png" into `folder`; nothing
// when the text is blank or the file cannot be written.
std::optional<QString> renderHookCardPNG(int width, int height, const QString& text,
                                         const brandkit::BrandHeadlineStyle& style,
                                         const QString& folder);

// Deletes the card file; failures are ignored.
void removeHookCardFile(const std::optional<QString>& path);

}  // namespace vantorel::render
