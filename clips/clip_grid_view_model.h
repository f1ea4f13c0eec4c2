#pragma once

#include "clips/clip_grid_logic.h"
#include "core/background_work.h"
#include "core/clip.h"
#include "core/clip_feedback.h"
#include "core/project.h"
#include "core/scored_moment.h"
#include "core/source_video_access.h"
#include "core/transcript_segment.h"
#include "pipeline/processing_view_model.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::core {
class DatabaseService;
class ClipFeedbackService;
}  // namespace vantorel::core
namespace vantorel::language {
class LLMService;
}

namespace vantorel::clips {

// The services the grid talks to; null members mean the shared instances.
struct ClipGridServices {
    core::DatabaseService* store = nullptr;
    core::ClipFeedbackService* feedback = nullptr;
    const language::LLMService* llm = nullptr;
    // Shows an error alert; empty: the application's error presenter.
    std::function<void(const QString& message)> showError;
    // Handed to the re-analysis run (its store and model are filled in from above).
    pipeline::ProcessingServices processing;
};

// One project's clips as the grid shows them: category, search and sort
// filters, grid or list, favourite and delete with feedback events, Generate
// More over uncovered stretches, the offline-title pass and the re-analysis
// state. Lives on the GUI thread; long work runs on the thread pool and comes
// back queued.
class ClipGridViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kFilterDebounceMs = 200;

    explicit ClipGridViewModel(core::Project project, ClipGridServices services = {},
                               QObject* parent = nullptr);
    ~ClipGridViewModel() override;

    // ---- State ---------------------------------------------------------------
    const core::Project& project() const { return project_; }
    const std::vector<core::Clip>& clips() const { return clips_; }
    const std::vector<core::Clip>& filteredClips() const { return filteredClips_; }
    const QSet<core::ClipCategory>& selectedCategories() const { return selectedCategories_; }
    SortOrder sortOrder() const { return sortOrder_; }
    const QString& searchText() const { return searchText_; }
    bool isGridView() const { return isGridView_; }
    bool isReAnalyzing() const { return isReAnalyzing_; }
    bool isGeneratingMore() const { return isGeneratingMore_; }
    double generateMoreProgress() const { return generateMoreProgress_; }
    const QString& generateMoreStatus() const { return generateMoreStatus_; }
    const std::optional<QString>& generateMoreBanner() const { return generateMoreBanner_; }
    const std::optional<QDateTime>& reAnalyzeStartedAt() const { return reAnalyzeStartedAt_; }
    const std::vector<core::ScoredMoment>& latestScoredMoments() const {
        return latestScoredMoments_;
    }
    // Title passes still running (tests wait for 0).
    int runningTitlePasses() const { return runningTitlePasses_; }
    // An input changed and the filtered list has not caught up yet.
    bool isFilterPending() const { return filterTimer_.isActive(); }
    // The video the cards play and draw their missing thumbnails from: the
    // one the clips export from. Empty when it was written over since the
    // analysis; `videoRefusal` then holds the sentence, said once as the
    // grid opened.
    const QString& cardVideo() const { return cardVideo_; }
    const std::optional<QString>& videoRefusal() const { return video_.refusal(); }
    // Checks the card video again before a read whose result is kept (the
    // thumbnails drawn from it are stored): the file may be written over while
    // the grid is open. False when it is refused; then cardVideo() is empty and
    // the sentence is said, once.
    bool videoStillReadable() { return video_.stillReadable(); }
    // The same check before a card plays the video: the sentence when it is
    // refused, nothing when it may be played.
    std::optional<QString> cardVideoRefusal() {
        return video_.stillReadable() ? std::nullopt : video_.refusal();
    }

    // ---- Inputs (filtered again 200 ms after the last change) ------------------
    void setSearchText(const QString& text);
    void setSortOrder(SortOrder order);
    void setSelectedCategories(const QSet<core::ClipCategory>& categories);
    void toggleCategory(core::ClipCategory category);
    void setGridView(bool grid);
    void clearGenerateMoreBanner();

