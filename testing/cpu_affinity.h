#pragma once

// The cores a test thread may run on, and a scope that keeps it to a few of
// them, for tests of work that sizes itself to the cores a process may use (a
// container, taskset). Threads started inside the scope inherit it.
#include <sched.h>

#include <cstddef>
#include <vector>

namespace vantorel::testing {

// The cores the calling thread may run on now.
inline std::vector<int> usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

// Keeps the calling thread to the first `count` of its cores while it lives
// and gives it back all of them after. kept() is false when the thread may
// not use more than `count` (nothing to leave out) or the change was refused.
class KeptToCores {
public:
    explicit KeptToCores(std::size_t count) {
        CPU_ZERO(&original_);
        if (sched_getaffinity(0, sizeof(original_), &original_) != 0) return;
        const std::vector<int> cpus = usableCpus();
        if (cpus.size() <= count) return;
        cpu_set_t few;
        CPU_ZERO(&few);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(cpus[i], &few);
        kept_ = sched_setaffinity(0, sizeof(few), &few) == 0;
    }
    ~KeptToCores() { restore(); }
    KeptToCores(const KeptToCores&) = delete;
    KeptToCores& operator=(const KeptToCores&) = delete;

    bool kept() const { return kept_; }
    // Gives the thread back all its cores now; returns whether it could.
    bool restore() {
        if (!kept_) return true;
        kept_ = sched_setaffinity(0, sizeof(original_), &original_) != 0;
        return !kept_;
    }

private:
    cpu_set_t original_;
    bool kept_ = false;
};

}  // namespace vantorel::testing
