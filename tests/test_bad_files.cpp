// Start-up among bad files: a damaged settings or progress file, a directory
// in place of one, and no assets at all. The game must start on defaults,
// play a game and save on, and keep a damaged progress file aside.
//
// The resource root is read once per process, so every game here runs on an
// empty assets folder: that is the last case, and the others need no assets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "scripts/collection.h"
#include "support/game_harness.h"
#include "support/recording_canvas.h"

namespace {

namespace fs = std::filesystem;
using State = Game::State;

const std::string& empty_root() {
    static const TempDir root("grabbleton-no-assets");
    static const std::string dir = root.slashed();
    return dir;
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Plays one game to its end with a drop whenever the claw is ready.
void play_one_game(GameHarness& h) {
    ASSERT_TRUE(h->start_machine("classic", 5));
    ASSERT_TRUE(h.step_until(
        [&] {
            if (h.play().state == State::READY) h->start_drop();
            return h.play().state == State::GAME_OVER;
        },
        1.0 / 30, 20000));
    EXPECT_EQ(h->round().tokens(), 0);
    EXPECT_EQ(h.game_overs.size(), 1u);
}

struct BadFile {
    const char* name;  // settings.cfg or collection.cfg
    const char* text;  // nullptr: a directory in its place
};

class DamagedUserFile : public ::testing::TestWithParam<BadFile> {};

// The harness starts on a fresh folder, so the bad file goes in afterwards
// and is read the way start-up reads it.
TEST_P(DamagedUserFile, LoadsAsDefaultsPlaysAndSavesOn) {
    const BadFile bad = GetParam();
    GameHarness h({"--no-intro"}, empty_root());
    const std::string path = h.user_dir() + bad.name;
    if (bad.text) {
        std::ofstream(path, std::ios::binary) << bad.text;
    } else {
        fs::create_directories(path + "/inside");
    }
    h->load_settings();
    h->collection()->load_file();
    EXPECT_EQ(h->round().turn_time(), Round::TURN_TIME);
    EXPECT_TRUE(h->music_on());
    EXPECT_EQ(h->collection()->total(), 0);
    play_one_game(h);
    h->set_turn_time(15);  // a directory in the way: kept in memory only
    EXPECT_EQ(h->round().turn_time(), 15);
    h->collection()->add("bear");
    if (std::string(bad.name) == "collection.cfg") {
        // The damaged file is kept aside; the new one holds what was won.
        ASSERT_TRUE(fs::exists(path + ".unreadable"));
        if (bad.text) {
            EXPECT_EQ(slurp(path + ".unreadable"), bad.text);
        }
        Collection back(path);
        back.load_file();
        EXPECT_EQ(back.count("bear"), h->collection()->count("bear"));
        EXPECT_EQ(back.total(), h->collection()->total());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedUserFile,
                         ::testing::Values(BadFile{"settings.cfg", "[!b]\nturn_time = 15\n"},
                                           BadFile{"settings.cfg", "[game]\nturn_time = [}\n"},
                                           BadFile{"settings.cfg", "\x01\xff\xfe garbage \x80"},
                                           BadFile{"settings.cfg", nullptr},
                                           BadFile{"collection.cfg", "[meta]\nwins = 4\n[[[[\n"},
                                           BadFile{"collection.cfg",
                                                   "[stuffies]\nbear = { count = [} }\n"},
                                           BadFile{"collection.cfg", nullptr}),
                         [](const auto& info) {
                             std::string n = std::string(info.param.name).substr(0, 4) + "_" +
                                             std::to_string(info.index);
                             return n;
                         });

TEST(MissingAssets, TheGameWarnsAndStillPlaysAndDraws) {
    GameHarness h({"--no-intro"}, empty_root());
    bool font_warning = false;
    for (const std::string& line : h.log) {
        if (line.rfind("WARNING: ", 0) == 0 && line.find(empty_root()) != std::string::npos &&
            line.find("font") != std::string::npos)
            font_warning = true;
    }
    EXPECT_TRUE(font_warning);
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    RecordingCanvas menu;
    h.app().step(1.0 / 60, &menu);
    play_one_game(h);
    RecordingCanvas play;
    h.app().step(1.0 / 60, &play);
    EXPECT_FALSE(play.calls.empty());
    h->show_collection();
    RecordingCanvas room;
    h.app().step(1.0 / 60, &room);
    EXPECT_EQ(h->screen(), Game::Screen::COLLECTION);
}

}  // namespace
