#include "transcript/word_trim_transcript_view.h"

#include "editor/clip_editor_view_model.h"
#include "transcript/transcript_symbols.h"
#include "transcript/transcript_text.h"
#include "transcript/word_sheets.h"
#include "ui/design_tokens.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::transcript {

namespace DS = ui::DS;
using Placement = captions::CaptionTimingRepair::WordInsertPlacement;

std::vector<WordTrimDisplayItem> speakerTurns(const std::vector<editor::TrimWordItem>& words) {
    std::vector<WordTrimDisplayItem> out;
    std::optional<qint64> current;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const qint64 speaker = words[i].speakerID.value_or(1);
        if (!current || *current != speaker) {
            out.push_back({speaker, -1,
                           QStringLiteral("speaker-%1-%2")
                               .arg(speaker)
                               .arg(words[i].id.toString(QUuid::WithoutBraces).toUpper())});
            current = speaker;
        }
        out.push_back({std::nullopt, int(i), {}});
    }
    return out;
}

QColor speakerColor(qint64 speaker) {
    static const QColor colours[] = {QColor(0x0A, 0x84, 0xFF), QColor(0x30, 0xD1, 0x58),
                                     QColor(0xFF, 0x9F, 0x0A), QColor(0xBF, 0x5A, 0xF2),
                                     QColor(0xFF, 0x37, 0x5F), QColor(0x40, 0xC8, 0xE0),
                                     QColor(0x5E, 0x5C, 0xE6)};
    // Below 1 (never assigned here, but a stored transcript may hold one): grey.
    if (speaker < 1) return QColor(0x8E, 0x8E, 0x93);
    return colours[(speaker - 1) % 7];
}

WordChipMetrics wordChipMetrics(double f) {
    return {std::max(0.28 * f, 4.0), std::max(0.22 * f, 3.0), std::max(0.35 * f, 4.0),
            std::max(0.42 * f, 6.0), std::max(0.55 * f, 8.0), std::max(0.7 * f, 10.0)};
}

QColor wordChipFill(bool inClip, bool active, bool hovered) {
    const auto tinted = [](QColor c, double alpha) {
        c.setAlphaF(float(alpha));
        return c;
    };
    if (active) return tinted(DS::accent(), 0.28);
    if (hovered) return inClip ? tinted(DS::success(), 0.14) : tinted(DS::accent(), 0.12);
    if (inClip) return tinted(DS::textPrimary(), 0.04);
    return Qt::transparent;
}

std::optional<int> activeWordIndex(const std::vector<editor::TrimWordItem>& words, double time) {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].absoluteStart <= time && time < words[i].absoluteEnd) return int(i);
    return std::nullopt;
}

std::optional<int> clipWordsScrollTarget(const std::vector<editor::TrimWordItem>& words,
                                         double start, double end, double playhead) {
    if (!(start < end) || words.empty()) return std::nullopt;
    if (start <= playhead && playhead < end)
        if (const auto under = activeWordIndex(words, playhead)) return under;
    if (const auto atIn = activeWordIndex(words, start)) return atIn;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].absoluteEnd > start && words[i].absoluteStart < end) return int(i);
    return std::nullopt;
}

QString WordInsertTarget::subtitle() const {
    return WordInsertSheet::subtitleFor(item.text, isAfter());
}

QString WordTrimTranscriptView::fontSizeKey() {
    return QStringLiteral("vantorel.wordTrim.fontSize");
}

