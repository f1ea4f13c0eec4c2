/*
 * Connects the clip grid and the clip editor to the export sheet and registers the export tab of
 * the settings window. Grid actions and the editor entry each build a sheet input and meet in
 * showSheet, which completes the services, opens the sheet and ties the end of an export to a
 * reload of the grid. The sheet is reached through a raw pointer and owns its own lifetime once
 * open, so callers must not keep that pointer past its closing.
 */
#include "app/export_wiring.h"

#include "app/settings_view.h"
#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "core/database_service.h"
#include "editor/clip_editor_view_model.h"
#include "export/views/export_settings_tab.h"
#include "media/audio_service.h"
#include "transcription/core_transcription_service.h"
#include "transcription/project_transcription_preferences.h"

#include <QPointer>

namespace vantorel::app {

namespace {

// Re-transcription of a single clip's caption holes with the project's language.
captions::CaptionGapFillServices gapFillServices(const core::Project& project) {
    captions::CaptionGapFillServices services;
    services.extractAudio = [](const QString& source, const QString& wav, double start,
                               double maxDuration) {
        media::extractAudio(source, wav, start, maxDuration);
    };
    // Looked up once here and captured by value, so a language saved later takes effect with the
    // next sheet and not in one already open.
    const auto language = transcription::ProjectTranscriptionPreferences::savedLanguage(project.id);
    services.transcribe = [language](const QString& wav) {
        return transcription::CoreTranscriptionService::shared().transcribe(wav, language);
    };
    services.database = &core::DatabaseService::shared();
    return services;
}

exporting::views::ExportSheet* showSheet(clips::ClipGridView& grid,
                                         exporting::views::ExportSheetInput input,
                                         exporting::ExportViewModel::Services services,
                                         QWidget* over) {
    // An empty transcribe function counts as "no gap filling supplied": the whole bundle is then
    // replaced, including an audio extractor or database the caller may have set. This has to come
    // before the next statement, which moves input away.
    if (!services.gapFill.transcribe) services.gapFill = gapFillServices(input.project);
    auto* sheet = new exporting::views::ExportSheet(std::move(input), std::move(services),
                                                    over ? over : grid.window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<clips::ClipGridView> guard(&grid);
    // The grid is the connection's context object, so Qt drops the connection when the grid is
    // destroyed while the sheet is still open. The guarded pointer is checked again inside the
    // slot.
    QObject::connect(&sheet->model(), &exporting::ExportViewModel::exportFinished, &grid, [guard] {
        if (guard) guard->viewModel().reloadClips();
    });
    // Control returns to the caller while the sheet is still on screen; the export itself is
    // started later from the sheet.
    sheet->open();
    return sheet;
}

}  // namespace

exporting::views::ExportSheet* openExportSheet(clips::ClipGridView& grid,
                                               const std::vector<core::Clip>& clips,
                                               exporting::ExportViewModel::Services services,
                                               QWidget* over) {
    exporting::views::ExportSheetInput input =
        exporting::ExportViewModel::gridOpening(clips, grid.viewModel().project());
    return showSheet(grid, std::move(input), std::move(services), over);
}

exporting::views::ExportSheet* openEditorExportSheet(
    clips::ClipGridView& grid, const exporting::ExportEditorSnapshot& opened,
    std::function<exporting::ExportEditorSnapshot()> resolve, QWidget* over,
    exporting::ExportViewModel::Services services) {
    exporting::views::ExportSheetInput input;
    // The clip comes from the editor's snapshot and not from the grid, so the sheet starts with
    // the clip as the editor passed it.
    input.clips = {opened.clip};
    input.project = grid.viewModel().project();
    input.look = opened;
    input.resolveEditorSnapshot = std::move(resolve);
    return showSheet(grid, std::move(input), std::move(services), over);
}

void installExportSettingsTab() {
    // Lives as long as the process, so a second call returns before push_back and the registry
    // doesn't list the tab twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    SettingsTab::registry().push_back({QObject::tr("Export"), QStringLiteral("arrow.up.square"),
                                       [](SettingsViewModel&, QWidget* parent) -> QWidget* {
                                           return new exporting::views::ExportSettingsTab(parent);
                                       },
                                       SettingsTab::Place::afterGeneral});
}

void wireExport(clips::ClipGridActions& actions) {
    // Neither action captures anything, so the struct can be copied and used after wireExport has
    // returned. Both leave services at its default, which means showSheet supplies the gap
    // filling.
    actions.onExportClip = [](clips::ClipGridView& grid, const core::Clip& clip) {
        openExportSheet(grid, {clip});
    };
    actions.onExportClips = [](clips::ClipGridView& grid, const std::vector<core::Clip>&) {
        // Every clip of the project, not only those the filters show.
        openExportSheet(grid, grid.viewModel().clips());
    };
}

}  // namespace vantorel::app
