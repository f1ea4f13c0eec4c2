/*
 * Shows the batch import queue as a dialog: a drop zone while it is empty, otherwise a list of
 * videos, with a progress section during a run. Buttons, drops, the file picker and the Delete key
 * call the view model, and its changed signal makes sync() redraw the view from the model's state.
 * The list is rebuilt when the ids differ and otherwise refreshed in place. A run still going when
 * the dialog is destroyed is left to finish by itself.
 */
#include "import/batch_queue_view.h"

#include "import/import_view_model.h"
#include "import/time_remaining_format.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/solid_card.h"
#include "ui/theme_binding.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::importer {

namespace DS = ui::DS;
using Status = BatchQueueViewModel::BatchStatus;

namespace {

// Where each list entry keeps its video's id; roles from Qt::UserRole up are free for an
// application's own data.
constexpr int kRowIdRole = Qt::UserRole + 7;

// The queue's own symbols, in the icon set's form.
QString symbolBody(const QString& name) {
    if (name == QLatin1String("clock")) {
        return QStringLiteral(
            R"(<circle cx="12" cy="12" r="9" stroke="C"/><path d="M12 7v5l3.2 2.2" stroke="C"/>)");
    }
    if (name == QLatin1String("exclamationmark.circle.fill")) {
        return QStringLiteral(
            R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M12 6.8v6" stroke="B" stroke-width="2.2"/><circle cx="12" cy="16.6" r="1.3" fill="B"/>)");
    }
    if (name == QLatin1String("tray.2")) {
        return QStringLiteral(
            R"(<path d="M3.5 13.5l2.2-7A2 2 0 0 1 7.6 5h8.8a2 2 0 0 1 1.9 1.5l2.2 7v5a2 2 0 0 1-2 2h-13a2 2 0 0 1-2-2z" stroke="C"/><path d="M3.5 13.5h4.5a4 4 0 0 0 8 0h4.5M6.5 9.5h11" stroke="C"/>)");
    }
    return {};
}

// The icon set is asked first, so a name it already knows is never taken from the bodies above.
QPixmap symbolPixmap(const QString& name, const QColor& color, int size) {
    if (ui::Icons::has(name)) return ui::Icons::pixmap(name, color, size);
    return ui::Icons::fromBody(symbolBody(name), color, size);
}

// A row's first column: the status symbol, or a small spinning arc while the
// video is transcribed or analysed.
class StatusMarkView : public QWidget {
public:
    explicit StatusMarkView(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

    void setMark(const BatchQueueView::StatusMark& mark) {
        mark_ = mark;
        // setMark is called on each refresh of a row, so a running timer is kept; starting another
        // would lose the id needed to stop the first.
        if (mark.spinning && !timer_) timer_ = startTimer(80);
        if (!mark.spinning && timer_) {
            killTimer(timer_);
            timer_ = 0;
        }
        update();
    }
    // The spinner has no symbol name, so it answers with a word of its own.
    QString shown() const { return mark_.spinning ? QStringLiteral("spinner") : mark_.symbol; }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != timer_) return QWidget::timerEvent(event);
        // Thirty degrees every 80 ms make a full turn in 12 steps, a little under a second.
        angle_ = (angle_ + 30) % 360;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Two pixels off each side of the fixed 20 leave 16, the size the symbol is drawn at.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (mark_.spinning) {
            p.setPen(QPen(mark_.color, 2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The
            // negated angle makes the arc turn clockwise, and the span of 270 degrees leaves a
            // quarter open.
            p.drawArc(box.adjusted(1, 1, -1, -1), -angle_ * 16, 270 * 16);
            return;
        }
        p.drawPixmap(box.toRect(), symbolPixmap(mark_.symbol, mark_.color, 16));
    }

private:
    BatchQueueView::StatusMark mark_;
    int timer_ = 0;
    int angle_ = 0;
};

// Colours the status word; the mark beside it gets its colour from BatchQueueView::statusMark. The
// return after the switch serves a value outside the enum.
QColor statusColor(Status status) {
    switch (status) {
        case Status::pending:
            return DS::textSecondary();
        case Status::transcribing:
        case Status::analyzing:
            return DS::accent();
        case Status::ready:
            return DS::success();
        case Status::error:
            return DS::danger();
    }
    return DS::textSecondary();
}

// One queued video: state mark, name, status (and error), progress or Retry.
class BatchItemRow : public QWidget {
public:
    // Builds the widgets once, without content; setItem() fills them. The retry callback is
    // connected with the row as its context, so it goes away with the row.
    BatchItemRow(std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 6, 6);
        row->setSpacing(12);
        mark_ = new StatusMarkView(this);
        row->addWidget(mark_);
        auto* text = new QVBoxLayout;
        text->setSpacing(3);
        name_ = ui::makeLabel(QString(), DS::fontBody(), DS::textPrimary, this);
        // A file name may contain characters that look like markup, so it is shown as plain text.
        name_->setTextFormat(Qt::PlainText);
        // Without an explicit minimum a label insists on the width of its text, and a long name
        // would squeeze the other columns; 10 lets the layout shrink it.
        name_->setMinimumWidth(10);
        text->addWidget(name_);
        auto* statusRow = new QHBoxLayout;
        statusRow->setSpacing(0);
        status_ = new QLabel(this);
        status_->setFont(DS::fontCaption());
        statusRow->addWidget(status_);
        error_ = ui::makeLabel(QString(), DS::fontCaption(), DS::danger, this);
        error_->setTextFormat(Qt::PlainText);
        error_->setMinimumWidth(10);
        statusRow->addWidget(error_, 1);
        text->addLayout(statusRow);
        row->addLayout(text, 1);
        progress_ = new QProgressBar(this);
        // A thousand steps let the bar move by tenths of a percent.
        progress_->setRange(0, 1000);
        progress_->setTextVisible(false);
        progress_->setFixedWidth(100);
        row->addWidget(progress_);
        done_ = new QLabel(this);
        done_->setPixmap(
            ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), DS::success(), 16));
        row->addWidget(done_);
        retry_ = new QPushButton(tr("Retry"), this);
        retry_->setProperty("dsSize", "small");
        row->addWidget(retry_);
        connect(retry_, &QPushButton::clicked, this, std::move(onRetry));
    }

    // Runs again on each change of the queue, so whatever depends on the status is set both ways,
    // shown and hidden.
    void setItem(const BatchQueueViewModel::BatchItem& item) {
        const Status s = item.status;
        mark_->setMark(BatchQueueView::statusMark(s));
        // The text is cut to the label's present width. A row that has not been laid out yet may
        // report a small one, so at least 120 is assumed. Cutting in the middle keeps the start
        // and the extension readable.
        name_->setText(name_->fontMetrics().elidedText(item.filename, Qt::ElideMiddle,
                                                       std::max(120, name_->width())));
        name_->setToolTip(item.fileURL);
        status_->setText(BatchQueueViewModel::rawValue(s));
        status_->setStyleSheet(QStringLiteral("color: %1;").arg(statusColor(s).name()));
        // Once the item has no error the label is merely hidden; its old text may stay, as it is
        // out of sight.
        error_->setVisible(item.error.has_value());
        if (item.error) {
            const QString text = QStringLiteral(" — ") + *item.error;
            error_->setToolTip(*item.error);
            error_->setText(error_->fontMetrics().elidedText(text, Qt::ElideRight,
                                                             std::max(160, error_->width())));
        }
        const bool running = s == Status::transcribing || s == Status::analyzing;
        progress_->setVisible(running);
        // Progress outside 0 to 1 is pulled back into range; 0.4567 becomes step 457.
        progress_->setValue(int(std::lround(std::clamp(item.progress, 0.0, 1.0) * 1000)));
        done_->setVisible(s == Status::ready);
        retry_->setVisible(s == Status::error);
    }

    QString markShown() const { return mark_->shown(); }

