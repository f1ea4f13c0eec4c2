#pragma once

#include "editor/editor_values.h"

#include <QDialog>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace vantorel::editor {
class ClipEditorViewModel;
}

namespace vantorel::transcript {

// One entry of the editor's word column: a speaker label or a word.
struct WordTrimDisplayItem {
    std::optional<qint64> speaker;  // set for a label: the speaker number
    int wordIndex = -1;             // set for a word
};

// Labels at the first word and at every change of speaker (none counts as 1),
// each followed by its words.
std::vector<WordTrimDisplayItem> speakerTurns(const std::vector<editor::TrimWordItem>& words);

// The find-and-replace sheet's line: identical texts say so instead of
// claiming no matches.
QString findReplaceStatus(const QString& find, const QString& replace, int count);

// "Find & Replace All": counts matches while typing and replaces them all.
class FindReplaceAllDialog : public QDialog {
    Q_OBJECT
public:
    FindReplaceAllDialog(editor::ClipEditorViewModel& model, const QString& find = {},
                         const QString& replace = {}, QWidget* parent = nullptr);
    QLineEdit* findField() const { return find_; }
    QLineEdit* replaceField() const { return replace_; }
    QCheckBox* matchCase() const { return matchCase_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* replaceButton() const { return replaceButton_; }
    void replaceAll();

private:
    void refresh();

    editor::ClipEditorViewModel& model_;
    QLineEdit* find_ = nullptr;
    QLineEdit* replace_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    std::optional<int> lastReplaced_;
};

// The editor's "Words" column: the project transcript's words with the clip's
// range marked; a click moves the in or out point to a word, the context menu
// corrects, replaces, inserts and deletes words. Failed edits show in red.
class WordTrimTranscriptView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 268;

    explicit WordTrimTranscriptView(editor::ClipEditorViewModel& model, QWidget* parent = nullptr);

    QPushButton* setInButton() const { return setIn_; }
    QPushButton* setOutButton() const { return setOut_; }
    QPushButton* findReplaceButton() const { return findReplace_; }
    QLabel* errorLabel() const { return error_; }
    QWidget* flow() const { return flow_; }
    // The chip rectangle of word `index` inside flow().
    QRect wordRect(int index) const;
    bool isInClip(const editor::TrimWordItem& word) const;

    // The context menu's actions, callable directly.
    bool editWord(int index, const QString& text);
    bool insertWord(int index, bool after, const QString& text);
    bool deleteWord(int index);
    FindReplaceAllDialog* openFindReplace(const QString& find = {}, const QString& replace = {});

private:
    void showError(const QString& message);
    void sync();

    editor::ClipEditorViewModel& model_;
    QPushButton* setIn_ = nullptr;
    QPushButton* setOut_ = nullptr;
    QPushButton* findReplace_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* flow_ = nullptr;
};

}  // namespace vantorel::transcript
