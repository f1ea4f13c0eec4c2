#pragma once

#include "transcript/project_transcript_view_model.h"

#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;

namespace vantorel::customclip {
class CustomClipCreatorViewModel;
}

namespace vantorel::customclip::views {

// One transcript word as a chip to click: semibold with the accent fill
// while the playhead is inside it, struck through and faded outside the
// clip range, a pale green fill when hovered inside the range.
class CustomClipTrimWord : public QWidget {
public:
    CustomClipTrimWord(transcript::TrimWordItem item, std::function<void()> onTap,
                       QWidget* parent = nullptr);

    const transcript::TrimWordItem& item() const { return item_; }
    bool isInRange() const { return inRange_; }
    bool isActive() const { return active_; }
    bool isHovered() const { return hovered_; }
    void setState(bool inRange, bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont currentFont() const;

    transcript::TrimWordItem item_;
    std::function<void()> onTap_;
    bool inRange_ = false;
    bool active_ = false;
    bool hovered_ = false;
};

// The Trim tab: the project's words to set the range by, and the Set Start /
// Set End switch that follows the clicks.
class CustomClipTrimPanel : public QWidget {
public:
    explicit CustomClipTrimPanel(CustomClipCreatorViewModel& model, QWidget* parent = nullptr);

    QPushButton* setStartButton() const { return setStart_; }
    QPushButton* setEndButton() const { return setEnd_; }
    QLabel* emptyLabel() const { return empty_; }
    QScrollArea* scrollArea() const { return scroll_; }
    const std::vector<CustomClipTrimWord*>& chips() const { return chips_; }
    CustomClipTrimWord* chipFor(const QUuid& wordId) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildWords();
    // The word area is as high as its rows, up to the maximum, then scrolls.
    void fitWordArea();
    void refresh();

    CustomClipCreatorViewModel& model_;
    QPushButton* setStart_ = nullptr;
    QPushButton* setEnd_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* flowHost_ = nullptr;
    std::vector<CustomClipTrimWord*> chips_;
};

}  // namespace vantorel::customclip::views
