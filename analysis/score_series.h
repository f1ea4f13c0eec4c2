#pragma once

#include <vector>

// Helpers over per-second score series (index s covers seconds s to s + 1).
namespace vantorel::analysis {

// Divides every element by the list's maximum when that maximum is above 0;
// otherwise (empty, all zero or all negative) returns the list unchanged.
std::vector<double> normalizeByMax(std::vector<double> values);

// Mean of values[from ... to - 1]; 0 for an empty range.
double meanOf(const std::vector<double>& values, std::size_t from, std::size_t to);

// The list cut or padded with zeros to `length` entries.
std::vector<double> fittedToLength(std::vector<double> values, std::size_t length);

}  // namespace vantorel::analysis
