#include "editor/clip_editor_view_model.h"

#include "captions/filler_word_removal_service.h"
#include "captions/pause_detection.h"
#include "core/background_work.h"
#include "media/audio_service.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace vantorel::editor {

namespace Fillers = captions::FillerWordRemovalService;

QString ClipEditorViewModel::clipAudioPath() const {
    return QDir(workFolder())
        .filePath(QStringLiteral("%1_pauses_%2_%3_%4.wav")
                      .arg(project_.id.toString(QUuid::WithoutBraces).toUpper(),
                           clip_.id.toString(QUuid::WithoutBraces).toUpper())
                      .arg(qint64(startTime_))
                      .arg(qint64(endTime_)));
}

void ClipEditorViewModel::storeFillerCutPlan(const std::optional<core::FillerCutPlan>& plan) {
    if (plan && !plan->keepSegments.empty()) {
        keepSegments_ = plan->keepSegments;
        fillerCutJSON_ = plan->toJsonText();
    } else {
        keepSegments_.clear();
        fillerCutJSON_.reset();
    }
}

void ClipEditorViewModel::restoreFillerCut() {
    const auto plan = Fillers::decodePlan(fillerCutJSON_);
    if (!plan || plan->keepSegments.empty()) return;
    keepSegments_ = plan->keepSegments;
    const auto cleaned = Fillers::removeFillerWords(uncutCaptions_, plan->usesEditorLexicon);
    setCaptions(Fillers::remapCaptionLines(cleaned.lines, keepSegments_));
}

void ClipEditorViewModel::clearFillerCut() {
    if (keepSegments_.empty() && !fillerCutJSON_) return;
    storeFillerCutPlan(std::nullopt);
    setCaptions(uncutCaptions_);
    markEdited();
}

void ClipEditorViewModel::removeFillers() {
    if (isRemovingFillers_) return;
    const auto say = [this](const QString& message) {
        fillerMessage_ = message;
        emit fillerMessageChanged();
    };
    if (layoutMode_ != core::ReframeLayoutMode::single) {
        say(QStringLiteral("Turn off dual-speaker mode before removing fillers."));
        return;
    }
    // A re-transcription replaces the words this cut would be planned on.
    if (captionRefreshRunning_) {
        say(QStringLiteral("Wait for the re-transcription to finish, then remove fillers."));
        return;
    }
    // Always planned from the uncut words and lines, so a second run replaces
    // the first plan instead of cutting the cut timeline again.
    std::vector<core::WordTiming> words;
    for (const auto& line : uncutCaptions_)
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    if (words.empty() || captionsArePlaceholder_) {
        say(QStringLiteral("Transcribe this clip first."));
        return;
    }
    isRemovingFillers_ = true;
    const quint64 generation = ++fillerCutGeneration_;
    const quint64 captionsAtStart = captionGeneration_;
    const double start = startTime_;
    const double end = endTime_;
    const double duration = std::max(end - start, 0.1);
    say(QStringLiteral("Finding filler words and pauses…"));
    emit fillerCutStateChanged();

    // The clip's audio is cut and measured off the GUI thread; the result is
    // used only if the clip is still as it was when the measuring began.
    const QString source = project_.playbackSourcePath();
    const QString wav = clipAudioPath();
    const core::CancellationToken token = backgroundWork_;
    core::runInBackground(
        this,
        [=] {
            std::vector<TimeRange> quiet;
            try {
                media::extractAudio(source, wav, start, duration, token);
                quiet = Fillers::quietRanges(wav, words, duration, token);
            } catch (const std::exception& error) {
                // Without the audio only the filler words are cut.
                qWarning().noquote()
                    << "[ClipEditor] Clip audio for pause detection failed:" << error.what();
            }
            QFile::remove(wav);
            return quiet;
        },
        [=, this](const std::vector<TimeRange>& quiet) {
            if (token.isCancelled()) {
                isRemovingFillers_ = false;
                emit fillerCutStateChanged();
                return;
            }
            if (generation != fillerCutGeneration_ || captionsAtStart != captionGeneration_ ||
                start != startTime_ || end != endTime_ ||
                layoutMode_ != core::ReframeLayoutMode::single) {
                say(QStringLiteral(
                    "The clip changed while its pauses were measured. Remove fillers again "
                    "to cut the current clip."));
            } else {
                finishFillerCut(words, quiet, duration);
            }
            isRemovingFillers_ = false;
            emit fillerCutStateChanged();
        });
}

void ClipEditorViewModel::finishFillerCut(const std::vector<core::WordTiming>& words,
                                          const std::vector<TimeRange>& quiet, double duration) {
    const auto say = [this](const QString& message) {
        fillerMessage_ = message;
        emit fillerMessageChanged();
    };
    const auto plan = Fillers::planCuts(words, quiet, duration);
    if (plan) {
        storeFillerCutPlan(plan);
        const auto cleaned = Fillers::removeFillerWords(uncutCaptions_, plan->usesEditorLexicon);
        setCaptions(Fillers::remapCaptionLines(cleaned.lines, keepSegments_));
        const double kept = Fillers::keptDuration(keepSegments_);
        say(fillerCutSummary(duration - kept, kept));
    } else {
        storeFillerCutPlan(std::nullopt);
        setCaptions(Fillers::removeFillerWordsEditorLexicon(uncutCaptions_).lines);
        say(QStringLiteral("No filler words or pauses found to cut."));
    }
    markEdited();
    seek(startTime_ + (keepSegments_.empty() ? 0.0 : keepSegments_.front().start));
    saveNow();
}

double ClipEditorViewModel::clipPlaybackTime() const {
    if (!keepSegments_.empty())
        return Fillers::cutTimelineTime(keepSegments_, currentTime_, startTime_);
    return currentTime_ - startTime_;
}

double ClipEditorViewModel::sourceTimeForClipTime(double clipTime) const {
    if (!keepSegments_.empty()) return Fillers::sourceTime(keepSegments_, clipTime, startTime_);
    return startTime_ + clipTime;
}

}  // namespace vantorel::editor
