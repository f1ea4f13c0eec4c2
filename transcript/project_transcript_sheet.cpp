/*
 * Shows a transcript sentence by sentence, lets the user mark a start word and, if wanted, an end
 * word, and makes a clip from them. SentenceWordsWidget paints one sentence's words as chips and
 * reports a chosen word through wordClicked; the sheet hands it to the model. The model holds the
 * selection, search, text size and status, and its changed signal runs sync(), which writes them
 * back to the widgets. Rows are built after the first show has loaded the transcript.
 * createAndFinish() makes the clip under an overlay, passes it to onCreated_ and closes the sheet.
 */
#include "transcript/project_transcript_sheet.h"

#include "transcript/transcript_help_popover.h"
#include "transcript/transcript_symbols.h"
#include "transcript/transcript_text.h"
#include "transcript/word_chip_accessibility.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/turning_indicator.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace vantorel::transcript {

namespace DS = ui::DS;

namespace {

constexpr int kRowMargin = 12;  // inside a sentence row's card
constexpr int kChipGap = 6;     // between chips, between lines, and below the time

// Three points under the word size but at least 10: 14 gives 11, 12 gives 10. Measuring and
// painting both take the font from here, so the height reserved for the time is the height it is
// painted with.
QFont timeFont(int fontSize) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(std::max(fontSize - 3, 10));
    mono.setWeight(QFont::Medium);
    return mono;
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// The creation overlay fades in and out with the sheet's changes of state.
ui::Transition overlayTransition() {
    return ui::Transition::fade().withCurve(ui::MotionCurve::easeInOutFor(0.22));
}

// The dot in the object name is escaped because a bare dot has a meaning of its own in a style
// sheet selector. Alpha is written as 0–255, so 0.28 becomes 71.
QString scrimStyle(double opacity) {
    return QStringLiteral("#transcript\\.overlay{background:rgba(0,0,0,%1);}")
        .arg(qRound(std::clamp(opacity, 0.0, 1.0) * 255));
}

// Create Clip; while creating, room on the left for its indicator.
QString createStyle(bool creating) {
    // 34 px on the left clears the 10 px inset and 16 px width of the indicator laid inside the
    // button and leaves 8 px before the text. The two-string arg() fills %1 and %2 together, the
    // next one %3.
    return QStringLiteral(
               "QPushButton{background:%1;color:white;border-radius:6px;"
               "padding:6px 14px 6px %3px;font-weight:600;}"
               "QPushButton:disabled{background:%2;}")
        .arg(DS::accent().name(), DS::separator().name())
        .arg(creating ? 34 : 14);
}

// The colour is written with its alpha, which a plain name() leaves out; the tint would be solid
// otherwise.
QString tint(const QColor& c) {
    return QStringLiteral("QPushButton{background:%1;border-radius:6px;padding:4px 10px;}")
        .arg(withAlpha(c, 0.22).name(QColor::HexArgb));
}

}  // namespace

// The filler test comes first, so a filler word has the same help in either mode. It names the
// long press, which sends the word with force set.
QString wordChipHelp(const QString& text, SelectionMode mode) {
    if (isFillerWord(text))
        return QStringLiteral("Filler acknowledgment — press and hold to use “") + text +
               QStringLiteral("”");
    if (mode == SelectionMode::setEnd)
        return QStringLiteral("Set end at “") + text + QStringLiteral("” (optional)");
    return QStringLiteral("Set start at “") + text + QStringLiteral("”");
}

// A filler word is dimmed only while it has no role; as a start, an end or part of the selection
// it is drawn at full strength.
double wordChipOpacity(WordRole role, const QString& text) {
    return role == WordRole::none && isFillerWord(text) ? 0.72 : 1.0;
}

// What the chip already is comes before what a click would do: the mode matters just for a word
// without a role, which falls out of the switch.
QString wordChipAccessibleLabel(const QString& text, WordRole role, SelectionMode mode) {
    switch (role) {
        case WordRole::end:
            return QStringLiteral("End: ") + text;
        case WordRole::selected:
            return QStringLiteral("In selection: ") + text;
        case WordRole::start:
            return QStringLiteral("Start: ") + text;
        case WordRole::none:
            break;
    }
    return (mode == SelectionMode::setEnd ? QStringLiteral("Set end at ")
                                          : QStringLiteral("Set start at ")) +
           text;
}

QString wordChipAccessibleHint(const QString& text) {
    return isFillerWord(text) ? QStringLiteral("Filler word. Press and hold to use.") : QString();
}

// ---- SentenceWordsWidget -------------------------------------------------------

SentenceWordsWidget::SentenceWordsWidget(ProjectTranscriptViewModel& model, const SentenceRow& row,
                                         QWidget* parent)
    : QWidget(parent), model_(model), row_(row) {
    // Without tracking, move events arrive only while a button is held, and the hover fill in
    // mouseMoveEvent() would not follow the pointer.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A layout asks heightForWidth() only when the size policy says so; without this flag a row
    // would keep the height of its size hint and cut off wrapped chips.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    installWordChipAccessibility();
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    // Fires while the button is still down. longPressed_ is set before the signal so that the
    // release that follows doesn't send the same word again as a plain click.
    connect(longPress_, &QTimer::timeout, this, [this] {
        if (pressed_ < 0) return;
        longPressed_ = true;
        emit wordClicked(row_.words[std::size_t(pressed_)], true);
    });
}

