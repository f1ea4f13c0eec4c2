#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace vantorel::app {

// The status banner at the top of the main window: a symbol, the message, an
// optional action button and a dismiss button.
class FoundationModelsStatusBanner : public QWidget {
    Q_OBJECT
public:
    explicit FoundationModelsStatusBanner(QWidget* parent = nullptr);

    void setContent(const QString& message, const std::optional<QString>& actionTitle);
    QString message() const;
    QPushButton* actionButton() const { return action_; }
    QPushButton* dismissButton() const { return dismiss_; }

signals:
    void actionTriggered();
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* symbol_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* action_ = nullptr;
    QPushButton* dismiss_ = nullptr;
};

}  // namespace vantorel::app
