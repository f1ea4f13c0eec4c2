#pragma once

#include "captions/emoji_reactions.h"
#include "editor/views/caption_burn_layout.h"
#include "editor/views/caption_motion.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vantorel::editor {

class ClipEditorViewModel;

// The clip's captions over the preview while it plays or is scrubbed: the
// chunk at the playhead in the clip's caption style, drawn as the export
// burns it (font file, size, colours, outline, position, spoken-word
// highlight, emphasis, backdrop), with the automatic emoji reactions above.
// Takes no pointer input.
//
// A new chunk replaces the previous block: it scales up from 96 % while
// fading in as the old one fades out. The rows of a stacked caption enter on
// their own: the top row as the chunk shows, the bottom row when the spoken
// word reaches it. The movements run on the wall clock, also while paused or
// scrubbing, and a frame timer ticks only while something moves; at rest the
// overlay is exactly the burned caption.
class LiveCaptionOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LiveCaptionOverlay(ClipEditorViewModel& model, QWidget* parent = nullptr);

    // The caption as laid out for the current size and playhead, at rest.
    BurnCaptionPaint currentCaption() const;
    // The caption as drawn now: the stacked rows' entries laid over the rest.
    BurnCaptionPaint shownCaption() const;
    // The shown words (upper-cased when the style asks), empty without a chunk.
    QStringList shownWords() const;
    int shownChunkIndex() const { return chunkIndex_; }

    // A chunk change or a row entry is still moving (the frame timer runs).
    bool isAnimating() const { return frameTimer_.isActive(); }
    // Stacked rows: whether each has entered for the shown chunk.
    bool isTopRowEntered() const { return stackedRows_.topEntered(); }
    bool isBottomRowEntered() const { return stackedRows_.bottomEntered(); }
    // The clock the movements are timed by, in seconds (the wall clock unless
    // set); tests step it by hand.
    void setMotionClock(std::function<double()> clock);

    // Emoji reaction state.
    const std::optional<QString>& floatingEmoji() const { return floatingEmoji_; }
    bool isEmojiVisible() const { return emojiVisible_; }
    double emojiScale() const { return emojiScale_; }
    const std::optional<QString>& activeEmojiEventKey() const { return activeEmojiKey_; }
    // The emoji's box on the overlay at full size (empty when there is no
    // emoji layer); the emoji is drawn scaled about its centre.
    QRectF emojiRect() const;
    // The emoji as painted now on the motion clock: its opacity and scale
    // while it springs in or fades out, at rest otherwise.
    MotionPose emojiPose() const { return emojiPoseAt(now()); }

    // The playhead moved (the playback clock's checks are throttled).
    void throttledEmojiCheck();
    // Looks for the reaction at the playhead and shows or hides the emoji.
    void checkEmojiReaction();
    // The reaction covering `time`; the one triggered by `word` first.
    static std::optional<captions::EmojiTimelineEvent> currentEmojiEvent(
        const std::vector<captions::EmojiTimelineEvent>& timeline,
        const std::optional<QString>& word, double time);
    static QString emojiEventKey(const captions::EmojiTimelineEvent& event);
    static QString normalizeEmojiWord(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void syncPlayhead();
    void refreshTimeline();
    void refreshEmphasis(bool always);
    void endEmojiEvent(const QString& key);
    MotionPose emojiPoseAt(double at) const;
    // Moves the painted emoji from where it is now towards `to`.
    void moveEmoji(const MotionPose& to, const MotionCurve& curve);

    struct StackedForm {
        bool shown = false;
        bool hasBottomRow = false;
        bool activeInBottomRow = false;
    };
    StackedForm stackedForm() const;
    void syncStackedRows();
    double now() const;
    void startMotion();
    bool isMoving(double at) const;
    // The caption as drawn at one moment: the rows moved, and each row's
    // fade (top, bottom) kept apart, to lay the row on as one picture.
    struct Frame {
        BurnCaptionPaint caption;
        double rowOpacity[2] = {1, 1};
    };
    Frame frameAt(double at) const;
    void paintCaption(QPainter& painter, const Frame& frame) const;
    void paintBlock(QPainter& painter, const Frame& frame, const MotionPose& pose) const;

    ClipEditorViewModel& model_;
    int chunkIndex_ = -1;
    int wordIndex_ = -1;
    std::vector<captions::EmojiTimelineEvent> timeline_;
    std::optional<QString> floatingEmoji_;
    bool emojiVisible_ = false;
    double emojiScale_ = kEmojiHiddenScale;
    struct EmojiMove {
        MotionPose from;
        MotionPose to;
        MotionCurve curve;
        double since = 0;
    };
    std::optional<EmojiMove> emojiMove_;
    QSet<QString> consumedEmojiKeys_;
    std::optional<QString> activeEmojiKey_;
    QElapsedTimer lastEmojiCheck_;
    std::set<int> emphasis_;
    QStringList emphasisWords_;

    // Movements.
    struct LeavingBlock {
        Frame caption;
        MotionPose pose;  // as last drawn
        double since = 0;
    };
    std::function<double()> clock_;
    QElapsedTimer wallClock_;
    QTimer frameTimer_;
    std::optional<double> blockSince_;  // when the shown block started entering
    std::vector<LeavingBlock> leaving_;
    Frame lastShown_;
    MotionPose lastShownPose_;
    StackedRowEntry stackedRows_;
};

}  // namespace vantorel::editor
