/*
 * Builds a panel that edits the light and colour values of one clip through a shared view model. A
 * table of settings drives both the slider rows and their refresh, so its order ties the two
 * together. An edit on a slider goes to the model as a complete set of adjustments, and the
 * model's change signal brings values back to the rows. Grading state takes a separate path: the
 * model announces it and the buttons, busy indicators and error label are brought in line. Copying
 * to the other clips passes through a non-blocking dialog, whose answer ends in a shortfall
 * message or a timed badge.
 */
#include "editor/views/colour_tab.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/busy_indicator.h"
#include "editor/views/editor_icons.h"
#include "editor/views/editor_section.h"
#include "treatments/views/slider_row.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel::editor {

namespace DS = ui::DS;
using treatments::SliderRow;
using treatments::VideoAdjustments;

namespace {

// One slider row. The pointer to member lets the same loop and the same edit handler serve any
// double in VideoAdjustments, so a new setting needs a table entry and no handler of its own.
struct Setting {
    // Doubles as the row's object name, which is what row() searches, so titles have to stay
    // unique and renaming one changes the lookup key.
    const char* title;
    double VideoAdjustments::*field;
    // Picks the section: true puts the row under Light, false under Color.
    bool light;
};

// The rows in the order shown; Mix comes last, apart.
const Setting kSettings[] = {
    {"Exposure", &VideoAdjustments::exposure, true},
    {"Contrast", &VideoAdjustments::contrast, true},
    {"Brightness", &VideoAdjustments::brightness, true},
    {"Highlights", &VideoAdjustments::highlights, true},
    {"Black Point", &VideoAdjustments::blackPoint, true},
    {"Shadows", &VideoAdjustments::shadows, true},
    {"Saturation", &VideoAdjustments::saturation, false},
    {"Highlights Warmth", &VideoAdjustments::highlightsWarmth, false},
    {"Highlights Tint", &VideoAdjustments::highlightsTint, false},
    {"Midtones Warmth", &VideoAdjustments::midtonesWarmth, false},
    {"Midtones Tint", &VideoAdjustments::midtonesTint, false},
    {"Shadows Warmth", &VideoAdjustments::shadowsWarmth, false},
    {"Shadows Tint", &VideoAdjustments::shadowsTint, false},
    {"Mix", &VideoAdjustments::mix, false},
};

// The colour is passed as a function, not a finished string, so it can be evaluated again when the
// theme changes.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    ui::bindStyleSheet(
        line, [] { return QStringLiteral("background: %1;").arg(DS::separator().name()); });
    return line;
}

}  // namespace

