/*
 * Holds the selection, playhead and transcript words behind the clip creator and drives a player
 * from them. prepare opens the video, makes the player, starts the ticker and loads words and
 * waveform; tearDown stops and releases these, and prepare may follow again. While the ticker
 * runs, its timeouts feed timeTick, which copies the player's position and state, refreshes the
 * hint and starts the jump back at the out point. Methods that move a point and show it write the
 * point first and leave the changed signal to seek. The waveform is read in the background and
 * arrives later through waveformChanged.
 */
#include "customclip/views/custom_clip_creator_view_model.h"

#include "core/app_paths.h"
#include "core/background_work.h"
#include "core/database_service.h"
#include "core/error.h"
#include "customclip/custom_clip_logging.h"
#include "media/audio_service.h"
#include "transcript/transcript_text.h"
#include "ui/app_error_handler.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vantorel::customclip {

QString rawValue(CreatorTab tab) {
    switch (tab) {
        case CreatorTab::timeline:
            return QStringLiteral("Timeline");
        case CreatorTab::trim:
            return QStringLiteral("Trim");
    }
    // Reached only by a value outside the enum, which gets an empty string.
    return {};
}

const std::vector<CreatorTab>& allCreatorTabs() {
    static const std::vector<CreatorTab> tabs{CreatorTab::timeline, CreatorTab::trim};
    return tabs;
}

namespace {

// NaN and both infinities give `low`, so even plus infinity lands on the lower bound. `low` also
// wins when `high` is below it.
double limited(double value, double low, double high) {
    if (!std::isfinite(value)) return low;
    return std::max(low, std::min(value, high));
}

}  // namespace

CustomClipCreatorViewModel::CustomClipCreatorViewModel(core::Project project, QString videoPath,
                                                       std::optional<double> initialTime,
                                                       CreatorServices services, QObject* parent)
    : QObject(parent),
      project_(std::move(project)),
      videoPath_(std::move(videoPath)),
      services_(std::move(services)) {
    const double D = duration();
    if (initialTime) {
        // A source shorter than a second still gets a range, never an empty one.
        inPoint_ = limited(*initialTime, 0.0, std::max(0.0, D - 1.0));
        // On a 300 s source, 280 gives 280 to 300, as 325 is cut to the end; 400 is first pulled
        // back to 299 and gives 299 to 300.
        outPoint_ = std::min(inPoint_ + kInitialLength, D);
    } else {
        inPoint_ = 0.0;
        outPoint_ = std::min(D, kInitialLength);
    }
    // The timer is only set up here. prepare starts it once there is a player to poll.
    ticker_.setInterval(kTickMs);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        if (player_) timeTick(player_->position());
    });
}

// tearDown may still emit playerChanged and changed from here. The members are alive at that
// point, so listeners can read them.
CustomClipCreatorViewModel::~CustomClipCreatorViewModel() {
    tearDown();
}

double CustomClipCreatorViewModel::duration() const {
    // The floor keeps the range used for clamping from being empty when the project's length is
    // zero or negative.
    return std::max(project_.duration, 0.1);
}

// ---- Direct writes --------------------------------------------------------------

void CustomClipCreatorViewModel::setInPoint(double seconds) {
    // The value is stored as given, neither clamped nor compared with the out point; canCreate and
    // validationMessage judge it later. Writing the same value again emits nothing, so a view that
    // echoes the point back starts no cycle.
    if (!std::isfinite(seconds) || seconds == inPoint_) return;
    inPoint_ = seconds;
    emit changed();
}

void CustomClipCreatorViewModel::setOutPoint(double seconds) {
    if (!std::isfinite(seconds) || seconds == outPoint_) return;
    outPoint_ = seconds;
    emit changed();
}

void CustomClipCreatorViewModel::setPoints(double in, double out) {
    // One value that is not finite drops the whole write, so the pair never moves by half.
    if (!std::isfinite(in) || !std::isfinite(out) || (in == inPoint_ && out == outPoint_)) return;
    inPoint_ = in;
    outPoint_ = out;
    emit changed();
}

