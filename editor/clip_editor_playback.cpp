#include "editor/clip_editor_view_model.h"

#include "captions/filler_word_removal_service.h"
#include "media/editing_media_service.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>

namespace vantorel::editor {

namespace Fillers = captions::FillerWordRemovalService;

// Playback runs on the source (or its proxy), or, for a clip with filler
// cuts, on its spliced preview once that is rendered. `currentTime_` is always
// a source time; the player's own position is mapped on the way in and out.
// Until the spliced preview is ready a cut clip plays as a jump cut: the
// clock skips each removed gap by seeking to the next kept stretch.

namespace {

// At most one player seek per this many seconds while a drag is under way.
constexpr double kScrubSeekInterval = 1.0 / 30.0;
// How long the playback clock trusts the model over the player after a seek
// it asked for (a restart, the end of a drag).
constexpr double kQuietWindow = 0.5;

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void ClipEditorViewModel::startPlaybackMedia() {
    scrubSeekTimer_.setSingleShot(true);
    connect(&scrubSeekTimer_, &QTimer::timeout, this, &ClipEditorViewModel::issueScrubSeek);
    // A trim that reaches past the drawn stretch loads the waveform again.
    connect(this, &ClipEditorViewModel::rangeChanged, this, [this] {
        if (waveformLoading_) return;
        if (startTime_ < waveformStart_ - 0.01 || endTime_ > waveformEnd_ + 0.01) loadWaveform();
    });
    // Any change of the cut, the range or the media is checked against the
    // cut preview once per turn of the event loop.
    spliceCheckTimer_.setSingleShot(true);
    connect(&spliceCheckTimer_, &QTimer::timeout, this,
            &ClipEditorViewModel::rebuildSplicedPreview);
    for (auto change : {&ClipEditorViewModel::captionsChanged, &ClipEditorViewModel::rangeChanged,
                        &ClipEditorViewModel::fillerMessageChanged})
        connect(this, change, this, &ClipEditorViewModel::scheduleSplicedPreviewRebuild);
    // "editingMediaProxyReadyNotification" for this project.
    const QString projectId = project_.id.toString(QUuid::WithoutBraces).toUpper();
    connect(&media::EditingMediaNotifier::shared(),
            &media::EditingMediaNotifier::editingMediaProxyReady, this,
            [this, projectId](const QString& readyId) {
                if (readyId.compare(projectId, Qt::CaseInsensitive) != 0) return;
                qInfo().noquote() << "[Player] Proxy ready — soft-swapping player item.";
                reloadPlayerForReadyProxy();
            });
    loadWaveform();
    startProxyGeneration();
    scheduleSplicedPreviewRebuild();
}

double ClipEditorViewModel::nowSeconds() const {
    return services_.clock ? services_.clock() : monotonicSeconds();
}

double ClipEditorViewModel::playerPositionFor(double sourceTime) const {
    if (!splicedPreviewActive_) return sourceTime;
    return Fillers::cutTimelineTime(keepSegments_, sourceTime, startTime_);
}

double ClipEditorViewModel::sourceTimeForPlayerPosition(double position) const {
    if (!splicedPreviewActive_) return position;
    return Fillers::sourceTime(keepSegments_, position, startTime_);
}

void ClipEditorViewModel::seekPlayer(double sourceTime) {
    // Every seek takes a new ticket: a deferred scrub seek that finds a newer
    // ticket is dropped, so it can never undo a later exact seek.
    ++seekTicket_;
    if (services_.player) services_.player->seek(playerPositionFor(sourceTime));
}

void ClipEditorViewModel::seek(double sourceTime) {
    if (!std::isfinite(sourceTime)) return;
    currentTime_ = sourceTime;
    seekPlayer(sourceTime);
    framing_->applyTimelineCropForPlayhead();
    emit playbackChanged();
}

void ClipEditorViewModel::scrubToSourceTime(double sourceTime) {
    if (!std::isfinite(sourceTime)) return;
    isScrubbing_ = true;
    currentTime_ = sourceTime;
    pendingScrubTarget_ = sourceTime;
    pendingScrubTicket_ = seekTicket_;
    const double now = monotonicSeconds();
    if (lastScrubSeekAt_ == 0.0 || now - lastScrubSeekAt_ >= kScrubSeekInterval) {
        issueScrubSeek();
    } else if (!scrubSeekTimer_.isActive()) {
        // The trailing seek: the drag's last position is reached even when
        // the pointer stops between two allowed seeks.
        const int waitMs = int(std::ceil((kScrubSeekInterval - (now - lastScrubSeekAt_)) * 1000));
        scrubSeekTimer_.start(std::max(waitMs, 1));
    }
    emit playbackChanged();
}

void ClipEditorViewModel::scrubToClipOffset(double clipOffset) {
    if (!std::isfinite(clipOffset)) return;
    // Along a cut clip the offset stays on its kept material; an uncut clip's
    // trim bar may reach either side of the clip.
    if (keepSegments_.empty()) {
        scrubToSourceTime(startTime_ + clipOffset);
        return;
    }
    scrubToSourceTime(sourceTimeForClipTime(std::clamp(clipOffset, 0.0, effectiveDuration())));
}

void ClipEditorViewModel::issueScrubSeek() {
    scrubSeekTimer_.stop();
    if (!pendingScrubTarget_) return;
    const double target = *pendingScrubTarget_;
    pendingScrubTarget_.reset();
    // A seek made since this step was asked for is newer: it stands.
    if (pendingScrubTicket_ != seekTicket_) return;
    seekPlayer(target);
    // Timed from when the player gave the thread back: a backend that seeks
    // synchronously would otherwise take every queued drag step as a new seek.
    lastScrubSeekAt_ = monotonicSeconds();
}

void ClipEditorViewModel::endScrub(std::optional<double> sourceTime) {
    const double target = sourceTime.value_or(currentTime_);
    isScrubbing_ = false;
    lastScrubSeekAt_ = 0.0;
    pendingScrubTarget_.reset();
    scrubSeekTimer_.stop();
    seek(target);
    ignorePlaybackEndUntil_ = nowSeconds() + kQuietWindow;
}

void ClipEditorViewModel::play() {
    if (!services_.player) return;
    ++playGeneration_;
    applyAudioToPlayer();
    const double firstKept =
        keepSegments_.empty()
            ? startTime_
            : startTime_ + std::min_element(keepSegments_.begin(), keepSegments_.end(),
                                            [](auto& a, auto& b) { return a.start < b.start; })
                               ->start;
    std::optional<double> restartAt;
    if (!keepSegments_.empty()) {
        const auto next = nextKeptSourceTime(keepSegments_, currentTime_, startTime_);
        const double keptEnd = Fillers::maxKeptEnd(keepSegments_, startTime_);
        if (currentTime_ < startTime_ - 0.001 || !next || currentTime_ >= keptEnd - 0.02)
            restartAt = firstKept;
        else if (*next != currentTime_)
            restartAt = *next;
    } else if (currentTime_ >= endTime_ - 0.02 || currentTime_ < startTime_) {
        restartAt = startTime_;
    }
    if (restartAt) {
        seek(*restartAt);
        ignorePlaybackEndUntil_ = nowSeconds() + kQuietWindow;
    }
    services_.player->play();
    isPlaying_ = true;
    syncTimer_.start();
    emit media::EditingMediaNotifier::shared().clipEditorPlaybackRateChanged();
    emit playbackChanged();
}

void ClipEditorViewModel::pause() {
    ++playGeneration_;
    if (services_.player) services_.player->pause();
    isPlaying_ = false;
    syncTimer_.stop();
    emit media::EditingMediaNotifier::shared().clipEditorPlaybackRateChanged();
    emit playbackChanged();
    // A proxy that became ready during playback swaps in now.
    if (pendingProxyReload_) reloadPlayerForReadyProxy();
}

void ClipEditorViewModel::jumpToStart() {
    pause();
    seek(keepSegments_.empty() ? startTime_ : Fillers::sourceTime(keepSegments_, 0.0, startTime_));
}

void ClipEditorViewModel::jumpToEnd() {
    pause();
    if (keepSegments_.empty()) {
        seek(std::max(endTime_ - 0.5, startTime_));
        return;
    }
    const double length = Fillers::keptDuration(keepSegments_);
    seek(Fillers::sourceTime(keepSegments_, std::max(length - 0.5, 0.0), startTime_));
}

void ClipEditorViewModel::restartLoop(const QString& reason) {
    seek(keepSegments_.empty() ? startTime_ : Fillers::sourceTime(keepSegments_, 0.0, startTime_));
    ignorePlaybackEndUntil_ = nowSeconds() + kQuietWindow;
    if (reason == QStringLiteral("loop") && !(loopsPreview_ && isPlaying_)) return;
    if (services_.player) services_.player->play();
    isPlaying_ = true;
    syncTimer_.start();
    emit media::EditingMediaNotifier::shared().clipEditorPlaybackRateChanged();
    emit playbackChanged();
}

int ClipEditorViewModel::compressedSegmentIndex(double cutTime) const {
    return editor::compressedSegmentIndex(keepSegments_, cutTime);
}

void ClipEditorViewModel::playbackTick() {
    if (!services_.player) return;
    const double position = services_.player->position();
    if (!std::isfinite(position)) return;
    const bool wasPlaying = isPlaying_;
    currentTime_ = sourceTimeForPlayerPosition(position);
    const bool quiet = nowSeconds() < ignorePlaybackEndUntil_;
    if (!quiet) isPlaying_ = services_.player->isPlaying();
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
    bool atEnd = false;
    if (splicedPreviewActive_) {
        // The spliced file holds only kept material: its end is the clip's end.
        atEnd = position >= Fillers::keptDuration(keepSegments_) - 0.02;
    } else {
        const double end =
            keepSegments_.empty() ? endTime_ : Fillers::maxKeptEnd(keepSegments_, startTime_);
        std::optional<double> next = currentTime_;
        if (!keepSegments_.empty())
            next = nextKeptSourceTime(keepSegments_, currentTime_, startTime_);
        atEnd = !next || currentTime_ >= end - 0.02;
        if (!atEnd && *next > currentTime_ + 0.001) seek(*next);
    }
    if (atEnd) {
        if (loopsPreview_ && isPlaying_) {
            restartLoop(QStringLiteral("loop"));
        } else {
            pause();
            return;
        }
    }
    framing_->applyTimelineCropForPlayhead();
    emit playbackChanged();
}

}  // namespace vantorel::editor
