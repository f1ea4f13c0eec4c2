// The configure page: mode cards, order, captions, song and target length.
#include "montage/views/montage_creator_view.h"

#include "montage/views/montage_sheet_style.h"
#include "ui/icons.h"
#include "ui/toggle_switch.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantorel::montage {

using namespace sheet;

QWidget* MontageCreatorView::buildConfigure() {
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setStyleSheet(QStringLiteral("background:%1;").arg(grey(0.07)));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(24);

    // Editing mode
    auto* modes = new QVBoxLayout;
    modes->setSpacing(12);
    modes->addWidget(sectionTitle(QStringLiteral("EDITING MODE"), body));
    for (MontageMode mode : allMontageModes()) {
        const auto& info = modeInfo(mode);
        auto* card = new ModeCard(body);
        card->setObjectName(QStringLiteral("montage.mode.%1").arg(int(mode)));
        card->setCursor(Qt::PointingHandCursor);
        card->setToolTip(info.description);
        auto* cardRow = new QHBoxLayout(card);
        cardRow->setContentsMargins(14, 14, 14, 14);
        cardRow->setSpacing(14);
        auto* tile = new GradientTile(40, 8, card);
        tile->setObjectName(QStringLiteral("tile"));
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        cardRow->addWidget(tile);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        auto* title = label(info.title, semibold(DS::fontBody()), grey(0.7), card);
        title->setObjectName(QStringLiteral("title"));
        titleRow->addWidget(title);
        QFont badgeFont = DS::fontCaption();
        badgeFont.setWeight(QFont::Medium);
        auto* badge = label(
            info.captionDefaultText, badgeFont,
            grey(mode == MontageMode::asmr || mode == MontageMode::beatSync ? 0.4 : 0.55), card);
        badge->setStyleSheet(
            badge->styleSheet() +
            QStringLiteral("background:%1;border-radius:8px;padding:2px 6px;").arg(grey(0.16)));
        titleRow->addWidget(badge);
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        auto* description = label(info.description, DS::fontLabel(), grey(0.42), card, true);
        description->setMinimumHeight(2 * description->fontMetrics().lineSpacing() + 2);
        texts->addWidget(description);
        cardRow->addLayout(texts, 1);
        auto* check =
            label(QStringLiteral("✓"), semibold(DS::fontBody()), css(DS::success()), card);
        check->setObjectName(QStringLiteral("check"));
        cardRow->addWidget(check);
        for (auto* child : card->findChildren<QLabel*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(card, &QPushButton::clicked, this,
                [this, mode] { session_->setSelectedMode(mode); });
        modes->addWidget(card);
        modeCards_.push_back(card);
    }
    col->addLayout(modes);

    // Order and captions switches
    const auto switchRow = [&](const QString& section, const QString& title, ui::ToggleSwitch*& sw,
                               QLabel*& titleLabel, QLabel*& note, QWidget*& row,
                               const QString& name) {
        auto* box = new QVBoxLayout;
        box->setSpacing(8);
        box->addWidget(sectionTitle(section, body));
        row = new QWidget(body);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        titleLabel = label(title, semibold(DS::fontBody()), kPrimary, row);
        texts->addWidget(titleLabel);
        note = label({}, DS::fontLabel(), grey(0.42), row, true);
        texts->addWidget(note);
        h->addLayout(texts, 1);
        sw = new ui::ToggleSwitch(row);
        sw->setObjectName(name);
        h->addWidget(sw);
        box->addWidget(row);
        col->addLayout(box);
    };
    switchRow(QStringLiteral("ORDER"), QStringLiteral("Keep chronological order"), orderSwitch_,
              orderTitle_, orderNote_, orderRow_, QStringLiteral("montage.order"));
    connect(orderSwitch_, &QCheckBox::toggled, this,
            [this](bool on) { session_->setChronologicalOrder(on); });
    QLabel* captionTitle = nullptr;
    switchRow(QStringLiteral("CAPTIONS"), QStringLiteral("Burn in captions"), captionSwitch_,
              captionTitle, captionNote_, captionRow_, QStringLiteral("montage.captions"));
    connect(captionSwitch_, &QCheckBox::toggled, this,
            [this](bool on) { session_->setCaptionsEnabled(on); });

    // Song (beat sync only)
    songSection_ = new QWidget(body);
    auto* songBox = new QVBoxLayout(songSection_);
    songBox->setContentsMargins(0, 0, 0, 0);
    songBox->setSpacing(8);
    songBox->addWidget(sectionTitle(QStringLiteral("SONG"), songSection_));
    auto* songRow = new QHBoxLayout;
    songRow->setSpacing(12);
    songButton_ = plainButton(QStringLiteral("♪ Choose Song…"), songSection_,
                              QStringLiteral("montage.chooseSong"));
    songButton_->setToolTip(QStringLiteral("Choose an audio file to play as the soundtrack"));
    connect(songButton_, &QPushButton::clicked, this, &MontageCreatorView::chooseSong);
    songRow->addWidget(songButton_);
    songLabel_ = label({}, DS::fontCaption(), grey(0.7), songSection_);
    songLabel_->setMinimumWidth(60);
    songRow->addWidget(songLabel_, 1);
    songClear_ =
        plainButton(QStringLiteral("✕"), songSection_, QStringLiteral("montage.clearSong"));
    songClear_->setToolTip(QStringLiteral("Remove the song"));
    songClear_->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;background:transparent;border:none;}")
            .arg(grey(0.35)));
    connect(songClear_, &QPushButton::clicked, this,
            [this] { session_->setSongPath(std::nullopt); });
    songRow->addWidget(songClear_);
    songBox->addLayout(songRow);
    col->addWidget(songSection_);

    // Target duration
    auto* durationBox = new QVBoxLayout;
    durationBox->setSpacing(10);
    durationBox->addWidget(
        label(QStringLiteral("Target Duration"), DS::fontLabel(), css(DS::textSecondary()), body));
    auto* segmented = new QHBoxLayout;
    segmented->setSpacing(0);
    for (auto choice : allTargetDurations()) {
        auto* b = plainButton(durationLabel(choice), body,
                              QStringLiteral("montage.duration.%1").arg(int(choice)));
        b->setCheckable(true);
        b->setToolTip(QStringLiteral("Target length of the montage"));
        b->setStyleSheet(
            QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;padding:5px "
                           "0;}QPushButton:checked{background:%4;color:white;}")
                .arg(kPrimary, grey(0.14), grey(0.22), css(DS::accent())));
        connect(b, &QPushButton::clicked, this,
                [this, choice] { session_->setTargetDuration(choice); });
        segmented->addWidget(b);
        durationButtons_.push_back(b);
    }
    durationBox->addLayout(segmented);
    durationNote_ =
        label(QStringLiteral("Auto uses 30s for now. Content-aware length comes later."),
              DS::fontLabel(), grey(0.42), body);
    durationBox->addWidget(durationNote_);
    col->addLayout(durationBox);

    noMomentsWarning_ = label(QStringLiteral("⚠ No scored moments found — make sure at least one "
                                             "clip has been processed."),
                              DS::fontCaption(), css(DS::warning()), body, true);
    col->addWidget(noMomentsWarning_);
    col->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    outer->addWidget(hline(page, 0.14));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 16, 24, 16);
    auto* cancel = plainButton(QStringLiteral("Cancel"), page, QStringLiteral("montage.cancel"));
    connect(cancel, &QPushButton::clicked, this, &MontageCreatorView::dismissed);
    footer->addWidget(cancel);
    footer->addStretch(1);
    start_ =
        plainButton(QStringLiteral("Start AI Analysis"), page, QStringLiteral("montage.start"));
    start_->setDefault(true);
    start_->setToolTip(QStringLiteral("Build a montage plan from the project's moments"));
    start_->setStyleSheet(QStringLiteral("QPushButton{color:white;background:%1;border-radius:6px;"
                                         "padding:7px 16px;font-weight:600;}"
                                         "QPushButton:disabled{background:%2;color:%3;}")
                              .arg(css(DS::accent()), grey(0.2), grey(0.45)));
    connect(start_, &QPushButton::clicked, session_, &MontageSession::runAnalysis);
    footer->addWidget(start_);
    outer->addLayout(footer);
    return page;
}

