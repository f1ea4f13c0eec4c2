#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantorel::app {

// One informational page of the introduction: a symbol, a title and a text.
class OnboardingPage : public QWidget {
    Q_OBJECT
public:
    OnboardingPage(const QString& icon, const QString& title, const QString& description,
                   QWidget* parent = nullptr);
};

// The three-page introduction shown until "hasCompletedOnboarding" is set.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageCount = 3;

    explicit OnboardingView(QWidget* parent = nullptr);

    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    void next();
    void back();
    // Writes "hasCompletedOnboarding" and announces completion.
    void getStarted();

    QPushButton* backButton() const { return back_; }
    QPushButton* forwardButton() const { return forward_; }
    QPushButton* getStartedButton() const { return getStarted_; }
    // Index of the highlighted dot.
    int highlightedDot() const { return currentPage_; }

signals:
    void completed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateChrome();
    void slideTo(int page, bool forward);

    int currentPage_ = 0;
    QStackedWidget* pages_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QPushButton* getStarted_ = nullptr;
    QWidget* backSpacer_ = nullptr;
    QWidget* forwardSpacer_ = nullptr;
    QWidget* dots_ = nullptr;
};

}  // namespace vantorel::app
