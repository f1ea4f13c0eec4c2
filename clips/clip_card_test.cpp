/*
 * Drives real ClipCard widgets with synthesised hover, mouse and key events, and checks what they
 * show, which callbacks they fire and when they hold a media player. The helpers build a clip,
 * send enter and leave events and find controls by object name, so those names are part of what
 * the tests depend on. Tests that need moving pictures generate short videos in a temporary
 * directory. Playback runs asynchronously, so they wait with time limits for a state or a first
 * frame before they look at the card. Some also save a picture of the card for viewing.
 */
#include "clips/clip_card.h"
#include "clips/card_format.h"

#include "players/video_frame_hook.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAudioOutput>
#include <QDeadlineTimer>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace vantorel::clips {
namespace {

// The default range is 35.5 seconds long, which suits tests that never play it. Tests that play a
// generated video pass a range that fits inside the file, such as 0 to 5 in a 6 second one.
core::Clip sampleClip(double start = 12.0, double end = 47.5) {
    core::Clip c;
    c.id = QUuid::createUuid();
    c.title = QStringLiteral("Why most productivity advice fails the people who need it most");
    c.hookText = QStringLiteral("I tried every system for a year. Here is what stuck.");
    c.viralityScore = 86;
    c.category = core::ClipCategory::insight;
    c.startTime = start;
    c.endTime = end;
    return c;
}

// Sends the event straight to the widget, so the card has handled it by the time this returns and
// the real pointer doesn't matter.
void hover(QWidget& w, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&w, &leave);
    }
}

// Searches all descendants and gives null when there is no such control. The star button, for one,
// doesn't exist until the card was first hovered, so callers hover before they look.
QAbstractButton* button(QWidget& card, const char* name) {
    return card.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

QString shot(const QString& name) {
    return vantorel::testing::picturePath(name);
}

// Distinct colours in `image`'s `area`, sampled on a grid: a drawn video frame
// has many, a blank or flat fill has one or two.
int distinctColours(const QImage& image, const QRect& area) {
    // Every fourth pixel is enough to tell a picture from a fill: an area of 160 by 200 gives 40
    // by 50, or 2000 samples. The area has to lie inside the image, as pixel() accepts only valid
    // coordinates.
    QSet<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); y += 4)
        for (int x = area.left(); x < area.right(); x += 4) colours.insert(image.pixel(x, y));
    return colours.size();
}

// Gives each card just one of the six actions and looks at all six buttons, so a button tied to
// the wrong action shows up as well as one that fails to hide.
TEST(ClipCardTest, ActionsFireAndEmptyActionsHideTheirButtons) {
    struct Row {
        const char* button;
        // A pointer to the member, so that the loop can fill a different callback of a fresh
        // ClipCardActions for each row.
        std::function<void()> ClipCardActions::*action;
    };
    const Row rows[] = {
        {"clipCard.play", &ClipCardActions::onBeginInlinePlayback},
        {"clipCard.edit", &ClipCardActions::onEdit},
        {"clipCard.export", &ClipCardActions::onExport},
        {"clipCard.star", &ClipCardActions::onToggleStar},
        {"clipCard.delete", &ClipCardActions::onDelete},
        {"clipCard.why", &ClipCardActions::onWhyThisClip},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        // Declared before the card because the callback holds a reference to it and must not
        // outlive it.
        int fired = 0;
        ClipCardActions actions;
        actions.*(row.action) = [&] { ++fired; };
        ClipCard card(sampleClip(), "/nowhere.mp4", false, false, actions);
        card.show();
        hover(card, true);
        ASSERT_TRUE(card.isHovered());
        for (const auto& other : rows) {
            // A button without an action must still exist as a hidden widget; a missing one fails
            // here rather than passing as not visible.
            auto* b = button(card, other.button);
            ASSERT_NE(b, nullptr) << other.button;
            // Comparing the names as pointers works because both are read from the same table:
            // they are equal exactly when both loops stand on the same row.
            EXPECT_EQ(b->isVisible(), other.button == row.button) << other.button;
        }
        QTest::mouseClick(button(card, row.button), Qt::LeftButton);
        EXPECT_EQ(fired, 1);
        // Once the pointer leaves, the button that does have an action has to go too.
        hover(card, false);
        EXPECT_FALSE(button(card, row.button)->isVisible());
    }
}

