// How many processors this process may run on: its affinity mask where the
// system has one (a start under `taskset -c 3,4` gets 2), otherwise what the
// machine has. Thread pools size themselves by it, so that a program pinned
// to two cores does not start eight threads that take turns on them.
#pragma once

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

inline unsigned usable_cores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        if (const int n = CPU_COUNT(&set); n > 0) return unsigned(n);
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}
