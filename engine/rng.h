// A seeded pseudo-random generator object, and the platform's global one.
#pragma once

#include <cstdint>

class Rng {
public:
    Rng();  // seeded from entropy
    explicit Rng(uint64_t seed) { set_seed(seed); }
    void set_seed(uint64_t seed);
    void randomize();            // re-seed from entropy
    uint64_t seed() const { return seed_; }
    double randf();              // uniform in [0, 1)
    double randf_range(double lo, double hi);  // uniform in [lo, hi)
    uint32_t randi();            // uniform non-negative integer (32 bits)

private:
    uint64_t seed_ = 0;
    uint64_t s_[4]{};
};

// The platform's global generator (seeded from entropy at start-up).
Rng& global_rng();
