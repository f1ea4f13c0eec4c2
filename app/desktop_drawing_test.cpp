// What the X server shows is what the widgets draw. A user's road through the
// real main window on a real X desktop: a project's grid, New Project, a file
// accepted, a bad web address, an analysis, the new grid, the clip editor
// through every tab, the export sheet, the montage and chapter sheets and the
// settings window. After each step, once its motion is
// over, the window's pixels as the X server holds them must match the same
// widgets drawn afresh with every paint effect turned off, over the controls
// that step brings, and Qt must not have complained about its painters (it
// does when one paint effect sits inside another). The offscreen platform
// draws effects another way and hides these faults, so this runs only on an
// X session (the build's desktop drawing test starts one).

#include "app/content_view.h"
#include "app/content_view_model.h"
#include "app/editor_wiring.h"
#include "app/grid_overlay.h"
#include "app/main_window.h"
#include "app/menu_commands.h"
#include "app/shell_test_support.h"
#include "clips/clip_card.h"
#include "clips/clip_grid_test_support.h"
#include "clips/clip_grid_view.h"
#include "core/database_service.h"
#include "editor/views/clip_editor_window.h"
#include "editor/views/editor_tab.h"
#include "export/views/export_sheet.h"
#include "import/import_view.h"
#include "import/import_view_model.h"
#include "projects/import_screen.h"
#include "projects/processing_view.h"
#include "testing/analysed_talk.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"
#include "ui/app_error_handler.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using namespace vantorel;

namespace {

constexpr int kRunMs = 360000;
// What comes by itself (a screen, a drawing, the end of a motion) comes well
// within this even on a machine loaded forty deep on a few cores; what never
// comes still fails, when it is over.
constexpr int kLoadedMachineMs = 120000;

// How many times longer the motions watched frame by frame last: a loaded
// machine draws a motion of a fifth of a second in a frame or two, too few to
// see it part-way; stretched, it is drawn in enough of them.
constexpr double kWatchedMotionSlowdown = 12.0;
// Pictures of a stretched motion are taken at most this often, which an
// unloaded machine would outrun by far.
constexpr int kWatchedFrameMs = 80;

// While it lives, the motions started are stretched for watching.
struct WatchedMotions {
    WatchedMotions() { ui::setMotionSlowdown(kWatchedMotionSlowdown); }
    ~WatchedMotions() { ui::setMotionSlowdown(1.0); }
    WatchedMotions(const WatchedMotions&) = delete;
    WatchedMotions& operator=(const WatchedMotions&) = delete;
};

// Qt's complaints about its painters, gathered while the test runs.
QMutex painterMutex;
QStringList painterComplaints;
QtMessageHandler previousHandler = nullptr;

void gatherPainterComplaints(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (message.contains(QLatin1String("QPainter")) ||
        message.contains(QLatin1String("EffectSource"))) {
        const QMutexLocker lock(&painterMutex);
        painterComplaints << message;
    }
    if (previousHandler) previousHandler(type, context, message);
}

QStringList takePainterComplaints() {
    const QMutexLocker lock(&painterMutex);
    QStringList taken;
    taken.swap(painterComplaints);
    return taken;
}

// The window's pixels as the X server holds them.
QImage onScreen(QWidget* window) {
    QScreen* screen = window->screen();
    return screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The same window drawn afresh by its widgets, every paint effect off.
QImage drawnAfresh(QWidget* window) {
    std::vector<QGraphicsEffect*> turnedOff;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QGraphicsEffect* effect = w->graphicsEffect();
        if (effect && effect->isEnabled()) {
            effect->setEnabled(false);
            turnedOff.push_back(effect);
        }
    }
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QGraphicsEffect* effect : turnedOff) effect->setEnabled(true);
    return image;
}

int channelGap(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The share of the pixels in `area` that differ clearly between the images.
double differingShare(const QImage& a, const QImage& b, const QRect& area) {
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    if (r.isEmpty()) return 1.0;
    qint64 differing = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])),
                                    std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
            if (d > 40) ++differing;
        }
    }
    return double(differing) / double(r.width() * r.height());
}

