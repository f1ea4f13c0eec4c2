#pragma once

#include "core/transcript_segment.h"

// Folding a clip's new transcription into the project transcript, and the
// text rules its word edits share.
namespace vantorel::editor {

// The cached segments with clipStart...clipEnd replaced by `fresh`: segments
// wholly outside the clip stay as they are; a segment that reaches into the
// clip keeps its words that end by clipStart or start from clipEnd, as
// segments of their own; `fresh` is added and the whole sorted by start
// (stable).
core::TranscriptSegments mergeClipTranscript(const core::TranscriptSegments& cached,
                                             const core::TranscriptSegments& fresh,
                                             double clipStart, double clipEnd);

// Words of a transcription of the audio cut from `cutStart` (file time 0),
// moved onto the source timeline and kept when they overlap clipStart...clipEnd,
// clamped to it, with fresh ids and no speaker; as one segment, or none.
core::TranscriptSegments rebasedClipTranscript(const core::TranscriptSegments& fileSegments,
                                               double cutStart, double clipStart, double clipEnd);

// The segment's text rebuilt from its words.
void rejoinSegmentText(core::TranscriptSegment& segment);

// The stored spelling of a changed word: one leading space kept when the
// stored word had one.
QString storedSpelling(const QString& previous, const QString& text);

}  // namespace vantorel::editor
