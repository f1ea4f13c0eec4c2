#include "editor/clip_editor_view_model.h"

#include "captions/caption_sync_chunks.h"
#include "captions/caption_timing_checks.h"
#include "captions/caption_timing_repair.h"
#include "captions/export_caption_lines.h"
#include "captions/filler_word_removal_service.h"
#include "core/background_work.h"
#include "core/database_service.h"
#include "core/text_units.h"
#include "editor/transcript_merge.h"
#include "media/audio_service.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

namespace Repair = captions::CaptionTimingRepair;
namespace Fillers = captions::FillerWordRemovalService;

namespace {

constexpr double kCaptionFrameRate = 30.0;

struct WordRef {
    size_t segment = 0;
    size_t word = 0;
};

std::optional<WordRef> findWord(const core::TranscriptSegments& segments, const QUuid& id) {
    for (size_t s = 0; s < segments.size(); ++s)
        for (size_t w = 0; w < segments[s].wordTimings.size(); ++w)
            if (segments[s].wordTimings[w].id == id) return WordRef{s, w};
    return std::nullopt;
}

// Every word in time order (stable), as references.
std::vector<WordRef> wordsInTimeOrder(const core::TranscriptSegments& segments) {
    std::vector<WordRef> refs;
    for (size_t s = 0; s < segments.size(); ++s)
        for (size_t w = 0; w < segments[s].wordTimings.size(); ++w) refs.push_back({s, w});
    std::stable_sort(refs.begin(), refs.end(), [&](const WordRef& a, const WordRef& b) {
        return segments[a.segment].wordTimings[a.word].start <
               segments[b.segment].wordTimings[b.word].start;
    });
    return refs;
}

// The stored spelling of a corrected word: one leading space kept when the
// stored word had one.
QString storedSpelling(const QString& previous, const QString& text) {
    return previous.startsWith(QLatin1Char(' ')) ? QStringLiteral(" ") + text : text;
}

void widenToWords(core::TranscriptSegment& segment) {
    for (const auto& word : segment.wordTimings) {
        segment.startTime = std::min(segment.startTime, word.start);
        segment.endTime = std::max(segment.endTime, word.end);
    }
}

}  // namespace

// ---- captions from the transcript ------------------------------------------------

void ClipEditorViewModel::reloadCaptions() {
    ++captionGeneration_;
    core::TranscriptSegments segments;
    if (services_.store) {
        try {
            segments = captions::loadCaptionTranscript(*services_.store, project_);
        } catch (const std::exception& error) {
            qWarning().noquote() << "[ClipEditor] Reading the transcript failed:" << error.what();
        }
    }
    transcript_ = std::move(segments);
    rebuildCaptionsFromTranscript();
    titles_->autoGenerateMetadata();
}

void ClipEditorViewModel::rebuildCaptionsFromTranscript() {
    captions::CaptionLines lines =
        voiceOverCaptions_.empty()
            ? captions::transcriptCaptionLines(transcript_, startTime_, endTime_, kCaptionFrameRate)
            : voiceOverCaptions_;
    captionsArePlaceholder_ = false;
    if (lines.empty() && !rangeHasTranscript(transcript_, startTime_, endTime_)) {
        // No speech known here: the hook stands in so the caption look can be
        // judged; it is never stored as transcript.
        const QString hook = hookText_.trimmed();
        if (!hook.isEmpty()) {
            const double length = std::max(endTime_ - startTime_, 0.25);
            auto words = Repair::spreadWords(hook, 0.0, length);
            if (!words.empty()) {
                lines.push_back(captions::CaptionLine::make(hook, 0.0, length, words));
                captionsArePlaceholder_ = true;
            }
        }
    }
    uncutCaptions_ = lines;
    setCaptions(std::move(lines));
    restoreFillerCut();
    if (voiceOverCaptions_.empty()) schedulePreciseCaptionRefresh();
}

