#include "transcript/word_sheets.h"

#include "ui/design_tokens.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantorel::transcript {

namespace DS = ui::DS;

FindReplaceStatus findReplaceStatus(const QString& find, int count,
                                    std::optional<int> lastReplaceCount) {
    if (lastReplaceCount == 0) return {QStringLiteral("No matches found."), DS::danger()};
    if (find.trimmed().isEmpty())
        return {QStringLiteral("Enter a word to find."), DS::textSecondary()};
    if (count == 1) return {QStringLiteral("1 occurrence"), DS::textPrimary()};
    return {QStringLiteral("%1 occurrences").arg(std::max(count, 0)),
            count < 1 ? DS::textSecondary() : DS::textPrimary()};
}

bool canReplaceAll(const QString& find, const QString& replace, int count) {
    return !find.trimmed().isEmpty() && !replace.trimmed().isEmpty() && count > 0;
}

namespace {

QVBoxLayout* sheetColumn(QDialog* sheet, int width) {
    sheet->setFixedWidth(width);
    auto* column = new QVBoxLayout(sheet);
    column->setSpacing(16);
    column->setContentsMargins(20, 20, 20, 20);
    return column;
}

QLabel* headline(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = DS::fontBody();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:%1").arg(DS::textPrimary().name()));
    return label;
}

QLabel* caption(const QString& text, QWidget* parent, bool strong = false) {
    auto* label = new QLabel(text, parent);
    label->setFont(strong ? DS::fontCaptionStrong() : DS::fontCaption());
    label->setStyleSheet(QStringLiteral("color:%1").arg(DS::textSecondary().name()));
    label->setWordWrap(true);
    return label;
}

QLineEdit* wordField(const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    QFont font = DS::fontBody();
    font.setWeight(QFont::DemiBold);
    field->setFont(font);
    field->setClearButtonEnabled(false);
    return field;
}

// A sheet's button; no button of these sheets answers Return unless asked.
QPushButton* sheetButton(const QString& title, QWidget* parent, bool prominent = false) {
    auto* button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    if (prominent)
        button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:"
                                             "6px;padding:4px 14px;font-weight:600}"
                                             "QPushButton:disabled{background:%2;color:%3}")
                                  .arg(DS::accent().name(), DS::controlBackground().name(),
                                       DS::textSecondary().name()));
    return button;
}

void focusWhenShown(QWidget* field) {
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    field->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// ---- WordEditSheet ------------------------------------------------------------------

WordEditSheet::WordEditSheet(const QString& original, const QString& text, int matchCount,
                             QWidget* parent)
    : QDialog(parent), original_(original) {
    setObjectName(QStringLiteral("wordTrim.editSheet"));
    setWindowTitle(QStringLiteral("Edit Word"));
    auto* column = sheetColumn(this, 320);
    column->addWidget(headline(QStringLiteral("Edit Word"), this));
    column->addWidget(caption(QStringLiteral("Original: \"%1\"").arg(original), this));
    field_ = wordField(QStringLiteral("Corrected word"), this);
    field_->setText(text);
    column->addWidget(field_);
    occurrences_ = caption(QStringLiteral("%1 occurrences in transcript").arg(matchCount), this);
    occurrences_->setVisible(matchCount >= 2);
    column->addWidget(occurrences_);

    auto* row = new QHBoxLayout;
    cancel_ = sheetButton(QStringLiteral("Cancel"), this);
    replaceAll_ = sheetButton(QStringLiteral("Replace All…"), this);
    replaceAll_->setToolTip(QStringLiteral("Replace every instance of this word"));
    replaceAll_->setVisible(matchCount >= 2);
    save_ = sheetButton(QStringLiteral("Save"), this, true);
    row->addWidget(cancel_);
    if (matchCount >= 2) row->addWidget(replaceAll_);
    row->addStretch();
    row->addWidget(save_);
    column->addLayout(row);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] {
        emit saveRequested(field_->text());
        accept();
    });
    // Return saves even a blank text; the correction is then ignored.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        emit saveRequested(field_->text());
        accept();
    });
    connect(replaceAll_, &QPushButton::clicked, this, [this] {
        const QString typed = field_->text();
        accept();
        emit replaceAllRequested(original_, typed);
    });
    connect(field_, &QLineEdit::textChanged, this, &WordEditSheet::refresh);
    refresh();
    focusWhenShown(field_);
}

void WordEditSheet::refresh() {
    const bool blank = field_->text().trimmed().isEmpty();
    save_->setEnabled(!blank);
    replaceAll_->setEnabled(!blank);
}

// ---- WordInsertSheet ------------------------------------------------------------------

QString WordInsertSheet::titleFor(bool after) {
    return after ? QStringLiteral("Insert Word After") : QStringLiteral("Insert Word Before");
}

QString WordInsertSheet::subtitleFor(const QString& anchorWord, bool after) {
    return (after ? QStringLiteral("Adds a missed word just after ")
                  : QStringLiteral("Adds a missed word just before ")) +
           QStringLiteral("\"%1\".").arg(anchorWord);
}

