#include "platform/process_memory.h"

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantorel::platform {

namespace {

constexpr int kLargeBlockBytes = 1024 * 1024;

// A "VmRSS:"-style line of /proc/self/status, in MB; 0 when absent.
double statusMegabytes(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

}  // namespace

void returnFreedMemory() {
#if defined(__GLIBC__)
    // Walks every heap, the threads' as well as the main one, and gives back
    // each free block's whole pages.
    malloc_trim(0);
#endif
}

void giveLargeBlocksTheirOwnPages() {
#if defined(__GLIBC__)
    // A limit set by hand is one the allocator no longer moves.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

double residentMegabytes() {
    return statusMegabytes("VmRSS:");
}

double peakResidentMegabytes() {
    if (const double peak = statusMegabytes("VmHWM:"); peak > 0.0) return peak;
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    return double(self.ru_maxrss) / 1024.0;
}

bool restartPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && clear.flush();
}

}  // namespace vantorel::platform
