#pragma once

// Small pieces the benchmarks share.
#include <sys/resource.h>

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

}  // namespace vantorel::bench