void ClipEditorViewModel::schedulePreciseCaptionRefresh() {
    preciseRefreshTimer_.stop();
    if (!services_.transcribe || preciseRefreshTried_) return;
    std::vector<core::WordTiming> words;
    for (const auto& line : uncutCaptions_)
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    if (!captionsArePlaceholder_ &&
        Repair::timingsCoverDuration(words, std::max(endTime_ - startTime_, 0.1)))
        return;
    preciseRefreshGeneration_ = captionGeneration_;
    preciseRefreshTimer_.setSingleShot(true);
    preciseRefreshTimer_.setInterval(450);
    preciseRefreshTimer_.disconnect(this);
    connect(&preciseRefreshTimer_, &QTimer::timeout, this, [this] {
        if (preciseRefreshGeneration_ != captionGeneration_) return;
        // Another job on the clip's audio or captions goes first.
        if (isTranscribing_ || captionRefreshRunning_ || isRemovingFillers_) {
            preciseRefreshTimer_.start();
            return;
        }
        preciseRefreshTried_ = true;
        retranscribe(false);
    });
    preciseRefreshTimer_.start();
}

void ClipEditorViewModel::setCaptions(captions::CaptionLines lines) {
    ++captionGeneration_;
    captions_ = std::move(lines);
    buildCaptionChunks();
    emit captionsChanged();
}

void ClipEditorViewModel::buildCaptionChunks() {
    // Always from the lines as shown, so cuts, masks and translations stay
    // in the preview and its times stay on the playing timeline.
    std::vector<core::WordTiming> words;
    for (const auto& line : captions_)
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    const int perRow = int(std::clamp<qint64>(captionStyle_.wordsPerRow, 1, 4));
    captionChunks_ = Repair::syncChunks(words, perRow, captionStyle_, 1080, effectiveDuration());
}

int ClipEditorViewModel::activeChunkIndex(double clipTime) const {
    for (size_t i = 0; i < captionChunks_.size(); ++i)
        if (clipTime >= captionChunks_[i].visibleStart && clipTime < captionChunks_[i].visibleEnd)
            return int(i);
    return -1;
}

int ClipEditorViewModel::activeCaptionLineIndex(double clipTime) const {
    for (size_t i = 0; i < captions_.size(); ++i)
        if (clipTime >= captions_[i].startTime && clipTime < captions_[i].endTime) return int(i);
    return -1;
}

// ---- the word-trim list -------------------------------------------------------------

void ClipEditorViewModel::reloadWordTrimWords() {
    std::vector<TrimWordItem> items;
    const double duration = project_.duration;
    for (const auto& segment : transcript_) {
        if (duration > 0.0 && (segment.endTime < 0.0 || segment.startTime > duration)) continue;
        for (const auto& word : segment.wordTimings) {
            const QString trimmed = word.word.trimmed();
            items.push_back({word.id, trimmed.isEmpty() ? word.word : trimmed, word.start, word.end,
                             word.speakerID});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.absoluteStart < b.absoluteStart;
    });
    wordTrimWords_ = std::move(items);
    emit wordTrimWordsChanged();
}

// ---- word edits ------------------------------------------------------------------------

bool ClipEditorViewModel::storeTranscriptEdit(
    const std::function<bool(core::TranscriptSegments&)>& change) {
    // Edits run one at a time on this thread, each reading the stored
    // transcript afresh, so no edit can write over another.
    if (isProcessingEdit_) return false;
    isProcessingEdit_ = true;
    const auto finish = qScopeGuard([this] { isProcessingEdit_ = false; });
    core::TranscriptSegments segments;
    try {
        if (!services_.store) throw core::Error(QStringLiteral("The project store is not open."));
        segments = services_.store->loadLatestTranscript(project_.id).value_or(transcript_);
        if (!change(segments)) return true;
        services_.store->saveTranscriptSegments(
            project_.id, segments, core::rawValue(core::TranscriptCacheSource::editorEdit),
            core::TranscriptCacheSource::editorEdit);
    } catch (const std::exception& error) {
        qWarning().noquote() << "[ClipEditor] Word edit failed:" << error.what();
        reportError(QStringLiteral("Couldn’t save the transcript change: %1")
                        .arg(QString::fromUtf8(error.what())));
        return false;
    }
    reloadCaptions();
    reloadWordTrimWords();
    markEdited();
    return true;
}

bool ClipEditorViewModel::correctWord(const TrimWordItem& item, const QString& text) {
    const QString corrected = text.trimmed();
    if (corrected.isEmpty()) return false;
    return storeTranscriptEdit([&](core::TranscriptSegments& segments) {
        const auto ref = findWord(segments, item.id);
        if (!ref) return false;
        auto& word = segments[ref->segment].wordTimings[ref->word];
        if (word.word.trimmed() == corrected) return false;
        word.word = storedSpelling(word.word, corrected);
        rejoinSegmentText(segments[ref->segment]);
        return true;
    });
}

