/*
 * Draws the clip's current caption and a floating emoji, and animates both as playback goes on.
 * Model signals lead to syncPlayhead, which looks up the active chunk and word and starts the
 * movements a change calls for; a frame timer then repaints until isMoving reports rest. Each
 * paint lays the caption out anew, applies the poses for that moment and keeps the result, which
 * becomes the leaving block when the chunk changes. Movements are stored as start times on the
 * clock behind now(), so a late frame does not slow them down.
 */
#include "editor/views/live_caption_overlay.h"

#include "captions/keyword_emphasis.h"
#include "editor/clip_editor_view_model.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace {

constexpr double kEmojiCheckInterval = 0.2;  // seconds between playback-driven checks
constexpr int kFrameInterval = 16;           // milliseconds between frames while moving
// Quick scrubbing can change chunks faster than blocks fade out. Beyond this number the oldest is
// dropped, which limits the layers a single paint has to draw.
constexpr size_t kMaxLeavingBlocks = 3;

double captionBaseSize(captions::CaptionSize size) {
    return captions::exportPointSize(size);
}

// The list of font families is searched once and the answer kept, since this runs within painting.
// Without the emoji family the system's general font is used. Qt needs a pixel size above zero,
// hence the lower bound of 1.
QFont emojiFont(double pixelSize) {
    static const QString family = QStringLiteral("Noto Color Emoji");
    static const bool installed = QFontDatabase::families().contains(family);
    QFont font = installed ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    return font;
}

}  // namespace

LiveCaptionOverlay::LiveCaptionOverlay(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("liveCaptionOverlay"));
    // Without this the overlay would take the clicks meant for the widgets under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    wallClock_.start();
    frameTimer_.setInterval(kFrameInterval);
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        const double t = now();
        // Once nothing moves, the finished blocks and the entry time are dropped, so later paints
        // draw the block at rest and need no layer for it.
        if (!isMoving(t)) {
            frameTimer_.stop();
            leaving_.clear();
            blockSince_.reset();
        }
        // Also runs on the turn that stops the timer, so the last frame shows the resting state
        // and not the final step before it.
        update();
    });
    connect(&model_.playback(), &EditorPlaybackModel::playbackChanged, this,
            &LiveCaptionOverlay::syncPlayhead);
    connect(&model_, &ClipEditorViewModel::rangeChanged, this, &LiveCaptionOverlay::syncPlayhead);
    connect(&model_, &ClipEditorViewModel::captionsChanged, this, [this] {
        refreshTimeline();
        // Forced, because the surrounding caption text can change while this chunk's words stay
        // the same. If syncPlayhead then finds another chunk, it works the emphasis out again for
        // that one.
        refreshEmphasis(true);
        syncPlayhead();
        update();
    });
    connect(&model_, &ClipEditorViewModel::captionStyleChanged, this, [this] {
        // The style decides whether emoji reactions are on, so a style change can fill or empty
        // the timeline.
        refreshTimeline();
        refreshEmphasis(true);
        syncPlayhead();
        update();
    });
    refreshTimeline();
    // The indices are set directly instead of through syncPlayhead, so the first block stands at
    // rest and does not play an entry.
    chunkIndex_ = model_.activeChunkIndex(model_.captionPlayhead());
    wordIndex_ = model_.currentCaptionWordIndex();
    refreshEmphasis(true);
    if (model_.captionStyle().emojiReactEnabled) checkEmojiReaction();
    syncStackedRows();
}

// Compares the model's chunk and word with the stored indices. A new chunk starts the block
// transition, a new word only checks the emoji, and with neither the emoji check is throttled,
// because playback changes call this again and again.
void LiveCaptionOverlay::syncPlayhead() {
    const int chunk = model_.activeChunkIndex(model_.captionPlayhead());
    const int word = model_.currentCaptionWordIndex();
    const bool emoji = model_.captionStyle().emojiReactEnabled;
    if (chunk != chunkIndex_) {
        // The block drawn last leaves as it was while the new one comes in.
        const double t = now();
        // Filled by paintEvent, so a chunk that was never painted, or a gap without caption,
        // leaves nothing to fade out.
        if (!lastShown_.caption.isEmpty()) {
            if (leaving_.size() >= kMaxLeavingBlocks) leaving_.erase(leaving_.begin());
            leaving_.push_back({std::move(lastShown_), lastShownPose_, t});
            // Emptied so that a second chunk change before the next paint cannot add the same
            // block twice.
            lastShown_ = {};
        }
        blockSince_ = t;
        startMotion();
        // Both indices must be stored before the calls below, which read them to find the new
        // chunk's words.
        chunkIndex_ = chunk;
        wordIndex_ = word;
        refreshEmphasis(false);
        if (emoji) {
            // An emoji plays once per visit to a chunk; forgetting the keys lets it play again
            // when playback returns.
            consumedEmojiKeys_.clear();
            checkEmojiReaction();
        }
    } else if (word != wordIndex_) {
        wordIndex_ = word;
        if (emoji) checkEmojiReaction();
    } else if (emoji) {
        throttledEmojiCheck();
    }
    syncStackedRows();
    update();
}