// A focused card answers the keyboard as the hover buttons answer the mouse:
// the context-menu keys open its actions, Delete asks to delete it.
TEST(ClipCardTest, KeyboardOpensTheActionsMenuAndDeleteAsksToDelete) {
    QStringList fired;
    ClipCardActions actions;
    actions.onEdit = [&] { fired << "edit"; };
    actions.onExport = [&] { fired << "export"; };
    actions.onToggleStar = [&] { fired << "star"; };
    actions.onWhyThisClip = [&] { fired << "why"; };
    actions.onDelete = [&] { fired << "delete"; };
    ClipCard card(sampleClip(), QString(), false, false, actions);
    card.show();
    card.activateWindow();
    card.setFocus();
    // Activation and focus may arrive only after events were handled, so the test waits for them
    // before it types.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.hasFocus(); }));

    QTest::keyClick(&card, Qt::Key_Delete);
    EXPECT_EQ(fired, QStringList{"delete"});

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : {Case{"Menu", Qt::Key_Menu, Qt::NoModifier},
                          Case{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(c.name);
        // Without this the second round would start with "export" from the first, and the wait for
        // the export action below would pass before anything was triggered.
        fired.clear();
        QTest::keyClick(&card, c.key, c.modifiers);
        // The menu is looked up after keyClick has returned, so the card has to open it without
        // blocking. A menu that ran its own loop until closed would hold the test on the line
        // above.
        auto menus = card.findChildren<QMenu*>(QStringLiteral("clipCard.menu"));
        ASSERT_EQ(menus.size(), 1);
        QMenu* menu = menus.front();
        QStringList texts;
        // Separators are left out of the compared texts, so they may be added or moved without
        // changing the expected list, except ahead of Export.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text();
        EXPECT_EQ(texts,
                  (QStringList{"Edit", "Export", "Add to Favorites", "Why this clip?", "Delete"}));
        // This index counts separators too, unlike the list above. Export has to be the second
        // entry with no separator before it, or the wrong action is triggered.
        QAction* exportAction = menu->actions().at(1);
        exportAction->trigger();
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QStringList{"export"}; }));
        // The closed menu may be deleted later by the event loop. The next round expects exactly
        // one menu under this name, so it must not begin while the old one is still a child of the
        // card.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return card.findChildren<QMenu*>(QStringLiteral("clipCard.menu")).isEmpty(); }));
    }

    // A card with no actions opens no menu.
    ClipCard bare(sampleClip(), QString(), false, false, ClipCardActions{});
    bare.show();
    bare.setFocus();
    QTest::keyClick(&bare, Qt::Key_Menu);
    // Searches without a name, so a menu of any kind under the card would count.
    EXPECT_TRUE(bare.findChildren<QMenu*>().isEmpty());
}

// The click only reports a request through the callback. Playing starts when the owner calls
// setInlinePlaying, and the card has no QMediaPlayer child before that.
TEST(ClipCardTest, ClickOnThePictureAsksToPlayAndNothingPlaysUntilTold) {
    int begins = 0;
    ClipCardActions actions;
    actions.onBeginInlinePlayback = [&] { ++begins; };
    ClipCard card(sampleClip(), "/nowhere.mp4", false, false, actions);
    card.show();
    auto* picture = card.findChild<QWidget*>(QStringLiteral("clipCard.picture"));
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(ClipCard::cardWidth / 2, 60));
    EXPECT_EQ(begins, 1);
    EXPECT_FALSE(card.isInlinePlaying());
    EXPECT_EQ(card.findChild<QMediaPlayer*>(), nullptr);
}

