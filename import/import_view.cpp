/*
 * Builds the import screen and keeps it in step with its view model. Files come in by drop,
 * chooser or URL and go to the view model, whose changed signal leads to refresh, which sets
 * cards, rows and buttons from its state. Start Analysis has the view model prepare a project;
 * when it is ready, the screen emits analysisRequested with the chosen options. Clip count, clip
 * length and brand kit are held here, language and export mode in the view model. Launch fade,
 * drag feedback and scrolling are separate from that flow.
 */
#include "import/import_view.h"

#include "brandkit/brand_kit_library.h"
#include "brandkit/brand_kit_store.h"
#include "core/database_service.h"
#include "core/notification_center.h"
#include "import/drop_overlay.h"
#include "import/import_button.h"
#include "import/import_view_parts.h"
#include "import/selected_file_card.h"
#include "import/upload_card.h"
#include "import/url_field_card.h"
#include "import/warning_row.h"
#include "transcription/views/transcription_language_picker.h"
#include "ui/brand_logo_mark.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/solid_card.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"
#include "ui/turning_indicator.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantorel::importer {

namespace DS = ui::DS;

namespace {

constexpr int kColumnMaxWidth = 874;
constexpr double kLaunchFadeSeconds = 0.55;
// How far the main column slides, in points, while the launch fade runs.
constexpr int kLaunchSlide = 12;
constexpr double kIntakeRowSeconds = 0.2;

// One choice row drawn as joined segments.
QWidget* segmented(const QStringList& labels, QButtonGroup* group, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels[i], host);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(52);
        ui::bindStyleSheet(button, [] {
            return QStringLiteral(
                       "QPushButton { padding: 5px 12px; border-radius: 7px; }"
                       "QPushButton:checked { background: %1; border-color: %1; color: #FFFFFF; "
                       "font-weight: 600; }"
                       // A keyboard user sees which choice Tab reached; the thicker
                       // edge takes its width from the padding so nothing moves.
                       "QPushButton:focus { border: 2px solid %1; padding: 4px 11px; }"
                       "QPushButton:checked:focus { border-color: %2; }")
                .arg(DS::accent().name(), DS::accent().darker(150).name());
        });
        // The id is the label's position, which the click handlers later use as an index into the
        // list of choices.
        group->addButton(button, i);
        row->addWidget(button);
    }
    // Like a radio group: Tab stops at the chosen option and the arrows move
    // along the row. Qt only moves that stop on a click, so a choice made in
    // code would leave no option reachable with Tab.
    QObject::connect(group, &QButtonGroup::buttonToggled, host, [group] {
        // Every button is set anew on each toggle, so it doesn't matter that one choice sends two
        // signals, one for the button going off and one for the button going on. Buttons not
        // chosen lose just their Tab stop and can still be clicked into focus.
        for (QAbstractButton* b : group->buttons())
            b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus
                                             : Qt::FocusPolicy(Qt::StrongFocus & ~Qt::TabFocus));
    });
    // Takes up the spare width, so the buttons stay together at the left.
    row->addStretch(1);
    return host;
}

}  // namespace

