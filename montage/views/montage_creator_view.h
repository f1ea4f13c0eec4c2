#pragma once

#include "montage/montage_session.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QGridLayout;
class QWidget;

namespace vantorel::ui {
class ToggleSwitch;
}

// The montage sheet, "AI Master Editor": choose a mode and options, watch the
// analysis, review the storyboard, export the master edit. A view over
// MontageSession; closing it stops nothing that is running.
namespace vantorel::montage {

class MontageCreatorView : public QWidget {
    Q_OBJECT
public:
    // The size it opens at; it shrinks to a small screen (the pages scroll
    // above their buttons) and grows with a larger window.
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 720;
    static constexpr int kMinimumWidth = 480;
    static constexpr int kMinimumHeight = 380;

    // Takes ownership of the session.
    explicit MontageCreatorView(MontageSession* session, QWidget* parent = nullptr);

    MontageSession& session() const { return *session_; }
    QSize sizeHint() const override { return {kWidth, kHeight}; }
    // The song chooser behind "Choose Song…"; the default asks with a file dialog.
    void setSongChooser(std::function<std::optional<QString>()> chooser) {
        songChooser_ = std::move(chooser);
    }

signals:
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildConfigure();
    QWidget* buildAnalyzing();
    QWidget* buildReview();
    QWidget* buildExporting();
    QWidget* buildDone();
    void refresh();
    void refreshConfigure();
    void refreshAnalyzing();
    void refreshReview();
    void chooseSong();
    void openPreview(const core::Clip& clip);

    MontageSession* session_;
    std::function<std::optional<QString>()> songChooser_;
    QStackedWidget* pages_ = nullptr;
    // header
    QWidget* tile_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QPushButton* close_ = nullptr;
    // configure
    std::vector<QPushButton*> modeCards_;
    ui::ToggleSwitch* orderSwitch_ = nullptr;
    QLabel* orderTitle_ = nullptr;
    QLabel* orderNote_ = nullptr;
    QWidget* orderRow_ = nullptr;
    ui::ToggleSwitch* captionSwitch_ = nullptr;
    QLabel* captionNote_ = nullptr;
    QWidget* captionRow_ = nullptr;
    QWidget* songSection_ = nullptr;
    QPushButton* songButton_ = nullptr;
    QLabel* songLabel_ = nullptr;
    QPushButton* songClear_ = nullptr;
    std::vector<QPushButton*> durationButtons_;
    QLabel* durationNote_ = nullptr;
    QLabel* noMomentsWarning_ = nullptr;
    QPushButton* start_ = nullptr;
    // analyzing
    QLabel* analyzingIcon_ = nullptr;
    QProgressBar* analysisBar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* narrativeNote_ = nullptr;
    QVBoxLayout* stepRows_ = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> stepLabels_;
    // review
    QLabel* narrativeStrip_ = nullptr;
    QLabel* banner_ = nullptr;
    QWidget* storyboard_ = nullptr;
    QScrollArea* storyboardScroll_ = nullptr;
    QLabel* exportErrorLabel_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLabel* exportNote_ = nullptr;
    // exporting and done
    QProgressBar* exportBar_ = nullptr;
    QLabel* doneSummary_ = nullptr;
};

// Transition label of a storyboard card; empty for a hard cut.
QString transitionLabel(Transition transition);
// Colour of a card's score: success ≥ 0.8, accent ≥ 0.6, warning ≥ 0.4, else grey.
QColor scoreColor(double score);

}  // namespace vantorel::montage