// Places the chips for a given width and caches the result, since size queries, hit tests and
// painting all ask for it. A new text size empties the cache because it changes the chip sizes.
// The returned reference points into the cache and must not be kept past a later call, which may
// clear it.
const std::vector<QRect>& SentenceWordsWidget::layoutChips(int width) const {
    if (model_.fontSize() != chipsFontSize_) {
        chips_.clear();
        chipsFontSize_ = model_.fontSize();
    }
    if (const auto known = chips_.find(width); known != chips_.end()) return known->second;
    // Resizing passes through many widths; clearing here holds the cache to five of them at most.
    if (chips_.size() > 4) chips_.clear();
    QFont font = this->font();
    font.setPointSize(model_.fontSize());
    // Measured in the start/end weight, so marking a word never reflows the row.
    font.setWeight(QFont::DemiBold);
    const QFontMetrics fm(font);
    const int chipH = fm.height() + 8;
    // The time on its own line, the words below it.
    int x = kRowMargin;
    int y = kRowMargin + QFontMetrics(timeFont(model_.fontSize())).height() + kChipGap;
    std::vector<QRect> out;
    out.reserve(row_.words.size());
    for (const auto& word : row_.words) {
        const int w = fm.horizontalAdvance(word.text) + 12;
        // The first chip of a line is never wrapped, so a word wider than the row gets a line of
        // its own and no blank line before it. At width 600 the limit is 588: a 50 px chip at x =
        // 540 would end at 590 and moves down.
        if (x > kRowMargin && x + w > width - kRowMargin) {
            x = kRowMargin;
            y += chipH + kChipGap;
        }
        out.emplace_back(x, y, w, chipH);
        x += w + kChipGap;
    }
    return chips_[width] = std::move(out);
}

// An index out of range, such as the −1 of wordAt(), gives a null rectangle.
QRect SentenceWordsWidget::chipRect(int index) const {
    const auto& rects = layoutChips(width());
    return index >= 0 && std::size_t(index) < rects.size() ? rects[std::size_t(index)] : QRect();
}

// QRect::bottom() is the last pixel row inside the rectangle, hence the + 1. A sentence without
// words still gets room for its time and both margins.
int SentenceWordsWidget::heightForWidth(int width) const {
    const auto& rects = layoutChips(width);
    if (rects.empty()) return 2 * kRowMargin + QFontMetrics(timeFont(model_.fontSize())).height();
    return rects.back().bottom() + 1 + kRowMargin;
}

// 600 is a nominal width that gives the hint a matching height; at its real width the row is
// measured again through heightForWidth().
QSize SentenceWordsWidget::sizeHint() const {
    return {600, heightForWidth(600)};
}

// Returns −1 over the margins, the time and the gaps between chips. Callers test for that before
// they index the words.
int SentenceWordsWidget::wordAt(const QPoint& pos) const {
    const auto& rects = layoutChips(width());
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos)) return int(i);
    return -1;
}

QString SentenceWordsWidget::chipHelp(int index) const {
    if (index < 0 || index >= wordCount()) return {};
    return wordChipHelp(row_.words[std::size_t(index)].text, model_.selectionMode());
}

QString SentenceWordsWidget::chipAccessibleLabel(int index) const {
    if (index < 0 || index >= wordCount()) return {};
    const auto& word = row_.words[std::size_t(index)];
    return wordChipAccessibleLabel(word.text, model_.role(word), model_.selectionMode());
}

QString SentenceWordsWidget::chipAccessibleHint(int index) const {
    if (index < 0 || index >= wordCount()) return {};
    return wordChipAccessibleHint(row_.words[std::size_t(index)].text);
}

QString SentenceWordsWidget::timeText() const {
    return core::formatMinutesSeconds(row_.startTime);
}

// Sends the same signal as a plain click, with force off, so a filler word gets no special
// treatment here. An index out of range does nothing.
void SentenceWordsWidget::pressChip(int index) {
    if (index >= 0 && index < wordCount()) emit wordClicked(row_.words[std::size_t(index)], false);
}

QString SentenceWordsWidget::helpAt(const QPoint& pos) const {
    const int index = wordAt(pos);
    return index < 0 ? QString()
                     : wordChipHelp(row_.words[std::size_t(index)].text, model_.selectionMode());
}

// The chips are painted, not child widgets, so the row picks the tooltip by position. Handing the
// chip's rectangle to QToolTip makes the tip vanish once the pointer leaves that chip, and hiding
// it over a gap keeps an old word's text from lingering.
bool SentenceWordsWidget::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    // Asked when shown: the text follows the mode, which changes under a
    // still pointer.
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = helpAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this, chipRect(wordAt(help->pos())));
    return true;
}

void SentenceWordsWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The row's card, the time above the words.
    p.setPen(Qt::NoPen);
    p.setBrush(DS::controlBackground());
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    const QFont mono = timeFont(model_.fontSize());
    p.setFont(mono);
    p.setPen(DS::textSecondary());
    p.drawText(QRect(kRowMargin, kRowMargin, width() - 2 * kRowMargin, QFontMetrics(mono).height()),
               Qt::AlignLeft | Qt::AlignTop, core::formatMinutesSeconds(row_.startTime));
    QFont font = this->font();
    font.setPointSize(model_.fontSize());
    p.setFont(font);
    const auto& rects = layoutChips(width());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const auto& word = row_.words[i];
        const WordRole role = model_.role(word);
        QColor fill(Qt::transparent);
        // One fill per chip, the strongest meaning first: a role hides a search match, and a match
        // hides the hover tint. A start word that also matches the search therefore stays
        // green-or-whatever success is, not warning coloured.
        if (role == WordRole::end)
            fill = withAlpha(DS::accent(), 0.35);
        else if (role == WordRole::selected)
            fill = withAlpha(DS::accent(), 0.16);
        else if (role == WordRole::start)
            fill = withAlpha(DS::success(), 0.35);
        else if (model_.matchesSearch(word))
            fill = withAlpha(DS::warning(), 0.22);
        else if (int(i) == hovered_)
            fill = withAlpha(DS::textPrimary(), 0.08);
        p.setPen(role == WordRole::start ? QPen(DS::success(), 1.5)
                 : role == WordRole::end ? QPen(DS::accent(), 1.5)
                                         : QPen(Qt::NoPen));
        p.setBrush(fill);
        p.setOpacity(wordChipOpacity(role, word.text));
        // Half of the 1.5 px outline falls outside the shape it is drawn around, so the shape is
        // drawn 0.75 px inside the chip to keep the whole line within it.
        p.drawRoundedRect(QRectF(rects[i]).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        p.setPen(DS::textPrimary());
        const bool marked = role == WordRole::start || role == WordRole::end;
        // Qt counts DemiBold as bold, so this holds only when the weight really has to change.
        // Neighbouring chips of the same kind share the font without another setFont().
        if (font.bold() != marked) {
            font.setWeight(marked ? QFont::DemiBold : QFont::Normal);
            p.setFont(font);
        }
        p.drawText(rects[i], Qt::AlignCenter, word.text);
        p.setOpacity(1.0);
    }
}

void SentenceWordsWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The chip is remembered by index until the release. −1 marks a press beside the chips, which
    // starts no timer and ends in no click.
    pressed_ = wordAt(event->position().toPoint());
    pressPos_ = event->position().toPoint();
    longPressed_ = false;
    if (pressed_ >= 0) longPress_->start();
}

void SentenceWordsWidget::mouseMoveEvent(QMouseEvent* event) {
    const int over = wordAt(event->position().toPoint());
    if (over != hovered_) {
        hovered_ = over;
        update();
    }
    // A drag is not a long press: 6 px across and 5 px down make 11 and stop the timer. The press
    // itself stays, so letting go over the same chip still counts as a click.
    if (pressed_ >= 0 && (event->position().toPoint() - pressPos_).manhattanLength() > 10)
        longPress_->stop();
}

void SentenceWordsWidget::mouseReleaseEvent(QMouseEvent* event) {
    longPress_->stop();
    // The press is cleared before the signal goes out, so whatever the signal sets off finds no
    // press under way. A click counts only when the pointer is let go over the chip it went down
    // on and the long press hasn't fired.
    const int index = pressed_;
    pressed_ = -1;
    if (index < 0 || longPressed_ || wordAt(event->position().toPoint()) != index) return;
    emit wordClicked(row_.words[std::size_t(index)], false);
}

// ---- ProjectTranscriptSheet ----------------------------------------------------

