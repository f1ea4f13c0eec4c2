/*
 * Builds the clip's audio panel and keeps it in step with the view model. An edit goes from a
 * control to the model, and the model's change signals lead to refresh(), which writes the model's
 * values back into the controls. The panel therefore keeps no values of its own, and a change made
 * elsewhere arrives by the same path. The model is held by reference and must outlive any use of
 * the panel.
 */
#include "treatments/views/audio_panel_view.h"

#include "treatments/clip_audio_view_model.h"
#include "treatments/views/audio_symbols.h"
#include "treatments/views/slider_row.h"
#include "treatments/views/voice_over_panel_view.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantorel::treatments {

namespace {

// The rows' titles are short: the sliders get the width of the side panel.
constexpr int kTitleWidth = 84;

using Token = QColor (*)();

// Used for the disabled Reset text. The HexArgb form is needed to carry the alpha, which the plain
// name() leaves out: opaque black becomes "#66000000".
QString faded(QColor color) {
    color.setAlphaF(0.4);
    return color.name(QColor::HexArgb);
}

QLabel* label(const QString& text, const QFont& font, Token color, QWidget* parent) {
    return ui::makeLabel(text, font, color, parent);
}

// Only the height is fixed; the layout gives the line its width.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // Drawn, not filled: a filled line is an opaque widget, which a panel
    // fading in around it leaves a hole for.
    ui::bindStyleSheet(line, [] {
        return QStringLiteral("background: %1;").arg(ui::DS::separator().name(QColor::HexArgb));
    });
    // The colour is looked up inside the bound function, so each call reads the current separator,
    // alpha included.
    return line;
}

// The row is returned without a parent: the caller must add it to a layout, which then owns it.
// The stretch comes last, so a widget added afterwards ends up at the right edge, as Reset does.
QHBoxLayout* header(const QString& symbol, const QString& title, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(audiosymbols::label(symbol, &ui::DS::accent, 14, parent));
    row->addWidget(label(title, ui::DS::fontLabel(), &ui::DS::textSecondary, parent));
    row->addStretch(1);
    return row;
}

// "Effective" and its level text, monospaced.
QLabel* readout(const QString& title, QVBoxLayout* into, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 0);
    row->addWidget(label(title, ui::DS::fontCaption(), &ui::DS::textSecondary, parent));
    row->addStretch(1);
    // Empty until refresh() fills it in; the caller keeps the returned pointer for that.
    auto* value = label({}, ui::DS::fontMono(), &ui::DS::textPrimary, parent);
    row->addWidget(value);
    into->addLayout(row);
    return value;
}

QCheckBox* toggle(const QString& text, const QString& help, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    QFont font = ui::DS::fontCaption();
    font.setWeight(QFont::Medium);
    box->setFont(font);
    box->setToolTip(help);
    return box;
}

}  // namespace

