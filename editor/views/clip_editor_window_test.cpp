#include "editor/views/clip_editor_window.h"

#include "core/database_service.h"
#include "editor/clip_editor_test_support.h"
#include "editor/views/busy_indicator.h"
#include "editor/views/colour_tab.h"
#include "editor/views/editor_icons.h"
#include "editor/views/editor_time.h"
#include "editor/views/preview_stage.h"
#include "editor/views/reframe_tab.h"
#include "editor/views/shot_strip.h"
#include "editor/views/split_layout_controls.h"
#include "editor/views/trim_range_bar.h"
#include "editor/views/trim_tab.h"
#include "media/audio_service.h"
#include "players/dual_speaker_live_preview.h"
#include "players/reframe_video_preview.h"
#include "players/video_frame_hook.h"
#include "render/clip_render_service.h"
#include "render/reframe_render_plan.h"
#include "testing/event_loop.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"
#include "transcript/views/source_range_timeline.h"
#include "treatments/clip_audio_view_model.h"
#include "treatments/model/voice_over_paths.h"
#include "treatments/tone_microphone_test_support.h"
#include "treatments/views/slider_row.h"
#include "treatments/voice_over_service.h"
#include "ui/appearance.h"
#include "ui/compact_color_well.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/turning_indicator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vantorel::editor {
namespace {

// Where the timeline's track takes a press, and the middle of a handle's
// grab area (it stays inside the track at the ends).
constexpr int kTrackY =
    transcript::SourceRangeTimelineView::kRulerH + transcript::SourceRangeTimelineView::kTrackH / 2;
int handleX(const transcript::SourceRangeTimelineView& timeline, double time) {
    return qRound(std::clamp(timeline.xAt(time), 11.0, timeline.width() - 11.0));
}
double secondsPerPixel(const transcript::SourceRangeTimelineView& timeline) {
    const int mid = timeline.width() / 2;
    return (timeline.timeAt(mid + 100) - timeline.timeAt(mid)) / 100.0;
}

using testsupport::FakePlayer;

// The analysed talk's store with a second clip, for the copies to every other
// clip and the second editor, and editor windows opened on its clips.
struct WindowWorld : testsupport::EditorWorld {
    bool open() {
        if (!EditorWorld::open()) return false;
        core::Clip other = clips.front();
        other.id = QUuid::createUuid();
        other.title = QStringLiteral("Other Clip");
        store.saveClip(other);
        clips.push_back(other);
        return true;
    }

    std::unique_ptr<ClipEditorWindow> openEditor(size_t index = 0) {
        auto window =
            std::make_unique<ClipEditorWindow>(clips.at(index), project, servicesWithPlayer());
        window->resize(1180, 800);
        window->show();
        return window;
    }
};

#define OPEN_WORLD(world) \
    WindowWorld world;    \
    ASSERT_TRUE(world.open()) << vantorel::testing::analysedTalk().error.toStdString()

QString shot(QWidget* widget, const QString& name) {
    vantorel::testing::processPendingEvents();  // posted layout requests first
    const QString path = vantorel::testing::picturePath(QStringLiteral("edviews_%1.png").arg(name));
    widget->grab().save(path);
    return path;
}

// A button shows a turning indicator of `size` over its icon while busy,
// and none once the work is done.
void expectTurning(QAbstractButton* button, ui::TurningIndicator::Size size, bool busy) {
    SCOPED_TRACE(button->objectName().toStdString());
    ui::TurningIndicator* turning = busyIndicator(button);
    if (!busy) {
        EXPECT_TRUE(!turning || (!turning->isRunning() && turning->isHidden()));
        return;
    }
    ASSERT_NE(turning, nullptr);
    EXPECT_TRUE(turning->isRunning());
    EXPECT_TRUE(turning->isTurning());
    EXPECT_EQ(turning->width(), ui::TurningIndicator::sideFor(size));
    EXPECT_TRUE(button->rect().contains(turning->geometry()));
}

void pressReturn(QLineEdit* field, const QString& text) {
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

QAbstractButton* button(QMessageBox* box, const char* name) {
    return box->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

TEST(ClipEditorWindow, HeaderTabsAndPanelSwitch) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    EXPECT_EQ(window->activeTab(), EditorTab::captions);
    EXPECT_EQ(window->panelTitle()->text(), QStringLiteral("Captions"));
    EXPECT_EQ(window->scoreLabel()->text(),
              QStringLiteral("Score %1").arg(world.clips[0].viralityScore));
    EXPECT_EQ(window->titleField()->text(), world.clips[0].title);
    EXPECT_TRUE(window->saveStateLabel()->text().isEmpty());
    EXPECT_EQ(window->saveStateLabel()->height(), 16);
    QScrollBar* bar = window->panelScrollArea()->verticalScrollBar();
    // The editor opens at the panel's top without moving there.
    EXPECT_FALSE(ui::isMoving(bar, "scrollToTop"));
    EXPECT_FALSE(ui::isMoving(window->panel(EditorTab::captions), "panelFade"));
    shot(window.get(), QStringLiteral("captions"));

    // The save line's texts fade in, and out where the next one replaces them.
    const auto opacity = [](QWidget* widget) { return ui::motionPose(widget).opacity; };
    QTest::keyClicks(window->titleField(), QStringLiteral(" now"));
    EXPECT_EQ(window->model().title(), world.clips[0].title + QStringLiteral(" now"));
    EXPECT_EQ(window->saveStateLabel()->text(), QStringLiteral("Unsaved changes"));
    EXPECT_LT(opacity(window->saveStateLabel()), 1.0);
    ui::finishMotions(window.get());
    EXPECT_EQ(opacity(window->saveStateLabel()), 1.0);
    ASSERT_TRUE(window->model().saveNow());
    EXPECT_EQ(window->saveStateLabel()->text(), QStringLiteral("Saved"));
    EXPECT_TRUE(window->leavingSaveStateLabel()->isVisible());
    EXPECT_EQ(window->leavingSaveStateLabel()->text(), QStringLiteral("Unsaved changes"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opacity(window->leavingSaveStateLabel()) < 0.6; }));
    shot(window.get(), QStringLiteral("save_line_halfway"));
    ui::finishMotions(window.get());
    EXPECT_FALSE(window->leavingSaveStateLabel()->isVisible());
    EXPECT_EQ(opacity(window->saveStateLabel()), 1.0);

    // The Color tab reads "Color" and its panel fades in with the switch.
    window->tabButton(EditorTab::adjust)->click();
    EXPECT_EQ(window->panelTitle()->text(), QStringLiteral("Color"));
    ASSERT_NE(window->colourTab(), nullptr);
    EXPECT_LT(opacity(window->colourTab()), 1.0);
    // The rail's highlight moves over to it in the same time.
    const auto highlight = [&](EditorTab tab) {
        return window->tabButton(tab)->property("selection").toDouble();
    };
    EXPECT_TRUE(ui::isMoving(window->tabButton(EditorTab::adjust), "tabHighlight"));
    EXPECT_TRUE(ui::isMoving(window->tabButton(EditorTab::captions), "tabHighlight"));
    EXPECT_LT(highlight(EditorTab::adjust), 1.0);
    // Another tab chosen on the way: that one ends shown, whole.
    window->tabButton(EditorTab::trim)->click();
    window->tabButton(EditorTab::adjust)->click();
    ui::finishMotions(window.get());
    EXPECT_TRUE(window->colourTab()->isVisible());
    EXPECT_FALSE(window->trimTab()->isVisible());
    EXPECT_EQ(opacity(window->colourTab()), 1.0);
    for (EditorTab tab : kAllEditorTabs)
        EXPECT_EQ(highlight(tab), tab == EditorTab::adjust ? 1.0 : 0.0)
            << editorTabTitle(tab).toStdString();

    // Choosing the shown tab again eases the panel back to its top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    const qint64 token = window->panelScrollToken();
    window->tabButton(EditorTab::adjust)->click();
    EXPECT_TRUE(ui::isMoving(bar, "scrollToTop"));
    EXPECT_EQ(opacity(window->colourTab()), 1.0) << "the panel shown stays";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }));
    EXPECT_EQ(window->panelScrollToken(), token + 1);
    EXPECT_TRUE(window->colourTab()->isVisible());
    EXPECT_FALSE(window->panel(EditorTab::captions)->isVisible());
}

