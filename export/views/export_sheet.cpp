/*
 * Runs an export dialog whose four stacked pages (settings, progress, completion, failure) all
 * reflect one ExportViewModel. The constructor opens the model first, because the page builders
 * ask it for the clip count, then builds the pages and connects the model's changed signal to
 * syncFromModel. From there control goes round: a control hands its value to the model, the model
 * announces the change, and syncFromModel writes the model's state back into the widgets. The flag
 * syncing_ is set during the settings part of that write, so that signals it sets off in switches
 * and pickers are not taken for new edits.
 */
#include "export/views/export_sheet.h"

#include "export/output_files.h"
#include "export/views/export_symbols.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/solid_card.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::exporting::views {

namespace DS = ui::DS;

namespace {

// The position of a label is its enum value: button ids and picker indexes are cast straight to
// the enums and back. A click on "4:5" sends id 2, which becomes ExportAspectRatio value 2.
// Reordering a list without its enum, or the other way round, would select the wrong setting with
// no error.
const QStringList kAspectLabels = {"Source", "9:16", "4:5", "1:1", "4:3", "16:9"};
const QStringList kSizeLabels = {"Source", "720p", "1080p", "4K"};
const QStringList kCodecLabels = {"H.264", "H.265"};
const QStringList kHandoffLabels = {"Off", "Final Cut Pro", "Premiere / Resolve", "Both"};
// Runs parallel to the items of the Frame Rate picker in buildProSettings: index 0 is the "Source"
// item and stores 0, index 2 is "30 fps" and stores 30. Both lists have to change together.
const int kFrameRates[] = {0, 24, 30, 60};

// Colours are read at the time of the call, so the returned string fits the current theme only.
// The focus rule swaps a 1-pixel border with 5 of padding for 2 with 4; both add up to 6, so the
// text doesn't move when focus arrives. A prominent button is filled with the accent colour, so
// its focus ring takes the text colour instead, as an accent ring would not stand out.
QString buttonSheet(bool prominent) {
    const QColor fill = prominent ? DS::accent() : DS::controlBackground();
    const QColor text = prominent ? DS::white() : DS::textPrimary();
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 7px;"
               " padding: 5px 14px; }"
               "QPushButton:hover { background: %4; }"
               "QPushButton:pressed { background: %5; }"
               "QPushButton:focus { border: 2px solid %6; padding: 4px 13px; outline: none; }")
        .arg(fill.name(QColor::HexArgb), text.name(), DS::separator().name(QColor::HexArgb),
             prominent ? fill.lighter(110).name() : DS::controlHover().name(QColor::HexArgb),
             prominent ? fill.darker(110).name() : DS::controlPressed().name(QColor::HexArgb),
             prominent ? DS::textPrimary().name() : DS::accent().name());
}

// The sheet's switches are green while on.
ui::ToggleSwitch* sheetToggle(QWidget* parent) {
    auto* toggle = new ui::ToggleSwitch(parent);
    toggle->setTint(QColor::fromRgbF(0.0f, 0.85f, 0.55f));
    return toggle;
}

QPushButton* makeButton(const QString& text, bool prominent, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    // Passed as a function and not as a finished string, so the sheet can be made again with the
    // colours of the moment. prominent is captured by value because the function outlives this
    // call.
    ui::bindStyleSheet(button, [prominent] { return buttonSheet(prominent); });
    // The style sheet's padding is not in the first size hint: room for it.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 40);
    return button;
}

// The inset sits on the holder's margins because the line fills its whole row. The default of 16
// lines up with the text of a proRow; 0 runs from edge to edge.
QWidget* divider(QWidget* parent, int inset = 16) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(inset, 0, inset, 0);
    auto* line = new QFrame(holder);
    line->setFixedHeight(1);
    ui::bindBackground(line, &DS::separator);
    row->addWidget(line);
    return holder;
}

// A section: a small title over a card of rows.
QWidget* section(const QString& title, QWidget* content, QWidget* parent,
                 const QString& footer = {}) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // An empty title or footer gets no label at all, so it takes up no spacing either. The Pro
    // Settings block uses this: it has a footer but no title.
    if (!title.isEmpty())
        column->addWidget(ui::makeLabel(title, DS::fontCaptionStrong(), &DS::textSecondary, box));
    column->addWidget(content);
    if (!footer.isEmpty())
        column->addWidget(ui::makeLabel(footer, DS::fontCaption(), &DS::textSecondary, box, true));
    return box;
}

// Returns the card and hands its layout out through rows, which must not be null. Callers that
// stack proRows pass zero margins and then set the spacing to 0, since each of those rows brings
// its own padding.
ui::SolidCard* card(QWidget* parent, QVBoxLayout** rows, QMargins margins = {12, 10, 12, 10}) {
    auto* c = new ui::SolidCard(DS::Radius::control, parent);
    auto* layout = new QVBoxLayout(c);
    layout->setContentsMargins(margins);
    layout->setSpacing(8);
    *rows = layout;
    return c;
}

// A row of the Pro Settings form: title and subtitle on the left, control right.
QWidget* proRow(const QString& title, const QString& subtitle, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 10, 16, 10);
    h->setSpacing(12);
    auto* labels = new QVBoxLayout();
    labels->setSpacing(3);
    labels->addWidget(ui::makeLabel(title, DS::fontBody(), &DS::textPrimary, row));
    labels->addWidget(ui::makeLabel(subtitle, DS::fontCaption(), &DS::textSecondary, row, true));
    h->addLayout(labels, 1);
    // Adding the control to the layout makes it a child of row, whatever parent it was created
    // with. It is shown, hidden and deleted with the row from then on.
    h->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// Segmented picker: checkable buttons side by side, one per label.
