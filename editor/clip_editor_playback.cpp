#include "editor/clip_editor_view_model.h"

#include "captions/filler_word_removal_service.h"

#include <algorithm>

namespace vantorel::editor {

namespace Fillers = captions::FillerWordRemovalService;

// Playback runs on the source (or its proxy). A clip with filler cuts plays
// as a jump cut: the clock skips each removed gap by seeking to the next kept
// stretch.

void ClipEditorViewModel::seek(double sourceTime) {
    if (!std::isfinite(sourceTime)) return;
    currentTime_ = sourceTime;
    if (services_.player) services_.player->seek(sourceTime);
    applyTimelineCropForPlayhead();
    emit playbackChanged();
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
    if (!keepSegments_.empty()) {
        const auto next = nextKeptSourceTime(keepSegments_, currentTime_, startTime_);
        const double keptEnd = Fillers::maxKeptEnd(keepSegments_, startTime_);
        if (currentTime_ < startTime_ - 0.001 || !next || currentTime_ >= keptEnd - 0.02)
            seek(firstKept);
        else if (*next != currentTime_)
            seek(*next);
    } else if (currentTime_ >= endTime_ - 0.02 || currentTime_ < startTime_) {
        seek(startTime_);
    }
    services_.player->play();
    isPlaying_ = true;
    syncTimer_.start();
    emit playbackChanged();
}

void ClipEditorViewModel::pause() {
    ++playGeneration_;
    if (services_.player) services_.player->pause();
    isPlaying_ = false;
    syncTimer_.stop();
    emit playbackChanged();
}

void ClipEditorViewModel::jumpToStart() {
    seek(keepSegments_.empty() ? startTime_ : Fillers::sourceTime(keepSegments_, 0.0, startTime_));
}

void ClipEditorViewModel::jumpToEnd() {
    if (keepSegments_.empty()) {
        seek(std::max(endTime_ - 0.5, startTime_));
        return;
    }
    const double length = Fillers::keptDuration(keepSegments_);
    seek(Fillers::sourceTime(keepSegments_, std::max(length - 0.5, 0.0), startTime_));
}

void ClipEditorViewModel::playbackTick() {
    if (!services_.player) return;
    currentTime_ = services_.player->position();
    isPlaying_ = services_.player->isPlaying();
    const double end =
        keepSegments_.empty() ? endTime_ : Fillers::maxKeptEnd(keepSegments_, startTime_);
    std::optional<double> next = currentTime_;
    if (!keepSegments_.empty()) next = nextKeptSourceTime(keepSegments_, currentTime_, startTime_);
    if (!next || currentTime_ >= end - 0.02) {
        if (loopsPreview_) {
            jumpToStart();
            services_.player->play();
        } else {
            pause();
            return;
        }
    } else if (*next > currentTime_ + 0.001) {
        seek(*next);
    }
    applyTimelineCropForPlayhead();
    emit playbackChanged();
}

}  // namespace vantorel::editor
