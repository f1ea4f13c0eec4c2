#pragma once

#include <QString>

#include <functional>

namespace vantorel::core {

// One progress report of long work: the phase it is in, a line for the user
// (empty: keep the last one), and the fraction done in 0...1. A report that
// starts its phase moves a screen showing phases in order on to it.
struct Progress {
    QString phase;
    QString message;
    double fraction = 0.0;
    bool startsPhase = false;
};

using ProgressCallback = std::function<void(const Progress&)>;

// Reports a bare fraction (no phase, the message kept) when `callback` is set.
void reportFraction(const ProgressCallback& callback, double fraction);

// Clamps to 0...1 and maps NaN to 0.
double clampFraction(double value);

}  // namespace vantorel::core