TEST(ClipCardTest, SetClipRefreshesTitleAndFavourite) {
    ClipCardActions actions;
    actions.onToggleStar = [] {};
    ClipCard card(sampleClip(), "/v.mp4", true, true, actions);
    EXPECT_EQ(button(card, "clipCard.star"), nullptr);  // hover controls come with the first hover
    // Hovering first creates the star button, so the tooltip check below covers a button that
    // setClip has to update, not one built later from the new clip.
    hover(card, true);
    // A copy of the card's own clip, so the id and the range stay as they were and only the edited
    // fields differ.
    auto clip = card.clip();
    clip.title = QStringLiteral("Shorter title");
    clip.isFavorite = true;
    clip.viralityScore = 42;
    card.setClip(clip);
    EXPECT_EQ(card.clip().title, "Shorter title");
    EXPECT_EQ(card.shownTitle(), isolatedText("Shorter title"));
    EXPECT_EQ(button(card, "clipCard.star")->toolTip(), "Remove from Favorites");
}

// A right-to-left override in a title or hook turns only its own text: each
// shown line is isolated, and the hook's closing quote stays outside it.
TEST(ClipCardTest, TitleAndHookKeepTheirDirectionToThemselves) {
    auto clip = sampleClip();
    clip.title = QStringLiteral("gnp.\u202Emy holiday");
    clip.hookText = QStringLiteral("\u202Ewatch");
    ClipCard card(clip, "/v.mp4", false, false, {});
    const QChar fsi(0x2068), pdi(0x2069);
    // Each line needs its own pair of marks: the Unicode bidirectional algorithm ends an isolate
    // at a paragraph break, so one pair round the whole title wouldn't reach past the first line.
    for (const QString& line : card.shownTitle().split('\n')) {
        EXPECT_TRUE(line.startsWith(fsi)) << line.toStdString();
        EXPECT_TRUE(line.endsWith(pdi)) << line.toStdString();
    }
    // The closing quote has to follow the closing mark. Inside it, the override would still be in
    // force and would move the quote to the other side of the text.
    EXPECT_TRUE(card.shownHook().contains(QString(fsi) + "\u202Ewatch" + pdi + "”"))
        << card.shownHook().toStdString();
}

// A missing file is noticed within the call itself, so this test checks the error at once, without
// waiting for a player to report it. Switching playback off is what clears the message.
TEST(ClipCardTest, MissingSourceShowsAnErrorInsteadOfAPlayer) {
    ClipCard card(sampleClip(), "/definitely/not/here.mp4", false, false, {});
    card.setInlinePlaying(true);
    EXPECT_FALSE(card.isInlinePlaying());
    const QString error = card.playbackError();
    EXPECT_FALSE(error.isEmpty());
    card.setInlinePlaying(true);  // the grid reloading keeps the message
    EXPECT_EQ(card.playbackError(), error);
    card.setInlinePlaying(false);
    EXPECT_TRUE(card.playbackError().isEmpty());
}

