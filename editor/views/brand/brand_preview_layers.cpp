#include "editor/views/brand/brand_preview_layers.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/brand/brand_logo_preview_overlay.h"
#include "editor/views/brand/clip_border_preview_overlay.h"
#include "editor/views/titles/hook_frame_preview_overlay.h"

#include <QEvent>

#include <algorithm>

namespace vantorel::editor {

BrandPreviewLayers::BrandPreviewLayers(ClipEditorViewModel& model, QWidget* picture)
    : QWidget(picture), model_(model) {
    setObjectName(QStringLiteral("brandPreviewLayers"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    logo_ = new BrandLogoPreviewOverlay(this);
    border_ = new ClipBorderPreviewOverlay(this);
    hook_ = new HookFramePreviewOverlay(this);
    picture->installEventFilter(this);
    connect(&model_, &ClipEditorViewModel::captionStyleChanged, this, &BrandPreviewLayers::sync);
    connect(&model_.brand(), &EditorBrandModel::hookFrameChanged, this, &BrandPreviewLayers::sync);
    connect(&model_, &ClipEditorViewModel::hookOptionsChanged, this, &BrandPreviewLayers::sync);
    connect(&model_, &ClipEditorViewModel::captionsChanged, this, &BrandPreviewLayers::sync);
    connect(&model_, &ClipEditorViewModel::titleChanged, this, &BrandPreviewLayers::sync);
    connect(&model_.playback(), &EditorPlaybackModel::playbackChanged, this,
            &BrandPreviewLayers::sync);
    connect(&model_, &ClipEditorViewModel::rangeChanged, this, &BrandPreviewLayers::sync);
    fitParent();
    sync();
}

void BrandPreviewLayers::setBrandKit(const brandkit::BrandKit& kit) {
    kit_ = kit;
    logo_->setBrandKit(kit);
    sync();
}

void BrandPreviewLayers::sync() {
    border_->setStyle(model_.borderStyle());
    hook_->setVisible(model_.brand().hookFrameEnabled());
    if (model_.brand().hookFrameEnabled()) {
        const double duration = std::min(model_.brand().hookFrameDuration(), 2.0);
        const double time = model_.playback().clipPlaybackTime();
        // The hook text is worked out only while the card can show.
        const QString text = time <= duration ? model_.effectiveHookText() : hook_->text();
        hook_->setCard(text, duration, time, kit_.headlineStyle);
    }
}

void BrandPreviewLayers::fitParent() {
    if (!parentWidget()) return;
    const QRect area(QPoint(0, 0), parentWidget()->size());
    setGeometry(area);
    for (QWidget* layer : {static_cast<QWidget*>(logo_), static_cast<QWidget*>(border_),
                           static_cast<QWidget*>(hook_)})
        layer->setGeometry(area);
}

bool BrandPreviewLayers::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fitParent();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantorel::editor
