#pragma once

#include "captions/emoji_reactions.h"
#include "editor/views/caption_burn_layout.h"

#include <QElapsedTimer>
#include <QSet>
#include <QWidget>

#include <optional>
#include <set>

namespace vantorel::editor {

class ClipEditorViewModel;

// The clip's captions over the preview while it plays or is scrubbed: the
// chunk at the playhead in the clip's caption style, drawn as the export
// burns it (font file, size, colours, outline, position, spoken-word
// highlight, emphasis, backdrop), with the automatic emoji reactions above.
// Takes no pointer input.
class LiveCaptionOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LiveCaptionOverlay(ClipEditorViewModel& model, QWidget* parent = nullptr);

    // The caption as laid out for the current size and playhead.
    BurnCaptionPaint currentCaption() const;
    // The shown words (upper-cased when the style asks), empty without a chunk.
    QStringList shownWords() const;
    int shownChunkIndex() const { return chunkIndex_; }

    // Emoji reaction state.
    const std::optional<QString>& floatingEmoji() const { return floatingEmoji_; }
    bool isEmojiVisible() const { return emojiVisible_; }
    double emojiScale() const { return emojiScale_; }
    const std::optional<QString>& activeEmojiEventKey() const { return activeEmojiKey_; }
    // The emoji's box on the overlay (empty when there is no emoji layer).
    QRectF emojiRect() const;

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

    ClipEditorViewModel& model_;
    int chunkIndex_ = -1;
    int wordIndex_ = -1;
    std::vector<captions::EmojiTimelineEvent> timeline_;
    std::optional<QString> floatingEmoji_;
    bool emojiVisible_ = false;
    double emojiScale_ = 0.3;
    QSet<QString> consumedEmojiKeys_;
    std::optional<QString> activeEmojiKey_;
    QElapsedTimer lastEmojiCheck_;
    std::set<int> emphasis_;
    QStringList emphasisWords_;
};

}  // namespace vantorel::editor
