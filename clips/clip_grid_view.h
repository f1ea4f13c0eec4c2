#pragma once

#include "clips/clip_grid_view_model.h"
#include "core/project.h"

#include <QHash>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace vantorel::projects {
class ProcessingView;
}
namespace vantorel::ui {
class TurningIndicator;
}

namespace vantorel::clips {

class CategoryFilterPill;
class ClipCard;
class ClipGridFlowLayout;
class ClipGridView;
class ClipThumbnailLoader;
class ViralityHeatmapView;
class WhyThisClipCard;
namespace gridparts {
class RunningButtonLabel;
}

// A command another screen adds to the grid's toolbar (chapters, custom clip,
// transcript, interview clip, montage), each its own button in the order
// given. `run` gets the grid, for sheets to open over and for its model
// (reload the clips, show a banner). A command with `items` is a menu of them.
struct ClipGridCommand {
    ClipGridCommand() = default;
    ClipGridCommand(QString objectName, QString title, QString symbol, QString toolTip,
                    std::function<void(ClipGridView& grid)> run)
        : objectName(std::move(objectName)),
          title(std::move(title)),
          symbol(std::move(symbol)),
          toolTip(std::move(toolTip)),
          run(std::move(run)) {}

    QString objectName;  // e.g. "clipGrid.chapters"; tests find the action by it
    QString title;
    QString symbol;
    QString toolTip;
    std::function<void(ClipGridView& grid)> run;
    std::vector<ClipGridCommand> items;
    // Disabled while the project has no clips.
    bool needsClips = false;
};

// What the grid asks of the shell.
struct ClipGridActions {
    std::function<void()> onStartNewProject;
    std::function<void()> onOpenProjects;  // empty: no "All Projects" button
    // Card actions; empty hides the card's button.
    std::function<void(ClipGridView& grid, const core::Clip& clip)> onEditClip;
    std::function<void(ClipGridView& grid, const core::Clip& clip)> onExportClip;
    // "Export All": every clip of the project, whatever the filter; empty hides it.
    std::function<void(ClipGridView& grid, const std::vector<core::Clip>& clips)> onExportClips;
    std::vector<ClipGridCommand> commands;  // toolbar buttons after Re-Analyze
    // A click on the heat map at `seconds` of the source: where a clip of
    // one's own starts. Empty: the moment plays in the nearest card.
    std::function<void(ClipGridView& grid, double seconds)> onHeatmapMoment;
};

// The gallery of one project's clips: toolbar (projects, search, categories,
// grid or list, sort, Generate More, Re-Analyze), the heat map of the source,
// one banner at a time, and the cards. A thin view over ClipGridViewModel.
class ClipGridView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGenerateMoreBannerMs = 5000;
    static constexpr int kAnalysisBannerMs = 6000;
    static constexpr int kTranscriptBannerDelayMs = 120;
    static constexpr int kTranscriptBannerMs = 8000;

    ClipGridView(const core::Project& project, ClipGridActions actions,
                 ClipGridServices services = {}, QWidget* parent = nullptr);
    ~ClipGridView() override;

    ClipGridViewModel& viewModel() const { return *model_; }

