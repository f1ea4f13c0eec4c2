// The word list's edits: a word changed, added, deleted or given a speaker,
// the word menu and the sheets it opens.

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
#include "editor/clip_editor_view_model.h"
#include "transcript/transcript_symbols.h"
#include "transcript/transcript_text.h"
#include "transcript/word_sheets.h"
#include "transcript/word_trim_transcript_view.h"
#include "ui/design_tokens.h"

namespace vantorel::transcript {

namespace DS = ui::DS;
using Placement = captions::CaptionTimingRepair::WordInsertPlacement;

bool WordTrimTranscriptView::runEdit(const std::function<bool()>& edit) {
    if (isSaving()) return false;
    editFailure_.clear();
    starting_ = true;
    const bool started = edit();
    starting_ = false;
    ownEdit_ = started;
    if (!started && !editFailure_.isEmpty()) showError(editFailure_);
    sync();
    return started;
}

void WordTrimTranscriptView::editFinished(bool stored) {
    if (!ownEdit_) return sync();
    ownEdit_ = false;
    if (stored) {
        error_->hide();
    } else {
        const QString failure = editFailure_.isEmpty()
                                    ? QStringLiteral("The change could not be saved.")
                                    : editFailure_;
        showError(failure);
        if (findSheet_) findSheet_->setFailure(failure);
    }
    sync();
}

void WordTrimTranscriptView::selectWord(int index) {
    const auto& words = model_.captionText().wordTrimWords();
    if (isSaving() || index < 0 || std::size_t(index) >= words.size()) return;
    model_.trim().selectTrimWord(words[std::size_t(index)]);
}

bool WordTrimTranscriptView::editWord(int index, const QString& text) {
    const auto& words = model_.captionText().wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return false;
    const editor::TrimWordItem word = words[std::size_t(index)];
    // A blank correction or the same text changes nothing and is no failure.
    const QString corrected = text.trimmed();
    if (corrected.isEmpty() || corrected == word.text) return true;
    return runEdit([&] { return model_.captionText().correctWord(word, corrected); });
}

bool WordTrimTranscriptView::insertWord(int index, bool after, const QString& text) {
    const auto& words = model_.captionText().wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return false;
    if (text.trimmed().isEmpty()) return true;
    const editor::TrimWordItem word = words[std::size_t(index)];
    return runEdit([&] {
        return model_.captionText().insertWord(word, after ? Placement::after : Placement::before,
                                               text.trimmed());
    });
}

bool WordTrimTranscriptView::deleteWord(int index) {
    const auto& words = model_.captionText().wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return false;
    const editor::TrimWordItem word = words[std::size_t(index)];
    return runEdit([&] { return model_.captionText().deleteWord(word); });
}

bool WordTrimTranscriptView::assignSpeaker(int index, qint64 speaker) {
    const auto& words = model_.captionText().wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return false;
    const editor::TrimWordItem word = words[std::size_t(index)];
    return runEdit([&] { return model_.captionText().assignSpeaker(word, speaker); });
}

bool WordTrimTranscriptView::assignSpeakerToEntireClip(qint64 speaker) {
    return runEdit([&] { return model_.captionText().assignSpeakerToEntireClip(speaker); });
}

QMenu* WordTrimTranscriptView::makeWordMenu(int index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("wordTrim.wordMenu"));
    const auto& words = model_.captionText().wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return menu;
    const editor::TrimWordItem word = words[std::size_t(index)];
    QPointer<WordTrimTranscriptView> self(this);
    // Actions find the word again by its id: the list may change before they run.
    const auto indexOf = [self, id = word.id]() -> int {
        if (!self) return -1;
        const auto& list = self->model_.captionText().wordTrimWords();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id) return int(i);
        return -1;
    };
    menu->addAction(QStringLiteral("Edit Word…"), this, [this, indexOf] {
        if (const int i = indexOf(); i >= 0) openEditSheet(i);
    });
    menu->addAction(QStringLiteral("Replace All…"), this,
                    [this, text = word.text] { openFindReplace(text); });
    menu->addSeparator();
    QMenu* speakers = menu->addMenu(QStringLiteral("Assign Speaker"));
    for (qint64 n = 1; n <= 5; ++n)
        speakers->addAction(QStringLiteral("Speaker %1").arg(n), this, [this, indexOf, n] {
            if (const int i = indexOf(); i >= 0) assignSpeaker(i, n);
        });
    if (isInClip(word)) {
        speakers->addSeparator();
        for (qint64 n = 1; n <= 5; ++n)
            speakers->addAction(QStringLiteral("Speaker %1 (Entire Clip)").arg(n), this,
                                [this, n] { assignSpeakerToEntireClip(n); });
    }
    menu->addSeparator();
    for (const bool after : {false, true})
        menu->addAction(
            after ? QStringLiteral("Insert Word After…") : QStringLiteral("Insert Word Before…"),
            this, [this, indexOf, after] {
                if (const int i = indexOf(); i >= 0) openInsertSheet(i, after);
            });
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete Word"), this, [this, indexOf] {
        if (const int i = indexOf(); i >= 0) deleteWord(i);
    });
    remove->setObjectName(QStringLiteral("wordTrim.deleteWord"));
    return menu;
}

