/*
 * Finds a time slot for an inserted word and shortens its neighbours when the free gap is too
 * small. Both insert functions first try to centre the word in the gap, then take time from the
 * anchor, then from the far neighbour, and finally fall back to a sliver of at least 0.01 s. The
 * two take functions do all the shortening and so hold the minimum word length.
 */
#include "captions/word_insertion_timing.h"

#include <algorithm>

namespace vantorel::captions::CaptionTimingRepair {

namespace {
constexpr double kMinimumWordLength = 0.08;
constexpr double kGapPadding = 0.04;
// Tolerance for gaps computed from the same numbers (5.0 - 0.24 vs 0.2 + 0.04).
constexpr double kEpsilon = 1e-9;
}  // namespace

QString rawValue(WordInsertPlacement placement) {
    return placement == WordInsertPlacement::before ? QStringLiteral("before")
                                                    : QStringLiteral("after");
}

double takeFromStart(core::WordTiming& word, double amount) {
    // Written as a negation so that NaN is refused along with zero and negative amounts.
    if (!(amount > 0.0)) return 0.0;
    const double available = word.end - word.start - kMinimumWordLength;
    if (available < kEpsilon) return 0.0;
    const double taken = std::min(available, amount);
    if (taken > 0.0) {
        word.start += taken;
        // A word whose times were changed loses its speaker.
        word.speakerID.reset();
        return taken;
    }
    return 0.0;
}

double takeFromEnd(core::WordTiming& word, double amount) {
    if (!(amount > 0.0)) return 0.0;
    const double available = word.end - word.start - kMinimumWordLength;
    if (available < kEpsilon) return 0.0;
    const double taken = std::min(available, amount);
    if (taken > 0.0) {
        word.end -= taken;
        word.speakerID.reset();
        return taken;
    }
    return 0.0;
}

core::WordTiming insertWordBefore(const QString& text, std::optional<core::WordTiming>& previous,
                                  core::WordTiming& anchor, double d) {
    // Without a previous word the gap is made just large enough, but it cannot start before 0. An
    // anchor near the start may therefore still have to give up time.
    const double g0 = previous ? previous->end : std::max(0.0, anchor.start - d - kGapPadding);
    const double gap = anchor.start - g0;
    if (gap >= d + kGapPadding - kEpsilon) {
        const double len = std::min(gap - kGapPadding, d);
        const double start = g0 + (gap - len) / 2.0;
        return core::WordTiming::make(text, start, start + len, true);
    }
    // A negative gap means the two words overlap. Nothing is free then, so the full duration is
    // needed and the slot opens at the anchor's start.
    double need = gap >= 0.0 ? d - gap : d;
    double t = gap >= 0.0 ? g0 : anchor.start;
    if (need > 0.0) need -= takeFromStart(anchor, need);
    // A remainder of a millisecond or less is not worth shortening another word for.
    if (need > 0.001 && previous) {
        takeFromEnd(*previous, need);
        // The previous word may give less than asked, so its real end is used, not the computed
        // one.
        t = previous->end;
    }
    const double floor = previous ? previous->end : 0.0;
    t = std::max(t, floor);
    // Last resort when almost no room was found. With an anchor at 0.0 to 0.05 and no previous
    // word, nothing can be taken and the new word becomes 0.0 to 0.01.
    if (anchor.start - t < 0.01) {
        const double k = takeFromStart(anchor, 0.12);
        t = k >= 0.01 ? std::max(anchor.start - k, floor) : std::max(anchor.start - 0.01, floor);
    }
    return core::WordTiming::make(text, t, std::max(anchor.start, t + 0.01), true);
}

core::WordTiming insertWordAfter(const QString& text, core::WordTiming& anchor,
                                 std::optional<core::WordTiming>& next, double d) {
    const double g1 = next ? next->start : anchor.end + d + kGapPadding;
    const double gap = g1 - anchor.end;
    if (gap >= d + kGapPadding - kEpsilon) {
        const double len = std::min(gap - kGapPadding, d);
        const double start = anchor.end + (gap - len) / 2.0;
        return core::WordTiming::make(text, start, start + len, true);
    }
    double need = gap >= 0.0 ? d - gap : d;
    double v = gap >= 0.0 ? g1 : anchor.end;
    if (need > 0.0) need -= takeFromEnd(anchor, need);
    // Read after the anchor was shortened, as the new word starts at its new end.
    double t = anchor.end;
    if (need > 0.001 && next) {
        takeFromStart(*next, need);
        v = next->start;
    }
    // Keeps the new word from running into the next one when the words overlapped.
    if (next) v = std::min(v, next->start);
    if (v - t < 0.01) {
        const double k = takeFromEnd(anchor, 0.12);
        t = anchor.end;
        const double f = next ? next->start : t + std::max(k, 0.01);
        v = k >= 0.01 ? std::min(t + k, f) : std::min(t + 0.01, f);
    }
    return core::WordTiming::make(text, t, std::max(v, t + 0.01), true);
}

}  // namespace vantorel::captions::CaptionTimingRepair