void MontageCreatorView::chooseSong() {
    std::optional<QString> chosen;
    if (songChooser_) {
        chosen = songChooser_();
    } else {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Choose Song"), {},
            QStringLiteral("Audio (*.mp3 *.m4a *.aac *.wav *.aif *.aiff *.flac *.ogg *.opus)"));
        if (!path.isEmpty()) chosen = path;
    }
    if (chosen) session_->setSongPath(chosen);  // a cancelled choice changes nothing
}

void MontageCreatorView::refreshConfigure() {
    const MontageMode selected = session_->selectedMode();
    for (size_t i = 0; i < modeCards_.size(); ++i) {
        const MontageMode mode = allMontageModes()[i];
        const auto& info = modeInfo(mode);
        const bool on = mode == selected;
        QPushButton* card = modeCards_[i];
        card->setStyleSheet(
            on ? QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                                "stop:0 %1,stop:1 %2);border:1.5px solid %3;border-radius:6px;"
                                "text-align:left;}")
                     .arg(css(info.first, 0.08), css(info.second, 0.08), css(info.first, 0.5))
               : QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:6px;"
                                "text-align:left;}")
                     .arg(grey(0.1), grey(0.16)));
        static_cast<GradientTile*>(card->findChild<QWidget*>(QStringLiteral("tile")))
            ->set(on ? info.first : QColor::fromRgbF(0.14, 0.14, 0.14),
                  on ? info.second : QColor::fromRgbF(0.14, 0.14, 0.14), info.symbol,
                  on ? kPrimaryColor : QColor::fromRgbF(0.4, 0.4, 0.4));
        card->findChild<QLabel*>(QStringLiteral("title"))
            ->setStyleSheet(
                QStringLiteral("color:%1;background:transparent;").arg(on ? kPrimary : grey(0.7)));
        card->findChild<QLabel*>(QStringLiteral("check"))->setVisible(on);
    }
    const bool beatSync = selected == MontageMode::beatSync;
    QSignalBlocker blockOrder(orderSwitch_), blockCaptions(captionSwitch_);
    orderSwitch_->setChecked(session_->chronologicalOrder());
    orderSwitch_->setEnabled(!beatSync);
    orderTitle_->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;").arg(beatSync ? grey(0.4) : kPrimary));
    orderNote_->setText(beatSync ? QStringLiteral("Beat Sync always follows the song’s beat grid "
                                                  "— order isn’t chronological.")
                                 : QStringLiteral("Off = hook-first reorder from the strongest "
                                                  "moment."));
    captionSwitch_->setChecked(session_->captionsEnabled());
    captionSwitch_->setEnabled(selected != MontageMode::asmr);
    captionNote_->setText(modeInfo(selected).captionDefaultText);
    songSection_->setVisible(beatSync);
    const auto& song = session_->songPath();
    songButton_->setText(song ? QStringLiteral("♪ Change Song…")
                              : QStringLiteral("♪ Choose Song…"));
    songLabel_->setText(
        song ? fontMetrics().elidedText(QFileInfo(*song).fileName(), Qt::ElideMiddle, 300)
             : QStringLiteral("Optional — without a song, Beat Sync uses "
                              "source-audio transients."));
    songLabel_->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;").arg(song ? grey(0.7) : grey(0.42)));
    songClear_->setVisible(song.has_value());
    for (size_t i = 0; i < durationButtons_.size(); ++i)
        durationButtons_[i]->setChecked(allTargetDurations()[i] == session_->targetDuration());
    durationNote_->setVisible(session_->targetDuration() == TargetDurationChoice::automatic);
    noMomentsWarning_->setVisible(!session_->canStartAnalysis());
    start_->setEnabled(session_->canStartAnalysis());
}

}  // namespace vantorel::montage
