// The clip grid's toolbar, category row and banner area.

#include "clips/clip_grid_view_parts.h"
#include "clips/command_bar_fit.h"

namespace vantorel::clips {

using namespace gridparts;

QWidget* ClipGridView::buildToolbar() {
    auto* bar = new QWidget(this);
    toolbarRow_ = bar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(DS::Spacing::l, DS::Spacing::m, DS::Spacing::l, DS::Spacing::s);
    row->setSpacing(DS::Spacing::s);

    if (actions_.onOpenProjects) {
        auto* projects = new QPushButton(QStringLiteral("All Projects"), bar);
        ui::bindIcon(projects, [] {
            return ui::Icons::icon(QStringLiteral("rectangle.stack"), DS::textPrimary());
        });
        connect(projects, &QPushButton::clicked, this, [this] { actions_.onOpenProjects(); });
        row->addWidget(projects);
    }
    auto* newProject = new QPushButton(QStringLiteral("New Project"), bar);
    newProject->setToolTip(QStringLiteral("Start a new video project"));
    connect(newProject, &QPushButton::clicked, this, [this] {
        if (actions_.onStartNewProject) actions_.onStartNewProject();
    });
    row->addWidget(newProject);

    auto* title = new ElidedTitle(project_.title, bar);
    projectTitle_ = title;
    title->setObjectName(QStringLiteral("clipGrid.projectTitle"));
    title->setFont(DS::fontTitle());
    title->setTextFormat(Qt::PlainText);
    title->setMinimumWidth(80);
    // The title takes what the buttons leave, so commands fold away last.
    title->setSizePolicy(QSizePolicy::Ignored, title->sizePolicy().verticalPolicy());
    row->addSpacing(DS::Spacing::s);
    row->addWidget(title, 1);

    if (actions_.onExportClips) {
        exportAll_ = new QPushButton(QStringLiteral("Export All"), bar);
        exportAll_->setObjectName(QStringLiteral("clipGrid.exportAll"));
        ui::bindIcon(exportAll_, [] {
            return ui::Icons::icon(QStringLiteral("arrow.up.square"), DS::textPrimary());
        });
        connect(exportAll_, &QPushButton::clicked, this, [this] {
            if (model_->clips().empty()) return;  // the button is disabled then
            setInlinePlaying(std::nullopt);
            actions_.onExportClips(*this, model_->clips());
        });
        row->addWidget(exportAll_);
    }
    if (!actions_.commands.empty()) {
        // A tool bar: the commands that do not fit a narrow window go under
        // its overflow button.
        commandBar_ = new QToolBar(bar);
        commandBar_->setObjectName(QStringLiteral("clipGrid.commands"));
        commandBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        commandBar_->setIconSize(QSize(16, 16));
        commandBar_->setMovable(false);
        commandBar_->setFloatable(false);
        const auto makeAction = [this](const ClipGridCommand& command, QObject* parent) {
            auto* action = new QAction(command.title, parent);
            action->setObjectName(command.objectName);
            action->setToolTip(command.toolTip);
            if (!command.symbol.isEmpty()) {
                const auto paint = [action, symbol = command.symbol] {
                    action->setIcon(ui::Icons::icon(symbol, DS::textPrimary()));
                };
                paint();
                connect(&ui::Theme::shared(), &ui::Theme::changed, action, paint);
            }
            if (command.needsClips) clipCommands_ << action;
            connect(action, &QAction::triggered, this, [this, run = command.run] {
                if (run) run(*this);
            });
            return action;
        };
        for (const ClipGridCommand& command : actions_.commands) {
            QAction* action = makeAction(command, commandBar_);
            commandBar_->addAction(action);
            if (command.items.empty()) continue;
            auto* menu = new QMenu(commandBar_);
            for (const ClipGridCommand& item : command.items)
                menu->addAction(makeAction(item, menu));
            action->setMenu(menu);
            if (auto* button = qobject_cast<QToolButton*>(commandBar_->widgetForAction(action)))
                button->setPopupMode(QToolButton::InstantPopup);
        }
        // Tool bar buttons take no keyboard focus of their own; the commands
        // (and the overflow button of a narrow window) must be reachable by Tab.
        for (QToolButton* button : commandBar_->findChildren<QToolButton*>())
            button->setFocusPolicy(Qt::TabFocus);
        row->addWidget(commandBar_);
    }
    generateMore_ = new QPushButton(QStringLiteral("Generate More"), bar);
    generateMoreLabel_ = new RunningButtonLabel(
        generateMore_, QStringLiteral("Generate More"), QStringLiteral("Generating More…"),
        [] { return ui::Icons::icon(QStringLiteral("sparkles"), DS::accent()); });
    generateMore_->setToolTip(QStringLiteral("Look for additional clips in uncovered moments"));
    connect(generateMore_, &QPushButton::clicked, this, [this] { model_->generateMore(); });
    row->addWidget(generateMore_);

    // Room for the longer of the idle and running labels, so the toolbar does
    // not jump; measured again when the appearance changes the button's look.
    const auto fitRunningLabel = [this](QPushButton* button, const QString& running) {
        const QString idle = button->text();
        const auto fit = [button, idle, running] {
            const QFontMetrics metrics = button->fontMetrics();
            // The running label's indicator takes the symbol's place.
            const int extra = button->sizeHint().width() -
                              metrics.horizontalAdvance(button->text()) +
                              (button->icon().isNull() ? button->iconSize().width() + 4 : 0);
            const int widest =
                std::max(metrics.horizontalAdvance(idle), metrics.horizontalAdvance(running));
            button->setMinimumWidth(widest + extra + 4);
        };
        fit();
        connect(&ui::Theme::shared(), &ui::Theme::changed, button, fit);
    };
    fitRunningLabel(generateMore_, QStringLiteral("Generating More…"));

    reAnalyze_ = new QPushButton(QStringLiteral("Re-Analyze"), bar);
    fitRunningLabel(reAnalyze_, QStringLiteral("Re-Analyzing…"));
    reAnalyzeLabel_ = new RunningButtonLabel(reAnalyze_, QStringLiteral("Re-Analyze"),
                                             QStringLiteral("Re-Analyzing…"), {});
    reAnalyze_->setToolTip(QStringLiteral("Re-analyze the video and generate new clips"));
    connect(reAnalyze_, &QPushButton::clicked, this, &ClipGridView::requestReAnalysis);
    row->addWidget(reAnalyze_);

    // The buttons keep their size; in a narrow window the title gives way
    // first and then the commands fold under the tool bar's overflow button.
    for (QPushButton* button : bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        button->setSizePolicy(QSizePolicy::Fixed, button->sizePolicy().verticalPolicy());
    bar->installEventFilter(this);
    if (commandBar_)
        connect(
            &ui::Theme::shared(), &ui::Theme::changed, this, [this] { fitCommandBar(); },
            Qt::QueuedConnection);
    return bar;
}

void ClipGridView::fitCommandBar() {
    if (!commandBar_ || !toolbarRow_) return;
    auto* row = static_cast<QBoxLayout*>(toolbarRow_->layout());
    // What the other items of the row take: their own widths, the title its
    // least; the commands get the rest and the title whatever they leave.
    const QMargins margins = row->contentsMargins();
    int taken = margins.left() + margins.right();
    int items = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        QWidget* widget = item->widget();
        // The row's spacing falls only between items that show; a spacer
        // shows none but takes its own width.
        if (item->isEmpty()) {
            if (!widget) taken += item->sizeHint().width();
            continue;
        }
        ++items;
        if (widget == commandBar_) continue;
        taken += widget == projectTitle_ ? projectTitle_->minimumWidth() : item->sizeHint().width();
    }
    taken += row->spacing() * std::max(0, items - 1);
    const int room = toolbarRow_->width() - taken;
    commandBar_->setMaximumWidth(
        std::max(0, commandBarWidth(measureCommandBar(*commandBar_), room)));
}

QWidget* ClipGridView::buildCategoryRow() {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(DS::Spacing::l, DS::Spacing::s, DS::Spacing::l, DS::Spacing::s);
    row->setSpacing(DS::Spacing::s);
    for (core::ClipCategory category : core::allClipCategories()) {
        auto* pill = new CategoryFilterPill(
            category, false, [this, category] { model_->toggleCategory(category); }, holder);
        pills_.append(pill);
        pill->installEventFilter(this);
        row->addWidget(pill);
    }
    row->addStretch(1);
    // Search, layout and order sit with the filters, which leaves the toolbar
    // room for the commands down to a 1024-wide window.
    search_ = new QLineEdit(holder);
    search_->setPlaceholderText(QStringLiteral("Search clips"));
    search_->setMinimumWidth(140);
    search_->setMaximumWidth(220);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The clear button shows only over text, and its icon is the first
        // image file the screen would read: it comes with the first text.
        if (!text.isEmpty() && !search_->isClearButtonEnabled())
            search_->setClearButtonEnabled(true);
        model_->setSearchText(text);
    });
    row->addWidget(search_);

    gridButton_ = segmentButton(QStringLiteral("Grid"), holder);
    listButton_ = segmentButton(QStringLiteral("List"), holder);
    connect(gridButton_, &QToolButton::clicked, this, [this] { model_->setGridView(true); });
    connect(listButton_, &QToolButton::clicked, this, [this] { model_->setGridView(false); });
    row->addWidget(gridButton_);
    row->addWidget(listButton_);

    sortButton_ = new QToolButton(holder);
    sortButton_->setPopupMode(QToolButton::InstantPopup);
    sortButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The label carries its own arrow; the style's menu mark would sit on it.
    sortButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(sortButton_);
    for (SortOrder order : allSortOrders()) {
        QAction* action = menu->addAction(rawValue(order));
        action->setCheckable(true);
        action->setData(int(order));
        connect(action, &QAction::triggered, this, [this, order] { model_->setSortOrder(order); });
    }
    sortButton_->setMenu(menu);
    row->addWidget(sortButton_);

    return holder;
}

