#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vantorel::importer {

// A tinted rounded row with a warning symbol, a message and a close button.
class WarningRow : public QWidget {
public:
    WarningRow(QLabel** text, QPushButton** close, QWidget* parent, int padding);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace vantorel::importer
