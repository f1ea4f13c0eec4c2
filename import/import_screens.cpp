/*
 * Gives the shell a factory for the batch queue's sheet. Each sheet it makes is wired so that a
 * finished video raises a desktop notice, or leaves a log line when no notice could be shown.
 */
#include "import/import_screens.h"

#include "app/root_screens.h"
#include "import/batch_queue_view.h"
#include "import/import_logging.h"
#include "platform/notifier.h"

namespace vantorel::import {

void registerScreens(app::RootScreens& screens) {
    screens.makeBatchQueue = [](QWidget* parent) -> QDialog* {
        auto* sheet = new BatchQueueView({}, parent);
        // A desktop notice per finished video; it outlives the sheet with the queue.
        QObject::connect(&sheet->viewModel(), &BatchQueueViewModel::videoCompleted,
                         &sheet->viewModel(), [](const QString& filename, int clipCount) {
                             auto& notifier = platform::Notifier::shared();
                             const QString body =
                                 BatchQueueViewModel::completionNoticeBody(filename, clipCount);
                             // The test stops at an unavailable notifier without calling notify. A
                             // result of 0 counts as not shown, and both cases end in the log, so
                             // the message is not lost.
                             if (!notifier.isAvailable() ||
                                 notifier.notify(QStringLiteral("Processing Complete"), body) == 0)
                                 qCInfo(lcImport).noquote() << "[Import] Batch video done:" << body;
                         });
        return sheet;
    };
}

}  // namespace vantorel::import