QWidget* segmented(const QStringList& labels, QButtonGroup** groupOut, QWidget* parent) {
    auto* strip = new QWidget(parent);
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The strip owns the group, so the pointer handed out through groupOut is valid as long as the
    // strip lives and must not be deleted by the caller.
    auto* group = new QButtonGroup(strip);
    // Exclusive means that checking one button unchecks the previous one, and that a click on the
    // checked button leaves it checked.
    group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels.at(i), strip);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        const bool first = i == 0, last = i == labels.size() - 1;
        // Only the outer corners of the strip are round. With four labels, button 0 gets 6 pixels
        // on the left, button 3 gets 6 on the right and the two between get 0. A single label
        // would be first and last at once and round on both sides.
        ui::bindStyleSheet(b, [first, last] {
            const QString radius = QStringLiteral(
                                       "border-top-left-radius: %1px; border-bottom-left-radius: "
                                       "%1px; border-top-right-radius: %2px;"
                                       " border-bottom-right-radius: %2px;")
                                       .arg(first ? 6 : 0)
                                       .arg(last ? 6 : 0);
            return QStringLiteral(
                       "QPushButton { background: %1; color: %2; border: 1px solid %3; %4"
                       " padding: 4px 6px; }"
                       "QPushButton:checked { background: %5; color: %6; }"
                       "QPushButton:focus { border: 2px solid %7; padding: 3px 5px; outline: none; "
                       "}")
                .arg(DS::controlBackground().name(QColor::HexArgb), DS::textPrimary().name(),
                     DS::separator().name(QColor::HexArgb), radius, DS::accent().name(),
                     DS::white().name(), DS::textPrimary().name());
        });
        // The label's index becomes the button's id, which idClicked reports and which
        // syncSettingsControls uses to find the button again.
        group->addButton(b, i);
        h->addWidget(b, 1);
    }
    *groupOut = group;
    return strip;
}

QComboBox* picker(const QStringList& labels, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems(labels);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// A column that centres its content vertically.
QVBoxLayout* centredColumn(QWidget* page, int spacing) {
    // The centring itself comes from the stretches that callers add before the first and after the
    // last item. Leaving one of them out pushes the content to that side.
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(spacing);
    return column;
}

// The Pro Settings header: tile, two lines, badge, chevron.
class ProHeader : public QAbstractButton {
public:
    // The colours are read in paintEvent, so a repaint is all that a theme change needs here.
    explicit ProHeader(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(48);
        connect(&ui::Theme::shared(), &ui::Theme::changed, this, [this] { update(); });
    }
    // A plain field with no repaint of its own: whoever changes it must call update(), as the
    // click handler in buildProSettings does.
    bool expanded = false;
    QSize sizeHint() const override { return {400, 48}; }

protected:
    // Draws the frame and the tile only; the texts, badge and chevron are child labels laid out
    // over it. At a height of 48 the tile starts 13 pixels from the top and covers 14 to 36
    // across, which the layout's left margin of 46 in buildProSettings leaves free.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(r, 8, 8);
        p.fillPath(shape, DS::controlBackground());
        QColor border = expanded ? DS::purple() : DS::separator();
        // The alpha is set for the open state alone, so the separator colour keeps its own.
        if (expanded) border.setAlphaF(0.4);
        p.setPen(QPen(border, 1));
        // Replaces the border pen set just above, so a focused header shows the ring in place of
        // the border, open or closed.
        if (hasFocus()) p.setPen(QPen(DS::accent(), 2));  // the keyboard focus ring
        p.drawPath(shape);
        const QRectF tile(14, (height() - 22) / 2.0, 22, 22);
        QLinearGradient g(tile.topLeft(), tile.bottomRight());
        g.setColorAt(0, QColor::fromRgbF(0.5f, 0.1f, 1.0f));
        g.setColorAt(1, QColor::fromRgbF(0.3f, 0.0f, 0.7f));
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 6, 6);
        p.fillPath(tilePath, g);
        exportSymbol(QStringLiteral("slider.horizontal.3"), DS::white(), 14)
            .paint(&p, tile.adjusted(4, 4, -4, -4).toRect());
    }
};

}  // namespace

// ---- The sheet -----------------------------------------------------------------

QString ExportSheet::headerText(int clipCount) {
    // The singular is used for exactly 1, so 0 clips would read "Export 0 Clips".
    return clipCount == 1 ? tr("Export 1 Clip") : tr("Export %1 Clips").arg(clipCount);
}

QString ExportSheet::exportButtonText(int clipCount) {
    return clipCount == 1 ? tr("Export Clip") : tr("Export %1 Clips").arg(clipCount);
}

QString ExportSheet::savedAsNote(const QString& editableTitle) {
    // The export names its file with the same function, so the note never
    // promises a character the file system cannot take.
    return tr("Saved as \u201C%1\u201D. Re-exports never overwrite — a new number is added "
              "if needed.")
        .arg(OutputFiles::fileNameForTitle(editableTitle));
}

QString ExportSheet::completionText(int fileCount, const QStringList& warnings) {
    if (warnings.isEmpty())
        return fileCount == 1 ? tr("1 clip exported successfully")
                              : tr("%1 clips exported successfully").arg(fileCount);
    // With warnings the count drops the word "successfully", and each warning becomes a paragraph
    // of its own. Two files and one warning give "2 clips exported.", an empty line and the
    // warning.
    const QString count =
        fileCount == 1 ? tr("1 clip exported.") : tr("%1 clips exported.").arg(fileCount);
    return count + QStringLiteral("\n\n") + warnings.join(QStringLiteral("\n\n"));
}

QString ExportSheet::completionTitle(bool withWarnings) {
    return withWarnings ? tr("Export Finished With Problems") : tr("Export Complete!");
}