ImportView::ImportView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.import"));
    setAccessibleName(QStringLiteral("vantorel.import"));
    setAcceptDrops(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top bar with the Projects button at the trailing end.
    auto* topBar = new QHBoxLayout;
    topBar->setContentsMargins(DS::Spacing::l, DS::Spacing::m, DS::Spacing::l, 0);
    topBar->addStretch(1);
    projectsButton_ = new QPushButton(tr("Projects"), this);
    projectsButton_->setObjectName(QStringLiteral("vantorel.openProjects"));
    // Redrawn on every appearance change: a dark symbol drawn once for the
    // light look vanishes on the dark window.
    ui::bindIcon(projectsButton_, [] {
        return ui::Icons::icon(QStringLiteral("rectangle.stack"), DS::textPrimary(), 16);
    });
    projectsButton_->setToolTip(tr("Browse and open your saved projects"));
    projectsButton_->setCursor(Qt::PointingHandCursor);
    // Stays hidden until setOpenProjects reports that there is something to open.
    projectsButton_->hide();
    topBar->addWidget(projectsButton_);
    outer->addLayout(topBar);

    // The column is centred while the window is tall enough and scrolls when
    // it is not (a 1024×640 window, or the language note open).
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("vantorel.import.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body fills the viewport when there is room, and that is what lets the equal stretches
    // above and below the column centre it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, DS::Spacing::m);
    bodyLayout->setSpacing(0);
    auto* centerRow = new QHBoxLayout;
    centerRow->setContentsMargins(37, 0, 37, 0);
    auto* columnHost = new QWidget(body);
    columnHost->setMaximumWidth(kColumnMaxWidth);
    centerRow->addWidget(columnHost);
    bodyLayout->addStretch(1);
    bodyLayout->addLayout(centerRow);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    scroll_ = scroll;
    // While preparing, a window made smaller keeps Cancel in view.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // Outside preparation a change of the scroll range must leave the user's position alone.
        if (viewModel_.isPreparingProject()) bringCancelIntoView();
    });

    auto* outerColumn = new QVBoxLayout(columnHost);
    outerColumn->setContentsMargins(0, 0, 0, 0);
    outerColumn->setSpacing(10);

    // Header group; it and the main column stay invisible while the launch
    // splash is up and fade in when it ends (the column sliding up).
    headerGroup_ = new QWidget(columnHost);
    auto* header = new QVBoxLayout(headerGroup_);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(DS::Spacing::m);
    logo_ = new ui::BrandLogoMark(138, std::nullopt, true, 1.0, columnHost);
    header->addWidget(logo_, 0, Qt::AlignHCenter);
    auto* title = ui::makeLabel(QStringLiteral("Vantorel.ai"), DS::fontLargeTitle(),
                                DS::textPrimary, columnHost);
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title);
    QFont tagFont = DS::fontBody();
    tagFont.setPixelSize(tagFont.pixelSize() + 3);
    tagLine_ = ui::makeLabel(tr("Turn long videos into short clips people finish watching"),
                             tagFont, DS::textSecondary, columnHost);
    tagLine_->setAlignment(Qt::AlignCenter);
    header->addWidget(tagLine_);
    header->addSpacing(DS::Spacing::m);
    outerColumn->addWidget(headerGroup_);
    mainColumn_ = new QWidget(columnHost);
    auto* column = new QVBoxLayout(mainColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    outerColumn->addWidget(mainColumn_);

    column->addWidget(buildIntakeRow());

    // Error banner of the view model.
    QPushButton* dismissError = nullptr;
    // The row hands back its label and its dismiss button through the two pointers. refresh writes
    // to errorText_, so the row has to exist before refresh first runs.
    errorBanner_ = new WarningRow(&errorText_, &dismissError, columnHost, 10);
    column->addWidget(errorBanner_);
    connect(dismissError, &QPushButton::clicked, this,
            [this] { viewModel_.setErrorMessage(std::nullopt); });

    // Custom instructions.
    auto* instructionsCard = new ui::SolidCard(DS::Radius::control, columnHost);
    auto* instructionsLayout = new QVBoxLayout(instructionsCard);
    instructionsLayout->setContentsMargins(14, 14, 14, 14);
    instructionsLayout->setSpacing(6);
    auto* instructionsTitle = new QHBoxLayout;
    auto* sparkle = new QLabel(instructionsCard);
    sparkle->setPixmap(ui::Icons::pixmap(QStringLiteral("sparkles"), DS::accent(), 14));
    instructionsTitle->addWidget(sparkle);
    instructionsTitle->addWidget(ui::makeLabel(tr("Custom Instructions"), DS::fontCaptionStrong(),
                                               DS::textPrimary, instructionsCard));
    instructionsTitle->addWidget(
        ui::makeLabel(tr("optional"), DS::fontCaption(), DS::textSecondary, instructionsCard));
    instructionsTitle->addStretch(1);
    instructionsLayout->addLayout(instructionsTitle);
    instructions_ = new QPlainTextEdit(instructionsCard);
    instructions_->setPlaceholderText(
        tr("What should the clips be about? e.g. “the funniest moments” or “tips about pricing”"));
    instructions_->setFixedHeight(58);
    // Tab leaves the box for the next control instead of typing a tab.
    instructions_->setTabChangesFocus(true);
    instructions_->setFrameShape(QFrame::NoFrame);
    ui::bindStyleSheet(instructions_, [] {
        return QStringLiteral(
                   "QPlainTextEdit { color: %1; background: %2; border: 1px solid %3; "
                   "border-radius: 7px; padding: 4px; }")
            .arg(DS::textPrimary().name(), DS::windowBackground().name(), DS::separator().name());
    });
    instructionsLayout->addWidget(instructions_);
    column->addWidget(instructionsCard);

    auto* settingsLabel =
        ui::makeLabel(tr("AI Settings"), DS::fontLabel(), DS::textSecondary, columnHost);
    settingsLabel->setContentsMargins(0, 4, 0, 0);
    column->addWidget(settingsLabel);
    column->addWidget(buildSettingsCard());

    startButton_ = new QPushButton(tr("Start Analysis"), columnHost);
    startButton_->setProperty("dsStyle", "prominent");
    startButton_->setProperty("dsSize", "large");
    startButton_->setIcon(ui::Icons::icon(QStringLiteral("sparkles"), DS::white(), 16));
    startButton_->setCursor(Qt::PointingHandCursor);
    startButton_->setMinimumHeight(44);
    column->addSpacing(4);
    column->addWidget(startButton_);
    cancelPreparation_ = new QPushButton(tr("Cancel"), columnHost);
    // refresh shows it while a project is being prepared, and takes the step from hidden to shown
    // as the sign that preparation has just begun.
    cancelPreparation_->setVisible(false);
    column->addWidget(cancelPreparation_, 0, Qt::AlignHCenter);
    connect(cancelPreparation_, &QPushButton::clicked, &viewModel_,
            &ImportViewModel::cancelPreparation);

    // resizeEvent uses the overlay without a check, so it has to exist before the view gets its
    // first size.
    dropOverlay_ = new DropOverlay(this);

    connect(&viewModel_, &ImportViewModel::changed, this, &ImportView::refresh);
    // Clearing the field also fires its textChanged, which drops any URL error and refreshes the
    // screen.
    connect(&viewModel_, &ImportViewModel::urlDownloaded, urlField_, &QLineEdit::clear);
    connect(
        &viewModel_, &ImportViewModel::projectPrepared, this, [this](const core::Project& project) {
            // Count and length are read when the project is ready, not when Start was clicked, so
            // a choice changed in between still counts.
            emit analysisRequested(project, viewModel_.processingOptions(clipCount_, clipLength_));
        });
    connect(projectsButton_, &QPushButton::clicked, this, [this] {
        if (onOpenProjects_) onOpenProjects_();
    });
    connect(instructions_, &QPlainTextEdit::textChanged, this,
            [this] { viewModel_.setCustomPrompt(instructions_->toPlainText()); });
    // The lambda drops the signal's checked flag, so startAnalysis runs with its default store.
    connect(startButton_, &QPushButton::clicked, this, [this] { startAnalysis(); });
    // Brings the buttons and rows into their first state. It touches widgets from both build
    // functions and from this constructor, so it can't run any earlier.
    refresh();
}

