#pragma once

#include "customclip/views/custom_clip_creator_view_model.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QStackedWidget;

namespace vantorel::players {
class PlayerLayerView;
}
namespace vantorel::transcript {
class SourceRangeTimelineView;
}
namespace vantorel::ui {
class MarkerTimecodeField;
}

namespace vantorel::customclip::views {

class CustomClipTrimPanel;
class SegmentedPicker;

// The player preview of the creator: the view model's player drawn into the
// box, filled edge to edge. Rebuilt only when the player object changes.
class CustomClipVideoPreview : public QWidget {
public:
    explicit CustomClipVideoPreview(QWidget* parent = nullptr);
    // Shows `player` (null: the loading indicator); the same player again
    // keeps the surface as it is.
    void setPlayer(editor::PlayerBackend* player);
    editor::PlayerBackend* player() const { return player_; }
    // While there is no player: says that there is no picture to play (the
    // video was refused) in a still, black box with `why` in it, instead of
    // the loading indicator. Empty: loading again.
    void setNoPicture(const QString& why);
    QLabel* noPictureLabel() const { return noPicture_; }
    // How often a new surface was made (a test reads it).
    int surfaceGeneration() const { return generation_; }
    // The picture of the player shown; none while loading.
    players::PlayerLayerView* surface() const { return surface_; }
    QProgressBar* loadingIndicator() const { return loading_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    editor::PlayerBackend* player_ = nullptr;
    players::PlayerLayerView* surface_ = nullptr;
    QProgressBar* loading_ = nullptr;
    QLabel* noPicture_ = nullptr;
    int generation_ = 0;
};

// "Create Custom Clip": cut one clip by hand from the project's source, on
// the range timeline with the looping player (Timeline) or by clicking words
// of the transcript (Trim). Keys: Space plays or pauses, I and O set the
// start and end at the playhead, the arrows step one frame, Return creates
// and Escape cancels. The sheet saves nothing itself: it hands the range to
// `onCreate`, which reports back whether the clip was made.
class CustomClipCreatorView : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 720;
    static inline const QString kCreatingMessage =
        QStringLiteral("Creating clip and generating captions…");

    // Makes the clip for the range and calls `finished(true)` once it was
    // saved, `finished(false)` when it was not (the caller shows why).
    using OnCreate =
        std::function<void(double inPoint, double outPoint, std::function<void(bool)> finished)>;

    CustomClipCreatorView(const core::Project& project, const QString& videoPath,
                          CreatorTab initialTab, std::optional<double> initialTime,
                          OnCreate onCreate, std::function<void()> onCancel = {},
                          CreatorServices services = {}, QWidget* parent = nullptr);
    ~CustomClipCreatorView() override;

    // Seconds from "1:30", "90" or " 90 "; none for anything else.
    static std::optional<double> parseTimecode(const QString& text);

    CustomClipCreatorViewModel& model() const { return *model_; }
    SegmentedPicker* tabPicker() const { return tabs_; }
    CustomClipVideoPreview* preview() const { return preview_; }
    QLabel* hintLabel() const { return hint_; }
    QLabel* timeLabel() const { return time_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* jumpToStartButton() const { return jumpStart_; }
    QPushButton* jumpToEndButton() const { return jumpEnd_; }
    QPushButton* startPointButton() const { return startPoint_; }
    QPushButton* endPointButton() const { return endPoint_; }
    QLabel* summaryLabel() const { return summary_; }
    QLabel* validationLabel() const { return validation_; }
    transcript::SourceRangeTimelineView* timeline() const { return timeline_; }
    QWidget* timelinePanel() const { return timelinePanel_; }
    CustomClipTrimPanel* trimPanel() const { return trimPanel_; }
    QPushButton* lockButton(int seconds) const;
    ui::MarkerTimecodeField* inField() const { return inField_; }
    ui::MarkerTimecodeField* outField() const { return outField_; }
    QPushButton* nudgeButton(bool inPoint, bool later) const;
    QWidget* statusRow() const { return statusRow_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* createButton() const { return create_; }

    // "Create Clip" / Return: hands the range to onCreate unless the
    // selection is refused or a creation is under way.
    void create();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeTransportRow();
    QWidget* makeTimelinePanel();
    QWidget* makePointsPanel();
    QWidget* makePointColumn(bool inPoint);
    void submitField(bool inPoint);
    void sync();
    void syncPreview();
    // The opening size: the width it opens with and the picture 16:9 across it.
    QSize naturalSize() const;

    OnCreate onCreate_;
    std::function<void()> onCancel_;
    CustomClipCreatorViewModel* model_ = nullptr;
    CreatorTab initialTab_;
    bool shown_ = false;
    bool pageSized_ = false;
    double pushedIn_ = -1.0;
    double pushedOut_ = -1.0;

    SegmentedPicker* tabs_ = nullptr;
    CustomClipVideoPreview* preview_ = nullptr;
    QWidget* previewBox_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* time_ = nullptr;
    QPushButton* jumpStart_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* jumpEnd_ = nullptr;
    QPushButton* startPoint_ = nullptr;
    QPushButton* endPoint_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* validation_ = nullptr;
    QScrollArea* body_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* timelinePanel_ = nullptr;
    transcript::SourceRangeTimelineView* timeline_ = nullptr;
    std::vector<QPushButton*> locks_;
    CustomClipTrimPanel* trimPanel_ = nullptr;
    ui::MarkerTimecodeField* inField_ = nullptr;
    ui::MarkerTimecodeField* outField_ = nullptr;
    QPushButton* nudges_[4] = {nullptr, nullptr, nullptr, nullptr};
    QWidget* statusRow_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* create_ = nullptr;
};

}  // namespace vantorel::customclip::views
