#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_parts.h"

#include "clips/card_format.h"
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
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::clips {

namespace DS = ui::DS;

using namespace gridparts;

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
    // Tab goes to the cards inside, which it scrolls into view.
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* pages = new QWidget(scroll_);
    auto* stack = new QVBoxLayout(pages);
    stack->setContentsMargins(DS::Spacing::l, DS::Spacing::l, DS::Spacing::l, DS::Spacing::l);
    gridPage_ = new QWidget(pages);
    flow_ = new ClipGridFlowLayout(gridPage_, DS::Spacing::l);
    flow_->setContentsMargins(0, 0, 0, 0);
    // No clips, or none passing the filters, leave the grid empty.
    stack->addWidget(gridPage_);
    stack->addStretch(1);
    scroll_->setWidget(pages);
    column->addWidget(scroll_, 1);

    model_ = new ClipGridViewModel(project_, std::move(services), this);
    connect(model_, &ClipGridViewModel::filteredClipsChanged, this, &ClipGridView::syncCards);
    connect(model_, &ClipGridViewModel::clipsChanged, this, &ClipGridView::syncHeatmap);
    connect(model_, &ClipGridViewModel::clipsChanged, this, &ClipGridView::syncClipCommands);
    connect(model_, &ClipGridViewModel::stateChanged, this, &ClipGridView::syncState);
    connect(model_, &ClipGridViewModel::projectTitleChanged, this, [this] {
        project_.title = model_->project().title;
        if (auto* title = findChild<QLabel*>(QStringLiteral("clipGrid.projectTitle"))) {
            title->setText(project_.title);
            title->setToolTip(project_.title);
        }
    });
    observeNotices();
    syncState();
    syncCards();
    syncHeatmap();
    orderTabs();
}

ClipGridView::~ClipGridView() = default;

// ---- Heat map ------------------------------------------------------------------------------

void ClipGridView::syncHeatmap() {
    heatmapBand_->setVisible(!model_->clips().empty());
    if (!heatmap_) buildHeatmap();
    heatmap_->setClips(model_->clips());
    heatmap_->setVideoDuration(std::max(project_.duration, 1.0));
}