namespace {

constexpr double kSideMargin = 20.0;
constexpr double kTopMargin = 16.0;

QFont chipFont(double size, QFont::Weight weight) {
    QFont f = DS::fontBody();
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(weight);
    return f;
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// The words as chips wrapping at the column's width, speaker labels on rows of
// their own. The layout is kept until the words, the width or the size change.
class WordFlow : public QWidget {
public:
    WordFlow(editor::ClipEditorViewModel& model, WordTrimTranscriptView& view,
             std::function<void(int)> onClick, std::function<void(int, QPoint)> onMenu)
        : QWidget(nullptr),
          model_(model),
          view_(view),
          onClick_(std::move(onClick)),
          onMenu_(std::move(onMenu)) {
        setMouseTracking(true);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    struct Placed {
        QRectF rect;
        WordTrimDisplayItem item;
    };

    void invalidate() {
        placedWidth_ = -1;
        widths_.clear();
        updateGeometry();
        update();
    }

    const std::vector<Placed>& placed(int width) const {
        if (width != placedWidth_) {
            placed_ = layOut(width);
            placedWidth_ = width;
            wordSlot_.assign(model_.captionText().wordTrimWords().size(), -1);
            for (std::size_t i = 0; i < placed_.size(); ++i)
                if (placed_[i].item.wordIndex >= 0)
                    wordSlot_[std::size_t(placed_[i].item.wordIndex)] = int(i);
        }
        return placed_;
    }

    QRect wordRect(int index) const {
        placed(width());
        if (index < 0 || std::size_t(index) >= wordSlot_.size() ||
            wordSlot_[std::size_t(index)] < 0)
            return {};
        return placed_[std::size_t(wordSlot_[std::size_t(index)])].rect.toAlignedRect();
    }

    void repaintWord(std::optional<int> index) {
        if (index) update(wordRect(*index).adjusted(-2, -2, 2, 2));
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const auto& all = placed(width);
        double bottom = 0;
        for (auto it = all.rbegin(); it != all.rend() && it - all.rbegin() < 40; ++it)
            bottom = std::max(bottom, it->rect.bottom());
        return int(std::ceil(bottom + kTopMargin));
    }
    QSize sizeHint() const override {
        return {WordTrimTranscriptView::kWidth, heightForWidth(WordTrimTranscriptView::kWidth)};
    }

    int wordAt(const QPoint& pos) const {
        for (const auto& p : placed(width()))
            if (p.item.wordIndex >= 0 && p.rect.contains(pos)) return p.item.wordIndex;
        return -1;
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const int index = wordAt(help->pos());
            if (index >= 0)
                QToolTip::showText(
                    help->globalPos(),
                    wordTimeText(
                        model_.captionText().wordTrimWords()[std::size_t(index)].absoluteStart),
                    this, wordRect(index));
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& words = model_.captionText().wordTrimWords();
        const double f = view_.fontSize();
        const WordChipMetrics m = wordChipMetrics(f);
        const double playhead = model_.playback().currentTime();
        const QRectF dirty = event->rect();
        const auto& all = placed(width());
        // Rows run down the list, so the first chip that can show is found by halving.
        auto it = std::lower_bound(all.begin(), all.end(), dirty.top() - 40.0,
                                   [](const Placed& a, double y) { return a.rect.bottom() < y; });
        for (; it != all.end() && it->rect.top() <= dirty.bottom(); ++it) {
            const Placed& placed = *it;
            if (!placed.rect.intersects(dirty)) continue;
            if (placed.item.speaker) {
                const QColor colour = speakerColor(*placed.item.speaker);
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(colour, 0.15));
                const QRectF pill = placed.rect;
                p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
                QFont font = chipFont(m.labelSize, QFont::Bold);
                p.setFont(font);
                p.setPen(colour);
                p.drawText(pill, Qt::AlignCenter,
                           QStringLiteral("Speaker %1").arg(*placed.item.speaker));
                continue;
            }
            const auto& word = words[std::size_t(placed.item.wordIndex)];
            const bool inClip = view_.isInClip(word);
            const bool active = word.absoluteStart <= playhead && playhead < word.absoluteEnd;
            const bool hovered = placed.item.wordIndex == hovered_ && isEnabled();
            const QRectF r = placed.rect;
            p.setPen(Qt::NoPen);
            p.setBrush(wordChipFill(inClip, active, hovered));
            p.drawRoundedRect(r, m.cornerRadius, m.cornerRadius);
            if (active) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(withAlpha(DS::accent(), 0.55), 1.0));
                p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), m.cornerRadius, m.cornerRadius);
            }
            const QFont font =
                chipFont(f, active ? QFont::DemiBold : (inClip ? QFont::Medium : QFont::Normal));
            p.setFont(font);
            const QColor text = active || inClip ? DS::textPrimary() : DS::textSecondary();
            p.setPen(withAlpha(text, inClip ? 1.0 : 0.42));
            p.drawText(r, Qt::AlignCenter, word.text);
            if (!inClip) {
                const QFontMetricsF fm(font);
                const double w = fm.horizontalAdvance(word.text);
                const double y = r.center().y() + fm.strikeOutPos() * 0.1;
                p.setPen(QPen(withAlpha(DS::textSecondary(), 0.55), std::max(1.0, f / 14.0)));
                p.drawLine(QPointF(r.center().x() - w / 2, y), QPointF(r.center().x() + w / 2, y));
            }
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const int over = wordAt(event->position().toPoint());
        if (over == hovered_) return;
        const int previous = hovered_;
        hovered_ = over;
        repaintWord(previous >= 0 ? std::optional<int>(previous) : std::nullopt);
        repaintWord(over >= 0 ? std::optional<int>(over) : std::nullopt);
    }

    void leaveEvent(QEvent*) override {
        const int previous = hovered_;
        hovered_ = -1;
        if (previous >= 0) repaintWord(previous);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const int index = wordAt(event->position().toPoint());
        if (index >= 0) onClick_(index);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        const int index = wordAt(event->pos());
        if (index >= 0) onMenu_(index, event->globalPos());
    }

