#include "montage/views/montage_creator_view.h"

#include "montage/montage_timeline.h"
#include "montage/views/montage_player_sheet.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/toggle_switch.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantorel::montage {

namespace DS = vantorel::ui::DS;

namespace {

// The sheet is drawn on dark greys in every appearance; its primary text is light.
const QString kPrimary = QStringLiteral("rgb(242,242,247)");
const QColor kPrimaryColor(242, 242, 247);

QString grey(double level) {
    const int v = int(std::round(level * 255));
    return QStringLiteral("rgb(%1,%1,%1)").arg(v);
}
QString css(const QColor& c, double alpha = 1.0) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel* label(const QString& text, const QFont& font, const QString& color, QWidget* parent,
              bool wrap = false) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color));
    l->setWordWrap(wrap);
    return l;
}

QFont semibold(QFont f) {
    f.setWeight(QFont::DemiBold);
    return f;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    QFont f = DS::fontCaptionStrong();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    return label(text, f, css(DS::accent()), parent);
}

// A rounded tile filled with a mode's gradient (or a flat grey) under a symbol.
class GradientTile : public QWidget {
public:
    GradientTile(int size, int radius, QWidget* parent) : QWidget(parent), radius_(radius) {
        setFixedSize(size, size);
    }
    void set(QColor a, QColor b, const QString& symbol, QColor symbolColor) {
        a_ = a, b_ = b, symbol_ = symbol, symbolColor_ = symbolColor;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, a_);
        g.setColorAt(1, b_);
        QPainterPath path;
        path.addRoundedRect(rect(), radius_, radius_);
        p.fillPath(path, g);
        if (ui::Icons::has(symbol_)) {
            const int s = width() / 2;
            p.drawPixmap((width() - s) / 2, (height() - s) / 2, s, s,
                         ui::Icons::pixmap(symbol_, symbolColor_, s));
        } else {
            p.setPen(symbolColor_);
            p.setFont(semibold(DS::fontBody()));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("✦"));
        }
    }

private:
    int radius_;
    QColor a_ = Qt::gray, b_ = Qt::gray, symbolColor_ = Qt::white;
    QString symbol_;
};

// A button whose face is its own layout of tile, texts and check mark.
class ModeCard : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override {
        return layout() ? QSize(0, layout()->minimumSize().height()) : QSize();
    }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }
};

QPushButton* plainButton(const QString& text, QWidget* parent, const QString& objectName) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QString boxedButtonSheet(const QString& fg, const QString& border, int radius) {
    return QStringLiteral(
               "QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:%4px;"
               "padding:10px 24px;font-weight:600;}"
               "QPushButton:disabled{color:%5;border-color:%5;}")
        .arg(fg, grey(0.14), border)
        .arg(radius)
        .arg(grey(0.35));
}

QWidget* hline(QWidget* parent, double level) {
    auto* l = new QWidget(parent);
    l->setFixedHeight(1);
    l->setStyleSheet(QStringLiteral("background:%1;").arg(grey(level)));
    return l;
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

}  // namespace

QString transitionLabel(Transition t) {
    switch (t) {
        case Transition::hardCut:
            return {};
        case Transition::crossFade:
            return QStringLiteral("Cross Fade");
        case Transition::fadeBlack:
            return QStringLiteral("Fade to Black");
        case Transition::fadeWhite:
            return QStringLiteral("Fade to White");
        case Transition::zoom:
            return QStringLiteral("Zoom");
    }
    return {};
}

QColor scoreColor(double score) {
    if (score >= 0.8) return DS::success();
    if (score >= 0.6) return DS::accent();
    if (score >= 0.4) return DS::warning();
    return QColor::fromRgbF(0.5, 0.5, 0.5);
}