void CustomClipCreatorViewModel::setActiveTab(CreatorTab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    emit changed();
}

void CustomClipCreatorViewModel::setWordTrimMode(WordTrimMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    emit changed();
}

void CustomClipCreatorViewModel::setCreating(bool creating, std::optional<QString> status) {
    // Always emits, even when nothing differs. Passing no status clears the earlier one.
    isCreating_ = creating;
    status_ = std::move(status);
    emit changed();
}

// ---- Lifecycle --------------------------------------------------------------------

void CustomClipCreatorViewModel::prepare() {
    // A refused video leaves player_ null, so this does not keep a later prepare from trying to
    // open it again.
    if (player_) return;
    if (!video_.open(project_)) {
        // The picture and the sound would be another video's under the
        // transcript's words. The words stay to read; Create Clip says the
        // same sentence.
        loadTranscript();
        loadWaveform();
        return;
    }
    player_ =
        services_.makePlayer ? services_.makePlayer() : std::make_unique<editor::QtPlayerBackend>();
    player_->setSource(video_.path());
    player_->setMuted(false);
    player_->setVolume(1.0);
    // A failure of the player goes to the log only; the selection and the playing state stay as
    // they are.
    connect(player_.get(), &editor::PlayerBackend::failed, this, [](const QString& message) {
        qCWarning(lcCustomClip).noquote() << "[CustomClip] Preview player:" << message;
    });
    // Sent before the first seek, so a listener can take up the new player before it is moved to
    // the in point.
    emit playerChanged();
    // Also sets currentTime_, so a reopened creator starts at its kept in point and not at the old
    // playhead.
    seek(inPoint_, true, true);
    ticker_.start();
    loadTranscript();
    loadWaveform();
}

void CustomClipCreatorViewModel::tearDown() {
    // A waveform still loading belongs to this opening only.
    waveformLoads_.cancel();
    // The cancelled load no longer delivers its result, which is what would otherwise clear this
    // flag.
    waveformLoading_ = false;
    ticker_.stop();
    if (player_) {
        player_->pause();
        // Drops the handler of a loop jump still under way along with the failure log.
        player_->disconnect(this);
        player_.reset();
        // player() is already null when listeners hear of it.
        emit playerChanged();
    }
    // The handler that clears this was just disconnected. Left set, it would keep the playhead
    // still and block loop jumps in the next opening.
    loopSeekInFlight_ = false;
    if (isPlaying_) {
        isPlaying_ = false;
        emit changed();
    }
    // Released last, after the player that was given this video's path is gone.
    video_.release();
}

void CustomClipCreatorViewModel::sayVideoRefused(const QString& sentence) {
    qCWarning(lcCustomClip).noquote() << "[CustomClip]" << sentence;
    reportError(sentence);
}

// A transcript that is missing, a store that is not open and a read that throws all end alike: no
// segments, no words and no hint. Only the throw is logged.
void CustomClipCreatorViewModel::loadTranscript() {
    std::optional<core::TranscriptSegments> loaded;
    try {
        if (services_.loadTranscript) {
            loaded = services_.loadTranscript(project_.id);
        } else if (core::DatabaseService::shared().isOpen()) {
            loaded = core::DatabaseService::shared().loadLatestTranscript(project_.id);
        }
    } catch (const std::exception& error) {
        qCWarning(lcCustomClip).noquote()
            << "[CustomClip] Transcript unreadable:" << core::userMessage(error);
    }
    segments_ = loaded.value_or(core::TranscriptSegments{});
    rebuildWords();
    updateHint();
}

