#pragma once

#include "brandkit/brand_kit.h"
#include "core/background_work.h"
#include "core/clip.h"
#include "core/job.h"
#include "core/project.h"
#include "core/scored_moment.h"
#include "export/model/export_settings.h"
#include "montage/montage_composer.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUuid>

class QTimer;

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::core {
class DatabaseService;
}
namespace vantorel::language {
class LLMService;
}

// The state and work behind the montage sheet: the configuration, the paced
// analysis run that builds a plan, and the export that renders it, saves the
// montage clip row and reveals the file. Widget-free; the sheet draws it.
namespace vantorel::montage {

struct MontageRenderRequest;

enum class MontageMode { talkingHead, processShowcase, asmr, beatSync, automatic };
enum class TargetDurationChoice { seconds15, seconds30, seconds60, seconds90, automatic };
enum class MontagePhase { configure, analyzing, review, exporting, done };

const std::vector<MontageMode>& allMontageModes();
const std::vector<TargetDurationChoice>& allTargetDurations();

struct MontageModeInfo {
    QString title;
    QString symbol;
    QString captionDefaultText;
    QString description;
    QColor first;
    QColor second;
};
const MontageModeInfo& modeInfo(MontageMode mode);
QString durationLabel(TargetDurationChoice choice);
double durationSeconds(TargetDurationChoice choice);
NarrativeTemplate narrativeTemplateFor(MontageMode mode, bool chronological);
// Subtitle of the sheet's header for a phase.
QString phaseSubtitle(MontagePhase phase);

struct AnalysisStep {
    enum class Status { pending, running, done, failed };
    QUuid id;
    QString label;
    Status status = Status::pending;
};

// What the session reaches outside itself; every member has a working default
// except the store (none: rows are not read or written and the export says so).
struct MontageServices {
    core::DatabaseService* store = nullptr;
    const language::LLMService* llm = nullptr;  // none: the model counts as unavailable
    std::function<exporting::ExportSettings()> exportSettings;  // default: the stored settings
    std::function<brandkit::BrandKit()> activeKit;              // default: the brand kit store
    std::function<std::optional<QString>()> captionStyleJSON;   // for new clips
    std::function<std::optional<QString>()> borderStyleJSON;
    std::function<void(const QString& path)> revealFile;  // default: the file manager
    std::function<std::optional<bool>(const QString& songPath)> classifySong;
    int stepTickMs = 50;  // pacing of the analysis steps (12 ticks per step)
    // The export's progress is estimated: one twentieth per tick, up to 0.90
    // after 18 ticks (nine seconds), then it waits for the render.
    int exportTickMs = 500;
    int finishPauseMs = 400;
};

// The settings the exports use: defaults with the stored output folder (the
// application's exports folder when none is stored).
exporting::ExportSettings storedExportSettings();

// At most 60 characters of the title made a file name by
// core::FileNames::fromText, then "_master.mp4".
QString masterFileName(const QString& planTitle);
// Score of a montage clip: mean segment score × 100, rounded half away from
// zero and clamped to 0…100 (0 for no segments or a score that is not a number).
qint64 montageScore(const std::vector<MontageSegment>& segments);
core::ClipCategory montageCategory(NarrativeTemplate narrativeTemplate);

class MontageSession : public QObject {
    Q_OBJECT
public:
    MontageSession(core::Project project, std::vector<core::ScoredMoment> moments,
                   MontageMode initialMode, MontageServices services, QObject* parent = nullptr);
    ~MontageSession() override;

    const core::Project& project() const { return project_; }
    const std::vector<core::ScoredMoment>& scoredMoments() const { return moments_; }

    // ---- configuration
    MontagePhase phase() const { return phase_; }
    MontageMode selectedMode() const { return mode_; }
    void setSelectedMode(MontageMode mode);  // captions follow the mode
    TargetDurationChoice targetDuration() const { return duration_; }
    void setTargetDuration(TargetDurationChoice choice);
    bool chronologicalOrder() const { return chronological_; }
    void setChronologicalOrder(bool on);
    bool captionsEnabled() const { return captions_; }
    void setCaptionsEnabled(bool on);
    const std::optional<QString>& songPath() const { return song_; }
    void setSongPath(const std::optional<QString>& path);
    bool canStartAnalysis() const { return !moments_.empty(); }