private:
    std::vector<Placed> layOut(int width) const {
        const auto& words = model_.captionText().wordTrimWords();
        const double f = view_.fontSize();
        const WordChipMetrics m = wordChipMetrics(f);
        const QFontMetricsF chipMetrics(chipFont(f, QFont::DemiBold));
        const QFontMetricsF labelMetrics(chipFont(m.labelSize, QFont::Bold));
        const double chipHeight = chipMetrics.height() + 2 * m.verticalMargin;
        const double available = std::max(width - 2 * kSideMargin, 1.0);
        std::vector<Placed> out;
        out.reserve(words.size() + 8);
        double x = 0;
        double y = kTopMargin;
        double rowHeight = 0;
        bool rowHasItems = false;
        const auto newRow = [&] {
            if (rowHasItems) y += rowHeight + m.lineSpacing;
            x = 0;
            rowHeight = 0;
            rowHasItems = false;
        };
        for (const auto& item : speakerTurns(words)) {
            if (item.speaker) {
                newRow();
                const QString text = QStringLiteral("Speaker %1").arg(*item.speaker);
                const QSizeF size(labelMetrics.horizontalAdvance(text) + 12,
                                  labelMetrics.height() + 6);
                out.push_back({QRectF(QPointF(kSideMargin, y + 4), size), item});
                rowHeight = size.height() + 4;
                rowHasItems = true;
                newRow();
                continue;
            }
            const QString& text = words[std::size_t(item.wordIndex)].text;
            auto known = widths_.constFind(text);
            if (known == widths_.constEnd())
                known = widths_.insert(text, chipMetrics.horizontalAdvance(text));
            const double w = *known + 2 * m.horizontalMargin;
            if (rowHasItems && x + w > available) newRow();
            out.push_back({QRectF(kSideMargin + x, y, w, chipHeight), item});
            x += w + m.spacing;
            rowHeight = std::max(rowHeight, chipHeight);
            rowHasItems = true;
        }
        return out;
    }

    editor::ClipEditorViewModel& model_;
    WordTrimTranscriptView& view_;
    std::function<void(int)> onClick_;
    std::function<void(int, QPoint)> onMenu_;
    int hovered_ = -1;
    mutable int placedWidth_ = -1;
    mutable std::vector<Placed> placed_;
    mutable std::vector<int> wordSlot_;
    mutable QHash<QString, double> widths_;
};

WordFlow* asFlow(QWidget* w) {
    return static_cast<WordFlow*>(w);
}

QFrame* divider(QWidget* parent, double opacity) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;border:none")
                            .arg(withAlpha(DS::separator(), opacity).name(QColor::HexArgb)));
    return line;
}

void styleModeButton(QPushButton* button, const QColor& tint, bool selected) {
    const QColor fill = selected ? withAlpha(tint, 0.16) : withAlpha(DS::controlBackground(), 0.65);
    const QColor edge = selected ? withAlpha(tint, 0.45) : withAlpha(DS::separator(), 0.5);
    const QColor text = selected ? tint : DS::textSecondary();
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;"
                                         "border-radius:8px;color:%3;font-size:11px;"
                                         "font-weight:600;padding:7px 4px}")
                              .arg(fill.name(QColor::HexArgb), edge.name(QColor::HexArgb),
                                   text.name(QColor::HexArgb)));
}

}  // namespace

// ---- WordTrimTranscriptView ----------------------------------------------------