// The Trim tab brings the word-trim column in from the leading edge as it
// fades in, the working row making room with a spring, and takes it out the
// same way; a change on the way turns it round.
TEST(ClipEditorWindow, WordTrimColumnSpringsInAndOutFromTheLeadingEdge) {
    OPEN_WORLD(world);
    auto& extensions = ClipEditorExtensions::shared();
    const auto previous = extensions.makeWordTrimColumn;
    extensions.makeWordTrimColumn = [](ClipEditorViewModel&, QWidget* parent) -> QWidget* {
        auto* words =
            new QLabel(QStringLiteral("today i want to show you how a small garden"), parent);
        words->setWordWrap(true);
        words->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        return words;
    };
    auto window = world.openEditor();
    extensions.makeWordTrimColumn = previous;
    QWidget* column = window->wordTrimColumn();
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->isHidden());

    window->tabButton(EditorTab::trim)->click();
    EXPECT_TRUE(column->isVisible());
    ASSERT_TRUE(ui::isAwayFromRest(column));
    EXPECT_LT(ui::motionPose(column).opacity, 1.0);
    EXPECT_LT(ui::motionPose(column).offset.x(), 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return column->width() > 100; }));
    shot(window.get(), QStringLiteral("word_trim_halfway"));

    // Out again on the way in: it leaves and is hidden at the end.
    window->tabButton(EditorTab::captions)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return column->isHidden(); }));

    window->tabButton(EditorTab::trim)->click();
    ui::finishMotions(window.get());
    vantorel::testing::processPendingEvents();
    EXPECT_TRUE(column->isVisible());
    EXPECT_GE(column->width(), 200);
    EXPECT_LE(column->width(), 268);
    EXPECT_EQ(column->graphicsEffect(), nullptr);
    shot(window.get(), QStringLiteral("word_trim"));

    // Another tab than Trim: the column goes.
    window->tabButton(EditorTab::adjust)->click();
    ui::finishMotions(window.get());
    EXPECT_TRUE(column->isHidden());
}

TEST(ClipEditorWindow, TrimTabStepsUndoAndTypedTimes) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    window->tabButton(EditorTab::trim)->click();
    TrimTab* trim = window->trimTab();
    ASSERT_NE(trim, nullptr);
    ClipEditorViewModel& model = window->model();
    const double start = model.startTime();
    const double end = model.endTime();
    EXPECT_EQ(trim->inField()->text(), formatTime(start));
    shot(window.get(), QStringLiteral("trim"));

    // A preset centres the new length on the old range; Ctrl+Z undoes it.
    trim->presetButton(15)->click();
    EXPECT_NEAR(model.endTime() - model.startTime(), 15.0, 1e-6);
    EXPECT_NEAR((model.startTime() + model.endTime()) / 2, std::max((start + end) / 2, 7.5), 1e-6);
    EXPECT_EQ(trim->outField()->text(), formatTime(model.endTime()));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(model.startTime(), start, 1e-9);
    EXPECT_NEAR(model.endTime(), end, 1e-9);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(model.endTime() - model.startTime(), 15.0, 1e-6);

    // Nudges move by half a second and say which way; the reset shows the
    // suggestion's symbol.
    for (bool inPoint : {true, false}) {
        EXPECT_EQ(trim->nudgeButton(inPoint, false)->toolTip(), QStringLiteral("Nudge earlier"));
        EXPECT_EQ(trim->nudgeButton(inPoint, true)->toolTip(), QStringLiteral("Nudge later"));
    }
    // Each point's row is a capsule with a divider on each side of its time
    // field, which carries no help text.
    {
        ui::finishMotions(window.get());  // the panel fades in when its tab opens
        const QImage picture = window->grab().toImage();
        for (QLineEdit* field : {trim->inField(), trim->outField()}) {
            SCOPED_TRACE(field->objectName().toStdString());
            QWidget* row = field->parentWidget();
            EXPECT_TRUE(field->toolTip().isEmpty());
            auto dividers = row->findChildren<QFrame*>(QStringLiteral("pointDivider"));
            ASSERT_EQ(dividers.size(), 2);
            std::sort(dividers.begin(), dividers.end(),
                      [](QFrame* a, QFrame* b) { return a->x() < b->x(); });
            EXPECT_EQ(dividers[0]->geometry().right() + 1, field->geometry().left());
            EXPECT_EQ(dividers[1]->geometry().left(), field->geometry().right() + 1);
            const QPoint origin = row->mapTo(window.get(), QPoint(0, 0));
            const QColor card = picture.pixelColor(origin + QPoint(-4, 3));
            // Outside the round end the card shows; inside, the row's tint.
            EXPECT_EQ(picture.pixelColor(origin + QPoint(2, 3)), card);
            EXPECT_NE(picture.pixelColor(origin + QPoint(4, row->height() / 2)), card);
        }
    }
    EXPECT_EQ(trim->resetButton()->icon().pixmap(16).toImage(),
              icons::icon(QStringLiteral("sparkles"), ui::DS::textPrimary()).pixmap(16).toImage());
    const double before = model.startTime();
    trim->nudgeButton(true, true)->click();
    EXPECT_NEAR(model.startTime(), before + 0.5, 1e-9);

    // A fractional in point shown as whole seconds: Return on the untouched
    // text snaps the point to the second shown, as one undoable step.
    const double whole = std::floor(model.startTime());
    model.trim().setInPoint(whole + 0.4);
    ASSERT_EQ(trim->inField()->text(), formatTime(whole));
    const int stepsBeforeSnap = model.undoStack()->count();
    QTest::keyClick(trim->inField(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(model.startTime(), whole);
    EXPECT_EQ(model.undoStack()->count(), stepsBeforeSnap + 1);
    EXPECT_EQ(model.undoStack()->undoText(), QStringLiteral("Set In Point"));

    const struct {
        const char* typed;
        bool moves;
    } typed[] = {{"nan", false}, {"inf", false}, {"soon", false}, {"0:02", true}};
    for (const auto& c : typed) {
        const double was = model.startTime();
        pressReturn(trim->inField(), QString::fromLatin1(c.typed));
        if (c.moves)
            EXPECT_DOUBLE_EQ(model.startTime(), 2.0) << c.typed;
        else
            EXPECT_DOUBLE_EQ(model.startTime(), was) << c.typed;
        EXPECT_EQ(trim->inField()->text(), formatTime(model.startTime())) << c.typed;
    }
    // The out point reads the hour form it writes; the model keeps it inside the source.
    pressReturn(trim->outField(), QStringLiteral("1:00:00"));
    EXPECT_LE(model.endTime(), world.project.duration + 1e-9);
    EXPECT_GT(model.endTime(), 2.0);

    // Under the preview the Trim tab shows the source range: dragging the
    // out handle is one "Trim Range" step, a drag that ends where it began none.
    TrimRangeBar* range = window->previewStage()->trimRangeBar();
    ASSERT_TRUE(range->isVisible());
    EXPECT_FALSE(window->previewStage()->scrubBar()->isVisible());
    transcript::SourceRangeTimelineView* timeline = range->timeline();
    const double in = model.startTime();
    const double out = model.endTime();
    const int steps = model.undoStack()->count();
    model.playback().seek(in);  // the playhead lies on top of the handles: keep it off the out one
    const QPoint outHandle(handleX(*timeline, out), kTrackY);
    QTest::mousePress(timeline, Qt::LeftButton, {}, outHandle);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, outHandle);
    EXPECT_EQ(model.undoStack()->count(), steps);
    const QPoint target(qRound(timeline->xAt(in + 4.0)), outHandle.y());
    // The handle moves as far as the pointer does, on the scale shown when
    // the drag begins.
    const double perPixel = secondsPerPixel(*timeline);
    QTest::mousePress(timeline, Qt::LeftButton, {}, outHandle);
    QTest::mouseMove(timeline, target);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, target);
    EXPECT_NEAR(model.endTime(), out + (target.x() - outHandle.x()) * perPixel, 1e-6);
    EXPECT_EQ(model.undoStack()->count(), steps + 1);
    EXPECT_EQ(model.undoStack()->undoText(), QStringLiteral("Trim Range"));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(model.endTime(), out);
    shot(window.get(), QStringLiteral("trim_range"));

    // A custom length must be a plain positive number; else the popover stays.
    trim->customButton()->click();
    ASSERT_TRUE(trim->customDurationPopover()->isVisible());
    shot(trim->customDurationPopover(), QStringLiteral("custom_duration"));
    const double length = model.endTime() - model.startTime();
    for (const char* typed : {"0", "-5", "abc", "22,5", "1,000", " 22.5", "nan"}) {
        pressReturn(trim->customDurationField(), QString::fromLatin1(typed));
        EXPECT_TRUE(trim->customDurationPopover()->isVisible()) << typed;
        EXPECT_DOUBLE_EQ(model.endTime() - model.startTime(), length) << typed;
    }
    pressReturn(trim->customDurationField(), QStringLiteral("12.5"));
    EXPECT_FALSE(trim->customDurationPopover()->isVisible());
    EXPECT_NEAR(model.endTime() - model.startTime(), 12.5, 1e-6);
    EXPECT_TRUE(trim->customDurationField()->text().isEmpty());

    trim->resetButton()->click();
    EXPECT_NEAR(model.startTime(), start, 1e-9);
    EXPECT_NEAR(model.endTime(), end, 1e-9);
}

