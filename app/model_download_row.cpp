/*
 * Builds the row for one speech model and keeps it matched to two sources: the model's file on
 * disk and the service's entry for its download. The constructor makes the widgets once, and the
 * buttons only call the service. refresh() then works out the whole display afresh from both
 * sources, so no state is carried over from the refresh before. It runs at the end of
 * construction, on show, on activeDownloadsChanged and after a delete. The service is held by
 * reference and must outlive the row.
 */
#include "app/model_download_row.h"

#include "core/logging.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantorel::app {

using transcription::ModelDownloadService;

namespace {

QPushButton* smallButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("dsSize", "small");
    return button;
}

}  // namespace

ModelDownloadRow::ModelDownloadRow(Model model, ModelDownloadService& service, QWidget* parent)
    : QWidget(parent), model_(model), service_(service) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ui::DS::Spacing::s);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(ui::makeLabel(ModelDownloadService::rawValue(model), ui::DS::fontBody(),
                                   ui::DS::textPrimary, this));
    // The colour is left to refresh(), since it changes with the file's presence.
    status_ = new QLabel(this);
    status_->setFont(ui::DS::fontCaption());
    texts->addWidget(status_);
    error_ = ui::makeLabel(QString(), ui::DS::fontCaption(), ui::DS::danger, this);
    error_->setWordWrap(true);
    // A QLabel guesses the format by default, so a failure text that looks like markup would be
    // rendered instead of shown as written.
    error_->setTextFormat(Qt::PlainText);
    texts->addWidget(error_);
    // The texts take the free room, so a failure's sentence wraps only at
    // the controls.
    row->addLayout(texts, 1);

    check_ = new QLabel(this);
    check_->setPixmap(
        ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), ui::DS::success(), 18));
    row->addWidget(check_, 0, Qt::AlignVCenter);

    // The bar and the byte text share one parent, so refresh() hides both with one call. Cancel
    // sits outside it and is switched separately.
    progressBlock_ = new QWidget(this);
    auto* block = new QVBoxLayout(progressBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(2);
    bar_ = new QProgressBar(progressBlock_);
    bar_->setFixedWidth(80);
    // A thousand steps for a bar 80 pixels wide keep its movement smooth. A progress of 0.4567
    // becomes step 456.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    block->addWidget(bar_);
    bytes_ = ui::makeLabel(QString(), ui::DS::fontCaption(), ui::DS::textSecondary, progressBlock_);
    block->addWidget(bytes_);
    row->addWidget(progressBlock_, 0, Qt::AlignVCenter);
    cancel_ = smallButton(tr("Cancel"), this);
    row->addWidget(cancel_, 0, Qt::AlignVCenter);

    delete_ = smallButton(tr("Delete"), this);
    ui::bindStyleSheet(delete_, [] {
        return QStringLiteral("QPushButton { color: %1; }").arg(ui::DS::danger().name());
    });
    row->addWidget(delete_, 0, Qt::AlignVCenter);
    download_ = smallButton(tr("Download"), this);
    row->addWidget(download_, 0, Qt::AlignVCenter);

    // Neither this nor Download refreshes the row itself; the change shows when the service emits
    // activeDownloadsChanged.
    connect(cancel_, &QPushButton::clicked, this, [this] { service_.cancelDownload(model_); });
    connect(download_, &QPushButton::clicked, this, [this] { service_.startDownload(model_); });
    connect(delete_, &QPushButton::clicked, this, [this] {
        try {
            service_.deleteModel(model_);
        } catch (const std::exception& error) {
            // The row shows the file's state: a file that stays shows Delete again.
            qCWarning(lcApp).noquote() << "[Vantorel] Model not deleted:" << error.what();
        }
        // Reached after a caught failure too, so the row reads the disk again instead of assuming
        // that the file is gone.
        refresh();
    });
    connect(&service_, &ModelDownloadService::activeDownloadsChanged, this,
            &ModelDownloadRow::refresh);
    refresh();
}

void ModelDownloadRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();  // the file may have come or gone while the window was closed
}

// Negative counts are raised to 0 before formatting, and SI units count in thousands: in an
// English locale 1500000 of 769000000 reads "1.5 MB / 769.0 MB", and 10 of -1 reads "10 bytes / 0
// bytes".
QString ModelDownloadRow::bytesText(qint64 downloaded, qint64 total) {
    const QLocale locale;
    // With no announced length the total is unknown; it shows as nothing yet.
    return locale.formattedDataSize(std::max<qint64>(downloaded, 0), 1, QLocale::DataSizeSIFormat) +
           QStringLiteral(" / ") +
           locale.formattedDataSize(std::max<qint64>(total, 0), 1, QLocale::DataSizeSIFormat);
}

QString ModelDownloadRow::statusText() const {
    return status_->text();
}

QString ModelDownloadRow::bytesText() const {
    return bytes_->text();
}

// isVisibleTo(this) asks whether the label would show if the row did, so the failure can be read
// even while the row itself is hidden. isVisible() would be false then.
QString ModelDownloadRow::errorText() const {
    return error_->isVisibleTo(this) ? error_->text() : QString();
}

// A running or finished download outranks the file on disk. With a complete entry and the file
// present, the result is finished, not remove; a new service without that entry gives remove for
// the same file.
void ModelDownloadRow::refresh() {
    const bool onDisk = QFileInfo::exists(ModelDownloadService::modelFileURL(model_));
    status_->setText(onDisk ? tr("Downloaded") : tr("Not downloaded"));
    QPalette pal = status_->palette();
    pal.setColor(QPalette::WindowText, onDisk ? ui::DS::success() : ui::DS::textSecondary());
    status_->setPalette(pal);

    const auto& downloads = service_.activeDownloads();
    const QString key = ModelDownloadService::rawValue(model_);
    const auto found = downloads.constFind(key);
    // A failed download is over: the row offers what fits the file again,
    // with the failure beside it.
    const bool failed = found != downloads.constEnd() && found->error.has_value();
    error_->setText(failed ? *found->error : QString());
    error_->setVisible(failed);
    if (found != downloads.constEnd() && !failed) {
        control_ = found->isComplete ? Control::finished : Control::progress;
        bar_->setValue(static_cast<int>(std::clamp(found->progress, 0.0, 1.0) * 1000));
        bytes_->setText(bytesText(found->bytesDownloaded, found->totalBytes));
    } else {
        control_ = onDisk ? Control::remove : Control::download;
    }
    // Everything is shown or hidden by comparison with the one control_ value, so two states can't
    // be on screen together. A new Control value needs its own line here.
    check_->setVisible(control_ == Control::finished);
    progressBlock_->setVisible(control_ == Control::progress);
    cancel_->setVisible(control_ == Control::progress);
    delete_->setVisible(control_ == Control::remove);
    download_->setVisible(control_ == Control::download);
}

}  // namespace vantorel::app
