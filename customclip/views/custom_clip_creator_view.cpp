#include "customclip/views/custom_clip_creator_view.h"

#include "customclip/views/custom_clip_icons.h"
#include "customclip/views/custom_clip_trim_panel.h"
#include "customclip/views/segmented_picker.h"
#include "players/player_layer_view.h"
#include "transcript/views/source_range_timeline.h"
#include "ui/design_tokens.h"
#include "ui/fitting_scroll_area.h"
#include "ui/marker_timecode_field.h"
#include "ui/theme_binding.h"
#include "ui/window_room.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::customclip::views {

namespace {

constexpr double kFrameStep = 1.0 / 30.0;
constexpr double kNudgeStep = 0.5;

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// A small bordered button; `prominent` fills it with the tint.
QPushButton* makeButton(const QString& title, const QString& symbol, std::function<QColor()> tint,
                        bool prominent, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    // Tab reaches it; a click leaves the focus with the sheet's keys.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty())
        ui::bindIcon(button, [symbol, tint, prominent] {
            return icons::icon(symbol, prominent ? QColor(Qt::white) : tint(), 12);
        });
    ui::bindStyleSheet(button, [tint, prominent] {
        const QColor c = tint();
        if (prominent)
            return QStringLiteral(
                       "QPushButton{background:%1;color:white;border:1px solid %1;"
                       "border-radius:6px;padding:3px 10px;font-size:12px;}"
                       "QPushButton:disabled{background:%2;border-color:%2;color:%3;}"
                       "QPushButton:focus{border:2px solid %4;}")
                .arg(c.name(), ui::DS::controlBackground().name(), ui::DS::textSecondary().name(),
                     c.darker(150).name());
        return QStringLiteral(
                   "QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:6px;"
                   "padding:3px 10px;font-size:12px;}"
                   "QPushButton:hover{background:%4;}"
                   "QPushButton:focus{border:2px solid %2;}")
            .arg(withAlpha(c, 0.10).name(QColor::HexArgb), c.name(),
                 withAlpha(c, 0.45).name(QColor::HexArgb),
                 withAlpha(c, 0.20).name(QColor::HexArgb));
    });
    return button;
}

QColor neutralTint() {
    return ui::DS::textPrimary();
}

// A rounded panel on the control background with a thin separator border.
class PanelFrame : public QWidget {
public:
    PanelFrame(int radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
        p.fillPath(shape, ui::DS::controlBackground());
        p.setPen(QPen(ui::DS::separator(), 1));
        p.drawPath(shape);
    }

private:
    int radius_;
};

// The IN or OUT capsule: nudge, time field, nudge on a tinted pill.
class Capsule : public QWidget {
public:
    Capsule(std::function<QColor()> fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(shape, fill_());
    }

private:
    std::function<QColor()> fill_;
};

}  // namespace

// The preview at 16:9, as large as the room the window leaves it allows and
// centred in it: the window's spare height goes to the picture, which is also
// the first to give up height on a short screen.
class PreviewBox : public QWidget {
public:
    static constexpr int kLeastHeight = 54;

    PreviewBox(CustomClipVideoPreview* preview, QWidget* parent)
        : QWidget(parent), preview_(preview) {
        setObjectName(QStringLiteral("customClip.previewBox"));
        preview_->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QSize minimumSizeHint() const override { return {kLeastHeight * 16 / 9, kLeastHeight}; }
    // What the window opens with is set when it opens; in the layout the
    // picture takes only what the other rows leave.
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int h = std::min(height(), width() * 9 / 16);
        const int w = h * 16 / 9;
        preview_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

private:
    CustomClipVideoPreview* preview_;
};

// ---- CustomClipVideoPreview ----------------------------------------------------------

CustomClipVideoPreview::CustomClipVideoPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customClip.preview"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);  // its box gives it its size
    loading_ = new QProgressBar(this);
    loading_->setRange(0, 0);
    loading_->setTextVisible(false);
    loading_->setFixedSize(120, 6);
    noPicture_ = ui::makeLabel(
        {}, ui::DS::fontCaption(), [] { return QColor::fromRgbF(0.7F, 0.7F, 0.7F); }, this, true);
    noPicture_->setObjectName(QStringLiteral("customClip.noPicture"));
    noPicture_->setAlignment(Qt::AlignCenter);
    noPicture_->hide();
}

