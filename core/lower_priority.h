#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <future>

namespace vantorel::core {

// How far below the transcription the work beside it runs: the picture and
// sound scans, the face sample and the routing's sound events. The
// transcription is the road's longest path and that work the shorter one: it
// takes the cores the transcription leaves idle (between its windows, and
// those its windows never fill) and gives way wherever both want the same
// core, so the transcription beside it ends about when it would alone.
inline constexpr int kNicenessBesideTheTranscription = 10;
// The copied constant-frame-rate master runs beside the whole analysis, and
// nothing the analysis does waits for it: it takes only what the analysis
// leaves idle.
inline constexpr int kNicenessOfTheMasterCopy = 19;

// Runs `work` on a thread of its own whose scheduling priority is `by` below
// the caller's, and hands back its result or throws what it threw. Every
// thread the work starts and every child process it runs inherits the lower
// priority. An unprivileged thread could not take its priority back, so the
// lowered one ends with the work; the caller's is never touched. A system
// that refuses to lower it runs the work as it is.
template <class Work>
auto atLowerPriority(int by, Work work) -> decltype(work()) {
    return std::async(std::launch::async,
                      [by, &work] {
                          const auto thread = id_t(::gettid());
                          errno = 0;
                          const int current = getpriority(PRIO_PROCESS, thread);
                          if (errno == 0) setpriority(PRIO_PROCESS, thread, current + by);
                          return work();
                      })
        .get();
}

}  // namespace vantorel::core
