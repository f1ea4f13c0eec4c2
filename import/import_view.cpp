#include "import/import_view.h"

#include "core/database_service.h"
#include "import/yt_dlp_downloader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace vantorel::import {

ImportView::ImportView(QWidget* parent)
    : QWidget(parent),
      fileCard_(new QLabel(this)),
      errorBanner_(new QLabel(this)),
      urlField_(new QLineEdit(this)),
      urlButton_(new QPushButton(QStringLiteral("Import"), this)),
      urlProgress_(new QLabel(this)),
      urlError_(new QLabel(this)),
      clipCount_(new QComboBox(this)),
      clipLength_(new QComboBox(this)),
      language_(new QComboBox(this)),
      captionsOnly_(new QCheckBox(QStringLiteral("Captions only (.srt)"), this)),
      instructions_(new QPlainTextEdit(this)),
      startButton_(new QPushButton(QStringLiteral("Start Analysis"), this)) {
    setObjectName(QStringLiteral("vantorel.import"));
    setAcceptDrops(true);
    auto* title = new QLabel(QStringLiteral("Vantorel.ai"), this);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);

    auto* upload = new QLabel(
        QStringLiteral("Upload Video or Audio\nMP4 · MOV · MP3 · M4A · WAV · Captions Only"), this);
    upload->setFrameShape(QFrame::StyledPanel);
    upload->setMinimumHeight(64);
    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    urlField_->setPlaceholderText(QStringLiteral("Paste any video URL…"));
    auto* intake = new QHBoxLayout;
    intake->addWidget(upload, 1);
    intake->addWidget(browse);
    intake->addWidget(new QLabel(QStringLiteral("or"), this));
    intake->addWidget(urlField_, 1);
    intake->addWidget(urlButton_);

    for (ClipCount c : allClipCounts()) clipCount_->addItem(rawValue(c), int(c));
    clipCount_->setCurrentIndex(1);  // five
    for (ClipLength l : allClipLengths()) clipLength_->addItem(rawValue(l), int(l));
    clipLength_->setCurrentIndex(4);  // auto
    for (auto lang : transcription::transcriptionLanguagePickerOrder())
        language_->addItem(transcription::displayName(lang), int(lang));
    instructions_->setPlaceholderText(QStringLiteral("Custom instructions (optional)"));
    instructions_->setMaximumHeight(70);

    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("Clips"), clipCount_);
    settings->addRow(QStringLiteral("Clip length"), clipLength_);
    settings->addRow(QStringLiteral("Language"), language_);
    settings->addRow(QString(), captionsOnly_);

    urlError_->setStyleSheet(QStringLiteral("color: #d9534f"));
    errorBanner_->setStyleSheet(QStringLiteral("color: #d9534f"));
    errorBanner_->setWordWrap(true);
    fileCard_->setFrameShape(QFrame::StyledPanel);
    fileCard_->setMinimumHeight(56);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(intake);
    layout->addWidget(urlProgress_);
    layout->addWidget(urlError_);
    layout->addWidget(fileCard_);
    layout->addWidget(errorBanner_);
    layout->addWidget(instructions_);
    layout->addWidget(new QLabel(QStringLiteral("AI Settings"), this));
    layout->addLayout(settings);
    layout->addWidget(startButton_);
    layout->addStretch();

    connect(&viewModel_, &ImportViewModel::changed, this, &ImportView::refresh);
    connect(browse, &QPushButton::clicked, this, &ImportView::browse);
    connect(urlButton_, &QPushButton::clicked, this, &ImportView::startURLImport);
    connect(urlField_, &QLineEdit::returnPressed, this, &ImportView::startURLImport);
    connect(urlField_, &QLineEdit::textEdited, this, [this] {
        urlError_->clear();
        refresh();
    });
    connect(language_, &QComboBox::currentIndexChanged, this, [this] {
        viewModel_.setSelectedLanguage(
            transcription::TranscriptionLanguage(language_->currentData().toInt()));
    });
    connect(captionsOnly_, &QCheckBox::toggled, this, [this](bool on) {
        viewModel_.setExportMode(on ? core::ExportMode::captionsOnly
                                    : core::ExportMode::fullPipeline);
    });
    connect(instructions_, &QPlainTextEdit::textChanged, this,
            [this] { viewModel_.setCustomPrompt(instructions_->toPlainText()); });
    connect(startButton_, &QPushButton::clicked, this, [this] { startAnalysis(); });
    refresh();
}