void CustomClipVideoPreview::setNoPicture(const QString& why) {
    noPicture_->setText(why);
    noPicture_->setVisible(!player_ && !why.isEmpty());
    loading_->setVisible(!player_ && why.isEmpty());
    update();
}

void CustomClipVideoPreview::setPlayer(editor::PlayerBackend* player) {
    if (player == player_ && (player || !surface_)) return;
    player_ = player;
    delete surface_;
    surface_ = nullptr;
    if (player_) {
        ++generation_;
        // Edge to edge, cropping what overflows; black while a player that
        // draws no picture (or none yet) is shown.
        surface_ = new players::PlayerLayerView(this);
        if (auto* qt = dynamic_cast<editor::QtPlayerBackend*>(player_))
            surface_->setPlayer(qt->mediaPlayer());
        surface_->setGeometry(rect().adjusted(1, 1, -1, -1));
        surface_->show();
    }
    noPicture_->setVisible(!player_ && !noPicture_->text().isEmpty());
    loading_->setVisible(!player_ && noPicture_->text().isEmpty());
    update();
}

void CustomClipVideoPreview::resizeEvent(QResizeEvent*) {
    if (surface_) surface_->setGeometry(rect().adjusted(1, 1, -1, -1));
    loading_->move((width() - loading_->width()) / 2, (height() - loading_->height()) / 2);
    noPicture_->setGeometry(rect().adjusted(12, 12, -12, -12));
}

void CustomClipVideoPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // No picture is black, as the editor's preview is without one.
    p.fillPath(shape, noPicture_->isVisible() ? QColor(Qt::black) : ui::DS::windowBackground());
    p.setPen(QPen(QColor::fromRgbF(0.18F, 0.18F, 0.18F), 1));
    p.drawPath(shape);
}

// ---- CustomClipCreatorView ------------------------------------------------------------

std::optional<double> CustomClipCreatorView::parseTimecode(const QString& text) {
    QString t = text;
    while (!t.isEmpty() && (t.front() == QLatin1Char(' ') || t.front() == QLatin1Char('\t')))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == QLatin1Char(' ') || t.back() == QLatin1Char('\t')))
        t.chop(1);
    const auto number = [](const QString& piece) -> std::optional<double> {
        // Whole text only: no blanks inside or around a piece.
        for (const QChar c : piece)
            if (c.isSpace()) return std::nullopt;
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (!ok || !std::isfinite(value)) return std::nullopt;
        return value;
    };
    if (t.contains(QLatin1Char(':'))) {
        const QStringList pieces = t.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.size() != 2) return std::nullopt;
        const auto minutes = number(pieces.at(0));
        const auto seconds = number(pieces.at(1));
        if (!minutes || !seconds) return std::nullopt;
        return *minutes * 60.0 + *seconds;
    }
    return number(t);
}

