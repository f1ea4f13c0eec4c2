#include "brandkit/brand_kit_view_model.h"

#include "brandkit/brand_kit_store.h"
#include "brandkit/logo_image_check.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace vantorel::brandkit {

BrandKitViewModel::BrandKitViewModel(QObject* parent)
    : BrandKitViewModel(BrandKitStore::shared(), parent) {}

BrandKitViewModel::BrandKitViewModel(BrandKitStore& store, QObject* parent)
    : QObject(parent), store_(store) {
    const BrandKit kit = store_.load().activeKit();
    values_.logoPath = kit.logoPath;
    loadImage();
    // The stored opacity opens as it is (the render keeps a logo's opacity
    // within 0…1); only the slider's own moves are held to its range.
    values_ = LogoTemplate::fromKit(kit, logoAspectRatio());
}

void BrandKitViewModel::loadImage() {
    image_ = QImage();
    // Only a regular file is read: opening a FIFO would wait for a writer.
    if (!values_.logoPath || !QFileInfo(*values_.logoPath).isFile()) return;
    QImageReader reader(*values_.logoPath);
    reader.setAutoTransform(true);
    image_ = reader.read();  // a missing or unreadable file leaves no image
}

QString BrandKitViewModel::percentText(double value) {
    return QString::number(LogoTemplate::percentLabel(value)) + QLatin1Char('%');
}

QString BrandKitViewModel::uploadButtonTitle() const {
    return values_.logoPath ? QStringLiteral("Replace Logo")
                            : QStringLiteral("Upload Logo (PNG/JPG)");
}

QString BrandKitViewModel::logoFileName() const {
    return values_.logoPath ? QFileInfo(*values_.logoPath).fileName() : QString();
}

void BrandKitViewModel::setLogoScale(double value) {
    values_.logoScale = std::isfinite(value) ? std::clamp(value, kMinSlider, kMaxSlider) : 0.3;
    values_.clampLogoPosition(logoAspectRatio());
    emit changed();
}

void BrandKitViewModel::setLogoOpacity(double value) {
    // Never outside 0…1, whatever a caller hands in: the value reaches a filter.
    values_.logoOpacity = std::isfinite(value) ? std::clamp(value, kMinSlider, kMaxSlider) : 0.9;
    emit changed();
}

void BrandKitViewModel::setEnabled(bool enabled) {
    values_.isEnabled = enabled;
    emit changed();
}

void BrandKitViewModel::dragTo(double xFraction, double yFraction) {
    values_.moveTo(xFraction, yFraction, logoAspectRatio());
    emit changed();
}

void BrandKitViewModel::applyQuickPosition(int index) {
    const auto& positions = LogoTemplate::quickPositions();
    if (index < 0 || index >= static_cast<int>(positions.size())) return;
    const auto& p = positions.at(static_cast<size_t>(index));
    values_.moveTo(p.x, p.y, logoAspectRatio());
    emit changed();
}

void BrandKitViewModel::uploadLogo() {
    if (!chooser_) return;
    const auto path = chooser_(BrandFileRequest{
        QString(),
        {QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.PNG *.JPG *.JPEG *.GIF "
                        "*.TIF *.TIFF)")}});
    if (!path || path->isEmpty()) return;
    if (const auto problem = LogoImageCheck::check(*path)) {
        uploadError_ = LogoImageCheck::pickerSentence(*problem);
        emit changed();
        return;
    }
    uploadError_.reset();
    values_.logoPath = *path;
    loadImage();
    emit changed();
}

bool BrandKitViewModel::save() {
    return values_.save(store_);
}

}  // namespace vantorel::brandkit