WordEditSheet* WordTrimTranscriptView::openEditSheet(int index) {
    const auto& words = model_.captionText().wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return nullptr;
    const editor::TrimWordItem word = words[std::size_t(index)];
    if (editSheet_) editSheet_->close();
    auto* sheet = new WordEditSheet(word.text, word.text,
                                    model_.captionText().countWordMatches(word.text, false), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &WordEditSheet::saveRequested, this, [this, id = word.id](const QString& text) {
        const auto& list = model_.captionText().wordTrimWords();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id) {
                editWord(int(i), text);
                return;
            }
    });
    connect(sheet, &WordEditSheet::replaceAllRequested, this,
            [this](const QString& original, const QString& typed) {
                QTimer::singleShot(0, this,
                                   [this, original, typed] { openFindReplace(original, typed); });
            });
    editSheet_ = sheet;
    sheet->open();
    return sheet;
}

WordInsertSheet* WordTrimTranscriptView::openInsertSheet(int index, bool after) {
    const auto& words = model_.captionText().wordTrimWords();
    if (index < 0 || std::size_t(index) >= words.size()) return nullptr;
    WordInsertTarget target;
    target.item = words[std::size_t(index)];
    target.placement = after ? Placement::after : Placement::before;
    if (insertSheet_) insertSheet_->close();
    auto* sheet = new WordInsertSheet(target.item.text, after, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &WordInsertSheet::insertRequested, this, [this, target](const QString& text) {
        const auto& list = model_.captionText().wordTrimWords();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == target.item.id) {
                insertWord(int(i), target.isAfter(), text);
                return;
            }
    });
    insertSheet_ = sheet;
    sheet->open();
    return sheet;
}

FindReplaceAllSheet* WordTrimTranscriptView::openFindReplace(const QString& find,
                                                             const QString& replace) {
    if (findSheet_) findSheet_->close();
    QPointer<WordTrimTranscriptView> self(this);
    auto* sheet = new FindReplaceAllSheet(
        [self](const QString& text, bool matchCase) {
            return self ? self->model_.captionText().countWordMatches(text, matchCase) : 0;
        },
        [self](const QString& text, const QString& replacement, bool matchCase) {
            if (!self || text.trimmed() == replacement.trimmed()) return 0;
            // The answer is how many words matched, not how many needed a
            // change: matches that already read as the replacement are done.
            const int matched = self->model_.captionText().countWordMatches(text, matchCase);
            const bool started = self->runEdit([&] {
                return self->model_.captionText().replaceAllWords(text, replacement, matchCase) > 0;
            });
            if (!started && !self->editFailure_.isEmpty() && self->findSheet_)
                self->findSheet_->setFailure(self->editFailure_);
            return started ? matched : 0;
        },
        find, replace, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    findSheet_ = sheet;
    sheet->open();
    return sheet;
}

}  // namespace vantorel::transcript
