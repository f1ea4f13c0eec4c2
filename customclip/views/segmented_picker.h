#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;

namespace vantorel::customclip::views {

// A row of joined segments of which exactly one is chosen.
class SegmentedPicker : public QWidget {
public:
    SegmentedPicker(const QStringList& titles, QWidget* parent = nullptr);

    int current() const { return current_; }
    // Shows `index` as chosen without calling onChanged.
    void setCurrent(int index);
    QPushButton* segment(int index) const { return segments_.at(std::size_t(index)); }

    // Called when the user chooses another segment.
    std::function<void(int index)> onChanged;

private:
    std::vector<QPushButton*> segments_;
    int current_ = 0;
};

}  // namespace vantorel::customclip::views
