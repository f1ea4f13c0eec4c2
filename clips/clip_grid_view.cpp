#include "clips/clip_grid_view.h"

#include "clips/category_filter_pill.h"
#include "clips/clip_card.h"
#include "clips/clip_grid_flow_layout.h"
#include "clips/clip_thumbnail_loader.h"
#include "clips/virality_heatmap_view.h"
#include "clips/why_this_clip_card.h"
#include "core/notification_center.h"
#include "language/clip_metadata_generator.h"
#include "projects/processing_view.h"
#include "ui/appearance.h"
#include "ui/category_pill.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::clips {

namespace DS = ui::DS;

namespace {

// Secondary text that follows the appearance.
void makeSecondary(QWidget* widget) {
    ui::bindForeground(widget, DS::textSecondary);
}

// An "i" in a filled circle; the info and progress banners' symbol.
QPixmap infoGlyph(const QColor& color, int size) {
    const qreal dpr = 2.0;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    p.setBrush(Qt::white);
    const qreal w = size * 0.14;
    p.drawEllipse(QPointF(size / 2.0, size * 0.28), w * 0.75, w * 0.75);
    p.drawRoundedRect(QRectF(size / 2.0 - w / 2, size * 0.42, w, size * 0.36), w / 2, w / 2);
    return pixmap;
}

// The project title in the toolbar: as wide as the room left by the buttons,
// ending in "…" when the whole title does not fit; the tooltip holds it all.
class ElidedTitle : public QLabel {
public:
    ElidedTitle(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setToolTip(text);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

// Where the "Why this clip?" card sits over the grid: centred, a third down.
void placeOver(QWidget* card, const QWidget* host) {
    card->move((host->width() - card->width()) / 2,
               std::max(0, (host->height() - card->height()) / 3));
}

// A framed card as the banners and the progress card draw it.
class BannerFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(DS::separator(), 1.0));
        p.setBrush(DS::controlBackground());
        p.drawRoundedRect(r, DS::Radius::control, DS::Radius::control);
    }
};

// A compact row of the list layout: thumbnail, title and hook, category,
// score and length, favourite and delete.
class ClipListRow : public BannerFrame {
public:
    QLabel* thumb = nullptr;
};

QString durationText(const core::Clip& clip) {
    const int seconds = int(std::max(0.0, clip.endTime - clip.startTime));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QToolButton* segmentButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

ClipGridView::ClipGridView(const core::Project& project, ClipGridActions actions,
                           ClipGridServices services, QWidget* parent)
    : QWidget(parent), project_(project), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("vantorel.clipGrid"));
    // Colours bound to the tokens, so an appearance change restyles the open grid.
    ui::bindBackground(this, DS::windowBackground);

    loader_ = new ClipThumbnailLoader(this);
    connect(loader_, &ClipThumbnailLoader::thumbnailReady, this, &ClipGridView::applyThumbnail);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    column->addWidget(buildCategoryRow());
    heatmapBand_ = new QWidget(this);
    ui::bindBackground(heatmapBand_, DS::controlBackground);
    auto* bandLayout = new QVBoxLayout(heatmapBand_);
    bandLayout->setContentsMargins(DS::Spacing::l, 6, DS::Spacing::l, 6);
    column->addWidget(heatmapBand_);
    column->addWidget(buildBannerArea());

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* pages = new QWidget(scroll_);
    auto* stack = new QVBoxLayout(pages);
    stack->setContentsMargins(DS::Spacing::l, DS::Spacing::l, DS::Spacing::l, DS::Spacing::l);
    gridPage_ = new QWidget(pages);
    flow_ = new ClipGridFlowLayout(gridPage_, DS::Spacing::l);
    flow_->setContentsMargins(0, 0, 0, 0);
    listPage_ = new QWidget(pages);
    listLayout_ = new QVBoxLayout(listPage_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(DS::Spacing::s);
    emptyState_ = new QLabel(pages);
    emptyState_->setAlignment(Qt::AlignCenter);
    emptyState_->setFont(DS::fontBody());
    makeSecondary(emptyState_);
    emptyState_->setWordWrap(true);
    emptyState_->setMinimumHeight(160);
    stack->addWidget(emptyState_);
    stack->addWidget(gridPage_);
    stack->addWidget(listPage_);
    stack->addStretch(1);
    scroll_->setWidget(pages);
    column->addWidget(scroll_, 1);

    model_ = new ClipGridViewModel(project_, std::move(services), this);
    connect(model_, &ClipGridViewModel::filteredClipsChanged, this, &ClipGridView::syncCards);
    connect(model_, &ClipGridViewModel::clipsChanged, this, &ClipGridView::syncHeatmap);
    connect(model_, &ClipGridViewModel::clipsChanged, this, [this] {
        for (QAction* action : clipCommands_) action->setEnabled(!model_->clips().empty());
    });
    connect(model_, &ClipGridViewModel::stateChanged, this, &ClipGridView::syncState);
    observeNotices();
    syncState();
    syncCards();
    syncHeatmap();
    orderTabs();
}

