#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vantorel::treatments {

class ClipAudioViewModel;
class SliderRow;
class VoiceOverPanelView;

// The clip editor's Audio tab: the source soundtrack's mix (Reset, Mute
// Source, Volume, Gain, the effective level), the voice-over recorder, and,
// once the clip has a voice-over, its mix (VO Volume, VO Gain, ducking with
// its amount, the effective level). Every edit goes through the clip's audio
// view model, which applies it to the preview and saves it.
class AudioPanelView : public QWidget {
    Q_OBJECT
public:
    explicit AudioPanelView(ClipAudioViewModel& model, QWidget* parent = nullptr);

    QPushButton* resetButton() const { return reset_; }
    QCheckBox* muteSwitch() const { return mute_; }
    SliderRow* volumeRow() const { return volume_; }
    SliderRow* gainRow() const { return gain_; }
    QLabel* effectiveLabel() const { return effective_; }
    VoiceOverPanelView* voiceOverPanel() const { return voiceOver_; }
    QWidget* voiceOverMixSection() const { return mixSection_; }
    SliderRow* voiceOverVolumeRow() const { return voVolume_; }
    SliderRow* voiceOverGainRow() const { return voGain_; }
    QCheckBox* duckSwitch() const { return duck_; }
    SliderRow* duckAmountRow() const { return duckAmount_; }
    QLabel* voiceOverEffectiveLabel() const { return voEffective_; }

private:
    void refresh();

    ClipAudioViewModel& model_;
    QPushButton* reset_;
    QCheckBox* mute_;
    SliderRow* volume_;
    SliderRow* gain_;
    QLabel* effective_;
    VoiceOverPanelView* voiceOver_;
    QWidget* mixSection_;
    SliderRow* voVolume_;
    SliderRow* voGain_;
    QCheckBox* duck_;
    SliderRow* duckAmount_;
    QLabel* voEffective_;
};

}  // namespace vantorel::treatments
