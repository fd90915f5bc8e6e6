// Fuzzes the progress-file loader with arbitrary file contents. Each input is
// loaded, checked, saved, loaded again (which must give the same state) and
// then played with a little, with the checks after every step.
//
// Build with clang, the whole core instrumented for coverage:
//   export CC=clang CXX=clang++ CXXFLAGS=-fsanitize=fuzzer-no-link,address,undefined
//   cmake -S . -B build-fuzz -DGRABBLETON_FUZZ=ON && cmake --build build-fuzz -t fuzz_progress_file
//   build-fuzz/fuzz_progress_file -max_total_time=240 <corpus dir> tests/fixtures/progress
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "collection_checks.h"
#include "engine/config_file.h"

namespace {

const std::string& scratch_dir() {
    static const std::string dir = [] {
        // tmpfs where there is one: the saves sync to disk.
        char tmpl[] = "/dev/shm/grabbleton_fuzz_progress_XXXXXX";
        char tmpl2[] = "/tmp/grabbleton_fuzz_progress_XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (!d) d = mkdtemp(tmpl2);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

bool same_state(const Collection& a, const Collection& b) {
    return a.items == b.items && a.wins == b.wins && a.unlocked == b.unlocked &&
           a.secret_used == b.secret_used && a.adv_unlocked == b.adv_unlocked &&
           a.machine_wins == b.machine_wins && a.legacy == b.legacy && a._order == b._order;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = scratch_dir() + "/in.cfg";
    const std::string out = scratch_dir() + "/out.cfg";
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    Collection c(in);
    c.load_file();
    check_after_load(c, true);

    // What was read is what gets written: a second load of the saved file
    // gives the same collection.
    c.set_path(out);
    CHECK(c.save_file() == 0);
    Collection again(out);
    again.load_file();
    check_after_load(again, true);
    CHECK(same_state(c, again));

    // The loaded state stays sound under the game's operations.
    c.add("bear", false);
    c.add("gold_super_kid", false);
    check_invariants(c);
    c.tidy(false);
    c.set_pos("bear", {2.0f, -1.0f}, false);
    check_invariants(c);
    c.unlock_all(false);
    check_invariants(c);
    CHECK(c.unique() == 68);
    c.clear(false, true);
    check_invariants(c);
    unlink(in.c_str());
    return 0;
}
