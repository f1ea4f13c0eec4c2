#include "chapters/views/chapter_review_sheet.h"

#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/theme_binding.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantorel::chapters {
namespace {

const QColor kOrange(0xF5, 0x9E, 0x0B);

QString prominentButtonSheet() {
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
               "padding: 5px 14px; font-weight: 600; }"
               "QPushButton:disabled { background: %2; color: %3; }")
        .arg(ui::DS::accent().name(), ui::DS::controlBackground().name(),
             ui::DS::textSecondary().name());
}

QPushButton* makeButton(const QString& title, QWidget* parent, bool prominent = false) {
    auto* button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    if (prominent) ui::bindStyleSheet(button, prominentButtonSheet);
    return button;
}

QLabel* makeSymbol(const QString& name, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(ui::Icons::pixmap(name, color, size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    ui::bindBackground(line, [] { return ui::DS::separator(); });
    return line;
}

// A centred column of a symbol, a text and an optional button between two
// stretches (the empty and the error content).
QWidget* makeMessagePage(QLabel* symbol, QLabel* text, QPushButton* button, int textWidth) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFixedWidth(textWidth);
    column->addWidget(text, 0, Qt::AlignHCenter);
    if (button) column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

}  // namespace

ChapterReviewSheet::ChapterReviewSheet(const core::Project& project,
                                       std::function<void(const core::Project&)> onCached,
                                       ChapterReviewViewModel::Dependencies dependencies,
                                       QWidget* parent)
    : QDialog(parent), model_(new ChapterReviewViewModel(project, std::move(dependencies), this)) {
    setObjectName(QStringLiteral("chapterReviewSheet"));
    setWindowTitle(QStringLiteral("YouTube Chapters"));
    setMinimumSize(520, 420);
    resize(560, 520);
    ui::bindBackground(this, [] { return ui::DS::windowBackground(); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 14);
    header->setSpacing(12);
    header->addWidget(makeSymbol(QStringLiteral("list.number"), ui::DS::accent(), 26, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QFont headline = ui::DS::fontBody();
    headline.setWeight(QFont::DemiBold);
    titles->addWidget(ui::makeLabel(
        QStringLiteral("YouTube Chapters"), headline, [] { return ui::DS::textPrimary(); }, this));
    titles->addWidget(ui::makeLabel(
        QStringLiteral("Source video timestamps for your description"), ui::DS::fontCaption(),
        [] { return ui::DS::textSecondary(); }, this));
    header->addLayout(titles);
    header->addStretch(1);
    auto* done = makeButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("chapters.done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    root->addLayout(header);
    root->addWidget(makeDivider(this));

    stack_ = new QStackedWidget(this);
    root->addWidget(stack_, 1);

    // Generating content
    auto* generating = new QWidget;
    auto* generatingColumn = new QVBoxLayout(generating);
    generatingColumn->setSpacing(16);
    generatingColumn->addStretch(1);
    auto* spinner = new QProgressBar(generating);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(180, 6);
    ui::bindStyleSheet(spinner, [] {
        return QStringLiteral(
                   "QProgressBar { border: none; border-radius: 3px; background: %1; }"
                   "QProgressBar::chunk { border-radius: 3px; background: %2; }")
            .arg(ui::DS::controlBackground().name(), ui::DS::accent().name());
    });
    generatingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    phaseLabel_ = ui::makeLabel(
        {}, ui::DS::fontBody(), [] { return ui::DS::textSecondary(); }, generating);
    phaseLabel_->setObjectName(QStringLiteral("chapters.phase"));
    generatingColumn->addWidget(phaseLabel_, 0, Qt::AlignHCenter);
    generatingColumn->addStretch(1);
    stack_->addWidget(generating);
    generatingPage_ = generating;

    // Error content
    errorLabel_ = ui::makeLabel(
        {}, ui::DS::fontBody(), [] { return ui::DS::textSecondary(); }, this);
    errorLabel_->setObjectName(QStringLiteral("chapters.error"));
    errorLabel_->setTextFormat(Qt::PlainText);
    tryAgain_ = makeButton(QStringLiteral("Try Again"), this, true);
    tryAgain_->setObjectName(QStringLiteral("chapters.tryAgain"));
    connect(tryAgain_, &QPushButton::clicked, this, [this] { model_->generate(true); });
    errorPage_ =
        makeMessagePage(makeSymbol(QStringLiteral("exclamationmark.triangle"), kOrange, 36, this),
                        errorLabel_, tryAgain_, 360);
    stack_->addWidget(errorPage_);

    // Empty content
    emptyLabel_ = ui::makeLabel(
        {}, ui::DS::fontBody(), [] { return ui::DS::textSecondary(); }, this);
    emptyLabel_->setObjectName(QStringLiteral("chapters.empty"));
    generateButton_ = makeButton(QStringLiteral("Generate Chapters"), this, true);
    generateButton_->setObjectName(QStringLiteral("chapters.generate"));
    generateButton_->setDefault(true);
    connect(generateButton_, &QPushButton::clicked, this, [this] { model_->generate(true); });
    emptyPage_ = makeMessagePage(
        makeSymbol(QStringLiteral("list.bullet.rectangle"), ui::DS::textSecondary(), 40, this),
        emptyLabel_, generateButton_, 320);
    stack_->addWidget(emptyPage_);

    // List content
    auto* listPage = new QWidget;
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    list_ = new QListWidget(listPage);
    list_->setObjectName(QStringLiteral("chapters.list"));
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSpacing(2);
    ui::bindStyleSheet(list_, [] {
        return QStringLiteral(
                   "QListWidget { background: %1; padding: 8px 12px; }"
                   "QListWidget::item { border-radius: 6px; }"
                   "QListWidget::item:selected { background: %2; }")
            .arg(ui::DS::windowBackground().name(), ui::DS::controlHover().name());
    });
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                model_->moveChapter(start, row > start ? row - 1 : row);
            });
    listColumn->addWidget(list_, 1);
    listColumn->addWidget(makeDivider(listPage));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 12, 20, 12);
    footer->setSpacing(12);
    regenerate_ = makeButton(QStringLiteral("Regenerate"), listPage);
    regenerate_->setObjectName(QStringLiteral("chapters.regenerate"));
    connect(regenerate_, &QPushButton::clicked, this, [this] { model_->generate(true); });
    footer->addWidget(regenerate_);
    footerMessage_ = new QLabel(listPage);
    footerMessage_->setObjectName(QStringLiteral("chapters.footerMessage"));
    footerMessage_->setFont(ui::DS::fontCaption());
    footerMessage_->setTextFormat(Qt::PlainText);
    footerMessage_->setWordWrap(true);
    footer->addWidget(footerMessage_, 1);
    saveButton_ = makeButton(QStringLiteral("Save File\u2026"), listPage);
    saveButton_->setObjectName(QStringLiteral("chapters.saveFile"));
    saveButton_->setToolTip(
        QStringLiteral("Save the chapters as a text file in the export folder"));
    connect(saveButton_, &QPushButton::clicked, model_, &ChapterReviewViewModel::saveFile);
    footer->addWidget(saveButton_);
    copyButton_ = makeButton(QStringLiteral("Copy"), listPage, true);
    copyButton_->setObjectName(QStringLiteral("chapters.copy"));
    copyButton_->setToolTip(
        QStringLiteral("Copy the chapters for your video description (%1)")
            .arg(QKeySequence(QStringLiteral("Ctrl+Shift+C")).toString(QKeySequence::NativeText)));
    connect(copyButton_, &QPushButton::clicked, model_, &ChapterReviewViewModel::copyChapters);
    footer->addWidget(copyButton_);
    listColumn->addLayout(footer);
    stack_->addWidget(listPage);
    listPage_ = listPage;

    auto* copyShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")), this);
    connect(copyShortcut, &QShortcut::activated, this, [this] {
        if (model_->content() == ChapterReviewViewModel::Content::list && model_->canExport())
            model_->copyChapters();
    });

    connect(model_, &ChapterReviewViewModel::chaptersReset, this, &ChapterReviewSheet::buildList,
            Qt::QueuedConnection);
    connect(model_, &ChapterReviewViewModel::changed, this, &ChapterReviewSheet::sync);
    if (onCached) connect(model_, &ChapterReviewViewModel::cached, this, std::move(onCached));
    sync();
}

void ChapterReviewSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    QMetaObject::invokeMethod(model_, &ChapterReviewViewModel::loadOnAppear, Qt::QueuedConnection);
}

void ChapterReviewSheet::buildList() {
    list_->clear();
    const auto& chapters = model_->chapters();
    for (const auto& chapter : chapters) {
        auto* item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, chapter.id);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 2, 6, 2);
        line->setSpacing(12);
        auto* time = ui::makeLabel(
            ChapterExportService::formatTimestamp(chapter.timestamp), ui::DS::fontMono(),
            [] { return ui::DS::textSecondary(); }, row);
        time->setFixedWidth(64);
        line->addWidget(time);
        auto* field = new QLineEdit(chapter.title, row);
        field->setPlaceholderText(QStringLiteral("Chapter title"));
        field->setObjectName(QStringLiteral("chapters.title"));
        const QUuid id = chapter.id;
        connect(field, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            const auto& list = model_->chapters();
            for (int i = 0; i < int(list.size()); ++i)
                if (list[std::size_t(i)].id == id) return model_->setTitle(i, text);
        });
        line->addWidget(field, 1);
        auto* badgeBox = new QWidget(row);
        badgeBox->setFixedWidth(72);
        auto* badgeLine = new QHBoxLayout(badgeBox);
        badgeLine->setContentsMargins(0, 0, 0, 0);
        badgeLine->addStretch(1);
        const QString label = ChapterReviewViewModel::sourceLabel(chapter.source);
        if (!label.isEmpty()) {
            auto* badge = new QLabel(label, badgeBox);
            badge->setObjectName(QStringLiteral("chapters.badge"));
            QFont small = ui::DS::fontCaption();
            small.setPixelSize(std::max(9, small.pixelSize() - 1));
            badge->setFont(small);
            ui::bindStyleSheet(badge, [] {
                QColor fill = ui::DS::textSecondary();
                fill.setAlphaF(0.15);
                return QStringLiteral(
                           "QLabel { background: %1; color: %2; border-radius: 8px; "
                           "padding: 2px 6px; }")
                    .arg(fill.name(QColor::HexArgb), ui::DS::textSecondary().name());
            });
            badgeLine->addWidget(badge);
        }
        line->addWidget(badgeBox);
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
    sync();
}