// Here the file exists, so the failure comes from the player some time after setInlinePlaying
// returned. That is why the error is waited for, unlike with a missing file.
TEST(ClipCardTest, UnreadableSourceShowsAnErrorAndDropsThePlayer) {
    QTemporaryDir dir;
    const QString garbage = vantorel::testing::makeGarbageFile(dir.filePath("broken.mp4"));
    ASSERT_FALSE(garbage.isEmpty());
    int begins = 0;
    ClipCardActions actions;
    actions.onBeginInlinePlayback = [&] { ++begins; };
    ClipCard card(sampleClip(0.0, 2.0), garbage, false, false, actions);
    card.show();
    card.setInlinePlaying(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.playbackError().isEmpty(); }, 15000));
    EXPECT_FALSE(card.isInlinePlaying());
    // Waited for separately, since the player may still be there for a moment when the message is
    // already set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.findChild<QMediaPlayer*>() == nullptr; }, 5000));
    // The reason reads as a sentence in the picture, clear of the play button.
    EXPECT_TRUE(card.playbackError().startsWith("This video can't be played. "))
        << card.playbackError().toStdString();
    auto* label = card.findChild<QLabel*>(QStringLiteral("clipCard.playbackError"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), card.playbackError());
    hover(card, true);
    auto* play = button(card, "clipCard.play");
    ASSERT_NE(play, nullptr);
    // geometry() is relative to the parent widget, so this comparison means something only while
    // the label and the button share a parent.
    EXPECT_FALSE(label->geometry().intersects(play->geometry()));
    EXPECT_TRUE(QRect(QPoint(0, 0), QSize(ClipCard::cardWidth, ClipCard::thumbnailHeight))
                    .contains(label->geometry()));
    EXPECT_TRUE(play->isVisible());
    card.grab().save(shot(QStringLiteral("clip-card-error.png")));
    // The play button tries again on this card rather than asking the grid.
    QTest::mouseClick(play, Qt::LeftButton);
    // The callback is set, so a click passed on to the owner would have counted as 1. Zero shows
    // that the card took the retry itself.
    EXPECT_EQ(begins, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.playbackError().isEmpty(); }, 15000));
    card.setInlinePlaying(false);
    EXPECT_FALSE(label->isVisible());
}

TEST(ClipCardTest, InlinePlayerDrawsFramesAndPausesMutesAndSeeks) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture fixture;
    fixture.seconds = 6.0;
    fixture.width = 180;
    fixture.height = 320;
    const QString video = vantorel::testing::makeVideo(dir.filePath("bars.mp4"), fixture);
    ASSERT_FALSE(video.isEmpty());
    ClipCard card(sampleClip(0.0, 5.0), video, false, false, {});
    card.show();
    card.setInlinePlaying(true);
    ASSERT_TRUE(card.isInlinePlaying()) << card.playbackError().toStdString();
    QMediaPlayer* player = card.mediaPlayer();
    auto* frames = card.findChild<players::VideoFrameHook*>();
    ASSERT_NE(frames, nullptr);
    // Waits for both, since a player can report that it is playing before its first frame has
    // come, and the grab below needs a frame.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player->playbackState() == QMediaPlayer::PlayingState && frames->hasFrame(); },
        15000))
        << card.playbackError().toStdString();
    EXPECT_TRUE(card.playbackError().isEmpty());
    const QImage playing = card.grab().toImage();
    // The threshold of 8 leaves room above the one or two colours of an empty picture area.
    EXPECT_GT(distinctColours(playing, QRect(20, 60, 160, 200)), 8);
    playing.save(shot(QStringLiteral("clip-card-playing.png")));

    auto* pause = button(card, "clipCard.pause");
    auto* mute = button(card, "clipCard.mute");
    auto* seek = card.findChild<QWidget*>(QStringLiteral("clipCard.seek"));
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(mute, nullptr);
    ASSERT_NE(seek, nullptr);
    EXPECT_TRUE(pause->isVisible());
    EXPECT_TRUE(seek->isVisible());

    // The same button pauses and resumes; its tooltip names what the next click will do, so it
    // reads "Play" while paused.
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_TRUE(card.isPaused());
    EXPECT_EQ(pause->toolTip(), "Play");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->playbackState() == QMediaPlayer::PausedState; }));

    // A click at three quarters of the line seeks there, still paused.
    QTest::mouseClick(seek, Qt::LeftButton, {}, QPoint(5 + (seek->width() - 10) * 3 / 4, 9));
    // The line is inset by 5 pixels at each end, so for a width of 210 the click is at 5 + 150 of
    // 200, a share of 0.75. On a range of 0 to 5000 ms that is 3750. The 300 ms allow for pixel
    // rounding and for a player that doesn't land exactly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player->position() - 3750) < 300; }, 5000))
        << player->position();
    // Seeking must not resume a paused card.
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);

    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_TRUE(card.isMuted());
    auto* audio = card.findChild<QAudioOutput*>();
    ASSERT_NE(audio, nullptr);
    // Checks the audio output as well as the card's own flag, as the flag alone wouldn't show that
    // the sound is off.
    EXPECT_TRUE(audio->isMuted());
    EXPECT_EQ(mute->toolTip(), "Unmute");

    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_FALSE(card.isPaused());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->playbackState() == QMediaPlayer::PlayingState; }));
    card.grab().save(shot(QStringLiteral("clip-card-playing-muted.png")));
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_FALSE(audio->isMuted());

    card.setInlinePlaying(false);
    // The pointer is used after playback stopped, so the seek line has to be hidden then, not
    // deleted.
    EXPECT_FALSE(seek->isVisible());
}

