// Saturating counters for the progress: a hand-edited file may hold any
// 64-bit value, and no sum or conversion of one may overflow.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace saturate {

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

inline int64_t add(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? I64_MAX : I64_MIN;
    return r;
}

// A real to an integer by dropping the fraction, clamped to the int64 range
// (a plain cast of 1e300 is undefined).
inline int64_t real_to_int(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return I64_MAX;
    if (d <= -9.2233720368547758e18) return I64_MIN;
    return int64_t(d);
}

}  // namespace saturate
