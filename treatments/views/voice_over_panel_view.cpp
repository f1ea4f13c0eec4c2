/*
 * Builds the voice-over panel and keeps it in step with the clip's audio model and the recorder
 * service behind it. The constructor lays out the widgets, connects the controls and signals, then
 * runs the update functions once for the starting state. A button click only asks the model to
 * act; the visible change comes later, when a signal makes an update function read the current
 * state again and redraw its part. Input levels skip that path and go straight to the meter. The
 * device timer starts with a show event and stops with a hide event.
 */
#include "treatments/views/voice_over_panel_view.h"

#include "treatments/clip_audio_view_model.h"
#include "treatments/views/audio_symbols.h"
#include "treatments/views/level_bar.h"
#include "treatments/voice_over_service.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/theme_binding.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel::treatments {

namespace {

QLabel* label(const QString& text, const QFont& font, std::function<QColor()> color,
              QWidget* parent) {
    return ui::makeLabel(text, font, std::move(color), parent);
}

// Returns a function instead of a colour because the label helper takes a colour source. The level
// is captured by value, so the function can outlive this call. It runs from 0 to 1: grey(0.5)
// gives about 128 of 255 in each channel, whatever the theme.
std::function<QColor()> grey(double level) {
    return [level] { return QColor::fromRgbF(level, level, level); };
}

// Each countdown number grows from almost nothing about its centre as it
// fades in; the one it replaces shrinks away as it fades out.
ui::Transition countdownTransition() {
    return ui::Transition::scaleFrom(0.01, ui::defaultCurve());
}

// Fills one sheet for both button states: %1 is the normal background, %2 the disabled one.
// lighter(160) multiplies the colour's HSV value by 1.6, which makes the disabled button paler.
// The colours are read when this is called and become fixed text in the sheet.
QString dangerButtonStyle() {
    const QColor danger = ui::DS::danger();
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border-radius: 6px;"
               " padding: 6px 12px; font-weight: 600; }"
               "QPushButton:disabled { background: %2; color: #DDDDDD; }")
        .arg(danger.name(), danger.lighter(160).name());
}

}  // namespace

