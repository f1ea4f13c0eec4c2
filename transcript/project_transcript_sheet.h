#pragma once

#include "transcript/project_transcript_view_model.h"

#include <QDialog>

#include <functional>
#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vantorel::ui {
class TurningIndicator;
}

namespace vantorel::transcript {

class SentenceWordsWidget;
class TranscriptHelpPopover;

// A chip's help text: a filler asks for press and hold; otherwise it says
// what a click makes of the word in the current mode.
QString wordChipHelp(const QString& text, SelectionMode mode);
// Fillers without a role are drawn dimmed: those are the chips that need a
// long press.
double wordChipOpacity(WordRole role, const QString& text);
// What a screen reader names a chip: its role and word, or what a click
// would make of it ("Set start at tomatoes").
QString wordChipAccessibleLabel(const QString& text, WordRole role, SelectionMode mode);
// A filler's chip tells that it needs a press and hold; others say nothing more.
QString wordChipAccessibleHint(const QString& text);

// The "Create Clip from Transcript" sheet: sentence rows of word chips, a
// start/end choice, search, and Create Clip. Calls `onCreated` with the saved
// clip a moment after the success mark shows.
class ProjectTranscriptSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSuccessDelayMs = 420;

    ProjectTranscriptSheet(ProjectTranscriptViewModel* model,
                           std::function<void(const core::Clip&)> onCreated,
                           QWidget* parent = nullptr);

    ProjectTranscriptViewModel& model() const { return *model_; }
    QPushButton* createButton() const { return create_; }
    // The small indicator in Create Clip while the clip is being made.
    QWidget* createBusyIndicator() const { return createBusy_; }
    // The dimming over the sheet while creating (0.28) and after (0.18).
    double scrimOpacity() const { return scrimOpacity_; }
    QLabel* statusSymbol() const { return statusSymbol_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* clearButton() const { return clear_; }
    QLineEdit* searchField() const { return search_; }
    QList<SentenceWordsWidget*> rowWidgets() const { return rows_; }
    // Creates the clip and, on success, shows "Clip Created" then reports it.
    void createAndFinish();
    // Opens the help popover under the help button.
    void showHelp();
    TranscriptHelpPopover* helpPopover() const { return help_; }
    QPushButton* helpButton() const { return helpButton_; }
    // Refused while the clip is being made and while its success shows: the
    // sheet closes itself once the clip is reported.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildRows();
    void sync();
    void setScrim(double opacity);
    // Brings the row holding the start word to the middle of the list.
    void scrollToStartWord();

    ProjectTranscriptViewModel* model_;
    std::function<void(const core::Clip&)> onCreated_;
    bool loaded_ = false;
    bool succeeded_ = false;
    QLabel* summary_ = nullptr;
    QPushButton* done_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QPushButton* setStart_ = nullptr;
    QPushButton* setEnd_ = nullptr;
    QPushButton* clear_ = nullptr;
    QLabel* endOptional_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStackedWidget* listStack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<SentenceWordsWidget*> rows_;
    QLabel* status_ = nullptr;
    QLabel* footerSummary_ = nullptr;
    QPushButton* create_ = nullptr;
    QWidget* createBusy_ = nullptr;
    QWidget* statusRow_ = nullptr;
    QLabel* statusSymbol_ = nullptr;
    QWidget* autoEndNote_ = nullptr;
    QWidget* overlay_ = nullptr;
    double scrimOpacity_ = 0.0;
    QLabel* overlayCard_ = nullptr;
    ui::TurningIndicator* creatingIndicator_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    TranscriptHelpPopover* help_ = nullptr;
    int syncedFontSize_ = -1;
    QUuid syncedStartId_;
    // A word clicked in the list is in view already: its row is not moved
    // from under the pointer.
    bool choosingByPointer_ = false;
};

// One sentence: its time and its words as chips that wrap at the width.
class SentenceWordsWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 450;

    SentenceWordsWidget(ProjectTranscriptViewModel& model, const SentenceRow& row,
                        QWidget* parent = nullptr);
    const SentenceRow& row() const { return row_; }
    // The chip rectangle of word `index` at the current width.
    QRect chipRect(int index) const;
    // The help text of the chip under a point; empty between chips.
    QString helpAt(const QPoint& pos) const;
    // The chips as assistive technology reads them (one accessible button each).
    int wordCount() const { return int(row_.words.size()); }
    QString chipHelp(int index) const;
    QString chipAccessibleLabel(int index) const;
    QString chipAccessibleHint(int index) const;
    QString timeText() const;
    // The chip's press from assistive technology: a click on the word.
    void pressChip(int index);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // A click (or, forced, a long press) chose a word of this row.
    void wordClicked(const TrimWordItem& word, bool force);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The chips at a width; kept until the width or the text size changes.
    const std::vector<QRect>& layoutChips(int width) const;
    int wordAt(const QPoint& pos) const;

    ProjectTranscriptViewModel& model_;
    SentenceRow row_;
    int hovered_ = -1;
    int pressed_ = -1;
    QPoint pressPos_;
    bool longPressed_ = false;
    QTimer* longPress_ = nullptr;
    // Layouts by width: the list asks at its hint width and at the real one.
    mutable std::map<int, std::vector<QRect>> chips_;
    mutable int chipsFontSize_ = -1;
};

}  // namespace vantorel::transcript
