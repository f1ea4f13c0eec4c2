#pragma once

#include <QWidget>

namespace vantorel::importer {

// The dimmed layer with a dashed card while files hover over the screen. Its
// symbol pulses and its border's dashes march while it is up.
class DropOverlay : public QWidget {
public:
    explicit DropOverlay(QWidget* parent);
    double symbolScale() const { return symbolScale_; }
    double dashPhase() const { return dashPhase_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    double symbolScale_ = 0.98;
    double dashPhase_ = 0.0;
};

}  // namespace vantorel::importer
