// The browser bridge off the web: JSON string encoding, and the no-op calls.
#include <gtest/gtest.h>

#include <string>

#include "engine/web.h"

struct LiteralCase {
    std::string input;
    std::string expected;
};

void PrintTo(const LiteralCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.input); }

class JsonStringLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(JsonStringLiteral, Encodes) {
    EXPECT_EQ(json_string_literal(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringLiteral,
    ::testing::Values(LiteralCase{"", "\"\""}, LiteralCase{"plain text", "\"plain text\""},
                      LiteralCase{"say \"hi\"", "\"say \\\"hi\\\"\""},
                      LiteralCase{"back\\slash", "\"back\\\\slash\""},
                      LiteralCase{"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
                      LiteralCase{std::string("nul\0x", 5), "\"nul\\u0000x\""},
                      LiteralCase{"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
                      LiteralCase{"</script>", "\"\\u003c/script>\""},
                      // U+2028 and U+2029 (line and paragraph separators)
                      LiteralCase{"a\xe2\x80\xa8z\xe2\x80\xa9", "\"a\\u2028z\\u2029\""},
                      // Other multi-byte UTF-8 passes through untouched.
                      LiteralCase{"Tavvin \xe2\x98\x85 \xc3\xa9",
                                  "\"Tavvin \xe2\x98\x85 \xc3\xa9\""},
                      // A truncated sequence at the end is kept as bytes, not read past.
                      LiteralCase{"x\xe2\x80", "\"x\xe2\x80\""}));

TEST(WebBridgeOffWeb, EveryCallIsANoOp) {
    EXPECT_FALSE(is_web());
    EXPECT_EQ(web_eval("1 + 1"), "");
    EXPECT_FALSE(web_has_touchscreen());
    EXPECT_FALSE(web_has_virtual_keyboard());
    EXPECT_EQ(web_query_string(), "");
    EXPECT_EQ(web_prompt("Type the secret code:"), "");
}
