#include "app/editor_wiring.h"

#include "app/export_wiring.h"
#include "app/grid_overlay.h"

#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "editor/clip_editor_services.h"
#include "editor/clip_editor_view_model.h"
#include "editor/views/clip_editor_window.h"
#include "ui/app_error_handler.h"

#include <QPointer>

#include <memory>

namespace vantorel::app {

exporting::ExportEditorSnapshot editorExportSnapshot(const editor::ClipEditorViewModel& model) {
    exporting::ExportEditorSnapshot snapshot;
    snapshot.look = model.look();
    snapshot.clip = model.buildEditedClip(snapshot.look);
    if (!model.captionsAreFromFallbackPlaceholder()) snapshot.captions = model.captions();
    snapshot.title = model.title();
    // The card carries the hook line the preview shows: the hook as typed,
    // else one made from the title and the captions.
    snapshot.hookFrameText = model.effectiveHookText();
    return snapshot;
}

void wireEditorExport(editor::ClipEditorWindow& window, clips::ClipGridView& grid) {
    QPointer<clips::ClipGridView> target(&grid);
    // The sheet gets the editor's state, not the stored clip: the captions,
    // their switch and the hook card as shown. Nothing is saved by it.
    window.onExport = [target](editor::ClipEditorWindow& editor) {
        if (!target) return;
        const exporting::ExportEditorSnapshot opened = editorExportSnapshot(editor.model());
        QPointer<editor::ClipEditorWindow> source(&editor);
        openEditorExportSheet(
            *target, opened,
            [source, opened] { return source ? editorExportSnapshot(source->model()) : opened; },
            &editor);
    };
}

void wireClipEditor(clips::ClipGridActions& actions) {
    actions.onEditClip = [](clips::ClipGridView& grid, const core::Clip& clip) {
        openClipEditor(grid, clip);
    };
}

editor::ClipEditorWindow* openClipEditor(clips::ClipGridView& grid, const core::Clip& clip,
                                         std::optional<editor::EditorTab> tab) {
    // The editor plays the clip itself: a card playing under it stops, on
    // every road in (a card's Edit, "Open & Post" on a reminder).
    grid.stopInlinePlayback();
    // A failed save is shown in the open editor, where its "Unsaved changes"
    // is; everything else, and whatever comes once it closes, on the window
    // behind it.
    auto shown = std::make_shared<QPointer<editor::ClipEditorWindow>>();
    editor::ClipEditorServices services =
        editor::applicationEditorServices(grid.project(), [shown](const QString& message) {
            const editor::ClipEditorWindow* open = *shown;
            if (open && !open->isClosing() && open->model().saveFailure() == message) return;
            ui::AppErrorHandler::shared().showBanner(message);
        });
    auto* window = new editor::ClipEditorWindow(clip, grid.project(), std::move(services));
    *shown = window;
    // Over the grid, which is dimmed behind it. A click on the dimmed grid
    // only asks the editor to close: it may first ask about unsaved edits.
    auto* overlay = new GridOverlay(&grid, window, GridOverlay::Fit::fill);
    overlay->setObjectName(QStringLiteral("clipEditorOverlay"));
    QPointer<editor::ClipEditorWindow> editor(window);
    overlay->onDimClicked = [editor] {
        if (editor) editor->requestClose();
    };
    QPointer<clips::ClipGridView> target(&grid);
    QPointer<GridOverlay> layer(overlay);
    window->onDismiss = [layer, target] {
        if (target) target->viewModel().reloadClips();
        if (layer) layer->dismiss();
    };
    wireEditorExport(*window, grid);
    if (tab) window->selectTab(*tab);
    overlay->present();
    window->setFocus(Qt::OtherFocusReason);
    return window;
}

}  // namespace vantorel::app
