/*
 * Shows the saved projects as a list and turns clicks, keys, renames and drops into calls on
 * ProjectListViewModel or on the callbacks the owner sets. rebuild() copies each project into an
 * item's text and data roles, and the row delegate paints from those roles alone. Renames, drops
 * and selection changes travel the other way, into the view model, whose changed signal runs
 * rebuild() again. The rebuilding_ flag breaks that circle: while it is set, the list's own change
 * signals are ignored. The open, delete and retry actions read the view model's selection, so
 * syncSelection() must have run before them.
 */
#include "projects/projects_hub_view.h"

#include "core/clock_text.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantorel::projects {

namespace DS = ui::DS;

namespace {

// The id is the link from an item back to its project: the rename, drop and selection handlers
// read it, because row numbers change when the list is reordered.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kDetailRole = Qt::UserRole + 2;
constexpr int kThumbRole = Qt::UserRole + 3;
constexpr int kStatusRole = Qt::UserRole + 4;     // the analysis line; empty when finished
constexpr int kAttentionRole = Qt::UserRole + 5;  // true: failed or unfinished
// Less the 3 px inset above and below, 62 px of background remain, which leaves 4 px over and
// under the 54 px thumbnail.
constexpr int kRowHeight = 68;
constexpr QSize kThumbSize(96, 54);

// Parts without a value are left out before joining, so no separator stands beside an empty place:
// no clips and no valid date give just the duration and the file name.
QString detailText(const core::Project& project, int clipCount) {
    QStringList parts;
    parts << core::clockText(project.duration, core::ClockForm::hours);
    if (clipCount > 0)
        parts << (clipCount == 1 ? QObject::tr("1 clip") : QObject::tr("%1 clips").arg(clipCount));
    // Converted to local time before the date is taken: 23:30 UTC is already the next day for a
    // user two hours ahead.
    if (project.createdAt.isValid())
        parts << QLocale().toString(project.createdAt.toLocalTime().date(), QLocale::ShortFormat);
    parts << QFileInfo(project.sourceVideoURL).fileName();
    return parts.join(QStringLiteral("  ·  "));
}

// A project row: thumbnail, title and details, on a rounded selection.
class ProjectRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The height is the same for each row, which setUniformItemSizes(true) relies on: the view
        // may measure one row and use its size for the rest.
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view paints its rows with one painter, so the pen, brush, font and render hint set
        // here must not leak into the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The inset leaves a 6 px gap between neighbouring backgrounds and room for the focus
        // ring: a 2.5 px pen reaches 1.25 px outside the path.
        const QRectF row = QRectF(option.rect).adjusted(4, 3, -4, -3);
        QPainterPath background;
        background.addRoundedRect(row, DS::Radius::control, DS::Radius::control);
        if (option.state & QStyle::State_Selected) {
            QColor fill = DS::accent();
            fill.setAlphaF(0.16);
            p->fillPath(background, fill);
            p->setPen(QPen(DS::accent(), 1));
            p->drawPath(background);
        } else if (option.state & QStyle::State_MouseOver) {
            p->fillPath(background, DS::controlHover());
        }
        // The keyboard's row: a ring of its own, so the row reached shows
        // also where it is not selected (Ctrl with an arrow moves the
        // keyboard without selecting).
        if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
            // Drawn along the same path after the selection, so on a selected row the wider ring
            // covers the 1 px outline.
            p->setPen(QPen(DS::accent(), 2.5));
            p->setBrush(Qt::NoBrush);
            p->drawPath(background);
        }

        const QRectF thumb(row.left() + 8, row.center().y() - kThumbSize.height() / 2.0,
                           kThumbSize.width(), kThumbSize.height());
        QPainterPath thumbPath;
        thumbPath.addRoundedRect(thumb, 6, 6);
        p->fillPath(thumbPath, DS::controlBackground());
        const QString thumbFile = index.data(kThumbRole).toString();
        QPixmap image;
        // The cache is keyed by the file's path and holds the scaled picture, so repainting while
        // scrolling does not decode the file again. An empty path, or a file that does not load,
        // leaves image null and the film icon is drawn instead.
        if (!thumbFile.isEmpty() && !QPixmapCache::find(thumbFile, &image)) {
            if (image.load(thumbFile)) {
                // Scaled to cover 192 x 108, twice the drawn size, for detail on dense screens. A
                // square picture becomes 192 x 192, is shown at 96 x 96 and loses 21 px at the top
                // and bottom to the clip.
                image = image.scaled(kThumbSize * 2, Qt::KeepAspectRatioByExpanding,
                                     Qt::SmoothTransformation);
                QPixmapCache::insert(thumbFile, image);
            }
        }
        if (!image.isNull()) {
            // A save of its own for the clip: without the matching restore the border would be cut
            // and the text, which lies outside the thumbnail, would not show.
            p->save();
            p->setClipPath(thumbPath);
            const QSizeF shown = QSizeF(image.size()) / 2.0;
            p->drawPixmap(
                QRectF(thumb.center().x() - shown.width() / 2,
                       thumb.center().y() - shown.height() / 2, shown.width(), shown.height()),
                image, QRectF(image.rect()));
            p->restore();
        } else {
            p->drawPixmap(QRect(int(thumb.center().x()) - 11, int(thumb.center().y()) - 11, 22, 22),
                          ui::Icons::pixmap(QStringLiteral("film"), DS::textSecondary(), 22));
        }
        // The border comes after the picture so that it lies over the picture's clipped edge.
        p->setPen(QPen(DS::separator(), 1));
        p->drawPath(thumbPath);

        // The 24 px taken off the width are the 14 px gap after the thumbnail and 10 px kept free
        // at the right end.
        const QRectF text(thumb.right() + 14, row.top(), row.right() - thumb.right() - 24,
                          row.height());
        QFont title = DS::fontBody();
        title.setWeight(QFont::DemiBold);
        p->setFont(title);
        p->setPen(DS::textPrimary());
        // The title fills the 20 px above the row's centre and the details run from 2 to 20 px
        // below it, so the pair stays balanced around the thumbnail's middle.
        const QRectF titleRect(text.left(), row.center().y() - 20, text.width(), 20);
        p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(),
                                                   Qt::ElideRight, int(text.width())));
        // The details end with the source's file name, drawn as it is written.
        const QFont captionFont = DS::asWritten(DS::fontCaption());
        p->setFont(captionFont);
        const QFontMetrics caption(captionFont);
        QRectF detail(text.left(), row.center().y() + 2, text.width(), 18);
        // A failed or unfinished analysis says so before the details.
        const QString status = index.data(kStatusRole).toString();
        if (!status.isEmpty()) {
            p->setPen(index.data(kAttentionRole).toBool() ? DS::danger() : DS::accent());
            // Capped at 60 percent so a long reason cannot push the details out: in 300 px of text
            // width the status gets at most 180.
            const QString shown =
                caption.elidedText(status, Qt::ElideRight, int(text.width() * 0.6));
            p->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter, shown);
            // The separator is measured but not drawn; its width is the gap between the status and
            // the details.
            detail.setLeft(detail.left() +
                           caption.horizontalAdvance(shown + QStringLiteral("  ·  ")));
        }
        p->setPen(DS::textSecondary());
        // Elided in the middle, so the duration at the front and the end of the file name, with
        // its extension, stay readable.
        p->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
                    caption.elidedText(index.data(kDetailRole).toString(), Qt::ElideMiddle,
                                       int(detail.width())));
        p->restore();
    }

    // Places the rename field over the title. It starts 118 px from the row's left edge, 4 px
    // before the title's text at 122, and reaches from 22 px above the centre to 6 px below. The
    // offsets repeat those in paint() and must change with them.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        const int left = option.rect.left() + 4 + 8 + kThumbSize.width() + 10;
        editor->setGeometry(left, option.rect.center().y() - 22, option.rect.right() - left - 12,
                            28);
    }
};

