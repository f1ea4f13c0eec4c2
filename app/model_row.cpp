/*
 * Shows one speech model with a stack of five pages, one for each state its download or file can
 * be in. Clicks go to the service, whose activeDownloadsChanged signal brings control back to
 * refresh(). That method reads the file and the download entry, sets control_ and turns the stack
 * to the matching page, so the two must be changed together. The service is held by reference and
 * must outlive the row.
 */
#include "app/model_row.h"

#include "ui/app_error_handler.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantorel::app {

using Service = transcription::ModelDownloadService;

namespace {
QPushButton* smallButton(const QString& title, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setProperty("dsSize", "small");
    return b;
}
}  // namespace

ModelRow::ModelRow(Service::DownloadableModel model, Service& service, QWidget* parent)
    : QWidget(parent), model_(model), service_(service) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ui::DS::Spacing::m);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    names->addWidget(ui::makeLabel(Service::rawValue(model), ui::DS::fontBody(), ui::DS::textPrimary, this));
    status_ = new QLabel(this);
    status_->setFont(ui::DS::fontCaption());
    names->addWidget(status_);
    row->addLayout(names);
    row->addStretch(1);

    // The stack shows one page at a time, and refresh() picks it by pointer, so the order in which
    // pages are added doesn't matter.
    controls_ = new QStackedWidget(this);
    check_ = new QLabel(controls_);
    check_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls_->addWidget(check_);

    progressBlock_ = new QWidget(controls_);
    auto* ph = new QHBoxLayout(progressBlock_);
    ph->setContentsMargins(0, 0, 0, 0);
    auto* pv = new QVBoxLayout();
    pv->setSpacing(2);
    progress_ = new QProgressBar(progressBlock_);
    progress_->setFixedWidth(80);
    // refresh() scales the progress fraction to these steps: 0.25 becomes 250.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    bytes_ = ui::makeLabel({}, ui::DS::fontCaption(), ui::DS::textSecondary, progressBlock_);
    pv->addWidget(progress_);
    pv->addWidget(bytes_);
    ph->addLayout(pv);
    cancel_ = smallButton(tr("Cancel"), progressBlock_);
    ph->addWidget(cancel_);
    controls_->addWidget(progressBlock_);

    failedBlock_ = new QWidget(controls_);
    auto* fh = new QHBoxLayout(failedBlock_);
    fh->setContentsMargins(0, 0, 0, 0);
    error_ = ui::makeLabel({}, ui::DS::fontCaption(), ui::DS::danger, failedBlock_, true);
    // The stack takes the width of its current page, so without this cap a long failure sentence
    // could widen the whole row.
    error_->setMaximumWidth(220);
    retry_ = smallButton(tr("Try Again"), failedBlock_);
    fh->addWidget(error_);
    fh->addWidget(retry_);
    controls_->addWidget(failedBlock_);

    delete_ = smallButton(tr("Delete"), controls_);
    ui::bindForeground(delete_, ui::DS::danger);
    controls_->addWidget(delete_);
    download_ = smallButton(tr("Download"), controls_);
    controls_->addWidget(download_);
    row->addWidget(controls_);

    connect(cancel_, &QPushButton::clicked, this, [this] { service_.cancelDownload(model_); });
    // The order matters: the cancel drops the failed entry, which puts the row back to Download or
    // Delete, and the start then works without an old entry in its way.
    connect(retry_, &QPushButton::clicked, this, [this] {
        service_.cancelDownload(model_);  // forget the failed entry first
        service_.startDownload(model_);
    });
    connect(download_, &QPushButton::clicked, this, [this] { service_.startDownload(model_); });
    connect(delete_, &QPushButton::clicked, this, [this] {
        try {
            service_.deleteModel(model_);
        } catch (const std::exception& e) {
            ui::AppErrorHandler::shared().showError(e);
        }
        // Runs whether or not the delete worked, so the page follows what is really on disk.
        refresh();
    });
    connect(&service_, &Service::activeDownloadsChanged, this, &ModelRow::refresh);
    // Must come last, as it uses the labels and pages made above.
    refresh();
}

QString ModelRow::statusText() const {
    return status_->text();
}
QString ModelRow::errorText() const {
    return error_->text();
}

// Returns the button of the page now showing, or null for a finished download, which has only the
// check mark; callers must allow for that. The switch has no default, so a compiler can warn when
// a new Control value is not handled.
QPushButton* ModelRow::actionButton() const {
    switch (control_) {
        case Control::progress:
            return cancel_;
        case Control::failed:
            return retry_;
        case Control::remove:
            return delete_;
        case Control::download:
            return download_;
        case Control::finished:
            return nullptr;
    }
    return nullptr;
}

// The order of the branches sets the precedence: complete, failed, running, then the file on disk.
// A complete entry with its file present therefore gives the check mark, and Delete appears only
// when the service has no entry for the model.
void ModelRow::refresh() {
    const bool present = QFileInfo::exists(Service::modelFileURL(model_));
    status_->setText(present ? tr("Downloaded") : tr("Not downloaded"));
    // Only the text colour is changed in a copy of the label's palette, so its other colours stay
    // as they were.
    QPalette pal = status_->palette();
    pal.setColor(QPalette::WindowText, present ? ui::DS::success() : ui::DS::textSecondary());
    status_->setPalette(pal);

    // Kept in a local because the iterator points into it and must be compared with the end of the
    // same container.
    const auto downloads = service_.activeDownloads();
    const auto entry = downloads.constFind(Service::rawValue(model_));
    if (entry != downloads.constEnd() && entry->isComplete) {
        control_ = Control::finished;
        check_->setPixmap(
            ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), ui::DS::success(), 18));
        controls_->setCurrentWidget(check_);
    } else if (entry != downloads.constEnd() && entry->error) {
        // A failed download says so and offers another try.
        control_ = Control::failed;
        error_->setText(*entry->error);
        controls_->setCurrentWidget(failedBlock_);
    } else if (entry != downloads.constEnd()) {
        control_ = Control::progress;
        progress_->setValue(static_cast<int>(entry->progress * 1000));
        const QLocale locale;
        // A total of 0 or less means the length is not known and shows as a dash. In an English
        // locale 1048576 bytes read "1.00 MiB / —", or "1.00 MiB / 4.00 MiB" when the total is
        // 4194304.
        bytes_->setText(locale.formattedDataSize(entry->bytesDownloaded) + QStringLiteral(" / ") +
                        (entry->totalBytes > 0 ? locale.formattedDataSize(entry->totalBytes)
                                               : QStringLiteral("—")));
        controls_->setCurrentWidget(progressBlock_);
    } else if (present) {
        control_ = Control::remove;
        controls_->setCurrentWidget(delete_);
    } else {
        control_ = Control::download;
        controls_->setCurrentWidget(download_);
    }
    // A stacked widget asks for the room of its largest page, so a lone Download button would
    // otherwise reserve the width of the failure page. This must follow the page change and the
    // new texts, since both decide the width.
    controls_->setFixedWidth(controls_->currentWidget()->sizeHint().width());
}

}  // namespace vantorel::app
