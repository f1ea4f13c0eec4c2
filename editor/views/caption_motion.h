#pragma once

#include "captions/caption_style.h"
#include "ui/motion.h"

#include <optional>

// Timing of the live caption preview's movements: the block that replaces the
// previous one when the chunk changes, and the rows of a stacked caption that
// enter one after the other. Pure functions of elapsed seconds, so the widget
// only keeps start times and asks for the pose at the moment it paints.
namespace vantorel::editor {

struct BurnRowMotion;

// The curves are the shared ones every view moves along.
using ui::easeOut;
using ui::MotionCurve;
using ui::springSettleTime;
using ui::springStep;

// The chunk change: the new block scales up from 0.96 while fading in, the
// leaving block fades out.
MotionCurve chunkTransitionCurve();
constexpr double kChunkEnterScale = 0.96;

// The curve a stacked row enters with.
MotionCurve rowEntryCurve(captions::CaptionRowEnterTransition transition);

// How far a flying row starts from its place, in preview points.
constexpr double kRowFlyDistance = 56;
constexpr double kRowZoomScale = 0.82;

// A row's or block's departure from where it rests.
struct MotionPose {
    double opacity = 1;
    double scale = 1;
    double dx = 0;
    bool isRest() const { return opacity >= 1 && scale == 1 && dx == 0; }
};

// A stacked row that has not entered: invisible, and smaller (zoom) or off to
// the side by `flyDistance` (fly, in the caller's units).
MotionPose hiddenRowPose(captions::CaptionRowEnterTransition transition, double flyDistance);
// A row `seconds` after it started entering; hidden when it has not
// (no start).
MotionPose rowPoseAt(captions::CaptionRowEnterTransition transition,
                     std::optional<double> secondsSinceEntry, double flyDistance);

// The block of a new chunk `seconds` after the change, and one leaving.
MotionPose enteringBlockPose(double seconds);
MotionPose leavingBlockPose(double seconds);

// The emoji reaction springs in to full size and opacity, and fades out while
// shrinking back to kEmojiHiddenScale: over 0.2 s at its event's end, over
// 0.15 s when a check finds no event any more.
MotionCurve emojiShowCurve();
MotionCurve emojiHideCurve(bool atEventEnd);
constexpr double kEmojiHiddenScale = 0.3;
// The emoji `seconds` into its move from `from` to `to` along `curve`; a
// spring's overshoot shows in the scale, the opacity stays within 0…1.
MotionPose emojiPoseAlong(const MotionPose& from, const MotionPose& to, const MotionCurve& curve,
                          double seconds);

// Lays `pose` over a row's own motion: opacities and scales multiply,
// offsets add.
void composeRowMotion(BurnRowMotion& motion, const MotionPose& pose);

// The two rows of a stacked caption entering: the top row on the turn after
// a new chunk shows, the bottom row when the spoken word reaches it (with the
// top when it already lies there). Times are seconds of one clock.
class StackedRowEntry {
public:
    // What the stacked rows show now. `chunk` is the shown chunk's index,
    // `hasBottomRow` whether it splits into two rows, `activeInBottomRow`
    // whether the spoken word lies on the bottom row. Returns true when a new
    // chunk was taken on: its rows are hidden and enterPending() must run on
    // the next turn of the event loop.
    bool show(int chunk, bool hasBottomRow, bool activeInBottomRow, double now);
    // The stacked rows are no longer shown; showing them again counts as
    // appearing.
    void hide();
    // The deferred step after a new chunk: the rows enter as they stand
    // now. `ticket` is what pendingTicket() returned when the step was
    // scheduled; a later chunk makes an older step do nothing.
    void enterPending(int ticket, bool hasBottomRow, bool activeInBottomRow, double now);
    int pendingTicket() const { return ticket_; }

    bool topEntered() const { return top_.has_value(); }
    bool bottomEntered() const { return bottom_.has_value(); }
    int chunk() const { return chunk_; }
    // Pose of row 0 (top) or 1 (bottom) at `now`.
    MotionPose pose(int row, captions::CaptionRowEnterTransition transition, double now,
                    double flyDistance) const;
    // Whether either row still moves at `now`, or an entry waits.
    bool isMoving(captions::CaptionRowEnterTransition transition, double now) const;

private:
    void enter(bool hasBottomRow, bool activeInBottomRow, double now);

    bool shown_ = false;
    bool pending_ = false;
    int ticket_ = 0;
    int chunk_ = -1;
    bool activeInBottom_ = false;
    std::optional<double> top_;  // when each row started entering
    std::optional<double> bottom_;
};

}  // namespace vantorel::editor