bool ClipEditorViewModel::insertWord(const TrimWordItem& anchorItem,
                                     Repair::WordInsertPlacement placement, const QString& text) {
    const QString inserted = text.trimmed();
    if (inserted.isEmpty()) return false;
    const double duration =
        std::clamp(double(core::text::characterCount(inserted)) * 0.055, 0.12, 0.45);
    std::optional<double> newWordStart;
    const bool stored = storeTranscriptEdit([&](core::TranscriptSegments& segments) {
        const auto order = wordsInTimeOrder(segments);
        const auto at = std::find_if(order.begin(), order.end(), [&](const WordRef& r) {
            return segments[r.segment].wordTimings[r.word].id == anchorItem.id;
        });
        if (at == order.end()) return false;
        const WordRef anchorRef = *at;
        auto wordAt = [&segments](const WordRef& r) -> core::WordTiming& {
            return segments[r.segment].wordTimings[r.word];
        };
        core::WordTiming anchor = wordAt(anchorRef);
        std::optional<WordRef> neighbourRef;
        if (placement == Repair::WordInsertPlacement::before && at != order.begin())
            neighbourRef = *(at - 1);
        if (placement == Repair::WordInsertPlacement::after && at + 1 != order.end())
            neighbourRef = *(at + 1);
        std::optional<core::WordTiming> neighbour;
        if (neighbourRef) neighbour = wordAt(*neighbourRef);
        const core::WordTiming word =
            placement == Repair::WordInsertPlacement::before
                ? Repair::insertWordBefore(inserted, neighbour, anchor, duration)
                : Repair::insertWordAfter(inserted, anchor, neighbour, duration);
        wordAt(anchorRef) = anchor;
        if (neighbourRef && neighbour) {
            wordAt(*neighbourRef) = *neighbour;
            widenToWords(segments[neighbourRef->segment]);
            rejoinSegmentText(segments[neighbourRef->segment]);
        }
        auto& words = segments[anchorRef.segment].wordTimings;
        const size_t index =
            anchorRef.word + (placement == Repair::WordInsertPlacement::after ? 1 : 0);
        words.insert(words.begin() + qsizetype(index), word);
        widenToWords(segments[anchorRef.segment]);
        rejoinSegmentText(segments[anchorRef.segment]);
        newWordStart = word.start;
        return true;
    });
    if (stored && newWordStart) seek(*newWordStart);
    return stored;
}

bool ClipEditorViewModel::deleteWord(const TrimWordItem& item) {
    return storeTranscriptEdit([&](core::TranscriptSegments& segments) {
        const auto ref = findWord(segments, item.id);
        if (!ref) return false;
        auto& words = segments[ref->segment].wordTimings;
        words.erase(words.begin() + qsizetype(ref->word));
        rejoinSegmentText(segments[ref->segment]);
        return true;
    });
}

int ClipEditorViewModel::countWordMatches(const QString& search, bool caseSensitive) const {
    return int(std::count_if(wordTrimWords_.begin(), wordTrimWords_.end(), [&](const auto& w) {
        return replacementForWord(w.text, search, QString(), caseSensitive).has_value();
    }));
}

int ClipEditorViewModel::replaceAllWords(const QString& search, const QString& replacement,
                                         bool caseSensitive) {
    int changed = 0;
    const bool stored = storeTranscriptEdit([&](core::TranscriptSegments& segments) {
        for (auto& segment : segments) {
            bool touched = false;
            for (auto& word : segment.wordTimings) {
                const auto next =
                    replacementForWord(word.word, search, replacement.trimmed(), caseSensitive);
                if (!next || *next == word.word.trimmed()) continue;
                word.word = storedSpelling(word.word, *next);
                touched = true;
                ++changed;
            }
            if (touched) rejoinSegmentText(segment);
        }
        return changed > 0;
    });
    return stored ? changed : 0;
}