// One step of the road: what it does, and the controls it brings, which must
// be on screen as their widgets draw them.
struct Step {
    QString name;
    std::function<void()> act;
    std::function<std::vector<QWidget*>()> controls;
    // The step's end, beyond its motion (a screen that comes, a run that ends).
    std::function<bool()> reached = [] { return true; };
    int reachMs = kLoadedMachineMs;
    // Whether the step's controls come through a motion of their own (a fade,
    // a slide), which the X server must show part-way.
    bool moves = false;
};

// Whether a widget of the window is drawn away from rest (faded, moved or
// scaled by a paint effect); an effect left at rest does not count.
bool somethingIsAway(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (ui::isAwayFromRest(w)) return true;
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
            fade && fade->isEnabled() && fade->opacity() < 1)
            return true;
    }
    return false;
}

// Counts, while it lives, the window's repaints (its update requests) made
// while a widget of it is drawn away from rest. A picture of the screen taken
// with no such repaint since the last one shows nothing part-way: a machine
// too busy to repaint part-way through a motion is no fault of the motion.
class Repaints : public QObject {
public:
    explicit Repaints(QWidget* window) : window_(window) {
        window_->installEventFilter(this);
        if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(this);
    }
    ~Repaints() override {
        window_->removeEventFilter(this);
        if (QWindow* handle = window_->windowHandle()) handle->removeEventFilter(this);
    }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && somethingIsAway(window_)) ++count_;
        return false;
    }

private:
    QWidget* window_;
    int count_ = 0;
};

// Whether anything in the window is on its way in or out: an animation that
// ends (what repeats, a pulse or a turning indicator, does not), or a widget
// drawn away from rest.
bool nothingMoves(QWidget* window) {
    for (QAbstractAnimation* a : window->findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0) return false;
    return !somethingIsAway(window);
}

QString shotPath(const QString& step, const char* kind) {
    QString name = step;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return vantorel::testing::picturePath(
        QStringLiteral("desktop_drawing_%1_%2.png").arg(name, kind));
}

// The part of `control` on screen (inside its scroll area, not covered by a
// sibling), in `window`'s coordinates.
QRect shownArea(QWidget* control, QWidget* window) {
    const QRect seen = control->visibleRegion().boundingRect();
    return QRect(control->mapTo(window, seen.topLeft()), seen.size());
}

// Waits until what the X server shows of the step's controls holds still and
// is what the widgets draw; false, with why and both pictures saved, when it
// does not get there: it differs from the drawing while holding still for
// seconds, or never holds still. The comparison turns effects off and on,
// which repaints, so it is made only once the screen held still.
bool showsWhatItDraws(QWidget* window, const Step& step, QString* why, QImage* shown) {
    const auto areas = [&] {
        std::vector<std::pair<QWidget*, QRect>> found;
        for (QWidget* control : step.controls())
            if (control && control->isVisible() && !shownArea(control, window).isEmpty())
                found.push_back({control, shownArea(control, window)});
        return found;
    };
    const auto name = [](QWidget* control) {
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName());
    };
    // A drawing still on its way on a loaded machine changes again within
    // this; one that holds still this long is what the screen shows.
    constexpr int kHeldStillMs = 5000;
    QImage screen;
    QImage fresh;
    QElapsedTimer sinceLast;
    QElapsedTimer stillSince;
    bool matches = false;
    const bool decided = QTest::qWaitFor(
        [&] {
            if (sinceLast.isValid() && sinceLast.elapsed() < 150) return false;
            sinceLast.start();
            vantorel::testing::processPendingEvents();
            const QImage now = onScreen(window);
            const QImage last = std::exchange(screen, now);
            const auto controls = step.controls();
            const auto found = areas();
            if (found.empty() || !std::all_of(controls.begin(), controls.end(),
                                              [](QWidget* c) { return c && c->isVisible(); })) {
                *why = QStringLiteral("a control is not shown");
                return stillSince.isValid() && stillSince.elapsed() >= kHeldStillMs;
            }
            for (const auto& [control, area] : found) {
                const double changed = last.isNull() ? 1.0 : differingShare(last, now, area);
                if (changed >= 0.01) {
                    *why = QStringLiteral(
                               "%1 never held still: %2 % of its pixels changed "
                               "between the last two pictures")
                               .arg(name(control))
                               .arg(changed * 100, 0, 'f', 1);
                    stillSince.invalidate();
                    return false;
                }
            }
            if (!stillSince.isValid()) stillSince.start();
            fresh = drawnAfresh(window);
            for (const auto& [control, area] : found) {
                const double share = differingShare(now, fresh, area);
                if (share > 0.02) {
                    *why = QStringLiteral("%1: %2 % of its pixels differ")
                               .arg(name(control))
                               .arg(share * 100, 0, 'f', 1);
                    return stillSince.elapsed() >= kHeldStillMs;
                }
            }
            matches = true;
            return true;
        },
        kLoadedMachineMs);
    *shown = screen;
    screen.save(shotPath(step.name, "screen"));
    if (!fresh.isNull()) fresh.save(shotPath(step.name, "drawn"));
    if (!decided) *why += QStringLiteral(" (for %1 s)").arg(kLoadedMachineMs / 1000);
    return matches;
}

