/*
 * Ties four enums to fixed texts, with one table per enum that both rawValue() and fromRawValue()
 * read, so the two directions cannot drift apart. Separate lists give callers the values of three
 * of the enums in declaration order, and the hashes are taken from the same texts.
 */
#include "core/scoring_types.h"

#include <QHashFunctions>

#include <array>
#include <utility>

namespace vantorel::core {

namespace {

// The entry count is part of the type, and allClipCategories() repeats the values by hand. A new
// category therefore touches the enum, this table with its count, and that list.
constexpr RawValueTable<ClipCategory, 5> kCategories{{
    {ClipCategory::insight, "insight"},
    {ClipCategory::story, "story"},
    {ClipCategory::controversy, "controversy"},
    {ClipCategory::tutorial, "tutorial"},
    {ClipCategory::emotion, "emotion"},
}};

constexpr RawValueTable<ExportMode, 2> kModes{{
    {ExportMode::fullPipeline, "fullPipeline"},
    {ExportMode::captionsOnly, "captionsOnly"},
}};

// These texts differ from the enumerator names: "Low (Smaller File)" is what goes out and what is
// looked up on the way back, so rewording a label also changes which text is recognised.
constexpr RawValueTable<ExportQuality, 3> kQualities{{
    {ExportQuality::high, "High"},
    {ExportQuality::medium, "Medium"},
    {ExportQuality::low, "Low (Smaller File)"},
}};

constexpr RawValueTable<FilenamePattern, 4> kPatterns{{
    {FilenamePattern::projectNumberTitle, "{project}_{number}_{title}"},
    {FilenamePattern::projectNumber, "{project}_{number}"},
    {FilenamePattern::titleScore, "{title}_{score}"},
    {FilenamePattern::numberOnly, "clip_{number}"},
}};

}  // namespace

QString rawValue(ClipCategory value) {
    return rawValueIn(kCategories, value);
}
QString rawValue(ExportMode value) {
    return rawValueIn(kModes, value);
}
QString rawValue(ExportQuality value) {
    return rawValueIn(kQualities, value);
}
QString rawValue(FilenamePattern value) {
    return rawValueIn(kPatterns, value);
}

template <>
std::optional<ClipCategory> fromRawValue<ClipCategory>(const QString& text) {
    return caseIn(kCategories, text);
}
template <>
std::optional<ExportMode> fromRawValue<ExportMode>(const QString& text) {
    return caseIn(kModes, text);
}
template <>
std::optional<ExportQuality> fromRawValue<ExportQuality>(const QString& text) {
    return caseIn(kQualities, text);
}
template <>
std::optional<FilenamePattern> fromRawValue<FilenamePattern>(const QString& text) {
    return caseIn(kPatterns, text);
}

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<ClipCategory>& allClipCategories() {
    static const std::vector<ClipCategory> all{ClipCategory::insight, ClipCategory::story,
                                               ClipCategory::controversy, ClipCategory::tutorial,
                                               ClipCategory::emotion};
    return all;
}

const std::vector<ExportQuality>& allExportQualities() {
    static const std::vector<ExportQuality> all{ExportQuality::high, ExportQuality::medium,
                                                ExportQuality::low};
    return all;
}

const std::vector<FilenamePattern>& allFilenamePatterns() {
    static const std::vector<FilenamePattern> all{
        FilenamePattern::projectNumberTitle, FilenamePattern::projectNumber,
        FilenamePattern::titleScore, FilenamePattern::numberOnly};
    return all;
}

// Equal values have equal texts and so hash alike under the same seed. Each call builds the text
// first.
size_t qHash(ClipCategory value, size_t seed) {
    return ::qHash(rawValue(value), seed);
}
size_t qHash(ExportMode value, size_t seed) {
    return ::qHash(rawValue(value), seed);
}
size_t qHash(ExportQuality value, size_t seed) {
    return ::qHash(rawValue(value), seed);
}
size_t qHash(FilenamePattern value, size_t seed) {
    return ::qHash(rawValue(value), seed);
}

}  // namespace vantorel::core