// Lays out source audio, voice-over capture and voice-over mix from top to bottom, then connects
// the controls, and fills in the values last.
AudioPanelView::AudioPanelView(ClipAudioViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(24);

    // Source audio.
    auto* source = new QVBoxLayout;
    source->setSpacing(14);
    auto* sourceHeader =
        header(QStringLiteral("speaker.wave.2.fill"), QStringLiteral("Source Audio"), this);
    reset_ = new QPushButton(QStringLiteral("Reset"), this);
    reset_->setFlat(true);
    reset_->setFont(ui::DS::fontCaptionStrong());
    reset_->setCursor(Qt::PointingHandCursor);
    ui::bindStyleSheet(reset_, [] {
        return QStringLiteral(
                   "QPushButton { border: none; background: transparent; color: %1; padding: 2px; }"
                   "QPushButton:disabled { color: %2; }")
            .arg(ui::DS::textSecondary().name(), faded(ui::DS::textSecondary()));
    });
    reset_->setToolTip(QStringLiteral("Reset volume and gain to defaults"));
    sourceHeader->addWidget(reset_);
    source->addLayout(sourceHeader);
    auto* note = label(QStringLiteral("Adjust the original clip mix. Values above 100% or +dB "
                                      "apply fully on export."),
                       ui::DS::fontCaption(), &ui::DS::textSecondary, this);
    note->setWordWrap(true);
    source->addWidget(note);
    mute_ = toggle(QStringLiteral("Mute Source"), QStringLiteral("Silence the original soundtrack"),
                   this);
    audiosymbols::bindIcon(mute_, QStringLiteral("speaker.slash"), &ui::DS::textPrimary, 14);
    source->addWidget(mute_);
    // Volume is a factor from 0 to 2, where 1 is 100%; gain is in decibels either way from 0.
    volume_ = new SliderRow(QStringLiteral("Volume"), 0, 2, true, 1, this);
    gain_ = new SliderRow(QStringLiteral("Gain"), -24, 24, false, 0, this);
    for (SliderRow* row : {volume_, gain_}) {
        row->setTitleWidth(kTitleWidth);
        source->addWidget(row);
    }
    effective_ = readout(QStringLiteral("Effective"), source, this);
    column->addLayout(source);

    column->addWidget(divider(this));
    voiceOver_ = new VoiceOverPanelView(model_, this);
    // This column already has margins of 16 and 12, so the nested panel's own would indent it
    // twice. The call needs the nested panel to have its layout by the end of its constructor.
    voiceOver_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(voiceOver_);

    // Voice-over mix, only with a voice-over.
    mixSection_ = new QWidget(this);
    // The controls below, divider included, are children of the section and not of the panel, so
    // hiding the section takes all of them away at once.
    auto* mix = new QVBoxLayout(mixSection_);
    mix->setContentsMargins(0, 0, 0, 0);
    mix->setSpacing(14);
    mix->addWidget(divider(mixSection_));
    mix->addLayout(
        header(QStringLiteral("mic.fill"), QStringLiteral("Voice Over Mix"), mixSection_));
    voVolume_ = new SliderRow(QStringLiteral("VO Volume"), 0, 2, true, 1, mixSection_);
    voGain_ = new SliderRow(QStringLiteral("VO Gain"), -24, 24, false, 0, mixSection_);
    duck_ =
        toggle(QStringLiteral("Duck original while VO plays"),
               QStringLiteral("Lower the source track so the voice-over stays clear"), mixSection_);
    duckAmount_ = new SliderRow(QStringLiteral("Duck Amount"), 0, 1, true, 0.85, mixSection_);
    for (SliderRow* row : {voVolume_, voGain_, duckAmount_}) row->setTitleWidth(kTitleWidth);
    mix->addWidget(voVolume_);
    mix->addWidget(voGain_);
    mix->addWidget(duck_);
    mix->addWidget(duckAmount_);
    voEffective_ = readout(QStringLiteral("VO Effective"), mix, mixSection_);
    column->addWidget(mixSection_);
    // Takes up the spare height, which keeps the sections at the top, also when the mix section is
    // hidden.
    column->addStretch(1);

    // Each control edits one field through the model.
    connect(reset_, &QPushButton::clicked, this, [this] { model_.resetAudioAdjustments(); });
    connect(mute_, &QCheckBox::toggled, this, [this](bool on) {
        model_.updateAudioAdjustments([on](AudioAdjustments& a) { a.isMuted = on; });
    });
    connect(duck_, &QCheckBox::toggled, this, [this](bool on) {
        model_.updateAudioAdjustments(
            [on](AudioAdjustments& a) { a.duckOriginalWhenVoiceOver = on; });
    });
    // One handler serves all five sliders, with a pointer to member naming the field. Moving the
    // gain slider to 6 sets gainDb to 6 and leaves the other fields alone. The handler captures
    // the pointer and value by copy, because the locals here are gone when it runs.
    const auto bind = [this](SliderRow* row, double AudioAdjustments::*field) {
        connect(row, &SliderRow::valueEdited, this, [this, field](double v) {
            model_.updateAudioAdjustments([field, v](AudioAdjustments& a) { a.*field = v; });
        });
    };
    bind(volume_, &AudioAdjustments::volume);
    bind(gain_, &AudioAdjustments::gainDb);
    bind(voVolume_, &AudioAdjustments::voiceOverVolume);
    bind(voGain_, &AudioAdjustments::voiceOverGainDb);
    bind(duckAmount_, &AudioAdjustments::duckAmount);
    connect(&model_, &ClipAudioViewModel::audioAdjustmentsChanged, this, &AudioPanelView::refresh);
    // The voice-over's path decides whether the mix section shows, so its changes need a refresh
    // as well.
    connect(&model_, &ClipAudioViewModel::voiceOverChanged, this, &AudioPanelView::refresh);
    // The signals report later changes only; without this call the level texts would start out
    // empty and the mix section would show without a voice-over.
    refresh();
}

// Writes the whole state each time instead of tracking which field changed, so it can be called at
// any moment after construction.
void AudioPanelView::refresh() {
    const AudioAdjustments& a = model_.audioAdjustments();
    reset_->setEnabled(!a.isDefault());
    {
        // setChecked() emits toggled() when the state changes, which would call the model again
        // from within this refresh. The blockers end with the braces, so the user's next click
        // gets through.
        const QSignalBlocker blockMute(mute_);
        const QSignalBlocker blockDuck(duck_);
        mute_->setChecked(a.isMuted);
        duck_->setChecked(a.duckOriginalWhenVoiceOver);
    }
    volume_->setValue(a.volume);
    gain_->setValue(a.gainDb);
    // Muting disables and dims only the source sliders. Their values are still shown and kept in
    // the model, so unmuting brings back the earlier mix.
    for (SliderRow* row : {volume_, gain_}) {
        row->setEnabled(!a.isMuted);
        ui::setDimmed(row, a.isMuted ? 0.45 : 1.0);
    }
    effective_->setText(ClipAudioViewModel::levelText(a.effectiveSourceGain()));
    // The mix controls below are set even while the section is hidden, so they are right when it
    // appears.
    mixSection_->setVisible(model_.voiceOverPath().has_value());
    voVolume_->setValue(a.voiceOverVolume);
    voGain_->setValue(a.voiceOverGainDb);
    duckAmount_->setValue(a.duckAmount);
    // Qt keeps a child of a hidden parent off screen, so this has no visible effect until the mix
    // section itself is shown.
    duckAmount_->setVisible(a.duckOriginalWhenVoiceOver);
    voEffective_->setText(ClipAudioViewModel::levelText(a.effectiveVoiceOverGain()));
}

}  // namespace vantorel::treatments
