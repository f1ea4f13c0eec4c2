#include "pipeline/new_clip_styles.h"

#include "brandkit/brand_kit_store.h"
#include "captions/caption_style.h"
#include "transcription/project_transcription_preferences.h"

namespace vantorel::pipeline {

NewClipStyles NewClipStyles::fromBrandKit() {
    auto& store = brandkit::BrandKitStore::shared();
    return {store.brandCaptionStyleJSON(), store.borderStyleJSONForNewClip()};
}

NewClipStyles NewClipStyles::forSavedClips(const QUuid& projectId) {
    auto& store = brandkit::BrandKitStore::shared();
    NewClipStyles styles{store.captionStyleJSONForNewClip(), store.borderStyleJSONForNewClip()};
    if (transcription::ProjectTranscriptionPreferences::usesDictationWithoutWordTimings(projectId))
        styles.captionStyleJSON =
            captions::CaptionStyle::preset(captions::CaptionPreset::clean).toJsonText();
    return styles;
}

void NewClipStyles::applyTo(core::Clip& clip) const {
    if (captionStyleJSON) clip.captionStyleJSON = captionStyleJSON;
    if (borderStyleJSON) clip.borderStyleJSON = borderStyleJSON;
}

}  // namespace vantorel::pipeline
