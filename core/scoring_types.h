#pragma once

#include "core/raw_value.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace vantorel::core {

// Category of a clip and of a scoring result.
enum class ClipCategory { insight, story, controversy, tutorial, emotion };

// Full analysis or the captions-only run of the pipeline.
enum class ExportMode { fullPipeline, captionsOnly };

// Export quality; the raw value is also the label the settings show.
enum class ExportQuality { high, medium, low };

// Output file name pattern; {project}, {number}, {title} and {score} are filled
// by the export service.
enum class FilenamePattern { projectNumberTitle, projectNumber, titleScore, numberOnly };

QString rawValue(ClipCategory value);
QString rawValue(ExportMode value);
QString rawValue(ExportQuality value);
QString rawValue(FilenamePattern value);

template <>
std::optional<ClipCategory> fromRawValue<ClipCategory>(const QString& text);
template <>
std::optional<ExportMode> fromRawValue<ExportMode>(const QString& text);
template <>
std::optional<ExportQuality> fromRawValue<ExportQuality>(const QString& text);
template <>
std::optional<FilenamePattern> fromRawValue<FilenamePattern>(const QString& text);

const std::vector<ClipCategory>& allClipCategories();
const std::vector<ExportQuality>& allExportQualities();
const std::vector<FilenamePattern>& allFilenamePatterns();

size_t qHash(ClipCategory value, size_t seed = 0);
size_t qHash(ExportMode value, size_t seed = 0);
size_t qHash(ExportQuality value, size_t seed = 0);
size_t qHash(FilenamePattern value, size_t seed = 0);

// One transcript window handed to the language-model scoring.
struct ScoringCandidate {
    double windowStart = 0.0;
    double windowEnd = 0.0;
    QString text;
};

// One scored clip candidate; turned into a Clip row by the analysis pipeline.
struct ClipResult {
    double startTime = 0.0;
    double endTime = 0.0;
    qint64 score = 0;
    QString hookText;
    QString title;
    QString reason;
    ClipCategory category = ClipCategory::insight;
    QStringList suggestedHashtags;
    QString transcriptText;
    std::optional<QString> rationaleJSON;
    QStringList titleVariants;
    std::optional<double> salientX;
    std::optional<double> salientY;
    std::optional<double> topicRelevanceScore;
    double hookEnergy = 0.0;
    double coherencePenalty = 1.0;
};

}  // namespace vantorel::core
