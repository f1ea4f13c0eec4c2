#pragma once

// The memory a benchmark's road takes: this process and every process it
// started (ffmpeg), read from /proc while the road runs.
#include <QDir>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

namespace vantorel::bench {

// The text of a file under /proc; empty when the process has gone.
inline std::string procText(int pid, const char* file) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); 0 when unreadable.
inline long statusKilobytes(int pid, const char* field) {
    const std::string text = procText(pid, "status");
    const std::string key = "\n" + std::string(field) + ":";
    const size_t at = text.find(key);
    return at == std::string::npos ? 0 : std::atol(text.c_str() + at + key.size());
}

inline int parentOf(int pid) {
    const std::string text = procText(pid, "stat");
    // The name may hold spaces and brackets: the fields after it follow the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    int parent = 0;
    return std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 ? parent : 0;
}

// The peak resident memory of this process and every process under it, read
// from /proc every `intervalMs` (20 ms unless given) while it lives: the
// largest sum of their resident sets seen at once, and the largest
// high-water mark a child reached (which the kernel keeps, so a child's
// peak between two readings is not missed; a child that ends between two
// readings is missed). With `countSelf` false, only the processes under
// this one are counted: a benchmark that runs each road in a process of its
// own measures that process and its children, not itself.
class TreeMemory {
public:
    // `ceilingMegabytes`: past it, overCeiling() says so (0: no ceiling).
    explicit TreeMemory(double ceilingMegabytes = 0.0, bool countSelf = true, int intervalMs = 20)
        : ceiling_(long(ceilingMegabytes * 1024.0)), countSelf_(countSelf) {
        thread_ = std::thread([this, intervalMs] {
            while (!stop_) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
            }
        });
    }
    ~TreeMemory() { finish(); }
    void finish() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
    }
    double wholeTreeMegabytes() const { return peakSum_ / 1024.0; }
    double largestChildMegabytes() const { return peakChild_ / 1024.0; }
    bool overCeiling() const { return over_; }

private:
    void sample() {
        const int self = int(getpid());
        std::map<int, int> parents;
        for (const QString& name : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const int pid = name.toInt(&number);
            if (number && pid != self) parents[pid] = parentOf(pid);
        }
        long sum = countSelf_ ? statusKilobytes(self, "VmRSS") : 0;
        for (const auto& [pid, parent] : parents) {
            int up = parent;
            for (int depth = 0; up > 1 && up != self && depth < 16; ++depth) {
                const auto it = parents.find(up);
                up = it == parents.end() ? 0 : it->second;
            }
            if (up != self) continue;
            sum += statusKilobytes(pid, "VmRSS");
            peakChild_ = std::max(peakChild_, statusKilobytes(pid, "VmHWM"));
        }
        peakSum_ = std::max(peakSum_, sum);
        if (ceiling_ > 0 && sum > ceiling_) over_ = true;
    }

    const long ceiling_;
    const bool countSelf_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> over_{false};
    long peakSum_ = 0;
    long peakChild_ = 0;
    std::thread thread_;
};

}  // namespace vantorel::bench