ClipGridView::~ClipGridView() = default;

QWidget* ClipGridView::buildToolbar() {
    auto* bar = new QWidget(this);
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
        exportAll_->setToolTip(QStringLiteral("Export every clip of this project"));
        ui::bindIcon(exportAll_, [] {
            return ui::Icons::icon(QStringLiteral("arrow.up.square"), DS::textPrimary());
        });
        connect(exportAll_, &QPushButton::clicked, this, [this] {
            if (model_->clips().empty()) return;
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
    ui::bindIcon(generateMore_,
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
            const int extra =
                button->sizeHint().width() - metrics.horizontalAdvance(button->text());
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
    reAnalyze_->setToolTip(QStringLiteral("Re-analyze the video and generate new clips"));
    connect(reAnalyze_, &QPushButton::clicked, this, &ClipGridView::requestReAnalysis);
    row->addWidget(reAnalyze_);

    // The buttons keep their size; in a narrow window the title gives way
    // first and then the commands fold under the tool bar's overflow button.
    for (QPushButton* button : bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        button->setSizePolicy(QSizePolicy::Fixed, button->sizePolicy().verticalPolicy());
    return bar;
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
    auto* icon = new QLabel(progressCard_);
    icon->setPixmap(ui::Icons::pixmap(QStringLiteral("sparkles"), DS::accent(), 18));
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
    head->addWidget(icon);
    head->addLayout(texts);
    head->addStretch(1);
    head->addWidget(progressPercent_);
    auto* stop = new QPushButton(QStringLiteral("Stop"), progressCard_);
    stop->setToolTip(QStringLiteral("Stop looking for more clips; nothing is added"));
    connect(stop, &QPushButton::clicked, this, [this] { model_->cancelGenerateMore(); });
    head->addWidget(stop);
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
    column->addWidget(banner_);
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

// ---- Notices ------------------------------------------------------------------------------

namespace {

std::optional<int> intValue(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && value.typeId() != QMetaType::QString ? std::optional<int>(number) : std::nullopt;
}

std::optional<QUuid> uuidValue(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    if (!value.isValid()) return std::nullopt;
    const QUuid id =
        value.typeId() == QMetaType::QUuid ? value.toUuid() : QUuid::fromString(value.toString());
    return id;
}

}  // namespace

void ClipGridView::handleAnalysisComplete(const QVariantMap& info) {
    const int found = intValue(info, QStringLiteral("clipCount")).value_or(0);
    const int target = intValue(info, QStringLiteral("messagingTarget"))
                           .value_or(intValue(info, QStringLiteral("requestedCount")).value_or(0));
    longFormBanner_.reset();
    analysisBanner_.reset();
    if (target >= 1 && found < target)
        analysisBanner_ = language::ClipMetadataGenerator::clipCountMessage(found, target);
    if (analysisBanner_) {
        QTimer::singleShot(kAnalysisBannerMs, this, [this] {
            analysisBanner_.reset();
            syncBanner();
        });
    }
    syncBanner();
}

void ClipGridView::handleLongFormNotice(const QString& name, const QVariantMap& info) {
    const auto id = uuidValue(info, QStringLiteral("projectId"));
    if (id && *id != project_.id) return;
    if (name == core::Notice::projectPartialResultsReady) {
        longFormBanner_ =
            QStringLiteral("Analyzing remaining segments… new clips appear as they finish.");
    } else {
        longFormBanner_.reset();
    }
    syncBanner();
    model_->loadClips();
}

void ClipGridView::handleClipMetadataDidUpdate(const QVariantMap& info) {
    const auto id = uuidValue(info, QStringLiteral("projectId"));
    if (!id || *id != project_.id) return;
    model_->handleClipMetadataUpdate(info);
}

// ---- State ---------------------------------------------------------------------------------

QAction* ClipGridView::commandAction(const QString& objectName) const {
    return commandBar_ ? commandBar_->findChild<QAction*>(objectName) : nullptr;
}

void ClipGridView::syncState() {
    for (QAction* action : clipCommands_) action->setEnabled(!model_->clips().empty());
    // One custom clip at a time: the creator's command waits for the one being made.
    if (QAction* custom = commandAction(QStringLiteral("clipGrid.customClip")))
        custom->setEnabled(!model_->isCreatingCustomClip());
    const bool busy = model_->isGeneratingMore() || model_->isReAnalyzing();
    generateMore_->setEnabled(!busy);
    reAnalyze_->setEnabled(!busy);
    generateMore_->setText(model_->isGeneratingMore() ? QStringLiteral("Generating More…")
                                                      : QStringLiteral("Generate More"));
    reAnalyze_->setText(model_->isReAnalyzing() ? QStringLiteral("Re-Analyzing…")
                                                : QStringLiteral("Re-Analyze"));
    gridButton_->setChecked(model_->isGridView());
    listButton_->setChecked(!model_->isGridView());
    const QString gridTip =
        model_->isGridView() ? QStringLiteral("Grid view") : QStringLiteral("List view");
    gridButton_->setToolTip(gridTip);
    listButton_->setToolTip(gridTip);
    sortButton_->setText(rawValue(model_->sortOrder()));
    for (QAction* action : sortButton_->menu()->actions())
        action->setChecked(action->data().toInt() == int(model_->sortOrder()));
    for (CategoryFilterPill* pill : pills_)
        pill->setSelected(model_->selectedCategories().contains(pill->category()));
    if (search_->text() != model_->searchText()) search_->setText(model_->searchText());

    // A new Generate More outcome stays for five seconds unless replaced.
    if (model_->generateMoreBanner() != lastGenerateMoreBanner_) {
        lastGenerateMoreBanner_ = model_->generateMoreBanner();
        if (const auto text = lastGenerateMoreBanner_) {
            QPointer<ClipGridViewModel> model(model_);
            QTimer::singleShot(kGenerateMoreBannerMs, this, [model, text] {
                if (model && model->generateMoreBanner() == text) model->clearGenerateMoreBanner();
            });
        }
    }
    if (shownGrid_ != model_->isGridView()) syncCards();
    syncBanner();
}

void ClipGridView::syncBanner() {
    progressCard_->setVisible(model_->isGeneratingMore());
    if (model_->isGeneratingMore()) {
        const double progress = std::clamp(model_->generateMoreProgress(), 0.0, 1.0);
        progressPercent_->setText(QString::number(std::lround(progress * 100.0)) +
                                  QLatin1Char('%'));
        progressBar_->setValue(int(std::lround(progress * 1000.0)));
        progressStatus_->setText(model_->generateMoreStatus().isEmpty()
                                     ? QStringLiteral("Working…")
                                     : model_->generateMoreStatus());
        banner_->hide();
        bannerArea_->setVisible(true);
        return;
    }
    QString text;
    bool positive = false;
    QColor tint = DS::textSecondary();
    if (noticeBanner_) {
        text = *noticeBanner_;
        positive = true;
        bannerDismiss_ = [this] {
            noticeBanner_.reset();
            transcriptUndoClipId_.reset();
            syncBanner();
        };
    } else if (analysisBanner_) {
        text = *analysisBanner_;
        bannerDismiss_ = [this] {
            analysisBanner_.reset();
            syncBanner();
        };
    } else if (longFormBanner_) {
        text = *longFormBanner_;
        tint = DS::accent();
        bannerDismiss_ = [this] {
            longFormBanner_.reset();
            syncBanner();
        };
    } else if (const auto& outcome = model_->generateMoreBanner()) {
        text = *outcome;
        positive = text.startsWith(QLatin1String("Added"));
        bannerDismiss_ = [this] { model_->clearGenerateMoreBanner(); };
    } else {
        bannerDismiss_ = {};
    }
    bannerUndo_->setVisible(noticeBanner_.has_value() && transcriptUndoClipId_.has_value());
    banner_->setVisible(!text.isEmpty());
    bannerArea_->setVisible(!text.isEmpty());
    if (text.isEmpty()) return;
    bannerText_->setText(text);
    bannerIcon_->setPixmap(
        positive ? ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), DS::success(), 18)
                 : infoGlyph(tint, 18));
}

void ClipGridView::showNoticeBanner(const QString& text, int ms) {
    noticeBanner_ = text;
    QTimer::singleShot(ms, this, [this, text] {
        if (noticeBanner_ != text) return;
        noticeBanner_.reset();
        syncBanner();
    });
    syncBanner();
}

void ClipGridView::announceTranscriptClip(const QUuid& clipId) {
    model_->reloadClips();
    transcriptUndoClipId_ = clipId;
    // A beat after the sheet has gone, so the banner is seen arriving.
    QTimer::singleShot(kTranscriptBannerDelayMs, this, [this] {
        const QString text = QStringLiteral("Clip created successfully");
        noticeBanner_ = text;
        syncBanner();
        QTimer::singleShot(kTranscriptBannerMs, this, [this, text] {
            if (noticeBanner_ != text) return;
            noticeBanner_.reset();
            transcriptUndoClipId_.reset();
            syncBanner();
        });
    });
}

void ClipGridView::undoTranscriptClip() {
    if (transcriptUndoClipId_) {
        for (const core::Clip& clip : model_->clips())
            if (clip.id == *transcriptUndoClipId_) {
                const core::Clip victim = clip;
                model_->deleteClip(victim);
                break;
            }
    }
    noticeBanner_.reset();
    transcriptUndoClipId_.reset();
    syncBanner();
}

QString ClipGridView::visibleBannerText() const {
    if (progressCard_->isVisibleTo(this)) return progressStatus_->text();
    return banner_->isVisibleTo(this) ? bannerText_->text() : QString();
}

bool ClipGridView::isShowingHeatmap() const {
    return heatmapBand_->isVisibleTo(this);
}

bool ClipGridView::isShowingEmptyState() const {
    return emptyState_->isVisibleTo(this);
}

// ---- Heat map ------------------------------------------------------------------------------

void ClipGridView::syncHeatmap() {
    heatmapBand_->setVisible(!model_->clips().empty());
    if (!heatmap_) buildHeatmap();
    heatmap_->setClips(model_->clips());
    heatmap_->setVideoDuration(std::max(project_.duration, 1.0));
}

void ClipGridView::buildHeatmap() {
    heatmap_ = new ViralityHeatmapView(
        model_->clips(), std::max(project_.duration, 1.0), {}, project_.sourceVideoURL,
        [this](double seconds) {
            if (!actions_.onHeatmapMoment) return playMomentAt(seconds);
            setInlinePlaying(std::nullopt);
            actions_.onHeatmapMoment(*this, seconds);
        },
        heatmapBand_);
    heatmapBand_->layout()->addWidget(heatmap_);
}

// ---- Cards ---------------------------------------------------------------------------------

bool ClipGridView::isMarkedNew(const core::Clip& clip) const {
    const auto& since = model_->reAnalyzeStartedAt();
    return since && clip.createdAt >= *since;
}

ClipCard* ClipGridView::makeCard(const core::Clip& clip) {
    ClipCardActions actions;
    const QUuid id = clip.id;
    actions.onBeginInlinePlayback = [this, id] { beginInlinePlayback(id); };
    actions.onToggleStar = [this, id] {
        if (ClipCard* card = cards_.value(id)) model_->toggleFavorite(card->clip());
    };
    actions.onDelete = [this, id] {
        if (ClipCard* card = cards_.value(id)) requestDelete(card->clip());
    };
    actions.onWhyThisClip = [this, id] {
        if (ClipCard* card = cards_.value(id)) showWhyThisClip(card->clip());
    };
    if (actions_.onEditClip)
        actions.onEdit = [this, id] {
            if (ClipCard* card = cards_.value(id)) actions_.onEditClip(*this, card->clip());
        };
    if (actions_.onExportClip)
        actions.onExport = [this, id] {
            ClipCard* card = cards_.value(id);
            if (!card) return;
            // The export sheet covers the grid and its render wants the
            // machine: the card stops playing first.
            setInlinePlaying(std::nullopt);
            actions_.onExportClip(*this, card->clip());
        };
    auto* card = new ClipCard(clip, project_.sourceVideoURL, isMarkedNew(clip), clip.isCustom,
                              actions, gridPage_);
    if (thumbnails_.contains(id)) card->setThumbnail(thumbnails_.value(id));
    card->installEventFilter(this);
    return card;
}

QList<ClipCard*> ClipGridView::cards() const {
    QList<ClipCard*> ordered;
    for (int i = 0; i < flow_->count(); ++i)
        if (auto* card = qobject_cast<ClipCard*>(flow_->itemAt(i)->widget())) ordered << card;
    return ordered;
}

int ClipGridView::listRowCount() const {
    return listLayout_->count();
}

void ClipGridView::syncCards() {
    const auto& shown = model_->filteredClips();
    shownGrid_ = model_->isGridView();
    if (model_->clips().empty()) {
        emptyState_->setText(QStringLiteral(
            "No clips yet.\nGenerate More or Re-Analyze to find clips in this video."));
    } else {
        emptyState_->setText(QStringLiteral("No clips match your search or categories."));
    }
    emptyState_->setVisible(shown.empty());
    if (playingClipID_ && std::none_of(shown.begin(), shown.end(), [this](const core::Clip& c) {
            return c.id == *playingClipID_;
        }))
        setInlinePlaying(std::nullopt);
    rebuildGrid();
    rebuildList();
    gridPage_->setVisible(shownGrid_ && !shown.empty());
    listPage_->setVisible(!shownGrid_ && !shown.empty());

    std::vector<core::Clip> missing;
    for (const core::Clip& clip : model_->clips())
        if (!thumbnails_.contains(clip.id)) missing.push_back(clip);
    if (!missing.empty()) loader_->load(missing, project_.playbackSourcePath());
}

void ClipGridView::rebuildGrid() {
    const auto& shown = model_->filteredClips();
    while (QLayoutItem* item = flow_->takeAt(0)) delete item;
    QHash<QUuid, ClipCard*> kept;
    for (const core::Clip& clip : shown) {
        ClipCard* card = cards_.take(clip.id);
        if (card) {
            if (card->clip() != clip) card->setClip(clip);
        } else {
            card = makeCard(clip);
        }
        card->setInlinePlaying(playingClipID_ == clip.id);
        kept.insert(clip.id, card);
        flow_->addWidget(card);
        card->show();
    }
    for (ClipCard* gone : std::as_const(cards_)) gone->deleteLater();
    cards_ = kept;
    ClipCard* keyCard = keyCardId_ ? cards_.value(*keyCardId_) : nullptr;
    const QList<ClipCard*> ordered = cards();
    setKeyCard(keyCard ? keyCard : ordered.value(0));
    flow_->invalidate();
}

void ClipGridView::setKeyCard(ClipCard* card) {
    // The grid is one Tab stop, on the card the keyboard last reached; the
    // arrows move between the cards. Two hundred stops would make the rest
    // of the screen unreachable by Tab.
    keyCardId_ = card ? std::optional<QUuid>(card->clip().id) : std::nullopt;
    for (ClipCard* other : std::as_const(cards_))
        other->setFocusPolicy(other == card ? Qt::StrongFocus : Qt::ClickFocus);
    if (card) setTabOrder(search_, card);
}

void ClipGridView::orderTabs() {
    // The search field and then the grid come first, a few Tabs from the
    // top; the toolbar and the filters follow in the order they are made.
    QList<QWidget*> before;
    for (QWidget* w = nextInFocusChain(); w && w != this && w != search_; w = w->nextInFocusChain())
        if (isAncestorOf(w) && !qobject_cast<ClipCard*>(w)) before << w;
    QWidget* last = search_;
    if (ClipCard* card = keyCardId_ ? cards_.value(*keyCardId_) : nullptr) {
        setTabOrder(search_, card);
        last = card;
    }
    for (QWidget* w : std::as_const(before)) {
        if (w->focusPolicy() == Qt::NoFocus) continue;
        setTabOrder(last, w);
        last = w;
    }
}

void ClipGridView::rebuildList() {
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (shownGrid_) return;
    for (const core::Clip& clip : model_->filteredClips())
        listLayout_->addWidget(makeListRow(clip));
}

QWidget* ClipGridView::makeListRow(const core::Clip& clip) {
    auto* row = new ClipListRow;
    row->setObjectName(clip.id.toString(QUuid::WithoutBraces));
    row->setFixedHeight(76);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(DS::Spacing::s, DS::Spacing::s, DS::Spacing::m, DS::Spacing::s);
    layout->setSpacing(DS::Spacing::m);

    row->thumb = new QLabel(row);
    row->thumb->setFixedSize(34, 60);
    row->thumb->setAlignment(Qt::AlignCenter);
    row->thumb->setStyleSheet(QStringLiteral("background: #1c1c1e; border-radius: 4px;"));
    if (thumbnails_.contains(clip.id) && !thumbnails_.value(clip.id).isNull())
        row->thumb->setPixmap(QPixmap::fromImage(thumbnails_.value(clip.id).scaled(
            row->thumb->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    layout->addWidget(row->thumb);

    auto* score = new QLabel(QString::number(clip.viralityScore), row);
    QFont scoreFont = DS::fontTitle();
    score->setFont(scoreFont);
    score->setFixedWidth(40);
    score->setAlignment(Qt::AlignCenter);
    layout->addWidget(score);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(clip.title, row);
    title->setTextFormat(Qt::PlainText);
    QFont strong = DS::fontBody();
    strong.setWeight(QFont::DemiBold);
    title->setFont(strong);
    auto* hook = new QLabel(clip.hookText, row);
    hook->setTextFormat(Qt::PlainText);
    hook->setFont(DS::fontCaption());
    makeSecondary(hook);
    texts->addWidget(title);
    texts->addWidget(hook);
    layout->addLayout(texts, 1);

    layout->addWidget(new ui::CategoryPill(core::rawValue(clip.category), row));
    auto* length = new QLabel(durationText(clip), row);
    length->setFont(DS::fontMono());
    makeSecondary(length);
    layout->addWidget(length);

    const QUuid id = clip.id;
    auto* star = new QToolButton(row);
    star->setAutoRaise(true);
    star->setText(clip.isFavorite ? QStringLiteral("★") : QStringLiteral("☆"));
    star->setToolTip(clip.isFavorite ? QStringLiteral("Remove from favorites")
                                     : QStringLiteral("Add to favorites"));
    connect(star, &QToolButton::clicked, this, [this, id] {
        for (const core::Clip& c : model_->clips())
            if (c.id == id) return model_->toggleFavorite(c);
    });
    auto* remove = new QToolButton(row);
    remove->setAutoRaise(true);
    remove->setIcon(ui::Icons::icon(QStringLiteral("xmark"), DS::danger(), 12));
    remove->setToolTip(QStringLiteral("Delete clip"));
    connect(remove, &QToolButton::clicked, this, [this, id] {
        for (const core::Clip& c : model_->clips())
            if (c.id == id) return requestDelete(c);
    });
    layout->addWidget(star);
    layout->addWidget(remove);
    return row;
}

void ClipGridView::applyThumbnail(const QUuid& clipId, const QImage& image) {
    thumbnails_.insert(clipId, image);
    if (image.isNull()) return;
    if (ClipCard* card = cards_.value(clipId)) card->setThumbnail(image);
    for (int i = 0; i < listLayout_->count(); ++i) {
        auto* row = static_cast<ClipListRow*>(listLayout_->itemAt(i)->widget());
        if (row && row->objectName() == clipId.toString(QUuid::WithoutBraces))
            row->thumb->setPixmap(QPixmap::fromImage(image.scaled(
                row->thumb->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    }
}

// ---- Card actions ---------------------------------------------------------------------------

void ClipGridView::setInlinePlaying(std::optional<QUuid> clipId) {
    playingClipID_ = clipId;
    for (auto it = cards_.begin(); it != cards_.end(); ++it)
        it.value()->setInlinePlaying(clipId && it.key() == *clipId);
}

void ClipGridView::playMomentAt(double seconds) {
    const core::Clip* pick = nullptr;
    double pickDistance = 0;
    for (const core::Clip& clip : model_->filteredClips()) {
        const double distance = std::max({0.0, clip.startTime - seconds, seconds - clip.endTime});
        if (!pick || distance < pickDistance ||
            (distance == pickDistance && clip.viralityScore > pick->viralityScore)) {
            pick = &clip;
            pickDistance = distance;
        }
    }
    if (!pick) return;
    // Only the grid's cards own an inline player.
    if (!model_->isGridView()) model_->setGridView(true);
    ClipCard* card = cards_.value(pick->id);
    if (!card) return;
    const QUuid id = pick->id;
    // A rendered montage plays its own file, whose times are not the source's.
    const bool ownFile = pick->isMontage && pick->renderedFileURL;
    const auto target =
        static_cast<qint64>(std::clamp(seconds, pick->startTime, pick->endTime) * 1000);
    setInlinePlaying(id);
    scroll_->ensureWidgetVisible(card);
    QMediaPlayer* player = card->mediaPlayer();
    if (!player || ownFile) return;
    if (player->mediaStatus() == QMediaPlayer::BufferedMedia) {
        player->setPosition(target);
        return;
    }
    // Still loading: the card starts at the clip's beginning once loaded. Some
    // backends drop a seek made before playback runs, so move on to the moment
    // once the media is loaded and again once it plays.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(player, &QMediaPlayer::mediaStatusChanged, this,
                    [player, target, once](QMediaPlayer::MediaStatus now) {
                        if (now != QMediaPlayer::LoadedMedia && now != QMediaPlayer::BufferedMedia)
                            return;
                        player->setPosition(target);
                        if (now == QMediaPlayer::BufferedMedia) QObject::disconnect(*once);
                    });
}

void ClipGridView::beginInlinePlayback(const QUuid& clipId) {
    setInlinePlaying(clipId);
}

void ClipGridView::keyPressEvent(QKeyEvent* event) {
    // Esc closes the topmost popup first, then clears the search; the
    // search field and the cards leave Esc to reach this screen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (whyCard_) {
            whyCard_->deleteLater();
            whyCard_ = nullptr;
            return;
        }
        if (!search_->text().isEmpty()) {
            search_->clear();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

namespace {

// The widget an arrow key moves to from `from`, among widgets laid out in
// reading order: left and right step along the order, up and down pick the
// nearest one in the row above or below.
QWidget* arrowNeighbour(const QList<QWidget*>& widgets, QWidget* from, int key) {
    const qsizetype at = widgets.indexOf(from);
    if (at < 0) return nullptr;
    if (key == Qt::Key_Left) return at > 0 ? widgets[at - 1] : nullptr;
    if (key == Qt::Key_Right) return at + 1 < widgets.size() ? widgets[at + 1] : nullptr;
    const QRect here = from->geometry();
    QWidget* best = nullptr;
    int bestRowGap = 0;
    int bestColumnGap = 0;
    for (QWidget* other : widgets) {
        const QRect there = other->geometry();
        const int rowGap =
            key == Qt::Key_Up ? here.top() - there.bottom() : there.top() - here.bottom();
        if (rowGap <= 0) continue;  // same row, or the wrong way
        const int columnGap = std::abs(there.center().x() - here.center().x());
        if (!best || rowGap < bestRowGap || (rowGap == bestRowGap && columnGap < bestColumnGap)) {
            best = other;
            bestRowGap = rowGap;
            bestColumnGap = columnGap;
        }
    }
    return best;
}

bool isArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

bool ClipGridView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* card = qobject_cast<ClipCard*>(watched)) {
            if (keyCardId_ != card->clip().id) setKeyCard(card);
            if (scroll_) scroll_->ensureWidgetVisible(card);
        }
    }
    // Arrows move between the cards and between the category chips; the
    // scroll area would otherwise take them to scroll.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (qobject_cast<ClipCard*>(watched) && key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            const QList<ClipCard*> ordered = cards();
            if (ClipCard* end = key->key() == Qt::Key_Home ? ordered.value(0)
                                                           : ordered.value(ordered.size() - 1))
                end->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (widget && isArrow(key->key()) && key->modifiers() == Qt::NoModifier) {
            QList<QWidget*> peers;
            if (qobject_cast<ClipCard*>(watched)) {
                for (ClipCard* card : cards()) peers << card;
            } else if (qobject_cast<CategoryFilterPill*>(watched)) {
                if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) return false;
                for (CategoryFilterPill* pill : pills_) peers << pill;
            }
            if (!peers.isEmpty()) {
                if (QWidget* next = arrowNeighbour(peers, widget, key->key())) {
                    next->setFocus(Qt::OtherFocusReason);
                    if (scroll_) scroll_->ensureWidgetVisible(next);
                }
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClipGridView::showWhyThisClip(const core::Clip& clip) {
    if (whyCard_) whyCard_->deleteLater();
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto* card = new WhyThisClipCard(
        clip,
        [holder] {
            if (*holder) (*holder)->deleteLater();
        },
        this);
    *holder = card;
    whyCard_ = card;
    card->adjustSize();
    placeOver(card, this);
    card->show();
    card->raise();
    // Focus inside the card lets Esc close it wherever focus was before.
    card->setFocus(Qt::PopupFocusReason);
}

void ClipGridView::requestDelete(const core::Clip& clip) {
    if (playingClipID_ == clip.id) setInlinePlaying(std::nullopt);
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete Clip?"),
                        QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(clip.title),
                        QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* destroy = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    connect(box, &QMessageBox::buttonClicked, this, [this, destroy, clip](QAbstractButton* button) {
        if (button == destroy) model_->deleteClip(clip);
    });
    confirmation_ = box;
    box->open();
}

void ClipGridView::requestReAnalysis() {
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Re-analyze video?"),
        QStringLiteral(
            "Re-analyzing will generate new clips and keep your existing ones. Continue?"),
        QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* go = box->addButton(QStringLiteral("Re-Analyze"), QMessageBox::AcceptRole);
    connect(box, &QMessageBox::buttonClicked, this, [this, go](QAbstractButton* button) {
        if (button == go) startReAnalysis();
    });
    confirmation_ = box;
    box->open();
}

void ClipGridView::startReAnalysis() {
    if (overlay_ || !model_->beginReAnalysis()) return;
    setInlinePlaying(std::nullopt);
    // The run belongs to this screen; the processing screen shows it and
    // starts it when it appears.
    reAnalysisRun_ = model_->makeReAnalysisRun();
    overlay_ = new projects::ProcessingView(
        reAnalysisRun_.get(), model_->reAnalysisOptions(), [this] { finishReAnalysis(); }, {},
        this);
    // A failed run has shown its error already; a stopped one needs none.
    overlay_->onEnded = [this] {
        endReAnalysisOverlay();
        model_->finishReAnalysis();
    };
    overlay_->setGeometry(rect());
    overlay_->show();
    overlay_->raise();
}

void ClipGridView::finishReAnalysis() {
    endReAnalysisOverlay();
    model_->finishReAnalysis();
    core::NotificationCenter::shared().post(core::Notice::projectProcessingCompleted, {},
                                            QVariant::fromValue(project_));
}

void ClipGridView::endReAnalysisOverlay() {
    if (!overlay_) return;
    overlay_->hide();
    overlay_->deleteLater();
    overlay_ = nullptr;
    // Deleted after the screen that shows it.
    if (reAnalysisRun_) reAnalysisRun_.release()->deleteLater();
}

bool ClipGridView::event(QEvent* event) {
    // A sheet or dialog opened over the window blocks it: a card playing
    // under it would play unseen and compete with the sheet's work.
    if (event->type() == QEvent::WindowBlocked && playingClipID_) setInlinePlaying(std::nullopt);
    return QWidget::event(event);
}

void ClipGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (overlay_) overlay_->setGeometry(rect());
    if (whyCard_) placeOver(whyCard_, this);
}

}  // namespace vantorel::clips
