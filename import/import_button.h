#pragma once

#include <QPushButton>

namespace vantorel::ui {
class TurningIndicator;
}

namespace vantorel::importer {

// The Import button: while a download runs, a turning indicator stands before
// its "Importing…".
class ImportButton : public QPushButton {
public:
    ImportButton(const QString& text, QWidget* parent);
    ui::TurningIndicator* indicator() const { return indicator_; }
    void setBusy(bool busy, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the style draws the icon: the label (icon, 4 points, text) is
    // centred in the contents.
    void place();

    ui::TurningIndicator* indicator_;
};

}  // namespace vantorel::importer