ImportView::~ImportView() = default;

// Builds three parts side by side: the file column, the "or" divider and the URL column. Rows that
// appear later, such as the file card, the progress line or the URL error, open beneath the
// fixed-height cards, so the cards stay lined up.
QWidget* ImportView::buildIntakeRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // File column: upload card and Browse, then the selected file.
    auto* fileColumn = new QVBoxLayout;
    fileColumn->setSpacing(8);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(10);
    upload_ = new UploadCard(row);
    fileRow->addWidget(upload_, 1);
    auto* browse = new QPushButton(tr("Browse"), row);
    browse_ = browse;
    browse->setObjectName(QStringLiteral("browseButton"));
    ui::bindIcon(browse,
                 [] { return ui::Icons::icon(QStringLiteral("folder"), DS::textPrimary(), 14); });
    browse->setFixedHeight(kIntakeHeight);
    browse->setCursor(Qt::PointingHandCursor);
    browse->setFont(DS::fontCaptionStrong());
    // Text and fill from the tokens in effect, rebuilt on each appearance change.
    ui::bindStyleSheet(browse, [] {
        return QStringLiteral(
                   "QPushButton { color: %1; background: %2; border: 1px solid %3; "
                   "border-radius: 12px; padding: 0 16px; }"
                   "QPushButton:hover { background: %4; }")
            .arg(DS::textPrimary().name(), DS::windowBackground().name(), DS::separator().name(),
                 DS::controlHover().name());
    });
    fileRow->addWidget(browse);
    fileColumn->addLayout(fileRow);
    fileCard_ = new SelectedFileCard(viewModel_, row);
    fileCard_->hide();
    fileColumn->addWidget(fileCard_);
    // Keeps the cards at the top when the URL column beside them grows taller.
    fileColumn->addStretch(1);
    // Spare width is shared 5 to 4 with the URL column: 900 points would go 500 to the files and
    // 400 to the URL. The divider has no share and keeps its own width.
    layout->addLayout(fileColumn, 5);

    // "or" divider.
    auto* divider = new QVBoxLayout;
    divider->setSpacing(6);
    // Each call makes a new frame; the divider needs one above the word and one below it.
    auto line = [row] {
        auto* l = new QFrame(row);
        l->setFixedSize(1, 18);
        // Drawn by the style sheet, not as an opaque filled background: an
        // opaque child would be painted past the column's launch fade.
        ui::bindStyleSheet(
            l, [] { return QStringLiteral("background: %1;").arg(DS::separator().name()); });
        return l;
    };
    divider->addStretch(1);
    divider->addWidget(line(), 0, Qt::AlignHCenter);
    divider->addWidget(ui::makeLabel(tr("or"), DS::fontCaptionStrong(), DS::textSecondary, row), 0,
                       Qt::AlignHCenter);
    divider->addWidget(line(), 0, Qt::AlignHCenter);
    divider->addStretch(1);
    auto* dividerHost = new QWidget(row);
    dividerHost->setLayout(divider);
    // Fixed and aligned to the top, so the divider stays beside the cards instead of moving down
    // when a row opens below them.
    dividerHost->setFixedHeight(69);
    layout->addWidget(dividerHost, 0, Qt::AlignTop);

    // URL column.
    auto* urlColumn = new QVBoxLayout;
    urlColumn->setSpacing(6);
    auto* urlCard = new UrlFieldCard(row);
    urlCard_ = urlCard;
    urlCard->setFixedHeight(kIntakeHeight);
    auto* urlRow = new QHBoxLayout(urlCard);
    urlRow->setContentsMargins(12, 0, 12, 0);
    urlRow->setSpacing(8);
    auto* globe = new QLabel(urlCard);
    globe->setPixmap(
        ui::Icons::pixmap(QStringLiteral("square.and.arrow.down"), DS::textSecondary(), 16));
    urlRow->addWidget(globe);
    urlField_ = new QLineEdit(urlCard);
    urlField_->setPlaceholderText(tr("Paste any video URL…"));
    urlField_->setClearButtonEnabled(true);
    urlRow->addWidget(urlField_, 1);
    // refresh and urlImportIndicator cast urlButton_ back to ImportButton without a check, so
    // nothing but an ImportButton may be stored here.
    urlButton_ = new ImportButton(tr("Import"), urlCard);
    urlButton_->setCursor(Qt::PointingHandCursor);
    urlRow->addWidget(urlButton_);
    urlColumn->addWidget(urlCard);
    urlSites_ = ui::makeLabel(tr("YouTube · Vimeo · TikTok · Instagram"), DS::fontCaption(),
                              DS::textSecondary, row);
    // Starts under the field's text, past the symbol.
    urlSites_->setContentsMargins(22, 0, 0, 0);
    urlColumn->addWidget(urlSites_);
    urlProgressRow_ = new QWidget(row);
    auto* progressRow = new QHBoxLayout(urlProgressRow_);
    progressRow->setContentsMargins(2, 0, 0, 0);
    progressRow->setSpacing(5);
    urlProgressIndicator_ =
        new ui::TurningIndicator(ui::TurningIndicator::Size::mini, urlProgressRow_);
    progressRow->addWidget(urlProgressIndicator_);
    urlProgress_ = ui::makeLabel(QString(), DS::fontMono(), DS::textSecondary, urlProgressRow_);
    progressRow->addWidget(urlProgress_, 1);
    urlProgressRow_->hide();
    urlColumn->addWidget(urlProgressRow_);
    QPushButton* dismiss = nullptr;
    // Fills urlError_ and dismiss, so it has to come before refresh writes the error text and
    // before the connection below uses the button.
    urlErrorRow_ = new WarningRow(&urlError_, &dismiss, row, 8);
    urlErrorRow_->hide();
    urlColumn->addWidget(urlErrorRow_);
    urlColumn->addStretch(1);
    layout->addLayout(urlColumn, 4);

    connect(browse, &QPushButton::clicked, this, &ImportView::chooseFile);
    connect(urlButton_, &QPushButton::clicked, this, &ImportView::startURLImport);
    // Return in the field starts the same import as the button.
    connect(urlField_, &QLineEdit::returnPressed, this, &ImportView::startURLImport);
    connect(urlField_, &QLineEdit::textChanged, this, [this] {
        // An error belongs to the address that failed, so editing the text removes it. refresh is
        // called directly because the button and the card's border also depend on the field's
        // text, which the view model is not told about while typing.
        viewModel_.clearURLError();
        refresh();
    });
    connect(dismiss, &QPushButton::clicked, &viewModel_, &ImportViewModel::clearURLError);
    return row;
}

