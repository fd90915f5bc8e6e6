// The region of large blocks (see memory.h): a first-fit list of free
// extents in whole pages under one lock. A few hundred blocks live at a
// time (textures, surfaces, kept pictures), so a map of extents is plenty.
// (Faulting its pages in ahead on a helper thread was tried: the kernel's
// faults contend, and the main thread reached its first frame later.)
#include "memory.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define GRABBLETON_BIG_BLOCKS 1
#endif

namespace big_blocks {
#ifdef GRABBLETON_BIG_BLOCKS
namespace {

constexpr size_t PAGE = 4096;

struct Region {
    std::mutex lock;
    std::atomic<uint8_t*> base{nullptr};  // set once, before any block is handed out
    std::atomic<size_t> bytes{0};
    std::map<size_t, size_t> free;  // offset -> length
    std::map<size_t, size_t> used;  // offset -> length
    size_t in_use = 0, peak = 0;
};

Region& region() {
    static Region* r = new Region;  // never destroyed: blocks may be freed at exit
    return *r;
}

size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

// A block of `n` bytes from the region, or null when it has no room.
void* take(Region& r, size_t n) {
    const size_t len = round_up(n, PAGE);
    std::lock_guard<std::mutex> g(r.lock);
    for (auto it = r.free.begin(); it != r.free.end(); ++it) {
        if (it->second < len) continue;
        const size_t off = it->first, left = it->second - len;
        r.free.erase(it);
        if (left) r.free.emplace(off + len, left);
        r.used.emplace(off, len);
        r.in_use += len;
        r.peak = std::max(r.peak, r.in_use);
        return r.base.load(std::memory_order_relaxed) + off;
    }
    return nullptr;
}

// An extent back to the free list, joined with its neighbours.
void add_free(Region& r, size_t off, size_t len) {
    r.in_use -= len;
    auto next = r.free.lower_bound(off);
    if (next != r.free.end() && next->first == off + len) {
        len += next->second;
        next = r.free.erase(next);
    }
    if (next != r.free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == off) {
            prev->second += len;
            return;
        }
    }
    r.free.emplace(off, len);
}

void give(Region& r, size_t off) {
    auto u = r.used.find(off);
    if (u == r.used.end()) return;
    const size_t len = u->second;
    r.used.erase(u);
    add_free(r, off, len);
}

bool in_region(const Region& r, const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    const uint8_t* base = r.base.load(std::memory_order_acquire);
    return base && b >= base && b < base + r.bytes.load(std::memory_order_relaxed);
}

}  // namespace

bool start(size_t bytes) {
    Region& r = region();
    static std::once_flag once;
    std::call_once(once, [&] {
        bytes = round_up(std::max(bytes, MIN_BYTES), PAGE);
        // Address space only: pages come as blocks first touch them.
        void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m == MAP_FAILED) return;
        {
            std::lock_guard<std::mutex> g(r.lock);
            r.free.emplace(0, bytes);
            r.bytes.store(bytes, std::memory_order_relaxed);
            r.base.store(static_cast<uint8_t*>(m), std::memory_order_release);
        }
        SDL_SetMemoryFunctions(alloc, alloc_zeroed, resize, release);
    });
    return r.base.load() != nullptr;
}

void* alloc(size_t n) {
    if (n >= MIN_BYTES)
        if (void* p = take(region(), n)) return p;
    return std::malloc(n);
}

void* alloc_zeroed(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    const size_t n = count * size;
    if (n >= MIN_BYTES)
        if (void* p = take(region(), n)) {
            std::memset(p, 0, n);  // a reused extent holds what it held
            return p;
        }
    return std::calloc(count, size);
}

void* resize(void* p, size_t n) {
    Region& r = region();
    if (!p) return alloc(n);
    if (!in_region(r, p)) return std::realloc(p, n);
    if (n == 0) {
        release(p);
        return nullptr;
    }
    const size_t off = size_t(static_cast<uint8_t*>(p) - r.base.load());
    size_t len = 0;
    {
        std::lock_guard<std::mutex> g(r.lock);
        auto u = r.used.find(off);
        if (u == r.used.end()) return nullptr;  // not a block's start: nothing sound to do
        len = u->second;
        const size_t want = round_up(n, PAGE);
        if (n >= MIN_BYTES && want <= len) {
            // Shrunk in place; the pages past it go back.
            if (want < len) {
                u->second = want;
                add_free(r, off + want, len - want);
            }
            return p;
        }
        // Grown in place over a free extent just after it.
        if (n >= MIN_BYTES) {
            auto next = r.free.find(off + len);
            if (next != r.free.end() && len + next->second >= want) {
                const size_t extra = want - len, left = next->second - extra;
                r.free.erase(next);
                if (left) r.free.emplace(off + want, left);
                u->second = want;
                r.in_use += extra;
                r.peak = std::max(r.peak, r.in_use);
                return p;
            }
        }
    }
    void* q = alloc(n);
    if (!q) return nullptr;  // the old block stays, as realloc's does
    std::memcpy(q, p, std::min(n, len));
    release(p);
    return q;
}

void release(void* p) {
    if (!p) return;
    Region& r = region();
    if (!in_region(r, p)) {
        std::free(p);
        return;
    }
    std::lock_guard<std::mutex> g(r.lock);
    give(r, size_t(static_cast<uint8_t*>(p) - r.base.load()));
}

bool owns(const void* p) { return in_region(region(), p); }

size_t in_use() {
    Region& r = region();
    std::lock_guard<std::mutex> g(r.lock);
    return r.in_use;
}

size_t peak_in_use() {
    Region& r = region();
    std::lock_guard<std::mutex> g(r.lock);
    return r.peak;
}

void give_back() {
    Region& r = region();
    std::lock_guard<std::mutex> g(r.lock);
    uint8_t* base = r.base.load();
    // Pages of free extents go back; a block made there later starts from
    // zeroed pages, as a fresh one does.
    for (const auto& [off, len] : r.free) madvise(base + off, len, MADV_DONTNEED);
}

#else  // malloc's own

bool start(size_t) { return false; }
void* alloc(size_t n) { return std::malloc(n); }
void* alloc_zeroed(size_t count, size_t size) { return std::calloc(count, size); }
void* resize(void* p, size_t n) { return std::realloc(p, n); }
void release(void* p) { std::free(p); }
bool owns(const void*) { return false; }
size_t in_use() { return 0; }
size_t peak_in_use() { return 0; }
void give_back() {}

#endif

}  // namespace big_blocks
