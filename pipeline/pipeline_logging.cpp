#include "pipeline/pipeline_logging.h"

Q_LOGGING_CATEGORY(lcPipeline, "vantorel.pipeline")

namespace vantorel::pipeline {

TimerLines::TimerLines(QString step) : step_(std::move(step)) {
    qCInfo(lcPipeline).noquote() << "[TIMER] " + step_ + " start";
    clock_.start();
}

void TimerLines::done() const {
    qCInfo(lcPipeline).noquote() << "[TIMER] " + step_ + QString::fromUtf8(" done \u2014 ") +
                                        QString::number(double(clock_.elapsed()) / 1000.0, 'f', 2) +
                                        "s";
}

}  // namespace vantorel::pipeline