    // ---- State the tests read ------------------------------------------------
    std::optional<QUuid> playingClipID() const { return playingClipID_; }
    QList<ClipCard*> cards() const;
    const std::optional<QString>& analysisCompleteBanner() const { return analysisBanner_; }
    const std::optional<QString>& longFormProgressBanner() const { return longFormBanner_; }
    // The banner text shown now (the Generate More card shows its status).
    QString visibleBannerText() const;
    // Created at or after the start of the last re-analysis.
    bool isMarkedNew(const core::Clip& clip) const;
    QMessageBox* pendingConfirmation() const { return confirmation_; }
    // The processing screen of a running re-analysis, over the grid.
    projects::ProcessingView* reAnalysisOverlay() const { return overlay_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* generateMoreButton() const { return generateMore_; }
    QPushButton* reAnalyzeButton() const { return reAnalyze_; }
    QToolButton* gridButton() const { return gridButton_; }
    QToolButton* listButton() const { return listButton_; }
    QToolButton* sortButton() const { return sortButton_; }
    QPushButton* exportAllButton() const { return exportAll_; }
    // The toolbar's command buttons (null without commands), and one command
    // or menu item by its object name (null when there is none).
    QToolBar* commandBar() const { return commandBar_; }
    QAction* commandAction(const QString& objectName) const;
    const core::Project& project() const { return project_; }
    QList<CategoryFilterPill*> pills() const { return pills_; }
    ClipThumbnailLoader& thumbnailLoader() const { return *loader_; }
    ViralityHeatmapView* heatmap() const { return heatmap_; }
    // Plays the shown clip at a moment of the source (seconds) inline, from that
    // moment: the heat map's click. The best clip covering it, else the nearest.
    void playMomentAt(double seconds);
    bool isShowingHeatmap() const;

    // ---- Actions (buttons and cards call these) -------------------------------
    void beginInlinePlayback(const QUuid& clipId);
    // The card playing inline stops: the editor or a sheet takes over.
    void stopInlinePlayback();
    void requestDelete(const core::Clip& clip);
    void showWhyThisClip(const core::Clip& clip);
    void requestReAnalysis();
    void startReAnalysis();

    // Notice handlers.
    void handleAnalysisComplete(const QVariantMap& userInfo);
    void handleLongFormNotice(const QString& name, const QVariantMap& userInfo);
    void handleClipMetadataDidUpdate(const QVariantMap& userInfo);
    // A clip was just made from the transcript: reloads, then announces it
    // with an Undo that deletes it again.
    void announceTranscriptClip(const QUuid& clipId);
    // The project's transcript sheet is open over the grid: it reloads the
    // clips itself, so clip-update notices wait until it and its clip are done.
    void setProjectTranscriptShown(bool shown) { showProjectTranscript_ = shown; }
    void undoTranscriptClip();
    QPushButton* bannerUndoButton() const { return bannerUndo_; }
    QToolButton* bannerCloseButton() const { return bannerClose_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolbar();
    void fitCommandBar();  // the commands take what the toolbar's row can give them
    QWidget* buildCategoryRow();
    QWidget* buildBannerArea();
    void buildHeatmap();
    void observeNotices();

    void syncState();
    void syncClipCommands();
    void syncBanner();
    void syncCards();
    void syncHeatmap();
    void rebuildGrid();
    ClipCard* makeCard(const core::Clip& clip);
    void setInlinePlaying(std::optional<QUuid> clipId);
    void setKeyCard(ClipCard* card);
    void orderTabs();
    void applyThumbnail(const QUuid& clipId, const QImage& image);
    void finishReAnalysis();
    void endReAnalysisOverlay();

    core::Project project_;
    ClipGridActions actions_;
    ClipGridViewModel* model_ = nullptr;
    ClipThumbnailLoader* loader_ = nullptr;

    QLineEdit* search_ = nullptr;
    QToolButton* gridButton_ = nullptr;
    QToolButton* listButton_ = nullptr;
    QToolButton* sortButton_ = nullptr;
    QPushButton* generateMore_ = nullptr;
    QPushButton* reAnalyze_ = nullptr;
    gridparts::RunningButtonLabel* generateMoreLabel_ = nullptr;
    gridparts::RunningButtonLabel* reAnalyzeLabel_ = nullptr;
    QPushButton* exportAll_ = nullptr;
    QToolBar* commandBar_ = nullptr;
    QWidget* toolbarRow_ = nullptr;
    QWidget* projectTitle_ = nullptr;
    QList<QAction*> clipCommands_;  // disabled while there are no clips
    QList<CategoryFilterPill*> pills_;

    QWidget* heatmapBand_ = nullptr;
    ViralityHeatmapView* heatmap_ = nullptr;
    QPointer<QWidget> whyCard_;

    QWidget* bannerArea_ = nullptr;
    QWidget* progressCard_ = nullptr;
    ui::TurningIndicator* progressIndicator_ = nullptr;
    QLabel* progressPercent_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    int progressTarget_ = -1;  // the value the bar moves to
    QLabel* progressStatus_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerIcon_ = nullptr;
    QLabel* bannerText_ = nullptr;
    std::function<void()> bannerDismiss_;
    bool bannerIsNotice_ = false;  // the shown banner is the transcript clip's
    QPushButton* bannerUndo_ = nullptr;
    QToolButton* bannerClose_ = nullptr;
    std::optional<QUuid> transcriptUndoClipId_;
    bool showProjectTranscript_ = false;
    std::optional<QUuid> pendingTranscriptClipId_;  // made in the sheet, not yet announced

    QScrollArea* scroll_ = nullptr;
    QWidget* gridPage_ = nullptr;
    ClipGridFlowLayout* flow_ = nullptr;
    QHash<QUuid, ClipCard*> cards_;
    QHash<QUuid, QImage> thumbnails_;
    bool shownGrid_ = true;

    std::optional<QUuid> playingClipID_;
    std::optional<QUuid> keyCardId_;         // the card Tab reaches
    std::optional<QUuid> focusAfterDelete_;  // takes the focus once the deleted card has gone
    std::optional<QString> analysisBanner_;
    std::optional<QString> longFormBanner_;
    std::optional<QString> noticeBanner_;
    std::optional<QString> lastGenerateMoreBanner_;

    QPointer<QMessageBox> confirmation_;
    projects::ProcessingView* overlay_ = nullptr;
    std::unique_ptr<pipeline::ProcessingViewModel> reAnalysisRun_;
};

}  // namespace vantorel::clips
