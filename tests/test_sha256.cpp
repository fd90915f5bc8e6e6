// SHA-256 against the FIPS 180-4 examples, and messages whose padding falls
// on either side of a block edge.
#include <gtest/gtest.h>

#include <string>

#include "engine/sha256.h"

namespace {

// Runs sha256_hex over pairs of message and digest and compares the hex text. Each Vector feeds
// the one parameterised test, and its name becomes part of the test's name, so it has to be unique
// within its group and hold only letters, digits and underscores. A last test covers bytes that
// are not plain text.
struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

class Sha256Vector : public ::testing::TestWithParam<Vector> {};

// Padding adds one marker byte and an eight-byte length, so 55 bytes fill one 64-byte block
// exactly (55 + 9 = 64) and 119 fill two, while 56 and 120 spill into one more.
TEST_P(Sha256Vector, MatchesTheKnownDigest) {
    EXPECT_EQ(sha256_hex(GetParam().message), GetParam().digest);
}

// The 56-byte two_blocks message has no room for its length in the first block; the million bytes
// are exactly 15625 blocks, so their padding forms a block of its own.
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256Vector,
    ::testing::Values(
        Vector{"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Vector{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Vector{"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Vector{"bits896",
               "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklm"
               "nopqrlmnopqrsmnopqrstnopqrstu",
               "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        Vector{"million_a", std::string(1000000, 'a'),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const auto& info) { return std::string(info.param.name); });

// 55 bytes still fit the length in the last block; 56 need another one.
INSTANTIATE_TEST_SUITE_P(
    BlockEdges, Sha256Vector,
    ::testing::Values(Vector{"a55", std::string(55, 'a'),
                             "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
                      Vector{"a56", std::string(56, 'a'),
                             "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
                      Vector{"a63", std::string(63, 'a'),
                             "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
                      Vector{"a64", std::string(64, 'a'),
                             "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
                      Vector{"a119", std::string(119, 'a'),
                             "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
                      Vector{"a120", std::string(120, 'a'),
                             "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sha256, HashesBytesNotACString) {
    // UTF-8 letters and an embedded zero are hashed as the bytes they are.
    EXPECT_EQ(sha256_hex("T\xC3\xA4vvin"),
              "7bce7b6734b43ae0c5b7f09b53200dc5c53b4c4ee6bf68c48183fd3744703c45");
    // The length of 3 is spelled out because the constructor from a plain literal would stop at
    // the zero and hash just "a".
    EXPECT_EQ(sha256_hex(std::string("a\0b", 3)),
              "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138");
}

}  // namespace
