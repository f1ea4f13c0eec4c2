#include "transcript/transcript_grid_command.h"

#include "clips/clip_grid_view_model.h"
#include "transcript/project_transcript_sheet.h"

#include <QPointer>

namespace vantorel::transcript {

ProjectTranscriptSheet* openTranscriptSheet(clips::ClipGridView& grid) {
    auto* model = new ProjectTranscriptViewModel(grid.project(), grid.viewModel().store());
    QPointer<clips::ClipGridView> target(&grid);
    auto* sheet = new ProjectTranscriptSheet(
        model,
        [target](const core::Clip& clip) {
            if (target) target->announceTranscriptClip(clip.id);
        },
        &grid);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    grid.setProjectTranscriptShown(true);
    QObject::connect(sheet, &QObject::destroyed, &grid, [target] {
        if (target) target->setProjectTranscriptShown(false);
    });
    sheet->open();
    return sheet;
}

clips::ClipGridCommand transcriptGridCommand() {
    return clips::ClipGridCommand{
        QStringLiteral("clipGrid.transcript"), QStringLiteral("Transcript"),
        QStringLiteral("text.bubble"),
        QStringLiteral("Browse the transcript \u2014 set a start, optionally an end, "
                       "then Create Clip"),
        [](clips::ClipGridView& grid) { openTranscriptSheet(grid); }};
}

}  // namespace vantorel::transcript