QWidget* ImportView::buildSettingsCard() {
    auto* card = new ui::SolidCard(DS::Radius::control, this);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);
    // Makes the left cell of a settings row: a title with a line of detail under it.
    auto label = [card](const QString& text, const QString& detail) {
        auto* box = new QWidget(card);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        l->addWidget(ui::makeLabel(text, DS::fontCaptionStrong(), DS::textPrimary, box));
        l->addWidget(ui::makeLabel(detail, DS::fontCaption(), DS::textSecondary, box));
        return box;
    };

    QStringList counts;
    // The buttons are made in the order of allClipCounts, so a button's id is also the index of
    // its choice.
    for (ClipCount c : allClipCounts()) counts << rawValue(c);
    clipCountGroup_ = new QButtonGroup(card);
    grid->addWidget(label(tr("Clips"), tr("How many to make")), 0, 0);
    grid->addWidget(segmented(counts, clipCountGroup_, card), 0, 1);

    QStringList lengths;
    for (ClipLength l : allClipLengths()) lengths << rawValue(l);
    clipLengthGroup_ = new QButtonGroup(card);
    grid->addWidget(label(tr("Clip length"), tr("Target length of each clip")), 1, 0);
    grid->addWidget(segmented(lengths, clipLengthGroup_, card), 1, 1);

    // The languages this computer can transcribe first, the others under
    // "Not available on this computer", with a note when one of those is picked.
    auto* picker = new transcription::TranscriptionLanguagePicker(
        transcription::SpeechLocaleCatalog::shared(), true, card);
    // Set before selectionChanged is connected below, so filling the picker does not write back to
    // the view model.
    picker->setSelection(viewModel_.selectedLanguage());
    picker->note()->setFont(ui::DS::fontCaption());
    ui::bindForeground(picker->note(), ui::DS::textSecondary);
    languagePicker_ = picker;
    language_ = picker->menu();
    language_->setMinimumWidth(220);
    grid->addWidget(label(tr("Language"), tr("Spoken language of the video")), 2, 0);
    grid->addWidget(picker, 2, 1);

    captionsOnly_ = new ui::ToggleSwitch(card);
    grid->addWidget(label(tr("Captions only"), tr("Write an .srt subtitle file, no clips")), 3, 0);
    grid->addWidget(captionsOnly_, 3, 1, Qt::AlignLeft);

    brandTemplate_ = new QComboBox(card);
    brandTemplate_->setObjectName(QStringLiteral("vantorel.import.brandTemplate"));
    brandTemplate_->setAccessibleName(tr("Brand template"));
    brandTemplate_->setMinimumWidth(220);
    // A long kit or client name is cut short in the menu, not the card.
    brandTemplate_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    brandTemplate_->setMinimumContentsLength(18);
    grid->addWidget(label(tr("Brand template"), tr("Logo and look of the clips")), 4, 0);
    grid->addWidget(brandTemplate_, 4, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    // The menu has to exist first, as reloadBrandKits fills it.
    reloadBrandKits();

    // Checks the buttons that match the members' starting values. It must follow the building of
    // both rows: the toggle it causes is also what first limits the Tab stop to the chosen button.
    setClipCount(clipCount_);
    setClipLength(clipLength_);
    // idClicked comes from a click and not from setChecked, so setClipCount does not call back
    // into this handler. The same holds for the length below.
    connect(clipCountGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { clipCount_ = allClipCounts().at(std::size_t(id)); });
    connect(clipLengthGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { clipLength_ = allClipLengths().at(std::size_t(id)); });
    connect(picker, &transcription::TranscriptionLanguagePicker::selectionChanged, &viewModel_,
            &ImportViewModel::setSelectedLanguage);
    // Unlike idClicked, toggled also fires when code changes the switch, which is why refresh
    // blocks its signals while setting it.
    connect(captionsOnly_, &QCheckBox::toggled, this, [this](bool on) {
        viewModel_.setExportMode(on ? core::ExportMode::captionsOnly
                                    : core::ExportMode::fullPipeline);
    });
    // activated is sent when the user picks an entry, not when code sets the index. The id travels
    // as the entry's data, so two kits with the same label are still told apart.
    connect(brandTemplate_, &QComboBox::activated, this,
            [this](int index) { setSelectedBrandKitID(brandTemplate_->itemData(index).toUuid()); });
    // A kit made, renamed, removed or chosen in the settings or the editor
    // shows here at once, so the menu always names the kit the run will use.
    core::NotificationCenter::shared().observe(
        core::Notice::brandKitDidChange, this,
        [this](const QVariantMap&, const QVariant&) { reloadBrandKits(); });
    return card;
}

