#include "editor/editor_cuts_model.h"

#include "captions/caption_timing_repair.h"
#include "captions/filler_word_removal_service.h"
#include "captions/pause_detection.h"
#include "core/background_work.h"
#include "editor/editor_logging.h"
#include "media/audio_service.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace vantorel::editor {

namespace Fillers = captions::FillerWordRemovalService;

void EditorCutsModel::load(const std::optional<std::vector<TimeRange>>& keepSegments,
                           const std::optional<QString>& storedPlan) {
    fillerCutChanges_.changed();
    keepSegments_ = keepSegments.value_or(std::vector<TimeRange>{});
    fillerCutJSON_ = storedPlan;
}

void EditorCutsModel::dropCut() {
    keepSegments_.clear();
    fillerCutJSON_.reset();
}

EditorCutsModel::EditorCutsModel(CutsDraft draft, QObject* parent)
    : QObject(parent), draft_(std::move(draft)) {}

void EditorCutsModel::say(const QString& message) {
    fillerMessage_ = message;
    emit fillerMessageChanged();
}

void EditorCutsModel::clearFillerMessage() {
    if (fillerMessage_.isEmpty()) return;
    fillerMessage_.clear();
    emit fillerMessageChanged();
}

QString EditorCutsModel::clipAudioPath() const {
    const TrimRange range = draft_.range();
    return QDir(draft_.workFolder())
        .filePath(QStringLiteral("%1_pauses_%2_%3_%4.wav")
                      .arg(draft_.projectId.toString(QUuid::WithoutBraces).toUpper(),
                           draft_.clipId.toString(QUuid::WithoutBraces).toUpper())
                      .arg(qint64(range.start))
                      .arg(qint64(range.end)));
}

void EditorCutsModel::storeFillerCutPlan(const std::optional<core::FillerCutPlan>& plan) {
    if (plan && !plan->keepSegments.empty()) {
        keepSegments_ = plan->keepSegments;
        fillerCutJSON_ = plan->toJsonText();
    } else {
        keepSegments_.clear();
        fillerCutJSON_.reset();
    }
}

void EditorCutsModel::restoreFillerCut() {
    const auto plan = Fillers::decodePlan(fillerCutJSON_);
    if (!plan || plan->keepSegments.empty()) return;
    keepSegments_ = plan->keepSegments;
    const auto cleaned =
        Fillers::removeFillerWords(draft_.uncutCaptions(), plan->usesEditorLexicon);
    draft_.showCaptions(Fillers::remapCaptionLines(cleaned.lines, keepSegments_));
}

void EditorCutsModel::clearFillerCut() {
    if (keepSegments_.empty() && !fillerCutJSON_) return;
    storeFillerCutPlan(std::nullopt);
    draft_.showCaptions(draft_.uncutCaptions());
    draft_.markEdited();
}

bool EditorCutsModel::restoreFillerWords() {
    if (keepSegments_.empty() && !fillerCutJSON_) return true;
    clearFillerCut();
    clearFillerMessage();
    return draft_.saveNow();
}