// Keeps a reference to the model, which therefore has to outlive the tab. The scoped grade buttons
// are made before the sections because the section headers take them, and the three state calls
// come last because they touch widgets created throughout the body.
ColourTab::ColourTab(ClipEditorViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("colourTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    auto* top = new QHBoxLayout;
    // Linux fonts run wider than the panel's design; 16-point margins keep the
    // three buttons and the slider rows inside the 320-point panel.
    top->setContentsMargins(16, 20, 16, 0);
    top->setSpacing(6);
    applyAll_ = new QPushButton(this);
    applyAll_->setObjectName(QStringLiteral("applyColourToAll"));
    stylePill(applyAll_);
    connect(applyAll_, &QPushButton::clicked, this, &ColourTab::askApplyToAll);
    top->addWidget(applyAll_);
    grade_ = new QPushButton(this);
    grade_->setObjectName(QStringLiteral("autoGrade"));
    grade_->setToolTip(
        QStringLiteral("Auto-grade light and color from this clip’s frames using "
                       "exposure, tonal, and white-balance targets."));
    stylePill(grade_);
    connect(grade_, &QPushButton::clicked, this,
            [this] { model_.colour().autoGrade(treatments::AutoGradeService::Scope::all); });
    top->addWidget(grade_);
    top->addStretch(1);
    reset_ = new QPushButton(QStringLiteral("Reset"), this);
    icons::bindSymbol(reset_, QStringLiteral("arrow.counterclockwise"), DS::textSecondary);
    reset_->setObjectName(QStringLiteral("resetColour"));
    reset_->setFlat(true);
    reset_->setFont(DS::fontCaptionStrong());
    reset_->setCursor(Qt::PointingHandCursor);
    ui::bindStyleSheet(reset_, [] {
        return QStringLiteral("QPushButton { color: %1; border: none; padding: 4px; }")
            .arg(DS::textSecondary().name());
    });
    connect(reset_, &QPushButton::clicked, this,
            [this] { model_.colour().resetColorAdjustments(); });
    top->addWidget(reset_);
    layout->addLayout(top);
    // Not hidden here: the syncGrading() call at the end of the constructor sets its text and
    // visibility.
    gradeError_ = new QLabel(this);
    gradeError_->setObjectName(QStringLiteral("autoGradeError"));
    gradeError_->setWordWrap(true);
    gradeError_->setFont(DS::fontCaption());
    gradeError_->setContentsMargins(16, 0, 16, 0);
    gradeError_->setStyleSheet(QStringLiteral("color: %1;").arg(DS::danger().name()));
    layout->addWidget(gradeError_);
    shortfall_ = new QLabel(this);
    shortfall_->setObjectName(QStringLiteral("applyColourToAllShortfall"));
    shortfall_->setWordWrap(true);
    shortfall_->setFont(DS::fontCaption());
    shortfall_->setContentsMargins(16, 0, 16, 0);
    ui::bindStyleSheet(shortfall_,
                       [] { return QStringLiteral("color: %1;").arg(DS::warning().name()); });
    // Starts hidden because nothing but a finished copy attempt updates this label.
    shortfall_->hide();
    layout->addWidget(shortfall_);
    layout->addWidget(divider(this));

    auto scoped = [this](treatments::AutoGradeService::Scope scope, const QString& tip) {
        auto* button = new QToolButton(this);
        button->setToolTip(tip);
        button->setFixedSize(22, 22);
        button->setCursor(Qt::PointingHandCursor);
        ui::bindStyleSheet(button, [] {
            return QStringLiteral(
                       "QToolButton { background: %1; border: none; border-radius: 6px; }")
                .arg(DS::controlBackground().darker(104).name());
        });
        // The scope is captured by value because the click comes long after this helper has
        // returned.
        connect(button, &QToolButton::clicked, this,
                [this, scope] { model_.colour().autoGrade(scope); });
        return button;
    };
    gradeLight_ =
        scoped(treatments::AutoGradeService::Scope::light, QStringLiteral("Auto-grade light only"));
    gradeColour_ =
        scoped(treatments::AutoGradeService::Scope::color, QStringLiteral("Auto-grade color only"));

    // Capturing by reference is fine here since the lambda runs only inside the constructor, while
    // the local layout still exists.
    auto section = [&](bool light) {
        auto* box = new QVBoxLayout;
        box->setContentsMargins(16, 0, 16, light ? 0 : 40);
        box->setSpacing(16);
        box->addWidget(
            light ? sectionHeader(QStringLiteral("sun.max"), QStringLiteral("Light"), gradeLight_)
                  : sectionHeader(QStringLiteral("paintpalette"), QStringLiteral("Color"),
                                  gradeColour_));
        // Rows are appended in the order they are built, Light pass first. The table must
        // therefore list all light entries before the others: now indexes 0 to 5 are Light and 6
        // to 13 are Color. A light entry added at the end would get an earlier place in rows_ than
        // in the table, and refresh() would write values to the wrong sliders.
        for (const Setting& setting : kSettings) {
            if (setting.light != light) continue;
            // Mix is recognised by its field, not its title. It gets a divider above it and runs
            // from 0 to 1, where the other rows run from -100 to 100.
            const bool isMix = setting.field == &VideoAdjustments::mix;
            if (isMix) box->addWidget(divider(this));
            auto* row = isMix ? new SliderRow(QStringLiteral("Mix"), 0.0, 1.0, true, 1.0, this)
                              : new SliderRow(QString::fromLatin1(setting.title), -100.0, 100.0,
                                              false, 0.0, this);
            row->setObjectName(QString::fromLatin1(setting.title));
            const auto field = setting.field;
            // Starts from the model's current adjustments and replaces one field, so the other
            // thirteen survive. With exposure at 10, moving Contrast to 25 sends exposure 10 and
            // contrast 25.
            connect(row, &SliderRow::valueEdited, this, [this, field](double value) {
                VideoAdjustments adjustments = model_.colorAdjustments();
                adjustments.*field = value;
                model_.colour().setColorAdjustments(adjustments);
            });
            rows_.push_back(row);
            box->addWidget(row);
        }
        layout->addLayout(box);
    };
    section(true);
    layout->addWidget(divider(this));
    section(false);
    layout->addStretch(1);

    appliedTimer_ = new QTimer(this);
    appliedTimer_->setSingleShot(true);
    appliedTimer_->setInterval(2000);
    connect(appliedTimer_, &QTimer::timeout, this, [this] { setApplied(false); });

    connect(&model_, &ClipEditorViewModel::adjustmentsChanged, this, &ColourTab::refresh);
    // Icons and colours set in these two methods are computed at the time of the call, so a theme
    // change has to run them again. Passing applied_ back repaints the badge in its present state
    // and leaves its timer alone.
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, [this] {
        syncGrading();
        setApplied(applied_);
    });
    connect(&model_, &ClipEditorViewModel::analysisChanged, this, &ColourTab::syncGrading);
    syncGrading();
    setApplied(false);
    refresh();
}

