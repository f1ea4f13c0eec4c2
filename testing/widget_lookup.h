#pragma once

#include <QApplication>
#include <QWidget>

namespace vantorel::testing {

// The first visible widget of type T: a visible top-level window of that type,
// else a visible child of a visible window. Hidden leftovers (a sheet closed
// earlier and not yet deleted) never match.
template <typename T>
T* findVisible() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* found = qobject_cast<T*>(w)) return found;
        for (auto* inside : w->findChildren<T*>())
            if (inside->isVisible()) return inside;
    }
    return nullptr;
}

}  // namespace vantorel::testing
