#include "app/editor_wiring.h"

#include "app/export_wiring.h"

#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "editor/clip_editor_services.h"
#include "editor/views/clip_editor_window.h"
#include "ui/app_error_handler.h"

#include <QPointer>

namespace vantorel::app {

void wireClipEditor(clips::ClipGridActions& actions) {
    actions.onEditClip = [](clips::ClipGridView& grid, const core::Clip& clip) {
        openClipEditor(grid, clip);
    };
}

editor::ClipEditorWindow* openClipEditor(clips::ClipGridView& grid, const core::Clip& clip,
                                         std::optional<editor::EditorTab> tab) {
    editor::ClipEditorServices services = editor::applicationEditorServices(
        grid.project(),
        [](const QString& message) { ui::AppErrorHandler::shared().showBanner(message); });
    auto* window =
        new editor::ClipEditorWindow(clip, grid.project(), std::move(services), grid.window());
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(clip.title.isEmpty() ? QStringLiteral("Edit Clip") : clip.title);
    QPointer<clips::ClipGridView> target(&grid);
    window->onDismiss = [window, target] {
        if (target) target->viewModel().reloadClips();
        window->close();
    };
    // Export saves the edits first, so the sheet renders what the editor shows.
    window->onExport = [target](editor::ClipEditorWindow& editor) {
        if (!target || !editor.model().saveNow()) return;
        openExportSheet(*target, {editor.model().clip()}, {}, &editor);
    };
    if (tab) window->selectTab(*tab);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace vantorel::app