WordTrimTranscriptView::WordTrimTranscriptView(editor::ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("wordTrim.view"));
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#wordTrim\\.view{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                 "stop:0 %1,stop:0.5 %2,stop:1 %3)}")
                      .arg(DS::windowBackground().name(), DS::windowBackground().name(),
                           DS::controlBackground().name()));
    readStoredFontSize();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);
    column->addWidget(divider(this, 0.55));
    buildModeButtons(column);
    column->addWidget(divider(this, 0.35));
    column->addWidget(buildWordArea(), 1);
    buildErrorLine(column);
    column->addWidget(divider(this, 0.45));
    buildFooter(column);

    connectModel();
    active_ =
        activeWordIndex(model_.captionText().wordTrimWords(), model_.playback().currentTime());
    syncFont();
    sync();
}

void WordTrimTranscriptView::readStoredFontSize() {
    const QVariant stored = QSettings().value(fontSizeKey());
    bool ok = false;
    const double storedSize = stored.toDouble(&ok);
    if (stored.isValid() && ok && std::isfinite(storedSize) && storedSize > 0)
        fontSize_ = storedSize;
}

void WordTrimTranscriptView::buildHeader(QVBoxLayout* column) {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 10);
    header->setSpacing(8);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(symbolPixmap(QStringLiteral("text.word.spacing"), DS::accent(), 14));
    auto* title = new QLabel(QStringLiteral("Words"), this);
    QFont titleFont = DS::fontBody();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color:%1").arg(DS::textPrimary().name()));
    header->addWidget(symbol);
    header->addWidget(title);
    header->addStretch();
    column->addLayout(header);
}

void WordTrimTranscriptView::buildModeButtons(QVBoxLayout* column) {
    auto* modes = new QHBoxLayout;
    modes->setContentsMargins(20, 12, 20, 12);
    modes->setSpacing(6);
    setIn_ = new QPushButton(QStringLiteral("Set In"), this);
    setIn_->setObjectName(QStringLiteral("wordTrim.setIn"));
    setIn_->setToolTip(QStringLiteral("Clicking a word in the clip moves the in point to it"));
    setOut_ = new QPushButton(QStringLiteral("Set Out"), this);
    setOut_->setObjectName(QStringLiteral("wordTrim.setOut"));
    setOut_->setToolTip(QStringLiteral("Clicking a word in the clip moves the out point to it"));
    for (QPushButton* b : {setIn_, setOut_}) {
        b->setCheckable(true);
        // Tab reaches it; a click leaves the focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        modes->addWidget(b, 1);
    }
    connect(setIn_, &QPushButton::clicked, this, [this] {
        model_.trim().setWordTrimMode(editor::WordTrimMode::setStart);
        sync();
    });
    connect(setOut_, &QPushButton::clicked, this, [this] {
        model_.trim().setWordTrimMode(editor::WordTrimMode::setEnd);
        sync();
    });
    column->addLayout(modes);
}

// The empty state or the list, with the saving badge over both.
QWidget* WordTrimTranscriptView::buildWordArea() {
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(buildEmptyState(area), 0, 0);
    grid->addWidget(buildWordList(area), 0, 0);
    grid->addWidget(buildSavingBadge(area), 0, 0, Qt::AlignCenter);
    return area;
}