QWidget* ClipGridView::buildBannerArea() {
    bannerArea_ = new QWidget(this);
    auto* column = new QVBoxLayout(bannerArea_);
    column->setContentsMargins(DS::Spacing::m, DS::Spacing::m, DS::Spacing::m, 0);

    // The Generate More progress card.
    progressCard_ = new BannerFrame(bannerArea_);
    auto* card = new QVBoxLayout(progressCard_);
    card->setContentsMargins(DS::Spacing::l, 10, DS::Spacing::l, 10);
    card->setSpacing(DS::Spacing::s);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    progressIndicator_ = new ui::TurningIndicator(ui::TurningIndicator::Size::small, progressCard_);
    progressIndicator_->setObjectName(QStringLiteral("clipGrid.progressIndicator"));
    progressIndicator_->setRunning(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Generating More"), progressCard_);
    QFont strong = DS::fontBody();
    strong.setWeight(QFont::DemiBold);
    title->setFont(strong);
    auto* subtitle = new QLabel(QStringLiteral("Usually under 2 minutes"), progressCard_);
    subtitle->setFont(DS::fontCaption());
    makeSecondary(subtitle);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    progressPercent_ = new QLabel(progressCard_);
    progressPercent_->setFont(DS::fontMono());
    makeSecondary(progressPercent_);
    head->addWidget(progressIndicator_);
    head->addLayout(texts);
    head->addStretch(1);
    head->addWidget(progressPercent_);
    progressBar_ = new QProgressBar(progressCard_);
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(6);
    progressStatus_ = new QLabel(progressCard_);
    progressStatus_->setFont(DS::fontCaption());
    makeSecondary(progressStatus_);
    card->addLayout(head);
    card->addWidget(progressBar_);
    card->addWidget(progressStatus_);
    progressCard_->hide();
    progressCard_->installEventFilter(this);
    column->addWidget(progressCard_);

    // One text banner.
    banner_ = new BannerFrame(bannerArea_);
    auto* row = new QHBoxLayout(banner_);
    row->setContentsMargins(DS::Spacing::l, 10, DS::Spacing::l, 10);
    row->setSpacing(10);
    bannerIcon_ = new QLabel(banner_);
    bannerText_ = new QLabel(banner_);
    bannerText_->setFont(strong);
    bannerText_->setWordWrap(true);
    bannerUndo_ = new QPushButton(QStringLiteral("Undo"), banner_);
    bannerUndo_->setObjectName(QStringLiteral("clipGrid.bannerUndo"));
    bannerUndo_->hide();
    connect(bannerUndo_, &QPushButton::clicked, this, [this] { undoTranscriptClip(); });
    auto* close = new QToolButton(banner_);
    bannerClose_ = close;
    close->setAutoRaise(true);
    ui::bindIcon(close,
                 [] { return ui::Icons::icon(QStringLiteral("xmark"), DS::textSecondary(), 12); });
    close->setToolTip(QStringLiteral("Dismiss"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (bannerDismiss_) bannerDismiss_();
    });
    row->addWidget(bannerIcon_);
    row->addWidget(bannerText_, 1);
    row->addWidget(bannerUndo_);
    row->addWidget(close);
    banner_->hide();
    banner_->installEventFilter(this);
    column->addWidget(banner_);
    bannerArea_->hide();
    return bannerArea_;
}

void ClipGridView::observeNotices() {
    auto& center = core::NotificationCenter::shared();
    center.observe(
        core::Notice::analysisCompleteInApp, this,
        [this](const QVariantMap& info, const QVariant&) { handleAnalysisComplete(info); });
    for (const QString& name :
         {core::Notice::projectPartialResultsReady, core::Notice::longFormProcessingFinished}) {
        center.observe(name, this, [this, name](const QVariantMap& info, const QVariant&) {
            handleLongFormNotice(name, info);
        });
    }
    center.observe(
        core::Notice::clipMetadataDidUpdate, this,
        [this](const QVariantMap& info, const QVariant&) { handleClipMetadataDidUpdate(info); });
}

}  // namespace vantorel::clips
