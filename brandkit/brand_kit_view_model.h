#pragma once

#include "brandkit/brand_kit_settings_view_model.h"
#include "brandkit/logo_template.h"

#include <QImage>
#include <QObject>

namespace vantorel::brandkit {

class BrandKitStore;

// The logo template editor ("Brand Template"): the active kit's logo placed
// over a 9:16 preview. Edits stay here until "Done" (save()), which writes
// them into the kit the editor opened with, even when another window made a
// different kit active meanwhile. Runs on the GUI thread.
class BrandKitViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinSlider = 0.1;
    static constexpr double kMaxSlider = 1.0;

    // Loads the kit that is active now.
    explicit BrandKitViewModel(BrandKitStore& store, QObject* parent = nullptr);
    explicit BrandKitViewModel(QObject* parent = nullptr);

    const LogoTemplate& values() const { return values_; }
    const QUuid& kitId() const { return values_.kitId; }
    const std::optional<QString>& logoPath() const { return values_.logoPath; }
    const QImage& logoImage() const { return image_; }
    double logoScale() const { return values_.logoScale; }
    double logoOpacity() const { return values_.logoOpacity; }
    double logoXFraction() const { return values_.logoXFraction; }
    double logoYFraction() const { return values_.logoYFraction; }
    bool isEnabled() const { return values_.isEnabled; }
    double logoAspectRatio() const { return LogoTemplate::logoAspectRatio(image_); }

    // The slider's label: value × 100 truncated, then "%".
    static QString percentText(double value);
    // "Replace Logo" once a logo is set, else "Upload Logo (PNG/JPG)".
    QString uploadButtonTitle() const;
    // The logo's file name, empty without a logo.
    QString logoFileName() const;

    // The size re-clamps the position at once; the opacity moves nothing.
    void setLogoScale(double value);
    void setLogoOpacity(double value);
    void setEnabled(bool enabled);
    // Drag: the logo's centre follows the pointer and stops at the frame's edges.
    void dragTo(double xFraction, double yFraction);
    // One of LogoTemplate::quickPositions(), by index.
    void applyQuickPosition(int index);
    // Picks an image (PNG, JPEG, GIF, TIFF); the kit keeps the file's own path.
    // An image an export could not lay over the video is refused, with
    // uploadError() saying why; the logo stays as it was.
    void uploadLogo();
    const std::optional<QString>& uploadError() const { return uploadError_; }
    void setFileChooser(BrandFileChooser chooser) { chooser_ = std::move(chooser); }
    bool hasFileChooser() const { return static_cast<bool>(chooser_); }

    // "Done": writes the values into the kit loaded at construction. False
    // when that kit no longer exists (nothing is written then).
    bool save();

signals:
    void changed();

private:
    void loadImage();

    BrandKitStore& store_;
    LogoTemplate values_;
    QImage image_;
    BrandFileChooser chooser_;
    std::optional<QString> uploadError_;
};

}  // namespace vantorel::brandkit
