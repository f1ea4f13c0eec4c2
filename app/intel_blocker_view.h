#pragma once

#include <QWidget>

class QPushButton;

namespace vantorel::app {

// Fills the window on a processor Vantorel does not support (see
// isSupportedHardware): what is needed, a link to the requirements and Quit.
class IntelBlockerView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kRequirementsUrl = "https://vantorel.ai/requirements";

    explicit IntelBlockerView(QWidget* parent = nullptr);

    QPushButton* learnMoreButton() const { return learnMore_; }
    QPushButton* quitButton() const { return quit_; }

signals:
    void quitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* learnMore_ = nullptr;
    QPushButton* quit_ = nullptr;
};

}  // namespace vantorel::app