MontageCreatorView::MontageCreatorView(MontageSession* session, QWidget* parent)
    : QWidget(parent), session_(session) {
    session_->setParent(this);
    setObjectName(QStringLiteral("montageCreator"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#montageCreator{background:%1;}").arg(grey(0.07)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(hline(this, 0.18));
    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildConfigure());
    pages_->addWidget(buildAnalyzing());
    pages_->addWidget(buildReview());
    pages_->addWidget(buildExporting());
    pages_->addWidget(buildDone());
    layout->addWidget(pages_, 1);
    connect(session_, &MontageSession::changed, this, &MontageCreatorView::refresh);
    connect(session_, &MontageSession::previewReady, this, &MontageCreatorView::openPreview);
    refresh();
}

void MontageCreatorView::openPreview(const core::Clip& clip) {
    if (session_->phase() != MontagePhase::review) return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("montage.previewDialog"));
    dialog->setWindowTitle(QStringLiteral("Preview — ") + clip.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* player = new MontagePlayerSheet(clip, dialog);
    layout->addWidget(player);
    connect(player, &MontagePlayerSheet::dismissed, dialog, &QDialog::close);
    // A new analysis, a reconfigure or an export drops the preview file.
    connect(session_, &MontageSession::changed, dialog,
            [this, dialog, path = clip.renderedFileURL] {
                if (session_->previewPath() != path.value_or(QString())) dialog->close();
            });
    dialog->open();
    player->setFocus();
}

void MontageCreatorView::keyPressEvent(QKeyEvent* event) {
    const auto phase = session_->phase();
    if (event->key() == Qt::Key_Escape) {
        // While the analysis or the export runs the sheet cannot be closed;
        // the key goes no further (a dialog around the sheet would close).
        if (phase != MontagePhase::analyzing && phase != MontagePhase::exporting) emit dismissed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* MontageCreatorView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    tile_ = new GradientTile(34, 8, header);
    row->addWidget(tile_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        label(QStringLiteral("AI Master Editor"), semibold(DS::fontBody()), kPrimary, header));
    subtitle_ = label({}, DS::fontLabel(), grey(0.45), header);
    subtitle_->setObjectName(QStringLiteral("montage.subtitle"));
    texts->addWidget(subtitle_);
    row->addLayout(texts);
    row->addStretch(1);
    close_ = plainButton(QStringLiteral("✕"), header, QStringLiteral("montage.close"));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;"
                                         "font-size:16px;font-weight:600;}")
                              .arg(grey(0.35)));
    connect(close_, &QPushButton::clicked, this, &MontageCreatorView::dismissed);
    row->addWidget(close_);
    return header;
}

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

QWidget* MontageCreatorView::buildAnalyzing() {
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(24);
    col->addStretch(1);
    analyzingIcon_ = label(QStringLiteral("🧠"), DS::fontLargeTitle(), kPrimary, page);
    analyzingIcon_->setAlignment(Qt::AlignCenter);
    analyzingIcon_->setFixedSize(90, 90);
    col->addWidget(analyzingIcon_, 0, Qt::AlignHCenter);
    col->addWidget(label(QStringLiteral("AI is analyzing your video"), semibold(DS::fontBody()),
                         kPrimary, page),
                   0, Qt::AlignHCenter);
    auto* progress = new QVBoxLayout;
    progress->setSpacing(8);
    analysisBar_ = new QProgressBar(page);
    analysisBar_->setObjectName(QStringLiteral("montage.analysisProgress"));
    analysisBar_->setFixedWidth(320);
    analysisBar_->setTextVisible(false);
    analysisBar_->setFixedHeight(6);
    progress->addWidget(analysisBar_, 0, Qt::AlignHCenter);
    percent_ = label({}, DS::fontMono(), grey(0.45), page);
    progress->addWidget(percent_, 0, Qt::AlignHCenter);
    narrativeNote_ = label(QStringLiteral("Analyzing narrative structure — this can take up to a "
                                          "minute"),
                           DS::fontCaption(), grey(0.55), page, true);
    narrativeNote_->setFixedWidth(320);
    narrativeNote_->setAlignment(Qt::AlignCenter);
    progress->addWidget(narrativeNote_, 0, Qt::AlignHCenter);
    col->addLayout(progress);
    auto* steps = new QWidget(page);
    steps->setObjectName(QStringLiteral("montageSteps"));
    steps->setAttribute(Qt::WA_StyledBackground);
    steps->setStyleSheet(
        QStringLiteral("#montageSteps{background:%1;border-radius:12px;}").arg(grey(0.09)));
    stepRows_ = new QVBoxLayout(steps);
    stepRows_->setContentsMargins(20, 20, 20, 20);
    stepRows_->setSpacing(8);
    col->addWidget(steps);
    col->addStretch(1);
    return page;
}

