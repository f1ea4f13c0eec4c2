/*
 * Runs speech recognition again over the clip's own stretch of audio and puts the new words in
 * place of the old captions. An automatic run starts from a timer when the present timings are
 * poor; a user's run calls retranscribe directly. Both cut a WAV file and transcribe it in the
 * background, then return to the model, which drops the result if the clip or its captions have
 * changed meanwhile. installRetranscription stores the words when they are good enough, or else
 * shows them for the session.
 */
#include "editor/editor_caption_text_model.h"

#include "captions/caption_timing_checks.h"
#include "captions/caption_timing_repair.h"
#include "core/background_work.h"
#include "core/database_service.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_logging.h"
#include "editor/transcript_merge.h"
#include "media/audio_service.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>

// Transcribing the clip's audio again: asked for by the user, or once by
// itself when the captions' timings do not cover the clip.
namespace vantorel::editor {

namespace Repair = captions::CaptionTimingRepair;

// Emits only on a real change, so it can be called again with the same state without waking
// listeners.
void EditorCaptionTextModel::setCaptionSync(CaptionSync state) {
    if (captionSync_ == state) return;
    captionSync_ = state;
    emit transcriptionStateChanged();
}

// Plans one automatic run 450 ms from now. Calling again restarts the wait, so a burst of caption
// changes leads to a single run. Once preciseRefreshTried_ is set, a call does no more than stop
// the timer.
void EditorCaptionTextModel::schedulePreciseCaptionRefresh() {
    preciseRefreshTimer_.stop();
    if (!draft_.services().transcribe || preciseRefreshTried_) return;
    std::vector<core::WordTiming> words;
    for (const auto& line : uncutCaptions_)
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    // Placeholder captions are refreshed whatever their timings say. The 0.1 s floor keeps the
    // length positive when the clip's end is not after its start.
    if (!captionsArePlaceholder_ &&
        Repair::timingsCoverDuration(words, std::max(draft_.endTime() - draft_.startTime(), 0.1))) {
        // A refresh planned for the captions before these is not needed.
        if (captionSync_ == CaptionSync::waiting) setCaptionSync(CaptionSync::none);
        return;
    }
    // Remembers which captions the plan was made for. If they have changed when the timer fires,
    // the plan is dropped.
    preciseRefreshWanted_ = captionChanges_.mark();
    preciseRefreshTimer_.setSingleShot(true);
    preciseRefreshTimer_.setInterval(450);
    // Each call connects a new handler. Without this, one timeout would also run the handlers of
    // earlier calls.
    preciseRefreshTimer_.disconnect(this);
    connect(&preciseRefreshTimer_, &QTimer::timeout, this, [this] {
        if (!captionChanges_.stillWanted(preciseRefreshWanted_)) {
            setCaptionSync(CaptionSync::ended);
            return;
        }
        // Another job on the clip's audio or captions goes first.
        if (isTranscribing_ || captionRefreshRunning_ || draft_.cuts().isApplyingFillerCut()) {
            // The timer is single-shot, so it has to be started again to look once more in 450 ms.
            preciseRefreshTimer_.start();
            return;
        }
        // Set before the attempt, so a run that is refused below also uses up the automatic try.
        preciseRefreshTried_ = true;
        retranscribe(false);
        // Not started: it is not needed or not allowed.
        if (captionSync_ == CaptionSync::waiting) setCaptionSync(CaptionSync::ended);
    });
    setCaptionSync(CaptionSync::waiting);
    preciseRefreshTimer_.start();
}

// Makes its checks first and changes no state until they have passed, so a refused run leaves
// nothing to undo. The slow part then works on copied values, and the last lambda takes the result
// back into the model.
void EditorCaptionTextModel::retranscribe(bool userInitiated) {
    // Only a run the user asked for speaks in the status line.
    const auto say = [this, userInitiated](const QString& message) {
        if (!userInitiated) return;
        transcribeStatus_ = message;
        emit transcriptionStateChanged();
    };
    if (isTranscribing_) return;
    // captionRefreshRunning_ is set for both kinds of run and isTranscribing_ for a user's run
    // alone, so this branch is reached while an automatic run is under way.
    if (captionRefreshRunning_) {
        say(
            QStringLiteral("The captions are being synced to the clip’s audio; try again when "
                           "that finishes."));
        return;
    }
    if (!draft_.services().transcribe) {
        say(QStringLiteral("Transcription is not available."));
        return;
    }
    // The sound of a video written over since its analysis is another
    // video's: its words are neither shown nor stored as the project's.
    const std::optional<QString> video = draft_.readableVideo();
    if (!video) {
        const QString sentence = draft_.videoRefusal().value_or(QString());
        qCInfo(lcEditor).noquote() << "[ClipEditor] The clip is not transcribed again:" << sentence;
        say(sentence);
        return;
    }
    // Both cut the clip's audio and both rewrite the captions' timing.
    if (draft_.cuts().isApplyingFillerCut()) {
        say(QStringLiteral("Wait for Remove Fillers to finish, then re-transcribe."));
        return;
    }
    // An automatic run is not needed when the project transcript already
    // holds measured words over the clip (the shown captions may predate it).
    if (!userInitiated && !captionsArePlaceholder_ && draft_.services().store) {
        // A failed read is logged and leaves this empty, so an unreadable transcript does not stop
        // the run by itself.
        core::TranscriptSegments cached;
        try {
            cached = draft_.services()
                         .store->loadLatestTranscript(draft_.project().id)
                         .value_or(core::TranscriptSegments{});
        } catch (const std::exception& error) {
            qCWarning(lcEditor).noquote()
                << "[ClipEditor] Reading the transcript failed:" << error.what();
        }
        const double start = draft_.startTime();
        const double end = draft_.endTime();
        if (Repair::hasReliableWordTimings(Repair::wordTimingsInRange(cached, start, end),
                                           std::max(end - start, 0.1))) {
            qCInfo(lcEditor).noquote() << "[ClipEditor] Skipping precise re-transcribe — cache "
                                          "already has precise word timings";
            return;
        }
    }
    // Both flags are set before the work is queued, so a second call made meanwhile is turned away
    // by the checks at the top.
    captionRefreshRunning_ = true;
    if (userInitiated) isTranscribing_ = true;
    if (!userInitiated) setCaptionSync(CaptionSync::running);
    say(QStringLiteral("Starting transcription…"));

    const double clipStart = draft_.startTime();
    const double clipEnd = draft_.endTime();
    // Taken together with clipStart and clipEnd as the state this run belongs to; all three are
    // compared again when the result arrives.
    const auto generation = captionChanges_.mark();
    // Two seconds are added on both sides so that words at the clip's edges are heard whole. A
    // clip from 10 to 25 s is cut from 8 s for 19 s; one from 1 to 5 s is cut from 0 for 7 s, as
    // the start cannot go below zero.
    const double cutStart = std::max(clipStart - 2.0, 0.0);
    const double cutLength = std::max(clipEnd + 2.0 - cutStart, 0.5);
    // The name uses whole seconds, so a clip starting at 12.2 and one starting at 12.7 share the
    // number 12. The worker therefore removes any file of this name before it extracts.
    const QString wav =
        QDir(draft_.workFolder())
            .filePath(QStringLiteral("%1_clip_%2_%3_%4.wav")
                          .arg(draft_.project().id.toString(QUuid::WithoutBraces).toUpper(),
                               draft_.clip().id.toString(QUuid::WithoutBraces).toUpper())
                          .arg(qint64(clipStart))
                          .arg(qint64(clipEnd)));
    // Source, transcriber and token are copied here so that the background work does not have to
    // ask the draft for them.
    const QString source = *video;
    const auto transcribe = draft_.services().transcribe;
    const core::CancellationToken token = draft_.backgroundToken();
    say(QStringLiteral("Extracting clip audio…"));

    // An error with audioFailed set means that the cut failed; an error without it means that
    // recognition failed. With no error the segments count, and they may be empty.
    struct Outcome {
        core::TranscriptSegments segments;
        QString error;
        bool audioFailed = false;
    };
    QPointer<EditorCaptionTextModel> self(this);
    // The work stops on the editor's token, and still reports back then, so
    // the refresh is no longer shown as running.
    captionRefreshes_.run(
        [=]() -> Outcome {
            try {
                QFile::remove(wav);
                media::extractAudio(source, wav, cutStart, cutLength, token);
            } catch (const std::exception& error) {
                return {{}, QString::fromUtf8(error.what()), true};
            }
            if (userInitiated) {
                // The status is changed on the model's own thread. The checks run there too, so a
                // message that arrives after cancelling or after the run has ended does not
                // overwrite the final one.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, token] {
                        if (!self || token.isCancelled() || !self->isTranscribing_) return;
                        self->transcribeStatus_ = QStringLiteral("Transcribing clip audio…");
                        emit self->transcriptionStateChanged();
                    },
                    Qt::QueuedConnection);
            }
            try {
                const auto fileSegments = transcribe(wav, token);
                QFile::remove(wav);
                // The recognised times count from the start of the cut and not of the video: with
                // a cut at 8.0 s, 3.0 s in the file is 11.0 s in the video. That is why cutStart
                // goes along with the clip's range.
                return {rebasedClipTranscript(fileSegments, cutStart, clipStart, clipEnd), {}};
            } catch (const std::exception& error) {
                QFile::remove(wav);
                return {{}, QString::fromUtf8(error.what())};
            }
        },
        [=, this](const Outcome& outcome) {
            captionRefreshRunning_ = false;
            if (userInitiated) isTranscribing_ = false;
            if (!userInitiated) captionSync_ = CaptionSync::ended;  // told below
            // Comes after the flags are cleared and before anything touches the captions, so a
            // cancelled run frees the model for another but installs nothing.
            if (token.isCancelled()) return;
            if (outcome.audioFailed) {
                qCWarning(lcEditor).noquote()
                    << "[ClipEditor] Clip audio for re-transcription failed:" << outcome.error;
                say(QStringLiteral("Audio extraction failed: %1").arg(outcome.error));
            } else if (!outcome.error.isEmpty()) {
                qCWarning(lcEditor).noquote()
                    << "[ClipEditor] Precise transcription failed:" << outcome.error;
                say(QStringLiteral("Transcription failed: %1").arg(outcome.error));
                // An automatic run has no status line, so its failure is told in a banner, if the
                // editor was given one.
                if (!userInitiated && draft_.services().showBanner)
                    draft_.services().showBanner(
                        QStringLiteral("Caption sync failed — showing approximate timings. %1")
                            .arg(outcome.error));
            } else if (!captionChanges_.stillWanted(generation) ||
                       clipStart != draft_.startTime() || clipEnd != draft_.endTime()) {
                // The range is compared exactly, so even a slight trim during the run discards the
                // words. An automatic run discards them silently.
                say(QStringLiteral("The clip changed while it was transcribed; run it again."));
            } else if (!draft_.videoStillReadable()) {
                // Written over while its sound was being transcribed.
                say(draft_.videoRefusal().value_or(QString()));
            } else {
                installRetranscription(outcome.segments, clipStart, clipEnd, userInitiated);
            }
            emit transcriptionStateChanged();
        });
}