ProjectTranscriptSheet::ProjectTranscriptSheet(ProjectTranscriptViewModel* model,
                                               std::function<void(const core::Clip&)> onCreated,
                                               QWidget* parent)
    : QDialog(parent), model_(model), onCreated_(std::move(onCreated)) {
    // The sheet takes ownership: the model is destroyed with it, so a caller must not delete it
    // separately or use it after the sheet is gone.
    model_->setParent(this);
    setWindowTitle(QStringLiteral("Create Clip from Transcript"));
    setObjectName(QStringLiteral("transcript.sheet"));
    setMinimumSize(780, 560);
    auto* column = new QVBoxLayout(this);

    // Header.
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Create Clip from Transcript"), this);
    // The application's fonts are sized in pixels, so a point size read back
    // from them is -1: the title takes the design's title font instead.
    const QFont big = DS::fontTitle();
    title->setFont(big);
    summary_ = new QLabel(this);
    summary_->setStyleSheet(QStringLiteral("color:%1").arg(DS::textSecondary().name()));
    titles->addWidget(title);
    titles->addWidget(summary_);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(symbolPixmap(QStringLiteral("text.bubble"), DS::accent(), 24));
    header->addWidget(symbol);
    header->setSpacing(12);
    header->addLayout(titles, 1);
    auto* help = new QPushButton(this);
    help->setObjectName(QStringLiteral("transcript.help"));
    help->setIcon(symbolIcon(QStringLiteral("questionmark.circle"), DS::textPrimary(), 18));
    help->setIconSize(QSize(18, 18));
    help->setAccessibleName(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("How to create a clip from the transcript"));
    // Push buttons in a dialog are auto-default, and Enter could press one. keyPressEvent() gives
    // Enter to clip creation instead.
    help->setAutoDefault(false);
    helpButton_ = help;
    connect(help, &QPushButton::clicked, this, &ProjectTranscriptSheet::showHelp);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setAutoDefault(false);
    // reject() is virtual, so this reaches the sheet's own version, which refuses to close while a
    // clip is being made.
    connect(done_, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(help);
    header->addWidget(done_);
    column->addLayout(header);

    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    {
        auto* loadingColumn = new QVBoxLayout(loading);
        loadingColumn->setSpacing(10);
        auto* spinner = new QProgressBar(loading);
        spinner->setObjectName(QStringLiteral("transcript.loadingIndicator"));
        // An empty range turns the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(120, 6);
        auto* loadingText = new QLabel(QStringLiteral("Loading transcript…"), loading);
        loadingText->setFont(DS::fontBody());
        loadingText->setStyleSheet(QStringLiteral("color:%1").arg(DS::textSecondary().name()));
        loadingColumn->addStretch();
        loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
        loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
        loadingColumn->addStretch();
    }
    auto* empty = new QWidget(stack_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(10);
    auto* emptySymbol = new QLabel(empty);
    emptySymbol->setObjectName(QStringLiteral("transcript.emptySymbol"));
    emptySymbol->setPixmap(symbolPixmap(QStringLiteral("text.word.spacing"), DS::textSecondary(),
                                        QFontMetrics(big).height()));
    auto* emptyTitle = new QLabel(QStringLiteral("No Transcript Yet"), empty);
    emptyTitle->setFont(big);
    emptyText_ = new QLabel(empty);
    emptyText_->setWordWrap(true);
    emptyText_->setAlignment(Qt::AlignCenter);
    // The fixed size keeps the symbol, title and button in place however long the message from the
    // model is.
    emptyText_->setFixedSize(460, 52);
    auto* emptyDone = new QPushButton(QStringLiteral("Done"), empty);
    connect(emptyDone, &QPushButton::clicked, this, &QDialog::reject);
    emptyColumn->addStretch();
    for (QWidget* w : {static_cast<QWidget*>(emptySymbol), static_cast<QWidget*>(emptyTitle),
                       static_cast<QWidget*>(emptyText_), static_cast<QWidget*>(emptyDone)})
        emptyColumn->addWidget(w, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();

    auto* working = new QWidget(stack_);
    auto* workColumn = new QVBoxLayout(working);
    workColumn->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    setStart_ = new QPushButton(QStringLiteral("Set Start"), working);
    setEnd_ = new QPushButton(QStringLiteral("Set End"), working);
    clear_ = new QPushButton(QStringLiteral("Clear"), working);
    endOptional_ = new QLabel(QStringLiteral("End optional"), working);
    zoomOut_ = new QPushButton(working);
    zoomIn_ = new QPushButton(working);
    zoomOut_->setIcon(symbolIcon(QStringLiteral("minus.magnifyingglass"), DS::textPrimary(), 16));
    zoomIn_->setIcon(symbolIcon(QStringLiteral("plus.magnifyingglass"), DS::textPrimary(), 16));
    setStart_->setToolTip(QStringLiteral("Tap a word to mark where the clip begins"));
    setEnd_->setToolTip(QStringLiteral("Optional. Tap a word to mark where the clip ends"));
    clear_->setToolTip(QStringLiteral("Clear start and end selection"));
    zoomOut_->setAccessibleName(QStringLiteral("Decrease text size"));
    zoomIn_->setAccessibleName(QStringLiteral("Increase text size"));
    zoomOut_->setToolTip(QStringLiteral("Make transcript text smaller"));
    zoomIn_->setToolTip(QStringLiteral("Make transcript text larger"));
    zoomOut_->setFixedWidth(32);
    zoomIn_->setFixedWidth(32);
    for (QPushButton* b : {setStart_, setEnd_, clear_, zoomOut_, zoomIn_}) {
        b->setAutoDefault(false);
        // Tab reaches it; a click leaves the focus with the sheet's keys.
        b->setFocusPolicy(Qt::TabFocus);
    }
    // The bar's buttons change just the model. Their own look, such as the tint of the active
    // mode, comes back through changed and sync().
    connect(setStart_, &QPushButton::clicked, this,
            [this] { model_->setSelectionMode(SelectionMode::setStart); });
    connect(setEnd_, &QPushButton::clicked, this,
            [this] { model_->setSelectionMode(SelectionMode::setEnd); });
    connect(clear_, &QPushButton::clicked, this, [this] { model_->clearSelection(); });
    connect(zoomOut_, &QPushButton::clicked, this, [this] { model_->decreaseFont(); });
    connect(zoomIn_, &QPushButton::clicked, this, [this] { model_->increaseFont(); });
    bar->addWidget(setStart_);
    bar->addWidget(setEnd_);
    bar->addWidget(clear_);
    bar->addWidget(endOptional_);
    bar->addStretch();
    bar->addWidget(zoomOut_);
    bar->addWidget(zoomIn_);
    workColumn->addLayout(bar);
    auto* searchBar = new QHBoxLayout;
    searchBar->setContentsMargins(16, 10, 16, 10);
    auto* searchSymbol = new QLabel(working);
    searchSymbol->setObjectName(QStringLiteral("transcript.searchSymbol"));
    searchSymbol->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), DS::textSecondary(),
                                         QFontMetrics(DS::fontBody()).height()));
    search_ = new QLineEdit(working);
    search_->setPlaceholderText(QStringLiteral("Search transcript"));
    search_->setClearButtonEnabled(true);
    // The field's own clear button, shown while there is text: named for
    // the pointer's help and for assistive technology (on the button, not its
    // action: a changed action would show the button on an empty field).
    if (auto* clear = search_->findChild<QToolButton*>()) {
        clear->setToolTip(QStringLiteral("Clear search"));
        clear->setAccessibleName(QStringLiteral("Clear search"));
    }
    // A new search shows a different set of rows, so the old scroll position means nothing and the
    // list returns to its top. scroll_ is created further down, which is fine because the text
    // can't change before the constructor has finished.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setSearchText(text);
        scroll_->verticalScrollBar()->setValue(0);
    });
    searchBar->addWidget(searchSymbol);
    searchBar->addWidget(search_, 1);
    workColumn->addLayout(searchBar);

    listStack_ = new QStackedWidget(working);
    scroll_ = new QScrollArea(listStack_);
    // Rows follow the width of the view, so the chips wrap to it and no sideways scrolling is
    // needed for them.
    scroll_->setWidgetResizable(true);
    auto* rowsHost = new QWidget(scroll_);
    rowsLayout_ = new QVBoxLayout(rowsHost);
    rowsLayout_->setContentsMargins(16, 16, 16, 16);
    rowsLayout_->setSpacing(12);
    scroll_->setWidget(rowsHost);
    auto* noMatches = new QWidget(listStack_);
    auto* noColumn = new QVBoxLayout(noMatches);
    noColumn->setSpacing(8);
    auto* noSymbol = new QLabel(noMatches);
    noSymbol->setObjectName(QStringLiteral("transcript.noMatchesSymbol"));
    noSymbol->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), DS::textSecondary(),
                                     QFontMetrics(big).height()));
    auto* noTitle = new QLabel(QStringLiteral("No Matches"), noMatches);
    noTitle->setFont(big);
    auto* noText = new QLabel(QStringLiteral("Try a different word or phrase."), noMatches);
    noText->setObjectName(QStringLiteral("transcript.noMatchesText"));
    noText->setFont(DS::fontBody());
    noText->setStyleSheet(QStringLiteral("color:%1").arg(DS::textSecondary().name()));
    auto* clearSearch = new QPushButton(QStringLiteral("Clear Search"), noMatches);
    clearSearch->setAutoDefault(false);
    // Clearing the field is enough: its textChanged handler resets the model's search and the
    // scroll position.
    connect(clearSearch, &QPushButton::clicked, search_, &QLineEdit::clear);
    noColumn->addStretch();
    for (QWidget* w : {static_cast<QWidget*>(noSymbol), static_cast<QWidget*>(noTitle),
                       static_cast<QWidget*>(noText), static_cast<QWidget*>(clearSearch)})
        noColumn->addWidget(w, 0, Qt::AlignHCenter);
    noColumn->addStretch();
    // sync() picks these pages by number: 0 is the rows, 1 the message for a search without
    // matches.
    listStack_->addWidget(scroll_);
    listStack_->addWidget(noMatches);
    workColumn->addWidget(listStack_, 1);

    auto* footer = new QHBoxLayout;
    auto* footerTexts = new QVBoxLayout;
    statusRow_ = new QFrame(working);
    statusRow_->setObjectName(QStringLiteral("transcript.statusRow"));
    auto* statusLine = new QHBoxLayout(statusRow_);
    statusLine->setContentsMargins(10, 10, 10, 10);
    statusLine->setSpacing(8);
    statusSymbol_ = new QLabel(statusRow_);
    statusSymbol_->setObjectName(QStringLiteral("transcript.statusSymbol"));
    status_ = new QLabel(statusRow_);
    status_->setObjectName(QStringLiteral("transcript.status"));
    status_->setWordWrap(true);
    status_->setFont(DS::fontCaptionStrong());
    statusLine->addWidget(statusSymbol_, 0, Qt::AlignVCenter);
    statusLine->addWidget(status_, 1);
    footerSummary_ = new QLabel(working);
    footerSummary_->setWordWrap(true);
    footerSummary_->setFont(DS::fontBody());
    auto* autoEnd = new QWidget(working);
    autoEnd->setObjectName(QStringLiteral("transcript.autoEndNote"));
    auto* autoEndLine = new QHBoxLayout(autoEnd);
    autoEndLine->setContentsMargins(0, 0, 0, 0);
    autoEndLine->setSpacing(4);
    auto* sparkles = new QLabel(autoEnd);
    sparkles->setPixmap(symbolPixmap(QStringLiteral("sparkles"), DS::accent(), 12));
    auto* autoEndText = new QLabel(QStringLiteral("End point not required"), autoEnd);
    autoEndText->setFont(DS::fontCaption());
    autoEndText->setStyleSheet(QStringLiteral("color:%1").arg(DS::accent().name()));
    autoEndLine->addWidget(sparkles);
    autoEndLine->addWidget(autoEndText);
    autoEndLine->addStretch();
    autoEndNote_ = autoEnd;
    footerTexts->setSpacing(4);
    footerTexts->addWidget(statusRow_);
    footerTexts->addWidget(footerSummary_);
    footerTexts->addWidget(autoEnd);
    footer->addLayout(footerTexts, 1);
    create_ = new QPushButton(QStringLiteral("Create Clip"), working);
    create_->setObjectName(QStringLiteral("transcript.create"));
    create_->setMinimumWidth(140);
    create_->setAutoDefault(false);
    create_->setStyleSheet(createStyle(false));
    create_->setAccessibleName(QStringLiteral("Create clip"));
    {
        // "Creating Clip…" follows a small running indicator inside the button.
        auto* inside = new QHBoxLayout(create_);
        inside->setContentsMargins(10, 0, 0, 0);
        auto* busy = new QProgressBar(create_);
        busy->setObjectName(QStringLiteral("transcript.createBusy"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(16, 4);
        busy->hide();
        inside->addWidget(busy, 0, Qt::AlignVCenter);
        inside->addStretch();
        createBusy_ = busy;
    }
    connect(create_, &QPushButton::clicked, this, &ProjectTranscriptSheet::createAndFinish);
    footer->addWidget(create_);
    workColumn->addLayout(footer);

    // The order is fixed by sync(), which selects 0 while loading, 1 for a load error and 2 for
    // the working page.
    stack_->addWidget(loading);
    stack_->addWidget(empty);
    stack_->addWidget(working);
    column->addWidget(stack_, 1);

    // Belongs to no layout, so it can lie over the whole sheet; createAndFinish() gives it its
    // size. While shown it takes the mouse clicks meant for the controls beneath it.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("transcript.overlay"));
    overlay_->setAttribute(Qt::WA_StyledBackground);
    auto* overlayColumn = new QVBoxLayout(overlay_);
    auto* card = new QFrame(overlay_);
    card->setObjectName(QStringLiteral("transcriptOverlayCard"));
    card->setFixedWidth(340);
    card->setMinimumHeight(120);
    card->setStyleSheet(QStringLiteral("#transcriptOverlayCard{background:%1;border-radius:12px;}")
                            .arg(DS::windowBackground().name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 20, 20, 20);
    cardColumn->setSpacing(14);
    // Turns while the clip is being made; the success mark takes its place.
    creatingIndicator_ = new ui::TurningIndicator(ui::TurningIndicator::Size::large, card);
    creatingIndicator_->setObjectName(QStringLiteral("transcript.creatingIndicator"));
    creatingIndicator_->hide();
    overlayCard_ = new QLabel(card);
    overlayCard_->setAlignment(Qt::AlignCenter);
    overlayCard_->setWordWrap(true);
    overlayCard_->setStyleSheet(
        QStringLiteral("color:%1;font-size:14px;").arg(DS::textPrimary().name()));
    cardColumn->addWidget(creatingIndicator_, 0, Qt::AlignHCenter);
    cardColumn->addWidget(overlayCard_);
    overlayColumn->addWidget(card, 0, Qt::AlignCenter);
    overlay_->hide();

    connect(model_, &ProjectTranscriptViewModel::changed, this, &ProjectTranscriptSheet::sync);
    // Fills in texts and states before the first show. Until showEvent() has set loaded_, this
    // selects the loading page.
    sync();
}

// Loads once, however often the sheet is shown. loaded_ is set first, so a sync() during loading
// sees it. The second sync() is needed because the rows are built after loading and still have to
// get their visibility.
void ProjectTranscriptSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    model_->loadTranscript();
    rebuildRows();
    sync();
}

// Replaces the rows with one per sentence, in the model's order, which sync() relies on. Deleting
// a row also takes it out of the layout, so the loop after it removes what is left, such as the
// closing stretch. Must not run from a row's own wordClicked signal, as it would delete the
// sender.
void ProjectTranscriptSheet::rebuildRows() {
    for (auto* row : rows_) delete row;
    rows_.clear();
    while (auto* item = rowsLayout_->takeAt(0)) delete item;
    for (const auto& row : model_->sentences()) {
        auto* w = new SentenceWordsWidget(*model_, row, scroll_->widget());
        connect(w, &SentenceWordsWidget::wordClicked, this,
                [this](const TrimWordItem& word, bool force) {
                    // If selecting the word runs sync() before selectWord() returns, the flag
                    // stops it from scrolling: the word is already under the pointer, and the list
                    // should not jump away from it.
                    choosingByPointer_ = true;
                    model_->selectWord(word, force);
                    choosingByPointer_ = false;
                });
        rows_ << w;
        rowsLayout_->addWidget(w);
    }
    // Takes up spare height, so a few rows stay at the top and are not spread over the view.
    rowsLayout_->addStretch();
}

// Brings the widgets in line with the model. It keeps no list of what changed, so it may run at
// any time and repeatedly; what must happen just once per change, relayout and scrolling, is
// guarded by syncedFontSize_ and syncedStartId_.
void ProjectTranscriptSheet::sync() {
    const auto& m = *model_;
    summary_->setText(m.selectionSummary());
    const bool empty = m.loadError().has_value();
    // Loading wins over an error, so a message left in the model doesn't show while a load is
    // under way.
    stack_->setCurrentIndex(m.isLoading() || !loaded_ ? 0 : empty ? 1 : 2);
    if (empty) emptyText_->setText(*m.loadError());
    done_->setEnabled(!m.isCreating());
    const bool startMode = m.selectionMode() == SelectionMode::setStart;
    setStart_->setStyleSheet(startMode ? tint(DS::success()) : QString());
    setEnd_->setStyleSheet(!startMode ? tint(DS::accent()) : QString());
    clear_->setEnabled(m.startWord() || m.endWord());
    endOptional_->setVisible(m.usesAutomaticEnd());
    zoomOut_->setEnabled(m.fontSize() > ProjectTranscriptViewModel::kFontSizeMin);
    zoomIn_->setEnabled(m.fontSize() < ProjectTranscriptViewModel::kFontSizeMax);
    listStack_->setCurrentIndex(m.hasNoSearchMatches() ? 1 : 0);
    const bool fontChanged = m.fontSize() != syncedFontSize_;
    syncedFontSize_ = m.fontSize();
    if (!rows_.isEmpty()) {
        // One pass over both lists, which works because the matches come in the same order as the
        // rows. With rows A, B, C, D and matches B, D, A is hidden, B matches and moves next on, C
        // is hidden and D matches. A different order would hide rows that do match.
        const auto shown = m.filteredSentences();
        std::size_t next = 0;
        for (auto* row : rows_) {
            const bool visible = next < shown.size() && shown[next]->id == row->row().id;
            if (visible) ++next;
            // isHidden() reads the row's own flag; isVisible() would be false for a row on a page
            // that isn't showing. Setting it only on a difference avoids needless layout work.
            if (row->isHidden() == visible) row->setVisible(visible);
            // A new text size changes every row's height; other changes only
            // their look.
            if (fontChanged) row->updateGeometry();
            row->update();
        }
    }
    const auto& status = m.statusMessage();
    statusRow_->setVisible(status.has_value());
    if (status) {
        // One colour serves text, symbol and background, the last at 0.12 alpha, so an error and a
        // success differ in all three.
        const QColor c = m.statusIsError() ? DS::danger() : DS::success();
        status_->setText(*status);
        status_->setAccessibleName(*status);
        status_->setStyleSheet(QStringLiteral("color:%1").arg(c.name()));
        statusSymbol_->setPixmap(symbolPixmap(m.statusIsError()
                                                  ? QStringLiteral("exclamationmark.triangle.fill")
                                                  : QStringLiteral("checkmark.circle.fill"),
                                              c, 14));
        statusRow_->setStyleSheet(
            QStringLiteral("#transcript\\.statusRow{background:%1;border-radius:6px}")
                .arg(withAlpha(c, 0.12).name(QColor::HexArgb)));
    }
    footerSummary_->setText(m.selectionSummary());
    autoEndNote_->setVisible(m.usesAutomaticEnd());
    const bool creating = m.isCreating();
    create_->setText(creating ? QStringLiteral("Creating Clip…") : QStringLiteral("Create Clip"));
    create_->setAccessibleName(creating ? QStringLiteral("Creating clip")
                                        : QStringLiteral("Create clip"));
    createBusy_->setVisible(creating);
    create_->setStyleSheet(createStyle(creating));
    // The sheet stays up a moment after success: the clip is made once.
    create_->setEnabled(m.canCreate() && !succeeded_);
    create_->setToolTip(!m.startWord() ? QStringLiteral("Set a start word first")
                        : m.usesAutomaticEnd()
                            ? QStringLiteral("Create a clip from the start; AI chooses the end")
                            : QStringLiteral("Create a clip from your start and end"));
    // A null id stands for no start word. The new id is recorded even when the pointer chose the
    // word, so a later sync() for another reason doesn't scroll to it after all.
    const QUuid startId = m.startWord() ? m.startWord()->id : QUuid();
    if (startId != syncedStartId_) {
        syncedStartId_ = startId;
        if (!choosingByPointer_) scrollToStartWord();
    }
}

// Brings the row holding the start word to the middle of the view. Nothing happens without a start
// word or when no row contains it.
void ProjectTranscriptSheet::scrollToStartWord() {
    if (!model_->startWord()) return;
    const QUuid id = model_->startWord()->id;
    for (SentenceWordsWidget* row : rows_) {
        const auto& words = row->row().words;
        if (std::none_of(words.begin(), words.end(), [&id](const auto& w) { return w.id == id; }))
            continue;
        // A row the search hides stays where it is.
        if (row->isHidden()) return;
        // Fresh rows get their places only when the layout runs.
        scroll_->widget()->layout()->activate();
        QScrollBar* bar = scroll_->verticalScrollBar();
        // A row at y = 900, 100 high, in a view of 400 gives 950 − 200 = 750. Near either end of
        // the list the scroll bar limits the value itself.
        bar->setValue(row->y() + row->height() / 2 - scroll_->viewport()->height() / 2);
        return;
    }
}

// Reached from the button and from Enter, so it checks for itself that a clip can be made and that
// none has been. The overlay is set up first because createClip() returns only when the work has
// ended. A failure takes the overlay away and leaves succeeded_ unset, so the user can try again.
void ProjectTranscriptSheet::createAndFinish() {
    if (succeeded_ || !model_->canCreate()) return;
    overlay_->setGeometry(rect());
    overlayCard_->setText(
        model_->usesAutomaticEnd()
            ? QStringLiteral("<b>Creating Clip</b><br>Building a starting window and scoring the "
                             "range…")
            : QStringLiteral("<b>Creating Clip</b><br>Saving your range and scoring it…"));
    // Called while the overlay is still hidden, so the scrim starts at its full value and the fade
    // of the overlay itself brings it in.
    setScrim(0.28);
    overlay_->setAccessibleName(QStringLiteral("Creating clip"));
    creatingIndicator_->setRunning(true);
    creatingIndicator_->show();
    overlay_->raise();
    // The clip is made in a nested wait, in which the overlay fades in.
    ui::setVisibleAnimated(overlay_, true, overlayTransition());
    const auto clip = model_->createClip();
    creatingIndicator_->setRunning(false);
    creatingIndicator_->hide();
    if (!clip) {
        ui::setVisibleAnimated(overlay_, false, overlayTransition());
        return;
    }
    // From here until the timer closes the sheet, this flag turns away a second creation, Escape
    // and any other reject().
    succeeded_ = true;
    overlay_->setAccessibleName(QStringLiteral("Clip created"));
    setScrim(0.18);
    // Done directly because no sync() need follow, and an earlier one may have enabled the button
    // while succeeded_ was still unset.
    create_->setEnabled(false);
    overlayCard_->setText(QStringLiteral("<span style=\"color:%1;font-size:28px\">✓</span><br>"
                                         "<b>Clip Created</b>")
                              .arg(DS::success().name()));
    // Leaves the success mark up for kSuccessDelayMs. The clip is copied into the handler because
    // the local one is gone by then. The callback runs before accept(), so its work is done when
    // the dialog reports its result, and accept() isn't held back by the reject() override.
    QPointer<ProjectTranscriptSheet> self(this);
    QTimer::singleShot(kSuccessDelayMs, this, [self, clip = *clip] {
        if (!self) return;
        if (self->onCreated_) self->onCreated_(clip);
        self->accept();
    });
}

// A visible overlay moves from the value last asked for, such as 0.28 to 0.18 after a success; a
// hidden one starts at the new value, with no leftover from an earlier attempt. The old value must
// be read before scrimOpacity_ is overwritten.
void ProjectTranscriptSheet::setScrim(double opacity) {
    const double from = overlay_->isVisible() ? scrimOpacity_ : opacity;
    scrimOpacity_ = opacity;
    overlay_->setStyleSheet(scrimStyle(from));
    QWidget* overlay = overlay_;
    ui::animateValue(
        overlay_, "scrim", from, opacity, ui::MotionCurve::easeOutFor(0.25),
        [overlay](const QVariant& v) { overlay->setStyleSheet(scrimStyle(v.toDouble())); });
}

// Skipping the base call is what keeps the sheet open. After a success the pending timer does the
// closing, once the clip has been handed over.
void ProjectTranscriptSheet::reject() {
    // A close from the window frame comes here too, also while the clip is
    // made in a nested wait: the sheet must outlive that wait.
    if (model_->isCreating() || succeeded_) return;
    QDialog::reject();
}

// The popover is made on first use and then reused; a click while it is up does nothing, so there
// are never two.
void ProjectTranscriptSheet::showHelp() {
    if (help_ && help_->isVisible()) return;
    if (!help_) help_ = new TranscriptHelpPopover(this);
    help_->popUp(helpButton_);
}

// Sees the keys that the focused child leaves over, so arrows typed in the search field move its
// cursor and not the selection. A start word moved by the arrows is scrolled into view by sync(),
// since no pointer choice is marked.
void ProjectTranscriptSheet::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            model_->moveSelection(-1);
            return;
        case Qt::Key_Right:
            model_->moveSelection(1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (model_->canCreate() && !succeeded_) {
                createAndFinish();
                return;
            }
            // Returns without the base class, whose Enter handling looks for a default button to
            // press.
            event->ignore();
            return;
        case Qt::Key_Escape:
            // Swallowed while a clip is being made or has just been made; otherwise QDialog turns
            // Escape into reject().
            if (model_->isCreating() || succeeded_) return;
            break;
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vantorel::transcript
