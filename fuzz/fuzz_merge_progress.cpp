// Fuzzes the browser mirror: arbitrary text as the stored progress document,
// read through the start-up load (restoring items) and merged into a
// collection that already has progress (which must never go down).
//
// Build with clang, the whole core instrumented for coverage:
//   export CC=clang CXX=clang++ CXXFLAGS=-fsanitize=fuzzer-no-link,address,undefined
//   cmake -S . -B build-fuzz -DGRABBLETON_FUZZ=ON
//   cmake --build build-fuzz -t fuzz_merge_progress
//   build-fuzz/fuzz_merge_progress -max_total_time=240 <corpus dir> tests/fixtures/progress
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "collection_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string stored;
    auto attach = [&stored](Collection& c, const std::string& mirror) {
        c.mirror().attach({[mirror] { return mirror; },
                           [&stored](const std::string& s) { stored = s; }});
    };

    // No file: the mirror decides everything, items included.
    Collection c("/nonexistent-grabbleton-fuzz/collection.cfg");
    attach(c, text);
    c.load_file();
    check_after_load(c, false);

    // The mirror written from that state restores the same progress.
    const std::string again_text =
        c.progress_dict().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    Collection again("/nonexistent-grabbleton-fuzz/collection.cfg");
    attach(again, again_text);
    again.load_file();
    check_after_load(again, false);
    CHECK(again.wins == c.wins && again.unlocked == c.unlocked &&
          again.secret_used == c.secret_used && again.adv_unlocked == c.adv_unlocked &&
          again.machine_wins == c.machine_wins && again.unique() == c.unique());
    for (const auto& [id, it] : c.items) CHECK(again.count(id) == it.count);

    // Merging into existing progress never lowers or removes anything.
    nlohmann::ordered_json d = nlohmann::ordered_json::parse(text, nullptr, false);
    if (d.is_discarded()) return 0;
    Collection base("/nonexistent-grabbleton-fuzz/collection.cfg");
    for (const char* id : {"bear", "bear", "web_slinger", "zombie", "zombie", "zombie"})
        base.add(id, false);
    const Collection before = base;
    base.merge_progress(d, true);
    check_invariants(base);
    CHECK(base.wins >= before.wins);
    CHECK(base.unlocked >= before.unlocked && base.secret_used >= before.secret_used);
    for (const auto& [id, n] : before.machine_wins) CHECK(base.wins_in(id) >= n);
    for (const auto& [id, it] : before.items)
        CHECK(base.items.count(id) && base.items.at(id) == it);
    for (const std::string& id : before.adv_unlocked) CHECK(base.is_machine_unlocked(id));
    base.merge_progress(d, false);
    check_invariants(base);
    return 0;
}
