#include "pipeline/new_clip_styles.h"

#include "brandkit/brand_kit_store.h"

namespace vantorel::pipeline {

NewClipStyles NewClipStyles::fromBrandKit() {
    auto& store = brandkit::BrandKitStore::shared();
    return {store.brandCaptionStyleJSON(), store.borderStyleJSONForNewClip()};
}

void NewClipStyles::applyTo(core::Clip& clip) const {
    if (captionStyleJSON) clip.captionStyleJSON = captionStyleJSON;
    if (borderStyleJSON) clip.borderStyleJSON = borderStyleJSON;
}

}  // namespace vantorel::pipeline