void ChapterReviewSheet::sync() {
    using Content = ChapterReviewViewModel::Content;
    const auto content = model_->content();
    stack_->setCurrentWidget(content == Content::generating ? generatingPage_
                             : content == Content::error    ? errorPage_
                             : content == Content::list     ? listPage_
                                                            : emptyPage_);
    phaseLabel_->setText(model_->phaseText());
    errorLabel_->setText(model_->errorMessage().value_or(QString()));
    tryAgain_->setVisible(model_->hasTranscript());
    emptyLabel_->setText(
        model_->hasTranscript()
            ? QStringLiteral("Generate chapters from the transcript and on-screen "
                             "titles.")
            : QStringLiteral("Transcribe this video first, then generate chapters."));
    // Wrapped labels in a centred column: their height follows their text.
    for (QLabel* label : {errorLabel_, emptyLabel_})
        label->setMinimumHeight(label->heightForWidth(label->width()));
    generateButton_->setVisible(model_->hasTranscript());
    generateButton_->setEnabled(!model_->isLoading());
    regenerate_->setEnabled(model_->canRegenerate());

    const auto problem = model_->validationMessage();
    if (const auto& status = model_->statusMessage()) {
        footerMessage_->setText(*status);
        footerMessage_->setStyleSheet(
            QStringLiteral("color: %1;").arg(ui::DS::textSecondary().name()));
    } else if (problem) {
        footerMessage_->setText(*problem);
        footerMessage_->setStyleSheet(QStringLiteral("color: %1;").arg(kOrange.name()));
    } else {
        footerMessage_->clear();
    }
    saveButton_->setEnabled(!problem);
    copyButton_->setEnabled(!problem);
    if (content == Content::list && list_->count() != int(model_->chapters().size())) buildList();
}

}  // namespace vantorel::chapters
