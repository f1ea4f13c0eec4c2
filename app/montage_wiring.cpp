/*
 * Adds two montage commands to a clip grid and sends the editing of montage clips to a player
 * instead of the usual editor. Both commands open the same modal sheet and differ only in the mode
 * they pass; a saved montage makes the grid reload its clips. The wiring is copied into the
 * commands, so the services it points to must live as long as the commands can run.
 */
#include "app/montage_wiring.h"

#include "app/grid_overlay.h"

#include "core/database_service.h"
#include "language/llm_service.h"
#include "montage/montage_logging.h"
#include "montage/montage_session.h"
#include "montage/views/montage_creator_view.h"
#include "montage/views/montage_player_sheet.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace vantorel::app {

namespace {

// The dialog takes over the content and deletes itself on close, so callers must not keep either
// pointer past that. It is returned unshown, leaving time to connect signals.
QDialog* sheetFor(QWidget* parent, QWidget* content, const QString& objectName) {
    auto* dialog = new QDialog(parent->window());
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return dialog;
}

void openMontageSheet(clips::ClipGridView& grid, montage::MontageMode mode,
                      const MontageWiring& wiring) {
    // A null pointer in the wiring means the shared service, looked up at each opening and not
    // when the command is added.
    core::DatabaseService* store = wiring.store ? wiring.store : &core::DatabaseService::shared();
    const language::LLMService* llm = wiring.llm ? wiring.llm : &language::LLMService::shared();
    const core::Project& project = grid.viewModel().project();
    // Stays empty when the store is closed or the read fails; the sheet opens all the same.
    std::vector<core::ScoredMoment> moments;
    if (store->isOpen()) {
        try {
            moments = store->loadMomentPool(project.id);
        } catch (const std::exception& e) {
            qCWarning(lcMontage).noquote() << "[Montage] The stored moments could not be read; the "
                                              "montage starts without them:"
                                           << e.what();
        }
    }
    montage::MontageServices services;
    services.store = store;
    services.llm = llm;
    auto* session = new montage::MontageSession(project, std::move(moments), mode, services);
    auto* view = new montage::MontageCreatorView(session);
    QDialog* dialog = sheetFor(&grid, view, QStringLiteral("montageSheet"));
    dialog->setWindowTitle(QStringLiteral("AI Master Editor"));
    // The dialog belongs to the window, not the grid, so it can outlast the grid. The guard turns
    // null then and the reload is skipped.
    QPointer<clips::ClipGridView> guard(&grid);
    QObject::connect(session, &montage::MontageSession::montageSaved, dialog, [guard] {
        if (guard) guard->viewModel().reloadClips();
    });
    QObject::connect(view, &montage::MontageCreatorView::dismissed, dialog, &QDialog::close);
    // Returns at once, so the handlers above run after this function has ended and must not
    // capture its locals by reference.
    dialog->open();
}

// The player over the grid, which is dimmed behind it; a click on the dimmed
// grid closes it at once.
void openMontagePlayer(clips::ClipGridView& grid, const core::Clip& clip) {
    auto* player = new montage::MontagePlayerSheet(clip);
    auto* overlay = new GridOverlay(&grid, player, GridOverlay::Fit::natural);
    overlay->setObjectName(QStringLiteral("montagePlayerOverlay"));
    // Turns null once the overlay is destroyed, so a late click or dismissal does nothing.
    QPointer<GridOverlay> layer(overlay);
    overlay->onDimClicked = [layer] {
        if (layer) layer->dismiss();
    };
    QObject::connect(player, &montage::MontagePlayerSheet::dismissed, overlay, [layer] {
        if (layer) layer->dismiss();
    });
    overlay->present();
    player->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void appendMontageCommands(clips::ClipGridActions& actions, MontageWiring wiring) {
    clips::ClipGridCommand interview{
        QStringLiteral("clipGrid.interviewClip"), QStringLiteral("Interview Clip"),
        QStringLiteral("person.wave.2.fill"),
        QStringLiteral("Create a Talking Head / Interview montage \u2014 AI orders beats for "
                       "coherent storytelling"),
        [wiring](clips::ClipGridView& grid) {
            openMontageSheet(grid, montage::MontageMode::talkingHead, wiring);
        }};
    // The handler doesn't check for clips itself; this flag is what states the need.
    interview.needsClips = true;
    clips::ClipGridCommand stitch{
        QStringLiteral("clipGrid.montage"), QStringLiteral("Montage"), QStringLiteral("film.stack"),
        QStringLiteral("Stitch moments into one edit (Talking Head / Process / ASMR / Beat Sync / "
                       "Auto)"),
        [wiring](clips::ClipGridView& grid) {
            openMontageSheet(grid, montage::MontageMode::automatic, wiring);
        }};
    stitch.needsClips = true;
    actions.commands.push_back(std::move(interview));
    actions.commands.push_back(std::move(stitch));
    // The earlier handler is copied before being replaced; calling actions.onEditClip from inside
    // the new one would call itself. If no handler was set, none is added, so montage clips get no
    // player this way either.
    if (auto edit = actions.onEditClip) {
        actions.onEditClip = [edit](clips::ClipGridView& grid, const core::Clip& clip) {
            if (clip.isMontage) {
                openMontagePlayer(grid, clip);
            } else {
                edit(grid, clip);
            }
        };
    }
}

}  // namespace vantorel::app
