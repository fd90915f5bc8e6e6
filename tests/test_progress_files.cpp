// Hand-made progress and settings files that are valid but used to load as
// empty, or that are no file at all: what loads, what is kept aside, and what
// the next save writes. Nothing may hang, abort, or lose an earlier copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/config_file.h"
#include "engine/file_read.h"
#include "engine/log.h"
#include "scripts/collection.h"
#include "support/game_harness.h"
#include "support/file_text.h"
#include "support/scratch_user_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { REGULAR, LINK, FIFO, OTHER, NONE };
Kind kind_at(const std::string& p) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) return Kind::NONE;
    if (S_ISLNK(st.st_mode)) return Kind::LINK;
    if (S_ISFIFO(st.st_mode)) return Kind::FIFO;
    return S_ISREG(st.st_mode) ? Kind::REGULAR : Kind::OTHER;
}

const char* const FOUR_BEARS = "[meta]\nwins = 4\n\n[stuffies]\nbear = { count = 4 }\n";

// Puts the hand-made thing at `file` (the collection or settings path in
// `dir`); returns the path a save must update (a link's target).
using Maker = std::string (*)(const std::string& dir, const std::string& file);

struct HandMade {
    const char* name;
    Maker make;
    int64_t bears_loaded;           // what the load shows
    std::vector<Kind> kept_aside;   // .unreadable, .unreadable.1, ... after the save
    std::string first_aside_text;   // the first one's text, when it is a regular file
};

std::string inline_tables(const std::string&, const std::string& f) {
    write(f, "meta = { wins = 4 }\nstuffies = { bear = { count = 4 } }\n");
    return f;
}
std::string byte_order_mark(const std::string&, const std::string& f) {
    write(f, std::string("\xEF\xBB\xBF") + FOUR_BEARS);
    return f;
}
std::string second_damage(const std::string&, const std::string& f) {
    write(f + ".unreadable", "first damage");
    write(f, "[meta]\nwins = [}\n");
    return f;
}
std::string link_to_private_file(const std::string& dir, const std::string& f) {
    fs::create_directories(dir + "/real");
    const std::string target = dir + "/real/progress.toml";
    write(target, FOUR_BEARS);
    ::chmod(target.c_str(), 0600);
    fs::create_symlink("real/progress.toml", f);
    return target;
}
std::string fifo(const std::string&, const std::string& f) {
    ::mkfifo(f.c_str(), 0644);
    return f;
}
std::string link_to_dev_zero(const std::string&, const std::string& f) {
    fs::create_symlink("/dev/zero", f);
    return f;
}
std::string huge_file(const std::string&, const std::string& f) {
    // Sparse: 300 MB that take no disk and no time to make.
    write(f, FOUR_BEARS);
    fs::resize_file(f, uintmax_t(300) << 20);
    return f;
}

class HandMadeProgressFile : public ScratchUserDirTest,
                             public ::testing::WithParamInterface<HandMade> {
protected:
    void TearDown() override {
        set_log_sink(nullptr);
        ScratchUserDirTest::TearDown();
    }
};