void CustomClipCreatorViewModel::rebuildWords() {
    words_.clear();
    for (const core::TranscriptSegment& segment : segments_) {
        // A segment without word timings becomes one pickable item with its whole text and times.
        // Its id is made anew on every rebuild, so it must not be kept across openings.
        if (segment.wordTimings.empty()) {
            const QString text = segment.text.trimmed();
            if (!text.isEmpty())
                words_.push_back(transcript::TrimWordItem{
                    QUuid::createUuid(), text, segment.startTime, segment.endTime, {}});
            continue;
        }
        for (const core::WordTiming& word : segment.wordTimings) {
            const QString text = word.word.trimmed();
            if (text.isEmpty()) continue;
            words_.push_back(
                transcript::TrimWordItem{word.id, text, word.start, word.end, word.speakerID});
        }
    }
    emit wordsChanged();
}

void CustomClipCreatorViewModel::loadWaveform() {
    // The analysis' full-length audio when it is still there, else the
    // source's own sound track.
    const QString master = QDir(core::AppPaths::tempDir())
                               .filePath(project_.id.toString(QUuid::WithoutBraces).toUpper() +
                                         QStringLiteral(".wav"));
    // A refused video has neither: the analysis' audio is still that of the
    // video the words came from.
    const QString path = QFile::exists(master) ? master : video_.path();
    // With nothing to read, the loading flag stays false and any waveform from an earlier opening
    // stays.
    if (path.isEmpty() || !QFile::exists(path)) return;
    auto load = services_.loadWaveform;
    if (!load)
        load = [](const QString& file, int count, const core::CancellationToken& token) {
            const QVector<float> levels = media::extractWaveformSamples(file, count, token);
            return std::vector<float>(levels.begin(), levels.end());
        };
    waveformLoading_ = true;
    // The work holds copies of the loader and path and not `this`, so it touches no member while
    // it runs in the background.
    waveformLoads_.run(
        [load, path](const core::CancellationToken& token) {
            try {
                return load(path, kWaveformSamples, token);
            } catch (const core::CancelledError&) {
                // A cancel must go on as a cancel. Turned into an empty result, it would look like
                // a finished load.
                throw;
            } catch (const std::exception& error) {
                qCWarning(lcCustomClip).noquote()
                    << "[CustomClip] Waveform not read:" << core::userMessage(error);
                // Any other standard exception becomes an empty waveform, so the result handler
                // still runs and ends the loading state.
                return std::vector<float>{};
            }
        },
        [this](std::vector<float> waveform) {
            waveformLoading_ = false;
            waveform_ = std::move(waveform);
            emit waveformChanged();
        });
}

void CustomClipCreatorViewModel::reportError(const QString& message) const {
    if (services_.showError) {
        services_.showError(message);
        return;
    }
    ui::AppErrorHandler::shared().showError(core::Error(message));
}

// ---- Playback ---------------------------------------------------------------------

void CustomClipCreatorViewModel::timeTick(double x) {
    // During a loop jump the player may still report the old position, so the playhead waits for
    // seekFinished.
    if (!loopSeekInFlight_) currentTime_ = x;
    // The player's own state wins, so playback that stopped by itself shows as stopped.
    if (player_) isPlaying_ = player_->isPlaying();
    updateHint();
    emit changed();
    // With the out point at 20, a tick at 19.96 jumps back, as the limit is 19.95. Ticks come
    // about 33 ms apart, less than the 50 ms lead, so at normal speed one usually falls inside it.
    if (isPlaying_ && !loopSeekInFlight_ && x >= outPoint_ - kLoopLead) loopBack();
}

void CustomClipCreatorViewModel::loopBack() {
    if (!player_ || loopSeekInFlight_) return;
    // Set before the seek, so further ticks near the out point cannot start a second jump.
    loopSeekInFlight_ = true;
    // Fixed now: an in point moved during the jump does not change where this jump ends.
    const double target = inPoint_;
    // Shared with the handler so that it can disconnect itself after one call. It is connected
    // before the seek, so even an immediate seekFinished is caught.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(player_.get(), &editor::PlayerBackend::seekFinished, this,
                          [this, connection, target](double) {
                              disconnect(*connection);
                              loopSeekInFlight_ = false;
                              currentTime_ = target;
                              // A pause during the jump has cleared isPlaying_, and the player
                              // then stays paused.
                              if (isPlaying_ && player_) player_->play();
                              updateHint();
                              emit changed();
                          });
    player_->seek(target);
}

