// Invariants a collection keeps whatever file or mirror it was loaded from;
// the fuzzers trap on the first one broken.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "scripts/collection.h"
#include "scripts/machines.h"

#define CHECK(cond)                    \
    do {                               \
        if (!(cond)) __builtin_trap(); \
    } while (0)

inline void check_invariants(const Collection& c) {
    for (const auto& [id, it] : c.items) {
        CHECK(!machines::find_type(id).id.empty());
        CHECK(it.machine == machines::machine_of(id));
        CHECK(it.count >= 1);
        CHECK(it.x >= 0.0 && it.x <= 1.0);
        CHECK(it.y >= 0.0 && it.y <= 1.0);
        CHECK(c._order > it.order || it.order == std::numeric_limits<int64_t>::max());
    }
    for (const auto& [id, rec] : c.legacy) {
        CHECK(machines::find_type(id).id.empty());
        CHECK(rec.is_map());
    }
    CHECK(c.wins >= 0);
    for (const auto& [id, n] : c.machine_wins) CHECK(n >= 0);
    for (size_t i = 0; i < c.adv_unlocked.size(); ++i) {
        CHECK(machines::is_advanced(c.adv_unlocked[i]));
        for (size_t j = 0; j < i; ++j) CHECK(c.adv_unlocked[i] != c.adv_unlocked[j]);
    }
    CHECK(c.unique() <= 68);
    if (c.wins >= machines::UNLOCK_WINS) CHECK(c.unlocked);
}

// What a load must hand over: no news pending and, after reading a file,
// the counters caught up with the items (items restored from the mirror alone
// bring no wins of their own).
inline void check_after_load(const Collection& c, bool from_file) {
    check_invariants(c);
    CHECK(!c.just_unlocked);
    CHECK(c.adv_news.empty());
    if (from_file) CHECK(c.wins >= c.total());
}
