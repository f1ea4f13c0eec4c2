#include "editor/deleted_clip_state.h"

#include "core/database_service.h"
#include "editor/editor_brand_model.h"
#include "editor/voice_over_take_files.h"
#include "treatments/model/voice_over_paths.h"

#include <QSettings>

namespace vantorel::editor {

void forgetDeletedClips(const std::vector<core::DeletedClip>& clips) {
    QSettings settings;
    for (const auto& clip : clips) {
        settings.remove(EditorBrandModel::hookFrameSettingsKey(clip.id));
        if (const auto take = treatments::VoiceOverPaths::resolve(clip.voiceOverPath))
            removeVoiceOverTakeFiles(*take);
    }
}

QMetaObject::Connection observeDeletedClips(core::DatabaseService& store, QObject* context) {
    return QObject::connect(&store, &core::DatabaseService::clipsDeleted, context,
                            &forgetDeletedClips);
}

}  // namespace vantorel::editor