// Matches the whole title, case included, and returns null when no row has it, so callers need to
// check.
SliderRow* ColourTab::row(const QString& title) const {
    for (SliderRow* row : rows_)
        if (row->objectName() == title) return row;
    return nullptr;
}

// If the badge is showing, its countdown starts again with the new length.
void ColourTab::setAppliedBadgeMs(int ms) {
    appliedTimer_->setInterval(ms);
}

// Pairs row i with table entry i; rows_[6], for example, receives the saturation value. This holds
// only while the table keeps its light entries first.
void ColourTab::refresh() {
    const VideoAdjustments& adjustments = model_.colorAdjustments();
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->setValue(adjustments.*(kSettings[i].field));
}

// Derives everything from the model's present state and keeps none itself, so it can be called at
// any time and repeatedly, as the constructor, the theme and the analysis signal do.
void ColourTab::syncGrading() {
    const bool grading = model_.colour().isAutoGrading();
    grade_->setText(grading ? QStringLiteral("Analyzing…") : QStringLiteral("AI Grade"));
    if (!grading) grade_->setIcon(icons::icon(QStringLiteral("wand.and.stars"), DS::textPrimary()));
    showBusyIndicator(grade_, ui::TurningIndicator::Size::small, grading, DS::textPrimary());
    // The casts give the list a single element type, which cannot be deduced from a mix of
    // QPushButton and QToolButton pointers.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(grade_), static_cast<QAbstractButton*>(gradeLight_),
          static_cast<QAbstractButton*>(gradeColour_), static_cast<QAbstractButton*>(reset_)})
        button->setEnabled(!grading);
    for (QToolButton* button : {gradeLight_, gradeColour_}) {
        if (!grading)
            button->setIcon(icons::icon(QStringLiteral("wand.and.stars"), DS::textSecondary(), 13));
        showBusyIndicator(button, ui::TurningIndicator::Size::mini, grading, DS::textSecondary());
    }
    // Having no error both empties and hides the label, so an old message disappears on the next
    // sync.
    const auto& error = model_.colour().autoGradeError();
    gradeError_->setText(error.value_or(QString()));
    gradeError_->setVisible(error.has_value());
}

// Changes the look and the flag but does not start the timer; whoever shows the badge must do
// that, or it stays.
void ColourTab::setApplied(bool applied) {
    applied_ = applied;
    const QColor colour = applied ? DS::success() : DS::textPrimary();
    applyAll_->setText(applied ? QStringLiteral("Applied to All") : QStringLiteral("Apply to All"));
    applyAll_->setIcon(icons::icon(QStringLiteral("square.on.square"), colour));
    applyAll_->setStyleSheet(applied ? QStringLiteral("color: %1;").arg(colour.name()) : QString());
}

// Returns at once after opening the dialog; the copy happens later in the click handler. A
// non-null alert_ means a dialog is already up, and a further request is ignored.
void ColourTab::askApplyToAll() {
    if (alert_) return;
    alert_ = new QMessageBox(QMessageBox::Question, QStringLiteral("Apply to All Clips"),
                             QStringLiteral("Are you sure you want to apply these color and light "
                                            "adjustments to all other clips in this project?"),
                             QMessageBox::NoButton, this);
    alert_->setObjectName(QStringLiteral("applyColourToAllAlert"));
    QPushButton* cancel = alert_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* apply = alert_->addButton(QStringLiteral("Apply"), QMessageBox::AcceptRole);
    apply->setObjectName(QStringLiteral("apply"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Every other clip is overwritten, which cannot be undone: Return cancels.
    alert_->setDefaultButton(cancel);
    alert_->setEscapeButton(cancel);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    // Clears alert_ first so that a new request is possible whichever button was pressed. Cancel
    // then leaves the shortfall message and the badge as they were.
    connect(alert_, &QMessageBox::buttonClicked, this, [this, apply](QAbstractButton* button) {
        alert_ = nullptr;
        if (button != apply) return;
        const ApplyToAllResult result = model_.colour().applyColorAdjustmentsToAllClips();
        // "Applied to All" only when every clip was written; a shortfall stays
        // until the next try.
        shortfall_->setText(result.failed ? applyToAllShortfallText(result) : QString());
        shortfall_->setVisible(result.failed > 0);
        // With two failed clips the message is shown and the badge is not started. With none, the
        // message is hidden, the badge appears and the timer takes it down after 2000 ms by
        // default.
        if (result.failed) return;
        setApplied(true);
        // Starting a running timer restarts it, so a second copy made while the badge is up gets
        // the full time.
        appliedTimer_->start();
    });
    // Covers a dialog that goes away without a button click, such as by its window's close
    // control. Deletion on close would otherwise leave alert_ dangling and block later requests.
    connect(alert_, &QObject::destroyed, this, [this] { alert_ = nullptr; });
    alert_->open();
}

}  // namespace vantorel::editor