void EditorCutsModel::removeFillers() {
    if (isRemovingFillers_) return;
    if (!draft_.isSingleSpeaker()) {
        say(QStringLiteral("Turn off dual-speaker mode before removing fillers."));
        return;
    }
    // A re-transcription replaces the words this cut would be planned on.
    if (draft_.isRefreshingCaptions()) {
        say(QStringLiteral("Wait for the re-transcription to finish, then remove fillers."));
        return;
    }
    // Always planned from the uncut words and lines, so a second run replaces
    // the first plan instead of cutting the cut timeline again.
    std::vector<core::WordTiming> words;
    for (const auto& line : draft_.uncutCaptions())
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    if (words.empty() || draft_.captionsArePlaceholder()) {
        say(QStringLiteral("Transcribe this clip first."));
        return;
    }
    // The pauses are measured on the clip's sound: a video written over since
    // its analysis has another video's, and nothing is cut.
    const std::optional<QString> media = draft_.sourceMedia();
    if (!media) {
        if (const std::optional<QString> refused =
                draft_.videoRefusal ? draft_.videoRefusal() : std::nullopt)
            say(*refused);
        return;
    }
    const QString source = *media;
    isRemovingFillers_ = true;
    fillerCutChanges_.changed();
    const auto cutAtStart = fillerCutChanges_.mark();
    const auto captionsAtStart = draft_.captionChanges().mark();
    const TrimRange range = draft_.range();
    const double start = range.start;
    const double end = range.end;
    const double duration = std::max(end - start, 0.1);
    say(QStringLiteral("Finding filler words and pauses…"));
    emit fillerCutStateChanged();

    // The clip's audio is cut and measured off the GUI thread; the result is
    // used only if the clip is still as it was when the measuring began.
    const QString wav = clipAudioPath();
    // The measuring stops when the editor closes, and still reports back then,
    // so the cut is no longer shown as running.
    const core::CancellationToken editorWork = draft_.backgroundToken();
    fillerCuts_.run(
        [=] {
            std::vector<TimeRange> quiet;
            try {
                media::extractAudio(source, wav, start, duration, editorWork);
                quiet = Fillers::quietRanges(wav, words, duration, editorWork);
            } catch (const std::exception& error) {
                // Without the audio only the filler words are cut.
                qCWarning(lcEditor).noquote()
                    << "[ClipEditor] Clip audio for pause detection failed:" << error.what();
            }
            QFile::remove(wav);
            return quiet;
        },
        [=, this](const std::vector<TimeRange>& quiet) {
            if (editorWork.isCancelled()) {
                isRemovingFillers_ = false;
                emit fillerCutStateChanged();
                return;
            }
            if (!fillerCutChanges_.stillWanted(cutAtStart) ||
                !draft_.captionChanges().stillWanted(captionsAtStart) || draft_.range() != range ||
                !draft_.isSingleSpeaker()) {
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

void EditorCutsModel::finishFillerCut(const std::vector<core::WordTiming>& words,
                                      const std::vector<TimeRange>& quiet, double duration) {
    const auto plan = Fillers::planCuts(words, quiet, duration);
    if (plan) {
        storeFillerCutPlan(plan);
        const auto cleaned =
            Fillers::removeFillerWords(draft_.uncutCaptions(), plan->usesEditorLexicon);
        draft_.showCaptions(Fillers::remapCaptionLines(cleaned.lines, keepSegments_));
        const double kept = Fillers::keptDuration(keepSegments_);
        say(fillerCutSummary(duration - kept, kept));
    } else {
        storeFillerCutPlan(std::nullopt);
        draft_.showCaptions(Fillers::removeFillerWordsEditorLexicon(draft_.uncutCaptions()).lines);
        say(QStringLiteral("No filler words or pauses found to cut."));
    }
    draft_.markEdited();
    // A preview that was playing plays the cut from its first kept stretch; a
    // paused one stays paused where it was.
    const auto& kept = keepSegments_;
    if (!kept.empty() && draft_.isPreviewPlaying())
        draft_.playPreviewFrom(draft_.range().start + kept.front().start);
    draft_.saveNow();
}

int EditorCutsModel::censorProfanity() {
    // The shown captions only: the project transcript, which every clip and
    // every later caption is built from, keeps the spoken words.
    int masked = 0;
    captions::CaptionLines lines;
    for (captions::CaptionLine line : draft_.shownCaptions()) {
        QStringList texts;
        for (auto& word : line.wordTimings) {
            if (isMaskedProfanity(word.word)) {
                word = core::WordTiming::make(kBleep, word.start, word.end, word.isWordStart);
                ++masked;
            }
            texts << word.word;
        }
        if (line.wordTimings.empty()) continue;
        line.text = captions::CaptionTimingRepair::joinedText(texts);
        lines.push_back(std::move(line));
    }
    draft_.showCaptions(std::move(lines));
    draft_.markEdited();
    return masked;
}

}  // namespace vantorel::editor