// The full bar is reserved for isComplete. Until then the value stops at 0.97, so 0.99 shows as
// 0.97 and the bar doesn't look finished while work is still going on. Completion is tested first,
// so an odd progress value can't hold it back, and a value that isn't finite counts as 0.
double ExportSheet::displayedFraction(bool isComplete, double overallProgress) {
    if (isComplete) return 1.0;
    if (!std::isfinite(overallProgress)) return 0.0;
    return std::clamp(overallProgress, 0.0, 0.97);
}

// clipIndex counts from 0, so index 0 of 3 at 0.5 reads "1 of 3 · 50%". The small addend makes up
// for binary rounding: 0.29 * 100 comes out just under 29, and floor alone would show 28.
QString ExportSheet::counterText(int clipIndex, int totalClips, double fraction) {
    return tr("%1 of %2 · %3%")
        .arg(clipIndex + 1)
        .arg(totalClips)
        .arg(static_cast<int>(std::floor(fraction * 100 + 1e-9)));
}

// Gives 0 to 3 for the badge on the collapsed header. The editor hand-off counts once even when it
// writes both formats, and codec, quality and frame rate are not counted.
int ExportSheet::proSettingsActiveCount(const ExportSettings& settings) {
    return (settings.exportSRT ? 1 : 0) + (settings.exportTXT ? 1 : 0) +
           (settings.editorHandoffFormat() != EditorHandoffFormat::off ? 1 : 0);
}

ExportSheet::ExportSheet(ExportSheetInput input, ExportViewModel::Services services,
                         QWidget* parent)
    : QDialog(parent) {
    // The sheet is the model's parent and so owns it. open() has to run before anything below asks
    // for clipCount(), which decides the title text, the button text and whether the filename card
    // is built at all.
    model_ = new ExportViewModel(std::move(services), this);
    model_->open(std::move(input));
    setObjectName(QStringLiteral("vantorel.exportSheet"));
    setWindowTitle(headerText(model_->clipCount()));
    setModal(true);
    setMinimumSize(320, 300);
    setMaximumSize(560, 720);
    resize(560, 600);
    ui::bindBackground(this, &DS::windowBackground);
    folderChooser_ = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, tr("Select Export Folder"));
    };
    libraryChooser_ = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(
            parent, tr("Select FCP Library — choose a Final Cut Pro library (.fcpbundle)"));
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headerBox = new QWidget(this);
    auto* hv = new QVBoxLayout(headerBox);
    hv->setContentsMargins(20, 18, 20, 14);
    header_ = ui::makeLabel(headerText(model_->clipCount()), DS::fontTitle(), &DS::textPrimary,
                            headerBox);
    header_->setAlignment(Qt::AlignCenter);
    hv->addWidget(header_);
    column->addWidget(headerBox);
    column->addWidget(divider(this, 0));

    pages_ = new QStackedWidget(this);
    settingsPage_ = buildSettingsPage();
    // An installed hook receives the finished settings page and may return another widget to show
    // in its place; an unset hook or a null result keeps the page. The swap must come before the
    // pages are added to the stack, because syncFromModel later selects the page through
    // settingsPage_.
    if (const auto& pages = destinationPages())
        if (QWidget* page = pages(*this, settingsPage_)) settingsPage_ = page;
    progressPage_ = buildProgressPage();
    completionPage_ = buildCompletionPage();
    failurePage_ = buildFailurePage();
    for (QWidget* page : {settingsPage_, progressPage_, completionPage_, failurePage_})
        pages_->addWidget(page);
    column->addWidget(pages_, 1);

    // The field exists for a single clip only. It is filled here once, and syncSettingsControls
    // leaves it alone, so syncing never moves the cursor while someone types. changed is not
    // connected yet, so the textChanged signal this sets off starts no sync.
    if (titleField_) titleField_->setText(model_->editableTitle());
    connect(model_, &ExportViewModel::changed, this, &ExportSheet::syncFromModel);
    // Some colours are set by hand in syncSettingsControls, such as the library name's palette and
    // the chevron's pixmap, so a theme change has to run it again.
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, &ExportSheet::syncSettingsControls);
    // Nothing was listening while open() ran, so the first fill is done by hand.
    syncFromModel();
}

// One hook shared by all sheets, returned by reference so that it can be assigned. As a local
// static it is created on first use and does not depend on the order in which globals are set up.
// The constructor reads it once, so a later assignment doesn't alter a sheet that is already
// built.
ExportSheet::DestinationPages& ExportSheet::destinationPages() {
    static DestinationPages pages;
    return pages;
}

// model_ is a child and is deleted after this body, in the base class destructor. The cancel
// therefore still has a live model to act on, and a changed signal it may send still finds its
// widgets.
ExportSheet::~ExportSheet() {
    // Closing the sheet stops its run.
    model_->cancelExport();
}