int ClipEditorViewModel::censorProfanity() {
    int masked = 0;
    const double from = startTime_;
    const double to = endTime_;
    // Stored as transcript edits, so the masks survive reloads and reach
    // every export of this stretch.
    const bool stored = storeTranscriptEdit([&](core::TranscriptSegments& segments) {
        for (auto& segment : segments) {
            bool touched = false;
            for (auto& word : segment.wordTimings) {
                if (!(word.start < to && word.end > from) || !isMaskedProfanity(word.word))
                    continue;
                word = core::WordTiming::make(storedSpelling(word.word, kBleep), word.start,
                                              word.end, word.isWordStart, word.speakerID);
                touched = true;
                ++masked;
            }
            if (touched) rejoinSegmentText(segment);
        }
        return masked > 0;
    });
    return stored ? masked : 0;
}

// ---- translation -------------------------------------------------------------------------

void ClipEditorViewModel::translateCaptions(std::shared_ptr<captions::TranslationSession> session) {
    if (isTranslating_ || !session || captions_.empty()) return;
    isTranslating_ = true;
    const quint64 generation = captionGeneration_;
    QStringList texts;
    for (const auto& line : captions_) texts << line.text;
    using Outcome = std::optional<QStringList>;
    const core::CancellationToken token = backgroundWork_;
    core::runInBackground(
        this,
        [session, texts, token]() -> Outcome {
            // Blank lines are not sent; the rest go in one request, all or nothing.
            QStringList asked;
            for (const QString& text : texts)
                if (!text.trimmed().isEmpty()) asked << text.trimmed();
            QStringList answers;
            try {
                if (!asked.isEmpty()) answers = session->translate(asked, token);
            } catch (const std::exception& error) {
                qWarning().noquote() << "Translation error:" << error.what();
                return std::nullopt;
            }
            if (answers.size() != asked.size()) return std::nullopt;
            QStringList out;
            qsizetype next = 0;
            for (const QString& text : texts)
                out << (text.trimmed().isEmpty() ? text : answers.at(next++));
            return out;
        },
        [this, generation](const Outcome& translated) {
            isTranslating_ = false;
            // A translation of lines that have since changed would bring them back.
            const bool current = generation == captionGeneration_;
            if (!translated || !current || translated->size() != qsizetype(captions_.size())) {
                emit translationFinished(false);
                return;
            }
            captions::CaptionLines lines = captions_;
            for (size_t i = 0; i < lines.size(); ++i) {
                auto& line = lines[i];
                if (line.text == translated->at(qsizetype(i))) continue;
                line.text = translated->at(qsizetype(i));
                // The words of the other language, spread over the line's time.
                line.wordTimings = Repair::spreadWords(line.text, line.startTime, line.endTime);
            }
            setCaptions(std::move(lines));
            emit translationFinished(true);
        });
}

// ---- re-transcription ---------------------------------------------------------------------

