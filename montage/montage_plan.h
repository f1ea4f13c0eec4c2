#pragma once

#include "core/raw_value.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The plan of one montage: which stretches of a project's source video play,
// in which order, how each blends into the next, and the soundtrack. Plain
// values with a JSON form; a plan lives in the montage sheet and is never
// stored (what lasts is the rendered file and its clip row).
namespace vantorel::montage {

// The rules that arranged the beats.
enum class NarrativeTemplate {
    resultFirst,
    buildToPayoff,
    speedRampProcess,
    beatSyncedMontage,
    stepShowcase
};
// How a segment enters over the one before it.
enum class Transition { hardCut, crossFade, fadeBlack, fadeWhite, zoom };

QString rawValue(NarrativeTemplate value);
QString rawValue(Transition value);
const std::vector<NarrativeTemplate>& allNarrativeTemplates();
const std::vector<Transition>& allTransitions();

// Beat analysis of a soundtrack: onset times, tempo (0 when none was found),
// the onset the beat lattice is best aligned on, and whether the sound is
// more music than speech (absent when that could not be told).
struct MontageBeatGrid {
    std::vector<double> onsets;
    double bpm = 0.0;
    double anchor = 0.0;
    std::optional<bool> isLikelyMusic;

    bool operator==(const MontageBeatGrid&) const = default;
    // Seconds between beats; 0 without a tempo.
    double period() const { return bpm > 0.0 ? 60.0 / bpm : 0.0; }
    // The lattice beat nearest to `time` (anchor + k × period); `time` itself
    // without a tempo.
    double nearestBeat(double time) const;

    QJsonObject toJson() const;
    // Throws core::json::DecodeError.
    static MontageBeatGrid fromJson(const QJsonObject& object);
};

struct MontageSegment {
    QUuid id;
    double sourceStart = 0.0;
    double sourceEnd = 0.0;
    Transition transitionIn = Transition::hardCut;
    Transition transitionOut = Transition::hardCut;
    std::optional<QString> activityLabel;
    double viralityScore = 0.0;

    QJsonObject toJson() const;
    static MontageSegment fromJson(const QJsonObject& object);
};

struct MontagePlan {
    QUuid id;
    QUuid projectId;
    QString title;
    NarrativeTemplate narrativeTemplate = NarrativeTemplate::resultFirst;  // key "template"
    std::vector<MontageSegment> segments;
    double targetDuration = 30.0;
    bool musicSync = false;
    QDateTime createdAt;
    std::optional<QString> songFilePath;
    std::optional<MontageBeatGrid> beatGrid;

    // The song the render plays instead of the source audio, when there is one.
    bool hasSong() const { return songFilePath && !songFilePath->isEmpty(); }

    QJsonObject toJson() const;
    // Throws core::json::DecodeError on a missing required key, a mistyped
    // value or an unknown enumeration text.
    static MontagePlan fromJson(const QJsonObject& object);
};

}  // namespace vantorel::montage

namespace vantorel::core {
template <>
std::optional<montage::NarrativeTemplate> fromRawValue<montage::NarrativeTemplate>(
    const QString& text);
template <>
std::optional<montage::Transition> fromRawValue<montage::Transition>(const QString& text);
}  // namespace vantorel::core
