// Typed TOML files: every kind of value comes back as it went in, order is
// kept, bad files load as defaults and leave the file alone, saves are atomic.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <ostream>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/config_file.h"
#include "engine/log.h"
#include "engine/user_dir.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class ConfigDir : public ::testing::Test {
protected:
    // Declared before dir because members are initialised in order and dir reads its path. gtest
    // builds a new fixture object for each test, so tests never see each other's files.
    TempDir tmp{"grabbleton_cfg"};
    std::string dir = tmp.path();
};

struct RoundTrip {
    const char* name;
    ConfigValue value;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as
// RoundTrip. Failures then show the case name.
void PrintTo(const RoundTrip& r, std::ostream* os) { *os << r.name; }

// Takes WithParamInterface rather than TestWithParam, since ConfigDir already derives from
// ::testing::Test and a second copy of that base would not work.
class ConfigRoundTrip : public ConfigDir, public ::testing::WithParamInterface<RoundTrip> {};

// Each case goes through the disk: set in one ConfigFile, saved, loaded into a fresh one,
// compared. The second object matters, as reading from out would only show what was set in memory.
TEST_P(ConfigRoundTrip, ValueComesBackWithItsType) {
    const ConfigValue& v = GetParam().value;
    ConfigFile out;
    out.set_value("sec", "key", v);
    const std::string path = dir + "/a.cfg";
    ASSERT_EQ(out.save(path), 0);
    ConfigFile in;
    ASSERT_TRUE(in.load(path)) << in.to_string();
    const ConfigValue& back = in.get_value("sec", "key");
    // Kind is checked apart from equality so that a lost type shows up by itself: whole_real holds
    // 3.0 and must not come back as the integer 3.
    EXPECT_EQ(back.kind(), v.kind()) << out.to_string();
    EXPECT_TRUE(back == v) << out.to_string();
}

// Mixes kinds inside one map and puts a map inside a map. The key with a space cannot be a bare
// TOML key, so it must be written in quotes.
ConfigMap nested_map() {
    ConfigMap inner{{"x", 0.25}, {"y", 0.75}, {"first", true}};
    return ConfigMap{
        {"count", 3}, {"machine", "classic"}, {"pos", ConfigValue(inner)}, {"odd key", "quoted"}};
}

// The values sit where a careless writer loses something. The largest int64_t,
// 9223372036854775807, has no exact double, so integers must not pass through one; 1e-300 turns
// into zero when printed with fixed decimals; \x01 is not allowed raw in a TOML string and has to
// be escaped. The last argument names the tests, so each name must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConfigRoundTrip,
    ::testing::Values(
        RoundTrip{"int", ConfigValue(42)}, RoundTrip{"negative_int", ConfigValue(int64_t(-7))},
        RoundTrip{"big_int", ConfigValue(std::numeric_limits<int64_t>::max())},
        RoundTrip{"real", ConfigValue(0.1)}, RoundTrip{"whole_real", ConfigValue(3.0)},
        RoundTrip{"tiny_real", ConfigValue(1e-300)},
        RoundTrip{"infinite_real", ConfigValue(std::numeric_limits<double>::infinity())},
        RoundTrip{"true", ConfigValue(true)}, RoundTrip{"false", ConfigValue(false)},
        RoundTrip{"string", ConfigValue("hello")}, RoundTrip{"empty_string", ConfigValue("")},
        RoundTrip{"escapes", ConfigValue("quote \" back \\ tab \t new\nline \x01")},
        RoundTrip{"unicode", ConfigValue("T\xC3\xA4vvin \xF0\x9F\xA7\xB8")},
        RoundTrip{"list", ConfigValue(ConfigList{1, 2.5, "three", false})},
        RoundTrip{"empty_list", ConfigValue(ConfigList{})},
        RoundTrip{"nested_list", ConfigValue(ConfigList{ConfigList{1, 2}, ConfigList{}})},
        RoundTrip{"map", ConfigValue(nested_map())},
        RoundTrip{"empty_map", ConfigValue(ConfigMap{})},
        RoundTrip{"list_of_maps", ConfigValue(ConfigList{nested_map(), nested_map()})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigDir, InvalidUtf8IsReplacedSoTheFileStillLoads) {
    ConfigFile out;
    out.set_value("s", "k", "bad \xFF\xFE bytes");
    ASSERT_EQ(out.save(dir + "/u.cfg"), 0);
    ConfigFile in;
    ASSERT_TRUE(in.load(dir + "/u.cfg"));
    // FF and FE can never appear in UTF-8. Each bad byte becomes its own U+FFFD (EF BF BD), so two
    // bad bytes give two marks, and the text around them stays.
    EXPECT_EQ(in.get_value("s", "k").as_string(), "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
}

// The names are deliberately out of alphabetical order, in sections, keys and the inner map alike,
// so a sorted container anywhere on the way to the file and back would fail here.
TEST_F(ConfigDir, SectionsAndKeysKeepTheirOrder) {
    ConfigFile out;
    out.set_value("zeta", "b", 1);
    out.set_value("zeta", "a", 2);
    out.set_value("alpha", "z", 3);
    out.set_value("alpha", "m", ConfigMap{{"q", 1}, {"c", 2}, {"k", 3}});
    out.set_value("zeta", "b", 9);  // replacing keeps the place
    ASSERT_EQ(out.save(dir + "/o.cfg"), 0);
    ConfigFile in;
    ASSERT_TRUE(in.load(dir + "/o.cfg"));
    EXPECT_EQ(in.sections(), (std::vector<std::string>{"zeta", "alpha"}));
    EXPECT_EQ(in.keys("zeta"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(in.get_value("zeta", "b").as_int(), 9);
    std::vector<std::string> inner;
    for (const auto& kv : in.get_value("alpha", "m").as_map()) inner.push_back(kv.first);
    EXPECT_EQ(inner, (std::vector<std::string>{"q", "c", "k"}));
}

TEST_F(ConfigDir, ReadsHandWrittenToml) {
    ConfigFile in;
    // Characters beyond ASCII inside strings and comments (written raw by hand).
    EXPECT_TRUE(
        in.parse("# \xE2\x82\xAC\nk = '5 \xE2\x82\xAC' # \xF0\x9F\xA7\xB8\n"
                 "m = \"\"\"\xF0\x9F\xA7\xB8\"\"\"\n"));
    // Keys that stand before any header are found under the section with the empty name.
    EXPECT_EQ(in.get_value("", "k").as_string(), "5 \xE2\x82\xAC");
    EXPECT_EQ(in.get_value("", "m").as_string(), "\xF0\x9F\xA7\xB8");
    // Latin letters too (the TOML library must never see them raw), in basic,
    // literal and multi-line strings and quoted keys; literal strings keep
    // their backslashes and quotes.
    ASSERT_TRUE(
        in.parse("# carnet \xC3\xA9t\xC3\xA9\n[s]\nb = \"h\xC3\xA9llo\"\n"
                 "l = 'w\xC3\xB6rld \\ \"q\"'\n\"cl\xC3\xA9\" = 1\n"
                 "ml = \'\'\'\nT\xC3\xA4vvin \\n\'\'\'\nx = \"\"\"\\\n   \xC3\xA9\"\"\"\n"));
    EXPECT_EQ(in.get_value("s", "b").as_string(), "h\xC3\xA9llo");
    // In a single-quoted TOML string the backslash is an ordinary character, so the one backslash
    // and both double quotes must survive.
    EXPECT_EQ(in.get_value("s", "l").as_string(), "w\xC3\xB6rld \\ \"q\"");
    EXPECT_EQ(in.get_value("s", "cl\xC3\xA9").as_int(), 1);
    // TOML drops a newline directly after the opening quotes, so the value starts at T. The \\n in
    // the C++ source is a backslash and an n in the file, and a literal string keeps them as two
    // characters.
    EXPECT_EQ(in.get_value("s", "ml").as_string(), "T\xC3\xA4vvin \\n");
    // A backslash at the end of a line in a multi-line basic string swallows the newline and the
    // spaces that follow, which leaves just the one letter.
    EXPECT_EQ(in.get_value("s", "x").as_string(), "\xC3\xA9");
    EXPECT_EQ(in.keys("s"), (std::vector<std::string>{"b", "l", "cl\xC3\xA9", "ml", "x"}));
    ASSERT_TRUE(
        in.parse("top = 1\n[game]\nturn_timer = 20\nname = 'lit'\n[game.sub]\nx = 1\n"
                 "[audio]\nmusic = true\nvol = -6.5\n"));
    EXPECT_EQ(in.get_value("", "top").as_int(), 1);
    EXPECT_EQ(in.get_value("game", "turn_timer").as_int(), 20);
    EXPECT_EQ(in.get_value("game", "name").as_string(), "lit");
    // A header such as [game.sub] does not make a section called "game.sub"; it becomes a map
    // stored in section game under the key sub.
    EXPECT_EQ(in.get_value("game", "sub").get("x").as_int(), 1);
    EXPECT_TRUE(in.get_value("audio", "music").as_bool());
    EXPECT_DOUBLE_EQ(in.get_value("audio", "vol").as_real(), -6.5);
}

TEST(ConfigTextTest, UnnamedKeyNamedLikeASectionComesBackFromItsText) {
    // Found by fuzzing: "s = 3" before the headers and a section "s" wrote
    // text that TOML reads as "s" defined twice.
    ConfigFile a;
    ASSERT_TRUE(a.parse("[\"\"]\ns = 3\nt = 1\n[s.inner]\n"));
    // Makes a second clash: the unnamed section already holds a key t, and now there is a section
    // t as well, this time made by set_value and not by parsing.
    a.set_value("t", "k", true);
    ConfigFile b;
    ASSERT_TRUE(b.parse(a.to_string())) << a.to_string();
    EXPECT_EQ(b.sections(), a.sections());
    EXPECT_EQ(b.get_value("", "s").as_int(), 3);
    EXPECT_TRUE(b.get_value("s", "inner").as_map().empty());
    EXPECT_TRUE(b.get_value("t", "k").as_bool());
    // Writing what was read back must give the same text, so repeated loads and saves do not keep
    // changing the file.
    EXPECT_EQ(b.to_string(), a.to_string());

    // A key both before the headers and under [""] is one key, the first.
    ASSERT_TRUE(b.parse("k = 1\n[\"\"]\nk = 2\nm = 3\n"));
    // The earlier parse had left s and t in b's unnamed section. Their absence here shows that
    // parse replaces the old content instead of adding to it. The repeated k keeps the place and
    // value of its first appearance, while m is still taken from the later table.
    EXPECT_EQ(b.keys(""), (std::vector<std::string>{"k", "m"}));
    EXPECT_EQ(b.get_value("", "k").as_int(), 1);
    ConfigFile c;
    EXPECT_TRUE(c.parse(b.to_string())) << b.to_string();
}

// Getters never fail on a wrong kind: they hand back the given default, or an empty or nil value.
// Numbers are the exception and convert between each other, a real losing its fraction (2.75 gives
// 2). Equality is stricter than the getters, so integer 1 and real 1.0 differ.
TEST(ConfigValueTest, ConversionsFallBackForTheWrongKind) {
    ConfigValue s("text"), i(7), r(2.75), nil;
    EXPECT_EQ(s.as_int(5), 5);
    EXPECT_EQ(r.as_int(), 2);
    EXPECT_DOUBLE_EQ(i.as_real(), 7.0);
    EXPECT_EQ(i.as_string("d"), "d");
    EXPECT_FALSE(nil.as_bool(false));
    EXPECT_TRUE(s.as_list().empty());
    EXPECT_TRUE(i.get("anything").is_nil());
    EXPECT_FALSE(ConfigValue(ConfigMap{{"a", 1}}).has("b"));
    EXPECT_FALSE(ConfigValue(1) == ConfigValue(1.0));
    ConfigFile f;
    EXPECT_TRUE(f.get_value("none", "none").is_nil());
    EXPECT_EQ(f.get_value("none", "none", ConfigValue(12)).as_int(), 12);
}

class BadFile : public ConfigDir, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadFile, LoadsAsDefaultsAndLeavesTheFileAlone) {
    const std::string path = dir + "/bad.cfg";
    const std::string text = GetParam();
    // Opened in binary mode so that the bytes on disk are exactly those of text, which the
    // comparison at the end relies on.
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    std::vector<std::string> warnings;
    // The first argument tells a warning from an ordinary line; only warnings are collected, so
    // other log lines cannot upset the count below.
    set_log_sink([&](bool w, const std::string& s) {
        if (w) warnings.push_back(s);
    });
    ConfigFile cfg;
    // Puts a value in first, so the test can tell a load that clears everything from one that
    // merely fails and leaves old settings behind.
    cfg.set_value("old", "k", 1);
    EXPECT_FALSE(cfg.load(path));
    // The sink refers to the local vector, so it has to go before the test ends. It is reset ahead
    // of the ASSERT lines because those return at once on failure.
    set_log_sink({});
    EXPECT_TRUE(cfg.sections().empty());
    EXPECT_TRUE(cfg.get_value("old", "k").is_nil());
    // Exactly one warning is expected for each bad file, and it must name the path so that a
    // player or maintainer can find the file.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path), std::string::npos);
    std::string after;
    ASSERT_TRUE(read_file(path, after));
    EXPECT_EQ(after, text);
}

// One mistake rejects the whole file; nothing before it is kept, as with x = 1 ahead of a second
// x. Several cases put characters beyond ASCII where TOML does not allow them, as a bare key or a
// bare value. Others hold broken UTF-8: C3 opens a two-byte character, so a closing quote right
// after it is an error even inside a string.
INSTANTIATE_TEST_SUITE_P(Texts, BadFile,
                         ::testing::Values("[meta\nwins = 3", "key = = 1", "[a]\nx = 1\nx = 2\n",
                                           "\xFF\xFE\x00garbage", "k = \"unterminated",
                                           "[a]\n[a]\n", "k =\xEF\xBB\xB5 \"x\"\n",
                                           "k = \xC3\xA9\n", "\xC3\xA9 = 1\n",
                                           "k = \"broken \xC3\"\n", "# broken \xFF\nk = 1\n",
                                           // no escape starts beyond ASCII
                                           "k = \"a\\\xC3\xA9\"\n", "k = \"\"\"a\\\xC3\xA9\"\"\"\n",
                                           // the TOML library's own checks: must not abort
                                           "[!b]\n", "[meta]\n[[[[\n", "x = [}\n", "a = [[[}a]\n"));

// Something is there but cannot be read, which must be reported, unlike a file that does not
// exist.
TEST_F(ConfigDir, DirectoryInPlaceOfTheFileLoadsAsDefaultsWithAWarning) {
    const std::string path = dir + "/settings.cfg";
    ASSERT_TRUE(make_dirs(path));
    std::vector<std::string> warnings;
    set_log_sink([&](bool w, const std::string& s) {
        if (w) warnings.push_back(s);
    });
    ConfigFile cfg;
    EXPECT_FALSE(cfg.load(path));
    set_log_sink({});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path), std::string::npos);
    cfg.set_value("game", "turn_time", 15);
    EXPECT_NE(cfg.save(path), 0);  // cannot replace a directory; nothing lost
}

TEST_F(ConfigDir, MissingFileLoadsAsDefaultsQuietly) {
    std::vector<std::string> lines;
    // Collects every line whatever its flag, so even an ordinary message about a missing file
    // would fail the test.
    set_log_sink([&](bool, const std::string& s) { lines.push_back(s); });
    ConfigFile cfg;
    EXPECT_FALSE(cfg.load(dir + "/nothing.cfg"));
    set_log_sink({});
    EXPECT_TRUE(lines.empty());
}

TEST_F(ConfigDir, SaveReplacesAtomicallyAndLeavesNoTemporaryFile) {
    const std::string path = dir + "/deep/er/p.cfg";  // parents are made
    ConfigFile a;
    a.set_value("s", "v", 1);
    ASSERT_EQ(a.save(path), 0);
    // The first save creates the file and the second has to replace an existing one, which are
    // different situations for the writer.
    a.set_value("s", "v", 2);
    ASSERT_EQ(a.save(path), 0);
    ConfigFile in;
    ASSERT_TRUE(in.load(path));
    EXPECT_EQ(in.get_value("s", "v").as_int(), 2);
    // directory_iterator skips the dot entries, so a count of 1 means p.cfg alone; a temporary
    // file left in this folder by either save would make it 2.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir + "/deep/er")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(ConfigDir, FailedSaveKeepsTheOldFile) {
    const std::string path = dir + "/keep.cfg";
    ASSERT_EQ(write_file_atomic(path, "old = 1\n"), 0);
    // The parent of the target is a file: nothing can be written there.
    EXPECT_NE(write_file_atomic(path + "/inside.cfg", "x"), 0);
    // A read-only folder refuses the temporary file (root ignores modes).
    if (geteuid() != 0) {
        // Mode 0555 takes away the right to create entries in the folder. The check before the
        // mode is put back is an EXPECT, which does not return, so the folder is always made
        // writable again for the clean-up.
        chmod(dir.c_str(), 0555);
        EXPECT_NE(write_file_atomic(path, "new = 2\n"), 0);
        chmod(dir.c_str(), 0755);
    }
    std::string text;
    ASSERT_TRUE(read_file(path, text));
    EXPECT_EQ(text, "old = 1\n");
}

TEST_F(ConfigDir, UserDirFollowsOverrideAndXdg) {
    const char* saved = std::getenv("GRABBLETON_USER_DIR");
    // Copied because the pointer from getenv may no longer hold the old value once setenv has run.
    // After that, saved is only tested for null.
    std::string keep = saved ? saved : "";
    setenv("GRABBLETON_USER_DIR", (dir + "/u").c_str(), 1);
    // The override is used as the folder itself, with just a slash added; the XDG and HOME results
    // below get the program's own subfolder appended.
    EXPECT_EQ(user_dir(), dir + "/u/");
    EXPECT_EQ(user_path("collection.cfg"), dir + "/u/collection.cfg");
    EXPECT_FALSE(fs::exists(dir + "/u"));  // not made until something is written
    unsetenv("GRABBLETON_USER_DIR");
    // Takes effect only because the override was unset first; while that is set, it wins.
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    EXPECT_EQ(user_dir(), dir + "/xdg/grabbleton/");
    // The XDG rules say a relative path must be ignored, so the answer falls through to HOME and
    // its .local/share folder.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(user_dir(), "/home/someone/.local/share/grabbleton/");
    unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(make_dirs(dir + "/a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir + "/a/b/c"));
    // Takes the path of a file and makes the folders leading to it, here p and p/q.
    EXPECT_TRUE(make_parent_dirs(dir + "/p/q/file.txt"));
    EXPECT_TRUE(fs::is_directory(dir + "/p/q"));
    if (saved) setenv("GRABBLETON_USER_DIR", keep.c_str(), 1);
}

}  // namespace

// The quick reader takes the plain form the game writes and gives up on the
// rest; either way a text reads exactly as toml++ reads it. Cases of both
// kinds, and damaged ones that neither may accept.
struct SameReading {
    const char* name;
    const char* text;
};
void PrintTo(const SameReading& r, std::ostream* os) { *os << r.name; }
class QuickReader : public ::testing::TestWithParam<SameReading> {};

// parse may use the quick reader or fall back, while parse_toml goes straight to toml++. That
// makes the second result the reference for the first.
TEST_P(QuickReader, ReadsAsTomlppDoes) {
    const std::string text = GetParam().text;
    ConfigFile quick, toml;
    const bool a = quick.parse(text), b = toml.parse_toml(text);
    ASSERT_EQ(a, b);
    // For damaged text the matching refusal is the whole result; there is no content to compare.
    if (!a) return;
    EXPECT_EQ(quick.to_string(), toml.to_string());
    ASSERT_EQ(quick.sections(), toml.sections());
    for (const std::string& s : quick.sections()) {
        ASSERT_EQ(quick.keys(s), toml.keys(s));
        // Values are compared one by one as well as through the text. The numbers case holds a
        // nan, so this needs ConfigValue's == to treat two nan values as equal, which a plain
        // comparison of doubles does not.
        for (const std::string& k : quick.keys(s))
            EXPECT_TRUE(quick.get_value(s, k) == toml.get_value(s, k)) << s << "." << k;
    }
}

// Many cases sit on either side of a rule. A leading zero is fine in an exponent (1e05) but not in
// an integer (01); a trailing comma is fine in an array but not in an inline table. The lowest
// int64_t is accepted although its digits without the sign would overflow. After the byte order
// mark the literal is split in two because the letter a would otherwise be read as another hex
// digit of \xBF.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuickReader,
    ::testing::Values(
        SameReading{"progress_as_written",
                    "[meta]\nversion = 3\nwins = 5\nunlocked = true\nmachine_wins = { classic = 4, "
                    "dino = 1 }\nadv_unlocked = [\"heroes_super\"]\n\n[stuffies]\nbear = { count = "
                    "2, machine = \"classic\", x = 0.25, y = 0.75, first = 1767000000, order = 3 "
                    "}\n"},
        SameReading{"loose_keys_first", "a = 1\nb = \"x\"\n[s]\nc = false\n"},
        SameReading{"quoted_keys_and_escapes",
                    "[\"odd name\"]\n\"a b\" = \"tab\\there \\\"q\\\" \\\\ \\u00e9 \\U0001F600\"\n"
                    "\"\" = 1\n"},
        SameReading{"numbers",
                    "a = -0\nb = +5\nc = 1e5\nd = 1E-3\ne = -inf\nf = nan\ng = 0.5\nh = "
                    "9223372036854775807\ni = -9223372036854775808\nj = 3.0e+2\nk = 1e05\n"},
        SameReading{"arrays_over_lines",
                    "a = [\n  1, # one\n  2,\n]\nb = [[1, 2], [\"x\"], []]\nc = [ { k = 1 }, {} ]\n"},
        SameReading{"comments_blank_lines_crlf",
                    "# top\r\n\r\n[s] # header\r\n  a = 1 # trailing\r\n\tb = \"#not\"\r\n"},
        SameReading{"no_final_newline", "[s]\na = 1"},
        SameReading{"empty", ""},
        // Given up on by the quick reader; toml++ decides.
        SameReading{"dotted_keys", "a.b = 1\n[s.t]\nc = 2\n"},
        SameReading{"literal_and_multiline_strings", "a = 'x\\y'\nb = \"\"\"two\nlines\"\"\"\n"},
        SameReading{"dates_hex_underscores", "a = 1979-05-27\nb = 0x1F\nc = 1_000\nd = 07:32:00\n"},
        SameReading{"beyond_ascii", "a = \"\xC3\xA9t\xC3\xA9\"\n# caf\xC3\xA9\n"},
        SameReading{"escaped_backslash_beyond_ascii", "a = \"x\\\\\xC3\xA9\"\n"},
        SameReading{"byte_order_mark", "\xEF\xBB\xBF" "a = 1\n"},
        SameReading{"unnamed_table", "a = 1\n[\"\"]\nb = 2\na = 3\n"},
        SameReading{"table_before_headers", "meta = { wins = 4 }\n\"\" = { a = 1 }\n[s]\nb = 2\n"},
        SameReading{"array_of_tables", "[[t]]\na = 1\n[[t]]\na = 2\n"},
        // Damaged: neither accepts.
        SameReading{"key_twice", "[s]\na = 1\na = 2\n"},
        SameReading{"table_twice", "[s]\na = 1\n[s]\nb = 2\n"},
        SameReading{"table_over_key", "s = 1\n[s]\na = 2\n"},
        SameReading{"inline_key_twice", "a = { x = 1, x = 2 }\n"},
        SameReading{"leading_zero", "a = 01\n"},
        SameReading{"half_floats", "a = 1.\n"},
        SameReading{"int_overflow", "a = 99999999999999999999\n"},
        SameReading{"no_value", "a = \n"},
        SameReading{"two_on_a_line", "a = 1 b = 2\n"},
        SameReading{"trailing_comma_inline", "a = { x = 1, }\n"},
        SameReading{"bad_escape", "a = \"\\q\"\n"},
        SameReading{"surrogate_escape", "a = \"\\uD800\"\n"},
        SameReading{"lone_cr", "a = 1\rb = 2\n"},
        SameReading{"unclosed", "a = [1, 2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every key found again after many set and reset, in the order first set,
// with its last value.
TEST(ConfigIndexTest, ManyKeysKeepOrderAndTakeTheirLastValue) {
    ConfigFile f;
    const int n = 5000;
    for (int i = 0; i < n; ++i) f.set_value("s", "k" + std::to_string(i), ConfigValue(i));
    // Runs backwards from the last key in steps of three, so the resets come in a different order
    // from the first sets and would show up in keys() if replacing moved a key.
    for (int i = n - 1; i >= 0; i -= 3) f.set_value("s", "k" + std::to_string(i), ConfigValue(-i));
    const std::vector<std::string> keys = f.keys("s");
    ASSERT_EQ(keys.size(), size_t(n));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(keys[size_t(i)], "k" + std::to_string(i));
        // The same steps as the loop above, worked out per key: k4 has (4999 - 4) % 3 == 0 and
        // must read -4, while k5 leaves a remainder of 2 and keeps 5.
        const bool reset = (n - 1 - i) % 3 == 0;
        EXPECT_EQ(f.get_value("s", keys[size_t(i)]).as_int(), reset ? -i : i);
    }
    // Keys run from k0 to k4999, so this is one past the end. The next check uses a key that
    // exists, but in another section.
    EXPECT_FALSE(f.has_key("s", "k5000"));
    EXPECT_FALSE(f.has_key("t", "k1"));
    ConfigFile back;
    ASSERT_TRUE(back.parse(f.to_string()));
    EXPECT_EQ(back.keys("s"), keys);
}
