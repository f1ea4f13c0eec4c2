#pragma once

#include "export/views/export_sheet.h"

namespace vantorel::clips {
struct ClipGridActions;
class ClipGridView;
}  // namespace vantorel::clips

namespace vantorel::app {

// Gives the clip grid its export actions: a card's "Export" opens the export
// sheet for that clip, the toolbar's "Export All" for every clip of the
// project whatever the search and filters show. After a run the grid reloads,
// so exported clips show as exported.
void wireExport(clips::ClipGridActions& actions);

// Adds the settings window's "Export" tab (once).
void installExportSettingsTab();

// Opens the export sheet over the grid (or over `over`, such as the clip
// editor) for `clips`; the sheet deletes itself when closed. `services`
// default to the application's own.
exporting::views::ExportSheet* openExportSheet(clips::ClipGridView& grid,
                                               const std::vector<core::Clip>& clips,
                                               exporting::ExportViewModel::Services services = {},
                                               QWidget* over = nullptr);

// Opens the export sheet for the clip the editor shows: the sheet starts from
// `opened` (its captions, burn-in switch, style, title and hook card) and asks
// `resolve` for the editor's state again when Export is pressed.
exporting::views::ExportSheet* openEditorExportSheet(
    clips::ClipGridView& grid, const exporting::ExportEditorSnapshot& opened,
    std::function<exporting::ExportEditorSnapshot()> resolve, QWidget* over,
    exporting::ExportViewModel::Services services = {});

}  // namespace vantorel::app
