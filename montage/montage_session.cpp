/*
 * Takes a montage from the chosen options to a saved clip, moving through the phases configure,
 * analyzing, review, exporting and done. runAnalysis walks through timed steps and halts at one of
 * them for buildOutcome, which selects the beats and makes the plan. From review,
 * previewMasterEdit and exportMasterEdit share renderRequest, beginRender and render, and end in
 * finishPreview or finishExport. Two counters turn away late news: generation_ guards the timers
 * and the plan work, renderId_ guards render progress. beginRender has to come before render,
 * because it creates the job whose token the render uses.
 */
#include "montage/montage_session.h"

#include "brandkit/brand_kit_store.h"
#include "captions/caption_style.h"
#include "captions/export_caption_lines.h"
#include "core/app_paths.h"
#include "core/database_service.h"
#include "core/error.h"
#include "core/file_names.h"
#include "core/json.h"
#include "core/source_video_access.h"
#include "language/llm_service.h"
#include "montage/beat_grid.h"
#include "montage/montage_logging.h"
#include "montage/montage_render.h"
#include "montage/montage_segment_request.h"
#include "montage/montage_timeline.h"
#include "platform/desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cmath>

namespace vantorel::montage {

namespace {
// One analysis step: the label shown for it and the overall progress, from 0 to 1, reached when it
// ends.
struct StepRow {
    const char* label;
    double progress;
};
// The progress values are cumulative and must rise to 1.0, since tickStep moves from the progress
// so far to the row's value. runAnalysis makes one entry in steps_ per row, so an index means the
// same step in both.
const StepRow kSteps[] = {
    {"Reading full video transcript", 0.12}, {"Scoring narrative moments", 0.28},
    {"Identifying hook sentences", 0.44},    {"Building narrative plan", 0.60},
    {"Ranking beats by coherence", 0.75},    {"Assembling storyboard", 0.90},
    {"Finalizing master edit plan", 1.0}};
// Must equal the number of rows in kSteps. tickStep uses it to recognise the last step, and a
// larger value would let advanceStep index past the end of steps_.
constexpr int kStepCount = 7;
// With 12 ticks, the first step climbs from 0 to 0.12 by 0.01 a tick.
constexpr int kTicksPerStep = 12;
// Zero-based index of "Building narrative plan", the one step that waits for work to finish; the
// others only run their ticks. Inserting a row before it means changing this too.
constexpr int kPlanStep = 3;

// Halves go away from zero on both sides: 2.5 gives 3, and -2.5 gives -floor(3.0), which is -3.
double roundHalfAway(double x) {
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

// Tries 1 to 17 significant digits and takes the first text that reads back as the same double:
// 0.85 fails with one digit and succeeds with two. A whole number gets a decimal part, so 1
// becomes "1.0".
QString shortestDouble(double v) {
    for (int p = 1; p <= 17; ++p) {
        const QString c = QString::number(v, 'g', p);
        if (c.toDouble() == v) return c.contains('.') || c.contains('e') ? c : c + ".0";
    }
    // Reached when no text compares equal, as with NaN, which is not equal even to itself.
    return QString::number(v, 'g', 17);
}

// Three cases end in the default, the clean preset at large size: no stored style, text that does
// not parse as an object, and an object that fromJson rejects by throwing. Only the last is
// logged. A bad style therefore does not stop a render.
captions::CaptionStyle exportCaptionStyle(const std::optional<QString>& json) {
    if (json) {
        if (const auto object = core::json::parseObject(*json)) {
            try {
                return captions::CaptionStyle::fromJson(*object);
            } catch (const std::exception& e) {
                qCWarning(lcMontage).noquote()
                    << "[Montage] The stored caption style cannot be read; using the default:"
                    << e.what();
            }
        }
    }
    captions::CaptionStyle style = captions::CaptionStyle::preset(captions::CaptionPreset::clean);
    style.size = captions::CaptionSize::large;
    return style;
}

// Lets a fallback result list the beats that standard selection has already turned into segments.
// A segment gives no value for the last field, so it is 0.0.
std::vector<MontageSelectedBeat> segmentsAsBeats(const std::vector<MontageSegment>& segments) {
    std::vector<MontageSelectedBeat> beats;
    for (const auto& s : segments)
        beats.push_back({s.sourceStart, s.sourceEnd, s.activityLabel, s.viralityScore, 0.0});
    return beats;
}

// Everything the plan work reads, copied off the session.
struct PlanInputs {
    // The project, moments and transcript are held by value, so the work does not read session
    // members that may change meanwhile. The model is a plain pointer and has to outlive the work.
    core::Project project;
    std::vector<core::ScoredMoment> moments;
    core::TranscriptSegments transcript;
    MontageMode mode;
    bool chronological;
    double target;
    QString title;
    std::optional<QString> song;
    const language::LLMService* llm;
    brandkit::BrandKit kit;
    std::function<std::optional<bool>(const QString&)> classify;
};

// Wraps finished segments in a plan with a fresh id and a UTC creation time. The list may be
// empty; buildOutcome passes an empty one when there is too little content.
MontagePlan newPlan(const PlanInputs& in, std::vector<MontageSegment> segments) {
    MontagePlan plan;
    plan.id = QUuid::createUuid();
    plan.projectId = in.project.id;
    plan.title = in.title;
    plan.narrativeTemplate = narrativeTemplateFor(in.mode, in.chronological);
    plan.segments = std::move(segments);
    plan.targetDuration = in.target;
    // Follows the mode alone, so it is set for beat sync even when no song was chosen.
    plan.musicSync = in.mode == MontageMode::beatSync;
    plan.createdAt = QDateTime::currentDateTimeUtc();
    return plan;
}

// The selection that needs no language model: extract beats from the scored moments, fit them to
// the source's pulse if beat sync has no song, arrange them to the target duration, then make
// segments and apply the kit's transitions.
MontagePlan standardSelection(const PlanInputs& in, const core::CancellationToken& token) {
    const TemplateSpec spec =
        NarrativeTemplates::templateSpec(narrativeTemplateFor(in.mode, in.chronological));
    auto beats = NarrativeTemplates::extractBeats(in.moments, in.transcript, spec.maxBeatDuration);
    if (in.mode == MontageMode::beatSync && !in.song) {
        // The sound of a video written over since its analysis is not the
        // clips' own: the beats keep their lengths (its render is refused).
        std::vector<float> samples;
        // Only SourceChangedError is caught here; other exceptions leave the function. After a
        // changed source the samples stay empty, and the snapping below is skipped.
        try {
            samples = loadAudioSamples(core::ReadableVideo::open(in.project).path(), token);
        } catch (const core::SourceChangedError& error) {
            qCWarning(lcMontage).noquote() << "[Montage]" << error.userMessage();
        }
        // Without samples or onsets there is no pulse to follow. Snapping comes before arranging,
        // so the target duration is filled using the snapped lengths, not the extracted ones.
        if (!samples.empty()) {
            const auto onsets = MontageComposer::rmsTransients(samples, kBeatSampleRate);
            if (!onsets.empty()) beats = MontageComposer::snapDurationsToPulse(beats, onsets);
        }
    }
    const auto arranged = NarrativeTemplates::arrangeBeats(beats, in.target, spec);
    return newPlan(in, MontageComposer::applyBrandAutoTransitions(
                           MontageComposer::makeSegments(arranged, spec.transitionStyle), in.kit));
}

// Polls `token` between its steps and hands it to the model and the song's
// reading, so a closed sheet stops the work instead of waiting it out.
MontageComposeOutcome buildOutcome(const PlanInputs& in, const core::CancellationToken& token) {
    MontageComposeOutcome outcome;
    // Only talking head asks the model. The other modes go straight to standard selection and
    // leave narrativeSelection unset, which later means that no banner is shown.
    if (in.mode != MontageMode::talkingHead) {
        outcome.plan = standardSelection(in, token);
    } else if (in.llm && in.llm->isAvailable()) {
        const auto result = MontageNarrativeSelector(*in.llm).selectBeats(
            in.transcript, in.chronological, in.title, in.target, token);
        // Checked before the result is read, so an answer that arrives after a cancellation is not
        // turned into a plan or a fallback.
        token.throwIfCancelled();
        using K = NarrativeSelectionResult::Kind;
        if (result.kind == K::composed) {
            std::vector<ScoredBeat> beats;
            // The model's beats are converted to the type that makeSegments takes. A rationale is
            // cut to its first 80 characters, and a missing one stays missing.
            for (const auto& b : result.beats)
                beats.push_back(
                    {b.sourceStart, b.sourceEnd, b.viralityScore,
                     b.rationale ? std::optional<QString>(b.rationale->left(80)) : std::nullopt,
                     b.motionScore});
            const auto spec =
                NarrativeTemplates::templateSpec(narrativeTemplateFor(in.mode, in.chronological));
            outcome.plan = newPlan(
                in, MontageComposer::applyBrandAutoTransitions(
                        MontageComposer::makeSegments(beats, spec.transitionStyle), in.kit));
            qCInfo(lcMontage).noquote()
                << "[MontageComposer] Talking Head LLM " + rawValue(result.method) +
                       QStringLiteral(" beats=%1 confidence=").arg(result.beats.size()) +
                       shortestDouble(result.confidence);
            outcome.narrativeSelection = result;
        } else if (result.kind == K::insufficientContent) {
            // Too little content is an answer, not a failure: the plan is left empty and standard
            // selection is not tried. isContentInsufficient then keeps preview and export from
            // starting.
            outcome.plan = newPlan(in, {});
            outcome.narrativeSelection = result;
        } else {
            // Any other result kind falls back to standard selection but keeps the model's reason,
            // which selectionBannerText passes on to the user.
            outcome.plan = standardSelection(in, token);
            outcome.narrativeSelection = NarrativeSelectionResult::fallback(
                result.reason, segmentsAsBeats(outcome.plan.segments));
        }
    } else {
        outcome.plan = standardSelection(in, token);
        outcome.narrativeSelection = NarrativeSelectionResult::fallback(
            QStringLiteral("AI unavailable, using standard selection"),
            segmentsAsBeats(outcome.plan.segments));
    }
    // Covers the branches that did not check after their selection, so composing does not begin on
    // a cancelled plan.
    token.throwIfCancelled();
    return MontageComposer::compose(std::move(outcome), in.song, in.classify, token);
}

// A master path that no saved clip row points to: the plain name, else
// "<name> 2", "<name> 3", ... An unreferenced file at the path is replaced.
QString chooseMasterPath(const QString& folder, const QString& fileName,
                         core::DatabaseService* store) {
    // Holds absolute paths, because the candidates below are absolute too and are compared as
    // plain text.
    QStringList referenced;
    if (store && store->isOpen()) {
        try {
            for (const auto& project : store->fetchAllProjects())
                for (const auto& clip : store->fetchClips(project.id))
                    if (clip.renderedFileURL)
                        referenced << QFileInfo(*clip.renderedFileURL).absoluteFilePath();
        } catch (const std::exception& e) {
            // Naming goes on with the paths gathered before the failure, so an unreadable store
            // does not block the export.
            qCWarning(lcMontage).noquote()
                << "[Montage] Could not read the clips' rendered files while naming the master:"
                << e.what();
        }
    }
    // Relies on masterFileName, whose suffix ends in ".mp4"; a name with another ending would lose
    // its last four characters.
    const QString base = fileName.chopped(4);  // without ".mp4"
    QString path = QDir(folder).absoluteFilePath(fileName);
    // A candidate is passed over only if a clip points to it and the file exists. With
    // "Trip_master.mp4" in use, the next try is "Trip_master 2.mp4". A path whose file has been
    // deleted is used again, even if a clip still names it.
    for (int n = 2; referenced.contains(path) && QFileInfo::exists(path); ++n)
        path = QDir(folder).absoluteFilePath(QStringLiteral("%1 %2.mp4").arg(base).arg(n));
    return path;
}
}  // namespace

// ---------------------------------------------------------------------------
// Modes and labels

const std::vector<MontageMode>& allMontageModes() {
    static const std::vector<MontageMode> all = {MontageMode::talkingHead,
                                                 MontageMode::processShowcase, MontageMode::asmr,
                                                 MontageMode::beatSync, MontageMode::automatic};
    return all;
}
const std::vector<TargetDurationChoice>& allTargetDurations() {
    static const std::vector<TargetDurationChoice> all = {
        TargetDurationChoice::seconds15, TargetDurationChoice::seconds30,
        TargetDurationChoice::seconds60, TargetDurationChoice::seconds90,
        TargetDurationChoice::automatic};
    return all;
}

const MontageModeInfo& modeInfo(MontageMode mode) {
    // Indexed by the enum's numeric value, so the rows must stay in the order of MontageMode and a
    // new mode needs a row here.
    static const MontageModeInfo infos[] = {
        {"Talking Head / Interview", "person.wave.2.fill", "Captions on by default",
         "For speech-heavy footage. Prioritizes transcript-coherent storytelling — interviews, "
         "explainers, podcasts.",
         QColor::fromRgbF(1.0, 0.3, 0.0), QColor::fromRgbF(0.8, 0.0, 0.3)},
        {"Process Showcase", "list.number", "Captions on when speech is present",
         "For tutorials and how-tos. Short 2–5s cuts per step or angle, stitched into a "
         "satisfying process reel.",
         QColor::fromRgbF(0.0, 0.6, 1.0), QColor::fromRgbF(0.0, 0.3, 0.8)},
        {"ASMR", "leaf.fill", "Captions always off",
         "For faceless, voiceless, or ambient footage. Linear chronological fast cuts — pure "
         "video, no captions.",
         QColor::fromRgbF(0.2, 0.7, 0.45), QColor::fromRgbF(0.05, 0.45, 0.35)},
        {"Beat Sync", "waveform", "Captions off by default",
         "Upload a song to use as the montage soundtrack. Source audio is muted when a song is "
         "chosen.",
         QColor::fromRgbF(0.6, 0.0, 1.0), QColor::fromRgbF(0.3, 0.0, 0.8)},
        {"Auto", "wand.and.sparkles", "Captions on by default",
         "AI picks the best editing logic for your footage (talking head, process, ASMR, or beat "
         "sync) and blends accordingly.",
         QColor::fromRgbF(0.0, 0.8, 0.5), QColor::fromRgbF(0.0, 0.5, 1.0)},
    };
    return infos[int(mode)];
}

QString durationLabel(TargetDurationChoice c) {
    // Also indexed by enum value; durationSeconds must keep the same order, or a label would stand
    // for another length.
    static const char* labels[] = {"15s", "30s", "60s", "90s", "Auto"};
    return QString::fromLatin1(labels[int(c)]);
}
double durationSeconds(TargetDurationChoice c) {
    // The last entry belongs to Auto, which plans for 30 seconds.
    static const double seconds[] = {15, 30, 60, 90, 30};
    return seconds[int(c)];
}

NarrativeTemplate narrativeTemplateFor(MontageMode mode, bool chronological) {
    // Beat sync is tested first because its template does not depend on the order setting. For the
    // other modes, turning chronological order off gives resultFirst, whatever the mode.
    if (mode == MontageMode::beatSync) return NarrativeTemplate::beatSyncedMontage;
    if (!chronological) return NarrativeTemplate::resultFirst;
    switch (mode) {
        case MontageMode::processShowcase:
            return NarrativeTemplate::stepShowcase;
        case MontageMode::asmr:
            return NarrativeTemplate::speedRampProcess;
        // Talking head and automatic arrive here and share one template.
        default:
            return NarrativeTemplate::buildToPayoff;
    }
}

QString phaseSubtitle(MontagePhase phase) {
    switch (phase) {
        case MontagePhase::configure:
            return QStringLiteral("Choose your mode and let AI do the editing");
        case MontagePhase::analyzing:
            return QStringLiteral("Analyzing your video…");
        case MontagePhase::review:
            return QStringLiteral("Review your montage — reorder or export");
        case MontagePhase::exporting:
            return QStringLiteral("Encoding your master edit…");
        case MontagePhase::done:
            return QStringLiteral("Master edit ready!");
    }
    return {};
}

QString masterFileName(const QString& planTitle) {
    core::FileNames::Options options;
    options.maxCharacters = 60;
    return core::FileNames::fromText(planTitle, QStringLiteral("_master.mp4"), options);
}

// The mean of the segments' scores on a 0 to 100 scale, rounded. Scores of 0.75 and 0.5 add up to
// 125, the mean is 62.5 and the result is 63. An empty list gives 0, which also avoids dividing by
// zero.
qint64 montageScore(const std::vector<MontageSegment>& segments) {
    if (segments.empty()) return 0;
    double sum = 0.0;
    for (const auto& s : segments) sum += s.viralityScore * 100.0;
    const double mean = roundHalfAway(sum / double(segments.size()));
    // Must come before the clamp and the cast: clamping does not remove NaN, and converting NaN to
    // an integer is undefined.
    if (!std::isfinite(mean)) return 0;
    return qint64(std::clamp(mean, 0.0, 100.0));
}

core::ClipCategory montageCategory(NarrativeTemplate t) {
    switch (t) {
        case NarrativeTemplate::resultFirst:
            return core::ClipCategory::story;
        case NarrativeTemplate::buildToPayoff:
            return core::ClipCategory::insight;
        case NarrativeTemplate::speedRampProcess:
        case NarrativeTemplate::stepShowcase:
            return core::ClipCategory::tutorial;
        case NarrativeTemplate::beatSyncedMontage:
            return core::ClipCategory::emotion;
    }
    return core::ClipCategory::story;
}

// ---------------------------------------------------------------------------
// Session

MontageSession::MontageSession(core::Project project, std::vector<core::ScoredMoment> moments,
                               MontageMode initialMode, MontageServices services, QObject* parent)
    : QObject(parent),
      project_(std::move(project)),
      moments_(std::move(moments)),
      services_(std::move(services)),
      mode_(initialMode) {
    // Each of these hooks gets a default when the caller left it empty, so the rest of the class
    // calls them without a test. The store and the model have no default and are tested where they
    // are used.
    if (!services_.exportSettings)
        services_.exportSettings = [] { return exporting::ExportSettings::load(); };
    if (!services_.activeKit)
        services_.activeKit = [] { return brandkit::BrandKitStore::shared().load().activeKit(); };
    if (!services_.captionStyleJSON)
        services_.captionStyleJSON = [] {
            return brandkit::BrandKitStore::shared().captionStyleJSONForNewClip();
        };
    if (!services_.borderStyleJSON)
        services_.borderStyleJSON = [] {
            return brandkit::BrandKitStore::shared().borderStyleJSONForNewClip();
        };
    if (!services_.revealFile) services_.revealFile = platform::desktop::revealInFileManager;
    exportTicker_ = new QTimer(this);
    // An interval of at least 1 ms keeps a zero or negative setting from making a timer that fires
    // on each pass of the event loop.
    exportTicker_->setInterval(std::max(1, services_.exportTickMs));
    connect(exportTicker_, &QTimer::timeout, this, &MontageSession::tickExportProgress);
}

// Stops a running render and deletes the preview's files, which nothing would clean up once the
// session's paths are gone.
MontageSession::~MontageSession() {
    stopRender();
    stopPreview();
}

// Sends no signal. Callers emit changed themselves, once the other fields that belong to the new
// phase are set.
void MontageSession::setPhase(MontagePhase phase) {
    phase_ = phase;
}

void MontageSession::setSelectedMode(MontageMode mode) {
    // Choosing the current mode again must not reach the caption default below, or it would undo
    // the user's own caption setting.
    if (mode == mode_) return;
    mode_ = mode;
    // A new mode brings its own caption default, off for ASMR and beat sync. setCaptionsEnabled
    // can change it afterwards.
    captions_ = mode != MontageMode::asmr && mode != MontageMode::beatSync;
    emit changed();
}
// Read when the plan work starts, as the order setting is, so a change here leaves an existing
// plan as it was.
void MontageSession::setTargetDuration(TargetDurationChoice c) {
    duration_ = c;
    emit changed();
}
void MontageSession::setChronologicalOrder(bool on) {
    chronological_ = on;
    emit changed();
}
void MontageSession::setCaptionsEnabled(bool on) {
    captions_ = on;
    emit changed();
}
void MontageSession::setSongPath(const std::optional<QString>& path) {
    // An empty path counts as no song, so later code needs to test only whether the optional is
    // set.
    song_ = path && !path->isEmpty() ? path : std::nullopt;
    emit changed();
}

// True when the selection said so, and also when there is no plan or the plan has no segments.
// Preview and export rely on the second part before they use plan_.
bool MontageSession::isContentInsufficient() const {
    if (outcome_ && outcome_->narrativeSelection &&
        outcome_->narrativeSelection->kind == NarrativeSelectionResult::Kind::insufficientContent)
        return true;
    return !plan_ || plan_->segments.empty();
}

// The fallback result and the absence of any selection share the information icon.
QString MontageSession::selectionBannerIcon() const {
    const auto* sel =
        outcome_ && outcome_->narrativeSelection ? &*outcome_->narrativeSelection : nullptr;
    if (sel && sel->kind == NarrativeSelectionResult::Kind::insufficientContent)
        return QStringLiteral("exclamationmark.triangle.fill");
    if (sel && sel->kind == NarrativeSelectionResult::Kind::composed)
        return QStringLiteral("checkmark.circle.fill");
    return QStringLiteral("info.circle.fill");
}

QString MontageSession::selectionBannerAccessibilityLabel() const {
    const QString b = banner_.value_or(QString());
    const auto* sel =
        outcome_ && outcome_->narrativeSelection ? &*outcome_->narrativeSelection : nullptr;
    // Without a selection the banner text stands alone. Otherwise a spoken prefix carries what
    // sighted users get from the icon.
    if (!sel) return b;
    switch (sel->kind) {
        case NarrativeSelectionResult::Kind::composed:
            return QStringLiteral("Success: narrative plan built, confidence %1 percent. ")
                       .arg(qint64(roundHalfAway(sel->confidence * 100))) +
                   b;
        case NarrativeSelectionResult::Kind::insufficientContent:
            return QStringLiteral("Warning: not enough content. ") + b;
        case NarrativeSelectionResult::Kind::fallbackScoreGreedy:
            return QStringLiteral("Info: using standard selection. ") + b;
    }
    return b;
}

// Takes the length from the timeline layout instead of adding up the segments, so it agrees with
// where the layout places them. Without a plan it is 0.
double MontageSession::totalDuration() const {
    return plan_ ? MontageTimeline::layout(plan_->segments).totalDuration : 0.0;
}

// Starts over from any state: running renders and preview files go first, then the results of the
// last analysis, then the steps are rebuilt as pending. Song, mode, order and captions are kept,
// being the user's choices.
void MontageSession::runAnalysis() {
    stopRender();
    stopPreview();
    // From here on, timers and plan results of an earlier run hold an old number and return
    // without effect.
    const int generation = ++generation_;
    setPhase(MontagePhase::analyzing);
    exportError_.reset();
    plan_.reset();
    outcome_.reset();
    banner_.reset();
    summary_.clear();
    waitingOnNarrative_ = false;
    steps_.clear();
    for (const auto& row : kSteps)
        steps_.push_back(
            {QUuid::createUuid(), QString::fromUtf8(row.label), AnalysisStep::Status::pending});
    analysisProgress_ = 0.0;
    emit changed();
    Q_UNUSED(generation);
    advanceStep(0);
}

// Closes the step before this one and starts the given one. The index must lie within steps_,
// which runAnalysis has to fill first.
void MontageSession::advanceStep(int index) {
    if (index > 0) steps_[index - 1].status = AnalysisStep::Status::done;
    steps_[index].status = AnalysisStep::Status::running;
    emit changed();
    // The plan step starts no ticks yet. Progress stands still at 0.44 until the plan work's
    // callback calls tickStep.
    if (index == kPlanStep) {
        startPlanWork(index);
        return;
    }
    tickStep(index, 1, analysisProgress_);
}

// Schedules one tick, and each tick schedules the next, so a run has a single timer pending.
// `from` is the progress when the step began and is passed along unchanged, because
// analysisProgress_ itself moves with each tick.
void MontageSession::tickStep(int index, int tick, double from) {
    const int generation = generation_;
    QTimer::singleShot(services_.stepTickMs, this, [this, index, tick, from, generation] {
        // Ends the chain for a superseded run, since no further tick is scheduled.
        if (generation != generation_) return;
        const double to = kSteps[index].progress;
        // A straight line between the two ends. In the second step, from 0.12 to 0.28, tick 3
        // gives 0.12 + 0.16 * 3 / 12 = 0.16.
        analysisProgress_ = from + (to - from) * tick / kTicksPerStep;
        emit changed();
        if (tick < kTicksPerStep) {
            tickStep(index, tick + 1, from);
        } else if (index + 1 < kStepCount) {
            advanceStep(index + 1);
        } else {
            finishAnalysis();
        }
    });
}

// Copies the session's state into PlanInputs, hands it to the work, and resumes the step's ticks
// when the outcome arrives.
void MontageSession::startPlanWork(int index) {
    PlanInputs in;
    in.project = project_;
    in.moments = moments_;
    if (services_.store && services_.store->isOpen()) {
        try {
            // A project without a transcript plans with an empty one, as does a store that fails
            // to read.
            in.transcript = services_.store->loadLatestTranscript(project_.id)
                                .value_or(core::TranscriptSegments{});
        } catch (const std::exception& e) {
            qCWarning(lcMontage).noquote()
                << "[Montage] The transcript could not be read; planning without it:" << e.what();
        }
    }
    if (mode_ == MontageMode::talkingHead) {
        waitingOnNarrative_ = true;
        // Replaces the row's usual label for this run only; runAnalysis rebuilds the labels from
        // kSteps.
        steps_[index].label = QStringLiteral("Analyzing narrative structure");
        emit changed();
    }
    in.mode = mode_;
    in.chronological = chronological_;
    in.target = durationSeconds(duration_);
    in.title = project_.title + QStringLiteral(" — ") + modeInfo(mode_).title;
    // A song chosen earlier stays in song_ when the mode changes, so it is held back here from
    // modes that do not use it.
    in.song = mode_ == MontageMode::beatSync ? song_ : std::nullopt;
    in.llm = services_.llm;
    in.kit = services_.activeKit();
    in.classify = services_.classifySong;
    const int generation = generation_;
    plans_.run([in](const core::CancellationToken& token) { return buildOutcome(in, token); },
               [this, generation, index](const MontageComposeOutcome& outcome) {
                   // Work that ends after a reset, an export or a new analysis must not overwrite
                   // plan_ or move the steps.
                   if (generation != generation_) return;
                   applyOutcome(outcome);
                   tickStep(index, 1, analysisProgress_);
               });
}

// Keeps the whole outcome as well as the plan, since the banner and the summary read the selection
// from it.
void MontageSession::applyOutcome(const MontageComposeOutcome& outcome) {
    waitingOnNarrative_ = false;
    outcome_ = outcome;
    plan_ = outcome.plan;
    banner_ = selectionBannerText(outcome);
    emit changed();
}

// No text means no banner. For a composed result the confidence is shown as a rounded percentage:
// 0.875 becomes 87.5 and is shown as 88%.
std::optional<QString> MontageSession::selectionBannerText(const MontageComposeOutcome& o) const {
    if (!o.narrativeSelection) return std::nullopt;
    const auto& sel = *o.narrativeSelection;
    switch (sel.kind) {
        case NarrativeSelectionResult::Kind::composed:
            if (mode_ != MontageMode::talkingHead) return std::nullopt;
            return QStringLiteral("Narrative AI (%1) · confidence %2%")
                .arg(sel.method == SelectionMethod::mapReduce ? "multi-pass" : "single-pass")
                .arg(qint64(roundHalfAway(sel.confidence * 100)));
        case NarrativeSelectionResult::Kind::insufficientContent:
            return sel.reason;
        case NarrativeSelectionResult::Kind::fallbackScoreGreedy:
            // The exact text of the reason is the key here. If its wording changes where it is
            // produced, this longer hint no longer appears and the bare reason is shown.
            if (sel.reason == QStringLiteral("not speech-rich"))
                return QStringLiteral(
                    "This footage doesn’t look speech-rich — used standard "
                    "selection. Try ASMR or Process Showcase if that fits "
                    "better.");
            return sel.reason;
    }
    return std::nullopt;
}

// One sentence for the mode, then the caption preference, the top score and the length.
// finishAnalysis stores the result in summary_, which later becomes the saved clip's aiReason.
QString MontageSession::narrativeSummaryText() const {
    if (!plan_) return {};
    const qint64 n = qint64(plan_->segments.size());
    const auto* sel =
        outcome_ && outcome_->narrativeSelection ? &*outcome_->narrativeSelection : nullptr;
    QString sentence;
    switch (mode_) {
        case MontageMode::processShowcase:
            sentence = QStringLiteral(
                           "Process Showcase picked %1 steps/angles for a clear how-to "
                           "flow.")
                           .arg(n);
            break;
        case MontageMode::asmr:
            sentence = QStringLiteral(
                           "ASMR mode assembled %1 short chronological cuts for a fast "
                           "faceless edit.")
                           .arg(n);
            break;
        case MontageMode::beatSync:
            sentence = song_ ? QStringLiteral(
                                   "Beat Sync will mute source audio and play “%1” as "
                                   "the soundtrack.")
                                   .arg(QFileInfo(*song_).fileName())
                             : QStringLiteral(
                                   "Beat Sync locked cuts to source-audio transients "
                                   "(choose a song to replace the soundtrack).");
            break;
        case MontageMode::automatic:
            sentence = QStringLiteral(
                           "Auto selected a cohesive %1-beat narrative from across "
                           "your footage.")
                           .arg(n);
            break;
        case MontageMode::talkingHead:
            if (sel && sel->kind == NarrativeSelectionResult::Kind::insufficientContent)
                sentence = QStringLiteral(
                    "Talking Head couldn’t find enough connected spoken "
                    "content for this duration.");
            else if (sel && sel->kind == NarrativeSelectionResult::Kind::fallbackScoreGreedy)
                sentence =
                    QStringLiteral("Talking Head used standard selection (%1).").arg(sel->reason);
            else if (chronological_)
                sentence = QStringLiteral(
                               "Talking Head built a transcript-coherent story across "
                               "%1 beats.")
                               .arg(n);
            else
                sentence = QStringLiteral(
                    "Talking Head opened on the strongest hook, then filled "
                    "in context.");
            break;
    }
    // Starting from 0 gives an empty plan a top score of 0%.
    double top = 0.0;
    for (const auto& s : plan_->segments) top = std::max(top, s.viralityScore);
    // Score and length are cut, not rounded: 0.876 shows as 87% and 29.8 seconds as 29s.
    return sentence + QLatin1Char(' ') +
           (captions_ ? QStringLiteral("Captions preferred on.")
                      : QStringLiteral("Captions preferred off.")) +
           QStringLiteral(" Top highlight score: %1%. Total edit: %2s.")
               .arg(qint64(top * 100))
               .arg(qint64(totalDuration()));
}

// Needs plan_ to be in place, because the summary is built from it. The finished steps stay
// visible for finishPauseMs before review opens.
void MontageSession::finishAnalysis() {
    steps_.back().status = AnalysisStep::Status::done;
    analysisProgress_ = 1.0;
    waitingOnNarrative_ = false;
    summary_ = narrativeSummaryText();
    emit changed();
    const int generation = generation_;
    QTimer::singleShot(services_.finishPauseMs, this, [this, generation] {
        // A reset or a new run during the pause must not be moved to review by this timer.
        if (generation != generation_) return;
        setPhase(MontagePhase::review);
        emit changed();
    });
}

// Returns to the options and drops the plan and its messages. Raising generation_ also silences
// ticks still pending, which cancelling the plan work does not reach. The chosen mode, length and
// song stay.
void MontageSession::resetToConfigure() {
    plans_.cancel();
    stopRender();
    stopPreview();
    ++generation_;
    setPhase(MontagePhase::configure);
    plan_.reset();
    outcome_.reset();
    banner_.reset();
    exportError_.reset();
    waitingOnNarrative_ = false;
    emit changed();
}

// The way back after a finished export; unlike resetToConfigure, it also forgets the saved clip.
void MontageSession::makeAnother() {
    plans_.cancel();
    stopRender();
    stopPreview();
    ++generation_;
    setPhase(MontagePhase::configure);
    plan_.reset();
    outcome_.reset();
    banner_.reset();
    exportError_.reset();
    savedClip_.reset();
    emit changed();
}

// Shared by preview and export, so the two differ only in settings and output path. plan_ must be
// set, and exportCaptionJSON_ must already hold the style for this render.
MontageRenderRequest MontageSession::renderRequest(const exporting::ExportSettings& settings,
                                                   const QString& output) const {
    MontageRenderRequest request;
    // Checked as the render starts.
    const core::ReadableVideo source = core::ReadableVideo::openToCheckLater(project_);
    request.source = source.path();
    // Carried along so that the render can compare the source with what the project expects.
    request.expectedSource = source.expected();
    request.plan = *plan_;
    request.output = output;
    // Each segment is described as a clip of its stretch by the clip render
    // builder, and the montage takes its frame from them: the stored
    // settings in the shape every clip of the project renders in.
    const brandkit::BrandKit kit = services_.activeKit();
    request.segmentLooks = segmentRenderRequests(*plan_, project_, settings, kit);
    // With no segments there is no look to take a frame from, so the given settings are used as
    // they are.
    request.settings =
        request.segmentLooks.empty() ? settings : request.segmentLooks.front().settings;
    // ASMR stays without burned captions even if the caption setting was switched on after
    // choosing the mode.
    request.burnCaptions = mode_ != MontageMode::asmr && captions_;
    request.captionStyle = exportCaptionStyle(exportCaptionJSON_);
    if (services_.store && services_.store->isOpen()) {
        try {
            request.transcript = captions::loadCaptionTranscript(*services_.store, project_);
        } catch (const std::exception& error) {
            qCWarning(lcMontage).noquote()
                << "[Montage] The transcript could not be read; rendering without captions:"
                << core::userMessage(error);
        }
    }
    // The logo and the call to action are added here, once for the whole montage; the segment
    // requests carry neither.
    request.watermark = kit.logoWatermarkConfig();
    if (const auto cta = kit.ctaWatermarkConfig()) request.extraOverlays.push_back(*cta);
    return request;
}

// Describes a rendered file as a clip. The preview passes the result on without saving it, while
// the export adds the border style and stores it. plan_ must be set.
core::Clip MontageSession::montageClip(const QString& renderedPath) const {
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = plan_->projectId;
    clip.title = plan_->title;
    clip.viralityScore = montageScore(plan_->segments);
    clip.category = montageCategory(plan_->narrativeTemplate);
    clip.aiReason = summary_;
    // Times count within the rendered montage, not the source video, so the clip runs from 0 to
    // the laid-out length.
    clip.startTime = 0.0;
    clip.endTime = totalDuration();
    // The same stored style that renderRequest used, so the clip records the captions it was
    // rendered with.
    clip.captionStyleJSON = exportCaptionJSON_;
    clip.isCustom = true;
    clip.isMontage = true;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    clip.renderedFileURL = renderedPath;
    return clip;
}

// The running render is stopped while job_ still points to its job, so that job is finished as
// cancelled before it is replaced. The new id makes progress news from the old render fall away.
void MontageSession::beginRender(const QString& label) {
    stopRender();
    ++renderId_;
    job_ = std::make_unique<core::Job>(label);
    job_->start();
}

// Runs the export as background work and passes its outcome to `done`. An empty scratchFolder
// marks an export; a preview names the folder that may be deleted whole if it is stopped.
void MontageSession::render(const MontageRenderRequest& request, const QString& scratchFolder,
                            std::function<void(const RenderOutcome&)> done) {
    // Taken now and captured by value, so the work does not touch job_, which beginRender may
    // replace while it runs.
    const core::CancellationToken token = job_->token();
    // The work never outlives the session (its requests wait for it), so it
    // may post to it; only this render's job takes the news.
    const quint64 id = renderId_;
    const core::ProgressCallback progress = [this, id](const core::Progress& p) {
        QMetaObject::invokeMethod(
            this,
            [this, id, p] {
                // Queued news can arrive after a newer render has begun; without the id test it
                // would be reported to the wrong job.
                if (id == renderId_ && job_) job_->report(p);
            },
            Qt::QueuedConnection);
    };
    const auto work = [request, scratchFolder, token,
                       progress](const core::CancellationToken& closing) -> RenderOutcome {
        // A superseded or closing request stops the render as the job's stop does.
        const core::CancelHandlerScope link(closing, [token] { token.cancel(); });
        RenderOutcome outcome;
        try {
            outcome.path = exportMontage(request, progress, token).outputPath;
        } catch (const core::CancelledError&) {
            // Cancellation is kept apart from errors, so that finishExport goes back to review
            // without an error message.
            outcome.cancelled = true;
        } catch (const core::Error& e) {
            outcome.error = e.userMessage();
        } catch (const std::exception& e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        // Stopped, even after the last frame: what was written is not wanted.
        outcome.cancelled = outcome.cancelled || token.isCancelled();
        if (!outcome.cancelled) return outcome;
        if (!scratchFolder.isEmpty())
            QDir(scratchFolder).removeRecursively();
        else if (!outcome.path.isEmpty())
            QFile::remove(outcome.path);  // a fresh name, which nothing points to yet
        outcome.path.clear();
        return outcome;
    };
    renders_.run(work, std::move(done));
}

// Can be called with nothing running. The ticker stops in any case, while a job that has already
// ended keeps its final state instead of being marked cancelled.
void MontageSession::stopRender() {
    renders_.cancel();
    exportTicker_->stop();
    if (!job_ || !job_->isActive()) return;
    job_->cancel();
    job_->finish(core::Job::State::cancelled);
}

// Covers both a preview still rendering and one already made, then forgets paths and error. It
// calls stopRender only while a preview is in progress, so it leaves an export's render alone.
void MontageSession::stopPreview() {
    if (previewing_) {
        stopRender();
        // The render may have ended before the stop reached it.
        if (!previewFolder_.isEmpty()) QDir(previewFolder_).removeRecursively();
    }
    previewFolder_.clear();
    previewing_ = false;
    previewError_.reset();
    if (!previewPath_.isEmpty()) {
        QDir folder = QFileInfo(previewPath_).absoluteDir();
        // The whole folder is deleted only if it bears the prefix that previewMasterEdit gives its
        // scratch folders. For a path elsewhere just the file goes, so that unrelated files beside
        // it survive.
        if (folder.dirName().startsWith(QLatin1String("montage_preview_")))
            folder.removeRecursively();
        else
            QFile::remove(previewPath_);
    }
    previewPath_.clear();
}

void MontageSession::previewMasterEdit() {
    // Only a plan under review with segments in it can be previewed, and a second request is
    // ignored while the first is rendering.
    if (!plan_ || isContentInsufficient() || phase_ != MontagePhase::review || previewing_) return;
    stopPreview();
    previewing_ = true;
    // The preview is the master's render, small and quick, in the scratch
    // folder: what plays is what the export will make.
    exporting::ExportSettings settings = services_.exportSettings();
    // The preview's limit is an upper bound: it applies when the settings name none or a larger
    // one, and a smaller one from the settings is kept.
    settings.maxOutputShortEdge =
        std::min(settings.maxOutputShortEdge.value_or(kPreviewShortEdge), kPreviewShortEdge);
    settings.quality = core::ExportQuality::low;
    // Has to be set before renderRequest, which reads the caption style from this field.
    exportCaptionJSON_ = services_.captionStyleJSON();
    // A new unique name for each preview, so deleting one preview's folder cannot take another's
    // files with it.
    previewFolder_ = core::AppPaths::scratchPath(
        QStringLiteral("montage_preview_") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const MontageRenderRequest request =
        renderRequest(settings, QDir(previewFolder_).filePath(QStringLiteral("preview.mp4")));
    beginRender(QStringLiteral("Preparing the preview of \"%1\"").arg(plan_->title));
    emit changed();
    render(request, previewFolder_,
           [this](const RenderOutcome& outcome) { finishPreview(outcome); });
}

void MontageSession::finishPreview(const RenderOutcome& outcome) {
    previewing_ = false;
    // The folder is now found through previewPath_, from which stopPreview later derives what to
    // delete.
    previewFolder_.clear();
    if (!outcome.error.isEmpty()) {
        qCWarning(lcMontage).noquote()
            << "[Montage] The preview could not be made: " + outcome.error;
        previewError_ = QStringLiteral("The preview could not be made: ") + outcome.error;
        job_->finish(core::Job::State::failed, *previewError_);
        emit changed();
        return;
    }
    previewPath_ = outcome.path;
    job_->appendLog(outcome.path);
    job_->finish(core::Job::State::completed);
    emit changed();
    // Sent after the job is finished and the path is stored, so a listener finds the session
    // ready.
    emit previewReady(montageClip(outcome.path));
}

// Exports the plan to the output folder. It stops any preview first, because both use the same
// job_ and renders_.
void MontageSession::exportMasterEdit() {
    if (!plan_ || isContentInsufficient() || phase_ == MontagePhase::exporting) return;
    stopPreview();
    // Makes pending analysis timers stale; one of them could otherwise set the phase back to
    // review during the export.
    ++generation_;
    beginRender(QStringLiteral("Exporting \"%1\"").arg(plan_->title));
    setPhase(MontagePhase::exporting);
    exportProgress_ = 0.0;
    exportError_.reset();
    savedClip_.reset();
    emit changed();

    const exporting::ExportSettings settings = services_.exportSettings();
    const QString folder = settings.outputFolder;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        // The job already exists at this point, so the failure can go through finishExport like a
        // failed render, with an empty path.
        finishExport(
            {{}, QStringLiteral("The export folder \"%1\" could not be created.").arg(folder)});
        return;
    }
    masterPath_ = chooseMasterPath(folder, masterFileName(plan_->title), services_.store);
    exportCaptionJSON_ = services_.captionStyleJSON();
    exportTicks_ = 0;
    // Started only after the folder check, so a failed start shows no moving progress.
    exportTicker_->start();
    render(renderRequest(settings, masterPath_), {},
           [this](const RenderOutcome& outcome) { finishExport(outcome); });
}

// Advances the shown progress by time, not by frames: 0.05 a tick up to 18 / 20 = 0.9, where it
// waits. finishExport sets 1.0 after the clip is saved. The job receives the render's own progress
// separately.
void MontageSession::tickExportProgress() {
    if (phase_ != MontagePhase::exporting || exportTicks_ >= 18) {
        exportTicker_->stop();
        return;
    }
    ++exportTicks_;
    exportProgress_ = exportTicks_ / 20.0;
    if (exportTicks_ >= 18) exportTicker_->stop();
    emit changed();
}

// Ends each export, including one that failed before rendering. Cancelled, failed and unsaved
// exports return to review with the plan kept, so the user can try again; only a saved clip leads
// to done.
void MontageSession::finishExport(const RenderOutcome& outcome) {
    exportTicker_->stop();
    const QString& path = outcome.path;
    if (!path.isEmpty()) masterPath_ = path;
    if (outcome.cancelled) {
        // Stopped through the job: nothing was written or saved.
        job_->finish(core::Job::State::cancelled);
        setPhase(MontagePhase::review);
        emit changed();
        return;
    }
    if (!outcome.error.isEmpty()) {
        exportError_ = outcome.error;
        job_->finish(core::Job::State::failed, outcome.error);
        setPhase(MontagePhase::review);
        emit changed();
        return;
    }
    job_->appendLog(path);
    // Comes before saving, so the user is shown the finished file even if the store then refuses
    // the clip.
    services_.revealFile(path);
    core::Clip clip = montageClip(path);
    clip.borderStyleJSON = services_.borderStyleJSON();
    QString saveError;
    // A missing or closed store is treated like a failed save, so the user learns that the clip
    // was not added.
    if (!services_.store || !services_.store->isOpen()) {
        saveError = QStringLiteral("no project store is open");
    } else {
        try {
            services_.store->saveClip(clip);
        } catch (const core::Error& e) {
            saveError = e.userMessage();
        } catch (const std::exception& e) {
            saveError = QString::fromUtf8(e.what());
        }
    }
    // The file stays on disk, and the message names its path. The job still counts as failed,
    // because the project's clips lack the montage.
    if (!saveError.isEmpty()) {
        qCWarning(lcMontage).noquote() << "[Montage] Saving the montage clip failed: " + saveError;
        exportError_ = QStringLiteral(
                           "The master edit was saved to \"%1\", but it could not be "
                           "added to the project's clips: %2")
                           .arg(path, saveError);
        job_->finish(core::Job::State::failed, *exportError_);
        setPhase(MontagePhase::review);
        emit changed();
        return;
    }
    // Set only after the store has accepted the clip, so savedClip_ stands for a clip that was
    // stored.
    savedClip_ = clip;
    exportProgress_ = 1.0;
    job_->finish(core::Job::State::completed);
    setPhase(MontagePhase::done);
    emit changed();
    // Sent last, when the phase is done and the job completed.
    emit montageSaved(clip);
}

}  // namespace vantorel::montage
