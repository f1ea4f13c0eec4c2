#include "transcript/word_trim_transcript_view.h"

#include "editor/clip_editor_view_model.h"
#include "transcript/transcript_text.h"
#include "ui/design_tokens.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantorel::transcript {

namespace DS = ui::DS;

std::vector<WordTrimDisplayItem> speakerTurns(const std::vector<editor::TrimWordItem>& words) {
    std::vector<WordTrimDisplayItem> out;
    std::optional<qint64> current;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const qint64 speaker = words[i].speakerID.value_or(1);
        if (!current || *current != speaker) {
            out.push_back({speaker, -1});
            current = speaker;
        }
        out.push_back({std::nullopt, int(i)});
    }
    return out;
}

QString findReplaceStatus(const QString& find, const QString& replace, int count) {
    if (find.trimmed().isEmpty()) return QStringLiteral("Enter a word to find.");
    if (find.trimmed() == replace.trimmed())
        return QStringLiteral("Find and replacement are the same.");
    if (count == 0) return QStringLiteral("No matches found.");
    return count == 1 ? QStringLiteral("1 occurrence")
                      : QStringLiteral("%1 occurrences").arg(count);
}

namespace {

QColor speakerColor(qint64 speaker) {
    static const QColor colours[] = {QColor(0x0A, 0x84, 0xFF), QColor(0x30, 0xD1, 0x58),
                                     QColor(0xFF, 0x9F, 0x0A), QColor(0xBF, 0x5A, 0xF2),
                                     QColor(0xFF, 0x37, 0x5F), QColor(0x40, 0xC8, 0xE0),
                                     QColor(0x5E, 0x5C, 0xE6)};
    const qint64 n = ((speaker - 1) % 7 + 7) % 7;
    return colours[n];
}

// The words as chips wrapping at the column width, with speaker labels.
class WordFlow : public QWidget {
public:
    WordFlow(editor::ClipEditorViewModel& model, WordTrimTranscriptView& view)
        : QWidget(&view), model_(model), view_(view) {
        setMouseTracking(true);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    struct Placed {
        QRect rect;
        WordTrimDisplayItem item;
    };

    std::vector<Placed> place(int width) const {
        const QFontMetrics fm(font());
        const auto items = speakerTurns(model_.wordTrimWords());
        std::vector<Placed> out;
        int x = 4;
        int y = 4;
        const int h = fm.height() + 6;
        for (const auto& item : items) {
            if (item.speaker) {
                if (x > 4) y += h + 6;
                out.push_back({QRect(4, y, width - 8, fm.height()), item});
                y += fm.height() + 4;
                x = 4;
                continue;
            }
            const auto& word = model_.wordTrimWords()[std::size_t(item.wordIndex)];
            const int w = fm.horizontalAdvance(word.text) + 10;
            if (x > 4 && x + w > width - 4) {
                x = 4;
                y += h + 4;
            }
            out.push_back({QRect(x, y, w, h), item});
            x += w + 5;
        }
        return out;
    }

    QRect wordRect(int index) const {
        for (const auto& p : place(width()))
            if (p.item.wordIndex == index) return p.rect;
        return {};
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const auto placed = place(width);
        return placed.empty() ? 10 : placed.back().rect.bottom() + 8;
    }
    QSize sizeHint() const override {
        return {WordTrimTranscriptView::kWidth, heightForWidth(WordTrimTranscriptView::kWidth)};
    }

    int wordAt(const QPoint& pos) const {
        for (const auto& p : place(width()))
            if (p.item.wordIndex >= 0 && p.rect.contains(pos)) return p.item.wordIndex;
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& words = model_.wordTrimWords();
        for (const auto& placed : place(width())) {
            if (placed.item.speaker) {
                QFont f = font();
                f.setBold(true);
                f.setPointSizeF(std::max(font().pointSizeF() * 0.85, 9.0));
                p.setFont(f);
                p.setPen(speakerColor(*placed.item.speaker));
                p.drawText(placed.rect, Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("Speaker %1").arg(*placed.item.speaker));
                continue;
            }
            const auto& word = words[std::size_t(placed.item.wordIndex)];
            const bool inClip = view_.isInClip(word);
            QColor fill(Qt::transparent);
            if (placed.item.wordIndex == hovered_)
                fill = inClip ? DS::success() : DS::accent();
            else if (inClip)
                fill = DS::textPrimary();
            fill.setAlphaF(placed.item.wordIndex == hovered_ ? (inClip ? 0.14F : 0.12F) : 0.04F);
            if (!inClip && placed.item.wordIndex != hovered_) fill = Qt::transparent;
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(placed.rect, 5, 5);
            QFont f = font();
            f.setWeight(inClip ? QFont::Medium : QFont::Normal);
            f.setStrikeOut(!inClip);
            p.setFont(f);
            QColor text = DS::textPrimary();
            if (!inClip) text.setAlphaF(0.42F);
            p.setPen(text);
            p.drawText(placed.rect, Qt::AlignCenter, word.text);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const int over = wordAt(event->position().toPoint());
        if (over == hovered_) return;
        hovered_ = over;
        if (over >= 0) {
            const auto& w = model_.wordTrimWords()[std::size_t(over)];
            setToolTip(wordTimeText(w.absoluteStart));
        }
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || model_.isProcessingEdit()) return;
        const int index = wordAt(event->position().toPoint());
        if (index < 0) return;
        model_.selectTrimWord(model_.wordTrimWords()[std::size_t(index)]);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        const int index = wordAt(event->pos());
        if (index < 0 || model_.isProcessingEdit()) return;
        const auto word = model_.wordTrimWords()[std::size_t(index)];
        QMenu menu(this);
        menu.addAction(QStringLiteral("Edit Word…"), this, [this, index, word] {
            bool ok = false;
            const QString text = QInputDialog::getText(this, QStringLiteral("Edit Word"),
                                                       QStringLiteral("Corrected word"),
                                                       QLineEdit::Normal, word.text, &ok);
            if (ok && !text.trimmed().isEmpty()) view_.editWord(index, text);
        });
        menu.addAction(QStringLiteral("Replace All…"), this,
                       [this, word] { view_.openFindReplace(word.text); });
        menu.addSeparator();
        for (const bool after : {false, true}) {
            menu.addAction(after ? QStringLiteral("Insert Word After…")
                                 : QStringLiteral("Insert Word Before…"),
                           this, [this, index, after, word] {
                               bool ok = false;
                               const QString text = QInputDialog::getText(
                                   this,
                                   after ? QStringLiteral("Insert Word After")
                                         : QStringLiteral("Insert Word Before"),
                                   QStringLiteral("Timing is inferred from silence around “%1”.")
                                       .arg(word.text),
                                   QLineEdit::Normal, {}, &ok);
                               if (ok && !text.trimmed().isEmpty())
                                   view_.insertWord(index, after, text);
                           });
        }
        menu.addSeparator();
        menu.addAction(QStringLiteral("Delete Word"), this,
                       [this, index] { view_.deleteWord(index); });
        menu.exec(event->globalPos());
    }

private:
    editor::ClipEditorViewModel& model_;
    WordTrimTranscriptView& view_;
    int hovered_ = -1;
};

}  // namespace

// ---- FindReplaceAllDialog ---------------------------------------------------------

FindReplaceAllDialog::FindReplaceAllDialog(editor::ClipEditorViewModel& model, const QString& find,
                                           const QString& replace, QWidget* parent)
    : QDialog(parent), model_(model) {
    setWindowTitle(QStringLiteral("Find & Replace All"));
    setFixedWidth(360);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>Find & Replace All</b>"), this);
    find_ = new QLineEdit(find, this);
    find_->setPlaceholderText(QStringLiteral("Misspelled word"));
    replace_ = new QLineEdit(replace, this);
    replace_->setPlaceholderText(QStringLiteral("Correct spelling"));
    matchCase_ = new QCheckBox(QStringLiteral("Match Case"), this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("findReplace.status"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel);
    replaceButton_ =
        buttons->addButton(QStringLiteral("Replace All"), QDialogButtonBox::AcceptRole);
    replaceButton_->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(replaceButton_, &QPushButton::clicked, this, &FindReplaceAllDialog::replaceAll);
    for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(find_),
                       static_cast<QWidget*>(replace_), static_cast<QWidget*>(matchCase_),
                       static_cast<QWidget*>(status_), static_cast<QWidget*>(buttons)})
        column->addWidget(w);
    connect(find_, &QLineEdit::textChanged, this, [this] {
        lastReplaced_.reset();
        refresh();
    });
    connect(replace_, &QLineEdit::textChanged, this, &FindReplaceAllDialog::refresh);
    connect(matchCase_, &QCheckBox::toggled, this, [this] {
        lastReplaced_.reset();
        refresh();
    });
    (find.isEmpty() ? find_ : replace_)->setFocus();
    refresh();
}