// Puts a scrolling form above a footer that lies outside the scroll area, so Cancel and the export
// button stay in sight however long the form grows. The controls are left without values here;
// syncSettingsControls supplies them.
QWidget* ExportSheet::buildSettingsPage() {
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = new QScrollArea(page);
    scroll_ = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the controls inside, each scrolled into view as it comes to
    // one, from outside the form too.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The scroll area is the connection's context, so the handler goes away with it although qApp
    // lives on.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        // now is null when focus leaves the application. The ancestor test skips widgets outside
        // the form, such as the footer buttons, for which scrolling would make no sense.
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("exportSheetForm"));
    ui::bindBackground(body, &DS::windowBackground);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(20, 16, 20, 16);
    form->setSpacing(16);

    // One editable title can name one file only. With any other clip count titleField_ and
    // savedAs_ stay null, which is why later code tests them before use.
    if (model_->clipCount() == 1) {
        QVBoxLayout* rows = nullptr;
        auto* c = card(body, &rows);
        titleField_ = new QLineEdit(c);
        titleField_->setPlaceholderText(tr("Export filename title…"));
        savedAs_ = ui::makeLabel({}, DS::fontCaption(), &DS::textSecondary, c, true);
        rows->addWidget(titleField_);
        rows->addWidget(savedAs_);
        connect(titleField_, &QLineEdit::textChanged, model_, &ExportViewModel::setEditableTitle);
        form->addWidget(section(tr("Filename Title"), c, body));
    }

    {
        QVBoxLayout* rows = nullptr;
        auto* c = card(body, &rows);
        auto* row = new QHBoxLayout();
        auto* icon = new QLabel(c);
        icon->setPixmap(
            ui::Icons::icon(QStringLiteral("folder"), DS::textSecondary(), 16).pixmap(16, 16));
        folderLabel_ = ui::makeLabel({}, DS::fontBody(), &DS::textPrimary, c);
        changeFolder_ = makeButton(tr("Change…"), false, c);
        row->addWidget(icon);
        row->addWidget(folderLabel_, 1);
        row->addWidget(changeFolder_);
        rows->addLayout(row);
        connect(changeFolder_, &QPushButton::clicked, this, &ExportSheet::chooseExportFolder);
        form->addWidget(section(tr("Save To"), c, body));
    }

    {
        QVBoxLayout* rows = nullptr;
        auto* c = card(body, &rows);
        rows->addWidget(segmented(kAspectLabels, &aspectGroup_, c));
        form->addWidget(section(tr("Aspect Ratio"), c, body));
        // idClicked comes from user clicks and not from setChecked, so this handler and the one
        // for the size need no syncing_ test.
        connect(aspectGroup_, &QButtonGroup::idClicked, this,
                [this](int id) { model_->setAspectRatio(static_cast<ExportAspectRatio>(id)); });
    }

    {
        QVBoxLayout* rows = nullptr;
        auto* c = card(body, &rows);
        rows->addWidget(segmented(kSizeLabels, &sizeGroup_, c));
        rows->addWidget(ui::makeLabel(tr("Captions, hook frame & styles use your editor settings."),
                                      DS::fontCaption(), &DS::textSecondary, c, true));
        form->addWidget(section(tr("Resolution"), c, body));
        connect(sizeGroup_, &QButtonGroup::idClicked, this,
                [this](int id) { model_->setOutputSize(static_cast<ExportOutputSize>(id)); });
    }

    {
        QVBoxLayout* rows = nullptr;
        auto* c = card(body, &rows, {0, 0, 0, 0});
        rows->setSpacing(0);
        burnIn_ = sheetToggle(c);
        rows->addWidget(proRow(tr("Burn captions into export"),
                               tr("Draws the captions into the video. SRT and TXT files and the "
                                  "editor hand-off get the captions either way."),
                               burnIn_, c));
        // Unlike idClicked, toggled also fires when the code sets the switch. Without the test,
        // filling the control from the model would count as an edit and be sent back.
        connect(burnIn_, &QCheckBox::toggled, this, [this](bool on) {
            if (!syncing_) model_->setBurnInCaptions(on);
        });
        form->addWidget(section(tr("Captions"), c, body));
    }

    // The empty title is on purpose: the block's own header serves as its heading.
    form->addWidget(section({}, buildProSettings(), body,
                            tr("Need a standalone .srt with no video? Open a project, then "
                               "choose File → Export Captions Only…")));
    form->addStretch(1);
    // Set after the form's layout is in place, as QScrollArea needs it in order to size the
    // widget. The scroll area owns body from here on.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Footer: Cancel and the export button.
    auto* footer = new QWidget(page);
    ui::bindBackground(footer, &DS::controlBackground);
    auto* fv = new QVBoxLayout(footer);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->setSpacing(0);
    fv->addWidget(divider(footer, 0));
    auto* fr = new QHBoxLayout();
    fr->setContentsMargins(20, 14, 20, 14);
    cancel_ = makeButton(tr("Cancel"), false, footer);
    export_ = makeButton(exportButtonText(model_->clipCount()), true, footer);
    export_->setIcon(exportSymbol(QStringLiteral("arrow.up.circle"), DS::white(), 16));
    // makeButton measured the text alone; the extra 24 pixels make room for the icon.
    export_->setMinimumWidth(export_->minimumWidth() + 24);
    // Enter presses this button, from the filename field too, unless another push button has the
    // focus.
    export_->setDefault(true);
    fr->addWidget(cancel_);
    fr->addStretch(1);
    fr->addWidget(export_);
    fv->addLayout(fr);
    outer->addWidget(footer);
    // Goes through the sheet's own reject(), which cancels the run before the dialog closes.
    connect(cancel_, &QPushButton::clicked, this, &ExportSheet::reject);
    connect(export_, &QPushButton::clicked, this, &ExportSheet::startExport);
    return page;
}

