#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel::transcript {

// The find-and-replace sheet's status line and its colour.
struct FindReplaceStatus {
    QString text;
    QColor color;
};

// First rule that applies: the last Replace All found nothing; no find text;
// the live match count.
FindReplaceStatus findReplaceStatus(const QString& find, int count,
                                    std::optional<int> lastReplaceCount = std::nullopt);

// Find and replacement both non-blank and something matches. Identical texts
// are allowed: the model answers them with 0, which the sheet reports.
bool canReplaceAll(const QString& find, const QString& replace, int count);

// "Edit Word": corrects one word; with two or more occurrences it also offers
// to continue in the find-and-replace sheet. Return in the field saves, also
// when blank (the model ignores a blank correction); no button answers Return.
class WordEditSheet : public QDialog {
    Q_OBJECT
public:
    WordEditSheet(const QString& original, const QString& text, int matchCount,
                  QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QLabel* occurrencesLabel() const { return occurrences_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* replaceAllButton() const { return replaceAll_; }
    QPushButton* cancelButton() const { return cancel_; }
    const QString& original() const { return original_; }

signals:
    void saveRequested(const QString& text);
    void replaceAllRequested(const QString& original, const QString& text);

private:
    void refresh();

    QString original_;
    QLineEdit* field_ = nullptr;
    QLabel* occurrences_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// "Insert Word Before" / "Insert Word After": adds a word the recogniser
// missed next to an anchor word; its timing comes from the silence around it.
class WordInsertSheet : public QDialog {
    Q_OBJECT
public:
    WordInsertSheet(const QString& anchorWord, bool after, QWidget* parent = nullptr);

    static QString titleFor(bool after);
    static QString subtitleFor(const QString& anchorWord, bool after);

    QLineEdit* field() const { return field_; }
    QPushButton* insertButton() const { return insert_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void insertRequested(const QString& text);

private:
    QLineEdit* field_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// "Find & Replace All": counts matching words while the user types and
// corrects every one of them in the project's transcript. The sheet closes
// when something was replaced and stays open saying why otherwise.
class FindReplaceAllSheet : public QDialog {
    Q_OBJECT
public:
    // `count` answers how many words match a find text (trimmed by the
    // caller's model) under a Match Case setting; `replace` runs the
    // replacement and answers the number of words changed.
    using Counter = std::function<int(const QString& find, bool matchCase)>;
    using Replacer =
        std::function<int(const QString& find, const QString& replace, bool matchCase)>;

    FindReplaceAllSheet(Counter count, Replacer replace, const QString& find = {},
                        const QString& replacement = {}, QWidget* parent = nullptr);

    QLineEdit* findField() const { return find_; }
    QLineEdit* replaceField() const { return replace_; }
    QCheckBox* matchCase() const { return matchCase_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* replaceButton() const { return replaceButton_; }
    std::optional<int> lastReplaceCount() const { return lastReplaceCount_; }
    // Shows a failure of the last replacement instead of the count.
    void setFailure(const QString& message);
    void replaceAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    Counter count_;
    Replacer replacer_;
    QLineEdit* find_ = nullptr;
    QLineEdit* replace_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    std::optional<int> lastReplaceCount_;
    QString failure_;
};

}  // namespace vantorel::transcript
