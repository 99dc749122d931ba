// Processor time of the whole process (user and system, every thread), which
// a busy machine changes less than the wall time. For tests that check a wait
// does not spin, and for the benchmarks.
#pragma once

#include <sys/resource.h>

inline double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