CustomClipCreatorView::CustomClipCreatorView(const core::Project& project, const QString& videoPath,
                                             CreatorTab initialTab,
                                             std::optional<double> initialTime, OnCreate onCreate,
                                             std::function<void()> onCancel,
                                             CreatorServices services, QWidget* parent)
    : QDialog(parent),
      onCreate_(std::move(onCreate)),
      onCancel_(std::move(onCancel)),
      initialTab_(initialTab) {
    setObjectName(QStringLiteral("customClip.creator"));
    setWindowTitle(QStringLiteral("Create Custom Clip"));
    // Opens kWidth wide and grows with the window when maximised.
    setMinimumWidth(kWidth);
    setFocusPolicy(Qt::StrongFocus);
    model_ =
        new CustomClipCreatorViewModel(project, videoPath, initialTime, std::move(services), this);
    ui::bindBackground(this, ui::DS::windowBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    QFont headerFont = ui::DS::fontBody();
    headerFont.setWeight(QFont::DemiBold);
    column->addWidget(
        ui::makeLabel(QStringLiteral("Create Custom Clip"), headerFont, ui::DS::textPrimary, this));

    QStringList tabTitles;
    for (CreatorTab tab : allCreatorTabs()) tabTitles << rawValue(tab);
    tabs_ = new SegmentedPicker(tabTitles, this);
    tabs_->setObjectName(QStringLiteral("customClip.tabs"));
    tabs_->setAccessibleName(QStringLiteral("Creator Tab"));
    tabs_->setToolTip(QStringLiteral("Switch between timeline and transcript word trim"));
    tabs_->onChanged = [this](int index) {
        model_->setActiveTab(allCreatorTabs().at(std::size_t(index)));
    };
    column->addWidget(tabs_);

    preview_ = new CustomClipVideoPreview(this);
    previewBox_ = new PreviewBox(preview_, this);
    column->addWidget(previewBox_, 1);

    // The words come and go as the playhead moves: their two lines stay
    // reserved, so the picture keeps its size while it plays.
    hint_ = ui::makeLabel(
        {}, ui::DS::fontCaption(), [] { return QColor::fromRgbF(0.55F, 0.55F, 0.55F); }, this,
        true);
    hint_->setObjectName(QStringLiteral("customClip.hint"));
    hint_->setFixedHeight(QFontMetrics(ui::DS::fontCaption()).lineSpacing() * 2 + 2);
    QSizePolicy hintPolicy = hint_->sizePolicy();
    hintPolicy.setRetainSizeWhenHidden(true);
    hint_->setSizePolicy(hintPolicy);
    column->addWidget(hint_);

    // The player's keys stay in view with the range below; only the
    // selection's texts scroll on a screen too short for them once the
    // picture is at its least.
    column->addWidget(makeTransportRow());

    body_ = new ui::FittingScrollArea(this);
    body_->setObjectName(QStringLiteral("customClip.body"));
    auto* bodyContent = new QWidget(body_);
    bodyContent->setObjectName(QStringLiteral("customClip.bodyContent"));
    auto* outerColumn = column;
    column = new QVBoxLayout(bodyContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    summary_ = ui::makeLabel({}, ui::DS::fontMono(), ui::DS::textSecondary, this);
    summary_->setObjectName(QStringLiteral("customClip.summary"));
    summary_->setAlignment(Qt::AlignCenter);
    column->addWidget(summary_);

    QFont caption = ui::DS::fontCaption();
    validation_ = ui::makeLabel({}, caption, ui::DS::warning, this, true);
    validation_->setObjectName(QStringLiteral("customClip.validation"));
    column->addWidget(validation_);
    column->addStretch(1);
    body_->setWidget(bodyContent);
    // At its least, the summary's line stays in view; the rest scrolls.
    body_->setMinimumHeight(QFontMetrics(ui::DS::fontMono()).height() + 4);
    column = outerColumn;
    column->addWidget(body_);

    stack_ = new QStackedWidget(this);
    timelinePanel_ = makeTimelinePanel();
    trimPanel_ = new CustomClipTrimPanel(*model_, this);
    stack_->addWidget(timelinePanel_);
    stack_->addWidget(trimPanel_);
    column->addWidget(stack_);

    column->addWidget(makePointsPanel());

    statusRow_ = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(statusRow_);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(8);
    auto* spinner = new QProgressBar(statusRow_);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(64, 5);
    statusLayout->addWidget(spinner);
    status_ = ui::makeLabel({}, caption, ui::DS::textSecondary, statusRow_);
    status_->setObjectName(QStringLiteral("customClip.status"));
    statusLayout->addWidget(status_);
    statusLayout->addStretch(1);
    column->addWidget(statusRow_);

    auto* footer = new QHBoxLayout;
    cancel_ = makeButton(QStringLiteral("Cancel"), {}, neutralTint, false, this);
    cancel_->setObjectName(QStringLiteral("customClip.cancel"));
    connect(cancel_, &QPushButton::clicked, this, &CustomClipCreatorView::reject);
    create_ = makeButton(QStringLiteral("Create Clip"), {}, ui::DS::accent, true, this);
    create_->setObjectName(QStringLiteral("customClip.create"));
    connect(create_, &QPushButton::clicked, this, &CustomClipCreatorView::create);
    footer->addWidget(cancel_);
    footer->addStretch(1);
    footer->addWidget(create_);
    column->addLayout(footer);

    // Space and the arrows keep their meaning when Tab has put the focus on a
    // button (which would take them); a time field keeps them for its text.
    const auto sheetKey = [this](QKeySequence key, std::function<void()> action) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    sheetKey(QKeySequence(Qt::Key_Space), [this] { model_->togglePlayback(); });
    // The word list is rebuilt as the transcript arrives; a focused word that
    // goes with it would leave the sheet without a focus, so it takes it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now || !isActiveWindow()) return;
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow() && !QApplication::focusWidget()) setFocus(Qt::OtherFocusReason);
        });
    });
    sheetKey(QKeySequence(Qt::Key_Left),
             [this] { model_->seek(model_->currentTime() - kFrameStep, true, true); });
    sheetKey(QKeySequence(Qt::Key_Right),
             [this] { model_->seek(model_->currentTime() + kFrameStep, true, true); });

    connect(model_, &CustomClipCreatorViewModel::changed, this, &CustomClipCreatorView::sync);
    connect(model_, &CustomClipCreatorViewModel::playerChanged, this,
            &CustomClipCreatorView::syncPreview);
    connect(model_, &CustomClipCreatorViewModel::waveformChanged, this,
            [this] { timeline_->setWaveform(model_->waveformData()); });
    sync();
}