// The height of the waveform bar drawn over pixel column `x` of the
// timeline: the pixels of its track that differ from the track's top.
int barHeightAt(const QImage& drawn, int x) {
    using View = transcript::SourceRangeTimelineView;
    const QRgb track = drawn.pixel(x, View::kRulerH + 3);
    int height = 0;
    for (int y = View::kRulerH + 3; y < View::kRulerH + View::kTrackH - 3; ++y) {
        const QRgb p = drawn.pixel(x, y);
        if (std::max({std::abs(qRed(p) - qRed(track)), std::abs(qGreen(p) - qGreen(track)),
                      std::abs(qBlue(p) - qBlue(track))}) >= 16)
            ++height;
    }
    return height;
}

// The Trim tab draws the source's sound at its own times on the ruler: where
// a sound stops before the picture or starts late, the bars there are the
// flat marks of silence; a sound as long as its picture is drawn all along
// the loaded stretch.
TEST(ClipEditorWindow, TrimRangeBarDrawsTheSoundAtItsOwnTimes) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QString source;
        double clipStart, clipEnd;
        double soundFrom, soundTo;
        bool silenceShown;  // whether the shown stretch holds silence
    } cases[] = {
        {"40 s of sound under 60 s of picture",
         vantorel::testing::makeVideoWithShortSound(dir.filePath("early.mp4"), 60.0, 40.0), 30, 50,
         0, 40, true},
        {"sound from 10 to 40 s of 60",
         vantorel::testing::makeVideoWithShortSound(dir.filePath("late.mkv"), 60.0, 30.0, 10.0), 5,
         25, 10, 40, true},
        {"sound all along",
         vantorel::testing::makeVideo(dir.filePath("whole.mp4"), {.seconds = 6.0}), 1, 3, 0, 6,
         false},
    };
    using View = transcript::SourceRangeTimelineView;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::VideoWorld world;
        ASSERT_TRUE(world.open(c.source, c.clipStart, c.clipEnd));
        ClipEditorWindow window(world.clip, world.project,
                                world.services(std::make_shared<FakePlayer>()));
        window.resize(1100, 800);
        window.show();
        window.tabButton(EditorTab::trim)->click();
        EditorPlaybackModel& playback = window.model().playback();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !playback.waveformPeaks().empty(); }, 30000));
        View* timeline = window.previewStage()->trimRangeBar()->timeline();
        ASSERT_TRUE(timeline->isVisible());
        vantorel::testing::processPendingEvents();
        const QImage drawn = timeline->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shot(timeline, QStringLiteral("trim_waveform_%1").arg(&c - cases));

        // The bars as the timeline lays them out, each read against the ruler
        // under it; those near an edge of the sound or of the loaded stretch,
        // or under a handle or the playhead, are not judged.
        const double loadedFrom = playback.waveformStart();
        const double loadedTo = playback.waveformEnd();
        const double W = timeline->width();
        const double barW = std::max((W - 48.0) / transcript::TimelineMath::kWaveformBars, 1.5);
        const std::vector<double> covered = {timeline->xAt(window.model().startTime()),
                                             timeline->xAt(window.model().endTime()),
                                             timeline->playheadX()};
        int sounding = 0;
        int silent = 0;
        QStringList wrong;
        for (int i = 0; i < transcript::TimelineMath::kWaveformBars; ++i) {
            const double left = 10.0 + (W - 20.0) * i / transcript::TimelineMath::kWaveformBars;
            const double centre = left + barW / 2.0;
            if (std::any_of(covered.begin(), covered.end(),
                            [&](double x) { return std::abs(x - centre) < barW / 2.0 + 8.0; }))
                continue;
            const double from = timeline->timeAt(left);
            const double to = timeline->timeAt(left + barW);
            const auto inside = [&](double a, double b) {
                return from >= a + 0.7 && to <= b - 0.7;
            };
            const auto outside = [&](double a, double b) {
                return to <= a - 0.7 || from >= b + 0.7;
            };
            const int height = barHeightAt(drawn, qRound(centre));
            if (inside(std::max(c.soundFrom, loadedFrom), std::min(c.soundTo, loadedTo))) {
                ++sounding;
                if (height < 6) wrong << QStringLiteral("flat at %1 s").arg(from, 0, 'f', 1);
            } else if (outside(c.soundFrom, c.soundTo) || outside(loadedFrom, loadedTo)) {
                ++silent;
                if (height > 4)
                    wrong << QStringLiteral("a bar %1 px high at %2 s")
                                 .arg(height)
                                 .arg(from, 0, 'f', 1);
            }
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
        EXPECT_GT(sounding, 3) << "bars of sound judged";
        if (c.silenceShown) {
            EXPECT_GT(silent, 3) << "bars of silence judged";
        }
    }
}

// Dragging on the source range timeline moves the clip's range live, its
// endpoints joined at least a second apart; each release is one "Trim Range"
// step. The talk's own sound is drawn under the range.
TEST(ClipEditorWindow, TrimRangeBarDragsLiveOverTheSourceSound) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    window->tabButton(EditorTab::trim)->click();
    ClipEditorViewModel& model = window->model();
    TrimRangeBar* range = window->previewStage()->trimRangeBar();
    ASSERT_TRUE(range->isVisible());
    transcript::SourceRangeTimelineView* timeline = range->timeline();
    const QVector<float> levels = media::extractWaveformSamples(world.project.sourceVideoURL, 800);
    ASSERT_FALSE(levels.isEmpty());
    range->setWaveform(std::vector<float>(levels.begin(), levels.end()), 0.0,
                       world.project.duration);
    const auto& whole = range->waveformLevels();
    ASSERT_FALSE(whole.empty());
    EXPECT_FLOAT_EQ(*std::max_element(whole.begin(), whole.end()), 1.0f);

    // The in handle follows the pointer while it is held; the release makes one step.
    const double in = model.startTime();
    const double out = model.endTime();
    model.playback().seek(out);  // the playhead lies on top: keep it off the in handle
    const int steps = model.undoStack()->count();
    const QPoint inHandle(handleX(*timeline, in), kTrackY);
    const QPoint earlier(inHandle.x() - 40, kTrackY);
    const double moved = (earlier.x() - inHandle.x()) * secondsPerPixel(*timeline);
    QTest::mousePress(timeline, Qt::LeftButton, {}, inHandle);
    QTest::mouseMove(timeline, earlier);
    EXPECT_NEAR(model.startTime(), std::max(in + moved, 0.0), 1e-6);
    EXPECT_EQ(model.undoStack()->count(), steps);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, earlier);
    EXPECT_EQ(model.undoStack()->count(), steps + 1);
    EXPECT_DOUBLE_EQ(model.endTime(), out);
    shot(window.get(), QStringLiteral("trim_waveform"));

    // Sliding the band keeps the length; undo walks back one slide at a time.
    const double slidIn = model.startTime();
    model.playback().seek(0.0);
    const QPoint body(qRound((timeline->xAt(slidIn) + timeline->xAt(out)) / 2), kTrackY);
    QTest::mousePress(timeline, Qt::LeftButton, {}, body);
    QTest::mouseMove(timeline, body + QPoint(10, 0));  // the slide starts here, without a jump
    QTest::mouseMove(timeline, body + QPoint(40, 0));
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, body + QPoint(40, 0));
    EXPECT_NEAR(model.endTime() - model.startTime(), out - slidIn, 1e-6);
    EXPECT_GT(model.startTime(), slidIn);
    EXPECT_EQ(model.undoStack()->count(), steps + 2);
    model.undoStack()->undo();
    EXPECT_DOUBLE_EQ(model.startTime(), slidIn);
    model.undoStack()->undo();
    EXPECT_DOUBLE_EQ(model.startTime(), in);

    // The endpoints are joined: the in handle stops a second before the out.
    model.playback().seek(0.0);
    const QPoint again(handleX(*timeline, in), kTrackY);
    QTest::mousePress(timeline, Qt::LeftButton, {}, again);
    QTest::mouseMove(timeline, QPoint(timeline->width() - 2, kTrackY));
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(timeline->width() - 2, kTrackY));
    EXPECT_NEAR(model.startTime(), model.endTime() - 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(model.endTime(), out);
    model.undoStack()->undo();
    EXPECT_DOUBLE_EQ(model.startTime(), in);

    // A short clip is shown with 8 s either side; a longer one with the whole source.
    const struct {
        const char* name;
        double duration;
        double start;
        double end;
        double shownFrom;
        double shownTo;
    } sources[] = {{"timeline_3s", 3, 0.5, 2.5, 0, 3},
                   {"timeline_2h", 7200, 0, 600, 0, 7200},
                   {"timeline_2h_short", 7200, 3600, 3610, 3592, 3618}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        core::Project project = world.project;
        project.duration = source.duration;
        core::Clip clip = world.clips[0];
        clip.startTime = source.start;
        clip.endTime = source.end;
        ClipEditorViewModel other(clip, project, world.servicesWithPlayer());
        TrimRangeBar bar(other);
        bar.resize(380, bar.sizeHint().height());
        const auto [from, to] = bar.timeline()->window();
        EXPECT_NEAR(from, source.shownFrom, 1e-9);
        EXPECT_NEAR(to, source.shownTo, 1e-9);
        bar.setWaveform(std::vector<float>(levels.begin(), levels.end()), 0.0, source.duration);
        shot(&bar, QString::fromLatin1(source.name));
    }
}