// The steps whose controls come through a motion of their own, besides the
// editor's tab switches. (The export sheet and the other sheets are dialogs,
// which the window manager puts up.)
const QStringList kMovingSteps = {QStringLiteral("file accepted"), QStringLiteral("bad address"),
                                  QStringLiteral("analysis"), QStringLiteral("editor")};

// Of the pixels of `area` that tell `start` from `end` plainly, the share
// that `frame` shows plainly apart from both. A widget on its way through a
// fade or a slide shows many of them so; one drawn at either end, none; and
// something else changing meanwhile (a word, a time, a picture arriving) only
// the few it covers. 0 when fewer than `leastTelling` pixels tell the two
// apart.
double shareOnTheWay(const QImage& frame, const QImage& start, const QImage& end, const QRect& area,
                     qint64 leastTelling = 1) {
    const QRect r =
        area.intersected(frame.rect()).intersected(start.rect()).intersected(end.rect());
    qint64 telling = 0;
    qint64 between = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* pf = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        const auto* ps = reinterpret_cast<const QRgb*>(start.constScanLine(y));
        const auto* pe = reinterpret_cast<const QRgb*>(end.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const int span = channelGap(ps[x], pe[x]);
            if (span < 60) continue;
            ++telling;
            const int margin = std::max(12, span / 5);
            if (channelGap(pf[x], ps[x]) > margin && channelGap(pf[x], pe[x]) > margin) ++between;
        }
    }
    if (telling < std::max<qint64>(leastTelling, 1)) return 0.0;
    return double(between) / double(telling);
}

// `image` with `area` painted over in its commonest colour there: where a
// panel fading in over its own background starts.
QImage plainUnder(const QImage& image, const QRect& area) {
    const QRect r = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) ++counts[image.pixel(x, y)];
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    QImage plain = image.copy();
    plain.fill(commonest);
    return plain;
}

// A frame is on its way when it shows at least these shares of the telling
// pixels apart from both ends: from the step's two ends, and from the first
// frame of the motion and the step's end.
constexpr double kApartFromTheEnds = 0.2;
constexpr double kApartFromTheFirst = 0.3;