void ClipGridView::buildHeatmap() {
    heatmap_ = new ViralityHeatmapView(
        model_->clips(), std::max(project_.duration, 1.0), {}, model_->cardVideo(),
        [this](double seconds) {
            if (!actions_.onHeatmapMoment) return playMomentAt(seconds);
            setInlinePlaying(std::nullopt);
            actions_.onHeatmapMoment(*this, seconds);
        },
        heatmapBand_);
    // The frames under the pointer are the video's too.
    heatmap_->setVideoCheck([this] { return model_->videoStillReadable(); });
    // The header says what a click does: here it opens the custom clip sheet.
    if (actions_.onHeatmapMoment)
        heatmap_->setClickHint(QStringLiteral("click to make a clip from a moment"));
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
            ClipCard* card = cards_.value(id);
            if (!card) return;
            // The editor (or a montage's player) plays the clip itself.
            setInlinePlaying(std::nullopt);
            actions_.onEditClip(*this, card->clip());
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
    auto* card = new ClipCard(clip, model_->cardVideo(), isMarkedNew(clip), clip.isCustom, actions,
                              gridPage_);
    // Asked again at each play: the video may be written over while the grid is open.
    card->setVideoCheck([this] { return model_->cardVideoRefusal(); });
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

void ClipGridView::syncCards() {
    const auto& shown = model_->filteredClips();
    shownGrid_ = model_->isGridView();
    if (playingClipID_ && std::none_of(shown.begin(), shown.end(), [this](const core::Clip& c) {
            return c.id == *playingClipID_;
        }))
        setInlinePlaying(std::nullopt);
    // The list is the same cards in one column.
    flow_->setMaxColumns(shownGrid_ ? 0 : 1);
    rebuildGrid();
    gridPage_->setVisible(!shown.empty());

    std::vector<core::Clip> missing;
    for (const core::Clip& clip : model_->clips())
        if (!thumbnails_.contains(clip.id)) missing.push_back(clip);
    // Without a card video only the thumbnails stored before are shown.
    if (!missing.empty())
        loader_->load(missing, model_->videoStillReadable() ? model_->cardVideo() : QString());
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
        card->setListRow(!shownGrid_);
        card->setInlinePlaying(playingClipID_ == clip.id);
        kept.insert(clip.id, card);
        flow_->addWidget(card);
        card->show();
    }
    for (ClipCard* gone : std::as_const(cards_)) gone->deleteLater();
    cards_ = kept;
    ClipCard* keyCard = keyCardId_ ? cards_.value(*keyCardId_) : nullptr;
    ClipCard* focusCard = focusAfterDelete_ ? cards_.value(*focusAfterDelete_) : nullptr;
    if (focusCard) keyCard = focusCard;
    const QList<ClipCard*> ordered = cards();
    setKeyCard(keyCard ? keyCard : ordered.value(0));
    flow_->invalidate();
    if (focusCard) {
        focusAfterDelete_.reset();
        focusCard->setFocus(Qt::OtherFocusReason);
    }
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

void ClipGridView::applyThumbnail(const QUuid& clipId, const QImage& image) {
    thumbnails_.insert(clipId, image);
    if (image.isNull()) return;
    if (ClipCard* card = cards_.value(clipId)) card->setThumbnail(image);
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

void ClipGridView::stopInlinePlayback() {
    if (playingClipID_) setInlinePlaying(std::nullopt);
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
    if (watched == toolbarRow_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitCommandBar();
    // The banner area goes once its last banner has finished leaving.
    if ((watched == banner_ || watched == progressCard_) && event->type() == QEvent::HideToParent &&
        banner_->isHidden() && progressCard_->isHidden())
        bannerArea_->hide();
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
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Delete Clip?"),
        QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(isolatedText(clip.title)),
        QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);  // the title is the user's or the model's text
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* destroy = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    // What cannot be undone is never the answer Return gives.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // A card deleted from the keyboard hands the focus on to the next card
    // (the previous one at the end), where the user goes on.
    std::optional<QUuid> focusNext;
    if (ClipCard* gone = cards_.value(clip.id); gone && gone->hasFocus()) {
        const QList<ClipCard*> ordered = cards();
        const qsizetype at = ordered.indexOf(gone);
        if (ClipCard* next = at + 1 < ordered.size() ? ordered[at + 1] : ordered.value(at - 1))
            focusNext = next->clip().id;
    }
    connect(box, &QMessageBox::buttonClicked, this,
            [this, destroy, clip, focusNext](QAbstractButton* button) {
                if (button != destroy) return;
                focusAfterDelete_ = focusNext;
                model_->deleteClip(clip);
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
    overlay_->hide();
    ui::setVisibleAnimated(overlay_, true, ui::Transition::fade());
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
    projects::ProcessingView* leaving = overlay_;
    overlay_ = nullptr;
    // The run goes after the screen that shows it, once that has faded out.
    if (reAnalysisRun_)
        connect(leaving, &QObject::destroyed, reAnalysisRun_.release(), &QObject::deleteLater);
    deleteWhenHidden(leaving);
    ui::setVisibleAnimated(leaving, false, ui::Transition::fade());
}

bool ClipGridView::event(QEvent* event) {
    // A sheet or dialog opened over the window blocks it: a card playing
    // under it would play unseen and compete with the sheet's work.
    if (event->type() == QEvent::WindowBlocked && playingClipID_) setInlinePlaying(std::nullopt);
    return QWidget::event(event);
}

void ClipGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (auto* screen : findChildren<projects::ProcessingView*>(Qt::FindDirectChildrenOnly))
        screen->setGeometry(rect());
    if (whyCard_) placeOver(whyCard_, this);
}

}  // namespace vantorel::clips
