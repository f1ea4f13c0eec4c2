#pragma once

#include <QFrame>

class QPushButton;

namespace vantorel::transcript {

// How to make a clip from the transcript: three numbered steps and a few
// tips in a popover that points at the sheet's help button. "Got It" or
// Return closes it, as does a click outside it.
class TranscriptHelpPopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kArrow = 9;

    explicit TranscriptHelpPopover(QWidget* parent = nullptr);

    // Shows the popover below `anchor`, its arrow on the anchor's bottom edge,
    // kept on the anchor's screen.
    void popUp(QWidget* anchor);
    QPushButton* gotItButton() const { return gotIt_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* gotIt_ = nullptr;
    int arrowX_ = kWidth / 2;
};

}  // namespace vantorel::transcript