// The list takes the keyboard without choosing a row for the user. Qt makes
// the first row current when a list without a current row gets the focus,
// and the rows draw the current row's ring; with nothing selected that ring
// looked like a selection while Open, Delete and Show in Files stayed off.
// So the keyboard starts on the selection, or nowhere: the first Down or Up
// then selects the first row.
class ProjectList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override {
        // Read before the base call, since that call is what may make the first row current. A row
        // that was already current, such as one reached with Ctrl and an arrow, is left alone.
        const bool hadRow = currentIndex().isValid();
        QListWidget::focusInEvent(event);
        if (hadRow || !currentIndex().isValid()) return;
        // NoUpdate moves the current row without touching the selection, so gaining focus sends no
        // selection change to the view model.
        const auto selected = selectedItems();
        if (selected.isEmpty())
            selectionModel()->clearCurrentIndex();
        else
            selectionModel()->setCurrentIndex(indexFromItem(selected.first()),
                                              QItemSelectionModel::NoUpdate);
    }
};

}  // namespace

// The view model is held by reference and must outlive the view. The widgets are all made before
// the signals are connected and rebuild() runs, because rebuild() writes to the labels, the
// buttons and the stack.
ProjectsHubView::ProjectsHubView(ProjectListViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), list_(new ProjectList(this)) {
    setObjectName(QStringLiteral("vantorel.projectsHub"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: title, count, New Project.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(22, 20, 22, 14);
    header->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ui::makeLabel(tr("Projects"), DS::fontTitle(), DS::textPrimary, this));
    count_ = ui::makeLabel(QString(), DS::fontCaption(), DS::textSecondary, this);
    titles->addWidget(count_);
    header->addLayout(titles, 1);
    auto* newButton = new QPushButton(tr("New Project"), this);
    newButton->setProperty("dsStyle", "prominent");
    newButton->setCursor(Qt::PointingHandCursor);
    header->addWidget(newButton, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    // Why the list could not be read; never an empty library in its place.
    loadError_ = ui::makeLabel(QString(), DS::fontBody(), DS::danger, this, true);
    loadError_->setObjectName(QStringLiteral("loadError"));
    loadError_->setContentsMargins(22, 0, 22, 10);
    loadError_->hide();
    layout->addWidget(loadError_);

    // The list, or a note when there is nothing yet.
    content_ = new QStackedWidget(this);
    list_->setParent(content_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click opens, as in a file manager; F2 renames in place.
    list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Both are watched because key presses arrive at the list while mouse events arrive at its
    // viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted.
    list_->setItemDelegate(new ProjectRowDelegate(list_));
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    // The transparent background lets the colour filled in paintEvent() show through.
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; outline: none; }"));
    auto* listHost = new QWidget(content_);
    auto* listLayout = new QVBoxLayout(listHost);
    listLayout->setContentsMargins(14, 0, 14, 0);
    listLayout->addWidget(list_);
    // Page 0 is the list and page 1 the empty note. rebuild() picks them by number, so the order
    // of the two addWidget calls matters.
    content_->addWidget(listHost);
    auto* empty = new QWidget(content_);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(ui::Icons::pixmap(QStringLiteral("film"), DS::textSecondary(), 40));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto* emptyText = ui::makeLabel(tr("No projects yet. Import a video to make your first one."),
                                    DS::fontBody(), DS::textSecondary, empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(1);
    content_->addWidget(empty);
    layout->addWidget(content_, 1);

    // Footer actions on the selection.
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    ui::bindBackground(line, DS::separator);
    layout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(22, 12, 22, 14);
    buttons->setSpacing(8);
    auto* hint = ui::makeLabel(tr("Double-click to open · F2 to rename · drag to reorder"),
                               DS::fontCaption(), DS::textSecondary, this);
    buttons->addWidget(hint);
    buttons->addStretch(1);
    revealButton_ = new QPushButton(tr("Show in Files"), this);
    revealButton_->setIcon(ui::Icons::icon(QStringLiteral("folder"), DS::textPrimary(), 14));
    deleteButton_ = new QPushButton(tr("Delete"), this);
    // Limited to :enabled, so a disabled Delete keeps the usual disabled colour instead of the
    // danger one.
    ui::bindStyleSheet(deleteButton_, [] {
        return QStringLiteral("QPushButton:enabled { color: %1; }").arg(DS::danger().name());
    });
    openButton_ = new QPushButton(tr("Open"), this);
    openButton_->setProperty("dsStyle", "prominent");
    retryButton_ = new QPushButton(tr("Retry Analysis"), this);
    buttons->addWidget(revealButton_);
    buttons->addWidget(deleteButton_);
    buttons->addWidget(retryButton_);
    buttons->addWidget(openButton_);
    layout->addLayout(buttons);

    // Blocks until the question is answered and returns true for a click on Delete alone. It is a
    // plain member, so an owner can put another question in its place.
    confirmDelete = [this](int count) {
        const QString text = count == 1 ? tr("Delete this project and its clips?")
                                        : tr("Delete %1 projects and their clips?").arg(count);
        QMessageBox box(QMessageBox::Warning, tr("Delete"), text, QMessageBox::NoButton, this);
        box.setInformativeText(tr("Your original video files are kept."));
        // Buttons of their own, as the other delete questions have: a standard
        // Yes renamed "Delete" would still be drawn and placed as Yes.
        QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        QPushButton* remove = box.addButton(tr("Delete"), QMessageBox::DestructiveRole);
        // What cannot be undone is never the answer Return gives.
        box.setDefaultButton(cancel);
        // Escape and closing the window count as Cancel, and so return false.
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == remove;
    };

    connect(&viewModel_, &ProjectListViewModel::changed, this, &ProjectsHubView::rebuild);
    connect(list_, &QListWidget::itemSelectionChanged, this, &ProjectsHubView::syncSelection);
    // Fires for a change to an item's other data too, not just its text, so without the flag each
    // setData in rebuild() would be taken for a rename. When the view model refuses the name, the
    // item already shows it, and rebuild() puts the stored title back.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (rebuilding_) return;
        if (!viewModel_.renameProject(item->data(kIdRole).toUuid(), item->text())) rebuild();
    });
    connect(&viewModel_, &ProjectListViewModel::actionFailed, this, [this](const QString& text) {
        // open() returns at once, so the box has to live on the heap and delete itself when
        // closed. Plain text keeps a "<" in the message from being read as markup.
        auto* box =
            new QMessageBox(QMessageBox::Warning, tr("Projects"), text, QMessageBox::Ok, this);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        QSet<QUuid> ids;
        // The dropped rows are the selected ones; place them where they landed.
        const auto selected = list_->selectedItems();
        if (selected.isEmpty()) return;
        // Read after the move, so this is already the item's new row.
        int row = list_->row(selected.first());
        for (auto* item : selected) ids.insert(item->data(kIdRole).toUuid());
        viewModel_.moveProjects(ids, row);
    });
    connect(newButton, &QPushButton::clicked, this, [this] {
        if (onNewProject) onNewProject();
    });
    connect(openButton_, &QPushButton::clicked, this, &ProjectsHubView::openSelected);
    connect(deleteButton_, &QPushButton::clicked, this, &ProjectsHubView::deleteSelected);
    connect(retryButton_, &QPushButton::clicked, this, &ProjectsHubView::retrySelected);
    connect(revealButton_, &QPushButton::clicked, this, [this] {
        for (const QUuid& id : viewModel_.selectedIds()) viewModel_.revealSource(id);
    });
    // The view model may have loaded before this view existed, and then no changed signal would
    // come to fill the list.
    rebuild();
}

bool ProjectsHubView::eventFilter(QObject* watched, QEvent* event) {
    // The list leaves Enter unhandled, so in the sheet it would reach the
    // dialog and press "New Project"; Enter on a selection opens it instead.
    // While renaming, keys go to the editor, never here.
    // Return in the rename field commits the name and then reaches the list:
    // it does not open the project as well.
    const QWidget* focus = QApplication::focusWidget();
    // The rename field is a descendant of the list, so focus on a descendant means a rename is
    // open; focus on the list itself does not count.
    const bool renaming = focus && focus != list_ && list_->isAncestorOf(focus);
    if (watched == list_ && event->type() == QEvent::KeyPress && !renaming) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The row the arrows reached opens when nothing else is selected.
            if (viewModel_.selectedIds().isEmpty() && list_->currentItem())
                list_->currentItem()->setSelected(true);
            // Selecting the row above has already run syncSelection(), so openSelected() finds it
            // in the view model. The key is consumed even when several rows are selected and
            // nothing opens, or it would go on to the dialog.
            openSelected();
            return true;
        }
    }
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // itemAt() expects viewport coordinates, which is what this event carries. A double click
        // on empty space finds no item and goes on to the base class.
        if (QListWidgetItem* item = list_->itemAt(mouse->position().toPoint());
            item && mouse->button() == Qt::LeftButton) {
            list_->setCurrentItem(item);  // selects it alone, as the first click did
            openSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectsHubView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The colour is asked for at each paint, so a repaint picks up a changed theme.
    p.fillRect(rect(), DS::windowBackground());
}