CustomClipCreatorView::~CustomClipCreatorView() {
    model_->tearDown();
}

QWidget* CustomClipCreatorView::makeTransportRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addStretch(1);
    time_ = ui::makeLabel({}, ui::DS::fontMono(), ui::DS::textSecondary, row);
    time_->setObjectName(QStringLiteral("customClip.playheadTime"));
    time_->setMinimumWidth(84);
    time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(time_);

    jumpStart_ = makeButton(QStringLiteral("Jump to Start"), QStringLiteral("arrow.left.to.line"),
                            ui::DS::success, false, row);
    jumpStart_->setToolTip(QStringLiteral("Jump to IN"));
    connect(jumpStart_, &QPushButton::clicked, model_, &CustomClipCreatorViewModel::jumpToStart);
    play_ =
        makeButton(QStringLiteral("Play"), QStringLiteral("play.fill"), ui::DS::accent, true, row);
    play_->setObjectName(QStringLiteral("customClip.play"));
    play_->setToolTip(QStringLiteral("Play/Pause (Space)"));
    connect(play_, &QPushButton::clicked, model_, &CustomClipCreatorViewModel::togglePlayback);
    jumpEnd_ = makeButton(QStringLiteral("Jump to End"), QStringLiteral("arrow.right.to.line"),
                          ui::DS::danger, false, row);
    jumpEnd_->setToolTip(QStringLiteral("Jump to OUT"));
    connect(jumpEnd_, &QPushButton::clicked, model_, &CustomClipCreatorViewModel::jumpToEnd);
    startPoint_ = makeButton(QStringLiteral("Start Point"), QStringLiteral("arrow.right.to.line"),
                             ui::DS::success, false, row);
    startPoint_->setToolTip(QStringLiteral("Set start point at playhead (I)"));
    connect(startPoint_, &QPushButton::clicked, model_,
            &CustomClipCreatorViewModel::setInPointAtPlayhead);
    endPoint_ = makeButton(QStringLiteral("End Point"), QStringLiteral("arrow.left.to.line"),
                           ui::DS::danger, false, row);
    endPoint_->setToolTip(QStringLiteral("Set end point at playhead (O)"));
    connect(endPoint_, &QPushButton::clicked, model_,
            &CustomClipCreatorViewModel::setOutPointAtPlayhead);
    for (QPushButton* b : {jumpStart_, play_, jumpEnd_, startPoint_, endPoint_})
        layout->addWidget(b);
    layout->addStretch(1);
    return row;
}

