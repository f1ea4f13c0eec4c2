#pragma once

// Small pieces the benchmarks share.
#include <sys/resource.h>
#include <time.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <string>

namespace vantorel::bench {

// The run's private folder, removed when the process ends. The lock files the
// process keeps in its data folder (the temporary folder's lease) are let go
// only when the static objects end; a folder removed at the end of main()
// would take them first, and each would be reported as not removable. The
// removal registered here, before any of them exists, runs after them all.
// Call it first in main().
inline QTemporaryDir& scratchFolder() {
    static QTemporaryDir* folder = nullptr;
    if (!folder) {
        folder = new QTemporaryDir;
        std::atexit([] { delete folder; });
    }
    return *folder;
}

// CPU seconds used so far by this process and the children it has waited
// for (ffmpeg runs), user and system time together.
inline double cpuSeconds() {
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
           seconds(children.ru_stime);
}

// CPU seconds used so far by the calling thread alone: what one of two runs
// side by side in one process used.
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The machine's processor ticks so far, all of them and those a virtual
// machine's host took for other guests ("steal"): what share of a run the
// host held the cores back shows how far its figures can be trusted.
struct MachineTicks {
    long long total = 0;
    long long steal = 0;
};

inline MachineTicks machineTicks() {
    std::ifstream stat("/proc/stat");
    std::string label;
    stat >> label;
    MachineTicks ticks;
    if (label != "cpu") return ticks;
    for (int field = 0; field < 10; ++field) {
        long long value = 0;
        if (!(stat >> value)) break;
        // user nice system idle iowait irq softirq steal guest guest_nice:
        // the guests' time is counted in user and nice already.
        if (field < 8) ticks.total += value;
        if (field == 7) ticks.steal = value;
    }
    return ticks;
}

// Percent of the processor time between `before` and `after` the host took.
inline double stealPercent(const MachineTicks& before, const MachineTicks& after) {
    const long long total = after.total - before.total;
    return total > 0 ? 100.0 * double(after.steal - before.steal) / double(total) : 0.0;
}

}  // namespace vantorel::bench
