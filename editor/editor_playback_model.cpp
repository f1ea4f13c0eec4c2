#include "editor/editor_playback_model.h"

#include "captions/filler_word_removal_service.h"
#include "core/background_work.h"
#include "core/logging.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_logging.h"
#include "media/editing_media_service.h"
#include "media/frame_grab.h"

#include <QSettings>

#include <algorithm>
#include <chrono>

namespace vantorel::editor {

namespace Fillers = captions::FillerWordRemovalService;

// Playback runs on the source (or its proxy), or, for a clip with filler
// cuts, on its spliced preview once that is rendered. Until the spliced
// preview is ready a cut clip plays as a jump cut: the clock skips each
// removed gap by seeking to the next kept stretch.

namespace {

// At most one player seek per this many seconds while a drag is under way.
constexpr double kScrubSeekInterval = 1.0 / 30.0;
// How long the playback clock trusts the model over the player after a seek
// it asked for (a restart, the end of a drag).
constexpr double kQuietWindow = 0.5;

const QString kLoopsPreviewKey = QStringLiteral("clipEditor.loopsPreview");

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

EditorPlaybackModel::EditorPlaybackModel(ClipEditorViewModel& draft) : draft_(draft) {
    syncTimer_.setTimerType(Qt::PreciseTimer);
    syncTimer_.setInterval(16);
    connect(&syncTimer_, &QTimer::timeout, this, &EditorPlaybackModel::playbackTick);
    // Any change of the cut, the range or the media is checked against the
    // cut preview once per turn of the event loop.
    spliceCheckTimer_.setSingleShot(true);
    connect(&spliceCheckTimer_, &QTimer::timeout, this,
            &EditorPlaybackModel::rebuildSplicedPreview);
    loopsPreview_ = QSettings().value(kLoopsPreviewKey, false).toBool();
}

void EditorPlaybackModel::startPlaybackMedia() {
    // A trim that reaches past the drawn stretch loads the waveform again.
    connect(&draft_, &ClipEditorViewModel::rangeChanged, this, [this] {
        if (waveformLoading_) return;
        if (draft_.startTime() < waveformStart_ - 0.01 || draft_.endTime() > waveformEnd_ + 0.01)
            loadWaveform();
    });
    for (auto change : {&ClipEditorViewModel::captionsChanged, &ClipEditorViewModel::rangeChanged})
        connect(&draft_, change, this, &EditorPlaybackModel::scheduleSplicedPreviewRebuild);
    connect(&draft_.cuts(), &EditorCutsModel::fillerMessageChanged, this,
            &EditorPlaybackModel::scheduleSplicedPreviewRebuild);
    // "editingMediaProxyReadyNotification" for this project.
    const QString projectId = draft_.project().id.toString(QUuid::WithoutBraces).toUpper();
    connect(&media::EditingMediaNotifier::shared(),
            &media::EditingMediaNotifier::editingMediaProxyReady, this,
            [this, projectId](const QString& readyId) {
                if (readyId.compare(projectId, Qt::CaseInsensitive) != 0) return;
                qCInfo(lcEditor).noquote() << "[Player] Proxy ready — soft-swapping player item.";
                reloadPlayerForReadyProxy();
            });
    loadWaveform();
    startProxyGeneration();
    scheduleSplicedPreviewRebuild();
}

void EditorPlaybackModel::loadInPointFrame() {
    if (!draft_.services().player) return;
    const std::optional<QString> media = playbackMediaPath();
    if (!media) return;
    const QString path = *media;
    const double at = draft_.startTime();
    const core::CancellationToken token = draft_.backgroundToken();
    core::runInBackground(
        this,
        [path, at, token] {
            try {
                return media::extractThumbnailFrame(path, at, token);
            } catch (const std::exception& error) {
                // The preview stays black until the player shows a frame.
                qCWarning(lcEditor).noquote()
                    << "[ClipEditor] The in-point frame could not be read:" << error.what();
                return QImage();
            }
        },
        [this, token](const QImage& frame) {
            if (token.isCancelled() || frame.isNull()) return;
            inPointFrame_ = frame;
            emit inPointFrameReady();
        });
}

void EditorPlaybackModel::resetToStart() {
    currentTime_ = draft_.startTime();
    if (draft_.services().player) draft_.services().player->seek(draft_.startTime());
}

void EditorPlaybackModel::stop() {
    syncTimer_.stop();
    if (draft_.services().player) draft_.services().player->pause();
    isPlaying_ = false;
}

void EditorPlaybackModel::setLoopsPreview(bool loops) {
    loopsPreview_ = loops;
    QSettings().setValue(kLoopsPreviewKey, loops);
    emit playbackChanged();
}

double EditorPlaybackModel::nowSeconds() const {
    return draft_.services().clock ? draft_.services().clock() : monotonicSeconds();
}

double EditorPlaybackModel::playerPositionFor(double sourceTime) const {
    if (!splicedPreviewActive_) return sourceTime;
    return Fillers::cutTimelineTime(draft_.fillerKeepSegments(), sourceTime, draft_.startTime());
}

double EditorPlaybackModel::sourceTimeForPlayerPosition(double position) const {
    if (!splicedPreviewActive_) return position;
    return Fillers::sourceTime(draft_.fillerKeepSegments(), position, draft_.startTime());
}

double EditorPlaybackModel::clipPlaybackTime() const {
    const auto& kept = draft_.fillerKeepSegments();
    if (!kept.empty()) return Fillers::cutTimelineTime(kept, currentTime_, draft_.startTime());
    return currentTime_ - draft_.startTime();
}

double EditorPlaybackModel::sourceTimeForClipTime(double clipTime) const {
    const auto& kept = draft_.fillerKeepSegments();
    if (!kept.empty()) return Fillers::sourceTime(kept, clipTime, draft_.startTime());
    return draft_.startTime() + clipTime;
}

void EditorPlaybackModel::seekPlayer(double sourceTime) {
    if (draft_.services().player) draft_.services().player->seek(playerPositionFor(sourceTime));
}

void EditorPlaybackModel::seek(double sourceTime) {
    if (!std::isfinite(sourceTime)) return;
    currentTime_ = sourceTime;
    seekPlayer(sourceTime);
    draft_.framing().applyTimelineCropForPlayhead();
    emit playbackChanged();
}

void EditorPlaybackModel::scrubToSourceTime(double sourceTime) {
    if (!std::isfinite(sourceTime)) return;
    isScrubbing_ = true;
    currentTime_ = sourceTime;
    // At most one seek per scrub interval; a step in between only moves the
    // playhead, and the drag's end seeks exactly to where it ended.
    const double now = monotonicSeconds();
    if (lastScrubSeekAt_ == 0.0 || now - lastScrubSeekAt_ >= kScrubSeekInterval) {
        seekPlayer(sourceTime);
        // Timed from when the player gave the thread back: a backend that
        // seeks synchronously would otherwise take every queued drag step as
        // a new seek.
        lastScrubSeekAt_ = monotonicSeconds();
    }
    emit playbackChanged();
}

void EditorPlaybackModel::scrubToClipOffset(double clipOffset) {
    if (!std::isfinite(clipOffset)) return;
    // Along a cut clip the offset stays on its kept material; an uncut clip's
    // trim bar may reach either side of the clip.
    if (draft_.fillerKeepSegments().empty()) {
        scrubToSourceTime(draft_.startTime() + clipOffset);
        return;
    }
    scrubToSourceTime(
        sourceTimeForClipTime(std::clamp(clipOffset, 0.0, draft_.effectiveDuration())));
}

void EditorPlaybackModel::endScrub(std::optional<double> sourceTime) {
    const double target = sourceTime.value_or(currentTime_);
    isScrubbing_ = false;
    lastScrubSeekAt_ = 0.0;
    seek(target);
    // The crop follows the released playhead.
    draft_.framing().applyTimelineCropForPlayhead(true);
    ignorePlaybackEndUntil_ = nowSeconds() + kQuietWindow;
}

void EditorPlaybackModel::play() {
    const auto& player = draft_.services().player;
    if (!player) return;
    draft_.applyAudioToPlayer();
    const auto& kept = draft_.fillerKeepSegments();
    const double start = draft_.startTime();
    const double firstKept =
        kept.empty() ? start
                     : start + std::min_element(kept.begin(), kept.end(), [](auto& a, auto& b) {
                                   return a.start < b.start;
                               })->start;
    std::optional<double> restartAt;
    if (!kept.empty()) {
        const auto next = nextKeptSourceTime(kept, currentTime_, start);
        const double keptEnd = Fillers::maxKeptEnd(kept, start);
        if (currentTime_ < start - 0.001 || !next || currentTime_ >= keptEnd - 0.02)
            restartAt = firstKept;
        else if (*next != currentTime_)
            restartAt = *next;
    } else if (currentTime_ >= draft_.endTime() - 0.02 || currentTime_ < start) {
        restartAt = start;
    }
    if (restartAt) {
        seek(*restartAt);
        ignorePlaybackEndUntil_ = nowSeconds() + kQuietWindow;
    }
    player->play();
    isPlaying_ = true;
    syncTimer_.start();
    emit media::EditingMediaNotifier::shared().clipEditorPlaybackRateChanged();
    emit playbackChanged();
}

void EditorPlaybackModel::pause() {
    if (draft_.services().player) draft_.services().player->pause();
    isPlaying_ = false;
    syncTimer_.stop();
    emit media::EditingMediaNotifier::shared().clipEditorPlaybackRateChanged();
    emit playbackChanged();
    // A proxy that became ready during playback swaps in now.
    if (pendingProxyReload_) reloadPlayerForReadyProxy();
}

void EditorPlaybackModel::jumpToStart() {
    pause();
    seek(sourceTimeForClipTime(0.0));
}

void EditorPlaybackModel::jumpToEnd() {
    pause();
    const auto& kept = draft_.fillerKeepSegments();
    if (kept.empty()) {
        seek(std::max(draft_.endTime() - 0.5, draft_.startTime()));
        return;
    }
    const double length = Fillers::keptDuration(kept);
    seek(Fillers::sourceTime(kept, std::max(length - 0.5, 0.0), draft_.startTime()));
}

void EditorPlaybackModel::restartLoop(const QString& reason) {
    seek(sourceTimeForClipTime(0.0));
    ignorePlaybackEndUntil_ = nowSeconds() + kQuietWindow;
    if (reason == QStringLiteral("loop") && !(loopsPreview_ && isPlaying_)) return;
    if (draft_.services().player) draft_.services().player->play();
    isPlaying_ = true;
    syncTimer_.start();
    emit media::EditingMediaNotifier::shared().clipEditorPlaybackRateChanged();
    emit playbackChanged();
}

int EditorPlaybackModel::compressedSegmentIndex(double cutTime) const {
    return editor::compressedSegmentIndex(draft_.fillerKeepSegments(), cutTime);
}

void EditorPlaybackModel::playbackTick() {
    const auto& player = draft_.services().player;
    if (!player) return;
    const double position = player->position();
    if (!std::isfinite(position)) return;
    const bool wasPlaying = isPlaying_;
    currentTime_ = sourceTimeForPlayerPosition(position);
    const bool quiet = nowSeconds() < ignorePlaybackEndUntil_;
    if (!quiet) isPlaying_ = player->isPlaying();
    if (isScrubbing_ || quiet) {
        // A drag neither stops nor loops playback, and leaves the crop alone;
        // right after a seek the player's word on where it is waits.
        emit playbackChanged();
        return;
    }
    if (wasPlaying && !isPlaying_ && pendingProxyReload_) {
        syncTimer_.stop();
        reloadPlayerForReadyProxy();
        emit playbackChanged();
        return;
    }
    const auto& kept = draft_.fillerKeepSegments();
    bool atEnd = false;
    if (splicedPreviewActive_) {
        // The spliced file holds only kept material: its end is the clip's end.
        atEnd = position >= Fillers::keptDuration(kept) - 0.02;
    } else {
        const double end =
            kept.empty() ? draft_.endTime() : Fillers::maxKeptEnd(kept, draft_.startTime());
        std::optional<double> next = currentTime_;
        if (!kept.empty()) next = nextKeptSourceTime(kept, currentTime_, draft_.startTime());
        atEnd = !next || currentTime_ >= end - 0.02;
        if (!atEnd && *next > currentTime_ + 0.001) seek(*next);
    }
    if (atEnd) {
        if (loopsPreview_ && isPlaying_) {
            restartLoop(QStringLiteral("loop"));
        } else {
            // Playback stops at the end by itself: nobody is told of a rate
            // change, as no one asked for one.
            player->pause();
            isPlaying_ = false;
            syncTimer_.stop();
            emit playbackChanged();
            if (pendingProxyReload_) reloadPlayerForReadyProxy();
            return;
        }
    }
    draft_.framing().applyTimelineCropForPlayhead();
    emit playbackChanged();
}

}  // namespace vantorel::editor