QWidget* MontageCreatorView::buildReview() {
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    narrativeStrip_ = label({}, DS::fontCaption(), grey(0.75), page, true);
    narrativeStrip_->setContentsMargins(14, 14, 14, 14);
    narrativeStrip_->setObjectName(QStringLiteral("montage.summary"));
    col->addWidget(narrativeStrip_);
    banner_ = label({}, DS::fontCaption(), grey(0.75), page, true);
    banner_->setContentsMargins(12, 12, 12, 12);
    banner_->setObjectName(QStringLiteral("montage.banner"));
    col->addWidget(banner_);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    storyboardScroll_ = scroll;
    col->addWidget(scroll, 1);
    exportErrorLabel_ = label({}, DS::fontLabel(), css(DS::danger()), page, true);
    exportErrorLabel_->setObjectName(QStringLiteral("montage.exportError"));
    exportErrorLabel_->setContentsMargins(20, 8, 20, 8);
    col->addWidget(exportErrorLabel_);
    col->addWidget(hline(page, 0.14));
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(16, 14, 16, 14);
    footer->setSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* back =
        plainButton(QStringLiteral("← Reconfigure"), page, QStringLiteral("montage.reconfigure"));
    connect(back, &QPushButton::clicked, session_, &MontageSession::resetToConfigure);
    buttons->addWidget(back);
    buttons->addStretch(1);
    previewButton_ =
        plainButton(QStringLiteral("▶ Preview"), page, QStringLiteral("montage.preview"));
    previewButton_->setStyleSheet(boxedButtonSheet(kPrimary, grey(0.2), 6));
    connect(previewButton_, &QPushButton::clicked, session_, &MontageSession::previewMasterEdit);
    buttons->addWidget(previewButton_);
    exportButton_ =
        plainButton(QStringLiteral("Export Master Edit"), page, QStringLiteral("montage.export"));
    exportButton_->setStyleSheet(boxedButtonSheet(css(DS::accent()), css(DS::accent()), 6));
    connect(exportButton_, &QPushButton::clicked, session_, &MontageSession::exportMasterEdit);
    buttons->addWidget(exportButton_);
    footer->addLayout(buttons);
    exportNote_ = label(QStringLiteral("Export unavailable — not enough content"),
                        DS::fontCaption(), grey(0.45), page);
    exportNote_->setAccessibleName(exportNote_->text());
    footer->addWidget(exportNote_, 0, Qt::AlignRight);
    col->addLayout(footer);
    return page;
}

QWidget* MontageCreatorView::buildExporting() {
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(40, 40, 40, 40);
    col->setSpacing(20);
    col->addStretch(1);
    col->addWidget(label(QStringLiteral("🎞"), DS::fontDisplay(), kPrimary, page), 0,
                   Qt::AlignHCenter);
    col->addWidget(
        label(QStringLiteral("Encoding Master Edit…"), semibold(DS::fontBody()), kPrimary, page), 0,
        Qt::AlignHCenter);
    exportBar_ = new QProgressBar(page);
    exportBar_->setObjectName(QStringLiteral("montage.exportProgress"));
    exportBar_->setFixedWidth(280);
    exportBar_->setFixedHeight(6);
    exportBar_->setTextVisible(false);
    col->addWidget(exportBar_, 0, Qt::AlignHCenter);
    col->addWidget(label(QStringLiteral("AI Engine is rendering your edit at full quality"),
                         DS::fontCaption(), grey(0.4), page),
                   0, Qt::AlignHCenter);
    col->addStretch(1);
    return page;
}