// Builds the clickable header, then the form it opens, and connects the controls last. That order
// matters: adding items to an empty picker already emits currentIndexChanged, which must not reach
// the settings. The form is created in full at once and merely hidden, so syncSettingsControls can
// fill its controls whether it is open or not.
QWidget* ExportSheet::buildProSettings() {
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* header = new ProHeader(block);
    proHeader_ = header;
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(46, 11, 14, 11);
    hh->setSpacing(10);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    auto* t1 = ui::makeLabel(tr("Pro Settings"), DS::fontCaptionStrong(), &DS::textPrimary, header);
    auto* t2 = ui::makeLabel(tr("Codec, quality, frame rate & more"), DS::fontCaption(),
                             &DS::textSecondary, header);
    // Mouse events pass through the labels, as through the badge and chevron below, so a press
    // anywhere on the header reaches the button underneath.
    for (QLabel* l : {t1, t2}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(t1);
    texts->addWidget(t2);
    hh->addLayout(texts, 1);
    proBadge_ = new QLabel(header);
    proBadge_->setFont(DS::fontCaptionStrong());
    proBadge_->setStyleSheet(QStringLiteral("QLabel { color: black; background: %1;"
                                            " border-radius: 8px; padding: 2px 6px; }")
                                 .arg(QColor::fromRgbF(1.0f, 0.75f, 0.1f).name()));
    proBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hh->addWidget(proBadge_);
    proChevron_ = new QLabel(header);
    proChevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hh->addWidget(proChevron_);
    column->addWidget(header);
    // showAdvanced_ has to change before the sync, which reads it for the badge, the chevron and
    // the form's visibility. The header keeps its own copy in expanded for painting, so both are
    // set together.
    connect(header, &QAbstractButton::clicked, this, [this, header] {
        showAdvanced_ = !showAdvanced_;
        header->expanded = showAdvanced_;
        header->update();
        syncSettingsControls();
        // Bring the opened form into view.
        if (showAdvanced_)
            QTimer::singleShot(0, this, [this] {
                // Waits for the event loop so that the body can grow first. With the short body's
                // range still in force, the scroll bar would clamp the value and stop too early.
                // The 12 pixels leave a gap above the header.
                const int top = proHeader_->mapTo(scroll_->widget(), QPoint(0, 0)).y();
                scroll_->verticalScrollBar()->setValue(top - 12);
            });
    });

    QVBoxLayout* rows = nullptr;
    auto* formCard = card(block, &rows, {0, 0, 0, 0});
    rows->setSpacing(0);
    proForm_ = formCard;
    proForm_->hide();  // collapsed until the header opens it
    codec_ = picker(kCodecLabels, formCard);
    rows->addWidget(proRow(tr("Video Codec"),
                           tr("H.264 = widest compatibility · H.265 = smaller file size"), codec_,
                           formCard));
    rows->addWidget(divider(formCard));
    QStringList qualities;
    // An item's index is its position in allExportQualities(). The change handler and
    // syncSettingsControls both rely on that order, so the list must not be sorted or filtered
    // here alone.
    for (core::ExportQuality q : core::allExportQualities()) qualities << core::rawValue(q);
    quality_ = picker(qualities, formCard);
    rows->addWidget(
        proRow(tr("Quality"), tr("Higher quality = larger file size"), quality_, formCard));
    rows->addWidget(divider(formCard));
    frameRate_ = picker({tr("Source (Native) — Default"), tr("24 fps"), tr("30 fps"), tr("60 fps")},
                        formCard);
    rows->addWidget(proRow(tr("Frame Rate"),
                           tr("Source keeps A/V in sync · 30fps for social delivery"), frameRate_,
                           formCard));
    rows->addWidget(divider(formCard));
    srt_ = sheetToggle(formCard);
    rows->addWidget(proRow(tr("Export SRT Subtitles"),
                           tr("Sidecar .srt next to each exported .mp4 (not standalone). For "
                              "captions-only with no video, use File → Export Captions Only…"),
                           srt_, formCard));
    rows->addWidget(divider(formCard));
    txt_ = sheetToggle(formCard);
    rows->addWidget(proRow(tr("Export TXT Transcript"),
                           tr("Plain-text caption file for blog posts & social copy"), txt_,
                           formCard));
    rows->addWidget(divider(formCard));
    handoff_ = picker(kHandoffLabels, formCard);
    rows->addWidget(proRow(tr("Send to Video Editor"),
                           tr("Editable timeline with movable cuts, adjustable reframing, "
                              "markers & keywords"),
                           handoff_, formCard));

    // The note brings its own divider inside the block, so hiding the block removes the line as
    // well and no two dividers end up together. libraryBlock_ follows the same plan.
    handoffNoteBlock_ = new QWidget(formCard);
    auto* nb = new QVBoxLayout(handoffNoteBlock_);
    nb->setContentsMargins(0, 0, 0, 0);
    nb->setSpacing(0);
    nb->addWidget(divider(handoffNoteBlock_));
    handoffNote_ =
        ui::makeLabel({}, DS::fontCaption(), &DS::textSecondary, handoffNoteBlock_, true);
    auto* noteRow = new QHBoxLayout();
    noteRow->setContentsMargins(16, 10, 16, 10);
    noteRow->addWidget(handoffNote_);
    nb->addLayout(noteRow);
    rows->addWidget(handoffNoteBlock_);

    libraryBlock_ = new QWidget(formCard);
    auto* lb = new QVBoxLayout(libraryBlock_);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->setSpacing(0);
    lb->addWidget(divider(libraryBlock_));
    auto* chooseLibrary = makeButton(tr("Choose…"), false, libraryBlock_);
    auto* libRow = proRow(tr("Final Cut Pro Library"),
                          tr("Optional — a library folder that receives the exported media"),
                          chooseLibrary, libraryBlock_);
    lb->addWidget(libRow);
    libraryName_ = ui::makeLabel({}, DS::fontCaption(), &DS::textSecondary, libraryBlock_);
    auto* nameRow = new QHBoxLayout();
    nameRow->setContentsMargins(16, 0, 16, 10);
    nameRow->addWidget(libraryName_);
    lb->addLayout(nameRow);
    lb->addWidget(divider(libraryBlock_));
    copyToLibrary_ = sheetToggle(libraryBlock_);
    lb->addWidget(proRow(tr("Copy media into library"),
                         tr("Places MP4s in Original Media/Vantorel Exports for auto-relink"),
                         copyToLibrary_, libraryBlock_));
    lb->addWidget(divider(libraryBlock_));
    openHandoff_ = sheetToggle(libraryBlock_);
    lb->addWidget(proRow(tr("Open the .fcpxml when done"),
                         tr("Final Cut Pro does not run on Linux: the document opens in the "
                            "application set for it (DaVinci Resolve imports it)"),
                         openHandoff_, libraryBlock_));
    rows->addWidget(libraryBlock_);
    connect(chooseLibrary, &QPushButton::clicked, this, &ExportSheet::chooseLibraryFolder);

    rows->addWidget(divider(formCard));
    openFolder_ = sheetToggle(formCard);
    rows->addWidget(proRow(tr("Open folder when done"),
                           tr("Show the exported files in the file manager automatically"),
                           openFolder_, formCard));
    column->addWidget(formCard);

    // Each control hands its choice to the model, which announces the change.
    auto edit = [this](const std::function<void(ExportSettings&)>& change) {
        // syncSettingsControls changes the controls too. Without this test each of those changes
        // would edit the very settings being copied out and set off another sync from within the
        // first.
        if (!syncing_) model_->editSettings(change);
    };
    connect(codec_, &QComboBox::currentIndexChanged, this, [edit](int i) {
        // The index is -1 when the picker has no selection, which would not be a valid enum value.
        // The other pickers are guarded in the same way.
        if (i >= 0) edit([i](ExportSettings& s) { s.codec = static_cast<ExportCodec>(i); });
    });
    connect(quality_, &QComboBox::currentIndexChanged, this, [edit](int i) {
        if (i >= 0) edit([i](ExportSettings& s) { s.quality = core::allExportQualities().at(i); });
    });
    // Has its own test of syncing_ because it calls setFrameRate directly and does not go through
    // edit.
    connect(frameRate_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!syncing_ && i >= 0) model_->setFrameRate(kFrameRates[i]);
    });
    // The pointer to member lets one connection serve several on/off fields of ExportSettings.
    // edit and field are captured by value, since both locals are gone by the time a switch is
    // used.
    auto bindToggle = [this, edit](QCheckBox* box, bool ExportSettings::*field) {
        connect(box, &QCheckBox::toggled, this, [edit, field](bool on) {
            edit([field, on](ExportSettings& s) { s.*field = on; });
        });
    };
    bindToggle(srt_, &ExportSettings::exportSRT);
    bindToggle(txt_, &ExportSettings::exportTXT);
    bindToggle(copyToLibrary_, &ExportSettings::copyMediaToFCPLibrary);
    bindToggle(openHandoff_, &ExportSettings::openFCPAfterExport);
    bindToggle(openFolder_, &ExportSettings::openFolderAfterExport);
    connect(handoff_, &QComboBox::currentIndexChanged, this, [edit](int i) {
        if (i >= 0)
            edit([i](ExportSettings& s) {
                s.setEditorHandoffFormat(static_cast<EditorHandoffFormat>(i));
            });
    });
    return block;
}

