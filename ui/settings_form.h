#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vantorel::ui {

// A titled group of settings rows on a card, rows divided by hairlines.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    // A row with a label on the left and a control on the right.
    void addRow(const QString& label, QWidget* control);
    // A row that spans the card (sliders, texts).
    void addWidget(QWidget* widget);
    QWidget* card() const { return card_; }

private:
    void addDivider();

    QWidget* card_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    int count_ = 0;
};

// A scrolling page of sections with the settings window's margins.
QWidget* makeSettingsPage(QWidget* parent, QVBoxLayout** column);
// A help text under a control, in the caption font and secondary colour.
QWidget* makeHelpText(const QString& text, QWidget* parent);

}  // namespace vantorel::ui