// ---- movements --------------------------------------------------------------------

void LiveCaptionOverlay::setMotionClock(std::function<double()> clock) {
    // The clock must count in seconds, and an empty function goes back to the wall clock. Start
    // times already stored are not converted, so a change in the middle of a movement would make
    // it jump.
    clock_ = std::move(clock);
}

double LiveCaptionOverlay::now() const {
    return clock_ ? clock_() : static_cast<double>(wallClock_.nsecsElapsed()) / 1e9;
}

void LiveCaptionOverlay::startMotion() {
    // Starting a running QTimer begins its interval again, so calls arriving faster than the
    // interval would keep putting the next frame off.
    if (!frameTimer_.isActive()) frameTimer_.start();
}

bool LiveCaptionOverlay::isMoving(double at) const {
    // Entering and leaving blocks share this length, and paintEvent drops leaving blocks by the
    // same measure.
    const double block = chunkTransitionCurve().length();
    if (blockSince_ && at - *blockSince_ < block) return true;
    for (const auto& l : leaving_)
        if (at - l.since < block) return true;
    if (emojiMove_ && at - emojiMove_->since < emojiMove_->curve.length()) return true;
    return stackedRows_.isMoving(model_.captionStyle().stackedRowEnterTransition, at);
}

LiveCaptionOverlay::StackedForm LiveCaptionOverlay::stackedForm() const {
    StackedForm form;
    const auto& chunks = model_.captionChunks();
    // The stored index can be older than the model's chunk list, so it is checked against the
    // present size as well.
    if (!model_.captionStyle().stackedDuoEnabled || !model_.isCaptionsEnabled() ||
        !model_.isPreviewGeometryReady() || chunkIndex_ < 0 ||
        chunkIndex_ >= static_cast<int>(chunks.size()))
        return form;
    const auto& chunk = chunks[static_cast<size_t>(chunkIndex_)];
    const auto count = static_cast<qint64>(chunk.words.size());
    if (count == 0) return form;
    form.shown = true;
    // With five words and a split of 2, words 0 and 1 form the top row and words 2 to 4 the bottom
    // one. A split of 0 or 5 leaves a single row, and then no word counts as being in the bottom
    // row.
    const qint64 split = chunk.firstLineWordCount.value_or(0);
    form.hasBottomRow = split >= 1 && split < count;
    form.activeInBottomRow = form.hasBottomRow && wordIndex_ >= 0 && wordIndex_ >= split;
    return form;
}

void LiveCaptionOverlay::syncStackedRows() {
    const StackedForm form = stackedForm();
    if (!form.shown) {
        stackedRows_.hide();
        return;
    }
    if (stackedRows_.show(chunkIndex_, form.hasBottomRow, form.activeInBottomRow, now())) {
        // The hidden rows are drawn first; they enter on the next turn.
        const int ticket = stackedRows_.pendingTicket();
        QTimer::singleShot(0, this, [this, ticket] {
            // Worked out again, since the chunk or word may have changed between setting the timer
            // and this turn.
            const StackedForm f = stackedForm();
            stackedRows_.enterPending(ticket, f.hasBottomRow, f.activeInBottomRow, now());
            update();
        });
    }
    if (isMoving(now())) startMotion();
}

