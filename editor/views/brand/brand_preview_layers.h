#pragma once

#include "brandkit/brand_kit.h"

#include <QWidget>

namespace vantorel::editor {

class BrandLogoPreviewOverlay;
class ClipBorderPreviewOverlay;
class ClipEditorViewModel;
class HookFramePreviewOverlay;

// The brand layers over the preview picture, bottom to top: the kit's logo
// and call-to-action image, the clip's border and, while the clip opens with
// it, the hook card. Fills its parent (the picture) and follows its size; it
// keeps the layers in step with the model and the active kit.
class BrandPreviewLayers : public QWidget {
    Q_OBJECT
public:
    BrandPreviewLayers(ClipEditorViewModel& model, QWidget* picture);

    void setBrandKit(const brandkit::BrandKit& kit);
    const brandkit::BrandKit& brandKit() const { return kit_; }

    BrandLogoPreviewOverlay* logoOverlay() const { return logo_; }
    ClipBorderPreviewOverlay* borderOverlay() const { return border_; }
    HookFramePreviewOverlay* hookOverlay() const { return hook_; }
    // Re-reads the model: border, hook card text, duration and playhead.
    void sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitParent();

    ClipEditorViewModel& model_;
    brandkit::BrandKit kit_;
    BrandLogoPreviewOverlay* logo_;
    ClipBorderPreviewOverlay* border_;
    HookFramePreviewOverlay* hook_;
};

}  // namespace vantorel::editor