private:
    StatusMarkView* mark_;
    QLabel* name_;
    QLabel* status_;
    QLabel* error_;
    QProgressBar* progress_;
    QLabel* done_;
    QPushButton* retry_;
};

}  // namespace

// The view model is a child of the dialog and takes over the services. The layout is built from
// top to bottom, the signals are connected after it, and a first sync() sets the texts and
// visibility that no signal has brought yet.
BatchQueueView::BatchQueueView(pipeline::ProcessingServices services, QWidget* parent)
    : QDialog(parent), viewModel_(new BatchQueueViewModel(std::move(services), this)) {
    setObjectName(QStringLiteral("vantorel.batchQueue"));
    setWindowTitle(tr("Batch Queue"));
    setAcceptDrops(true);
    setMinimumSize(620, 520);
    resize(680, 560);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 18, 20, 14);
    header->setSpacing(10);
    header->addWidget(ui::makeLabel(tr("Batch Queue"), DS::fontTitle(), DS::textPrimary, this), 1);
    start_ = new QPushButton(tr("Start Processing"), this);
    start_->setProperty("dsStyle", "prominent");
    start_->setIcon(ui::Icons::icon(QStringLiteral("sparkles"), DS::white(), 14));
    stop_ = new QPushButton(tr("Stop"), this);
    ui::bindStyleSheet(stop_, [] {
        return QStringLiteral(
                   "QPushButton { color: #FFFFFF; background: %1; "
                   "border-color: %1; font-weight: 600; }")
            .arg(DS::danger().name());
    });
    auto* done = new QPushButton(tr("Done"), this);
    header->addWidget(start_);
    header->addWidget(stop_);
    header->addWidget(done);
    column->addLayout(header);
    auto separator = [this] {
        auto* line = new QFrame(this);
        line->setFixedHeight(1);
        ui::bindBackground(line, DS::separator);
        return line;
    };
    column->addWidget(separator());

    // Progress section.
    progressSection_ = new QWidget(this);
    auto* progress = new QVBoxLayout(progressSection_);
    progress->setContentsMargins(20, 12, 20, 12);
    progress->setSpacing(8);
    auto* progressTop = new QHBoxLayout;
    auto* progressText = new QVBoxLayout;
    progressText->setSpacing(3);
    QFont strong = DS::fontBody();
    strong.setWeight(QFont::DemiBold);
    stepLabel_ = ui::makeLabel(QString(), strong, DS::textPrimary, progressSection_);
    stepLabel_->setTextFormat(Qt::PlainText);
    progressText->addWidget(stepLabel_);
    timeLeft_ = ui::makeLabel(QString(), DS::fontCaption(), DS::textSecondary, progressSection_);
    progressText->addWidget(timeLeft_);
    progressTop->addLayout(progressText, 1);
    percent_ = ui::makeLabel(QString(), DS::fontMono(), DS::textSecondary, progressSection_);
    progressTop->addWidget(percent_, 0, Qt::AlignTop);
    progress->addLayout(progressTop);
    bar_ = new QProgressBar(progressSection_);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    progress->addWidget(bar_);
    column->addWidget(progressSection_);

    // Content: drop zone or the queue.
    content_ = new QStackedWidget(this);
    dropZone_ = new QWidget(content_);
    auto* zone = new QVBoxLayout(dropZone_);
    zone->setContentsMargins(40, 30, 40, 30);
    zone->setSpacing(16);
    zone->addStretch(1);
    auto* tray = new QLabel(dropZone_);
    tray->setPixmap(symbolPixmap(dropZoneSymbol(), DS::textSecondary(), 44));
    zone->addWidget(tray, 0, Qt::AlignHCenter);
    zone->addWidget(ui::makeLabel(tr("Drop videos here or click Add Videos"), DS::fontBody(),
                                  DS::textSecondary, dropZone_),
                    0, Qt::AlignHCenter);
    auto* add = new QPushButton(tr("Add Videos"), dropZone_);
    zone->addWidget(add, 0, Qt::AlignHCenter);
    zone->addStretch(1);
    // The drop zone must be added first: sync() switches to page 0 for an empty queue, and
    // paintEvent draws the dashed outline for that page alone.
    content_->addWidget(dropZone_);

    auto* queue = new QWidget(content_);
    auto* queueLayout = new QVBoxLayout(queue);
    queueLayout->setContentsMargins(12, 8, 12, 0);
    queueLayout->setSpacing(0);
    list_ = new QListWidget(queue);
    list_->setFrameShape(QFrame::NoFrame);
    // Rows are chosen and removed like any list's: select them, press Delete.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets eventFilter() see the list's key presses before the list does.
    list_->installEventFilter(this);
    ui::bindStyleSheet(list_, [] {
        return QStringLiteral(
                   "QListWidget { background: transparent; }"
                   "QListWidget::item { border-bottom: 1px solid %1; }")
            .arg(DS::separator().name());
    });
    queueLayout->addWidget(list_, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(8, 10, 8, 12);
    auto* addMore = new QPushButton(tr("Add More Videos"), queue);
    footer->addWidget(addMore);
    footer->addStretch(1);
    count_ = ui::makeLabel(QString(), DS::fontCaption(), DS::textSecondary, queue);
    footer->addWidget(count_);
    queueLayout->addLayout(footer);
    content_->addWidget(queue);
    column->addWidget(content_, 1);

    connect(start_, &QPushButton::clicked, viewModel_, &BatchQueueViewModel::startProcessing);
    connect(stop_, &QPushButton::clicked, viewModel_, &BatchQueueViewModel::stopProcessing);
    // Done merely closes the dialog; stopping a run is left to Stop.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(add, &QPushButton::clicked, this, &BatchQueueView::openFilePicker);
    connect(addMore, &QPushButton::clicked, this, &BatchQueueView::openFilePicker);
    connect(viewModel_, &BatchQueueViewModel::changed, this, &BatchQueueView::sync);
    sync();
}

