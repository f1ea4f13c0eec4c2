#include "app/audit_launch_hooks.h"

#include "app/editor_wiring.h"
#include "app/export_wiring.h"
#include "app/launch_options.h"
#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "editor/views/clip_editor_window.h"
#include "export/views/export_sheet.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace vantorel::app {

namespace {

// A visible window of type T over the grid's window (sheets of the editor
// included).
template <typename T>
bool showsOver(clips::ClipGridView& grid) {
    for (T* window : grid.window()->findChildren<T*>())
        if (window->isVisible()) return true;
    return false;
}

class AuditLaunchHooks : public QObject {
public:
    AuditLaunchHooks(clips::ClipGridView& grid, bool wantEditor, bool wantExport,
                     AuditLaunchOpeners openers)
        : QObject(&grid),
          grid_(grid),
          wantEditor_(wantEditor),
          wantExport_(wantExport),
          openers_(std::move(openers)) {
        if (!openers_.isEditing) openers_.isEditing = &showsOver<editor::ClipEditorWindow>;
        if (!openers_.isExporting) openers_.isExporting = &showsOver<exporting::views::ExportSheet>;
        if (!openers_.openEditor) {
            openers_.openEditor = [](clips::ClipGridView& g, const core::Clip& clip) {
                openClipEditor(g, clip);
            };
        }
        if (!openers_.openExport) {
            openers_.openExport = [](clips::ClipGridView& g, const std::vector<core::Clip>& list) {
                openExportSheet(g, list);
            };
        }
        grid.installEventFilter(this);
        shownCount_ = grid.viewModel().filteredClips().size();
        connect(&grid.viewModel(), &clips::ClipGridViewModel::filteredClipsChanged, this, [this] {
            const size_t count = grid_.viewModel().filteredClips().size();
            const bool changed = count != shownCount_;
            shownCount_ = count;
            if (changed && count > 0) schedule();
        });
        if (grid.isVisible()) schedule();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &grid_ && event->type() == QEvent::Show) schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    void schedule() {
        const clips::ClipGridViewModel& model = grid_.viewModel();
        std::vector<core::Clip> list =
            model.filteredClips().empty() ? model.clips() : model.filteredClips();
        if (list.empty()) return;
        QPointer<AuditLaunchHooks> self(this);
        QTimer::singleShot(kAuditLaunchDelayMs, this, [self, list = std::move(list)] {
            if (self) self->fire(list);
        });
    }

    void fire(const std::vector<core::Clip>& list) {
        // What is open now, not when the hooks were armed: a sheet opened in
        // the meantime holds them back.
        const AuditLaunchChoice choice = chooseAuditLaunch(
            wantEditor_, wantExport_, openers_.isEditing(grid_), openers_.isExporting(grid_));
        if (choice.openEditor) openers_.openEditor(grid_, list.front());
        if (choice.openExport) openers_.openExport(grid_, list);
    }

    clips::ClipGridView& grid_;
    const bool wantEditor_;
    const bool wantExport_;
    AuditLaunchOpeners openers_;
    size_t shownCount_ = 0;
};

}  // namespace

AuditLaunchChoice chooseAuditLaunch(bool wantEditor, bool wantExport, bool editing,
                                    bool exporting) {
    AuditLaunchChoice choice;
    choice.openEditor = wantEditor && !editing && !exporting;
    const bool editingNow = editing || choice.openEditor;
    choice.openExport = wantExport && !exporting && !editingNow;
    return choice;
}

bool installAuditLaunchHooks(clips::ClipGridView& grid, const LaunchOptions& options,
                             AuditLaunchOpeners openers) {
    if (!options.openAuditEditor && !options.openAuditExport) return false;
    new AuditLaunchHooks(grid, options.openAuditEditor, options.openAuditExport,
                         std::move(openers));
    return true;
}

}  // namespace vantorel::app