// A motion the X server shows moves: among the frames it showed on the way,
// one shows one of the step's controls plainly between how it was before and
// how it ends, and plainly on from the first frame of the motion. A motion
// drawn in one frame (a paint effect left around another) shows only its
// start, then its end; something else changing on the way (a card's hover, a
// word, a picture arriving) is not the motion. The motion is stretched for
// watching; should even so too few frames be caught, nothing is shown, and
// that fails too.
void expectShownPartWay(const Step& step, QWidget* window, const QImage& before,
                        const std::vector<QImage>& moving, const QImage& after) {
    if (moving.size() < 3) {
        ADD_FAILURE() << step.name.toStdString() << " moved past in " << moving.size()
                      << " frame(s); too few to tell whether it was drawn part-way";
        return;
    }
    // Each control's possible starts: the screen before the step (a layer
    // fading in over it, a row sliding in), and the control's own plain
    // background (a panel put in place of another and fading in).
    struct Watched {
        QRect area;
        QImage plain;
    };
    std::vector<Watched> watched;
    for (QWidget* control : step.controls())
        if (control && control->window() == window) {
            const QRect area = shownArea(control, window);
            watched.push_back({area, plainUnder(after, area)});
        }
    int partWay = 0;
    double best = 0;
    std::pair<double, double> bestShares;
    const QImage* shown = nullptr;
    for (std::size_t i = 1; i < moving.size(); ++i) {
        const QImage& frame = moving[i];
        for (const Watched& w : watched) {
            const double fromEnds = std::max(shareOnTheWay(frame, before, after, w.area),
                                             shareOnTheWay(frame, w.plain, after, w.area));
            // More than a caret or a turning indicator must tell the first
            // frame from the end.
            const double fromFirst = shareOnTheWay(frame, moving.front(), after, w.area, 400);
            const double how =
                std::min(fromEnds / kApartFromTheEnds, fromFirst / kApartFromTheFirst);
            if (!shown || how > best) {
                best = how;
                bestShares = {fromEnds, fromFirst};
                shown = &frame;
            }
            if (how >= 1.0) {
                ++partWay;
                break;
            }
        }
    }
    const QString most = QStringLiteral(
                             "at most %1 % of its telling pixels on the way from the "
                             "step's ends, %2 % from the motion's first frame")
                             .arg(qRound(bestShares.first * 100))
                             .arg(qRound(bestShares.second * 100));
    qInfo().noquote() << "[Test]" << step.name << "was drawn part-way in" << partWay << "of"
                      << moving.size() << "frame(s);" << most;
    if (shown) shown->save(shotPath(step.name, "moving"));
    EXPECT_GT(partWay, 0) << "of " << moving.size()
                          << " frames shown while it moved, none was part-way ("
                          << most.toStdString() << ")";
}

template <typename T>
T* findShown(QWidget* inside) {
    for (T* w : inside->findChildren<T*>())
        if (w->isVisible()) return w;
    return nullptr;
}

}  // namespace