// A phone recording tagged to be shown turned plays upright in the card, as
// its thumbnail and export show it: the corners of the card's picture are
// those of ffmpeg's upright frame.
TEST(ClipCardTest, ARotatedRecordingPlaysUprightInline) {
    QTemporaryDir dir;
    const QString stored = vantorel::testing::makeQuadrantVideo(dir.filePath("stored.mp4"));
    const QString phone =
        vantorel::testing::rotatedCopy(stored, dir.filePath(QStringLiteral("phone.mp4")), 90);
    ASSERT_FALSE(phone.isEmpty());
    const QImage upright = vantorel::testing::grabFrame(phone, 0.5);
    // Portrait size shows that the reference frame itself was turned. Without this check, a
    // reference and a card that both ignored the tag would agree and the test would pass.
    ASSERT_EQ(upright.size(), QSize(180, 320));
    // Samples the middle of each quadrant, clockwise from the top left: in a 180 by 320 picture at
    // (45, 80), (135, 80), (135, 240) and (45, 240). Fractions let pictures of different sizes be
    // compared, and colour names absorb the small shifts of compression and scaling.
    const auto corners = [](const QImage& picture) {
        QStringList names;
        for (const QPointF& at :
             {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.75, 0.75), QPointF(0.25, 0.75)})
            names << vantorel::testing::quadrantColourName(
                picture.pixelColor(int(at.x() * picture.width()), int(at.y() * picture.height())));
        return names.join(QLatin1Char(' ')).toStdString();
    };

    ClipCard card(sampleClip(0.0, 2.5), phone, false, false, {});
    card.show();
    card.setInlinePlaying(true);
    ASSERT_TRUE(card.isInlinePlaying()) << card.playbackError().toStdString();
    auto* frames = card.findChild<players::VideoFrameHook*>();
    ASSERT_NE(frames, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames->hasFrame(); }, 15000))
        << card.playbackError().toStdString();
    auto* picture = card.findChild<QWidget*>(QStringLiteral("clipCard.picture"));
    ASSERT_NE(picture, nullptr);
    const QImage shown = picture->grab().toImage();
    EXPECT_EQ(corners(shown), corners(upright))
        << "the card's picture is saved as " << dir.filePath("clip-card-phone.png").toStdString();
    // The picture is kept only after a failure. Automatic removal has to be off before the
    // directory object goes out of scope, or the file named in the message above would be deleted
    // with it.
    if (HasFailure()) {
        dir.setAutoRemove(false);
        shown.save(dir.filePath(QStringLiteral("clip-card-phone.png")));
    }
}