WordInsertSheet::WordInsertSheet(const QString& anchorWord, bool after, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("wordTrim.insertSheet"));
    setWindowTitle(titleFor(after));
    auto* column = sheetColumn(this, 340);
    column->addWidget(headline(titleFor(after), this));
    column->addWidget(caption(subtitleFor(anchorWord, after), this));
    field_ = wordField(QStringLiteral("Missed word"), this);
    column->addWidget(field_);
    column->addWidget(caption(
        QStringLiteral("Timing is inferred from silence around \"%1\".").arg(anchorWord), this));
    auto* row = new QHBoxLayout;
    cancel_ = sheetButton(QStringLiteral("Cancel"), this);
    insert_ = sheetButton(QStringLiteral("Insert"), this, true);
    row->addWidget(cancel_);
    row->addStretch();
    row->addWidget(insert_);
    column->addLayout(row);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    const auto insert = [this] {
        emit insertRequested(field_->text());
        accept();
    };
    connect(insert_, &QPushButton::clicked, this, insert);
    connect(field_, &QLineEdit::returnPressed, this, insert);
    connect(field_, &QLineEdit::textChanged, this,
            [this] { insert_->setEnabled(!field_->text().trimmed().isEmpty()); });
    insert_->setEnabled(false);
    focusWhenShown(field_);
}

// ---- FindReplaceAllSheet ----------------------------------------------------------------

FindReplaceAllSheet::FindReplaceAllSheet(Counter count, Replacer replace, const QString& find,
                                         const QString& replacement, QWidget* parent)
    : QDialog(parent), count_(std::move(count)), replacer_(std::move(replace)) {
    setObjectName(QStringLiteral("wordTrim.findReplaceSheet"));
    setWindowTitle(QStringLiteral("Find & Replace All"));
    auto* column = sheetColumn(this, 360);
    column->addWidget(headline(QStringLiteral("Find & Replace All"), this));
    column->addWidget(caption(
        QStringLiteral("Correct every matching word in captions and the transcript."), this));

    auto* fields = new QVBoxLayout;
    fields->setSpacing(8);
    find_ = new QLineEdit(find, this);
    find_->setPlaceholderText(QStringLiteral("Misspelled word"));
    replace_ = new QLineEdit(replacement, this);
    replace_->setPlaceholderText(QStringLiteral("Correct spelling"));
    fields->addWidget(caption(QStringLiteral("Find"), this, true));
    fields->addWidget(find_);
    fields->addWidget(caption(QStringLiteral("Replace with"), this, true));
    fields->addWidget(replace_);
    column->addLayout(fields);

    matchCase_ = new QCheckBox(QStringLiteral("Match Case"), this);
    matchCase_->setFont(DS::fontCaption());
    column->addWidget(matchCase_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("findReplace.status"));
    status_->setFont(DS::fontCaption());
    status_->setWordWrap(true);
    column->addWidget(status_);

    auto* row = new QHBoxLayout;
    auto* cancel = sheetButton(QStringLiteral("Cancel"), this);
    replaceButton_ = sheetButton(QStringLiteral("Replace All"), this, true);
    replaceButton_->setDefault(true);
    row->addWidget(cancel);
    row->addStretch();
    row->addWidget(replaceButton_);
    column->addLayout(row);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(replaceButton_, &QPushButton::clicked, this, &FindReplaceAllSheet::replaceAll);
    // "No matches found." answers the last Replace All and stays until the
    // sheet closes; a store failure only until the question changes.
    const auto edited = [this] {
        failure_.clear();
        refresh();
    };
    connect(find_, &QLineEdit::textChanged, this, edited);
    connect(replace_, &QLineEdit::textChanged, this, edited);
    connect(matchCase_, &QCheckBox::toggled, this, edited);
    find_->installEventFilter(this);
    replace_->installEventFilter(this);
    refresh();
    focusWhenShown(find.isEmpty() ? find_ : replace_);
}

bool FindReplaceAllSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == find_) {
                replace_->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (watched == replace_) {
                replaceAll();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FindReplaceAllSheet::refresh() {
    const int count = count_ ? count_(find_->text().trimmed(), matchCase_->isChecked()) : 0;
    FindReplaceStatus status = findReplaceStatus(find_->text(), count, lastReplaceCount_);
    if (!failure_.isEmpty()) status = {failure_, DS::danger()};
    status_->setText(status.text);
    status_->setStyleSheet(QStringLiteral("color:%1").arg(status.color.name()));
    replaceButton_->setEnabled(canReplaceAll(find_->text(), replace_->text(), count));
}

void FindReplaceAllSheet::setFailure(const QString& message) {
    failure_ = message;
    refresh();
}

void FindReplaceAllSheet::replaceAll() {
    const int count = count_ ? count_(find_->text().trimmed(), matchCase_->isChecked()) : 0;
    if (!canReplaceAll(find_->text(), replace_->text(), count) || !replacer_) return;
    failure_.clear();
    const int replaced =
        replacer_(find_->text().trimmed(), replace_->text().trimmed(), matchCase_->isChecked());
    if (replaced >= 1) {
        lastReplaceCount_.reset();
        accept();
        return;
    }
    // A failed store says so itself (setFailure) instead of "No matches found.".
    if (failure_.isEmpty()) lastReplaceCount_ = 0;
    refresh();
}

}  // namespace vantorel::transcript
