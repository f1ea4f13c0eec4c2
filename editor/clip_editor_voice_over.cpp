#include "editor/clip_editor_view_model.h"

#include "captions/caption_line_builder.h"
#include "captions/caption_sync_chunks.h"
#include "captions/export_caption_lines.h"
#include "captions/voice_over_captions.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "editor/clip_editor_audio.h"
#include "editor/transcript_merge.h"
#include "editor/voice_over_take_files.h"
#include "media/audio_service.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/voice_over_service.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantorel::editor {

void ClipEditorViewModel::loadVoiceOverCaptions() {
    voiceOverCaptions_.clear();
    const auto& take = audio_->voiceOverPath();
    if (!take) return;
    voiceOverCaptions_ =
        captions::VoiceOverCaptions::read(*take).value_or(captions::CaptionLines{});
}

void ClipEditorViewModel::dropTakes(const std::optional<QString>& previous,
                                    const std::optional<QString>& keep) {
    const auto kept = treatments::VoiceOverPaths::resolve(keep);
    QStringList doomed = sessionTakes_;
    if (const auto old = treatments::VoiceOverPaths::resolve(previous)) doomed << *old;
    sessionTakes_.clear();
    for (const QString& take : doomed) {
        if (kept && take == *kept) {
            sessionTakes_ << take;
            continue;
        }
        removeVoiceOverTakeFiles(take);
    }
}

}  // namespace vantorel::editor