QWidget* CustomClipCreatorView::makeTimelinePanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("customClip.timelinePanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(ui::makeLabel(QStringLiteral("Clip Range"), ui::DS::fontCaptionStrong(),
                                    ui::DS::textSecondary, panel));
    header->addStretch(1);
    for (int seconds : {15, 30, 45, 60}) {
        auto* lock = makeButton(QStringLiteral("%1s").arg(seconds), {}, neutralTint, false, panel);
        lock->setFont(ui::DS::fontCaptionStrong());
        lock->setObjectName(QStringLiteral("customClip.lock%1").arg(seconds));
        lock->setToolTip(
            QStringLiteral("Lock clip to %1 seconds, centred on current position").arg(seconds));
        connect(lock, &QPushButton::clicked, model_,
                [this, seconds] { model_->lockDuration(seconds); });
        header->addWidget(lock);
        locks_.push_back(lock);
    }
    column->addLayout(header);

    timeline_ = new transcript::SourceRangeTimelineView(true, panel);
    timeline_->setTotalDuration(model_->duration());
    // The points follow a handle or the band while it is dragged: the
    // summary, the fields, the check and Create Clip keep up with the drag.
    timeline_->onPointsWritten = [this](double in, double out) { model_->setPoints(in, out); };
    timeline_->onRangeChanged = [this](double, double) {
        model_->setPoints(timeline_->inPoint(), timeline_->outPoint());
    };
    timeline_->onSeek = [this](double time) { model_->seek(time, true, false); };
    timeline_->onInHandleReleased = [this] { model_->jumpToStart(); };
    timeline_->onOutHandleReleased = [this] { model_->jumpToEnd(); };
    column->addWidget(timeline_);
    return panel;
}

QWidget* CustomClipCreatorView::makePointColumn(bool inPoint) {
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto tint = inPoint ? ui::DS::success : ui::DS::danger;
    QFont captionFont = ui::DS::fontCaptionStrong();
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    auto* caption =
        ui::makeLabel(inPoint ? QStringLiteral("IN POINT") : QStringLiteral("OUT POINT"),
                      captionFont, tint, holder);
    caption->setAlignment(inPoint ? Qt::AlignLeft : Qt::AlignRight);
    column->addWidget(caption);

    auto* capsule = new Capsule(inPoint ? ui::DS::successFill : ui::DS::dangerFill, holder);
    // At least as tall as its buttons, which the application's style may make
    // taller than the 28 points asked for.
    capsule->setMinimumHeight(28);
    auto* row = new QHBoxLayout(capsule);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto nudge = [this, inPoint, tint, capsule](bool later) {
        auto* button = new QPushButton(capsule);
        button->setFixedSize(36, 28);
        button->setFlat(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setObjectName(
            QStringLiteral("customClip.nudge%1%2")
                .arg(inPoint ? QStringLiteral("In") : QStringLiteral("Out"),
                     later ? QStringLiteral("Later") : QStringLiteral("Earlier")));
        button->setToolTip(later ? QStringLiteral("Nudge later") : QStringLiteral("Nudge earlier"));
        // No padding or minimum height from the application's button style:
        // the button keeps the capsule's height.
        button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;"
                                             "padding:0;min-height:0;}"
                                             "QPushButton:focus{border:2px solid %1;"
                                             "border-radius:6px;}")
                                  .arg(ui::DS::accent().name()));
        ui::bindIcon(button, [later, tint] {
            return icons::icon(later ? QStringLiteral("plus") : QStringLiteral("minus"), tint(),
                               12);
        });
        const double step = later ? kNudgeStep : -kNudgeStep;
        connect(button, &QPushButton::clicked, model_, [this, inPoint, step] {
            if (inPoint)
                model_->nudgeInPoint(step);
            else
                model_->nudgeOutPoint(step);
        });
        nudges_[(inPoint ? 0 : 2) + (later ? 1 : 0)] = button;
        return button;
    };
    const auto divider = [capsule, tint] {
        auto* line = new QWidget(capsule);
        line->setFixedSize(1, 16);
        ui::bindBackground(line, [tint] { return withAlpha(tint(), 0.35); });
        return line;
    };
    auto* field = new ui::MarkerTimecodeField({}, {}, {}, capsule);
    field->setObjectName(inPoint ? QStringLiteral("customClip.inField")
                                 : QStringLiteral("customClip.outField"));
    field->setMinimumSize(64, 28);
    field->setMaximumWidth(80);
    field->setOnSubmit([this, inPoint] { submitField(inPoint); });
    (inPoint ? inField_ : outField_) = field;
    row->addWidget(nudge(false));
    row->addWidget(divider(), 0, Qt::AlignVCenter);
    row->addWidget(field);
    row->addWidget(divider(), 0, Qt::AlignVCenter);
    row->addWidget(nudge(true));
    column->addWidget(capsule, 0, inPoint ? Qt::AlignLeft : Qt::AlignRight);
    return holder;
}