QWidget* WordTrimTranscriptView::buildEmptyState(QWidget* area) {
    empty_ = new QWidget(area);
    empty_->setObjectName(QStringLiteral("wordTrim.empty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(20, 0, 20, 0);
    emptyColumn->setSpacing(10);
    emptyColumn->addStretch();
    auto* emptySymbol = new QLabel(empty_);
    emptySymbol->setPixmap(
        symbolPixmap(QStringLiteral("text.bubble"), withAlpha(DS::textSecondary(), 0.7), 28));
    auto* emptyTitle = new QLabel(QStringLiteral("No transcript yet"), empty_);
    QFont emptyFont = DS::fontBody();
    emptyFont.setPixelSize(13);
    emptyFont.setWeight(QFont::DemiBold);
    emptyTitle->setFont(emptyFont);
    auto* emptyText = new QLabel(QStringLiteral("Words appear here after analysis."), empty_);
    QFont small = DS::fontCaption();
    small.setPixelSize(11);
    emptyText->setFont(small);
    emptyText->setWordWrap(true);
    emptyText->setStyleSheet(QStringLiteral("color:%1").arg(DS::textSecondary().name()));
    for (QLabel* l : {emptySymbol, emptyTitle, emptyText}) {
        l->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(l);
    }
    emptyColumn->addStretch();
    return empty_;
}

QWidget* WordTrimTranscriptView::buildWordList(QWidget* area) {
    scroll_ = new QScrollArea(area);
    scroll_->setObjectName(QStringLiteral("wordTrim.scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:"
                       "transparent}"));
    flow_ = new WordFlow(
        model_, *this, [this](int index) { selectWord(index); },
        [this](int index, QPoint global) {
            std::unique_ptr<QMenu> menu(makeWordMenu(index, this));
            menu->exec(global);
        });
    flow_->setObjectName(QStringLiteral("wordTrim.flow"));
    scroll_->setWidget(flow_);
    return scroll_;
}

QWidget* WordTrimTranscriptView::buildSavingBadge(QWidget* area) {
    badge_ = new QFrame(area);
    badge_->setObjectName(QStringLiteral("wordTrim.savingBadge"));
    badge_->setStyleSheet(
        QStringLiteral("#wordTrim\\.savingBadge{background:%1;border-radius:12px}")
            .arg(DS::controlBackground().name()));
    auto* badgeRow = new QHBoxLayout(badge_);
    badgeRow->setContentsMargins(16, 16, 16, 16);
    badgeRow->setSpacing(12);
    auto* spinner = new QProgressBar(badge_);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(18, 6);
    auto* badgeText = new QLabel(QStringLiteral("Saving changes…"), badge_);
    badgeText->setFont(DS::fontCaptionStrong());
    badgeText->setStyleSheet(QStringLiteral("color:%1").arg(DS::textPrimary().name()));
    badgeRow->addWidget(spinner);
    badgeRow->addWidget(badgeText);
    auto* shadow = new QGraphicsDropShadowEffect(badge_);
    shadow->setColor(QColor(0, 0, 0, 38));
    shadow->setBlurRadius(15);
    shadow->setOffset(0, 8);
    badge_->setGraphicsEffect(shadow);
    badge_->hide();
    return badge_;
}

void WordTrimTranscriptView::buildErrorLine(QVBoxLayout* column) {
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("wordTrim.error"));
    error_->setWordWrap(true);
    error_->setContentsMargins(20, 8, 20, 8);
    error_->setFont(DS::fontCaption());
    error_->setStyleSheet(QStringLiteral("color:%1;background:%2")
                              .arg(DS::danger().name(), DS::dangerFill().name(QColor::HexArgb)));
    error_->hide();
    column->addWidget(error_);
}

// The text size, find and replace, reset.
void WordTrimTranscriptView::buildFooter(QVBoxLayout* column) {
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(20, 12, 20, 12);
    footer->setSpacing(10);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(10);
    const auto sizeButton = [this](const QString& name, const QString& tip) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setFixedHeight(40);
        b->setIconSize(QSize(16, 16));
        b->setFocusPolicy(Qt::TabFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:0.5px solid %2;"
                                        "border-radius:10px}")
                             .arg(withAlpha(DS::controlBackground(), 0.95).name(QColor::HexArgb),
                                  withAlpha(DS::separator(), 0.55).name(QColor::HexArgb)));
        return b;
    };
    smaller_ = sizeButton(QStringLiteral("wordTrim.smaller"), QStringLiteral("Smaller text"));
    larger_ = sizeButton(QStringLiteral("wordTrim.larger"), QStringLiteral("Larger text"));
    fontValue_ = new QLabel(this);
    fontValue_->setObjectName(QStringLiteral("wordTrim.fontSize"));
    fontValue_->setFixedWidth(28);
    fontValue_->setAlignment(Qt::AlignCenter);
    QFont valueFont = DS::fontBody();
    valueFont.setPixelSize(13);
    valueFont.setWeight(QFont::DemiBold);
    valueFont.setStyleHint(QFont::Monospace);
    fontValue_->setFont(valueFont);
    fontValue_->setStyleSheet(QStringLiteral("color:%1").arg(DS::textSecondary().name()));
    connect(smaller_, &QPushButton::clicked, this,
            [this] { setFontSize(std::max(kMinFont, fontSize_ - kFontStep)); });
    connect(larger_, &QPushButton::clicked, this,
            [this] { setFontSize(std::min(kMaxFont, fontSize_ + kFontStep)); });
    sizeRow->addWidget(smaller_, 1);
    sizeRow->addWidget(fontValue_);
    sizeRow->addWidget(larger_, 1);
    footer->addLayout(sizeRow);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(8);
    findReplace_ = new QPushButton(this);
    findReplace_->setObjectName(QStringLiteral("wordTrim.findReplace"));
    findReplace_->setToolTip(QStringLiteral("Find & Replace All"));
    findReplace_->setAccessibleName(QStringLiteral("Find & Replace All"));
    findReplace_->setIcon(
        symbolIcon(QStringLiteral("text.magnifyingglass"), DS::textPrimary(), 13));
    findReplace_->setIconSize(QSize(13, 13));
    findReplace_->setFixedSize(36, 32);
    findReplace_->setFocusPolicy(Qt::TabFocus);
    findReplace_->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:none;border-radius:8px}")
            .arg(withAlpha(DS::controlBackground(), 0.9).name(QColor::HexArgb)));
    connect(findReplace_, &QPushButton::clicked, this, [this] { openFindReplace(); });
    reset_ = new QPushButton(QStringLiteral("Reset"), this);
    reset_->setObjectName(QStringLiteral("wordTrim.reset"));
    reset_->setToolTip(QStringLiteral("Reset trim to the original suggestion"));
    reset_->setFlat(true);
    reset_->setFocusPolicy(Qt::TabFocus);
    reset_->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;font-size:12px;"
                                         "font-weight:600}")
                              .arg(DS::textSecondary().name()));
    connect(reset_, &QPushButton::clicked, this, [this] { model_.trim().resetTrim(); });
    tools->addWidget(findReplace_);
    tools->addStretch();
    tools->addWidget(reset_);
    footer->addLayout(tools);
    column->addLayout(footer);
}