TEST(DesktopDrawing, EveryStepOfTheRoadShowsWhatItsWidgetsDraw) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X desktop (the build's DesktopDrawing test starts one)";
    previousHandler = qInstallMessageHandler(gatherPainterComplaints);
    struct Restore {
        ~Restore() { qInstallMessageHandler(previousHandler); }
    } restoreHandler;

    app::testsupport::ShellWorld dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = vantorel::testing::makeTalkVideo(
        dir.filePath(QStringLiteral("garden talk.mp4")), vantorel::testing::gardenTalkText());
    ASSERT_FALSE(first.isEmpty());
    const QString second = dir.filePath(QStringLiteral("second talk.mp4"));
    ASSERT_TRUE(QFile::copy(first, second));

    auto window = std::make_unique<app::MainWindow>(
        app::LaunchOptions::parse({QStringLiteral("-uitest-skip-onboarding")}));
    window->resize(window->screen()->availableGeometry().size() * 0.95);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto& root = window->content()->model();
    auto* screen = qobject_cast<projects::ImportScreen*>(window->content()->baseWidget());
    ASSERT_NE(screen, nullptr);
    importer::ImportView* import = screen->importView();

    // The first project, analysed, so that a grid has been shown before the
    // import screen comes again.
    QSignalSpy imported(&import->viewModel(), &importer::ImportViewModel::importFinished);
    import->viewModel().importFile(first);
    ASSERT_TRUE(imported.wait(60000));
    QTest::mouseClick(import->startButton(), Qt::LeftButton);
    const auto gridShown = [&] {
        auto* grid = qobject_cast<clips::ClipGridView*>(window->content()->baseWidget());
        return grid && grid->isVisible() && !grid->cards().isEmpty() && !screen->processingView();
    };
    const auto grid = [&] {
        return qobject_cast<clips::ClipGridView*>(window->content()->baseWidget());
    };
    ASSERT_TRUE(QTest::qWaitFor(gridShown, kRunMs));
    ASSERT_FALSE(ui::AppErrorHandler::shared().isShowingError())
        << ui::AppErrorHandler::shared().alertMessage().toStdString();

    editor::ClipEditorWindow* editorWindow = nullptr;
    const auto editorShown = [&] {
        editorWindow = findShown<editor::ClipEditorWindow>(window.get());
        return editorWindow != nullptr;
    };
    std::vector<Step> steps = {
        {QStringLiteral("grid"), [] {}, [&] { return std::vector<QWidget*>{grid()}; }},
        {QStringLiteral("new project"), [&] { root.startNewProject(); },
         [&] {
             return std::vector<QWidget*>{import->startButton(), import->urlField()};
         },
         [&] { return window->content()->baseWidget() == screen; }},
        {QStringLiteral("file accepted"),
         [&] {
             imported.clear();
             import->viewModel().importFile(second);
         },
         [&] { return std::vector<QWidget*>{import->selectedFileCard()}; },
         [&] { return !imported.isEmpty() && import->startButton()->isEnabled(); }, 60000},
        {QStringLiteral("bad address"),
         [&] {
             import->urlField()->setFocus();
             QTest::keyClicks(import->urlField(), QStringLiteral("example"));
             QTest::keyClick(import->urlField(), Qt::Key_Return);
         },
         [&] {
             return std::vector<QWidget*>{import->urlErrorRow(), import->selectedFileCard()};
         },
         [&] { return import->urlErrorRow()->isVisible(); }},
        {QStringLiteral("analysis"),
         [&] {
             import->urlField()->clear();
             QTest::mouseClick(import->startButton(), Qt::LeftButton);
         },
         [&] { return std::vector<QWidget*>{screen->processingView()}; },
         [&] { return screen->processingView() != nullptr; }, 60000},
        {QStringLiteral("second grid"), [] {}, [&] { return std::vector<QWidget*>{grid()}; },
         [&] { return gridShown() && grid()->project().title.contains(QLatin1String("second")); },
         kRunMs},
        {QStringLiteral("editor"),
         [&] {
             clips::ClipCard* card = grid()->cards().front();
             const QPointF at(10, 10);
             QEnterEvent enter(at, at, card->mapToGlobal(at));
             QApplication::sendEvent(card, &enter);
             auto* edit = card->findChild<QAbstractButton*>(QStringLiteral("clipCard.edit"));
             ASSERT_NE(edit, nullptr);
             QTest::mouseClick(edit, Qt::LeftButton);
         },
         [&] { return std::vector<QWidget*>{editorWindow}; }, editorShown},
    };
    for (editor::EditorTab tab : editor::kAllEditorTabs) {
        const QString title = editor::editorTabTitle(tab);
        steps.push_back(
            {QStringLiteral("tab ") + title,
             [&editorWindow, tab] {
                 QTest::mouseClick(editorWindow->tabButton(tab), Qt::LeftButton);
             },
             [&editorWindow, tab] { return std::vector<QWidget*>{editorWindow->panel(tab)}; },
             [&editorWindow, tab] { return editorWindow->activeTab() == tab; }});
    }
    // The tab the editor opened on, once more, after all the others.
    steps.push_back(
        {QStringLiteral("tab Captions again"),
         [&] {
             QTest::mouseClick(editorWindow->tabButton(editor::EditorTab::captions),
                               Qt::LeftButton);
         },
         [&] { return std::vector<QWidget*>{editorWindow->panel(editor::EditorTab::captions)}; }});
    exporting::views::ExportSheet* sheet = nullptr;
    steps.push_back({QStringLiteral("export sheet"),
                     [&] { QTest::mouseClick(editorWindow->exportButton(), Qt::LeftButton); },
                     [&] { return std::vector<QWidget*>{sheet}; },
                     [&] {
                         for (QWidget* top : QApplication::topLevelWidgets())
                             if ((sheet = findShown<exporting::views::ExportSheet>(top)))
                                 return true;
                         return false;
                     }});

    // Back on the grid, its other sheets and the settings window.
    const auto shownDialog = [](const QString& name) -> QDialog* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top);
                dialog && dialog->isVisible() && dialog->objectName() == name)
                return dialog;
        return nullptr;
    };
    const auto gridCommand = [&](const char* name) {
        for (QAction* action : grid()->findChildren<QAction*>())
            if (action->objectName() == QLatin1String(name)) return action;
        return static_cast<QAction*>(nullptr);
    };
    steps.push_back({QStringLiteral("back on the grid"),
                     [&] {
                         for (QPushButton* b : sheet->findChildren<QPushButton*>())
                             if (b->isVisible() && b->text() == QStringLiteral("Cancel")) {
                                 QTest::mouseClick(b, Qt::LeftButton);
                                 break;
                             }
                         ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }));
                         QTest::mouseClick(editorWindow->doneButton(), Qt::LeftButton);
                     },
                     [&] { return std::vector<QWidget*>{grid()}; },
                     [&] { return !findShown<editor::ClipEditorWindow>(window.get()); }});
    QDialog* dialog = nullptr;
    steps.push_back({QStringLiteral("montage sheet"),
                     [&] {
                         QAction* montage = gridCommand("clipGrid.montage");
                         ASSERT_NE(montage, nullptr);
                         montage->trigger();
                     },
                     [&] { return std::vector<QWidget*>{dialog}; },
                     [&] { return (dialog = shownDialog(QStringLiteral("montageSheet"))); }});
    steps.push_back({QStringLiteral("chapters sheet"),
                     [&] {
                         dialog->reject();
                         QAction* review = gridCommand("clipGrid.chapters.review");
                         ASSERT_NE(review, nullptr);
                         review->trigger();
                     },
                     [&] { return std::vector<QWidget*>{dialog}; },
                     [&] {
                         dialog = nullptr;
                         for (QWidget* top : QApplication::topLevelWidgets())
                             if (auto* chapters = qobject_cast<QDialog*>(top);
                                 chapters && chapters->isVisible() &&
                                 chapters->inherits("vantorel::chapters::ChapterReviewSheet"))
                                 dialog = chapters;
                         return dialog != nullptr;
                     }});
    // The grid's other windows, each over the one before it closed.
    const auto shownTop = [](const char* className) -> QDialog* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->inherits(className)) return qobject_cast<QDialog*>(top);
        return nullptr;
    };
    for (const auto& [name, command, className] :
         {std::tuple{"transcript sheet", "clipGrid.transcript",
                     "vantorel::transcript::ProjectTranscriptSheet"},
          std::tuple{"custom clip creator", "clipGrid.customClip",
                     "vantorel::customclip::views::CustomClipCreatorView"}}) {
        steps.push_back({QString::fromLatin1(name),
                         [&, command] {
                             dialog->reject();
                             QAction* action = grid()->commandAction(QString::fromLatin1(command));
                             ASSERT_NE(action, nullptr);
                             action->trigger();
                         },
                         [&] { return std::vector<QWidget*>{dialog}; },
                         [&, className] { return (dialog = shownTop(className)); }});
    }
    steps.push_back(
        {QStringLiteral("projects list"),
         [&] {
             dialog->reject();
             window->menus()->action(QStringLiteral("Open Projects…"))->trigger();
         },
         [&] { return std::vector<QWidget*>{dialog}; },
         [&] { return (dialog = shownDialog(QStringLiteral("vantorel.projectsHubSheet"))); }});
    steps.push_back({QStringLiteral("settings"),
                     [&] {
                         dialog->reject();
                         window->menus()->action(QStringLiteral("Settings…"))->trigger();
                     },
                     [&] { return std::vector<QWidget*>{dialog}; },
                     [&] {
                         dialog = nullptr;
                         for (QWidget* top : QApplication::topLevelWidgets())
                             if (top->isVisible() && top->inherits("vantorel::app::SettingsView"))
                                 dialog = qobject_cast<QDialog*>(top);
                         return dialog != nullptr;
                     }});

    takePainterComplaints();
    for (Step& step : steps)
        step.moves = step.name.startsWith(QLatin1String("tab ")) ? step.name != "tab Captions"
                                                                 : kMovingSteps.contains(step.name);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name.toStdString());
        const QImage before = step.moves ? onScreen(window.get()) : QImage();
        std::optional<WatchedMotions> watched;
        if (step.moves) watched.emplace();
        step.act();
        ASSERT_TRUE(QTest::qWaitFor(step.reached, step.reachMs)) << "the step never ended";
        QString why;
        // The sheet may be a window of its own: compare the window it is in.
        QWidget* shown = window.get();
        for (QWidget* control : step.controls())
            if (control && control->window() != window.get()) shown = control->window();
        // What the X server shows while a widget is on its way.
        std::vector<QImage> moving;
        QElapsedTimer sinceLast;
        const Repaints repaints(shown);
        int repaintsSeen = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (nothingMoves(shown)) return true;
                if (step.moves && somethingIsAway(shown) && repaints.count() > repaintsSeen &&
                    (!sinceLast.isValid() || sinceLast.elapsed() >= kWatchedFrameMs)) {
                    sinceLast.start();
                    repaintsSeen = repaints.count();
                    moving.push_back(onScreen(shown));
                }
                return false;
            },
            kLoadedMachineMs))
            << "its motion never ended";
        watched.reset();
        QImage after;
        EXPECT_TRUE(showsWhatItDraws(shown, step, &why, &after))
            << why.toStdString() << " (pictures: " << shotPath(step.name, "screen").toStdString()
            << ")";
        if (step.moves) expectShownPartWay(step, shown, before, moving, after);
        const QStringList complaints = takePainterComplaints();
        EXPECT_TRUE(complaints.isEmpty())
            << complaints.size()
            << " painter complaints, first: " << complaints.value(0).toStdString();
    }
}