QWidget* CustomClipCreatorView::makePointsPanel() {
    auto* panel = new PanelFrame(8, this);
    panel->setObjectName(QStringLiteral("customClip.pointsPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(16);
    row->addWidget(makePointColumn(true));
    row->addStretch(1);
    row->addWidget(makePointColumn(false));
    return panel;
}

QPushButton* CustomClipCreatorView::lockButton(int seconds) const {
    for (QPushButton* lock : locks_)
        if (lock->objectName() == QStringLiteral("customClip.lock%1").arg(seconds)) return lock;
    return nullptr;
}

QPushButton* CustomClipCreatorView::nudgeButton(bool inPoint, bool later) const {
    return nudges_[(inPoint ? 0 : 2) + (later ? 1 : 0)];
}

void CustomClipCreatorView::submitField(bool inPoint) {
    ui::MarkerTimecodeField* field = inPoint ? inField_ : outField_;
    const auto parsed = parseTimecode(field->text());
    const double current = inPoint ? model_->inPoint() : model_->outPoint();
    if (!parsed) {
        field->setBoundText(core::formatMinutesSeconds(current));
        field->setText(core::formatMinutesSeconds(current));
        return;
    }
    const double value = std::clamp(*parsed, 0.0, model_->duration());
    if (inPoint)
        model_->setInPoint(value);
    else
        model_->setOutPoint(value);
    field->setBoundText(core::formatMinutesSeconds(value));
    field->setText(core::formatMinutesSeconds(value));
}

void CustomClipCreatorView::sync() {
    const CustomClipCreatorViewModel& m = *model_;
    tabs_->setCurrent(m.activeTab() == CreatorTab::timeline ? 0 : 1);
    const int page = m.activeTab() == CreatorTab::timeline ? 0 : 1;
    if (stack_->currentIndex() != page || !pageSized_) {
        // The sheet is as tall as the tab shown, not the taller of the two.
        pageSized_ = true;
        stack_->setCurrentIndex(page);
        for (int i = 0; i < stack_->count(); ++i)
            stack_->widget(i)->setSizePolicy(
                QSizePolicy::Preferred, i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        stack_->adjustSize();
        if (isVisible()) {
            layout()->activate();
            // A maximised window keeps the screen's size; otherwise the page
            // shown sets the height, as far as the screen has room.
            if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                ui::resizeWithinScreen(this, {width(), naturalSize().height()});
            // A focus left on the page just hidden went with it; the sheet
            // takes it back so its keys and Tab keep working.
            if (isActiveWindow() && !QApplication::focusWidget()) setFocus(Qt::OtherFocusReason);
        }
    }
    const auto& hint = m.transcriptHint();
    hint_->setVisible(hint && !hint->trimmed().isEmpty());
    if (hint) hint_->setText(*hint);
    time_->setText(m.playheadTimeText());
    const bool playing = m.isPlaying();
    if (play_->text() != (playing ? QStringLiteral("Pause") : QStringLiteral("Play"))) {
        play_->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
        play_->setIcon(icons::icon(
            playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Qt::white, 12));
    }
    summary_->setText(m.selectionSummaryText());
    const auto message = m.validationMessage();
    validation_->setVisible(message.has_value());
    if (message) validation_->setText(*message);
    // Push the points only when they moved, so a handle drag in progress is
    // not reset by a playhead tick.
    if (m.inPoint() != pushedIn_ || m.outPoint() != pushedOut_) {
        pushedIn_ = m.inPoint();
        pushedOut_ = m.outPoint();
        timeline_->setRange(m.inPoint(), m.outPoint());
        inField_->setBoundText(core::formatMinutesSeconds(m.inPoint()));
        outField_->setBoundText(core::formatMinutesSeconds(m.outPoint()));
    }
    timeline_->setPlayheadTime(m.currentTime());
    const bool statusChanged = statusRow_->isVisibleTo(this) != m.statusMessage().has_value() ||
                               status_->text() != m.statusMessage().value_or(QString());
    statusRow_->setVisible(m.statusMessage().has_value());
    if (m.statusMessage()) status_->setText(*m.statusMessage());
    if (statusChanged) {
        statusRow_->layout()->activate();
        layout()->activate();
    }
    create_->setEnabled(m.canCreate() && !m.isCreating());
    create_->setAccessibleDescription(
        create_->isEnabled() ? QString() : message.value_or(QStringLiteral("Creating the clip")));
}

void CustomClipCreatorView::create() {
    if (!model_->canCreate() || model_->isCreating()) return;
    model_->setCreating(true, kCreatingMessage);
    if (!onCreate_) {
        model_->setCreating(false, std::nullopt);
        return;
    }
    QPointer<CustomClipCreatorView> self(this);
    onCreate_(model_->inPoint(), model_->outPoint(), [self](bool created) {
        if (!self) return;
        self->model_->setCreating(false, std::nullopt);
        if (created) self->accept();
    });
}

void CustomClipCreatorView::reject() {
    if (model_->isCreating()) return;  // the clip is being made; wait for it
    if (onCancel_) onCancel_();
    QDialog::reject();
}

void CustomClipCreatorView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        model_->setActiveTab(initialTab_);
        layout()->activate();
        ui::resizeWithinScreen(this, naturalSize());
    }
    model_->prepare();
    syncPreview();
    setFocus(Qt::OtherFocusReason);
}

void CustomClipCreatorView::syncPreview() {
    preview_->setPlayer(model_->player());
    // A refused video gets no player, now or later: the box says so
    // instead of waiting for one.
    preview_->setNoPicture(!model_->player() && model_->videoRefusal()
                               ? core::SourceChangedError::shortMessage()
                               : QString());
}

QSize CustomClipCreatorView::naturalSize() const {
    // The picture 16:9 across the opening width, every other row at its own height.
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const int picture = (kWidth - margins) * 9 / 16;
    return {kWidth, sizeHint().height() - previewBox_->sizeHint().height() + picture};
}

void CustomClipCreatorView::hideEvent(QHideEvent* event) {
    model_->tearDown();
    QDialog::hideEvent(event);
}

void CustomClipCreatorView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Space:
            model_->togglePlayback();
            return;
        case Qt::Key_I:
            if (event->modifiers() & Qt::ShiftModifier) break;
            model_->setInPointAtPlayhead();
            return;
        case Qt::Key_O:
            if (event->modifiers() & Qt::ShiftModifier) break;
            model_->setOutPointAtPlayhead();
            return;
        case Qt::Key_Left:
            model_->seek(model_->currentTime() - kFrameStep, true, true);
            return;
        case Qt::Key_Right:
            model_->seek(model_->currentTime() + kFrameStep, true, true);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            create();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vantorel::customclip::views