// Members are initialised in the order the header declares them, not in the order of this list.
// recorded_ must therefore stay declared before fileName_, play_, trash_, transcribe_ and status_,
// which take it as their parent. The widgets are owned through their Qt parents, so the raw
// pointers need no deletes.
VoiceOverPanelView::VoiceOverPanelView(ClipAudioViewModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      picker_(new QComboBox(this)),
      level_(new LevelBar(this)),
      countdown_(label({}, ui::DS::fontDisplay(), &ui::DS::textPrimary, this)),
      record_(new QPushButton(QStringLiteral("Record"), this)),
      stop_(new QPushButton(QStringLiteral("Stop Recording"), this)),
      recorded_(new QWidget(this)),
      fileName_(label({}, ui::DS::fontMono(), &ui::DS::textPrimary, recorded_)),
      play_(new QToolButton(recorded_)),
      trash_(new QToolButton(recorded_)),
      transcribe_(new QPushButton(QStringLiteral("Transcribe from VO"), recorded_)),
      status_(label({}, ui::DS::fontCaption(), grey(0.5), recorded_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    column->addWidget(
        label(QStringLiteral("Voice Over"), ui::DS::fontLabel(), &ui::DS::textSecondary, this));

    const auto grey55 = grey(0.55);
    auto* micRow = new QHBoxLayout;
    micRow->setSpacing(6);
    micRow->addWidget(audiosymbols::label(QStringLiteral("mic"), grey55, 14, this));
    micRow->addWidget(label(QStringLiteral("Microphone"), ui::DS::fontCaption(), grey55, this));
    micRow->addStretch(1);
    picker_->setMaximumWidth(200);
    picker_->setAccessibleName(QStringLiteral("Microphone"));
    micRow->addWidget(picker_);
    column->addLayout(micRow);
    noMicrophone_ = label(kNoMicrophoneText, ui::DS::fontCaption(), &ui::DS::textSecondary, this);
    noMicrophone_->setObjectName(QStringLiteral("voiceOver.noMicrophone"));
    noMicrophone_->setWordWrap(true);
    column->addWidget(noMicrophone_);

    auto* levelRow = new QHBoxLayout;
    levelRow->setContentsMargins(0, 8, 0, 8);
    levelRow->addWidget(label(QStringLiteral("Input Level"), ui::DS::fontCaption(), grey55, this));
    levelRow->addStretch(1);
    levelRow->addWidget(level_);
    column->addLayout(levelRow);

    auto* recordArea = new QWidget(this);
    // The height is fixed so that the rows below do not move when the countdown, Record and Stop
    // take each other's place. Hidden widgets use no room in the layout, so the one that shows
    // gets the whole area.
    recordArea->setFixedHeight(60);
    auto* recordLayout = new QVBoxLayout(recordArea);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    countdownBox_ = new QWidget(recordArea);
    auto* countdownStack = new QStackedLayout(countdownBox_);
    // StackAll lets the arriving and the leaving number show at the same time, one over the other.
    // The default mode shows just the current widget, and the two animations could not overlap.
    countdownStack->setStackingMode(QStackedLayout::StackAll);
    countdownLeaving_ = label({}, ui::DS::fontDisplay(), &ui::DS::textPrimary, countdownBox_);
    countdownLeaving_->setObjectName(QStringLiteral("voiceOver.countdownLeaving"));
    countdown_->setParent(countdownBox_);
    for (QLabel* number : {countdown_, countdownLeaving_}) {
        number->setAlignment(Qt::AlignCenter);
        countdownStack->addWidget(number);
    }
    // A StackAll layout does not hide the widgets that are not current, so the spare label is
    // hidden here until updateRecordArea needs it.
    countdownLeaving_->hide();
    record_->setParent(recordArea);
    stop_->setParent(recordArea);
    for (QPushButton* b : {record_, stop_}) {
        b->setStyleSheet(dangerButtonStyle());
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    recordLayout->addWidget(countdownBox_);
    const auto white = [] { return QColor(Qt::white); };
    audiosymbols::bindIcon(record_, QStringLiteral("record.circle"), white, 16);
    audiosymbols::bindIcon(stop_, QStringLiteral("stop.circle.fill"), white, 16);
    audiosymbols::bindIcon(transcribe_, QStringLiteral("text.bubble"), white, 16);
    recordLayout->addWidget(stop_);
    recordLayout->addWidget(record_);
    column->addWidget(recordArea);

    auto* recordedLayout = new QVBoxLayout(recorded_);
    recordedLayout->setContentsMargins(0, 0, 0, 0);
    recordedLayout->setSpacing(12);
    auto* divider = new QFrame(recorded_);
    divider->setFixedHeight(1);
    // Drawn, not filled, like the panel's other lines.
    ui::bindStyleSheet(divider, [] {
        // HexArgb keeps the separator's alpha in the style sheet; a plain name() would write only
        // red, green and blue.
        return QStringLiteral("background: %1;").arg(ui::DS::separator().name(QColor::HexArgb));
    });
    recordedLayout->addWidget(divider);
    recordedLayout->addWidget(
        label(QStringLiteral("Recorded Audio"), ui::DS::fontCaptionStrong(), grey(0.6), recorded_));
    auto* fileRow = new QFrame(recorded_);
    // The style sheet below selects by this name, so the background and the rounded corners stay
    // on the row and do not pass to the labels and buttons inside it. The two strings must match.
    fileRow->setObjectName(QStringLiteral("voiceOverFileRow"));
    ui::bindStyleSheet(fileRow, [] {
        return QStringLiteral("#voiceOverFileRow { background: %1; border-radius: 8px; }")
            .arg(ui::DS::windowBackground().name());
    });
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(10, 10, 10, 10);
    fileLayout->addWidget(audiosymbols::label(
        QStringLiteral("waveform"), [] { return QColor::fromRgbF(0, 0.7, 1); }, 16, fileRow));
    fileName_->setParent(fileRow);
    // Inside the row's style sheet a palette colour does not reach the text.
    ui::bindStyleSheet(fileName_, [] {
        return QStringLiteral("QLabel { color: %1; }").arg(ui::DS::textPrimary().name());
    });
    // With Ignored, a long file name cannot widen the panel: the label takes the width that is
    // left over, and updateRecorded shortens the text to fit.
    fileName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileLayout->addWidget(fileName_, 1);
    play_->setParent(fileRow);
    audiosymbols::bindIcon(play_, QStringLiteral("play.circle.fill"), &ui::DS::textPrimary, 20);
    play_->setAutoRaise(true);
    trash_->setParent(fileRow);
    audiosymbols::bindIcon(
        trash_, QStringLiteral("trash"),
        [] {
            QColor red(Qt::red);
            red.setAlphaF(0.8);
            return red;
        },
        18);
    trash_->setAutoRaise(true);
    QFont glyphs = ui::DS::fontBody();
    glyphs.setWeight(QFont::DemiBold);
    play_->setFont(glyphs);
    trash_->setFont(ui::DS::fontBody());
    ui::bindStyleSheet(play_, [] {
        return QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
            .arg(ui::DS::textPrimary().name());
    });
    ui::bindStyleSheet(trash_, [] {
        QColor red(Qt::red);
        red.setAlphaF(0.8);
        // An alpha of 0.8 is 204 of 255, so this writes #ccff0000, the same translucent red as the
        // icon above.
        return QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
            .arg(red.name(QColor::HexArgb));
    });
    fileLayout->addWidget(play_);
    fileLayout->addWidget(trash_);
    recordedLayout->addWidget(fileRow);
    transcribe_->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(26, 102, 204); color: white;"
                       " border-radius: 8px; padding: 10px; font-weight: 600; }"
                       "QPushButton:disabled { background: rgb(80, 110, 150); color: #CCCCCC; }"));
    recordedLayout->addWidget(transcribe_);
    recordedLayout->addWidget(status_);
    column->addWidget(recorded_);
    column->addStretch(1);

    VoiceOverService& service = model_.service();
    // Rows map to microphones by position, because rebuildPicker fills the picker in the order of
    // the service's list. The index is -1 when nothing is selected, and the bounds check drops
    // that case.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this, &service](int index) {
        if (index < 0 || index >= service.availableMicrophones().size()) return;
        service.setSelectedMicrophone(service.availableMicrophones().at(index));
    });
    // The microphone is read from the service at the moment of the click, so the button needs no
    // update when the selection changes.
    connect(record_, &QPushButton::clicked, this,
            [this, &service] { model_.startVoiceOverRecording(service.selectedMicrophone()); });
    connect(stop_, &QPushButton::clicked, this, [this] { model_.stopVoiceOverRecording(); });
    connect(play_, &QToolButton::clicked, this, [this] { model_.playVoiceOverPreview(); });
    connect(trash_, &QToolButton::clicked, this, [this] { model_.deleteVoiceOver(); });
    connect(transcribe_, &QPushButton::clicked, this, [this] { model_.transcribeVoiceOver(); });
    connect(&service, &VoiceOverService::availableMicrophonesChanged, this,
            &VoiceOverPanelView::rebuildPicker);
    connect(&service, &VoiceOverService::selectedMicrophoneChanged, this,
            &VoiceOverPanelView::rebuildPicker);
    // The meter itself is the context object, so the connection ends with it. The level arrives
    // already smoothed and within 0 to 1.
    connect(&service, &VoiceOverService::currentLevelChanged, level_,
            [this](float level) { level_->setLevel(level); });
    connect(&model_, &ClipAudioViewModel::recordingStateChanged, this,
            &VoiceOverPanelView::updateRecordArea);
    connect(&model_, &ClipAudioViewModel::voiceOverChanged, this,
            &VoiceOverPanelView::updateRecorded);
    connect(&model_, &ClipAudioViewModel::transcriptionChanged, this,
            &VoiceOverPanelView::updateRecorded);
    // The timer is created stopped; showEvent starts it, so a panel that is never shown does not
    // poll.
    devicePoll_ = new QTimer(this);
    devicePoll_->setInterval(kDevicePollMs);
    connect(devicePoll_, &QTimer::timeout, this, [&service] { service.pollDevices(); });
    // The signals report only later changes, so the state at construction has to be read once
    // here. This comes last because the update functions touch widgets created throughout the
    // constructor.
    rebuildPicker();
    updateRecordArea();
    updateRecorded();
}