BatchQueueView::~BatchQueueView() {
    // Closing the sheet does not stop a run: the queue lives on until it ends.
    if (viewModel_->isProcessing()) {
        // As a child the model would be deleted together with the dialog. Without a parent it
        // survives, and its own signal later triggers its deletion, since the view will be gone by
        // then. An idle model keeps its parent and goes with the dialog.
        viewModel_->setParent(nullptr);
        BatchQueueViewModel* model = viewModel_;
        // deleteLater waits for the event loop, so the model is not destroyed in the middle of its
        // own signal.
        QObject::connect(model, &BatchQueueViewModel::runFinished, model, &QObject::deleteLater);
    }
}

// Keeps the paths with a listed extension, in their given order and with duplicates left in. Case
// does not matter and the last suffix counts, so "talk.final.MOV" passes. Whether a file exists is
// not checked.
QStringList BatchQueueView::acceptedFiles(const QStringList& paths) {
    static const QStringList accepted = {QStringLiteral("mp4"), QStringLiteral("mov"),
                                         QStringLiteral("m4v"), QStringLiteral("mkv"),
                                         QStringLiteral("avi"), QStringLiteral("webm")};
    QStringList out;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A folder can be named like a video, "trip.mp4" for one, so folders are dropped before
        // the suffix is looked at.
        if (info.isDir()) continue;
        if (accepted.contains(info.suffix().toLower())) out << path;
    }
    return out;
}