void ProjectsHubView::rebuild() {
    // Must be cleared again on the way out: a return added in between would leave renames and
    // selection changes ignored from then on.
    rebuilding_ = true;
    // Selecting a row changes the model too: rows that are still the same
    // projects in the same order are updated in place, so the current row,
    // which Up and Down move from, and the scroll position stay.
    const auto& projects = viewModel_.projects();
    // Compares ids by position. A new title alone keeps the rows, while a project that moves from
    // row 2 to row 0 already differs at row 0 and has the items made anew.
    bool sameRows = list_->count() == int(projects.size());
    for (int row = 0; sameRows && row < list_->count(); ++row)
        sameRows = list_->item(row)->data(kIdRole).toUuid() == projects[size_t(row)].id;
    // Taken before clear(), which deletes the items; a null id means there was no current row.
    const QUuid currentId =
        list_->currentItem() ? list_->currentItem()->data(kIdRole).toUuid() : QUuid();
    if (!sameRows) list_->clear();
    for (size_t row = 0; row < projects.size(); ++row) {
        const core::Project& project = projects[row];
        // Constructing an item with the list as parent appends it and hands it to the list, so new
        // rows follow the projects' order.
        QListWidgetItem* item =
            sameRows ? list_->item(int(row)) : new QListWidgetItem(project.title, list_);
        if (item->text() != project.title) item->setText(project.title);
        item->setData(kIdRole, project.id);
        const auto summary = viewModel_.summary(project);
        item->setData(kDetailRole, detailText(project, summary.clipCount));
        item->setData(kThumbRole, summary.previewImage);
        item->setData(kStatusRole, ProjectListViewModel::analysisText(summary));
        item->setData(kAttentionRole, summary.canRetry());
        item->setToolTip(summary.canRetry() ? ProjectListViewModel::analysisText(summary) +
                                                  QLatin1Char('\n') + project.sourceVideoURL
                                            : project.sourceVideoURL);
        // List items are not editable by default; without this flag F2 would do nothing.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setSelected(viewModel_.selectedIds().contains(project.id));
        // Only new rows need the current row restored. NoUpdate leaves the selection as the line
        // above set it.
        if (!sameRows && !currentId.isNull() && project.id == currentId)
            list_->selectionModel()->setCurrentIndex(list_->indexFromItem(item),
                                                     QItemSelectionModel::NoUpdate);
    }
    const int count = int(viewModel_.projects().size());
    count_->setText(count == 1 ? tr("1 project") : tr("%1 projects").arg(count));
    const auto& error = viewModel_.errorMessage();
    loadError_->setText(error.value_or(QString()));
    loadError_->setVisible(error.has_value());
    // The empty note needs all three: no projects, no load under way and no error. During a first
    // load the list page shows, just without rows.
    content_->setCurrentIndex(count == 0 && !viewModel_.isLoading() && !error ? 1 : 0);
    const bool any = !viewModel_.selectedIds().isEmpty();
    // Open takes exactly one project, Delete and Show in Files take one or more, and Retry needs
    // one that can be retried.
    openButton_->setEnabled(viewModel_.selectedIds().size() == 1);
    retryButton_->setEnabled(selectedRetryable().has_value());
    deleteButton_->setEnabled(any);
    revealButton_->setEnabled(any);
    rebuilding_ = false;
}