TEST(ClipEditorWindow, ColourTabEditsResetsAndAppliesToAll) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    window->tabButton(EditorTab::adjust)->click();
    ColourTab* colour = window->colourTab();
    ASSERT_NE(colour, nullptr);
    ClipEditorViewModel& model = window->model();

    pressReturn(colour->row(QStringLiteral("Exposure"))->field(), QStringLiteral("25"));
    pressReturn(colour->row(QStringLiteral("Mix"))->field(), QStringLiteral("60 %"));
    EXPECT_DOUBLE_EQ(model.colorAdjustments().exposure, 25.0);
    EXPECT_DOUBLE_EQ(model.colorAdjustments().mix, 0.6);
    EXPECT_TRUE(model.hasUnsavedChanges());
    shot(window.get(), QStringLiteral("colour"));
    // The rows' titles are in the body font.
    for (const char* title : {"Exposure", "Highlights Warmth", "Mix"}) {
        const QLabel* label = colour->row(QString::fromLatin1(title))->titleLabel();
        EXPECT_EQ(label->font().pixelSize(), ui::DS::fontBody().pixelSize()) << title;
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                               Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->width()) << title << " is cut off";
        EXPECT_LE(needed.height(), label->height()) << title << " is cut off";
    }

    // Cancel writes nothing to the other clips.
    const QUuid other = world.clips[1].id;
    const auto otherBefore = world.stored(other).colorAdjustmentsJSON;
    colour->applyToAllButton()->click();
    ASSERT_NE(colour->applyToAllAlert(), nullptr);
    shot(colour->applyToAllAlert(), QStringLiteral("colour_alert"));
    button(colour->applyToAllAlert(), "cancel")->click();
    EXPECT_EQ(world.stored(other).colorAdjustmentsJSON, otherBefore);
    EXPECT_EQ(colour->applyToAllButton()->text(), QStringLiteral("Apply to All"));

    colour->setAppliedBadgeMs(30);
    colour->applyToAllButton()->click();
    button(colour->applyToAllAlert(), "apply")->click();
    EXPECT_EQ(colour->applyToAllButton()->text(), QStringLiteral("Applied to All"));
    ClipEditorViewModel reopened(world.stored(other), world.project, world.servicesWithPlayer());
    EXPECT_EQ(reopened.colorAdjustments(), model.colorAdjustments());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !colour->showsAppliedState(); }));
    EXPECT_EQ(colour->applyToAllButton()->text(), QStringLiteral("Apply to All"));

    // While the grade runs its buttons and Reset wait; the sliders do not.
    colour->gradeButton()->click();
    EXPECT_TRUE(model.colour().isAutoGrading());
    EXPECT_EQ(colour->gradeButton()->text(), QStringLiteral("Analyzing…"));
    expectTurning(colour->gradeButton(), ui::TurningIndicator::Size::small, true);
    for (bool light : {true, false})
        expectTurning(colour->scopedGradeButton(light), ui::TurningIndicator::Size::mini, true);
    shot(colour, QStringLiteral("colour_grading"));
    EXPECT_FALSE(colour->resetButton()->isEnabled());
    EXPECT_FALSE(colour->scopedGradeButton(true)->isEnabled());
    EXPECT_TRUE(colour->row(QStringLiteral("Contrast"))->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.colour().isAutoGrading(); }, 30000));
    EXPECT_EQ(colour->gradeButton()->text(), QStringLiteral("AI Grade"));
    expectTurning(colour->gradeButton(), ui::TurningIndicator::Size::small, false);
    for (bool light : {true, false})
        expectTurning(colour->scopedGradeButton(light), ui::TurningIndicator::Size::mini, false);
    EXPECT_TRUE(colour->resetButton()->isEnabled());
    EXPECT_EQ(colour->gradeErrorLabel()->isVisibleTo(colour),
              model.colour().autoGradeError().has_value());

    colour->resetButton()->click();
    EXPECT_TRUE(model.colorAdjustments().isDefault());
    EXPECT_EQ(colour->row(QStringLiteral("Mix"))->field()->text(),
              treatments::SliderRow::formatValue(1.0, true));
    EXPECT_FALSE(colour->row(QStringLiteral("Exposure"))->resetButton()->isEnabled());
}

// A copy to every other clip that cannot write one of them says so with the
// count, on the colour tab (which then does not show "Applied to All") and on
// the reframe tab; the next copy that writes them all clears it.
TEST(ClipEditorWindow, ApplyToAllThatMissesAClipSaysHowMany) {
    OPEN_WORLD(world);
    core::Clip locked = world.clips.back();
    locked.id = QUuid::createUuid();
    locked.title = QStringLiteral("Locked Clip");
    world.store.saveClip(locked);
    const auto lock = [&](bool on) {
        world.store.write([on](core::SqlConnection& c) {
            c.executeScript(
                on ? QStringLiteral(
                         "CREATE TRIGGER refuseLockedClip BEFORE UPDATE ON clip "
                         "WHEN OLD.title = 'Locked Clip' BEGIN SELECT RAISE(ABORT, 'refused'); "
                         "END;")
                   : QStringLiteral("DROP TRIGGER refuseLockedClip;"));
        });
    };
    auto window = world.openEditor();
    const int others = int(world.clips.size());  // the second clip and the locked one
    // The colour is written clip by clip; the framing in one write, which
    // one refused clip undoes for all.
    const QString missedOne =
        QStringLiteral("Applied to %1 of %2 other clips; 1 could not be written.")
            .arg(others - 1)
            .arg(others);
    const QString missedAll =
        QStringLiteral("Applied to 0 of %1 other clips; %1 could not be written.").arg(others);

    struct Case {
        EditorTab tab;
        std::function<QPushButton*()> apply;
        std::function<QMessageBox*()> alert;
        std::function<QLabel*()> shortfall;
        QString missed;
    };
    const std::vector<Case> cases = {
        {EditorTab::adjust, [&] { return window->colourTab()->applyToAllButton(); },
         [&] { return window->colourTab()->applyToAllAlert(); },
         [&] { return window->colourTab()->applyToAllShortfallLabel(); }, missedOne},
        {EditorTab::reframe, [&] { return window->reframeTab()->applyToAllButton(); },
         [&] { return window->reframeTab()->applyToAllAlert(); },
         [&] { return window->reframeTab()->applyToAllShortfallLabel(); }, missedAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tab));
        window->tabButton(c.tab)->click();
        lock(true);
        c.apply()->click();
        ASSERT_NE(c.alert(), nullptr);
        // Every other clip is overwritten, which cannot be undone: Return cancels.
        EXPECT_EQ(c.alert()->defaultButton(), button(c.alert(), "cancel"));
        EXPECT_EQ(c.alert()->escapeButton(), button(c.alert(), "cancel"));
        button(c.alert(), "apply")->click();
        EXPECT_TRUE(c.shortfall()->isVisibleTo(window.get()));
        EXPECT_EQ(c.shortfall()->text(), c.missed);
        if (c.tab == EditorTab::adjust) {
            EXPECT_FALSE(window->colourTab()->showsAppliedState());
            EXPECT_EQ(c.apply()->text(), QStringLiteral("Apply to All"));
            shot(window.get(), QStringLiteral("colour_apply_shortfall"));
        } else {
            shot(window.get(), QStringLiteral("reframe_apply_shortfall"));
        }

        lock(false);
        c.apply()->click();
        button(c.alert(), "apply")->click();
        EXPECT_FALSE(c.shortfall()->isVisibleTo(window.get()));
        if (c.tab == EditorTab::adjust) {
            EXPECT_TRUE(window->colourTab()->showsAppliedState());
        }
    }
}

