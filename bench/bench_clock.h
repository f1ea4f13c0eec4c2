#pragma once

// Small pieces the benchmarks share.
#include <sys/resource.h>
#include <time.h>

namespace vantorel::bench {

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

}  // namespace vantorel::bench