TEST(ClipCardTest, InlinePlaybackPlaysTheRangeOnOneCardOnly) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture fixture;
    fixture.seconds = 4.0;
    fixture.width = 160;
    fixture.height = 120;
    const QString video = vantorel::testing::makeVideo(dir.filePath("talk.mp4"), fixture);
    ASSERT_FALSE(video.isEmpty());

    // The range runs from 1000 to 2200 ms in a file of 4000, so there is plenty of video after its
    // end for a card that failed to loop.
    ClipCard playing(sampleClip(1.0, 2.2), video, false, false, {});
    ClipCard idle(sampleClip(0.0, 1.0), video, false, false, {});
    playing.show();
    idle.show();
    playing.setInlinePlaying(true);
    ASSERT_TRUE(playing.isInlinePlaying()) << playing.playbackError().toStdString();
    EXPECT_EQ(idle.mediaPlayer(), nullptr);
    EXPECT_EQ(idle.findChild<QMediaPlayer*>(), nullptr);

    QMediaPlayer* player = playing.mediaPlayer();
    // The position has to reach the range before it is watched, so that the jump to its start
    // isn't part of what is measured.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return player->playbackState() == QMediaPlayer::PlayingState &&
                   player->position() >= 1000;
        },
        15000));
    // Watch it run past the range end: it loops back instead of going on.
    qint64 highest = 0;
    bool wrapped = false;
    qint64 previous = player->position();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const qint64 now = player->position();
            highest = std::max(highest, now);
            // Only a clear step back counts as a loop: from 2150 to 1020 does, as 1320 is below
            // 2150, while a small wobble in the reported position doesn't.
            if (now + 300 < previous) wrapped = true;
            previous = now;
            return wrapped;
        },
        3000));
    // Positions are noticed with some delay, so up to 800 ms beyond the range end at 2200 is
    // accepted. Playing on to the end of the file would exceed this.
    EXPECT_LT(highest, 3000);
    EXPECT_TRUE(playing.playbackError().isEmpty());
    auto* frames = playing.findChild<players::VideoFrameHook*>();
    ASSERT_NE(frames, nullptr);
    EXPECT_TRUE(frames->hasFrame());  // the picture area draws the playing video
    playing.grab().save(vantorel::testing::picturePath("vantorel-clip-card-playing.png"));

    playing.setInlinePlaying(false);
    EXPECT_FALSE(playing.isInlinePlaying());
    // Checked without a wait: stopping has to remove the player and the frame hook before
    // setInlinePlaying returns.
    EXPECT_EQ(playing.findChild<QMediaPlayer*>(), nullptr);
    EXPECT_EQ(playing.findChild<players::VideoFrameHook*>(), nullptr);
}

// While the card plays, the window is held up (as by a sheet's work) long
// enough for many frames to come: one frame is converted at a time and the
// others are dropped, and the card goes on playing once the window is free.
TEST(ClipCardTest, PlayingInlineConvertsOneFrameAtATimeAndDropsTheRest) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture fixture;
    fixture.seconds = 8.0;
    fixture.width = 640;
    fixture.height = 360;
    const QString video = vantorel::testing::makeVideo(dir.filePath("busy.mp4"), fixture);
    ASSERT_FALSE(video.isEmpty());
    core::Clip clip = sampleClip(0.0, 7.5);
    // A colour grade goes with the clip, stored as JSON text, so the card plays a clip that has
    // adjustments set.
    treatments::VideoAdjustments grade;
    grade.contrast = 35;
    grade.shadowsWarmth = 30;
    clip.colorAdjustmentsJSON = grade.toJSONText();
    ClipCard card(clip, video, false, false, {});
    card.show();
    card.setInlinePlaying(true);
    ASSERT_TRUE(card.isInlinePlaying()) << card.playbackError().toStdString();
    auto* frames = card.findChild<players::VideoFrameHook*>();
    ASSERT_NE(frames, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames->hasFrame(); }, 15000))
        << card.playbackError().toStdString();

    // Hold the GUI thread without handling events until frames were dropped
    // (the deadline only keeps a broken build from hanging).
    const auto before = frames->frameCounts();
    QDeadlineTimer deadline(20000);
    // Yields instead of using qWait, which would handle events and so free the window that this
    // loop is meant to hold up. The dropped count still has to rise meanwhile, so frames are
    // counted without help from this thread's event loop.
    while (frames->frameCounts().dropped < before.dropped + 10 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    const auto held = frames->frameCounts();
    EXPECT_GE(held.dropped, before.dropped + 10);
    EXPECT_EQ(held.maxInFlight, 1);
    // Only what was handed back before the hold, plus the one in flight.
    EXPECT_LE(held.converted, before.shown + 1);
    // Showing a frame needs the event loop, so nothing new can have been shown during the hold.
    EXPECT_EQ(held.shown, before.shown);

    // More than five new frames show that the one in flight was handed back after the hold. If its
    // place stayed taken, later frames would go on being dropped and this count would stop.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frames->frameCounts().shown > held.shown + 5; }, 15000));
    EXPECT_EQ(frames->frameCounts().maxInFlight, 1);
    EXPECT_TRUE(card.playbackError().isEmpty());
}