void FindReplaceAllDialog::refresh() {
    const int count = model_.countWordMatches(find_->text().trimmed(), matchCase_->isChecked());
    const bool same = find_->text().trimmed() == replace_->text().trimmed();
    status_->setText(lastReplaced_ == 0 && !same
                         ? QStringLiteral("No matches found.")
                         : findReplaceStatus(find_->text(), replace_->text(), count));
    replaceButton_->setEnabled(!find_->text().trimmed().isEmpty() &&
                               !replace_->text().trimmed().isEmpty() && count > 0 && !same);
}

void FindReplaceAllDialog::replaceAll() {
    if (!replaceButton_->isEnabled()) return;
    const int replaced = model_.replaceAllWords(find_->text().trimmed(), replace_->text().trimmed(),
                                                matchCase_->isChecked());
    lastReplaced_ = replaced;
    if (replaced >= 1) return accept();
    refresh();
}

// ---- WordTrimTranscriptView ----------------------------------------------------

WordTrimTranscriptView::WordTrimTranscriptView(editor::ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("<b>Words</b>"), this);
    setIn_ = new QPushButton(QStringLiteral("Set In"), this);
    setOut_ = new QPushButton(QStringLiteral("Set Out"), this);
    for (QPushButton* b : {setIn_, setOut_}) {
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(setIn_, &QPushButton::clicked, this, [this] {
        model_.setWordTrimMode(editor::WordTrimMode::setStart);
        sync();
    });
    connect(setOut_, &QPushButton::clicked, this, [this] {
        model_.setWordTrimMode(editor::WordTrimMode::setEnd);
        sync();
    });
    header->addWidget(title);
    header->addStretch();
    header->addWidget(setIn_);
    header->addWidget(setOut_);
    column->addLayout(header);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("wordTrim.error"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color:%1").arg(DS::danger().name()));
    error_->hide();
    column->addWidget(error_);

    empty_ = new QLabel(
        QStringLiteral("<b>No transcript yet</b><br>Words appear here after analysis."), this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    flow_ = new WordFlow(model_, *this);
    scroll_->setWidget(flow_);
    column->addWidget(scroll_, 1);

    auto* footer = new QHBoxLayout;
    findReplace_ = new QPushButton(QStringLiteral("Find && Replace All"), this);
    connect(findReplace_, &QPushButton::clicked, this, [this] { openFindReplace(); });
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    connect(reset, &QPushButton::clicked, this, [this] { model_.resetTrim(); });
    footer->addWidget(findReplace_);
    footer->addStretch();
    footer->addWidget(reset);
    column->addLayout(footer);

    connect(&model_, &editor::ClipEditorViewModel::wordTrimWordsChanged, this,
            &WordTrimTranscriptView::sync);
    connect(&model_, &editor::ClipEditorViewModel::rangeChanged, this,
            &WordTrimTranscriptView::sync);
    connect(&model_, &editor::ClipEditorViewModel::errorOccurred, this,
            &WordTrimTranscriptView::showError);
    sync();
}

bool WordTrimTranscriptView::isInClip(const editor::TrimWordItem& word) const {
    return word.absoluteEnd > model_.startTime() && word.absoluteStart < model_.endTime();
}

QRect WordTrimTranscriptView::wordRect(int index) const {
    return static_cast<WordFlow*>(flow_)->wordRect(index);
}

void WordTrimTranscriptView::showError(const QString& message) {
    error_->setText(message);
    error_->show();
}

bool WordTrimTranscriptView::editWord(int index, const QString& text) {
    const auto& words = model_.wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return false;
    const bool ok = model_.correctWord(words[std::size_t(index)], text.trimmed());
    if (!ok && error_->isHidden()) showError(QStringLiteral("The word could not be changed."));
    return ok;
}

bool WordTrimTranscriptView::insertWord(int index, bool after, const QString& text) {
    const auto& words = model_.wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return false;
    const bool ok =
        model_.insertWord(words[std::size_t(index)],
                          after ? captions::CaptionTimingRepair::WordInsertPlacement::after
                                : captions::CaptionTimingRepair::WordInsertPlacement::before,
                          text.trimmed());
    if (!ok && error_->isHidden()) showError(QStringLiteral("The word could not be inserted."));
    return ok;
}

bool WordTrimTranscriptView::deleteWord(int index) {
    const auto& words = model_.wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return false;
    const bool ok = model_.deleteWord(words[std::size_t(index)]);
    if (!ok && error_->isHidden()) showError(QStringLiteral("The word could not be deleted."));
    return ok;
}

FindReplaceAllDialog* WordTrimTranscriptView::openFindReplace(const QString& find,
                                                              const QString& replace) {
    auto* dialog = new FindReplaceAllDialog(model_, find, replace, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void WordTrimTranscriptView::sync() {
    const bool hasWords = !model_.wordTrimWords().empty();
    empty_->setVisible(!hasWords);
    scroll_->setVisible(hasWords);
    findReplace_->setEnabled(hasWords);
    const bool start = model_.wordTrimMode() == editor::WordTrimMode::setStart;
    setIn_->setChecked(start);
    setOut_->setChecked(!start);
    setIn_->setStyleSheet(
        start ? QStringLiteral("color:%1;font-weight:600").arg(DS::success().name()) : QString());
    setOut_->setStyleSheet(
        !start ? QStringLiteral("color:%1;font-weight:600").arg(DS::danger().name()) : QString());
    flow_->setEnabled(!model_.isProcessingEdit());
    flow_->updateGeometry();
    flow_->update();
}

}  // namespace vantorel::transcript
