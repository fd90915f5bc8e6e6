// The large blocks' region: malloc's contract kept for every size, across
// growth and shrinking over its threshold, from several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/memory.h"

namespace {

constexpr size_t KB = 1024;
constexpr size_t REGION = size_t(8) << 20;

class BigBlocks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(big_blocks::start(REGION)); }
};

// Bytes that tell one block, and one offset in it, from another.
void fill(void* p, size_t n, uint8_t seed) {
    auto* b = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7 + (i >> 12));
}
bool holds(const void* p, size_t n, uint8_t seed) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != uint8_t(seed + i * 7 + (i >> 12))) return false;
    return true;
}

struct Resize {
    size_t from, to;
    friend void PrintTo(const Resize& r, std::ostream* os) { *os << r.from << " -> " << r.to; }
};

class BigBlocksResize : public BigBlocks, public ::testing::WithParamInterface<Resize> {};

// Sizes either side of the threshold, in place and moved, and past the
// region's room (malloc's then).
TEST_P(BigBlocksResize, KeepsTheContentsAndTheSmallerSize) {
    const auto [from, to] = GetParam();
    void* p = big_blocks::alloc(from);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(big_blocks::owns(p), from >= big_blocks::MIN_BYTES && from < REGION);
    fill(p, from, 3);
    // A neighbour straight after it, so growing has to move the block.
    void* next = big_blocks::alloc(from);
    fill(next, from, 9);
    void* q = big_blocks::resize(p, to);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(holds(q, std::min(from, to), 3));
    fill(q, to, 5);  // all of the new size is writable
    EXPECT_TRUE(holds(next, from, 9));
    big_blocks::release(q);
    big_blocks::release(next);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BigBlocksResize,
                         ::testing::Values(Resize{100, 200 * KB}, Resize{200 * KB, 100},
                                           Resize{64 * KB, 64 * KB + 1},
                                           Resize{300 * KB, 2000 * KB}, Resize{2000 * KB, 300 * KB},
                                           Resize{1000 * KB, 20000 * KB},
                                           Resize{20000 * KB, 70 * KB}));

TEST_F(BigBlocks, GrowsInPlaceOverTheFreeExtentAfterIt) {
    void* p = big_blocks::alloc(100 * KB);
    void* gap = big_blocks::alloc(400 * KB);
    void* after = big_blocks::alloc(100 * KB);
    ASSERT_TRUE(big_blocks::owns(p) && big_blocks::owns(gap) && big_blocks::owns(after));
    fill(p, 100 * KB, 1);
    big_blocks::release(gap);
    void* q = big_blocks::resize(p, 450 * KB);
    EXPECT_EQ(q, p);
    EXPECT_TRUE(holds(q, 100 * KB, 1));
    // The rest of the gap is still there for a block of its size.
    void* rest = big_blocks::alloc(64 * KB);
    EXPECT_TRUE(big_blocks::owns(rest));
    fill(rest, 64 * KB, 2);
    EXPECT_TRUE(holds(q, 100 * KB, 1));
    for (void* b : {q, rest, after}) big_blocks::release(b);
}

TEST_F(BigBlocks, ZeroedBlocksAreZeroEvenWhereAFreedBlockWas) {
    void* p = big_blocks::alloc(256 * KB);
    ASSERT_TRUE(big_blocks::owns(p));
    std::memset(p, 0xAB, 256 * KB);
    big_blocks::release(p);
    auto* z = static_cast<uint8_t*>(big_blocks::alloc_zeroed(64, 4 * KB));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(big_blocks::owns(z));
    EXPECT_TRUE(std::all_of(z, z + 256 * KB, [](uint8_t v) { return v == 0; }));
    big_blocks::release(z);
    EXPECT_EQ(big_blocks::alloc_zeroed(SIZE_MAX / 2, 4), nullptr);  // the product overflows
}

TEST_F(BigBlocks, GivingBackPagesKeepsTheBlocksInUse) {
    void* kept = big_blocks::alloc(512 * KB);
    void* freed = big_blocks::alloc(512 * KB);
    fill(kept, 512 * KB, 4);
    fill(freed, 512 * KB, 6);
    big_blocks::release(freed);
    const size_t before = big_blocks::in_use();
    big_blocks::give_back();
    EXPECT_TRUE(holds(kept, 512 * KB, 4));
    EXPECT_EQ(big_blocks::in_use(), before);
    void* again = big_blocks::alloc(512 * KB);
    EXPECT_TRUE(big_blocks::owns(again));
    fill(again, 512 * KB, 8);
    EXPECT_TRUE(holds(again, 512 * KB, 8));
    big_blocks::release(again);
    big_blocks::release(kept);
}

// Threads making, growing and freeing blocks of sizes either side of the
// threshold at once; each finds its own bytes, and the region's blocks are
// all given back at the end.
TEST_F(BigBlocks, ThreadsKeepTheirOwnBytes) {
    struct Block {
        void* p;
        size_t n;
        uint8_t seed;
    };
    const size_t before = big_blocks::in_use();
    std::vector<int> bad(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &bad] {
            std::vector<Block> mine;
            for (int i = 0; i < 200; ++i) {
                const size_t n = i % 4 == 0 ? 3000 : size_t(48 + (i * 37 + t * 11) % 200) * KB;
                Block b{big_blocks::alloc(n), n, uint8_t(t * 31 + i)};
                fill(b.p, b.n, b.seed);
                mine.push_back(b);
                if (i % 3 == 0) {
                    Block& g = mine[mine.size() / 2];
                    g.p = big_blocks::resize(g.p, g.n * 2);
                    if (!holds(g.p, g.n, g.seed)) ++bad[t];
                    g.n *= 2;
                    fill(g.p, g.n, g.seed);
                }
                if (i % 5 == 4) {
                    if (!holds(mine.front().p, mine.front().n, mine.front().seed)) ++bad[t];
                    big_blocks::release(mine.front().p);
                    mine.erase(mine.begin());
                }
            }
            for (const Block& b : mine) {
                if (!holds(b.p, b.n, b.seed)) ++bad[t];
                big_blocks::release(b.p);
            }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(bad, std::vector<int>(8, 0));
    EXPECT_EQ(big_blocks::in_use(), before);
}

TEST_F(BigBlocks, PixelVectorsLiveInTheRegion) {
    std::vector<uint32_t, big_blocks::PixelAllocator<uint32_t>> px;
    px.resize(1280 * 720);
    EXPECT_TRUE(big_blocks::owns(px.data()));
    std::fill(px.begin(), px.end(), 0x11223344u);
    px.resize(1280 * 800);
    EXPECT_TRUE(std::all_of(px.begin(), px.begin() + 1280 * 720,
                            [](uint32_t v) { return v == 0x11223344u; }));
}

}  // namespace
