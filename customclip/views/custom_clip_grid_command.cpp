#include "customclip/views/custom_clip_grid_command.h"

#include "clips/clip_grid_view_model.h"
#include "core/database_service.h"
#include "customclip/views/custom_clip_creator_view.h"
#include "ui/app_error_handler.h"

#include <QPointer>

namespace vantorel::customclip::views {

CustomClipServices presentingReports(CustomClipServices services) {
    if (!services.onCaptionFailure)
        services.onCaptionFailure = [](const QString& message) {
            ui::AppErrorHandler::shared().showBanner(message);  // callable from any thread
        };
    return services;
}

CustomClipCreatorView* openCustomClipCreator(clips::ClipGridView& grid, CreatorTab initialTab,
                                             std::optional<double> initialTime,
                                             CustomClipServices services, CreatorServices creator) {
    clips::ClipGridViewModel& model = grid.viewModel();
    services = presentingReports(std::move(services));
    if (!services.store) services.store = &model.store();
    if (!creator.loadTranscript) {
        core::DatabaseService* store = services.store;
        creator.loadTranscript = [store](const QUuid& id) {
            return store->isOpen() ? store->loadLatestTranscript(id) : std::nullopt;
        };
    }
    QPointer<clips::ClipGridView> target(&grid);
    const auto onCreate = [target, services](double in, double out,
                                             std::function<void(bool)> finished) {
        if (!target) {
            finished(false);
            return;
        }
        const auto maker = [services](const core::Project& project, double start, double end) {
            return CustomClipService(services).createCustomClip(project, start, end);
        };
        const bool started =
            target->viewModel().createCustomClip(in, out, maker, std::move(finished));
        if (!started) finished(false);
    };
    const core::Project& project = model.project();
    auto* sheet = new CustomClipCreatorView(project, project.sourceVideoURL, initialTab,
                                            initialTime, onCreate, {}, std::move(creator), &grid);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

clips::ClipGridCommand customClipGridCommand(CustomClipServices services, CreatorServices creator) {
    return clips::ClipGridCommand{
        QString::fromLatin1(kCustomClipCommandName), QStringLiteral("Custom Clip"),
        QStringLiteral("scissors"),
        QStringLiteral("Create a custom clip by trimming the source video"),
        [services, creator](clips::ClipGridView& grid) {
            openCustomClipCreator(grid, CreatorTab::timeline, std::nullopt, services, creator);
        }};
}

}  // namespace vantorel::customclip::views
