#pragma once

#include <QLayout>
#include <QList>

namespace vantorel::ui {

// The item list every hand-written layout keeps: it owns its items (deleted
// with the layout) and hands them out by index. Layouts derive from it and
// only say where the items go.
class ItemListLayout : public QLayout {
public:
    using QLayout::QLayout;
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

protected:
    const QList<QLayoutItem*>& items() const { return items_; }

private:
    QList<QLayoutItem*> items_;
};

}  // namespace vantorel::ui
