#pragma once

#include <QWidget>

class QLabel;

namespace vantorel::app {

// The window's home while no import screen is installed: the logo, what
// Vantorel does, the commands that start work, and the store's state.
class HomeView : public QWidget {
    Q_OBJECT
public:
    explicit HomeView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshStoreNotice();
    QLabel* storeNotice_ = nullptr;
};

}  // namespace vantorel::app