// A spinning mark is drawn without its symbol, so the two working states can leave the name empty.
BatchQueueView::StatusMark BatchQueueView::statusMark(BatchQueueViewModel::BatchStatus status) {
    switch (status) {
        case Status::pending:
            return {QStringLiteral("clock"), DS::textSecondary(), false};
        case Status::transcribing:
        case Status::analyzing:
            return {QString(), DS::textSecondary(), true};
        case Status::ready:
            return {QStringLiteral("checkmark.circle.fill"), DS::success(), false};
        case Status::error:
            return {QStringLiteral("exclamationmark.circle.fill"), DS::danger(), false};
    }
    return {QStringLiteral("clock"), DS::textSecondary(), false};
}

QString BatchQueueView::dropZoneSymbol() {
    return QStringLiteral("tray.2");
}

QPixmap BatchQueueView::symbol(const QString& name, const QColor& color, int size) {
    return symbolPixmap(name, color, size);
}

// Finds the row by the id stored in its entry and gives what its mark shows, "spinner" while the
// video is being worked on. An unknown id gives an empty string.
QString BatchQueueView::statusMarkShown(const QUuid& id) const {
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        if (item->data(kRowIdRole).toUuid() == id)
            return static_cast<BatchItemRow*>(list_->itemWidget(item))->markShown();
    }
    return {};
}