// The first click on Export of a playing card is the one that counts.
TEST(ClipCardTest, ExportOfAPlayingCardAnswersTheFirstClick) {
    QTemporaryDir dir;
    vantorel::testing::VideoFixture fixture;
    fixture.seconds = 4.0;
    fixture.width = 180;
    fixture.height = 320;
    const QString video = vantorel::testing::makeVideo(dir.filePath("export.mp4"), fixture);
    ASSERT_FALSE(video.isEmpty());
    int exports = 0;
    ClipCardActions actions;
    actions.onBeginInlinePlayback = [] {};
    actions.onExport = [&] { ++exports; };
    ClipCard card(sampleClip(0.0, 3.5), video, false, false, actions);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    card.setInlinePlaying(true);
    auto* frames = card.findChild<players::VideoFrameHook*>();
    ASSERT_NE(frames, nullptr);
    // The click has to meet a card that is already drawing video, so the first frame is awaited
    // before the pointer moves in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames->hasFrame(); }, 15000))
        << card.playbackError().toStdString();
    auto* picture = card.findChild<QWidget*>(QStringLiteral("clipCard.picture"));
    QTest::mouseMove(picture, QPoint(ClipCard::cardWidth / 2, 40));
    // Has to come before the lookup below, as hovering is what brings up the buttons.
    hover(card, true);
    QAbstractButton* exportButton = button(card, "clipCard.export");
    ASSERT_NE(exportButton, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exportButton->isVisible(); }));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // Exactly one: a click swallowed by the playing picture would leave 0, and one handled twice
    // would give 2.
    EXPECT_EQ(exports, 1);
}

// Mainly saves two pictures for viewing, a resting card and a hovered one; the hover state is the
// only thing checked.
TEST(ClipCardTest, Screenshots) {
    auto clip = sampleClip();
    clip.isFavorite = true;
    clip.isExported = true;
    // Filled by position with callbacks that do nothing. They must not be empty, since an empty
    // action hides its button and the pictures would lack it.
    ClipCardActions all{[] {}, [] {}, [] {}, [] {}, [] {}, [] {}};
    ClipCard rest(clip, "/v.mp4", true, false, all);
    const QImage thumb = vantorel::testing::drawnFace();
    // The picture is set directly, so no video has to be generated for this test.
    rest.setThumbnail(thumb);
    rest.show();
    rest.grab().save(vantorel::testing::picturePath("vantorel-clip-card.png"));

    auto custom = sampleClip();
    custom.category = core::ClipCategory::story;
    custom.viralityScore = 58;
    ClipCard hovered(custom, "/v.mp4", false, true, all);
    hovered.show();
    hover(hovered, true);
    hovered.grab().save(vantorel::testing::picturePath("vantorel-clip-card-hover.png"));
    EXPECT_TRUE(hovered.isHovered());
}

}  // namespace
}  // namespace vantorel::clips