void CustomClipCreatorViewModel::play() {
    // For 10 to 20, a playhead below 10 or from 19.95 on starts at 10. Without this, playing from
    // the end would loop at the next tick.
    if (currentTime_ >= outPoint_ - kLoopLead || currentTime_ < inPoint_)
        seek(inPoint_, false, true);
    if (player_) {
        player_->setMuted(false);
        player_->setVolume(1.0);
        player_->play();
    }
    isPlaying_ = true;
    emit changed();
}

void CustomClipCreatorViewModel::pause() {
    if (player_) player_->pause();
    isPlaying_ = false;
    emit changed();
}

void CustomClipCreatorViewModel::togglePlayback() {
    if (isPlaying_)
        pause();
    else
        play();
}

void CustomClipCreatorViewModel::seek(double t, bool pausing, bool /*precise*/) {
    // Qt's player seeks to the nearest frame it can; there is no exact mode.
    t = limited(t, 0.0, duration());
    if (player_) player_->seek(t);
    // Set at once instead of at the next tick, so the hint and texts are right even without a
    // player.
    currentTime_ = t;
    updateHint();
    if (pausing) {
        if (player_) player_->pause();
        isPlaying_ = false;
    }
    emit changed();
}

void CustomClipCreatorViewModel::jumpToStart() {
    seek(inPoint_, true, true);
}

void CustomClipCreatorViewModel::jumpToEnd() {
    // Stops 0.05 s short of the out point, so play from there restarts at the in point. For 50 to
    // 50.03 that would be 49.98, before the range, so the in point is used.
    seek(std::max(inPoint_, outPoint_ - kLoopLead), true, true);
}

// ---- Selection --------------------------------------------------------------------

void CustomClipCreatorViewModel::setInPointAtPlayhead() {
    // The out point is not looked at, so the start may land behind it; validationMessage then says
    // so.
    inPoint_ = limited(currentTime_, 0.0, duration());
    emit changed();
}

void CustomClipCreatorViewModel::setOutPointAtPlayhead() {
    outPoint_ = limited(currentTime_, 0.0, duration());
    emit changed();
}

void CustomClipCreatorViewModel::nudgeInPoint(double step) {
    // A negative step moves the point earlier. It is held inside the video but not apart from the
    // out point.
    inPoint_ = limited(inPoint_ + step, 0.0, duration());
    seek(inPoint_, true, true);
}

void CustomClipCreatorViewModel::nudgeOutPoint(double step) {
    outPoint_ = limited(outPoint_ + step, 0.0, duration());
    seek(std::max(inPoint_, outPoint_ - kLoopLead), true, true);
}

void CustomClipCreatorViewModel::lockDuration(double length) {
    const double D = duration();
    // For 100 to 110 in a 120 s source and a length of 60: the middle 105 gives start 75, the end
    // 135 is cut to 120, and the start moves back to 60. A 20 s source gives 0 to 20, shorter than
    // asked.
    const double start = std::max((inPoint_ + outPoint_) / 2.0 - length / 2.0, 0.0);
    const double end = std::min(start + length, D);
    inPoint_ = std::max(end - length, 0.0);
    outPoint_ = end;
    seek(inPoint_, true, true);
}

void CustomClipCreatorViewModel::selectTrimWord(const transcript::TrimWordItem& word) {
    const double D = duration();
    if (mode_ == WordTrimMode::setStart) {
        // With the out point at 20, a word starting at 17 gives 15. The clamp comes last, so near
        // the video's edges the range can still be under five seconds, which canCreate refuses.
        inPoint_ = limited(std::min(outPoint_ - kMinimumClipLength, word.absoluteStart), 0.0, D);
        // Switched before seek, whose changed signal then reports the new point and mode together.
        mode_ = WordTrimMode::setEnd;
        seek(inPoint_, true, true);
    } else {
        outPoint_ = limited(std::max(word.absoluteEnd, inPoint_ + kMinimumClipLength), 0.0, D);
        mode_ = WordTrimMode::setStart;
        seek(std::max(inPoint_, outPoint_ - kLoopLead), true, true);
    }
}