QWidget* MontageCreatorView::buildDone() {
    auto* page = new QWidget(this);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(40, 40, 40, 40);
    col->setSpacing(20);
    col->addStretch(1);
    col->addWidget(label(QStringLiteral("✓"), DS::fontDisplayLight(), css(DS::success()), page), 0,
                   Qt::AlignHCenter);
    col->addWidget(label(QStringLiteral("Master Edit Complete!"), DS::fontTitle(), kPrimary, page),
                   0, Qt::AlignHCenter);
    doneSummary_ = label({}, DS::fontCaption(), grey(0.45), page);
    doneSummary_->setObjectName(QStringLiteral("montage.doneSummary"));
    col->addWidget(doneSummary_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* done = plainButton(QStringLiteral("Done"), page, QStringLiteral("montage.done"));
    done->setStyleSheet(boxedButtonSheet(css(DS::accent()), css(DS::accent()), 8));
    connect(done, &QPushButton::clicked, this, &MontageCreatorView::dismissed);
    auto* another =
        plainButton(QStringLiteral("Make Another"), page, QStringLiteral("montage.makeAnother"));
    another->setStyleSheet(boxedButtonSheet(kPrimary, grey(0.2), 8));
    connect(another, &QPushButton::clicked, session_, &MontageSession::makeAnother);
    buttons->addWidget(done);
    buttons->addWidget(another);
    buttons->addStretch(1);
    col->addLayout(buttons);
    col->addStretch(1);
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

void MontageCreatorView::refresh() {
    const auto phase = session_->phase();
    const auto& info = modeInfo(session_->selectedMode());
    static_cast<GradientTile*>(tile_)->set(info.first, info.second, QStringLiteral("sparkles"),
                                           kPrimaryColor);
    subtitle_->setText(phaseSubtitle(phase));
    close_->setVisible(phase != MontagePhase::analyzing && phase != MontagePhase::exporting);
    pages_->setCurrentIndex(int(phase));
    switch (phase) {
        case MontagePhase::configure:
            refreshConfigure();
            break;
        case MontagePhase::analyzing:
            refreshAnalyzing();
            break;
        case MontagePhase::review:
            refreshReview();
            break;
        case MontagePhase::exporting:
            if (session_->exportProgress() > 0) {
                exportBar_->setRange(0, 1000);
                exportBar_->setValue(int(session_->exportProgress() * 1000));
            } else {
                exportBar_->setRange(0, 0);
            }
            break;
        case MontagePhase::done:
            doneSummary_->setVisible(session_->plan().has_value());
            if (session_->plan())
                doneSummary_->setText(
                    QStringLiteral("%1 beats · %2s")
                        .arg(session_->plan()->segments.size())
                        .arg(QString::asprintf("%.1f", session_->totalDuration())));
            break;
    }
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

void MontageCreatorView::refreshAnalyzing() {
    const auto& info = modeInfo(session_->selectedMode());
    analyzingIcon_->setStyleSheet(
        QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);"
                       "border-radius:45px;")
            .arg(css(info.first, 0.15), css(info.second, 0.15)));
    const bool waiting = session_->isWaitingOnNarrativeAnalysis();
    analysisBar_->setStyleSheet(
        QStringLiteral("QProgressBar{background:%1;border:none;border-radius:3px;}"
                       "QProgressBar::chunk{background:%2;border-radius:3px;}")
            .arg(grey(0.18), css(info.first)));
    if (waiting) {
        analysisBar_->setRange(0, 0);
    } else {
        analysisBar_->setRange(0, 1000);
        analysisBar_->setValue(int(session_->analysisProgress() * 1000));
    }
    percent_->setVisible(!waiting);
    percent_->setText(QString::asprintf("%.0f%%", session_->analysisProgress() * 100));
    narrativeNote_->setVisible(waiting);
    const auto& steps = session_->analysisSteps();
    if (stepLabels_.size() != steps.size()) {
        clearLayout(stepRows_);
        stepLabels_.clear();
        for (size_t i = 0; i < steps.size(); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            auto* mark = label({}, DS::fontCaption(), grey(0.3), stepRows_->parentWidget());
            mark->setFixedWidth(16);
            auto* text = label({}, DS::fontCaption(), grey(0.3), stepRows_->parentWidget());
            row->addWidget(mark);
            row->addWidget(text, 1);
            stepRows_->addLayout(row);
            mark->show();
            text->show();
            stepLabels_.push_back({mark, text});
        }
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        QString mark, color;
        switch (step.status) {
            case AnalysisStep::Status::pending:
                mark = "○", color = grey(0.3);
                break;
            case AnalysisStep::Status::running:
                mark = "◌", color = css(DS::accent());
                break;
            case AnalysisStep::Status::done:
                mark = "✓", color = css(DS::success());
                break;
            case AnalysisStep::Status::failed:
                mark = "✕", color = css(DS::danger());
                break;
        }
        stepLabels_[i].first->setText(mark);
        stepLabels_[i].first->setStyleSheet(
            QStringLiteral("color:%1;background:transparent;").arg(color));
        stepLabels_[i].second->setText(step.label);
        stepLabels_[i].second->setStyleSheet(
            QStringLiteral("color:%1;background:transparent;")
                .arg(step.status == AnalysisStep::Status::pending ? grey(0.3) : grey(0.8)));
    }
}

void MontageCreatorView::refreshReview() {
    const auto& info = modeInfo(session_->selectedMode());
    narrativeStrip_->setVisible(!session_->narrativeSummary().isEmpty());
    narrativeStrip_->setText(QStringLiteral("🧠  ") + session_->narrativeSummary());
    narrativeStrip_->setStyleSheet(
        QStringLiteral("color:%1;background:%2;border:1px solid %3;"
                       "")
            .arg(grey(0.75), css(info.first, 0.08), css(info.first, 0.2)));
    const auto& bannerText = session_->selectionBanner();
    banner_->setVisible(bannerText.has_value());
    const auto* sel = session_->composeOutcome() && session_->composeOutcome()->narrativeSelection
                          ? &*session_->composeOutcome()->narrativeSelection
                          : nullptr;
    const bool insufficientSel =
        sel && sel->kind == NarrativeSelectionResult::Kind::insufficientContent;
    const QString icon = session_->selectionBannerIcon() == "checkmark.circle.fill" ? "✓ "
                         : insufficientSel                                          ? "⚠ "
                                                                                    : "ℹ ";
    banner_->setText(icon + bannerText.value_or(QString()));
    banner_->setAccessibleName(session_->selectionBannerAccessibilityLabel());
    banner_->setStyleSheet(QStringLiteral("color:%1;background:%2;").arg(grey(0.75), grey(0.09)));

    // Storyboard
    if (QWidget* old = storyboardScroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    storyboard_ = new QWidget;
    storyboard_->setStyleSheet(QStringLiteral("background:%1;").arg(grey(0.07)));
    auto* board = new QVBoxLayout(storyboard_);
    board->setContentsMargins(16, 16, 16, 16);
    board->setSpacing(20);
    const auto& plan = session_->plan();
    if (insufficientSel) {
        auto* box = new QVBoxLayout;
        box->setSpacing(16);
        box->addStretch(1);
        auto* title = label(QStringLiteral("Not enough content in clip to generate"),
                            semibold(DS::fontBody()), kPrimary, storyboard_);
        title->setAlignment(Qt::AlignCenter);
        box->addWidget(title);
        auto* why = label(bannerText.value_or(
                              QStringLiteral("Try a shorter target duration or a different mode.")),
                          DS::fontLabel(), grey(0.45), storyboard_, true);
        why->setAlignment(Qt::AlignCenter);
        box->addWidget(why);
        auto* choose = plainButton(QStringLiteral("Choose a different mode or duration"),
                                   storyboard_, QStringLiteral("montage.chooseDifferent"));
        choose->setToolTip(QStringLiteral("Returns to mode and duration selection"));
        connect(choose, &QPushButton::clicked, session_, &MontageSession::resetToConfigure);
        box->addWidget(choose, 0, Qt::AlignHCenter);
        box->addStretch(1);
        board->addLayout(box);
    } else if (plan) {
        auto* summary = new QHBoxLayout;
        summary->addWidget(label(QStringLiteral("%1 beats").arg(plan->segments.size()),
                                 DS::fontLabel(), grey(0.45), storyboard_));
        summary->addWidget(label(QStringLiteral("·"), DS::fontLabel(), grey(0.3), storyboard_));
        summary->addWidget(label(formatMinutesSeconds(session_->totalDuration()), DS::fontLabel(),
                                 grey(0.45), storyboard_));
        summary->addWidget(label(QStringLiteral("·"), DS::fontLabel(), grey(0.3), storyboard_));
        summary->addWidget(label(info.title, DS::fontLabel(), grey(0.45), storyboard_));
        summary->addStretch(1);
        auto* again = plainButton(QStringLiteral("Reanalyze"), storyboard_,
                                  QStringLiteral("montage.reanalyze"));
        again->setToolTip(QStringLiteral("Run the analysis again"));
        again->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid "
                                            "%3;border-radius:5px;padding:3px 10px;}")
                                 .arg(kPrimary, grey(0.14), grey(0.25)));
        connect(again, &QPushButton::clicked, session_, &MontageSession::runAnalysis);
        summary->addWidget(again);
        board->addLayout(summary);
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(10);
        grid->setHorizontalSpacing(10);
        for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
        for (size_t i = 0; i < plan->segments.size(); ++i) {
            const MontageSegment& s = plan->segments[i];
            const QColor color = scoreColor(s.viralityScore);
            auto* card = new QWidget(storyboard_);
            card->setObjectName(QStringLiteral("beatCard"));
            card->setAttribute(Qt::WA_StyledBackground);
            card->setStyleSheet(QStringLiteral("#beatCard{background:%1;border:1px solid %2;"
                                               "border-radius:6px;}")
                                    .arg(grey(0.11), css(color, 0.25)));
            auto* cc = new QVBoxLayout(card);
            cc->setContentsMargins(12, 12, 12, 12);
            cc->setSpacing(6);
            auto* top = new QHBoxLayout;
            top->addWidget(
                label(QStringLiteral("#%1").arg(i + 1), DS::fontCaptionStrong(), grey(0.35), card));
            top->addStretch(1);
            top->addWidget(label(QStringLiteral("● %1").arg(qint64(s.viralityScore * 100)),
                                 DS::fontMono(), css(color), card));
            cc->addLayout(top);
            if (s.activityLabel) {
                auto* what = label(*s.activityLabel, DS::fontCaptionStrong(), kPrimary, card, true);
                what->setMaximumHeight(2 * what->fontMetrics().lineSpacing() + 2);
                cc->addWidget(what);
            }
            cc->addWidget(label(formatMinutesSeconds(s.sourceStart) + QStringLiteral("  →  ") +
                                    formatMinutesSeconds(s.sourceEnd),
                                DS::fontMono(), grey(0.38), card));
            auto* bottom = new QHBoxLayout;
            bottom->addWidget(label(QString::asprintf("%.1fs", s.sourceEnd - s.sourceStart),
                                    DS::fontMono(), grey(0.5), card));
            bottom->addStretch(1);
            if (s.transitionIn != Transition::hardCut)
                bottom->addWidget(label(transitionLabel(s.transitionIn), DS::fontCaption(),
                                        css(QColor::fromRgbF(0.6, 0.4, 1.0)), card));
            cc->addLayout(bottom);
            grid->addWidget(card, int(i / 3), int(i % 3));
        }
        board->addLayout(grid);
        board->addStretch(1);
    }
    storyboardScroll_->setWidget(storyboard_);
    storyboard_->show();
    const std::optional<QString>& error =
        session_->exportError() ? session_->exportError() : session_->previewError();
    exportErrorLabel_->setVisible(error.has_value());
    exportErrorLabel_->setText(QStringLiteral("✕ ") + error.value_or(QString()));
    const bool insufficient = session_->isContentInsufficient();
    const bool preparing = session_->isPreparingPreview();
    previewButton_->setEnabled(!insufficient && !preparing);
    previewButton_->setText(preparing ? QStringLiteral("Preparing Preview…")
                                      : QStringLiteral("▶ Preview"));
    previewButton_->setToolTip(
        insufficient ? QStringLiteral("Preview unavailable because there isn't enough content for "
                                      "a coherent montage")
                     : QStringLiteral("Renders a small copy of the montage and plays it"));
    exportButton_->setEnabled(!insufficient);
    exportButton_->setToolTip(
        insufficient ? QStringLiteral("Export unavailable because there isn't enough content for a "
                                      "coherent montage")
                     : QStringLiteral("Exports the master montage edit"));
    exportNote_->setVisible(insufficient);
}

}  // namespace vantorel::montage