void WordTrimTranscriptView::connectModel() {
    connect(&model_.captionText(), &editor::EditorCaptionTextModel::wordTrimWordsChanged, this,
            [this] {
                asFlow(flow_)->invalidate();
                sync();
            });
    connect(&model_, &editor::ClipEditorViewModel::rangeChanged, this, [this] {
        flow_->update();
        sync();
    });
    connect(&model_.playback(), &editor::EditorPlaybackModel::playbackChanged, this,
            &WordTrimTranscriptView::onPlaybackChanged);
    connect(&model_.captionText(), &editor::EditorCaptionTextModel::wordEditStarted, this,
            &WordTrimTranscriptView::sync);
    connect(&model_.captionText(), &editor::EditorCaptionTextModel::wordEditFinished, this,
            &WordTrimTranscriptView::editFinished);
    connect(&model_, &editor::ClipEditorViewModel::errorOccurred, this, [this](const QString& m) {
        // Only the failures of this column's own edits are reported here.
        if (starting_ || ownEdit_) editFailure_ = m;
    });
}

bool WordTrimTranscriptView::isInClip(const editor::TrimWordItem& word) const {
    return model_.startTime() < word.absoluteEnd && word.absoluteStart < model_.endTime();
}

bool WordTrimTranscriptView::isSaving() const {
    return starting_ || model_.captionText().isProcessingEdit();
}

QRect WordTrimTranscriptView::wordRect(int index) const {
    return asFlow(flow_)->wordRect(index);
}

void WordTrimTranscriptView::setFontSize(double size) {
    if (!std::isfinite(size) || size == fontSize_) return;
    fontSize_ = size;
    QSettings().setValue(fontSizeKey(), size);
    syncFont();
    asFlow(flow_)->invalidate();
    if (flowVisible_) scrollToClipWords(false);
}

void WordTrimTranscriptView::syncFont() {
    fontValue_->setText(QString::number(std::lround(fontSize_)));
    smaller_->setEnabled(fontSize_ > kMinFont);
    larger_->setEnabled(fontSize_ < kMaxFont);
    const auto dimmed = [](bool enabled) {
        return enabled ? DS::textPrimary() : withAlpha(DS::textSecondary(), 0.35);
    };
    smaller_->setIcon(
        symbolIcon(QStringLiteral("minus.magnifyingglass"), dimmed(smaller_->isEnabled()), 16));
    larger_->setIcon(
        symbolIcon(QStringLiteral("plus.magnifyingglass"), dimmed(larger_->isEnabled()), 16));
}

void WordTrimTranscriptView::showError(const QString& message) {
    error_->setText(message);
    error_->show();
}

// ---- list state -------------------------------------------------------------------

