// xoshiro256** seeded through splitmix64, so every 64-bit seed (0 included)
// gives a good state and the same seed repeats the same sequence.
#include "rng.h"

#include <random>

namespace {
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
// k must stay within 1 to 63: at 0 the right shift would be by 64, which is undefined.
inline uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
uint64_t entropy_seed() {
    std::random_device rd;
    return (uint64_t(rd()) << 32) ^ uint64_t(rd());
}
}  // namespace

Rng::Rng() { randomize(); }

// The four words come from four different splitmix64 states, and its mixing is one-to-one, so at
// most one can be zero; xoshiro would stay stuck on an all-zero state.
void Rng::set_seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    for (auto& s : s_) s = splitmix64(x);
}

void Rng::randomize() { set_seed(entropy_seed()); }

static uint64_t next64(uint64_t* s) {
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    // Taken before s[1] changes below; the order of these steps defines the sequence.
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

// The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53, never 1.
double Rng::randf() { return double(next64(s_) >> 11) * 0x1.0p-53; }

double Rng::randf_range(double lo, double hi) { return lo + (hi - lo) * randf(); }

uint32_t Rng::randi() { return uint32_t(next64(s_) >> 32); }

Rng& global_rng() {
    static Rng rng;
    return rng;
}
