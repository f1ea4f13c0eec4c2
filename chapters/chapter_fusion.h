#pragma once

#include "chapters/chapter_export_service.h"
#include "chapters/chapter_overlay_scanner.h"
#include "chapters/chapter_speech_cues.h"

#include <QString>

#include <vector>

// Fusing on-screen titles, spoken cues and topic shifts into one time-ordered
// list of boundaries with an opener at 0:00, spaced for YouTube and limited to
// a count that suits the video's length.
namespace vantorel::chapters {

struct ChapterBoundaryCandidate {
    double timestamp = 0.0;
    QString titleSeed;
    ChapterSource source = ChapterSource::semantic;
    int priority = 0;  // higher wins when two boundaries are too close
    bool operator==(const ChapterBoundaryCandidate&) const = default;
};

using Candidates = std::vector<ChapterBoundaryCandidate>;

namespace ChapterGenerationService {

inline constexpr int kOpenerPriority = 200;
inline constexpr int kOverlayPriority = 100;
inline constexpr int kNumberedStepPriority = 80;
inline constexpr int kDiscoursePriority = 60;
inline constexpr int kTopicPriority = 30;

Candidates fuseCandidates(const std::vector<ChapterOverlayCue>& overlayCues,
                          const std::vector<ChapterSpeechCue>& speechCues,
                          const std::vector<ChapterSpeechCue>& topicCues, double duration);

// Neighbours at least spacing − 0.05 s apart, the stronger of two close ones
// kept; the first entry is an opener at 0.
Candidates mergeCandidates(const Candidates& candidates, double spacing);

// At most target + 2 (3...20) candidates; openers and on-screen titles always stay.
Candidates limitCandidates(const Candidates& candidates, int target);

// About one chapter per two minutes, 3 to 20.
int targetCount(double duration);

// The seed of an on-screen title in the first 3 s, else "Intro".
QString openerTitle(const Candidates& candidates);

Candidates sortCandidatesByTime(Candidates candidates);
Candidates sortCandidatesByPriority(Candidates candidates);

}  // namespace ChapterGenerationService
}  // namespace vantorel::chapters