    // ---- Operations ------------------------------------------------------------
    // Replaces the clips from the store (a failed read keeps them and shows the
    // error), filters, reloads the moment pool and starts a title pass.
    void loadClips();
    // Patches titles in place when only titles changed; otherwise as loadClips.
    void reloadClips();
    // The store the grid reads its clips from.
    core::DatabaseService& store() const;
    void handleClipMetadataUpdate(const QVariantMap& userInfo);
    void loadMomentPool();
    void applyFilters();
    // Writes only the favourite flag, then records the feedback event, whether
    // or not the store took the write (the user's choice is feedback either way).
    void toggleFavorite(const core::Clip& clip);
    // Records the deletion's feedback event while the row still exists, then
    // deletes the row (a failed delete is logged) and reloads.
    void deleteClip(const core::Clip& clip);
    bool beginReAnalysis();
    void finishReAnalysis();
    // The options of a re-analysis: 10 clips of 45 s, fresh transcription, and
    // every clip's range excluded.
    pipeline::ProcessingOptions reAnalysisOptions() const;
    // A run for the re-analysis overlay over the grid's store and model.
    std::unique_ptr<pipeline::ProcessingViewModel> makeReAnalysisRun(
        QObject* parent = nullptr) const;
    // Looks for new clips in the uncovered stretches (one run in the background).
    // A run cannot be stopped by the user; only a grid that closes stops its
    // run, which then saves nothing and shows no outcome.
    void generateMore();
    // Gives offline placeholder titles (and queued titles once the model is
    // available) better ones.
    void upgradeOfflineTitles();
    // Hands a message to the error presenter the grid was given.
    void reportError(const QString& message) const;

    // ---- Custom clips ------------------------------------------------------------
    // Makes and saves the clip of a hand-chosen range (blocking); throws with
    // the text to show.
    using CustomClipMaker =
        std::function<core::Clip(const core::Project& project, double start, double end)>;
    // Runs `maker` on the thread pool. Back on the GUI thread the clips are
    // reloaded and `done(true)` follows, or the error is shown and
    // `done(false)`. While one is under way another is refused (false).
    bool createCustomClip(double start, double end, CustomClipMaker maker,
                          std::function<void(bool created)> done);
    bool isCreatingCustomClip() const { return isCreatingCustomClip_; }

signals:
    void clipsChanged();
    void filteredClipsChanged();
    // Filters, layout, Generate More and re-analysis state.
    void stateChanged();
    void generateMoreFinished();
    void titlePassFinished();
    // The project was renamed in the store; project() has the new title.
    void projectTitleChanged();

private:
    struct GenerateMoreRun;

    core::ClipFeedbackService& feedback() const;
    void recordFeedback(core::ClipFeedback::EventType type, const core::Clip& clip);
    const language::LLMService& llm() const;
    void scheduleFilter();
    void replaceClips(std::vector<core::Clip> clips);
    std::optional<std::vector<core::Clip>> fetchClips();
    void followProjectTitle(const QUuid& projectId);
    // Sets the cards' video once, as the grid opens.
    void holdToAnalyzedVideo();
    void sayVideoRefused(const QString& sentence);

    void setGenerateMoreState(double progress, const QString& status);
    void finishGenerateMore(const pipeline::GenerateMoreOutcome& outcome);

    core::Project project_;
    ClipGridServices services_;

    core::HeldVideo video_{[this](const QString& sentence) { sayVideoRefused(sentence); }};
    QString cardVideo_;
    std::vector<core::Clip> clips_;
    std::vector<core::Clip> filteredClips_;
    QSet<core::ClipCategory> selectedCategories_;
    SortOrder sortOrder_ = SortOrder::viralityScore;
    QString searchText_;
    bool isGridView_ = true;
    bool isReAnalyzing_ = false;
    bool isGeneratingMore_ = false;
    double generateMoreProgress_ = 0.0;
    QString generateMoreStatus_;
    std::optional<QString> generateMoreBanner_;
    std::shared_ptr<GenerateMoreRun> generateMoreRun_;
    std::optional<QDateTime> reAnalyzeStartedAt_;
    std::vector<core::ScoredMoment> latestScoredMoments_;
    int runningTitlePasses_ = 0;
    bool isCreatingCustomClip_ = false;

    QTimer filterTimer_;
    // Last: a title pass ends (cancelled) before the state it reports to goes.
    core::BackgroundRequests titlePasses_{this, core::BackgroundRequests::Keep::every};
};

}  // namespace vantorel::clips
