#include "editor/clip_editor_view_model.h"

#include <QSet>

namespace vantorel::editor {

namespace {

// Sets the speaker of every stored word whose id is listed; true when one changed.
bool labelWords(core::TranscriptSegments& segments, const QSet<QUuid>& ids, qint64 speaker) {
    bool changed = false;
    for (auto& segment : segments)
        for (auto& word : segment.wordTimings) {
            if (!ids.contains(word.id) || word.speakerID == speaker) continue;
            word.speakerID = speaker;
            changed = true;
        }
    return changed;
}

}  // namespace

bool ClipEditorViewModel::assignSpeaker(const TrimWordItem& word, qint64 speaker) {
    return storeTranscriptEdit([&](core::TranscriptSegments& segments) {
        return labelWords(segments, {word.id}, speaker);
    });
}

bool ClipEditorViewModel::assignSpeakerToEntireClip(qint64 speaker) {
    // The clip's words as they are at the moment of the request.
    QSet<QUuid> ids;
    for (const auto& word : wordTrimWords_)
        if (startTime_ < word.absoluteEnd && endTime_ > word.absoluteStart) ids.insert(word.id);
    if (ids.isEmpty()) return true;
    return storeTranscriptEdit(
        [&](core::TranscriptSegments& segments) { return labelWords(segments, ids, speaker); });
}

}  // namespace vantorel::editor