TEST(ClipEditorWindow, ReframeTabPresetsZoomLayoutAndApplyToAll) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    window->tabButton(EditorTab::reframe)->click();
    ReframeTab* reframe = window->reframeTab();
    ASSERT_NE(reframe, nullptr);
    ClipEditorViewModel& model = window->model();
    auto key = [&] {
        return aspectRatioKey(model.framing().cropRect(), model.sourceVideoAspectRatio());
    };

    reframe->presetButton(QStringLiteral("9:16"))->click();
    EXPECT_EQ(key(), QStringLiteral("9/16"));
    EXPECT_TRUE(reframe->presetButton(QStringLiteral("9:16"))->isChecked());
    EXPECT_TRUE(reframe->cropWindowSection()->isVisible());
    shot(window.get(), QStringLiteral("reframe"));
    // The tab's items stand 24 apart; the crop window shows the window's
    // background whole.
    EXPECT_EQ(reframe->layout()->spacing(), 24);
    {
        CropEditorCanvas* canvas = reframe->canvas();
        const core::CropRect& crop = model.framing().cropRect();
        const QPointF corner(canvas->width() * crop.x, canvas->height() * crop.y);
        const QImage picture = canvas->grab().toImage();
        const QPoint inside = corner.toPoint() + QPoint(8, 20);
        EXPECT_EQ(picture.pixelColor(inside), ui::DS::windowBackground());
        canvas->grab().save(
            vantorel::testing::picturePath(QStringLiteral("edviews_crop_canvas.png")));
    }

    // Dragging the crop window (below its focal point) to the far corner keeps
    // it inside the frame; a move under 10 points does nothing.
    CropEditorCanvas* canvas = reframe->canvas();
    const double width = model.framing().cropRect().width;
    const QPoint grab(qRound(canvas->width() * (model.framing().cropRect().x + width / 2)),
                      canvas->height() / 2 + 30);
    QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
    QTest::mouseMove(canvas, grab + QPoint(6, 0));
    EXPECT_NEAR(model.framing().cropRect().x, (1.0 - width) / 2, 1e-3);
    const QPoint corner(canvas->width() - 1, canvas->height() - 1);
    QTest::mouseMove(canvas, corner);
    EXPECT_TRUE(model.framing().isUserEditingCrop()) << "the drag is stored at its end";
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner);
    EXPECT_FALSE(model.framing().isUserEditingCrop());
    EXPECT_NEAR(model.framing().cropRect().x, 1.0 - width, 1e-3);
    EXPECT_NEAR(model.framing().cropRect().width, width, 1e-9);
    EXPECT_NEAR(canvas->focus().x(), 1.0 - width / 2, 1e-3);
    EXPECT_EQ(key(), QStringLiteral("9/16"));

    // The focal point dragged past the left edge stops there and the 9:16
    // window is fitted around it again.
    const QPoint focus(qRound(canvas->width() * canvas->focus().x()),
                       qRound(canvas->height() * canvas->focus().y()));
    QTest::mousePress(canvas, Qt::LeftButton, {}, focus);
    QTest::mouseMove(canvas, QPoint(-40, focus.y()));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(-40, focus.y()));
    EXPECT_DOUBLE_EQ(canvas->focus().x(), 0.0);
    EXPECT_NEAR(model.framing().cropRect().x, 0.0, 1e-9);
    EXPECT_EQ(key(), QStringLiteral("9/16"));

    // Custom changes nothing.
    const core::CropRect before = model.framing().cropRect();
    reframe->presetButton(QStringLiteral("Custom"))->click();
    EXPECT_EQ(model.framing().cropRect().x, before.x);
    EXPECT_EQ(model.framing().cropRect().width, before.width);

    // 16:9 is the whole frame, and a zoom after it keeps that shape.
    reframe->presetButton(QStringLiteral("16:9"))->click();
    EXPECT_EQ(key(), QStringLiteral("16/9"));
    EXPECT_FALSE(reframe->cropWindowSection()->isVisible());
    reframe->zoomButton(QStringLiteral("1.2x"))->click();
    EXPECT_NEAR(model.framing().zoomLevel(), 1.2, 1e-9);
    EXPECT_NEAR(model.framing().cropRect().width / model.framing().cropRect().height, 1.0, 1e-6);
    EXPECT_LT(model.framing().cropRect().width, 0.99);
    EXPECT_TRUE(reframe->zoomButton(QStringLiteral("1.2x"))->isChecked());

    // Apply to All Clips copies the shape, crop and zoom.
    reframe->applyToAllButton()->click();
    ASSERT_NE(reframe->applyToAllAlert(), nullptr);
    EXPECT_TRUE(reframe->applyToAllAlert()->text().contains(
        QStringLiteral("aspect ratio, crop window, and zoom level")));
    button(reframe->applyToAllAlert(), "apply")->click();
    const auto copied =
        core::ClipReframeData::fromJSON(world.stored(world.clips[1].id).cropRectJSON);
    EXPECT_NEAR(copied.primaryCrop.width, model.framing().cropRect().width, 1e-6);
    EXPECT_NEAR(copied.primaryCrop.x, model.framing().cropRect().x, 1e-6);
    EXPECT_FALSE(copied.sceneAwareEnabled);

    // Auto-Reframe holds the export until it ends.
    reframe->autoReframeButton()->click();
    EXPECT_TRUE(model.framing().isReframing());
    EXPECT_FALSE(reframe->autoReframeButton()->isEnabled());
    EXPECT_EQ(reframe->autoReframeButton()->text(), QStringLiteral("Analyzing…"));
    expectTurning(reframe->autoReframeButton(), ui::TurningIndicator::Size::small, true);
    shot(reframe->autoReframeButton(), QStringLiteral("auto_reframe_running"));
    EXPECT_FALSE(window->exportButton()->isEnabled());
    EXPECT_EQ(window->exportButton()->toolTip(), QStringLiteral("Wait for Auto-Reframe to finish"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.framing().isReframing(); }, 30000));
    EXPECT_TRUE(window->exportButton()->isEnabled());
    EXPECT_EQ(reframe->autoReframeButton()->text(), QStringLiteral("Auto-Reframe with AI"));
    expectTurning(reframe->autoReframeButton(), ui::TurningIndicator::Size::small, false);

    // Side by side shows the speaker controls and its own description.
    reframe->layoutButton(core::ReframeLayoutMode::sideBySide)->click();
    EXPECT_EQ(model.framing().reframeLayoutMode(), core::ReframeLayoutMode::sideBySide);
    EXPECT_TRUE(reframe->speakerControls()->isVisible());
    EXPECT_FALSE(reframe->sceneFramingSection()->isVisible());
    EXPECT_TRUE(reframe->layoutDescription()->text().startsWith(QStringLiteral("Speaker A left")));
    reframe->speakerZoomSlider()->setValue(25);
    EXPECT_NEAR(model.framing().speakerZoom(SpeakerLayer::a), 2.5, 1e-9);
    window->previewStage()->zoomSpeakerPanel(true, 3.0);
    EXPECT_NEAR(model.framing().speakerZoom(SpeakerLayer::a), 5.0, 1e-9);  // clamped by the model
    shot(window.get(), QStringLiteral("reframe_split"));
}