void WordTrimTranscriptView::sync() {
    const bool hasWords = !model_.captionText().wordTrimWords().empty();
    empty_->setVisible(!hasWords);
    scroll_->setVisible(hasWords);
    findReplace_->setEnabled(hasWords);
    const bool start = model_.trim().wordTrimMode() == editor::WordTrimMode::setStart;
    setIn_->setChecked(start);
    setOut_->setChecked(!start);
    styleModeButton(setIn_, DS::success(), start);
    styleModeButton(setOut_, DS::danger(), !start);
    setIn_->setIcon(symbolIcon(QStringLiteral("arrow.right.to.line"),
                               start ? DS::success() : DS::textSecondary(), 10));
    setOut_->setIcon(symbolIcon(QStringLiteral("arrow.left.to.line"),
                                !start ? DS::danger() : DS::textSecondary(), 10));
    const bool saving = isSaving();
    flow_->setEnabled(!saving);
    badge_->setVisible(saving && hasWords);
    if (badge_->isVisible()) badge_->raise();

    if (hasWords && !flowVisible_) {
        flowVisible_ = true;
        wordCount_ = model_.captionText().wordTrimWords().size();
        if (isVisible()) flowShown();
    } else if (!hasWords) {
        flowVisible_ = false;
        wordCount_ = 0;
    } else if (model_.captionText().wordTrimWords().size() != wordCount_) {
        wordCount_ = model_.captionText().wordTrimWords().size();
        scrollToClipWords(!hasScrolledToClipWords_);
    }
    const auto active =
        activeWordIndex(model_.captionText().wordTrimWords(), model_.playback().currentTime());
    if (active != active_) active_ = active;
}

void WordTrimTranscriptView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (flowVisible_) flowShown();
}

void WordTrimTranscriptView::flowShown() {
    hasScrolledToClipWords_ = false;
    scrollToClipWords(false);
    QPointer<WordTrimTranscriptView> self(this);
    ++queuedScrolls_;
    QTimer::singleShot(80, this, [self] {
        if (!self) return;
        --self->queuedScrolls_;
        if (self->flowVisible_) self->scrollToClipWords(false);
    });
}

bool WordTrimTranscriptView::isScrolling() const {
    if (queuedScrolls_ > 0) return true;
    // A stopped glide lingers until its deferred deletion.
    const auto glides = scroll_->verticalScrollBar()->findChildren<QPropertyAnimation*>(
        QStringLiteral("wordTrim.scrollAnimation"));
    return std::any_of(glides.begin(), glides.end(), [](const QPropertyAnimation* glide) {
        return glide->state() == QAbstractAnimation::Running;
    });
}

void WordTrimTranscriptView::scrollToClipWords(bool animated) {
    QPointer<WordTrimTranscriptView> self(this);
    ++queuedScrolls_;
    QTimer::singleShot(0, this, [self, animated] {
        if (!self) return;
        --self->queuedScrolls_;
        if (!self->flowVisible_) return;
        const auto target = clipWordsScrollTarget(self->model_.captionText().wordTrimWords(),
                                                  self->model_.startTime(), self->model_.endTime(),
                                                  self->model_.playback().currentTime());
        if (!target) return;
        self->scrollToWord(*target, 0.35, animated ? 250 : 0);
        self->hasScrolledToClipWords_ = true;
    });
}

void WordTrimTranscriptView::scrollToWord(int index, double anchor, int durationMs) {
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Lay the list out for the current width before reading positions.
    flow_->resize(scroll_->viewport()->width(),
                  flow_->heightForWidth(scroll_->viewport()->width()));
    const QRect r = wordRect(index);
    if (r.isNull()) return;
    const int value =
        std::clamp(int(std::lround(r.center().y() - anchor * scroll_->viewport()->height())),
                   bar->minimum(), bar->maximum());
    auto* running = bar->findChild<QPropertyAnimation*>(QStringLiteral("wordTrim.scrollAnimation"));
    if (running) running->stop();
    if (durationMs <= 0) {
        bar->setValue(value);
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setObjectName(QStringLiteral("wordTrim.scrollAnimation"));
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void WordTrimTranscriptView::onPlaybackChanged() {
    const double playhead = model_.playback().currentTime();
    const auto active = activeWordIndex(model_.captionText().wordTrimWords(), playhead);
    if (active == active_) return;
    auto* flow = asFlow(flow_);
    flow->repaintWord(active_);
    flow->repaintWord(active);
    active_ = active;
    // Playing, seeking and scrubbing alike: the lit word is brought to the
    // middle, wherever the user last scrolled the list.
    if (active && flowVisible_) scrollToWord(*active, 0.5, 200);
}

}  // namespace vantorel::transcript
