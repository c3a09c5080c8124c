// The CPU time the calling thread has spent: what a piece of work costs, whatever else the
// machine runs meanwhile (its wall time also counts the moments the thread waited for a
// processor).
#pragma once
#include <ctime>

namespace test {

inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace test
