#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

// Lines start with their bracketed tag: "[TIMER]", "[SemanticPack]",
// "[AdaptiveGate]", "[BoundaryGate]", "[Titles]", "[Proxy]", ...
Q_DECLARE_LOGGING_CATEGORY(lcPipeline)

namespace vantorel::pipeline {

// The two timing lines of one step of a run: "[TIMER] <step> start" when
// made, "[TIMER] <step> done — <seconds>s" from done().
class TimerLines {
public:
    explicit TimerLines(QString step);
    void done() const;

private:
    QString step_;
    QElapsedTimer clock_;
};

}  // namespace vantorel::pipeline
