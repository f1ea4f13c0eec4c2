#pragma once

#include <QString>

#include <optional>
#include <vector>

// The import screen's two option lists: target clip length and clip count.
namespace vantorel::importer {

// "15s", "30s", "60s", "90s", "Auto" (C++ keywords get a trailing underscore).
enum class ClipLength { short_, medium, long_, extended, auto_ };
// "3", "5", "10", "Max".
enum class ClipCount { three, five, ten, max };

QString rawValue(ClipLength length);
QString rawValue(ClipCount count);
// Exact, case-sensitive raw values only.
std::optional<ClipLength> clipLengthFromRawValue(const QString& text);
std::optional<ClipCount> clipCountFromRawValue(const QString& text);
const std::vector<ClipLength>& allClipLengths();
const std::vector<ClipCount>& allClipCounts();

// 15, 30, 60, 90; 45 for auto.
double targetSeconds(ClipLength length);
// 3, 5, 10; 90 for max.
int requestedCount(ClipCount count);

}  // namespace vantorel::importer