// Per-shot framing over the talk's real shots, then the two-speaker controls.
TEST(ClipEditorWindow, ReframeShotsAndTwoSpeakerControls) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    window->tabButton(EditorTab::reframe)->click();
    ReframeTab* reframe = window->reframeTab();
    ClipEditorViewModel& model = window->model();

    reframe->perShotToggle()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.framing().isReframing(); }, 30000));
    ASSERT_TRUE(model.framing().isSceneAwareFraming());
    const auto& shots = model.framing().timelineSegments();
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(reframe->shotCountLabel()->text(), shotCountText(int(shots.size())));
    EXPECT_TRUE(reframe->shotStrip()->isVisible());
    EXPECT_EQ(reframe->shotStrip()->geometryNow().bars.size(), shots.size());

    // Locking the shot under the playhead changes its bar, not its crop.
    const auto first = shots.front();
    model.playback().seek((first.startTime + first.endTime) / 2);
    ASSERT_TRUE(reframe->lockShotButton()->isEnabled());
    EXPECT_EQ(reframe->lockShotButton()->text(), QStringLiteral("Lock Shot"));
    reframe->lockShotButton()->click();
    EXPECT_TRUE(model.framing().timelineSegments().front().isLocked);
    EXPECT_EQ(model.framing().timelineSegments().front().crop, first.crop);
    EXPECT_TRUE(reframe->shotStrip()->geometryNow().bars.front().locked);
    EXPECT_EQ(reframe->lockShotButton()->text(), QStringLiteral("Unlock Shot"));
    EXPECT_TRUE(reframe->shotCaptionLabel()->text().endsWith(QStringLiteral(" · Locked")));
    shot(reframe, QStringLiteral("reframe_shots"));
    reframe->lockShotButton()->click();
    EXPECT_FALSE(model.framing().timelineSegments().front().isLocked);

    // Two speakers: default colours, a colour chosen in the well is stored
    // opaque in upper case, and swapping twice restores both speakers.
    reframe->layoutButton(core::ReframeLayoutMode::sideBySide)->click();
    SplitLayoutControls* split = reframe->splitControls();
    ASSERT_TRUE(split->isVisible());
    EXPECT_LE(reframe->minimumSizeHint().width(), window->panelScrollArea()->viewport()->width());
    EXPECT_FALSE(reframe->shotStrip()->isVisible());
    EXPECT_EQ(split->colorWell(SpeakerLayer::a)->hex(), QStringLiteral("#00D9FF"));
    EXPECT_EQ(split->colorWell(SpeakerLayer::b)->hex(), QStringLiteral("#FF738C"));
    split->colorWell(SpeakerLayer::b)->setHex(QStringLiteral("#12ab34"));
    EXPECT_EQ(model.framing().speakerColorHex(SpeakerLayer::b), QStringLiteral("#12AB34"));
    EXPECT_TRUE(split->speakerLabel(SpeakerLayer::b)->styleSheet().contains("#12AB34"));
    EXPECT_EQ(split->swapButton()->toolTip(),
              QStringLiteral("Flip who appears on the left vs right"));
    const core::CropRect cropA = model.framing().speakerCropRect(SpeakerLayer::a);
    const core::CropRect cropB = model.framing().speakerCropRect(SpeakerLayer::b);
    split->swapButton()->click();
    EXPECT_EQ(model.framing().speakerColorHex(SpeakerLayer::a), QStringLiteral("#12AB34"));
    EXPECT_EQ(split->colorWell(SpeakerLayer::a)->hex(), QStringLiteral("#12AB34"));
    split->swapButton()->click();
    EXPECT_EQ(model.framing().speakerCropRect(SpeakerLayer::a), cropA);
    EXPECT_EQ(model.framing().speakerCropRect(SpeakerLayer::b), cropB);
    EXPECT_EQ(model.framing().speakerColorHex(SpeakerLayer::b), QStringLiteral("#12AB34"));

    // Choosing speaker B retargets the tools without marking the clip.
    ASSERT_TRUE(model.saveNow());
    split->speakerButton(SpeakerLayer::b)->click();
    EXPECT_EQ(model.framing().selectedSpeakerLayer(), SpeakerLayer::b);
    EXPECT_FALSE(model.hasUnsavedChanges());
    EXPECT_EQ(split->zoomTitle()->text(), QStringLiteral("Zoom Speaker B"));
    split->zoomSlider()->setValue(25);
    EXPECT_NEAR(model.framing().speakerZoom(SpeakerLayer::b), 2.5, 1e-9);
    EXPECT_EQ(split->zoomReadout()->text(), QStringLiteral("2.5×"));
    EXPECT_EQ(split->hint()->text(), QStringLiteral("Drag or nudge to reframe Speaker B."));
    EXPECT_EQ(model.framing().speakerCropRect(SpeakerLayer::a), cropA);
    // Touching panel A on the preview hands the tools back to speaker A.
    window->previewStage()->dualPreview()->onSelect(true);
    EXPECT_TRUE(split->speakerButton(SpeakerLayer::a)->isChecked());
    EXPECT_EQ(split->zoomTitle()->text(), QStringLiteral("Zoom Speaker A"));
    split->speakerButton(SpeakerLayer::b)->click();

    // Nudges stop at the frame's edge; a drag puts the crop's centre under the
    // pointer and never outside the frame.
    for (int i = 0; i < 60; ++i) split->nudgeButton(1)->click();
    EXPECT_DOUBLE_EQ(model.framing().speakerCropRect(SpeakerLayer::b).x, 0.0);
    SpeakerCropCanvas* canvas = split->canvas();
    const core::CropRect b = model.framing().speakerCropRect(SpeakerLayer::b);
    const QPoint centre(qRound(canvas->width() * (b.x + b.width / 2)),
                        qRound(canvas->height() * (b.y + b.height / 2)));
    ASSERT_TRUE(model.saveNow());
    QTest::mousePress(canvas, Qt::LeftButton, {}, centre);
    QTest::mouseMove(canvas, centre + QPoint(5, 0));
    EXPECT_EQ(model.framing().speakerCropRect(SpeakerLayer::b), b);
    const QPoint corner(canvas->width(), canvas->height());
    QTest::mouseMove(canvas, corner);
    EXPECT_FALSE(model.hasUnsavedChanges()) << "a drag is one edit, made when it ends";
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner);
    EXPECT_NEAR(model.framing().speakerCropRect(SpeakerLayer::b).x, 1.0 - b.width, 1e-9);
    EXPECT_NEAR(model.framing().speakerCropRect(SpeakerLayer::b).y, 1.0 - b.height, 1e-9);
    EXPECT_TRUE(model.hasUnsavedChanges());

    // The same for a pan on the preview: every step moves the crop, the end
    // of the pan marks the edit.
    ASSERT_TRUE(model.saveNow());
    auto* dual = window->previewStage()->dualPreview();
    const core::CropRect beforePan = model.framing().speakerCropRect(SpeakerLayer::b);
    dual->onPan(false, -0.05, 0.0);
    EXPECT_NEAR(model.framing().speakerCropRect(SpeakerLayer::b).x, beforePan.x - 0.05, 1e-9);
    EXPECT_FALSE(model.hasUnsavedChanges());
    dual->onPanEnded(false);
    EXPECT_TRUE(model.hasUnsavedChanges());
    shot(reframe, QStringLiteral("reframe_speakers"));

    reframe->layoutButton(core::ReframeLayoutMode::stackedInterview)->click();
    EXPECT_EQ(split->swapButton()->toolTip(), QStringLiteral("Flip who appears on top vs bottom"));
    split->redetectButton()->click();
    EXPECT_FALSE(split->redetectButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.framing().isReframing(); }, 30000));
    EXPECT_TRUE(split->redetectButton()->isEnabled());
    shot(window.get(), QStringLiteral("reframe_stacked"));
}

// Every tab at the usual and the smallest window size, light and dark: the
// panel never needs a sideways scroll and the preview keeps its room.
TEST(ClipEditorWindow, EveryTabFitsAtBothSizesAndThemes) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    const struct {
        const char* name;
        ui::AppearancePreference appearance;
    } themes[] = {{"light", ui::AppearancePreference::light},
                  {"dark", ui::AppearancePreference::dark}};
    // Down to what a maximised window has on a 1024×640 screen.
    const QSize sizes[] = {{1280, 800}, {1100, 760}, {1010, 600}};
    for (const auto& theme : themes) {
        ui::Theme::shared().apply(theme.appearance);
        for (const QSize& size : sizes) {
            window->resize(size);
            for (EditorTab tab : kAllEditorTabs) {
                SCOPED_TRACE(editorTabTitle(tab).toStdString() + " " + theme.name);
                window->tabButton(tab)->click();
                vantorel::testing::processPendingEvents();
                EXPECT_FALSE(window->panelScrollArea()->horizontalScrollBar()->isVisible());
                // Nothing is cut off at the panel's right edge.
                EXPECT_LE(window->panel(tab)->minimumSizeHint().width(),
                          window->panelScrollArea()->viewport()->width());
                EXPECT_GE(window->previewStage()->width(), 360);
                shot(window.get(),
                     QStringLiteral("tab_%1_%2_%3")
                         .arg(editorTabTitle(tab).toLower(), QString::fromLatin1(theme.name))
                         .arg(size.width()));
            }
        }
    }
    ui::Theme::shared().apply(ui::AppearancePreference::light);
}