// Returns as soon as the picker is open; the chosen files arrive later through filesSelected and
// pass acceptedFiles() before they reach the model.
void BatchQueueView::openFilePicker() {
    // Window-modal, so the sheet keeps painting while the user chooses.
    auto* dialog = new QFileDialog(
        this, tr("Add Videos"), QString(),
        tr("Videos (*.mp4 *.mov *.m4v *.mkv *.avi *.webm *.MP4 *.MOV *.M4V *.MKV *.AVI *.WEBM)"));
    dialog->setObjectName(QStringLiteral("batchQueue.picker"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, tr("Add to Queue"));
    // Nobody waits for the picker to close, so it has to delete itself then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Turns null should the model be deleted while the picker is open.
    QPointer<BatchQueueViewModel> model(viewModel_);
    connect(dialog, &QFileDialog::filesSelected, this, [this, model](const QStringList& chosen) {
        if (model && !chosen.isEmpty()) model->addFiles(acceptedFiles(chosen));
    });
    dialog->open();
}

// Rewrites the view from the model's state and not from a description of what changed, so the one
// changed signal serves for everything.
void BatchQueueView::sync() {
    const auto& items = viewModel_->queueItems();
    const bool processing = viewModel_->isProcessing();
    content_->setCurrentIndex(items.empty() ? 0 : 1);
    start_->setVisible(!items.empty() && !processing);
    stop_->setVisible(processing);
    // While a stop is under way the button stays in place but cannot be pressed again.
    stop_->setEnabled(!viewModel_->isStopping());
    progressSection_->setVisible(processing);
    if (processing) {
        stepLabel_->setText(viewModel_->currentStepLabel());
        const auto left = viewModel_->estimatedTimeRemaining();
        // No estimate and an estimate of zero both hide this line.
        timeLeft_->setVisible(left && *left > 0);
        if (left && *left > 0)
            timeLeft_->setText(QStringLiteral("About ") + formatTimeRemaining(*left) +
                               QStringLiteral(" remaining"));
        const double overall = std::clamp(viewModel_->overallProgress(), 0.0, 1.0);
        // The text is cut while the bar is rounded: 0.996 reads 99% with the bar at 996 of 1000,
        // so the text does not claim 100% early.
        percent_->setText(QString::number(int(overall * 100)) + QLatin1Char('%'));
        bar_->setValue(int(std::lround(overall * 1000)));
    }
    // Failed videos do not count, so four ready and one failed read "4/5 complete".
    int ready = 0;
    for (const auto& item : items)
        if (item.status == Status::ready) ++ready;
    count_->setText(QStringLiteral("%1/%2 complete").arg(ready).arg(items.size()));
    syncRows();
}

// Clearing the list deletes the rows and loses the selection, so that happens only when the ids or
// their order differ. A mere progress update leaves the ids alone and just refills the rows.
void BatchQueueView::syncRows() {
    const auto& items = viewModel_->queueItems();
    QList<QUuid> ids;
    for (const auto& item : items) ids << item.id;
    if (ids != shownIds_) {
        list_->clear();
        for (const auto& item : items) {
            const QUuid id = item.id;
            auto* entry = new QListWidgetItem(list_);
            entry->setData(kRowIdRole, id);
            // The callback holds the id and not a row number, which could name another video after
            // a removal.
            auto* row = new BatchItemRow([this, id] { viewModel_->retryItem(id); }, list_);
            entry->setSizeHint(QSize(0, 58));
            list_->setItemWidget(entry, row);
        }
        shownIds_ = ids;
    }
    // Rows and items match by position here: either the ids were already equal in order, or the
    // list was just rebuilt in that order. Each entry was given a BatchItemRow, which makes the
    // static cast valid.
    for (int i = 0; i < list_->count(); ++i) {
        auto* row = static_cast<BatchItemRow*>(list_->itemWidget(list_->item(i)));
        row->setItem(items[std::size_t(i)]);
    }
}

bool BatchQueueView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Just the bare keys count; with Ctrl or Shift held the event goes on to the list.
        // Returning true keeps the list from handling the key as well.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) &&
            key->modifiers() == Qt::NoModifier) {
            removeSelectedRows();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BatchQueueView::removeSelectedRows() {
    // The ids are read before any removal, so the rows rebuilt after the
    // first one cannot shift what the others name. The model keeps the video
    // a run is working on.
    QList<QUuid> ids;
    for (const QListWidgetItem* item : list_->selectedItems())
        ids << item->data(kRowIdRole).toUuid();
    // A removal may rebuild the list and delete its entries, so nothing but the copied ids is used
    // from here on.
    for (const QUuid& id : ids) viewModel_->removeItem(id);
}

void BatchQueueView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::windowBackground());
    if (content_->currentIndex() != 0) return;
    // The empty queue's drop zone: a dashed outline, in the accent while a drag hovers.
    p.setRenderHint(QPainter::Antialiasing);
    // content_ is laid out directly in the dialog, so its geometry is already in the coordinates
    // painted here.
    const QRect zone = content_->geometry().adjusted(16, 16, -16, -16);
    QColor line = DS::textSecondary();
    line.setAlphaF(0.3);
    QPen pen(isDragOver_ ? DS::accent() : line, 2);
    // Dashes are measured in pen widths: with a pen of 2 they are 8 long with gaps of 4.
    pen.setDashPattern({4, 2});
    p.setPen(pen);
    // Half of the pen lies outside its path, hence the inset of 1.
    p.drawRoundedRect(QRectF(zone).adjusted(1, 1, -1, -1), DS::Radius::card, DS::Radius::card);
}

void BatchQueueView::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted here brings no drop, so text and other content without URLs is
    // turned away at the edge.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    isDragOver_ = true;
    update();
}

void BatchQueueView::dragLeaveEvent(QDragLeaveEvent* event) {
    QDialog::dragLeaveEvent(event);
    isDragOver_ = false;
    update();
}

void BatchQueueView::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the highlight has to be taken back here too.
    isDragOver_ = false;
    update();
    QStringList paths;
    // Web addresses and other non-local URLs are left out; if nothing usable remains, addFiles
    // gets an empty list.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    viewModel_->addFiles(acceptedFiles(paths));
}

}  // namespace vantorel::importer
