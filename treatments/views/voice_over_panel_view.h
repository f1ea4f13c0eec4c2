#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

class QTimer;

namespace vantorel::treatments {

class ClipAudioViewModel;
class LevelBar;

// "Voice Over": the microphone picker, the input meter, the countdown or the
// Record / Stop button, and, once the clip has a take, its file row (play,
// delete) with "Transcribe from VO". Follows the clip's audio view model and
// the shared recorder; holds no logic of its own.
class VoiceOverPanelView : public QWidget {
    Q_OBJECT
public:
    // Shown instead of an empty microphone list. The list follows the system's
    // devices, so a microphone plugged in later appears without reopening:
    // while the panel shows, the devices are read again every kDevicePollMs.
    static inline const QString kNoMicrophoneText = QStringLiteral(
        "No microphone was found. Connect a microphone, or check that one is switched on "
        "in the system's sound settings; it appears here as soon as the system offers it.");

    static constexpr int kDevicePollMs = 1500;

    explicit VoiceOverPanelView(ClipAudioViewModel& model, QWidget* parent = nullptr);

    QComboBox* microphonePicker() const { return picker_; }
    LevelBar* levelBar() const { return level_; }
    QLabel* countdownLabel() const { return countdown_; }
    // The number the countdown just left, while it goes.
    QLabel* leavingCountdownLabel() const { return countdownLeaving_; }
    QPushButton* recordButton() const { return record_; }
    QPushButton* stopButton() const { return stop_; }
    QWidget* recordedSection() const { return recorded_; }
    QLabel* fileNameLabel() const { return fileName_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* deleteButton() const { return trash_; }
    QPushButton* transcribeButton() const { return transcribe_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* noMicrophoneNote() const { return noMicrophone_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildPicker();
    void updateRecordArea();
    void updateRecorded();

    ClipAudioViewModel& model_;
    QComboBox* picker_;
    LevelBar* level_;
    QLabel* countdown_;
    QWidget* countdownBox_ = nullptr;
    QLabel* countdownLeaving_ = nullptr;
    QPushButton* record_;
    QPushButton* stop_;
    QLabel* noMicrophone_ = nullptr;
    QWidget* recorded_;
    QLabel* fileName_;
    QToolButton* play_;
    QToolButton* trash_;
    QPushButton* transcribe_;
    QLabel* status_;
    // The system does not always announce a new device (PulseAudio and
    // PipeWire through Qt here): the list is read again while shown.
    QTimer* devicePoll_;
};

}  // namespace vantorel::treatments