TEST(ClipEditorWindow, CloseFlowAsksAndSavesOnlyWhenStored) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    int dismissed = 0;
    window->onDismiss = [&] { ++dismissed; };

    // Without edits Done closes at once; a second request does nothing more.
    {
        auto clean = world.openEditor(1);
        int cleanDismissed = 0;
        clean->onDismiss = [&] { ++cleanDismissed; };
        clean->doneButton()->click();
        QTest::keyClick(clean.get(), Qt::Key_Escape);
        EXPECT_EQ(clean->unsavedChangesDialog(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cleanDismissed > 0; }));
        vantorel::testing::processPendingEvents();  // a second close would be queued by now
        EXPECT_EQ(cleanDismissed, 1);
    }

    window->model().setTitle(QStringLiteral("Edited Title"));
    window->doneButton()->click();
    QMessageBox* dialog = window->unsavedChangesDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), QStringLiteral("You have unsaved changes. Save before closing?"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    shot(dialog, QStringLiteral("unsaved_dialog"));
    shot(window->window(), QStringLiteral("unsaved_window"));

    button(dialog, "cancel")->click();
    EXPECT_FALSE(window->isClosing());
    EXPECT_TRUE(window->model().hasUnsavedChanges());
    EXPECT_EQ(window->model().title(), QStringLiteral("Edited Title"));

    // A save that cannot reach the store keeps the editor open.
    world.store.close();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_NE(window->unsavedChangesDialog(), nullptr);
    button(window->unsavedChangesDialog(), "save")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.errors.empty(); }));
    vantorel::testing::processPendingEvents();  // a wrongly queued close would run here
    EXPECT_FALSE(window->isClosing());
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(world.errors.size(), 1);
    EXPECT_TRUE(window->model().hasUnsavedChanges());

    // Once the store is back the same Save stores the title and closes.
    world.store.open(world.dir.filePath("editor.db"));
    window->requestClose();
    button(window->unsavedChangesDialog(), "save")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed == 1; }));
    EXPECT_EQ(world.stored(world.clips[0].id).title, QStringLiteral("Edited Title"));
}

TEST(ClipEditorWindow, DiscardRevertsAndClosesOnce) {
    OPEN_WORLD(world);
    auto window = world.openEditor();
    int dismissed = 0;
    window->onDismiss = [&] { ++dismissed; };
    window->model().setTitle(QStringLiteral("Thrown Away"));
    window->requestClose();
    button(window->unsavedChangesDialog(), "discard")->click();
    window->requestClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed > 0; }));
    vantorel::testing::processPendingEvents();  // a second close would be queued by now
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(world.stored(world.clips[0].id).title, world.clips[0].title);
}

// The autosave must not store the edits the close dialog is asking about,
// however long the user takes to answer: "Discard" then leaves the stored
// clip as it was, and "Cancel" lets the autosave store them again.
TEST(ClipEditorWindow, DiscardAfterTheAutosaveDelayStoresNothing) {
    OPEN_WORLD(world);
    for (const bool cancelFirst : {false, true}) {
        SCOPED_TRACE(cancelFirst ? "cancel, then discard" : "discard");
        ClipEditorServices services = world.servicesWithPlayer();
        services.autoSaveDelayMs = 0;  // any wait for an answer outlasts it
        const core::Clip before = world.stored(world.clips[0].id);
        auto window = std::make_unique<ClipEditorWindow>(world.clips[0], world.project, services);
        window->show();
        int dismissed = 0;
        window->onDismiss = [&] { ++dismissed; };
        ClipEditorViewModel& model = window->model();
        treatments::VideoAdjustments contrast = model.colorAdjustments();
        contrast.contrast = 40;
        model.colour().setColorAdjustments(contrast);
        window->doneButton()->click();
        QMessageBox* dialog = window->unsavedChangesDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();
        EXPECT_FALSE(model.isAutoSavePending());
        EXPECT_TRUE(model.hasUnsavedChanges());
        EXPECT_EQ(world.stored(world.clips[0].id).colorAdjustmentsJSON,
                  before.colorAdjustmentsJSON);
        if (cancelFirst) {
            button(dialog, "cancel")->click();
            EXPECT_TRUE(model.isAutoSavePending());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !model.hasUnsavedChanges(); }));
            EXPECT_NEAR(treatments::VideoAdjustments::fromJSON(
                            world.stored(world.clips[0].id).colorAdjustmentsJSON)
                            .contrast,
                        40, 1e-9);
            // Back to what it was, and asked about again.
            model.colour().setColorAdjustments(
                treatments::VideoAdjustments::fromJSON(before.colorAdjustmentsJSON));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !model.hasUnsavedChanges(); }));
            model.colour().setColorAdjustments(contrast);
            window->doneButton()->click();
            dialog = window->unsavedChangesDialog();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QCoreApplication::processEvents();
        }
        button(dialog, "discard")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed > 0; }));
        EXPECT_EQ(treatments::VideoAdjustments::fromJSON(
                      world.stored(world.clips[0].id).colorAdjustmentsJSON),
                  treatments::VideoAdjustments::fromJSON(before.colorAdjustmentsJSON));
        EXPECT_NE(model.colorAdjustments().contrast, 40);
    }
}

// Asking to close while a voice-over take is still being written waits for
// the take and asks about it like any other edit: Save stores it on the clip,
// Discard removes its file.
TEST(ClipEditorWindow, CloseAsksAboutATakeStillBeingWritten) {
    OPEN_WORLD(world);
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "discard");
        treatments::VoiceOverService recorder(
            std::make_unique<treatments::testsupport::ToneBackend>());
        recorder.refreshDevices();
        ClipEditorServices services = world.servicesWithPlayer();
        services.voiceOver = &recorder;
        services.voiceOverCountdownStepMs = 5;
        const core::Clip clip = world.stored(world.clips[0].id);
        ClipEditorWindow window(clip, world.project, services);
        window.resize(1180, 800);
        window.show();
        int dismissed = 0;
        window.onDismiss = [&] { ++dismissed; };

        ClipEditorViewModel& model = window.model();
        ASSERT_TRUE(model.voiceOver().startVoiceOverRecording());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model.voiceOver().isRecordingVoiceOver(); }, 5000));
        // The meter passes 0.55 only after several chunks of the tone: the
        // take holds most of a second of sound when it stops.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.currentLevel() > 0.55f; }, 5000));
        model.voiceOver().stopVoiceOverRecording();
        ASSERT_TRUE(model.audioModel().isFinishingVO());
        EXPECT_FALSE(model.hasUnsavedChanges());

        window.requestClose();
        QMessageBox* dialog = window.unsavedChangesDialog();
        ASSERT_NE(dialog, nullptr) << "the take is an unsaved edit";
        ASSERT_TRUE(model.voiceOver().voiceOverPath());
        const auto take = treatments::VoiceOverPaths::resolve(model.voiceOver().voiceOverPath());
        ASSERT_TRUE(take && QFile::exists(*take));
        if (save) shot(dialog, QStringLiteral("unsaved_take_dialog"));
        button(dialog, save ? "save" : "discard")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed == 1; }));

        const auto stored = world.stored(clip.id).voiceOverPath;
        if (save) {
            EXPECT_EQ(treatments::VoiceOverPaths::resolve(stored), take);
        } else {
            EXPECT_EQ(stored, clip.voiceOverPath) << "the clip keeps what it had";
        }
        EXPECT_EQ(QFile::exists(*take), save);
    }
}

