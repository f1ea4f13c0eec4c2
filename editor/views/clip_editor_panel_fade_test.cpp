#include "editor/clip_editor_test_support.h"
#include "editor/views/clip_editor_window.h"
#include "testing/analysed_talk.h"
#include "testing/event_loop.h"
#include "ui/motion.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTest>

#include <algorithm>

namespace vantorel::editor {
namespace {

// A panel part-way in is drawn as a blend of the editor's background and the
// panel at rest, the Signature Looks box with it: nothing in the box paints
// an opaque fill of its own, which a fading panel would leave a hole for.
TEST(ClipEditorPanelFade, TheSignatureLooksBoxFadesWithItsPanel) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorWindow window(world.clips.front(), world.project, world.servicesWithPlayer());
    window.resize(1180, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.tabButton(EditorTab::adjust)->click();
    ui::finishMotions(&window);
    window.tabButton(EditorTab::captions)->click();
    QWidget* panel = window.panel(EditorTab::captions);
    ASSERT_NE(panel, nullptr);
    QWidget* box = panel->findChild<QWidget*>(QStringLiteral("signatureLooks"));
    ASSERT_NE(box, nullptr);
    // Held halfway in.
    ui::stopMotion(panel, "panelFade");
    ASSERT_TRUE(ui::setMotionOpacity(panel, 0.5));
    vantorel::testing::processPendingEvents();
    const QImage half = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(ui::setMotionOpacity(panel, 1));
    vantorel::testing::processPendingEvents();
    const QImage done = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area(box->mapTo(&window, QPoint()), box->size());
    const QRgb under = done.pixel(area.left() - 4, area.center().y());

    qint64 off = 0;
    for (int y = area.top() + 2; y < area.bottom() - 2; ++y)
        for (int x = area.left() + 2; x < area.right() - 2; ++x) {
            const QRgb h = half.pixel(x, y);
            const QRgb d = done.pixel(x, y);
            const auto between = [](int v, int a, int b) {
                return v >= std::min(a, b) - 24 && v <= std::max(a, b) + 24;
            };
            if (!between(qRed(h), qRed(under), qRed(d)) ||
                !between(qGreen(h), qGreen(under), qGreen(d)) ||
                !between(qBlue(h), qBlue(under), qBlue(d)))
                ++off;
        }
    EXPECT_LT(double(off) / double(area.width() * area.height()), 0.02)
        << off << " pixels of the box are no blend of the background and the box at rest";
}

// Nothing inside a tab's panel is an opaque widget (one that fills its
// ground or promises to paint all of it): Qt leaves a hole under such a
// widget when it draws its ancestors, and a panel fading in does not fill
// it, so what lay behind the editor would show through there.
TEST(ClipEditorPanelFade, NoPanelHoldsAnOpaqueWidget) {
    testsupport::EditorWorld world;
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString();
    ClipEditorWindow window(world.clips.front(), world.project, world.servicesWithPlayer());
    window.resize(1180, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (EditorTab tab : kAllEditorTabs) {
        SCOPED_TRACE(editorTabTitle(tab).toStdString());
        window.selectTab(tab);
        ui::finishMotions(&window);
        QWidget* panel = window.panel(tab);
        ASSERT_NE(panel, nullptr);
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            if (w->window() != &window) continue;  // a popup of its own
            const bool fills =
                w->autoFillBackground() && w->palette().brush(w->backgroundRole()).isOpaque();
            EXPECT_FALSE(fills || w->testAttribute(Qt::WA_OpaquePaintEvent))
                << w->metaObject()->className() << " \"" << w->objectName().toStdString()
                << "\" in " << w->parentWidget()->metaObject()->className();
        }
    }
}

}  // namespace
}  // namespace vantorel::editor