namespace {

// Pixels where the settled panel differs plainly from the background it
// fades in over: there a fade shows clearly how far it has come.
bool tellsTheFade(QRgb under, QRgb done) {
    return channelGap(under, done) >= 80;
}

// How far a fade from the plain `under` colour to `done` has come in `frame`
// over `area` (outside `skip`): the median over the pixels that tell it.
std::optional<double> fadeShown(const QImage& frame, QRgb under, const QImage& done,
                                const QRect& area, const QRect& skip) {
    std::vector<double> ts;
    const QRect r = area.intersected(frame.rect()).intersected(done.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            if (skip.contains(x, y) || !tellsTheFade(under, done.pixel(x, y))) continue;
            const QRgb f = frame.pixel(x, y);
            const QRgb d = done.pixel(x, y);
            const double dr = qRed(d) - qRed(under), dg = qGreen(d) - qGreen(under),
                         db = qBlue(d) - qBlue(under);
            const double fr = qRed(f) - qRed(under), fg = qGreen(f) - qGreen(under),
                         fb = qBlue(f) - qBlue(under);
            ts.push_back((fr * dr + fg * dg + fb * db) / (dr * dr + dg * dg + db * db));
        }
    if (ts.size() < 200) return std::nullopt;
    std::nth_element(ts.begin(), ts.begin() + ts.size() / 2, ts.end());
    return ts[ts.size() / 2];
}

// The share of the telling pixels of `area` that are not at `t` of the way
// from `under` to `done` in `frame`.
double shareOffTheFade(const QImage& frame, QRgb under, const QImage& done, const QRect& area,
                       double t) {
    qint64 telling = 0;
    qint64 off = 0;
    const QRect r = area.intersected(frame.rect()).intersected(done.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb d = done.pixel(x, y);
            if (!tellsTheFade(under, d)) continue;
            ++telling;
            const QRgb f = frame.pixel(x, y);
            const auto at = [&](int u, int e) { return int(std::lround(u + (e - u) * t)); };
            const QRgb expected = qRgb(at(qRed(under), qRed(d)), at(qGreen(under), qGreen(d)),
                                       at(qBlue(under), qBlue(d)));
            if (channelGap(f, expected) > 48) ++off;
        }
    return telling == 0 ? 0.0 : double(off) / double(telling);
}

}  // namespace