ImportView::~ImportView() {
    downloadToken_.cancel();
}

void ImportView::refresh() {
    const auto& metadata = viewModel_.videoMetadata();
    fileCard_->setVisible(metadata.has_value());
    if (metadata) {
        QString chips = ImportViewModel::formattedDuration(metadata->duration);
        chips += QStringLiteral("  ·  ") +
                 (metadata->isAudioOnly ? metadata->codec : metadata->resolution);
        chips += QStringLiteral("  ·  ") + metadata->fileSize;
        if (!metadata->isAudioOnly && metadata->duration > 3600.0)
            chips += QStringLiteral("  ·  Podcast");
        fileCard_->setText(QStringLiteral("✓ %1\n%2").arg(metadata->filename, chips));
    }
    urlProgress_->setVisible(isDownloadingURL_ && !urlProgress_->text().isEmpty());
    urlError_->setVisible(!urlError_->text().isEmpty());
    errorBanner_->setVisible(viewModel_.errorMessage().has_value());
    errorBanner_->setText(viewModel_.errorMessage().value_or(QString()));
    QSignalBlocker block(captionsOnly_);
    captionsOnly_->setChecked(viewModel_.exportMode() == core::ExportMode::captionsOnly);
    startButton_->setEnabled(viewModel_.isReadyToAnalyze() && !viewModel_.isLoading());
    urlButton_->setEnabled(!urlField_->text().isEmpty() && !isDownloadingURL_);
    urlButton_->setText(isDownloadingURL_ ? QStringLiteral("Importing…")
                                          : QStringLiteral("Import"));
}

void ImportView::browse() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Import Media"), QString(), ImportViewModel::fileDialogFilter());
    if (!path.isEmpty()) viewModel_.importFile(path);
}

void ImportView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ImportView::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    viewModel_.importFile(urls.first().toLocalFile());  // only the first file
}

void ImportView::startURLImport() {
    if (isDownloadingURL_) return;
    static const QRegularExpression blanks(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    const QString text = urlField_->text().remove(blanks);
    if (text.isEmpty()) return;
    if (!YtDlpDownloader::validatedUrl(text)) {
        urlError_->setText(YtDlpDownloader::invalidUrlMessage());
        refresh();
        return;
    }
    isDownloadingURL_ = true;
    urlError_->clear();
    urlProgress_->setText(QStringLiteral("Starting download…"));
    refresh();
    downloadToken_ = core::CancellationToken();
    const core::CancellationToken token = downloadToken_;
    QPointer<ImportView> self(this);
    auto* watcher = new QFutureWatcher<std::pair<QString, QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        const auto [path, error] = watcher->result();
        isDownloadingURL_ = false;
        urlProgress_->clear();
        if (error.isEmpty()) {
            urlField_->clear();
            viewModel_.importFile(path);
        } else {
            urlError_->setText(error);
        }
        refresh();
    });
    watcher->setFuture(QtConcurrent::run([text, token, self]() -> std::pair<QString, QString> {
        try {
            auto progress = [self](const QString& line) {
                QMetaObject::invokeMethod(qApp, [self, line] {
                    if (self) {
                        self->urlProgress_->setText(line);
                        self->refresh();
                    }
                });
            };
            return {YtDlpDownloader().downloadVideo(text, progress, token), QString()};
        } catch (const core::CancelledError&) {
            return {QString(), QStringLiteral("The download was cancelled.")};
        } catch (const std::exception& error) {
            return {QString(), core::userMessage(error)};
        }
    }));
}

void ImportView::startAnalysis(core::DatabaseService* store) {
    if (!viewModel_.isReadyToAnalyze()) return;
    try {
        const auto project =
            viewModel_.createProject(store ? *store : core::DatabaseService::shared());
        const auto options =
            viewModel_.processingOptions(ClipCount(clipCount_->currentData().toInt()),
                                         ClipLength(clipLength_->currentData().toInt()));
        emit analysisRequested(project, options);
    } catch (const std::exception& error) {
        viewModel_.setErrorMessage(core::userMessage(error));
    }
}

}  // namespace vantorel::import