TEST_P(HandMadeProgressFile, LoadsKeepsAsideAndSaves) {
    const HandMade& p = GetParam();
    const std::string target = p.make(dir, file);
    std::vector<std::string> warnings;
    set_log_sink([&](bool warn, const std::string& line) {
        if (warn) warnings.push_back(line);
    });

    Collection c(file);
    c.load_file();
    EXPECT_EQ(c.count("bear"), p.bears_loaded);
    EXPECT_EQ(c.wins, p.bears_loaded);
    EXPECT_TRUE(warnings.empty());

    ASSERT_EQ(c.add("bear"), p.bears_loaded + 1);
    // One warning for whatever was moved aside, none for a good file.
    EXPECT_EQ(warnings.size(), p.kept_aside.empty() ? 0u : 1u);
    for (size_t i = 0; i < p.kept_aside.size(); ++i) {
        const std::string aside = file + ".unreadable" + (i ? "." + std::to_string(i) : "");
        EXPECT_EQ(kind_at(aside), p.kept_aside[i]) << aside;
    }
    EXPECT_EQ(kind_at(file + ".unreadable." + std::to_string(p.kept_aside.size())), Kind::NONE);
    if (!p.first_aside_text.empty()) {
        EXPECT_EQ(slurp(file + ".unreadable"), p.first_aside_text);
    }
    // The newest damage sits last and is whole.
    if (std::string(p.name) == "huge_file") {
        EXPECT_EQ(fs::file_size(file + ".unreadable"), uintmax_t(300) << 20);
    }
    if (std::string(p.name) == "second_damage") {
        EXPECT_EQ(slurp(file + ".unreadable.1"), "[meta]\nwins = [}\n");
    }

    // The save went to the target, and a read-back sees it.
    EXPECT_EQ(kind_at(file), target == file ? Kind::REGULAR : Kind::LINK);
    Collection back(target);
    back.load_file();
    EXPECT_EQ(back.count("bear"), p.bears_loaded + 1);
    Collection again(file);
    again.load_file();
    EXPECT_EQ(again.count("bear"), p.bears_loaded + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HandMadeProgressFile,
    ::testing::Values(HandMade{"inline_tables", inline_tables, 4, {}, ""},
                      HandMade{"byte_order_mark", byte_order_mark, 4, {}, ""},
                      HandMade{"second_damage", second_damage, 0, {Kind::REGULAR, Kind::REGULAR},
                               "first damage"},
                      HandMade{"link_to_private_file", link_to_private_file, 4, {}, ""},
                      HandMade{"fifo", fifo, 0, {Kind::FIFO}, ""},
                      HandMade{"link_to_dev_zero", link_to_dev_zero, 0, {Kind::LINK}, ""},
                      HandMade{"huge_file", huge_file, 0, {Kind::REGULAR}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandMadeProgressFile, ALinkedFileKeepsItsModeAcrossSaves) {
    const std::string target = link_to_private_file(dir, file);
    Collection c(file);
    c.load_file();
    c.add("bear");
    c.add("dino");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(kind_at(file), Kind::LINK);
    // No temporary file is left beside either name.
    for (const auto& e : fs::directory_iterator(dir + "/real"))
        EXPECT_EQ(e.path().filename(), "progress.toml");
}

// The bounded reader itself: its cap, and a file exactly at it.
TEST(BoundedRead, ReadsUpToTheCapAndNoMore) {
    const std::string f = fs::temp_directory_path() / ("grabbleton_cap_" + std::to_string(getpid()));
    write(f, std::string(1000, 'x'));
    std::string out;
    EXPECT_EQ(read_file_bounded(f, out, 1000), FileRead::OK);
    EXPECT_EQ(out.size(), 1000u);
    EXPECT_EQ(read_file_bounded(f, out, 999), FileRead::UNREADABLE);
    EXPECT_TRUE(out.empty());
    ::unlink(f.c_str());
    EXPECT_EQ(read_file_bounded(f, out, 1000), FileRead::MISSING);
}

// settings.cfg goes through the same reader and the same save.
class HandMadeSettingsFile : public ::testing::TestWithParam<HandMade> {};

TEST_P(HandMadeSettingsFile, StartsOnDefaultsAndSavesBeside) {
    const HandMade& p = GetParam();
    GameHarness h({"--no-intro"});
    const std::string path = h.user_dir() + Settings::SETTINGS_FILE;
    std::error_code ec;
    fs::remove(path, ec);
    const std::string target = p.make(h.user_dir(), path);
    h->load_settings();
    EXPECT_EQ(h->round().turn_time(), Round::TURN_TIME);
    h->set_turn_time(15);
    for (size_t i = 0; i < p.kept_aside.size(); ++i) {
        const std::string aside = path + ".unreadable" + (i ? "." + std::to_string(i) : "");
        EXPECT_EQ(kind_at(aside), p.kept_aside[i]) << aside;
    }
    EXPECT_EQ(kind_at(path), target == path ? Kind::REGULAR : Kind::LINK);
    ConfigFile back;
    ASSERT_TRUE(back.load(target));
    EXPECT_EQ(back.get_value("game", "turn_time").as_int(), 15);
    if (target != path) {
        EXPECT_FALSE(back.get_value("audio", "music").as_bool(true));  // what it held stays
        struct stat st;
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

std::string private_settings_link(const std::string& dir, const std::string& f) {
    const std::string target = dir + "/settings.real";
    write(target, "[audio]\nmusic = false\n");
    ::chmod(target.c_str(), 0600);
    fs::create_symlink("settings.real", f);
    return target;
}

INSTANTIATE_TEST_SUITE_P(Files, HandMadeSettingsFile,
                         ::testing::Values(HandMade{"fifo", fifo, 0, {Kind::FIFO}, ""},
                                           HandMade{"link_to_dev_zero", link_to_dev_zero, 0,
                                                    {Kind::LINK}, ""},
                                           HandMade{"huge_file", huge_file, 0, {Kind::REGULAR}, ""},
                                           HandMade{"link_to_private_file", private_settings_link,
                                                    0, {}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