// ---- Hint ---------------------------------------------------------------------------

void CustomClipCreatorViewModel::updateHint() {
    std::optional<QString> hint;
    if (!segments_.empty()) {
        const double t = currentTime_;
        const core::TranscriptSegment* holding = nullptr;
        // The end of a segment is exclusive, so where two meet the later one holds the playhead.
        for (const auto& segment : segments_)
            if (segment.startTime <= t && segment.endTime > t) {
                holding = &segment;
                break;
            }
        if (holding) {
            hint = holding->text;
            for (const auto& word : holding->wordTimings)
                if (word.start <= t && word.end > t) {
                    hint = word.word;
                    break;
                }
        } else {
            // Distance is measured to the starts, not the ends. At 3.0 with starts at 1, 5 and 9,
            // the first two are both 2 away and the earlier one wins.
            const core::TranscriptSegment* nearest = nullptr;
            for (const auto& segment : segments_)
                if (!nearest ||
                    std::abs(segment.startTime - t) < std::abs(nearest->startTime - t) ||
                    (std::abs(segment.startTime - t) == std::abs(nearest->startTime - t) &&
                     segment.startTime < nearest->startTime))
                    nearest = &segment;
            // Never null here, as segments_ is not empty and the loop takes its first segment.
            hint = nearest->text;
        }
    }
    if (hint == hint_) return;
    hint_ = hint;
}

// ---- Checks and texts -----------------------------------------------------------

bool CustomClipCreatorViewModel::canCreate() const {
    // Exactly five seconds is enough, and the out point may pass the end by 0.01 s.
    return inPoint_ < outPoint_ && outPoint_ - inPoint_ >= kMinimumClipLength && inPoint_ >= 0.0 &&
           outPoint_ <= duration() + 0.01;
}

std::optional<QString> CustomClipCreatorViewModel::validationMessage() const {
    // Checked first, because no selection can cure it: 0 to 3 in a 3 s source gets this sentence
    // and not the one about the selection.
    if (project_.duration < kMinimumClipLength)
        return QStringLiteral("Source video is shorter than the 5 second minimum.");
    // Must come before the length check, which a reversed range would also fail.
    if (outPoint_ <= inPoint_) return QStringLiteral("Start point must be before end point.");
    if (outPoint_ - inPoint_ < kMinimumClipLength)
        return QStringLiteral("Selection must be at least 5 seconds.");
    if (outPoint_ > project_.duration + 0.1)
        return QStringLiteral("Selection end is beyond the video duration.");
    return std::nullopt;
}

QString CustomClipCreatorViewModel::selectionSummaryText() const {
    // A reversed range keeps its points as they are, but its length shows as zero.
    return core::formatMinutesSeconds(inPoint_) + QStringLiteral(" - ") +
           core::formatMinutesSeconds(outPoint_) + QStringLiteral(" (") +
           transcript::compactDurationText(std::max(0.0, outPoint_ - inPoint_)) +
           QStringLiteral(")");
}

QString CustomClipCreatorViewModel::playheadTimeText() const {
    return core::formatMinutesSeconds(currentTime_) + QStringLiteral(" / ") +
           core::formatMinutesSeconds(duration());
}

bool CustomClipCreatorViewModel::isWordInRange(const transcript::TrimWordItem& word) const {
    return inPoint_ < word.absoluteEnd && word.absoluteStart < outPoint_;
}

bool CustomClipCreatorViewModel::isWordActive(const transcript::TrimWordItem& word) const {
    // The end is exclusive, so of two words that meet, only the later one is active at the shared
    // time.
    return word.absoluteStart <= currentTime_ && currentTime_ < word.absoluteEnd;
}

}  // namespace vantorel::customclip
