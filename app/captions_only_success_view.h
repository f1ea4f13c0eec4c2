#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace vantorel::app {

// The screen shown when a standalone subtitle file has been written: its
// path, "Reveal in File Manager" and "Done".
class CaptionsOnlySuccessView : public QWidget {
    Q_OBJECT
public:
    CaptionsOnlySuccessView(const QString& filePath, std::function<void()> onDismiss,
                            QWidget* parent = nullptr);

    QString filePath() const { return filePath_; }
    QPushButton* revealButton() const { return reveal_; }
    QPushButton* doneButton() const { return done_; }
    // Replaces the opener used by Reveal (tests).
    void setRevealer(std::function<void(const QString&)> revealer) {
        revealer_ = std::move(revealer);
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString filePath_;
    std::function<void()> onDismiss_;
    std::function<void(const QString&)> revealer_;
    QPushButton* reveal_ = nullptr;
    QPushButton* done_ = nullptr;
};

}  // namespace vantorel::app
