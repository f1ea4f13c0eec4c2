#pragma once

// What the pipeline benchmark's roads share: the transcription's worker
// lines, the machine's load and cores, and the median of figures.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace vantorel::bench {

// The window loops' "[Transcription] N window(s) on M of K worker(s)" lines,
// kept as they are logged (from any thread) and passed on.
struct WorkerLines {
    std::mutex mutex;
    QStringList lines;
    QtMessageHandler passOn = nullptr;

    static WorkerLines& shared() {
        static WorkerLines instance;
        return instance;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        WorkerLines& self = shared();
        if (text.contains(QLatin1String(" worker(s)"))) {
            std::lock_guard lock(self.mutex);
            self.lines << text.section(QLatin1String("] "), 1);
        }
        if (self.passOn) self.passOn(type, context, text);
    }
    // The lines logged since the last call.
    QString take() {
        std::lock_guard lock(mutex);
        const QString joined = lines.join(QLatin1String("; "));
        lines.clear();
        return joined.isEmpty() ? QStringLiteral("no window loop logged") : joined;
    }
};

QString loadAverage();

// The cores this process may run on.
int cores();

double median(std::vector<double> values);

}  // namespace vantorel::bench
