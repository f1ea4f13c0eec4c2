// The grid's montage tools open the montage sheet in their modes, and a
// montage saved from it appears in the grid.

#include "app/montage_wiring.h"

#include "app/grid_overlay.h"
#include "montage/montage_test_support.h"
#include "montage/views/montage_creator_view.h"
#include "montage/views/montage_player_sheet.h"
#include "testing/test_pictures.h"
#include "testing/widget_lookup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTest>

using namespace vantorel;

namespace {

TEST(MontageWiring, ToolsOpenTheSheetInTheirModesAndSavedMontagesJoinTheGrid) {
    ASSERT_TRUE(vantorel::testing::analysedTalk().error.isEmpty())
        << vantorel::testing::analysedTalk().error.toStdString();
    montage::testsupport::TalkWorld world;
    clips::ClipGridActions actions;
    QStringList edited;
    actions.onEditClip = [&](clips::ClipGridView&, const core::Clip& c) { edited << c.title; };
    app::appendMontageCommands(actions, {&world.store, world.llm.get()});
    ASSERT_EQ(actions.commands.size(), 2u);
    EXPECT_EQ(actions.commands[0].objectName, "clipGrid.interviewClip");
    EXPECT_EQ(actions.commands[0].title, "Interview Clip");
    EXPECT_EQ(actions.commands[1].objectName, "clipGrid.montage");
    EXPECT_EQ(actions.commands[1].title, "Montage");
    EXPECT_TRUE(actions.commands[0].needsClips && actions.commands[1].needsClips);

    const auto commands = actions.commands;
    const auto edit = actions.onEditClip;
    clips::ClipGridView grid(world.project(), std::move(actions), world.services());
    grid.resize(900, 700);
    grid.show();
    const size_t before = grid.viewModel().clips().size();

    const std::pair<int, montage::MontageMode> cases[] = {{0, montage::MontageMode::talkingHead},
                                                          {1, montage::MontageMode::automatic}};
    for (const auto& [index, mode] : cases) {
        commands[index].run(grid);
        auto* sheet = vantorel::testing::findVisible<montage::MontageCreatorView>();
        ASSERT_NE(sheet, nullptr) << index;
        EXPECT_EQ(sheet->session().selectedMode(), mode);
        EXPECT_FALSE(sheet->session().scoredMoments().empty());
        if (index == 1) {
            grid.window()->grab().save(vantorel::testing::picturePath("montage-over-grid.png"));
            sheet->window()->grab().save(
                vantorel::testing::picturePath("montage-sheet-dialog.png"));
        }
        // A montage saved by the sheet reloads the grid.
        core::Clip saved = world.talkClip();
        saved.id = QUuid::createUuid();
        saved.title = QStringLiteral("Montage %1").arg(index);
        saved.isMontage = saved.isCustom = true;
        world.store.saveClip(saved);
        emit sheet->session().montageSaved(saved);
        EXPECT_EQ(grid.viewModel().clips().size(), before + index + 1);
        emit sheet->dismissed();
        QApplication::processEvents();
        EXPECT_EQ(vantorel::testing::findVisible<montage::MontageCreatorView>(), nullptr);
    }

    // Cards: montage clips play in the player, other clips keep their edit action.
    core::Clip plain = world.talkClip();
    edit(grid, plain);
    EXPECT_EQ(edited, QStringList{plain.title});
    plain.isMontage = true;
    plain.renderedFileURL = QStringLiteral("/nowhere/m_master.mp4");
    edit(grid, plain);
    EXPECT_EQ(edited.size(), 1);
    // The player comes over the grid, which is dimmed behind it; a click
    // around the player closes it at once.
    auto* overlay = grid.findChild<app::GridOverlay*>(QStringLiteral("montagePlayerOverlay"));
    ASSERT_NE(overlay, nullptr);
    QPointer<QWidget> player = vantorel::testing::findVisible<montage::MontagePlayerSheet>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->window(), grid.window());
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->shown() >= 1.0; }));
    const QRect card = overlay->cardGeometry();
    EXPECT_EQ(card.width(), montage::MontagePlayerSheet::kWidth)
        << "its own width; room " << overlay->width() << "x" << overlay->height() << " grid "
        << grid.width();
    EXPECT_EQ(card.center().x(), overlay->rect().center().x());
    grid.grab().save(vantorel::testing::picturePath("montage-player-over-grid.png"));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(overlay->isDismissing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isNull(); }));
}

}  // namespace