// Reads the library again and rebuilds the menu from it, so the store's active kit replaces
// whatever was selected here.
void ImportView::reloadBrandKits() {
    const brandkit::BrandKitLibrary library = brandkit::BrandKitStore::shared().load();
    brandKits_ = library.kits;
    selectedBrandKitID_ = library.activeKit().id;
    // Clearing and refilling would otherwise send index changes for entries that are on their way
    // out.
    const QSignalBlocker block(brandTemplate_);
    brandTemplate_->clear();
    for (const brandkit::BrandKit& kit : brandKits_) brandTemplate_->addItem(kit.label(), kit.id);
    brandTemplate_->setCurrentIndex(brandTemplate_->findData(selectedBrandKitID_));
}

void ImportView::setSelectedBrandKitID(const QUuid& id) {
    const bool known = std::any_of(brandKits_.begin(), brandKits_.end(),
                                   [&](const brandkit::BrandKit& kit) { return kit.id == id; });
    // An id that is not among the loaded kits, such as the null id of a missing entry, changes
    // nothing.
    if (!known) return;
    selectedBrandKitID_ = id;
    {
        const QSignalBlocker block(brandTemplate_);
        brandTemplate_->setCurrentIndex(brandTemplate_->findData(id));
    }
    // The run reads the active kit when it saves its clips. A library that
    // could not be written keeps its active kit: the menu then shows that one.
    if (!brandkit::BrandKitStore::shared().setActiveKit(id)) reloadBrandKits();
}