// The first frames of every switch to the Captions tab, as the X server shows
// them: the whole panel fades in over the editor's own background, its
// Signature Looks box with it. The box is never a window onto what lies
// behind the editor (the grid), nor empty while the rest of the panel is
// part-way in.
TEST(DesktopDrawing, TheCaptionsTabFadesInWholeOverTheEditor) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X desktop (the build's DesktopDrawing test starts one)";
    const auto& talk = vantorel::testing::analysedTalk();
    ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(talk.storePath(), dir.filePath(QStringLiteral("vantorel.db"))));
    core::DatabaseService::shared().open(dir.filePath(QStringLiteral("vantorel.db")));
    struct CloseStore {
        ~CloseStore() { core::DatabaseService::shared().close(); }
    } closeStore;
    ui::Theme::shared().apply(ui::AppearancePreference::light);
    const auto project = core::DatabaseService::shared().fetchProject(talk.project.id);
    ASSERT_TRUE(project);

    clips::ClipGridActions actions;
    actions.onStartNewProject = [] {};
    actions.onOpenProjects = [] {};
    app::wireClipEditor(actions);
    auto grid = std::make_unique<clips::ClipGridView>(*project, std::move(actions));
    grid->resize(grid->screen()->availableGeometry().size() * 0.95);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->viewModel().reloadClips();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->cards().isEmpty(); }, 20000));
    editor::ClipEditorWindow* editor =
        app::openClipEditor(*grid, grid->viewModel().clips().front());
    ASSERT_NE(editor, nullptr);
    auto* layer = grid->findChild<app::GridOverlay*>();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return layer && layer->shown() >= 1.0 && nothingMoves(grid.get()); }, 10000));
    QWidget* captions = editor->panel(editor::EditorTab::captions);
    ASSERT_NE(captions, nullptr);
    QWidget* looks = captions->findChild<QWidget*>(QStringLiteral("signatureLooks"));
    ASSERT_NE(looks, nullptr);

    // Pictures of a failing switch go beside the test, in the build tree.
    int partWay = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(::testing::Message() << "switch " << round + 1);
        QTest::mouseClick(editor->tabButton(editor::EditorTab::adjust), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return nothingMoves(grid.get()); }, 10000));
        vantorel::testing::processPendingEvents();
        // The side column as the X server shows it, from the click on, as
        // often as it can be read.
        QWidget* side = editor->panelScrollArea();
        const QRect column =
            QRect(side->mapTo(grid.get(), QPoint()), side->size()).intersected(grid->rect());
        const auto shown = [&] {
            return grid->screen()
                ->grabWindow(grid->winId(), column.x(), column.y(), column.width(), column.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        std::optional<WatchedMotions> watched(std::in_place);
        QTest::mouseClick(editor->tabButton(editor::EditorTab::captions), Qt::LeftButton);
        std::vector<QImage> frames;
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < 400 || !nothingMoves(grid.get())) {
            vantorel::testing::processPendingEvents();
            frames.push_back(shown());
            if (since.elapsed() > 30000) break;
        }
        watched.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return nothingMoves(grid.get()); }, 10000));
        vantorel::testing::processPendingEvents();
        const QImage done = shown();
        const QRect box = shownArea(looks, grid.get()).translated(-column.topLeft());
        const QRect panel = shownArea(captions, grid.get()).translated(-column.topLeft());
        ASSERT_FALSE(box.isEmpty()) << "the Signature Looks box is out of view";
        // The editor's background beside the box, where the panel draws nothing.
        const QPoint beside(box.left() - 4, box.center().y());
        ASSERT_TRUE(panel.contains(beside));
        const QRgb under = done.pixel(beside);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto t = fadeShown(frames[i], under, done, panel, box);
            if (!t || *t < 0.15 || *t > 0.97) continue;
            ++partWay;
            const double share = shareOffTheFade(frames[i], under, done, box, *t);
            if (share > 0.25) {
                const QString path = vantorel::testing::picturePath(
                    QStringLiteral("switch%1_frame%2.png").arg(round + 1).arg(i));
                frames[i].save(path);
                done.save(vantorel::testing::picturePath(
                    QStringLiteral("switch%1_done.png").arg(round + 1)));
                ADD_FAILURE() << "with the panel " << int(*t * 100) << " % in, " << int(share * 100)
                              << " % of the Signature Looks box was not (picture: "
                              << path.toStdString() << ")";
            }
        }
    }
    // The fade is stretched for watching: a switch drawn in no frame part-way
    // shows nothing of how it faded, and that fails too.
    EXPECT_GT(partWay, 0) << "no switch showed a frame part-way; too few to tell how it faded";
    qInfo() << "[Test]" << partWay << "frame(s) part-way in five switches";
}