// Creates the widgets without live content; the states, the fraction and the counter come from
// syncFromModel on each change of the model.
QWidget* ExportSheet::buildProgressPage() {
    auto* page = new QWidget(this);
    auto* column = centredColumn(page, 20);
    column->addStretch(1);
    auto* stepCard = new QWidget(page);
    auto* sc = new QVBoxLayout(stepCard);
    sc->setContentsMargins(32, 0, 32, 0);
    sc->setSpacing(16);
    auto* title = ui::makeLabel(tr("Exporting Clips"), DS::fontTitle(), &DS::textPrimary, stepCard);
    title->setAlignment(Qt::AlignCenter);
    sc->addWidget(title);
    // The order is that of exportStepStates: index 0 prepares, 1 encodes and 2 finalizes.
    // syncFromModel pairs rows and states by index alone.
    const QString names[3] = {tr("Prepare export"), tr("Encode video"), tr("Finalize files")};
    for (int i = 0; i < 3; ++i) {
        steps_[i] = new ExportStepRow(names[i], stepCard);
        sc->addWidget(steps_[i]);
    }
    column->addWidget(stepCard);
    bar_ = new ExportProgressBar(page);
    column->addWidget(bar_, 0, Qt::AlignHCenter);
    counter_ = ui::makeLabel({}, DS::fontCaption(), &DS::textSecondary, page);
    counter_->setAlignment(Qt::AlignCenter);
    column->addWidget(counter_);
    cancelExport_ = makeButton(tr("Cancel"), false, page);
    column->addWidget(cancelExport_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Connected to the model and not to reject(), so cancelling a run from here does not itself
    // close the sheet. What is shown next depends on the screen the model reports.
    connect(cancelExport_, &QPushButton::clicked, model_, &ExportViewModel::cancelExport);
    return page;
}

// Serves both a flawless run and one with warnings. The title, text and icon set here are
// placeholders or empty until syncFromModel picks the variant.
QWidget* ExportSheet::buildCompletionPage() {
    auto* page = new QWidget(this);
    auto* column = centredColumn(page, 24);
    column->addStretch(1);
    auto* c = new ui::SolidCard(DS::Radius::control, page);
    auto* cv = new QVBoxLayout(c);
    cv->setContentsMargins(32, 32, 32, 32);
    cv->setSpacing(20);
    completionIcon_ = new QLabel(c);
    completionIcon_->setAlignment(Qt::AlignCenter);
    // A glow of the symbol's own green around it.
    auto* glow = new QGraphicsDropShadowEffect(completionIcon_);
    glow->setColor(QColor::fromRgbF(0.0f, 0.85f, 0.5f, 0.5f));
    glow->setBlurRadius(12);
    glow->setOffset(0, 0);
    // The label takes ownership of the effect. syncFromModel gets it back through graphicsEffect()
    // to switch the glow off, so the label must keep having one.
    completionIcon_->setGraphicsEffect(glow);
    cv->addWidget(completionIcon_);
    completionTitle_ = ui::makeLabel(completionTitle(false), DS::fontTitle(), &DS::textPrimary, c);
    completionTitle_->setAlignment(Qt::AlignCenter);
    cv->addWidget(completionTitle_);
    completionText_ = ui::makeLabel({}, DS::fontCaption(), &DS::textSecondary, c, true);
    completionText_->setTextFormat(Qt::PlainText);  // its warnings name clips
    completionText_->setAlignment(Qt::AlignCenter);
    cv->addWidget(completionText_);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(16);
    buttons->addStretch(1);
    openFolderButton_ = makeButton(tr("Open Folder"), false, c);
    done_ = makeButton(tr("Done"), true, c);
    buttons->addWidget(openFolderButton_);
    buttons->addWidget(done_);
    buttons->addStretch(1);
    cv->addLayout(buttons);
    column->addWidget(c);
    column->addStretch(1);
    connect(openFolderButton_, &QPushButton::clicked, model_, &ExportViewModel::openOutputFolder);
    // accept() closes the dialog with the Accepted result and does not pass through reject(), so
    // Done makes no cancel call of its own.
    connect(done_, &QPushButton::clicked, this, [this] {
        qInfo().noquote() << "[Export] Done tapped \u2014 dismissing export screen";
        accept();
    });
    return page;
}

// The icon is the same for each failure; the title and message are written by syncFromModel, which
// tells a cancelled run from a failed one.
QWidget* ExportSheet::buildFailurePage() {
    auto* page = new QWidget(this);
    auto* column = centredColumn(page, 24);
    column->addStretch(1);
    auto* icon = new QLabel(page);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        ui::Icons::icon(QStringLiteral("exclamationmark.triangle.fill"), QColor(255, 149, 0), 56)
            .pixmap(56, 56));
    column->addWidget(icon);
    failureTitle_ = ui::makeLabel(tr("Export Failed"), DS::fontTitle(), &DS::textPrimary, page);
    failureTitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(failureTitle_);
    failureMessage_ = ui::makeLabel({}, DS::fontCaption(), &DS::textSecondary, page, true);
    failureMessage_->setTextFormat(Qt::PlainText);  // names clips and files
    failureMessage_->setAlignment(Qt::AlignCenter);
    failureMessage_->setContentsMargins(32, 0, 32, 0);
    column->addWidget(failureMessage_);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(16);
    buttons->addStretch(1);
    close_ = makeButton(tr("Close"), false, page);
    tryAgain_ = makeButton(tr("Try Again"), true, page);
    buttons->addWidget(close_);
    buttons->addWidget(tryAgain_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    // Close ends the dialog, while Try Again only calls the model and leaves the sheet open. The
    // stack follows once the model announces another screen.
    connect(close_, &QPushButton::clicked, this, &ExportSheet::reject);
    connect(tryAgain_, &QPushButton::clicked, model_, &ExportViewModel::retryAfterFailure);
    return page;
}

// The sheet stores no page of its own. The model's screen is the one source, so page() is right
// even before the stack has caught up.
ExportSheet::Page ExportSheet::page() const {
    return model_->screen();
}

// An index outside 0 to 2 gives null, so callers have to test the result.
ExportStepRow* ExportSheet::stepRow(int index) const {
    return index >= 0 && index < 3 ? steps_[index] : nullptr;
}

// The dialog's answer goes to the model as it is, including the empty string after a cancel. The
// label isn't touched here; it is filled from the model's settings in the next sync.
void ExportSheet::chooseExportFolder() {
    if (folderChooser_) model_->setOutputFolder(folderChooser_(this));
}

void ExportSheet::chooseLibraryFolder() {
    if (libraryChooser_) model_->setLibraryPath(libraryChooser_(this));
}

// Copies the model's settings into the controls, never the other way. It runs on each model
// change, on a theme change and when the Pro Settings header is clicked, so it has to give the
// same result however often it is called.
void ExportSheet::syncSettingsControls() {
    // The controls don't exist until buildSettingsPage has run. The return comes before syncing_
    // is set, so the flag can't be left on.
    if (!aspectGroup_) return;
    syncing_ = true;
    const ExportSettings& s = model_->settings();
    if (savedAs_) savedAs_->setText(savedAsNote(model_->editableTitle()));
    // Shows the last part of the path, "Movies" for "/home/me/Movies". A path that ends in a
    // slash, such as "/", has no last part and is shown whole. The tooltip has the full path in
    // each case.
    const QString folder = QFileInfo(s.outputFolder).fileName();
    folderLabel_->setText(folder.isEmpty() ? s.outputFolder : folder);
    folderLabel_->setToolTip(s.outputFolder);
    // button() returns null for a value that has no button; the previous choice then stays
    // checked.
    if (auto* b = aspectGroup_->button(static_cast<int>(s.aspectRatio))) b->setChecked(true);
    if (auto* b = sizeGroup_->button(static_cast<int>(s.outputSize))) b->setChecked(true);
    burnIn_->setChecked(model_->burnInCaptions());
    codec_->setCurrentIndex(static_cast<int>(s.codec));
    const auto& qualities = core::allExportQualities();
    // Turns the quality back into its position in the list. For a quality that isn't listed, find
    // gives the end, an index past the last item, and the picker shows no selection.
    quality_->setCurrentIndex(static_cast<int>(
        std::find(qualities.begin(), qualities.end(), s.quality) - qualities.begin()));
    // A rate that isn't in the table, 25 for example, shows as item 0, "Source". The stored rate
    // is left as it is, because the change handler does nothing while syncing_ is true.
    const int* rate = std::find(std::begin(kFrameRates), std::end(kFrameRates), s.frameRate);
    frameRate_->setCurrentIndex(
        rate == std::end(kFrameRates) ? 0 : static_cast<int>(rate - std::begin(kFrameRates)));
    srt_->setChecked(s.exportSRT);
    txt_->setChecked(s.exportTXT);
    const EditorHandoffFormat format = s.editorHandoffFormat();
    handoff_->setCurrentIndex(static_cast<int>(format));
    QString writes;
    switch (format) {
        case EditorHandoffFormat::finalCut:
            writes = tr("Writes .fcpxml");
            break;
        case EditorHandoffFormat::premiereResolve:
            writes = tr("Writes .xml");
            break;
        case EditorHandoffFormat::both:
            writes = tr("Writes .fcpxml and .xml");
            break;
        // Leaves writes empty, so the note below begins in mid-sentence. That is never seen, since
        // the note's block is hidden when the hand-off is off.
        case EditorHandoffFormat::off:
            break;
    }
    handoffNote_->setText(writes + tr(" next to each clip, plus a read-me explaining how to open "
                                      "them."));
    handoffNoteBlock_->setVisible(format != EditorHandoffFormat::off);
    // A library matters only to the two choices that write .fcpxml.
    libraryBlock_->setVisible(format == EditorHandoffFormat::finalCut ||
                              format == EditorHandoffFormat::both);
    if (s.fcpLibraryPath.isEmpty()) {
        libraryName_->setText(tr("No library selected — FCPXML saves next to exports"));
    } else {
        const QString name = QFileInfo(s.fcpLibraryPath).fileName();
        // Cut to 420 pixels in the middle, so that both the start of a long name and its extension
        // stay readable.
        libraryName_->setText(libraryName_->fontMetrics().elidedText(name, Qt::ElideMiddle, 420));
    }
    // The colour depends on whether a library is chosen as well as on the theme, so it is set
    // again in each sync.
    QPalette namePalette = libraryName_->palette();
    namePalette.setColor(QPalette::WindowText,
                         s.fcpLibraryPath.isEmpty() ? DS::textSecondary() : DS::accentStrong());
    libraryName_->setPalette(namePalette);
    copyToLibrary_->setChecked(s.copyMediaToFCPLibrary);
    // Without a library there is nothing to copy into, so the switch is greyed out; its on or off
    // state is still shown and kept.
    copyToLibrary_->setEnabled(!s.fcpLibraryPath.isEmpty());
    openHandoff_->setChecked(s.openFCPAfterExport);
    openFolder_->setChecked(s.openFolderAfterExport);

    const int active = proSettingsActiveCount(s);
    proBadge_->setText(tr("%1 active").arg(active));
    // The badge stands in for switches that can't be seen. Once the form is open they speak for
    // themselves, and a count of 0 is not worth showing.
    proBadge_->setVisible(!showAdvanced_ && active > 0);
    // The colour is baked into the pixmap, so it is drawn again here for the current theme as well
    // as for the direction.
    proChevron_->setPixmap(
        exportSymbol(showAdvanced_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                     DS::textSecondary(), 12)
            .pixmap(12, 12));
    // The form springs open and closed, fading and moving from the top.
    ui::setVisibleAnimated(
        proForm_, showAdvanced_,
        ui::Transition::moveFromTop().withCurve(ui::MotionCurve::spring(0.35, 0.8)));
    // Cleared after the last control is written. A control added to this method has to be set
    // above this line, or its signal would count as an edit.
    syncing_ = false;
}

// Writes the model's whole state to the widgets and not just the part that changed, on hidden
// pages too. When the stack turns to another page, that page therefore already has its texts.
void ExportSheet::syncFromModel() {
    const ExportViewModel& m = *model_;
    switch (page()) {
        case Page::settings:
            pages_->setCurrentWidget(settingsPage_);
            break;
        case Page::progress:
            pages_->setCurrentWidget(progressPage_);
            break;
        case Page::completion:
            pages_->setCurrentWidget(completionPage_);
            break;
        case Page::failure:
            pages_->setCurrentWidget(failurePage_);
            break;
    }
    const ExportStepStates steps = exportStepStates(m.exportPhase(), m.isComplete(),
                                                    m.exportPhaseDetail(), m.clipPhaseProgress());
    for (int i = 0; i < 3; ++i) steps_[i]->setState(steps.state[i], steps.detail[i]);
    // The bar and the counter get the same value, so they agree: an overall progress of 0.99
    // before completion gives a target of 0.97 and reads 97%.
    const double p = displayedFraction(m.isComplete(), m.overallProgress());
    bar_->setFraction(p);
    counter_->setText(counterText(m.currentClipIndex(), m.totalClips(), p));
    const bool warned = !m.warnings().isEmpty();
    completionText_->setText(
        completionText(static_cast<int>(m.exportedFiles().size()), m.warnings()));
    completionTitle_->setText(completionTitle(warned));
    // The glow is green to match the tick, so it is switched off for the orange warning triangle.
    completionIcon_->graphicsEffect()->setEnabled(!warned);
    // This method runs on each model change during an export, so the large icon is rendered only
    // while its page is showing.
    if (page() == Page::completion)
        completionIcon_->setPixmap(
            (warned ? ui::Icons::icon(QStringLiteral("exclamationmark.triangle.fill"),
                                      QColor(255, 149, 0), 56)
                    : ui::Icons::icon(QStringLiteral("checkmark.circle.fill"),
                                      QColor::fromRgbF(0.0f, 0.85f, 0.5f), 56))
                .pixmap(56, 56));
    failureTitle_->setText(m.errorIsCancel() ? tr("Export Cancelled") : tr("Export Failed"));
    // Falls back to a general sentence when the model holds no error text, so the failure page
    // isn't left without a message.
    failureMessage_->setText(m.error().value_or(tr("An unknown error occurred.")));
    // Run on each model change, which is how an edit made in one control shows up in the others,
    // for example a hand-off choice that opens the library rows.
    syncSettingsControls();
}

// Cancel, Close and the Escape key all arrive here. The run is stopped first, while the dialog is
// still open.
void ExportSheet::reject() {
    model_->cancelExport();
    QDialog::reject();
}

// For a visible dialog QDialog::closeEvent calls reject(), which cancels again, and the destructor
// does so once more. cancelExport must therefore stay harmless when there is no run left to stop.
void ExportSheet::closeEvent(QCloseEvent* event) {
    model_->cancelExport();
    QDialog::closeEvent(event);
}

}  // namespace vantorel::exporting::views