// Puts the screen back to its starting choices and returns true. While a load, a download or a
// preparation runs, it changes nothing and returns false, so the caller has to look at the result.
bool ImportView::startAfresh() {
    if (viewModel_.isLoading() || viewModel_.isDownloadingURL() || viewModel_.isPreparingProject())
        return false;
    // The view model is reset first because the language picker and refresh below take their
    // values from it. Clearing the URL field already sets off one refresh on the way.
    viewModel_.startAfresh();
    urlField_->clear();
    instructions_->clear();
    // These two choices live in the view and not in the view model, so they have to be reset here.
    setClipCount(ClipCount::five);
    setClipLength(ClipLength::auto_);
    languagePicker_->setSelection(viewModel_.selectedLanguage());
    reloadBrandKits();
    refresh();
    // The rows that went leave no motion behind: the screen comes in as built.
    ui::finishMotions(this);
    return true;
}

void ImportView::scrollToTop() {
    if (scroll_) scroll_->verticalScrollBar()->setValue(0);
}

void ImportView::setClipCount(ClipCount count) {
    clipCount_ = count;
    const auto& all = allClipCounts();
    // The position in the list is the button's id: five is at position 1. A value missing from the
    // list gives the list's size, for which the group has no button, so nothing on screen changes.
    // Checking a button unchecks the one chosen before.
    const int index = int(std::find(all.begin(), all.end(), count) - all.begin());
    if (auto* b = clipCountGroup_->button(index)) b->setChecked(true);
}

void ImportView::setClipLength(ClipLength length) {
    clipLength_ = length;
    const auto& all = allClipLengths();
    // Works like setClipCount: auto_ stands last, at position 4.
    const int index = int(std::find(all.begin(), all.end(), length) - all.begin());
    if (auto* b = clipLengthGroup_->button(index)) b->setChecked(true);
}

void ImportView::setOpenProjects(int existingProjectCount, std::function<void()> onOpenProjects) {
    onOpenProjects_ = std::move(onOpenProjects);
    // The button needs both a saved project and something to call. With a count of 0 the callback
    // is kept, but the button stays hidden.
    projectsButton_->setVisible(existingProjectCount > 0 && onOpenProjects_);
}

