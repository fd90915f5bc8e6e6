// Config files against their size: a progress file of n entries (kept as
// read, as entries of ids the catalogue lacks are) loaded at start-up, and
// the save that follows every win. Both should grow linearly with n: read
// the time per entry across 1k, 10k, 100k and 200k.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/config_file.h"
#include "engine/log.h"
#include "scripts/collection.h"
#include "scripts/machines.h"

namespace {

// A fresh folder holding a progress file of `n` entries of unknown ids.
struct ProgressFixture {
    std::string dir, path;
    explicit ProgressFixture(int64_t n) {
        set_log_sink([](bool, const std::string&) {});
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "grabbleton-bench-cfg-XXXXXX").string();
        if (char* made = mkdtemp(tmpl.data())) dir = made;
        path = dir + "/collection.cfg";
        std::string text = "[meta]\nversion = 3\nwins = 5\n\n[stuffies]\n";
        // 28 bytes an entry, as the 1.4 MB file of 50,000 entries that
        // froze every win for 1.5 s.
        char line[64];
        for (int64_t i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "old_%07lld = { count = 2 }\n",
                          static_cast<long long>(i));
            text += line;
        }
        write_file_atomic(path, text);
    }
    ~ProgressFixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_ProgressLoad(benchmark::State& st) {
    ProgressFixture fx(st.range(0));
    size_t kept = 0;
    for (auto _ : st) {
        Collection c(fx.path);
        c.load_file();
        kept = c.legacy.size();
    }
    st.counters["entries"] = double(kept);
    st.counters["per_entry"] = benchmark::Counter(
        double(st.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                 benchmark::Counter::kInvert);
}

void BM_WinSave(benchmark::State& st) {
    ProgressFixture fx(st.range(0));
    Collection c(fx.path);
    c.load_file();
    const std::string type = machines::all_types().front().id;
    for (auto _ : st) benchmark::DoNotOptimize(c.add(type));
    st.counters["per_entry"] = benchmark::Counter(
        double(st.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                 benchmark::Counter::kInvert);
}

// The floors, run beside them: reading the file's bytes, and writing them
// back as a save does (temporary file, sync, rename), with no parsing or
// rendering. A load or a save over its floor is the game's own cost.
void BM_FloorRead(benchmark::State& st) {
    ProgressFixture fx(st.range(0));
    std::string text;
    for (auto _ : st) benchmark::DoNotOptimize(read_file(fx.path, text));
}

void BM_FloorWrite(benchmark::State& st) {
    ProgressFixture fx(st.range(0));
    std::string text;
    read_file(fx.path, text);
    for (auto _ : st) benchmark::DoNotOptimize(write_file_atomic(fx.path, text));
}

// The file layer alone: parse the text, set every key again, write it out.
void BM_ConfigRoundTrip(benchmark::State& st) {
    ProgressFixture fx(st.range(0));
    std::string text;
    read_file(fx.path, text);
    for (auto _ : st) {
        ConfigFile cfg;
        cfg.parse(text);
        ConfigFile out;
        for (const std::string& k : cfg.keys("stuffies"))
            out.set_value("stuffies", k, cfg.get_value("stuffies", k));
        benchmark::DoNotOptimize(out.to_string().size());
    }
}

BENCHMARK(BM_ProgressLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WinSave)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorRead)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigRoundTrip)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