void ClipEditorViewModel::retranscribe(bool userInitiated) {
    // Only a run the user asked for speaks in the status line.
    const auto say = [this, userInitiated](const QString& message) {
        if (!userInitiated) return;
        transcribeStatus_ = message;
        emit transcriptionStateChanged();
    };
    if (isTranscribing_) return;
    if (captionRefreshRunning_) {
        say(
            QStringLiteral("The captions are being synced to the clip’s audio; try again when "
                           "that finishes."));
        return;
    }
    if (!services_.transcribe) {
        say(QStringLiteral("Transcription is not available."));
        return;
    }
    // Both cut the clip's audio and both rewrite the captions' timing.
    if (isRemovingFillers_) {
        say(QStringLiteral("Wait for Remove Fillers to finish, then re-transcribe."));
        return;
    }
    captionRefreshRunning_ = true;
    if (userInitiated) isTranscribing_ = true;
    say(QStringLiteral("Starting transcription…"));

    const double clipStart = startTime_;
    const double clipEnd = endTime_;
    const quint64 generation = captionGeneration_;
    const double cutStart = std::max(clipStart - 2.0, 0.0);
    const double cutLength = std::max(clipEnd + 2.0 - cutStart, 0.5);
    const QString wav = QDir(workFolder())
                            .filePath(QStringLiteral("%1_clip_%2_%3_%4.wav")
                                          .arg(project_.id.toString(QUuid::WithoutBraces).toUpper(),
                                               clip_.id.toString(QUuid::WithoutBraces).toUpper())
                                          .arg(qint64(clipStart))
                                          .arg(qint64(clipEnd)));
    const QString source = project_.playbackSourcePath();
    const auto transcribe = services_.transcribe;
    const core::CancellationToken token = backgroundWork_;
    say(QStringLiteral("Extracting clip audio…"));

    struct Outcome {
        core::TranscriptSegments segments;
        QString error;
        bool audioFailed = false;
    };
    QPointer<ClipEditorViewModel> self(this);
    core::runInBackground(
        this,
        [=]() -> Outcome {
            try {
                QFile::remove(wav);
                media::extractAudio(source, wav, cutStart, cutLength, token);
            } catch (const std::exception& error) {
                return {{}, QString::fromUtf8(error.what()), true};
            }
            if (userInitiated) {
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
                return {rebasedClipTranscript(fileSegments, cutStart, clipStart, clipEnd), {}};
            } catch (const std::exception& error) {
                QFile::remove(wav);
                return {{}, QString::fromUtf8(error.what())};
            }
        },
        [=, this](const Outcome& outcome) {
            captionRefreshRunning_ = false;
            if (userInitiated) isTranscribing_ = false;
            if (token.isCancelled()) return;
            if (outcome.audioFailed) {
                qWarning().noquote()
                    << "[ClipEditor] Clip audio for re-transcription failed:" << outcome.error;
                say(QStringLiteral("Audio extraction failed: %1").arg(outcome.error));
            } else if (!outcome.error.isEmpty()) {
                qWarning().noquote()
                    << "[ClipEditor] Precise transcription failed:" << outcome.error;
                say(QStringLiteral("Transcription failed: %1").arg(outcome.error));
                if (!userInitiated && services_.showBanner)
                    services_.showBanner(
                        QStringLiteral("Caption sync failed — showing approximate timings. %1")
                            .arg(outcome.error));
            } else if (generation != captionGeneration_ || clipStart != startTime_ ||
                       clipEnd != endTime_) {
                say(QStringLiteral("The clip changed while it was transcribed; run it again."));
            } else {
                installRetranscription(outcome.segments, clipStart, clipEnd, userInitiated);
            }
            emit transcriptionStateChanged();
        });
}

void ClipEditorViewModel::installRetranscription(const core::TranscriptSegments& fresh,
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
    qInfo().noquote() << "[CHUNK SOURCE] preciseRetranscribe captionLines=" << lines.size()
                      << " totalWordTimings=" << words.size()
                      << " hasPrecise=" << (precise ? "true" : "false");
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
        qInfo().noquote() << "[ClipEditor] Precise re-transcribe lacked token timings — keeping "
                             "preview timings only (not caching spread).";
    } else {
        try {
            if (!services_.store)
                throw core::Error(QStringLiteral("The project store is not open."));
            const auto cached = services_.store->loadLatestTranscript(project_.id);
            merged = mergeClipTranscript(cached.value_or(transcript_), fresh, clipStart, clipEnd);
            if (core::DatabaseService::transcriptPassesGuard(
                    merged, core::TranscriptCacheSource::whisperPrecise)) {
                services_.store->saveTranscriptSegments(
                    project_.id, merged, QStringLiteral("pocketsphinx-en-us"),
                    core::TranscriptCacheSource::whisperPrecise);
                stored = true;
            } else {
                qInfo().noquote() << "[ClipEditor] The transcript cache refused the "
                                     "re-transcribed words; they are shown for this session only.";
            }
        } catch (const std::exception& error) {
            qWarning().noquote() << "[ClipEditor] Re-transcribed words not stored:" << error.what();
        }
    }

    const bool hadFillerCut = !keepSegments_.empty() || fillerCutJSON_.has_value();
    keepSegments_.clear();
    fillerCutJSON_.reset();
    if (stored) {
        transcript_ = merged;
        rebuildCaptionsFromTranscript();
        reloadWordTrimWords();
    } else if (voiceOverCaptions_.empty()) {
        captionsArePlaceholder_ = false;
        uncutCaptions_ = lines;
        setCaptions(std::move(lines));
    }
    scheduleSplicedPreviewRebuild();
    if (hadFillerCut) {
        fillerMessage_ =
            QStringLiteral("Re-transcribe cleared filler cuts. Tap Remove Fillers to re-apply.");
        emit fillerMessageChanged();
    }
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