// Sets the whole screen from the view model's state. It runs on every changed signal and on every
// edit of the URL, so it must be harmless to repeat: values are simply set again, and scrolling
// happens just at the moment a file or the preparation first appears.
void ImportView::refresh() {
    const auto& metadata = viewModel_.videoMetadata();
    // The intake row's changes move in 0.2 s: the file card and the URL's
    // error row come in from the top with a fade, the progress line fades.
    const ui::Transition rowIn =
        ui::Transition::moveFromTop().withCurve(ui::MotionCurve::easeInOutFor(kIntakeRowSeconds));
    // The card is written to only when there is metadata, so it keeps its old content while it
    // moves out. The progress line and the URL error below are treated the same way.
    if (metadata) fileCard_->setMetadata(*metadata);
    ui::setVisibleAnimated(fileCard_, metadata.has_value(), rowIn);
    // The chosen file's card pushes Start Analysis down: once the new layout
    // is in place, the body scrolls it back into view.
    if (metadata.has_value() && !showedFile_ && scroll_) {
        // The view is the timer's context, so the call is dropped if the view is gone by then. The
        // layout is activated first because ensureWidgetVisible goes by the button's current
        // position.
        QTimer::singleShot(0, this, [this] {
            if (auto* body = scroll_->widget(); body && body->layout()) body->layout()->activate();
            scroll_->ensureWidgetVisible(startButton_, 0, DS::Spacing::m);
        });
    }
    // Remembered for the next call, so that later refreshes with the same file don't pull the page
    // back to the button.
    showedFile_ = metadata.has_value();
    const bool downloading = viewModel_.isDownloadingURL();
    if (!viewModel_.urlProgress().isEmpty()) urlProgress_->setText(viewModel_.urlProgress());
    // A download that has reported no progress yet shows no empty line; the Import button already
    // turns.
    const bool showProgress = downloading && !viewModel_.urlProgress().isEmpty();
    urlProgressIndicator_->setRunning(showProgress);
    ui::setVisibleAnimated(
        urlProgressRow_, showProgress,
        ui::Transition::fade().withCurve(ui::MotionCurve::easeInOutFor(kIntakeRowSeconds)));
    if (!viewModel_.urlError().isEmpty()) urlError_->setText(viewModel_.urlError());
    ui::setVisibleAnimated(urlErrorRow_, !viewModel_.urlError().isEmpty(), rowIn);
    errorBanner_->setVisible(viewModel_.errorMessage().has_value());
    errorText_->setText(viewModel_.errorMessage().value_or(QString()));
    {
        // Setting the switch would otherwise send toggled, and with it a call to setExportMode
        // from within the refresh.
        QSignalBlocker block(captionsOnly_);
        captionsOnly_->setChecked(viewModel_.exportMode() == core::ExportMode::captionsOnly);
    }
    // Loading with a file ready means that file is being prepared, and the button says so. Loading
    // before a file is ready leaves the normal text on a disabled button.
    const bool busy = viewModel_.isReadyToAnalyze() && viewModel_.isLoading();
    startButton_->setEnabled(viewModel_.isReadyToAnalyze() && !viewModel_.isLoading());
    startButton_->setText(busy ? viewModel_.preparingText() : tr("Start Analysis"));
    const bool preparing = viewModel_.isPreparingProject();
    // Read before setVisible below: afterwards the button would no longer count as hidden, and the
    // scroll to Cancel would never happen.
    const bool startsPreparing = preparing && cancelPreparation_->isHidden();
    cancelPreparation_->setVisible(preparing);
    if (startsPreparing) bringCancelIntoView();
    urlButton_->setEnabled(!urlField_->text().isEmpty() && !viewModel_.isDownloadingURL());
    urlButton_->setProperty("dsStyle", urlField_->text().isEmpty() ? "" : "prominent");
    // A style sheet does not look at a changed property by itself. Taking the style off and
    // putting it on again makes the new dsStyle take effect.
    urlButton_->style()->unpolish(urlButton_);
    urlButton_->style()->polish(urlButton_);
    static_cast<ImportButton*>(urlButton_)
        ->setBusy(downloading, downloading ? tr("Importing…") : tr("Import"));
    // An error wins over text: a failed address still standing in the field gets the error border.
    urlCard_->setState(!viewModel_.urlError().isEmpty() ? UrlFieldCard::State::error
                       : !urlField_->text().isEmpty()   ? UrlFieldCard::State::hasText
                                                        : UrlFieldCard::State::plain);
}

void ImportView::bringCancelIntoView() {
    // Cancel sits under the button, below the view's edge in a small window.
    // The scroll area gives the body its new height only on its next turn, so
    // the body is laid out and resized here first: scrolled then, Cancel is in
    // view before the first "Preparing…" is drawn.
    if (!scroll_ || cancelPreparation_->isHidden()) return;
    if (auto* body = scroll_->widget(); body && body->layout()) body->layout()->activate();
    QEvent relayout(QEvent::LayoutRequest);
    // Sent directly rather than posted, so the scroll area has handled it by the next line, and
    // the event can live on the stack.
    QCoreApplication::sendEvent(scroll_, &relayout);
    scroll_->ensureWidgetVisible(cancelPreparation_, 0, DS::Spacing::m);
}

QColor ImportView::urlFieldBorderColor() const {
    return urlCard_->borderColor();
}

ui::TurningIndicator* ImportView::urlImportIndicator() const {
    return static_cast<ImportButton*>(urlButton_)->indicator();
}

QWidget* ImportView::selectedFileCard() const {
    return fileCard_;
}

QWidget* ImportView::uploadArea() const {
    return upload_;
}

void ImportView::setLaunchActive(bool active) {
    if (active == launchActive_) return;
    launchActive_ = active;
    // A fade still running would keep raising the opacity after the parts were hidden, so it is
    // stopped before either path.
    ui::stopMotion(this, "launchReveal");
    if (active) {
        // Going active hides the parts at once; just the way back is animated.
        applyLaunchReveal(0.0);
        return;
    }
    // Starts from the current value, not from 0, so a fade cut short goes on without a jump.
    ui::animateValue(this, "launchReveal", launchReveal_, 1.0,
                     ui::MotionCurve::easeOutFor(kLaunchFadeSeconds),
                     [this](const QVariant& value) { applyLaunchReveal(value.toDouble()); });
}

