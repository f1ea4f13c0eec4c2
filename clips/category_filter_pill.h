#pragma once

#include "core/scoring_types.h"

#include <QPushButton>

#include <functional>

namespace vantorel::clips {

// One category of the grid's filter row: "Insight", "Story", ...; tinted with
// the accent colour while selected.
class CategoryFilterPill : public QPushButton {
    Q_OBJECT
public:
    CategoryFilterPill(core::ClipCategory category, bool isSelected, std::function<void()> onTap,
                       QWidget* parent = nullptr);

    core::ClipCategory category() const { return category_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // The category's raw value capitalised ("controversy" → "Controversy").
    static QString title(core::ClipCategory category);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    core::ClipCategory category_;
    bool selected_;
};

}  // namespace vantorel::clips
