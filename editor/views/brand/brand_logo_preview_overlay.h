#pragma once

#include "brandkit/brand_kit.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace vantorel::editor {

// The brand kit's logo and call-to-action image over the preview, placed
// where the export burns them. Takes no mouse input.
class BrandLogoPreviewOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BrandLogoPreviewOverlay(QWidget* parent = nullptr);

    const brandkit::BrandKit& brandKit() const { return kit_; }
    // Reads the two image files again.
    void setBrandKit(const brandkit::BrandKit& kit);
    bool showsLogo() const { return !logo_.isNull(); }
    bool showsCallToAction() const { return !cta_.isNull(); }

    // Where an image of `imageSize` goes on a W × H frame: `sizeFraction` × W
    // wide, its height by the image's aspect (a height below 1 counts as 1),
    // centred on (x × W, y × H). None for an image without width or height.
    static std::optional<QRectF> placedRect(QSizeF frame, QSizeF imageSize, double sizeFraction,
                                            double x, double y);
    // The logo's place, following the export: its offsets when the kit uses
    // a custom position, else its corner 10 output pixels in, for an export
    // `outputShortEdge` pixels on its short side.
    static std::optional<QRectF> logoRect(const brandkit::BrandKit& kit, QSizeF frame,
                                          QSizeF imageSize, double outputShortEdge = 1080.0);
    static std::optional<QRectF> callToActionRect(const brandkit::BrandKit& kit, QSizeF frame,
                                                  QSizeF imageSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    brandkit::BrandKit kit_;
    QImage logo_;
    QImage cta_;
};

}  // namespace vantorel::editor