// Reads the devices at once, because the first timer tick comes a full interval later and the list
// may have changed while the panel was hidden. Calling start() on a running timer only restarts
// its interval.
void VoiceOverPanelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.service().refreshDevices();
    devicePoll_->start();
}

void VoiceOverPanelView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    devicePoll_->stop();
}

// Runs for a changed list as well as for a changed selection, and rebuilds the picker completely
// from the service each time.
void VoiceOverPanelView::rebuildPicker() {
    const VoiceOverService& service = model_.service();
    // Without the blocker, filling the picker would change the selection. Adding the first item to
    // an empty combo box makes index 0 current, and the handler in the constructor would then
    // select the first microphone even if the user had chosen the second.
    const QSignalBlocker block(picker_);
    picker_->clear();
    for (const MicrophoneInfo& m : service.availableMicrophones()) picker_->addItem(m.name, m.id);
    const auto& selected = service.selectedMicrophone();
    // refreshDevices announces the new list before it updates the selection. If the chosen
    // microphone was unplugged, indexOf gives -1 here and the picker shows no choice until
    // selectedMicrophoneChanged brings a second rebuild.
    picker_->setCurrentIndex(selected ? service.availableMicrophones().indexOf(*selected) : -1);
    const bool none = service.availableMicrophones().isEmpty();
    picker_->setVisible(!none);
    noMicrophone_->setVisible(none);
    // Record is enabled only with a selected microphone, so its state has to follow each rebuild.
    updateRecordArea();
}

