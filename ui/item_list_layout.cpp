/*
 * Holds a layout's items in a list that owns them until takeAt() hands one over.
 */
#include "ui/item_list_layout.h"

namespace vantorel::ui {

ItemListLayout::~ItemListLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ItemListLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int ItemListLayout::count() const {
    return int(items_.size());
}

QLayoutItem* ItemListLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index) {
    // Past the end this gives nullptr, which is what ends the destructor's loop.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

}  // namespace vantorel::ui