void ProjectsHubView::syncSelection() {
    // clear() in rebuild() empties the list's selection; passed on, that would wipe the view
    // model's selection before the new rows could be marked from it.
    if (rebuilding_) return;
    QSet<QUuid> ids;
    for (auto* item : list_->selectedItems()) ids.insert(item->data(kIdRole).toUuid());
    // Equal sets end the round trip, with nothing sent back to the view model.
    if (ids == viewModel_.selectedIds()) return;
    viewModel_.clearSelection();
    // Each call may change the view model and so run rebuild(), which resets the rows to the
    // selection reached so far. The loop therefore walks the ids gathered beforehand, not the
    // list.
    for (const QUuid& id : ids) viewModel_.select(id, true);
}

void ProjectsHubView::deleteSelected() {
    // A copy, because the selection can change while the question is open and during the delete.
    // With confirmDelete unset nothing is deleted.
    const QSet<QUuid> ids = viewModel_.selectedIds();
    if (ids.isEmpty() || !confirmDelete || !confirmDelete(int(ids.size()))) return;
    const QSet<QUuid> deleted = viewModel_.deleteProjects(ids);
    // Reports the ids the view model returned, not those asked for, and stays silent when there
    // are none.
    if (onProjectsDeleted && !deleted.isEmpty()) onProjectsDeleted(deleted);
}

// Serves both the button's enabled state and retrySelected(), so the two cannot disagree on what
// may be retried. The size check comes first because begin() of an empty set must not be
// dereferenced.
std::optional<core::Project> ProjectsHubView::selectedRetryable() const {
    if (viewModel_.selectedIds().size() != 1) return std::nullopt;
    const auto project = viewModel_.project(*viewModel_.selectedIds().begin());
    if (!project || !viewModel_.summary(*project).canRetry()) return std::nullopt;
    return project;
}

void ProjectsHubView::retrySelected() {
    // Checked again here because this method is public and can be called without the button.
    if (const auto project = selectedRetryable())
        if (onRetryProject) onRetryProject(*project, ProjectListViewModel::retryOptions(*project));
}

void ProjectsHubView::openSelected() {
    // With none or several selected it does nothing, the same rule that enables the Open button;
    // Enter and double click come through here too.
    if (viewModel_.selectedIds().size() != 1) return;
    if (const auto project = viewModel_.project(*viewModel_.selectedIds().begin()))
        if (onOpenProject) onOpenProject(*project);
}

}  // namespace vantorel::projects