// Only the row movement follows the given time; the layout itself comes from currentCaption, which
// reads the playback position on its own.
LiveCaptionOverlay::Frame LiveCaptionOverlay::frameAt(double at) const {
    Frame frame;
    frame.caption = currentCaption();
    if (frame.caption.isEmpty() || !stackedForm().shown) return frame;
    const auto transition = model_.captionStyle().stackedRowEnterTransition;
    // Fly distances are preview points; the caption is laid out in pixels of
    // the play resolution.
    const double fly =
        width() > 0 ? kRowFlyDistance * frame.caption.playRes.width() / width() : kRowFlyDistance;
    MotionPose poses[] = {stackedRows_.pose(0, transition, at, fly),
                          stackedRows_.pose(1, transition, at, fly)};
    // A row fades as one picture (its outline does not show through its
    // fill), so its fade is kept apart from the rest of its movement.
    for (int r = 0; r < 2; ++r) {
        frame.rowOpacity[r] = poses[r].opacity;
        poses[r].opacity = 1;
    }
    // Underlays take the pose of the row they belong to, or an effect's copies would stay behind
    // while the row flies in. Any row index above zero counts as the bottom row.
    for (auto* rows : {&frame.caption.rows, &frame.caption.underlays})
        for (auto& row : *rows) composeRowMotion(row.motion, poses[row.rowIndex > 0 ? 1 : 0]);
    return frame;
}

// Multiplies the separate row fades back into the rows, giving a caller one complete caption.
// Painting keeps them apart and goes through paintCaption instead.
BurnCaptionPaint LiveCaptionOverlay::shownCaption() const {
    Frame frame = frameAt(now());
    for (auto* rows : {&frame.caption.rows, &frame.caption.underlays})
        for (auto& row : *rows) row.motion.opacity *= frame.rowOpacity[row.rowIndex > 0 ? 1 : 0];
    return frame.caption;
}

