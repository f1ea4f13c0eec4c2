#include "transcript/word_chip_accessibility.h"

#include "transcript/project_transcript_sheet.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace vantorel::transcript {
namespace {

// One painted chip of a row: a button named after what a click makes of it.
class WordChipAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    WordChipAccessible(SentenceWordsWidget* row, int index) : row_(row), index_(index) {}

    bool isValid() const override { return row_ && index_ < row_->wordCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return row_ && row_->window() ? row_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return row_ ? QAccessible::queryAccessibleInterface(row_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
            case QAccessible::Name:
                return row_->chipAccessibleLabel(index_);
            case QAccessible::Description:
                return row_->chipAccessibleHint(index_);
            case QAccessible::Help:
                return row_->chipHelp(index_);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect chip = row_->chipRect(index_);
        return {row_->mapToGlobal(chip.topLeft()), chip.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid() || !row_->isVisible()) s.invisible = true;
        if (isValid() && !row_->isEnabled()) s.disabled = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) row_->pressChip(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SentenceWordsWidget> row_;
    int index_;
};

// A sentence row: its chips are its children.
class SentenceWordsAccessible : public QAccessibleWidget {
public:
    explicit SentenceWordsAccessible(SentenceWordsWidget* row)
        : QAccessibleWidget(row, QAccessible::Grouping), ids_(std::size_t(row->wordCount()), 0) {}
    ~SentenceWordsAccessible() override {
        for (QAccessible::Id id : ids_)
            if (id) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(ids_.size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || std::size_t(index) >= ids_.size()) return nullptr;
        QAccessible::Id& id = ids_[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new WordChipAccessible(row(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == child) return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = row()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (row()->chipRect(i).contains(local)) return child(i);
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return row()->timeText();
        return QAccessibleWidget::text(t);
    }

private:
    SentenceWordsWidget* row() const { return static_cast<SentenceWordsWidget*>(widget()); }
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* wordChipRows(const QString&, QObject* object) {
    if (auto* row = qobject_cast<SentenceWordsWidget*>(object))
        return new SentenceWordsAccessible(row);
    return nullptr;
}

}  // namespace

void installWordChipAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(wordChipRows);
        return true;
    }();
    (void)installed;
}

}  // namespace vantorel::transcript