// Shows one of three things: the countdown, Stop, or Record. It may run repeatedly with the same
// state, and a number that has not changed does not start its animation again.
void VoiceOverPanelView::updateRecordArea() {
    const auto countdown = model_.voCountdown();
    // Must be read before the next line changes it. isHidden() tells whether the box itself was
    // hidden, even while the whole panel is not on screen.
    const bool counting = !countdownBox_->isHidden();
    countdownBox_->setVisible(countdown.has_value());
    const QString number = countdown ? QString::number(*countdown) : QString();
    if (!countdown) {
        // With the text cleared, the next countdown starts fresh: its first number counts as new
        // even if it equals the last one shown, and no old number is animated away.
        countdown_->clear();
    } else if (number != countdown_->text()) {
        // Going from 3 to 2, the spare label takes over the 3 and shrinks away while countdown_
        // grows in with the 2. The first number has no predecessor, and an invisible panel changes
        // its text without animation.
        if (counting && isVisible() && !countdown_->text().isEmpty()) {
            countdownLeaving_->setText(countdown_->text());
            countdownLeaving_->show();
            ui::setVisibleAnimated(countdownLeaving_, false, countdownTransition());
        }
        countdown_->setText(number);
        if (isVisible()) {
            // The label may still be showing the previous number, so it is hidden first and the
            // new number appears from a hidden state.
            countdown_->hide();
            ui::setVisibleAnimated(countdown_, true, countdownTransition());
        }
    }
    // Finishing counts as recording here, so Stop stays in place but disabled until the take is
    // done, and Record cannot be pressed in between.
    const bool recording = !countdown && (model_.isRecordingVO() || model_.isFinishingVO());
    stop_->setVisible(recording);
    stop_->setEnabled(!model_.isFinishingVO());
    record_->setVisible(!countdown && !recording);
    record_->setEnabled(model_.service().selectedMicrophone().has_value());
}

void VoiceOverPanelView::updateRecorded() {
    const auto& path = model_.voiceOverPath();
    recorded_->setVisible(path.has_value());
    if (path) {
        const QString name = QFileInfo(*path).fileName();
        fileName_->setToolTip(name);
        // Before the first layout the label's width says little, so at least 160 pixels are
        // assumed. The middle is cut out, which keeps the start of the name and its extension; the
        // tooltip holds the full name.
        fileName_->setText(fileName_->fontMetrics().elidedText(name, Qt::ElideMiddle,
                                                               std::max(fileName_->width(), 160)));
    }
    transcribe_->setEnabled(!model_.isTranscribing() && model_.canTranscribe());
    const auto status = model_.transcribeStatusMessage();
    // A message left in the model after transcription has ended is not shown, because both
    // conditions must hold.
    status_->setVisible(model_.isTranscribing() && status.has_value());
    status_->setText(status.value_or(QString()));
}

}  // namespace vantorel::treatments