namespace {

// A transparent picture of the widget's size for drawing one layer into.
QImage layerFor(const QWidget& widget) {
    // The picture is made in device pixels and told its ratio: a widget 300 wide at ratio 2 gets
    // 600 pixels, yet is still drawn on in widget coordinates and stays sharp.
    const qreal dpr = widget.devicePixelRatioF();
    QImage layer((QSizeF(widget.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, which would show around the text.
    layer.fill(Qt::transparent);
    return layer;
}

void paintInto(QImage& layer, const BurnCaptionPaint& caption, const QRectF& target) {
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setRenderHint(QPainter::TextAntialiasing);
    paintBurnCaption(lp, caption, target);
}

}  // namespace

void LiveCaptionOverlay::paintCaption(QPainter& painter, const Frame& frame) const {
    const QRectF target(rect());
    // With both rows fully shown there is nothing to blend, so the caption is painted directly and
    // no layer is allocated.
    if (frame.rowOpacity[0] >= 1 && frame.rowOpacity[1] >= 1) {
        paintBurnCaption(painter, frame.caption, target);
        return;
    }
    // The backdrop stays; each row (with the copies its effect lays under it)
    // is drawn on its own layer and laid on with its fade.
    if (frame.caption.backdrop) {
        BurnCaptionPaint backdrop = frame.caption;
        for (auto* rows : {&backdrop.rows, &backdrop.underlays})
            for (auto& row : *rows) row.motion.opacity = 0;
        paintBurnCaption(painter, backdrop, target);
    }
    for (int r = 0; r < 2; ++r) {
        const double opacity = std::clamp(frame.rowOpacity[r], 0.0, 1.0);
        if (opacity <= 0) continue;
        BurnCaptionPaint part = frame.caption;
        // The backdrop was painted once above. Left in, it would be laid down again with each row,
        // making a translucent one denser and fading it along with the row.
        part.backdrop.reset();
        for (auto* rows : {&part.rows, &part.underlays})
            std::erase_if(*rows,
                          [r](const BurnRowPaint& row) { return (row.rowIndex > 0 ? 1 : 0) != r; });
        if (part.isEmpty()) continue;
        if (opacity >= 1) {
            paintBurnCaption(painter, part, target);
            continue;
        }
        QImage layer = layerFor(*this);
        paintInto(layer, part, target);
        painter.save();
        // Multiplied onto the painter's own opacity, so a fade set by the caller is kept.
        painter.setOpacity(painter.opacity() * opacity);
        painter.drawImage(QPointF(0, 0), layer);
        painter.restore();
    }
}

void LiveCaptionOverlay::paintBlock(QPainter& painter, const Frame& frame,
                                    const MotionPose& pose) const {
    const BurnCaptionPaint& caption = frame.caption;
    if (caption.isEmpty() || pose.opacity <= 0) return;
    if (pose.isRest()) {
        paintCaption(painter, frame);
        return;
    }
    // The block fades and scales as one picture, backdrop included.
    QImage layer = layerFor(*this);
    {
        // This painter has to end before the layer is drawn further down, which the inner scope
        // ensures.
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setRenderHint(QPainter::TextAntialiasing);
        paintCaption(lp, frame);
    }
    QRectF box = burnCaptionBounds(caption, QRectF(rect()));
    if (caption.backdrop && !caption.playRes.isEmpty()) {
        // The backdrop is in pixels of the play resolution and the text bounds are in widget
        // units. With a play width of 1080 on a widget 360 wide, a backdrop at x 90 lies at 30.
        // Joining both boxes puts the centre of scaling in the middle of the whole block.
        const double sx = double(width()) / caption.playRes.width();
        const double sy = double(height()) / caption.playRes.height();
        const QRectF& b = *caption.backdrop;
        box |= QRectF(b.x() * sx, b.y() * sy, b.width() * sx, b.height() * sy);
    }
    const QPointF centre = box.center();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The transforms act on the picture in reverse order: its centre is brought to the origin and
    // shifted by dx, then scaled, then put back. The shift is therefore scaled along with the
    // block.
    painter.translate(centre);
    painter.scale(pose.scale, pose.scale);
    painter.translate(-centre + QPointF(pose.dx, 0));
    painter.setOpacity(painter.opacity() * std::clamp(pose.opacity, 0.0, 1.0));
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

void LiveCaptionOverlay::refreshTimeline() {
    const size_t before = timeline_.size();
    timeline_ = model_.captionStyle().emojiReactEnabled
                    ? model_.emojiReactTimeline()
                    : std::vector<captions::EmojiTimelineEvent>{};
    if (timeline_.size() != before) {
        consumedEmojiKeys_.clear();
        // Without an active key the pending endEmojiEvent does nothing. An emoji still showing is
        // then hidden by the next checkEmojiReaction that gets as far as finding no event.
        activeEmojiKey_.reset();
    }
}

void LiveCaptionOverlay::refreshEmphasis(bool always) {
    QStringList words;
    const auto& chunks = model_.captionChunks();
    if (chunkIndex_ >= 0 && chunkIndex_ < static_cast<int>(chunks.size()))
        for (const auto& w : chunks[static_cast<size_t>(chunkIndex_)].words) words << w.word;
    // Working out the emphasis takes the text of all captions, so it is skipped while the words
    // are unchanged unless the caller knows that something else did change.
    if (!always && words == emphasisWords_) return;
    emphasisWords_ = words;
    QStringList texts;
    for (const auto& line : model_.captions()) texts << line.text;
    emphasis_ = words.isEmpty() ? std::set<int>{}
                                : captions::SmartEmphasisService::shared().emphasizedWordIndices(
                                      words, texts.join(u' '));
}

BurnCaptionPaint LiveCaptionOverlay::currentCaption() const {
    const auto& chunks = model_.captionChunks();
    if (!model_.isCaptionsEnabled() || !model_.isPreviewGeometryReady() || chunkIndex_ < 0 ||
        chunkIndex_ >= static_cast<int>(chunks.size()))
        return {};
    const auto& chunk = chunks[static_cast<size_t>(chunkIndex_)];
    if (chunk.words.empty()) return {};
    const auto& style = model_.captionStyle();
    BurnCaptionInput input;
    input.words = chunk.words;
    QStringList texts;
    for (const auto& w : chunk.words) texts << w.word;
    input.text = texts.join(u' ');
    input.activeWord = wordIndex_;
    // Time since the active word began: a word starting at 3.2 s with playback at 3.5 s gives 0.3.
    // Without a valid word the field keeps its default.
    if (wordIndex_ >= 0 && wordIndex_ < static_cast<int>(chunk.words.size()))
        input.activeElapsed = model_.playback().clipPlaybackTime() -
                              chunk.words[static_cast<size_t>(wordIndex_)].start;
    input.firstLineWordCount = chunk.firstLineWordCount;
    if (style.smartEmphasisEnabled) input.emphasised = emphasis_;
    // Before the widget has a height, the model's ratio stands in and a division by zero is
    // avoided.
    const double aspect = height() > 0 ? double(width()) / height() : model_.previewAspectRatio();
    return layoutBurnCaption(style, input, burnPlayResolution(aspect));
}

// Does not ask whether captions are enabled or the geometry is ready, unlike currentCaption, so it
// can return words while nothing is drawn.
QStringList LiveCaptionOverlay::shownWords() const {
    QStringList words;
    const auto& chunks = model_.captionChunks();
    if (chunkIndex_ < 0 || chunkIndex_ >= static_cast<int>(chunks.size())) return words;
    for (const auto& w : chunks[static_cast<size_t>(chunkIndex_)].words)
        words << (model_.captionStyle().forceAllCaps ? w.word.toUpper() : w.word);
    return words;
}

QRectF LiveCaptionOverlay::emojiRect() const {
    const auto& style = model_.captionStyle();
    if (!style.emojiReactEnabled || !floatingEmoji_) return {};
    const double W = width();
    const double H = height();
    const double side = 0.22 * W;
    // An estimate of the caption's height, not its real layout. A size of 60 on a widget of 360 by
    // 640 gives 360 * 60 / 1080 = 20, then 20 * 1.55 + 20 = 51. The floor of 14 keeps room on very
    // small previews.
    const double block =
        std::max(std::min(W, H) * captionBaseSize(style.size) / 1080.0, 14.0) * 1.55 + 20;
    const double offset = std::isfinite(style.verticalOffset) ? style.verticalOffset : 0.0;
    // A positive offset moves the emoji away from the caption's edge: up for a bottom caption,
    // down for a top one.
    const double u = 0.12 * H * offset;
    double top = 0;
    switch (style.position) {
        case captions::CaptionPosition::bottom:
            // Continuing that example without an offset, the side is 79.2 and the top 640 - (38.4
            // + 51 + 16) - 79.2 = 455.4, which leaves 16 between the emoji and the estimated
            // caption.
            top = H - (u + 0.06 * H + block + 16) - side;
            break;
        case captions::CaptionPosition::top:
            top = u + 0.06 * H + block + 16;
            break;
        case captions::CaptionPosition::center:
            top = H / 2 - (u + 0.5 * H + 0.5 * block + 16) / 2 - side / 2;
            break;
    }
    return QRectF((W - side) / 2, top, side, side);
}

void LiveCaptionOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double t = now();
    const double block = chunkTransitionCurve().length();
    // Repaints also come from outside the frame timer, so finished blocks are removed here as
    // well.
    std::erase_if(leaving_, [&](const LeavingBlock& l) { return t - l.since >= block; });
    for (const auto& l : leaving_) {
        MotionPose pose = l.pose;
        // The fade is multiplied onto the pose the block was last drawn with. A block replaced at
        // 0.6 of its opacity and now at half its fade is drawn at 0.3, so an interrupted entry
        // does not flash to full strength.
        pose.opacity *= leavingBlockPose(t - l.since).opacity;
        paintBlock(p, l.caption, pose);
    }
    Frame shown = frameAt(t);
    const MotionPose pose = blockSince_ ? enteringBlockPose(t - *blockSince_) : MotionPose{};
    paintBlock(p, shown, pose);
    // Kept for syncPlayhead, which turns this picture and pose into a leaving block. The frame is
    // moved from and must not be read after this.
    lastShown_ = std::move(shown);
    lastShownPose_ = pose;
    const MotionPose emoji = emojiPoseAt(t);
    const QRectF box = emojiRect();
    if (emoji.opacity > 0 && !box.isEmpty()) {
        p.save();
        p.setOpacity(emoji.opacity);
        // Moves the origin to the middle of the box, so the emoji grows and shrinks in place.
        p.translate(box.center());
        p.scale(emoji.scale, emoji.scale);
        p.translate(-box.center());
        p.setFont(emojiFont(box.height() * 0.85));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, *floatingEmoji_);
        p.restore();
    }
}

// ---- emoji reactions ------------------------------------------------------------

QString LiveCaptionOverlay::emojiEventKey(const captions::EmojiTimelineEvent& event) {
    return QString::asprintf("%.3f", event.startTime) + u'-' + event.emoji + u'-' +
           event.triggerWord;
}

// Lets words match however they are punctuated: punctuation and blanks go from both ends, and
// straight or curly apostrophes from anywhere, so "Don’t!" becomes "dont".
QString LiveCaptionOverlay::normalizeEmojiWord(const QString& text) {
    QString t = text.toLower();
    auto trims = [](QChar c) { return c.isPunct() || c == u' ' || c == u'\t'; };
    qsizetype from = 0;
    qsizetype to = t.size();
    while (from < to && trims(t.at(from))) ++from;
    while (to > from && trims(t.at(to - 1))) --to;
    t = t.mid(from, to - from);
    t.remove(u'\'');
    t.remove(QChar(0x2019));
    return t;
}

std::optional<captions::EmojiTimelineEvent> LiveCaptionOverlay::currentEmojiEvent(
    const std::vector<captions::EmojiTimelineEvent>& timeline, const std::optional<QString>& word,
    double time) {
    std::vector<const captions::EmojiTimelineEvent*> candidates;
    for (const auto& event : timeline)
        if (event.startTime <= time && time < event.endTime) candidates.push_back(&event);
    if (candidates.empty()) return std::nullopt;
    const QString wanted = word ? normalizeEmojiWord(*word) : QString();
    // Among events running at the same time, the one triggered by the given word wins; otherwise
    // the first in timeline order is taken. An empty word is not compared, as it would match a
    // trigger made of punctuation alone.
    if (!wanted.isEmpty()) {
        for (const auto* event : candidates)
            if (normalizeEmojiWord(event->triggerWord) == wanted) return *event;
    }
    return *candidates.front();
}

void LiveCaptionOverlay::throttledEmojiCheck() {
    // The first call always passes, as the timer is not yet valid. This measures real time and not
    // the motion clock.
    if (lastEmojiCheck_.isValid() && lastEmojiCheck_.elapsed() <= kEmojiCheckInterval * 1000)
        return;
    lastEmojiCheck_.start();
    checkEmojiReaction();
}

void LiveCaptionOverlay::checkEmojiReaction() {
    const auto& chunks = model_.captionChunks();
    if (chunkIndex_ < 0 || chunkIndex_ >= static_cast<int>(chunks.size())) return;
    const auto& words = chunks[static_cast<size_t>(chunkIndex_)].words;
    if (words.empty()) return;
    const double t = model_.playback().clipPlaybackTime();
    int trigger = -1;
    for (size_t i = 0; i < words.size(); ++i) {
        // A word counts from 0.38 s before its start until 0.15 s after its end: one from 2.00 to
        // 2.30 is taken from 1.62 until 2.45. Where two such spans overlap, the earlier word wins.
        if (words[i].start - 0.38 <= t && t < words[i].end + 0.15) {
            trigger = static_cast<int>(i);
            break;
        }
    }
    if (trigger < 0) trigger = wordIndex_;
    std::optional<QString> word;
    if (trigger >= 0 && trigger < static_cast<int>(words.size()))
        word = words[static_cast<size_t>(trigger)].word;
    const auto event = currentEmojiEvent(timeline_, word, t);
    if (event) {
        const QString key = emojiEventKey(*event);
        // An event already shown is left alone, or each further check would start its movement and
        // its end timer again.
        if (consumedEmojiKeys_.contains(key)) return;
        consumedEmojiKeys_.insert(key);
        activeEmojiKey_ = key;
        floatingEmoji_ = event->emoji;
        emojiScale_ = 1.0;
        emojiVisible_ = true;
        moveEmoji({1.0, 1.0, 0}, emojiShowCurve());
        // Milliseconds until the event ends, at least 50: an event ending at 3.0 found at 1.8
        // gives 1200. The timer runs in real time, so pausing playback does not prolong the emoji.
        const int delay = static_cast<int>(std::lround(std::max(event->endTime - t, 0.05) * 1000));
        QTimer::singleShot(delay, this, [this, key] { endEmojiEvent(key); });
        update();
        return;
    }
    // Reached only when no event is running. An emoji that still has an active key is left to its
    // own end timer.
    if (emojiVisible_ && !activeEmojiKey_) {
        emojiVisible_ = false;
        emojiScale_ = kEmojiHiddenScale;
        moveEmoji({0.0, kEmojiHiddenScale, 0}, emojiHideCurve(false));
        update();
    }
}

void LiveCaptionOverlay::endEmojiEvent(const QString& key) {
    // A timer can outlast its event. If another emoji has taken over, or the key was cleared, the
    // late call must not hide what is showing now.
    if (activeEmojiKey_ != key) return;
    emojiVisible_ = false;
    emojiScale_ = kEmojiHiddenScale;
    moveEmoji({0.0, kEmojiHiddenScale, 0}, emojiHideCurve(true));
    activeEmojiKey_.reset();
    update();
}

MotionPose LiveCaptionOverlay::emojiPoseAt(double at) const {
    if (!emojiMove_) return {emojiVisible_ ? 1.0 : 0.0, emojiScale_, 0};
    return emojiPoseAlong(emojiMove_->from, emojiMove_->to, emojiMove_->curve,
                          at - emojiMove_->since);
}

void LiveCaptionOverlay::moveEmoji(const MotionPose& to, const MotionCurve& curve) {
    const double t = now();
    // The new movement starts from the pose reached at this moment, so one that interrupts another
    // goes on from there without a jump.
    emojiMove_ = EmojiMove{emojiPoseAt(t), to, curve, t};
    startMotion();
}

}  // namespace vantorel::editor