void ImportView::applyLaunchReveal(double reveal) {
    launchReveal_ = reveal;
    for (QWidget* part : {headerGroup_, mainColumn_}) ui::setMotionOpacity(part, reveal);
    // The main column starts 12 points low and slides up as it fades in; the
    // margins trade places so the column's height stays the same meanwhile.
    const int drop = int(std::lround(kLaunchSlide * (1.0 - reveal)));
    // At a reveal of 0 the margins are 12 above and 0 below, at 0.5 they are 6 and 6. At 1 both
    // are 0, so the spare 12 points are given up when the fade ends.
    const int below = reveal >= 1.0 ? 0 : kLaunchSlide - drop;
    mainColumn_->layout()->setContentsMargins(0, drop, 0, below);
}

double ImportView::launchOpacity() const {
    return launchReveal_;
}

void ImportView::chooseFile() {
    // Asking again while the chooser is open brings that one to the front instead of opening a
    // second.
    if (fileChooser_) {
        fileChooser_->raise();
        fileChooser_->activateWindow();
        return;
    }
    // Opened window-modal rather than through the blocking static call, so the
    // menu that asked for it closes and the event loop keeps running.
    // Qt's chooser has no message line: the message is its title.
    auto* dialog = new QFileDialog(
        this, tr("Choose a video for clips, or an audio file for Captions Only (.srt)."), QString(),
        ImportViewModel::fileDialogFilter());
    dialog->setLabelText(QFileDialog::Accept, tr("Import Media"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog frees itself once it is closed, so nothing here deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty()) viewModel_.importFile(path);
    });
    fileChooser_ = dialog;
    dialog->open();
}

void ImportView::setDragOver(bool over) {
    // A repeated call with the same state must not start the text's fade and the logo's motion
    // again.
    if (isDragOver_ == over) return;
    isDragOver_ = over;
    upload_->setDragOver(over);
    // The new tag line fades in over 0.15 s.
    tagLine_->setText(over ? tr("Drop your media now")
                           : tr("Turn long videos into short clips people finish watching"));
    // The fade runs only if the label accepted the opacity; otherwise the new text simply stands
    // there.
    if (ui::setMotionOpacity(tagLine_, 0)) {
        ui::animateValue(
            tagLine_, "swap", 0.0, 1.0, ui::MotionCurve::easeInOutFor(0.15),
            [this](const QVariant& v) { ui::setMotionOpacity(tagLine_, v.toDouble()); });
    }
    // The logo grows a little while something is over the screen.
    if (ui::canTakePose(logo_)) {
        // Starts from the scale the logo has now, so a drag that leaves halfway through the growth
        // shrinks from there without a jump.
        ui::animateValue(logo_, "dragScale", ui::motionPose(logo_).scale, over ? 1.02 : 1.0,
                         ui::MotionCurve::spring(0.35, 0.7),
                         [this](const QVariant& v) { ui::setMotionScale(logo_, v.toDouble()); });
    }
    // The overlay is sized and raised before it is shown, so it covers widgets that were added or
    // raised since the last drag.
    dropOverlay_->setGeometry(rect());
    dropOverlay_->raise();
    ui::setVisibleAnimated(dropOverlay_, over,
                           ui::Transition::fade().withCurve(ui::MotionCurve::spring(0.22, 0.8)));
}

void ImportView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::windowBackground());
}

void ImportView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the overlay at full size when the window changes during a drag.
    dropOverlay_->setGeometry(rect());
}

void ImportView::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without URLs is not accepted, so Qt sends no drop for it and the overlay stays down.
    // Whether the URL is a local file is looked at on the drop.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    setDragOver(true);
}

void ImportView::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    setDragOver(false);
}

void ImportView::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the drag state is ended here first, before the
    // early return for links that are not local files.
    setDragOver(false);
    const auto urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    viewModel_.importFile(urls.first().toLocalFile());  // only the first file
}

void ImportView::startURLImport() {
    // Return reaches this even while the button is disabled, so the view model may be handed an
    // empty text or be asked again during a download.
    viewModel_.downloadURL(urlField_->text());
}

void ImportView::startAnalysis(core::DatabaseService* store) {
    // Repeats the conditions that enable the button, because callers other than the button can
    // pass their own store. The result does not come back from this call: it arrives through
    // projectPrepared, which emits analysisRequested.
    if (!viewModel_.isReadyToAnalyze() || viewModel_.isLoading()) return;
    viewModel_.prepareProject(store ? *store : core::DatabaseService::shared());
}

}  // namespace vantorel::importer
