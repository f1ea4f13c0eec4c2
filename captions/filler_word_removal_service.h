#pragma once

#include "captions/caption_line.h"
#include "core/error.h"
#include "core/filler_cut_plan.h"
#include "core/transcript_segment.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// Filler-word and pause cut plans of a clip, the clean-up of its caption lines
// so that the words shown match the cut audio, and the mapping of times and
// caption lines between the source and the cut timeline. All times are
// clip-relative seconds. Stateless; every function is pure except
// readMonoSamples/quietRanges (pause_detection.h), which read a file.
//
// Which words are cut: the lexicons name the candidates, but only true
// disfluencies ("um", "uh", "er", "ah", "hmm", "hm") are cut wherever they
// stand. Every other lexicon word and phrase ("like", "so", "right", "things",
// "you know", "kind of", ...) also has an ordinary meaning, so it is cut only
// where it is set off from the sentence as a filler: on both sides by a
// clause mark it carries or its neighbour carries (",", ".", "?", "…", "—",
// ...), a pause of at least 0.25 s, a disfluency, or the start or end of the
// clip's words. "I was, like, shocked" loses "like"; "I like it" keeps it.
namespace vantorel::captions::FillerWordRemovalService {

using TimeRange = core::FillerCutPlan::TimeRange;
using FillerCutPlan = core::FillerCutPlan;
using Words = std::vector<core::WordTiming>;

// Lower-cased and trimmed of punctuation and white space at both ends.
QString normalizedToken(const QString& word);

const QSet<QString>& baseFillerWords();    // 14 words
const QSet<QString>& editorFillerWords();  // the base words and 12 more
// Fillers with no other meaning, cut wherever they stand.
bool isDisfluency(const QString& normalized);

// Word count of the filler phrase ("you know", "i mean", "sort of", "kind of")
// that starts at `index`, if any.
std::optional<int> matchFillerPhrase(size_t index, const Words& words);

// Which words of the sequence are cut as fillers with the lexicon (the context
// rule above); phrases are matched in the given order.
std::vector<bool> fillerMask(const Words& words, const QSet<QString>& lexicon);

struct CleanedLines {
    CaptionLines lines;
    int removedCount = 0;
};

// Caption lines without their filler words; lines left without words (or that
// had none) are dropped; kept lines are repaired and rebuilt with their id.
CleanedLines removeFillerWords(const CaptionLines& lines);
CleanedLines removeFillerWordsEditorLexicon(const CaptionLines& lines);
CleanedLines removeFillerWords(const CaptionLines& lines, bool useEditorLexicon);

// Padded (0.04 s), at least 0.08 s, clamped cut ranges of the filler words, merged.
std::vector<TimeRange> fillerRanges(const Words& words, double lower, double upper,
                                    const QSet<QString>& lexicon);

// Cuts of the gaps of at least `minimumGap` between neighbouring words, merged.
std::vector<TimeRange> pauseRanges(const Words& words, double duration, double minimumGap,
                                   double endMargin);

// Sorted; ranges that start within 0.06 s of the previous end are joined.
std::vector<TimeRange> mergeRanges(std::vector<TimeRange> ranges);

// The stretches of [lower, upper] outside the cuts, relative to lower, each at
// least 0.05 s long.
std::vector<TimeRange> keepSegmentsOutsideCuts(const std::vector<TimeRange>& cuts, double lower,
                                               double upper);

// The plan for a clip's words (time order) and extra cuts (quiet gaps);
// nothing when nothing would be cut or nothing would stay.
std::optional<FillerCutPlan> planCuts(const Words& words, const std::vector<TimeRange>& extraCuts,
                                      double duration);

// A stored plan (Clip.fillerCutJSON); nothing for any unreadable text.
std::optional<FillerCutPlan> decodePlan(const std::optional<QString>& text);

// --- time mapping between the source and the cut timeline -------------------
double keptDuration(const std::vector<TimeRange>& keepSegments);
// A time inside a cut lands where the next kept stretch begins.
double cutTimelineTime(const std::vector<TimeRange>& keepSegments, double sourceTime,
                       double clipStart);
// A time at the joint of two segments belongs to the earlier one; past the end
// gives the largest kept end.
double sourceTime(const std::vector<TimeRange>& keepSegments, double cutTime, double clipStart);
double maxKeptEnd(const std::vector<TimeRange>& keepSegments, double clipStart);
// Caption lines onto the cut timeline: each word goes to the segment holding
// its midpoint (or is dropped); lines left empty are dropped.
CaptionLines remapCaptionLines(const CaptionLines& lines,
                               const std::vector<TimeRange>& keepSegments);

}  // namespace vantorel::captions::FillerWordRemovalService
