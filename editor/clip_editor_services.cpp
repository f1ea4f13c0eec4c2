#include "editor/clip_editor_services.h"

#include "brandkit/brand_kit_store.h"
#include "core/database_service.h"
#include "editor/editor_logging.h"
#include "language/llm_service.h"
#include "transcription/core_transcription_service.h"
#include "transcription/project_transcription_preferences.h"
#include "treatments/voice_over_service.h"

namespace vantorel::editor {

ClipEditorServices applicationEditorServices(const core::Project& project,
                                             std::function<void(const QString&)> showError) {
    ClipEditorServices services;
    services.store = &core::DatabaseService::shared();
    services.player = std::make_shared<QtPlayerBackend>();
    services.showError = std::move(showError);
    services.voiceOver = &treatments::VoiceOverService::shared();
    services.llm = &language::LLMService::shared();
    const QUuid projectId = project.id;
    services.transcribe = [projectId](const QString& wav, const core::CancellationToken& token) {
        const auto language =
            transcription::ProjectTranscriptionPreferences::savedLanguage(projectId);
        return transcription::CoreTranscriptionService::shared().transcribe(wav, language, {},
                                                                            token);
    };
    services.exportAspectRatio = exporting::ExportSettings::load().aspectRatio;
    try {
        const auto kit = brandkit::BrandKitStore::shared().load().activeKit();
        services.defaultBorder = kit.defaultBorderStyle;
        // The export gives every clip the kit's shape when the kit says so.
        if (kit.applyToAllNewClips) services.exportAspectRatio = kit.aspectRatio;
    } catch (const std::exception& error) {
        qCWarning(lcEditor).noquote() << "[ClipEditor] Brand kit unreadable:" << error.what();
    }
    return services;
}

}  // namespace vantorel::editor
