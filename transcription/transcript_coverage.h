#pragma once

#include "core/transcript_segment.h"
#include "transcription/speech_activity_detector.h"

#include <utility>
#include <vector>

// The coverage gates that decide whether a cached transcript can stand in for
// a fresh one. Pure functions; each gate logs one line.
namespace vantorel::transcription::TranscriptCoverage {

// A segment whose trimmed text has at least 9 characters and is neither noise
// nor a stock phrase.
bool isMeaningfulSegment(const core::TranscriptSegment& segment);

// Seconds of the chunks covered by meaningful segments, counting every instant
// once however many segments overlap it.
double coveredSpeechSeconds(const std::vector<core::TranscriptSegment>& segments,
                            const std::vector<SpeechActivityDetector::SpeechChunk>& chunks);

// False without a meaningful segment; true without chunks (or no speech
// seconds); otherwise whether the covered share of the speech is at least 55 %.
bool cachedTranscriptCoversSpeech(const std::vector<core::TranscriptSegment>& segments,
                                  const std::vector<SpeechActivityDetector::SpeechChunk>& chunks);

// False without a meaningful segment; true without ranges; otherwise whether
// at least half of the ranges overlap a meaningful segment.
bool cachedTranscriptCoversClips(const std::vector<core::TranscriptSegment>& segments,
                                 const std::vector<std::pair<double, double>>& ranges);

}  // namespace vantorel::transcription::TranscriptCoverage
