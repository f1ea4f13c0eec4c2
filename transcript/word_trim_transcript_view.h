#pragma once

#include "captions/word_insertion_timing.h"
#include "editor/editor_values.h"
#include "transcript/word_sheets.h"

#include <QColor>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantorel::editor {
class ClipEditorViewModel;
}

namespace vantorel::transcript {

// One entry of the editor's word column: a speaker label or a word.
struct WordTrimDisplayItem {
    std::optional<qint64> speaker;  // set for a label: the speaker number
    int wordIndex = -1;             // set for a word
    QString labelId;                // a label's identity: "speaker-<n>-<first word's id>"
};

// Labels at the first word and at every change of speaker (none counts as 1),
// each followed by its words.
std::vector<WordTrimDisplayItem> speakerTurns(const std::vector<editor::TrimWordItem>& words);

// Blue, green, orange, purple, pink, teal, indigo, round and round from speaker 1.
QColor speakerColor(qint64 speaker);

// Sizes that follow the transcript's font size.
struct WordChipMetrics {
    double horizontalMargin = 0;
    double verticalMargin = 0;
    double cornerRadius = 0;
    double spacing = 0;      // between chips of a row
    double lineSpacing = 0;  // between rows
    double labelSize = 0;    // speaker label text
};
WordChipMetrics wordChipMetrics(double fontSize);

// A chip's background: the word under the playhead, then hover, then the clip.
QColor wordChipFill(bool inClip, bool active, bool hovered);

// The first word under `time` (start ≤ time < end).
std::optional<int> activeWordIndex(const std::vector<editor::TrimWordItem>& words, double time);

// The word to bring into view for a clip: the one under the playhead while the
// playhead is in the clip, else the one at the in point, else the first one
// overlapping the clip. None for an empty range or list.
std::optional<int> clipWordsScrollTarget(const std::vector<editor::TrimWordItem>& words,
                                         double start, double end, double playhead);

// A pending request to add a missed word next to a word; every request is new.
struct WordInsertTarget {
    QUuid id = QUuid::createUuid();
    editor::TrimWordItem item;
    captions::CaptionTimingRepair::WordInsertPlacement placement =
        captions::CaptionTimingRepair::WordInsertPlacement::after;

    bool isAfter() const {
        return placement == captions::CaptionTimingRepair::WordInsertPlacement::after;
    }
    QString subtitle() const;
};

// The editor's "Words" column: the project transcript's words as chips, the
// clip's words marked and the word under the playhead lit; the list follows
// the playhead until the user scrolls it. A click moves the in or out point to
// a word; each word's menu corrects, replaces, inserts, deletes and labels
// words with speakers. While an edit is being saved the list is locked under a
// "Saving changes…" badge; an edit that fails is reported in the column.
class WordTrimTranscriptView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 268;
    static constexpr double kMinFont = 11.0;
    static constexpr double kMaxFont = 22.0;
    static constexpr double kFontStep = 1.0;
    static constexpr double kDefaultFont = 13.0;
    // Where the font size is kept, shared by every editor window.
    static QString fontSizeKey();

    explicit WordTrimTranscriptView(editor::ClipEditorViewModel& model, QWidget* parent = nullptr);

    QPushButton* setInButton() const { return setIn_; }
    QPushButton* setOutButton() const { return setOut_; }
    QPushButton* findReplaceButton() const { return findReplace_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* smallerButton() const { return smaller_; }
    QPushButton* largerButton() const { return larger_; }
    QLabel* fontSizeLabel() const { return fontValue_; }
    QLabel* errorLabel() const { return error_; }
    QWidget* savingBadge() const { return badge_; }
    QWidget* emptyState() const { return empty_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* flow() const { return flow_; }

    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    // The chip rectangle of word `index` inside flow().
    QRect wordRect(int index) const;
    bool isInClip(const editor::TrimWordItem& word) const;
    std::optional<int> activeWord() const { return active_; }
    bool isSaving() const;
    // A scroll of the list is queued or still gliding: positions read now
    // may yet move.
    bool isScrolling() const;

    // The word's context menu (edit, replace all, speakers, insert, delete).
    QMenu* makeWordMenu(int index, QWidget* parent);
    WordEditSheet* openEditSheet(int index);
    WordInsertSheet* openInsertSheet(int index, bool after);
    FindReplaceAllSheet* openFindReplace(const QString& find = {}, const QString& replace = {});
    WordEditSheet* editSheet() const { return editSheet_; }
    WordInsertSheet* insertSheet() const { return insertSheet_; }
    FindReplaceAllSheet* findReplaceSheet() const { return findSheet_; }

    // The word edits, each stored in the background with the list locked;
    // false when the edit was not started. A failure shows once it is known.
    bool editWord(int index, const QString& text);
    bool insertWord(int index, bool after, const QString& text);
    bool deleteWord(int index);
    bool assignSpeaker(int index, qint64 speaker);
    bool assignSpeakerToEntireClip(qint64 speaker);

    // Brings the clip's words into view (35 % down the list) on the next turn.
    void scrollToClipWords(bool animated);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readStoredFontSize();
    void buildHeader(QVBoxLayout* column);
    void buildModeButtons(QVBoxLayout* column);
    QWidget* buildWordArea();
    QWidget* buildEmptyState(QWidget* area);
    QWidget* buildWordList(QWidget* area);
    QWidget* buildSavingBadge(QWidget* area);
    void buildErrorLine(QVBoxLayout* column);
    void buildFooter(QVBoxLayout* column);
    void connectModel();

    // Starts one word edit; the list stays locked with the badge up until it
    // is stored. A failure stays on screen until the next edit succeeds.
    bool runEdit(const std::function<bool()>& edit);
    void editFinished(bool stored);
    void showError(const QString& message);
    void sync();
    void syncFont();
    void onPlaybackChanged();
    void flowShown();
    void scrollToWord(int index, double anchor, int durationMs);
    void selectWord(int index);

    editor::ClipEditorViewModel& model_;
    double fontSize_ = kDefaultFont;
    QPushButton* setIn_ = nullptr;
    QPushButton* setOut_ = nullptr;
    QPushButton* findReplace_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* smaller_ = nullptr;
    QPushButton* larger_ = nullptr;
    QLabel* fontValue_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* badge_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* flow_ = nullptr;

    // An edit of this column is being started / is being stored.
    bool starting_ = false;
    bool ownEdit_ = false;
    QString editFailure_;
    bool flowVisible_ = false;
    bool hasScrolledToClipWords_ = false;
    std::size_t wordCount_ = 0;
    int queuedScrolls_ = 0;
    std::optional<int> active_;
    QPointer<WordEditSheet> editSheet_;
    QPointer<WordInsertSheet> insertSheet_;
    QPointer<FindReplaceAllSheet> findSheet_;
};

}  // namespace vantorel::transcript