    // ---- analysis and review
    const std::optional<MontagePlan>& plan() const { return plan_; }
    const std::optional<MontageComposeOutcome>& composeOutcome() const { return outcome_; }
    const std::optional<QString>& selectionBanner() const { return banner_; }
    const QString& narrativeSummary() const { return summary_; }
    const std::vector<AnalysisStep>& analysisSteps() const { return steps_; }
    double analysisProgress() const { return analysisProgress_; }
    bool isWaitingOnNarrativeAnalysis() const { return waitingOnNarrative_; }
    bool isContentInsufficient() const;
    // Symbol and spoken label of the selection banner.
    QString selectionBannerIcon() const;
    QString selectionBannerAccessibilityLabel() const;
    double totalDuration() const;

    // ---- export
    double exportProgress() const { return exportProgress_; }
    const std::optional<QString>& exportError() const { return exportError_; }
    const std::optional<core::Clip>& savedClip() const { return savedClip_; }
    const QString& masterPath() const { return masterPath_; }

    // ---- preview: the plan rendered small into the scratch folder, to play
    // before exporting. Dropped with a new analysis, a reconfigure, an export
    // or the session.
    static constexpr int kPreviewShortEdge = 480;
    bool isPreparingPreview() const { return previewing_; }
    const std::optional<QString>& previewError() const { return previewError_; }
    const QString& previewPath() const { return previewPath_; }

    // The newest render (the master's export or the preview) as a job: its
    // label, the render's progress, the token that stops it and the file it
    // wrote. None before the first render. A stopped export returns to the
    // review without saving anything.
    const core::Job* job() const { return job_.get(); }
    core::Job* job() { return job_.get(); }

public slots:
    void runAnalysis();
    void resetToConfigure();
    void exportMasterEdit();
    void makeAnother();
    // Renders the reviewed plan for playing; previewReady gives it as a
    // montage clip that is not saved anywhere.
    void previewMasterEdit();

signals:
    void changed();
    // A montage clip row was saved (the grid reloads its clips).
    void montageSaved(const core::Clip& clip);
    void previewReady(const core::Clip& clip);

private:
    struct Work;
    // What a render's work hands back: the file it wrote, or why not.
    struct RenderOutcome {
        QString path;
        QString error;
        bool cancelled = false;
    };
    void beginRender(const QString& label);
    // Renders on the pool under the job's token; `done` runs here unless the
    // render was stopped first. A stopped render takes `scratchFolder` (when
    // given) away with it.
    void render(const MontageRenderRequest& request, const QString& scratchFolder,
                std::function<void(const RenderOutcome&)> done);
    // Stops the render under way: its job ends as cancelled and it delivers nothing.
    void stopRender();
    void advanceStep(int index);
    void tickStep(int index, int tick, double from);
    void startPlanWork(int index);
    void finishAnalysis();
    void applyOutcome(const MontageComposeOutcome& outcome);
    std::optional<QString> selectionBannerText(const MontageComposeOutcome& outcome) const;
    QString narrativeSummaryText() const;
    MontageRenderRequest renderRequest(const exporting::ExportSettings& settings,
                                       const QString& output) const;
    core::Clip montageClip(const QString& renderedPath) const;
    void finishExport(const RenderOutcome& outcome);
    void finishPreview(const RenderOutcome& outcome);
    void stopPreview();
    void tickExportProgress();
    void setPhase(MontagePhase phase);

    core::Project project_;
    std::vector<core::ScoredMoment> moments_;
    MontageServices services_;
    MontagePhase phase_ = MontagePhase::configure;
    MontageMode mode_;
    TargetDurationChoice duration_ = TargetDurationChoice::seconds30;
    bool chronological_ = true;
    bool captions_ = true;
    std::optional<QString> song_;
    std::optional<MontagePlan> plan_;
    std::optional<MontageComposeOutcome> outcome_;
    std::optional<QString> exportError_;
    std::optional<QString> banner_;
    std::vector<AnalysisStep> steps_;
    double analysisProgress_ = 0.0;
    bool waitingOnNarrative_ = false;
    QString summary_;
    double exportProgress_ = 0.0;
    QTimer* exportTicker_ = nullptr;
    int exportTicks_ = 0;
    std::optional<core::Clip> savedClip_;
    QString masterPath_;
    std::optional<QString> exportCaptionJSON_;
    int generation_ = 0;  // a newer run makes older callbacks stale
    bool previewing_ = false;
    std::optional<QString> previewError_;
    QString previewPath_;
    QString previewFolder_;  // of the preview being made
    std::unique_ptr<core::Job> job_;
    quint64 renderId_ = 0;  // which render job_ stands for
    // The plan's work (selection, the model, the song) under the session's
    // token: a new run, a reconfigure or the closing sheet stops it.
    core::BackgroundRequests plans_{this};
    // Last: its destructor stops the render and waits for it to end.
    core::BackgroundRequests renders_{this};
};

}  // namespace vantorel::montage