// Decides first whether the words can be stored, then drops any filler cut, and last replaces what
// is shown. The caller must already have checked that the clip and its captions are unchanged.
void EditorCaptionTextModel::installRetranscription(const core::TranscriptSegments& fresh,
                                                    double clipStart, double clipEnd,
                                                    bool userInitiated) {
    const auto say = [this, userInitiated](const QString& message) {
        if (!userInitiated) return;
        transcribeStatus_ = message;
        emit transcriptionStateChanged();
    };
    auto lines = Repair::captionLinesForClip(fresh, clipStart, clipEnd, kCaptionFrameRate);
    std::vector<core::WordTiming> words;
    for (const auto& line : lines)
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    // Whether the engine measured its words is read from its own timings: the
    // caption lines are snapped to frames, and evenly spread words that start
    // between frames come out of that snapping looking measured.
    std::vector<core::WordTiming> heard;
    for (const auto& segment : fresh)
        heard.insert(heard.end(), segment.wordTimings.begin(), segment.wordTimings.end());
    const bool precise = Repair::hasNaturalTimings(heard);
    qCInfo(lcEditor).noquote() << "[CHUNK SOURCE] preciseRetranscribe captionLines=" << lines.size()
                               << " totalWordTimings=" << words.size()
                               << " hasPrecise=" << (precise ? "true" : "false");
    // Returns before anything is replaced: with no speech found, the old captions, the transcript
    // and any filler cut all stay.
    if (lines.empty()) {
        say(QStringLiteral("No speech detected in this clip."));
        return;
    }

    // Only words with measured timings go into the project transcript, and
    // only when the cache takes them; otherwise they are shown for this
    // session and the transcript stays as it was.
    bool stored = false;
    core::TranscriptSegments merged;
    if (!precise) {
        qCInfo(lcEditor).noquote()
            << "[ClipEditor] Precise re-transcribe lacked token timings — keeping "
               "preview timings only (not caching spread).";
    } else {
        try {
            // Thrown into the handler below, so a missing store ends like a failed write: the
            // words are still shown, but not stored.
            if (!draft_.services().store)
                throw core::Error(QStringLiteral("The project store is not open."));
            const auto cached = draft_.services().store->loadLatestTranscript(draft_.project().id);
            // Without a stored transcript the one in memory is the base, so the project's words
            // outside this clip are not lost from the merge.
            merged = mergeClipTranscript(cached.value_or(transcript_), fresh, clipStart, clipEnd);
            if (core::DatabaseService::transcriptPassesGuard(
                    merged, core::TranscriptCacheSource::whisperPrecise)) {
                draft_.services().store->saveTranscriptSegments(
                    draft_.project().id, merged, QStringLiteral("pocketsphinx-en-us"),
                    core::TranscriptCacheSource::whisperPrecise);
                // Reached only when the save did not throw, so the project's words in memory are
                // replaced only by words that were also written.
                stored = true;
            } else {
                qCInfo(lcEditor).noquote()
                    << "[ClipEditor] The transcript cache refused the "
                       "re-transcribed words; they are shown for this session only.";
            }
        } catch (const std::exception& error) {
            qCWarning(lcEditor).noquote()
                << "[ClipEditor] Re-transcribed words not stored:" << error.what();
        }
    }

    // Read before dropCut, because afterwards there is no cut left to tell the user about.
    const bool hadFillerCut = draft_.cuts().hasFillerCut();
    draft_.cuts().dropCut();
    // Stored words rebuild the captions from the merged transcript. Words that were not stored are
    // shown directly, unless captions of a voice-over are present; those stay, and the clip's new
    // lines are not shown.
    if (stored) {
        transcript_ = merged;
        rebuildCaptionsFromTranscript();
        reloadWordTrimWords();
    } else if (voiceOverCaptions_.empty()) {
        showUncutCaptions(std::move(lines));
    }
    // The preview was spliced around the cut that has just been dropped, so it has to be built
    // again.
    draft_.playback().scheduleSplicedPreviewRebuild();
    // The hook options and title suggestions follow the new words.
    if (voiceOverCaptions_.empty()) draft_.titles().regenerateMetadataForNewWords();
    if (hadFillerCut) {
        draft_.cuts().say(
            QStringLiteral("Re-transcribe cleared filler cuts. Tap Remove Fillers to re-apply."));
    }
    // The order separates the two reasons for not storing: imprecise timings are named first, so
    // the last message is left for precise words that the store or its guard did not take.
    if (stored)
        say(QStringLiteral("Retranscription complete!"));
    else if (!precise)
        say(QStringLiteral("Captions ready (approximate word sync)."));
    else
        say(
            QStringLiteral("Captions ready for this session only — the project transcript could "
                           "not be updated."));
}

}  // namespace vantorel::editor