// Space plays and pauses; no other key is attached to playback, the points,
// saving or the tabs.
TEST(ClipEditorWindow, OnlySpaceDrivesPlayback) {
    OPEN_WORLD(world);
    auto player = std::make_shared<FakePlayer>();
    auto window = std::make_unique<ClipEditorWindow>(world.clips[0], world.project,
                                                     world.servicesWithPlayer(player));
    window->show();
    ClipEditorViewModel& model = window->model();
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_TRUE(model.playback().isPlaying());
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(model.playback().isPlaying());

    // An edit waiting to be saved shows whether a key saved it.
    model.trim().nudgeInPoint(0.5);
    ASSERT_TRUE(model.hasUnsavedChanges());
    model.playback().seek(model.startTime() + 2.0);
    const double in = model.startTime();
    const double out = model.endTime();
    const double at = model.playback().currentTime();
    const EditorTab tab = window->activeTab();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_K, {}},
                {Qt::Key_L, {}},
                {Qt::Key_J, {}},
                {Qt::Key_Left, {}},
                {Qt::Key_Right, {}},
                {Qt::Key_Home, {}},
                {Qt::Key_End, {}},
                {Qt::Key_I, {}},
                {Qt::Key_O, {}},
                {Qt::Key_S, Qt::ControlModifier},
                {Qt::Key_1, Qt::ControlModifier},
                {Qt::Key_4, Qt::ControlModifier},
                {Qt::Key_8, Qt::ControlModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.mods).toString().toStdString());
        QTest::keyClick(window.get(), k.key, k.mods);
        EXPECT_FALSE(model.playback().isPlaying());
        EXPECT_DOUBLE_EQ(model.playback().currentTime(), at);
        EXPECT_DOUBLE_EQ(model.startTime(), in);
        EXPECT_DOUBLE_EQ(model.endTime(), out);
        EXPECT_TRUE(model.hasUnsavedChanges());
        EXPECT_EQ(window->activeTab(), tab);
    }

    // Typing a space in the title is text, not a play command.
    QTest::keyClick(window->titleField(), Qt::Key_Space);
    EXPECT_FALSE(model.playback().isPlaying());
}

// The editor opens ready for the playback keys; Tab reaches Done, Export and
// every tab; Space plays or pauses wherever Tab has put the focus, except in a
// text field; Ctrl+E exports.
TEST(ClipEditorWindow, KeyboardReachesTheHeaderAndSpaceAlwaysPlays) {
    OPEN_WORLD(world);
    auto player = std::make_shared<FakePlayer>();
    auto window = std::make_unique<ClipEditorWindow>(world.clips[0], world.project,
                                                     world.servicesWithPlayer(player));
    int exports = 0;
    window->onExport = [&exports](ClipEditorWindow&) { ++exports; };
    window->resize(1180, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ClipEditorViewModel& model = window->model();
    EXPECT_NE(QApplication::focusWidget(), window->titleField());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(model.playback().isPlaying()) << "Space on opening plays";
    EXPECT_EQ(window->titleField()->text(), world.clips[0].title);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(model.playback().isPlaying());

    QSet<QWidget*> reached;
    for (int step = 0; step < 300 && window->isVisible(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (reached.contains(focus)) continue;
        reached.insert(focus);
        const bool typing = qobject_cast<QLineEdit*>(focus) ||
                            qobject_cast<QAbstractSpinBox*>(focus) ||
                            focus->inherits("QTextEdit") || focus->inherits("QPlainTextEdit");
        if (typing) continue;
        SCOPED_TRACE(focus->objectName().toStdString() + " " + focus->metaObject()->className());
        const bool wasPlaying = model.playback().isPlaying();
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_NE(model.playback().isPlaying(), wasPlaying) << "Space plays or pauses";
    }
    EXPECT_TRUE(window->isVisible()) << "Space pressed no Done";
    EXPECT_TRUE(reached.contains(window->doneButton()));
    EXPECT_TRUE(reached.contains(window->exportButton()));
    for (EditorTab tab : kAllEditorTabs) {
        SCOPED_TRACE(editorTabTitle(tab).toStdString());
        EXPECT_TRUE(reached.contains(window->tabButton(tab)));
    }

    EXPECT_FALSE(reached.contains(window->titleField()))
        << "Tab passes the title, whose whole text a Space would replace";
    EXPECT_EQ(window->titleField()->text(), world.clips[0].title);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_TRUE(window->titleField()->hasFocus()) << "F2 edits the title";

    window->setFocus();
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return exports == 1; }));
    model.playback().pause();
}

TEST(ClipEditorWindow, PreviewShowsTheFramedPictureWithOverlays) {
    OPEN_WORLD(world);
    auto player = std::make_shared<QtPlayerBackend>();
    // The test machine has no sound device; play the picture only.
    player->mediaPlayer()->setAudioOutput(nullptr);
    auto window = std::make_unique<ClipEditorWindow>(world.clips[0], world.project,
                                                     world.servicesWithPlayer(player));
    window->resize(1180, 800);
    window->show();
    ClipEditorViewModel& model = window->model();
    captions::ClipBorderStyle border = model.borderStyle();
    border.isEnabled = true;
    border.colorHex = QStringLiteral("#FFCC00");
    model.brand().setBorderStyle(border);
    model.framing().applyAspectRatio(9, 16);
    PreviewStage* stage = window->previewStage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isPreviewGeometryReady(); }, 10000));
    model.playback().play();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return stage->singlePreview()->frameHook().hasFrame(); }, 15000));
    model.playback().pause();
    // Land on a caption line so one is drawn.
    if (!model.captions().empty())
        model.playback().seek(
            model.playback().sourceTimeForClipTime(model.captions().front().startTime + 0.2));
    auto shownRatio = [&] {
        return double(stage->surface()->width()) / std::max(1, stage->surface()->height());
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::abs(shownRatio() - 9.0 / 16.0) <= 0.02 &&
                   (model.captions().empty() || !stage->overlay()->shownCaption().isEmpty());
        },
        5000));
    EXPECT_TRUE(stage->singlePreview()->isVisible());
    const double shown = shownRatio();
    EXPECT_NEAR(shown, 9.0 / 16.0, 0.02);
    if (!model.captions().empty()) {
        EXPECT_FALSE(stage->overlay()->shownCaption().isEmpty());
    }
    shot(window.get(), QStringLiteral("preview"));
    window->close();
}

// Share of the picture's height, from the top, that is black rows.
double blackTopShare(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int rows = 0;
    for (; rows < image.height(); ++rows) {
        bool black = true;
        for (int x = 0; x < image.width() && black; x += 2) {
            const QColor c = image.pixelColor(x, rows);
            black = std::max({c.red(), c.green(), c.blue()}) < 24;
        }
        if (!black) break;
    }
    return double(rows) / std::max(image.height(), 1);
}

// A clip with no stored framing opens showing what its export will be: the
// export's frame with the whole picture placed in it as the export places
// it, and the picture at the in point before anything is played.
TEST(ClipEditorWindow, UncroppedClipOpensAsItWillBeExported) {
    OPEN_WORLD(world);
    core::Clip clip = world.clips[0];
    clip.cropRectJSON.reset();
    auto player = std::make_shared<QtPlayerBackend>();
    player->mediaPlayer()->setAudioOutput(nullptr);
    auto window =
        std::make_unique<ClipEditorWindow>(clip, world.project, world.servicesWithPlayer(player));
    window->resize(1180, 800);
    window->show();
    ClipEditorViewModel& model = window->model();
    PreviewStage* stage = window->previewStage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isPreviewGeometryReady(); }, 10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return stage->singlePreview()->frameHook().hasFrame(); }, 15000));
    EXPECT_FALSE(model.playback().isPlaying());
    EXPECT_EQ(stage->singlePreview()->frameHook().currentFrame().size(),
              model.playback().inPointFrame().size());
    QCoreApplication::processEvents();
    const double shown = double(stage->surface()->width()) / stage->surface()->height();
    EXPECT_NEAR(shown, 9.0 / 16.0, 0.02);

    // The export of the same clip, rendered small.
    render::ClipRenderRequest request;
    request.sourcePath = world.project.playbackSourcePath();
    request.startTime = clip.startTime;
    request.endTime = clip.startTime + 1.0;
    request.outputPath = world.dir.filePath("exported.mp4");
    request.settings.maxOutputShortEdge = 180;
    render::applyReframing(request, core::ClipReframeData::fromJSON(clip.cropRectJSON));
    render::exportClip(request);
    const QImage exported = testing::grabFrame(request.outputPath, 0.0);
    ASSERT_FALSE(exported.isNull());
    const QImage preview = stage->singlePreview()->grab().toImage();
    const double exportedBand = blackTopShare(exported);
    EXPECT_GT(exportedBand, 0.1);
    EXPECT_NEAR(blackTopShare(preview), exportedBand, 0.03);
    EXPECT_NEAR(double(preview.width()) / preview.height(),
                double(exported.width()) / exported.height(), 0.02);
    shot(window.get(), QStringLiteral("uncropped_open"));
    exported.save(vantorel::testing::picturePath(QStringLiteral("edviews_uncropped_export.png")));
    window->close();
}

}  // namespace
}  // namespace vantorel::editor
