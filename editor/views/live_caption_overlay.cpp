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

double captionBaseSize(captions::CaptionSize size) {
    return captions::exportPointSize(size);
}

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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&model_, &ClipEditorViewModel::playbackChanged, this,
            &LiveCaptionOverlay::syncPlayhead);
    connect(&model_, &ClipEditorViewModel::rangeChanged, this, &LiveCaptionOverlay::syncPlayhead);
    connect(&model_, &ClipEditorViewModel::captionsChanged, this, [this] {
        refreshTimeline();
        refreshEmphasis(true);
        syncPlayhead();
        update();
    });
    connect(&model_, &ClipEditorViewModel::captionStyleChanged, this, [this] {
        refreshTimeline();
        refreshEmphasis(true);
        syncPlayhead();
        update();
    });
    refreshTimeline();
    chunkIndex_ = model_.activeChunkIndex(model_.clipPlaybackTime());
    wordIndex_ = model_.currentCaptionWordIndex();
    refreshEmphasis(true);
    if (model_.captionStyle().emojiReactEnabled) checkEmojiReaction();
}

void LiveCaptionOverlay::syncPlayhead() {
    const int chunk = model_.activeChunkIndex(model_.clipPlaybackTime());
    const int word = model_.currentCaptionWordIndex();
    const bool emoji = model_.captionStyle().emojiReactEnabled;
    if (chunk != chunkIndex_) {
        chunkIndex_ = chunk;
        wordIndex_ = word;
        refreshEmphasis(false);
        if (emoji) {
            consumedEmojiKeys_.clear();
            checkEmojiReaction();
        }
    } else if (word != wordIndex_) {
        wordIndex_ = word;
        if (emoji) checkEmojiReaction();
    } else if (emoji) {
        throttledEmojiCheck();
    }
    update();
}

void LiveCaptionOverlay::refreshTimeline() {
    const size_t before = timeline_.size();
    timeline_ = model_.captionStyle().emojiReactEnabled
                    ? model_.emojiReactTimeline()
                    : std::vector<captions::EmojiTimelineEvent>{};
    if (timeline_.size() != before) {
        consumedEmojiKeys_.clear();
        activeEmojiKey_.reset();
    }
}

void LiveCaptionOverlay::refreshEmphasis(bool always) {
    QStringList words;
    const auto& chunks = model_.captionChunks();
    if (chunkIndex_ >= 0 && chunkIndex_ < static_cast<int>(chunks.size()))
        for (const auto& w : chunks[static_cast<size_t>(chunkIndex_)].words) words << w.word;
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
    if (wordIndex_ >= 0 && wordIndex_ < static_cast<int>(chunk.words.size()))
        input.activeElapsed =
            model_.clipPlaybackTime() - chunk.words[static_cast<size_t>(wordIndex_)].start;
    input.firstLineWordCount = chunk.firstLineWordCount;
    if (style.smartEmphasisEnabled) input.emphasised = emphasis_;
    const double aspect = height() > 0 ? double(width()) / height() : model_.previewAspectRatio();
    return layoutBurnCaption(style, input, burnPlayResolution(aspect));
}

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
    const double side = 0.22 * W * emojiScale_;
    const double block =
        std::max(std::min(W, H) * captionBaseSize(style.size) / 1080.0, 14.0) * 1.55 + 20;
    const double offset = std::isfinite(style.verticalOffset) ? style.verticalOffset : 0.0;
    const double u = 0.12 * H * offset;
    double top = 0;
    switch (style.position) {
        case captions::CaptionPosition::bottom:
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
    paintBurnCaption(p, currentCaption(), QRectF(rect()));
    if (emojiVisible_) {
        const QRectF box = emojiRect();
        if (!box.isEmpty()) {
            p.setFont(emojiFont(box.height() * 0.85));
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignCenter, *floatingEmoji_);
        }
    }
}

// ---- emoji reactions ------------------------------------------------------------

QString LiveCaptionOverlay::emojiEventKey(const captions::EmojiTimelineEvent& event) {
    return QString::asprintf("%.3f", event.startTime) + u'-' + event.emoji + u'-' +
           event.triggerWord;
}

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
    if (!wanted.isEmpty()) {
        for (const auto* event : candidates)
            if (normalizeEmojiWord(event->triggerWord) == wanted) return *event;
    }
    return *candidates.front();
}

void LiveCaptionOverlay::throttledEmojiCheck() {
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
    const double t = model_.clipPlaybackTime();
    int trigger = -1;
    for (size_t i = 0; i < words.size(); ++i) {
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
        if (consumedEmojiKeys_.contains(key)) return;
        consumedEmojiKeys_.insert(key);
        activeEmojiKey_ = key;
        floatingEmoji_ = event->emoji;
        emojiScale_ = 1.0;
        emojiVisible_ = true;
        const int delay = static_cast<int>(std::lround(std::max(event->endTime - t, 0.05) * 1000));
        QTimer::singleShot(delay, this, [this, key] { endEmojiEvent(key); });
        update();
        return;
    }
    if (emojiVisible_ && !activeEmojiKey_) {
        emojiVisible_ = false;
        emojiScale_ = 0.3;
        update();
    }
}

void LiveCaptionOverlay::endEmojiEvent(const QString& key) {
    if (activeEmojiKey_ != key) return;
    emojiVisible_ = false;
    emojiScale_ = 0.3;
    activeEmojiKey_.reset();
    update();
}

}  // namespace vantorel::editor
