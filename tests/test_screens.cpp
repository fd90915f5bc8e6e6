// The screen flow: the launch choice, the moves between screens, the music
// of each screen and the platform's two events.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/canvas_geom.h"
#include "engine/texture_cache.h"
#include "platform/offscreen_renderer.h"
#include "scripts/collection.h"
#include "scripts/collection_screen.h"
#include "scripts/machines.h"
#include "scripts/menu_screen.h"
#include "support/game_harness.h"
#include "support/pixel_difference.h"
#include "support/recording_canvas.h"

using Launch = Game::Launch;

namespace {

// One row of the launch table. The first four fields are a label and the three inputs of
// launch_choice, the last three are the answer it must give. The rows fill the fields by position,
// so a new field goes at the end or every row has to change with it.
struct LaunchCase {
    const char *what;
    std::vector<std::string> args;
    std::string web_query;
    bool needs_tap;
    Launch row;
    // The text after the winning flag's "=": "--shots=out" gives "out". Rows chosen without such a
    // flag, like the menu or the intro, expect an empty string.
    std::string value;
    bool fallback;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LaunchCase. Without it a failing case would be shown as raw bytes instead of its label.
void PrintTo(const LaunchCase &c, std::ostream *os) { *os << c.what; }

class LaunchChoiceTest : public ::testing::TestWithParam<LaunchCase> {};

// The row and the fallback flag are checked apart because they vary apart: one case expects
// TAP_SCREEN with the fallback set, others INTRO with it set or not. The casts to int let a
// mismatch print as plain numbers.
TEST_P(LaunchChoiceTest, PicksItsRow) {
    const LaunchCase &c = GetParam();
    Game::LaunchChoice got = Game::launch_choice(c.args, c.web_query, c.needs_tap);
    EXPECT_EQ(int(got.row), int(c.row));
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.force_intro_fallback, c.fallback);
}

// No name generator is passed, so the cases are named by their index. A row put in the middle
// shifts the number of each one after it, which matters to anyone filtering by number; adding at
// the end does not.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchChoiceTest,
    ::testing::Values(
        LaunchCase{"nothing: the intro", {}, "", false, Launch::INTRO, "", false},
        LaunchCase{"shots", {"--shots=out"}, "", false, Launch::SHOTS, "out", false},
        LaunchCase{
            "pause shot", {"--pause-shot=p.png"}, "", false, Launch::PAUSE_SHOT, "p.png", false},
        LaunchCase{
            "cutscene test", {"--cutscene-test=1"}, "", false, Launch::CUTSCENE_TEST, "1", false},
        LaunchCase{"v3", {"--v3-shots=a"}, "", false, Launch::TOUR_SHOTS, "a", false},
        LaunchCase{"v38", {"--v38-shots=a"}, "", false, Launch::SUPER_SHOTS, "a", false},
        LaunchCase{"v37", {"--v37-shots=a", "--code=x"}, "", false, Launch::UNLOCK_SHOTS, "a", false},
        LaunchCase{"v33", {"--v33-shots=a"}, "", false, Launch::CODE_SHOTS, "a", false},
        LaunchCase{"v32", {"--v32-shots=a"}, "", false, Launch::LOCKED_SHOTS, "a", false},
        LaunchCase{"no intro", {"--no-intro"}, "", false, Launch::MENU, "", false},
        LaunchCase{"tap screen", {"--tap-screen"}, "", false, Launch::TAP_SCREEN, "", false},
        LaunchCase{"order: shots before every other row",
                   {"--no-intro", "--v32-shots=b", "--pause-shot=p", "--shots=s"},
                   "",
                   false,
                   Launch::SHOTS,
                   "s",
                   false},
        LaunchCase{"order: v38 before v37 before v33",
                   {"--v33-shots=c", "--v37-shots=b", "--v38-shots=a"},
                   "",
                   false,
                   Launch::SUPER_SHOTS,
                   "a",
                   false},
        LaunchCase{"order: a demo row before the menu",
                   {"--no-intro", "--v33-shots=d"},
                   "",
                   false,
                   Launch::CODE_SHOTS,
                   "d",
                   false},
        LaunchCase{"empty --shots= counts as absent",
                   {"--shots=", "--no-intro"},
                   "",
                   false,
                   Launch::MENU,
                   "",
                   false},
        LaunchCase{"--shots= twice: the second counts",
                   {"--shots=a", "--shots=b"},
                   "",
                   false,
                   Launch::SHOTS,
                   "b",
                   false},
        LaunchCase{"--shots= twice, the second empty: absent",
                   {"--shots=a", "--shots="},
                   "",
                   false,
                   Launch::INTRO,
                   "",
                   false},
        LaunchCase{"--v3-shots= twice: the first counts",
                   {"--v3-shots=a", "--v3-shots=b"},
                   "",
                   false,
                   Launch::TOUR_SHOTS,
                   "a",
                   false},
        LaunchCase{"--no-intro with --tap-screen: the menu",
                   {"--tap-screen", "--no-intro"},
                   "",
                   false,
                   Launch::MENU,
                   "",
                   false},
        LaunchCase{"--tap-screen with --intro-fallback: tap screen, still "
                   "frames after",
                   {"--tap-screen", "--intro-fallback"},
                   "",
                   false,
                   Launch::TAP_SCREEN,
                   "",
                   true},
        LaunchCase{"web, audio locked, --no-intro: the menu",
                   {"--no-intro"},
                   "",
                   true,
                   Launch::MENU,
                   "",
                   false},
        LaunchCase{
            "web, audio locked: the tap screen first", {}, "", true, Launch::TAP_SCREEN, "", false},
        LaunchCase{
            "query with fallback as a value", {}, "?mode=fallback", false, Launch::INTRO, "", true},
        LaunchCase{"query with fallback inside a key",
                   {},
                   "?nofallbackplease=1",
                   false,
                   Launch::INTRO,
                   "",
                   true},
        LaunchCase{"FALLBACK in capitals does not count",
                   {},
                   "?FALLBACK",
                   false,
                   Launch::INTRO,
                   "",
                   false},
        LaunchCase{"--intro-fallback must be exact",
                   {"--intro-fallback=1"},
                   "",
                   false,
                   Launch::INTRO,
                   "",
                   false},
        LaunchCase{
            "--no-intro must be exact", {"--no-intro=yes"}, "", false, Launch::INTRO, "", false}));

// A missing prefix and an empty list both give "", so the result alone does not tell an absent
// flag from one with nothing after the "=". In the list here "--x" is passed over, "--code=1234"
// matches and "--code=9" is not reached.
TEST(ArgValue, FirstArgumentWithThePrefix) {
    std::vector<std::string> args{"--x", "--code=1234", "--code=9"};
    EXPECT_EQ(Game::arg_value(args, "--code="), "1234");
    EXPECT_EQ(Game::arg_value(args, "--none="), "");
    EXPECT_EQ(Game::arg_value({}, "--code="), "");
}

TEST(ScreenFlow, NoIntroStartsOnTheMenuWithMenuMusicAndNoPlayControls) {
    GameHarness h;  // --no-intro
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    ASSERT_NE(h->touch().drop_button(), nullptr);
    EXPECT_FALSE(h->touch().drop_button()->visible());
    for (auto &p : h->touch().pad()) EXPECT_FALSE(p.btn->visible());
    // The pause button is looked at after a frame has run, as in the test of a fresh start below,
    // while the drop button and the pad are already right before the first step.
    h.step();
    EXPECT_FALSE(h->touch().pause_button()->visible()) << "no pausing off the play screen";
}

// The track depends on nothing but the screen passed in, so no harness is needed here.
TEST(ScreenFlow, MusicTrackPerScreen) {
    EXPECT_EQ(Game::music_track_for(Game::Screen::INTRO), "menu");
    EXPECT_EQ(Game::music_track_for(Game::Screen::MENU), "menu");
    EXPECT_EQ(Game::music_track_for(Game::Screen::COLLECTION), "menu");
    EXPECT_EQ(Game::music_track_for(Game::Screen::PLAY), "game");
}

TEST(ScreenFlow, LockedMachineIsRefusedWithItsLineAndSound) {
    GameHarness h;
    // The news is planted by hand so that a start which cleared it before looking at the lock
    // would be caught: a refusal has to leave the round as it was.
    h.play().unlock_news = true;
    h.play().adv_news_menu = {"heroes_super"};
    const Machine *before = h.play().machine;
    // Drops what the launch itself logged and played, so the exact comparisons below see the
    // refusal alone.
    h.log.clear();
    h.sounds.clear();
    EXPECT_FALSE(h->start_machine("heroes"));
    EXPECT_EQ(h.log, std::vector<std::string>{"MACHINE locked: heroes"});
    EXPECT_EQ(h.sounds, std::vector<std::string>{"miss"});
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_EQ(&h->round().machine(), before);
    EXPECT_TRUE(h->round().unlock_news());
    EXPECT_EQ(h->round().adv_news_menu().size(), 1u);
}

// The answer is false, as for a locked machine, but with no log line and no "miss". The two
// refusals have to stay distinguishable.
TEST(ScreenFlow, UnknownMachineIsRefusedSilently) {
    GameHarness h;
    h.log.clear();
    h.sounds.clear();
    EXPECT_FALSE(h->start_machine("no_such_machine"));
    EXPECT_TRUE(h.log.empty());
    EXPECT_TRUE(h.sounds.empty());
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
}

TEST(ScreenFlow, StartingAMachineClearsTheNewsAndBeginsAFreshGame) {
    GameHarness h;
    // News, banner time and tokens are all disturbed first, so that the values checked after the
    // start come from the start and are not left over from the launch.
    h.play().unlock_news = true;
    h.play().adv_news_menu = {"heroes_super"};
    view_of(h.game()).banner_t() = 1.0;
    h.play().tokens = 3;
    h.log.clear();
    EXPECT_TRUE(h->start_machine("dino", 7));
    EXPECT_EQ(h.log, std::vector<std::string>{"MACHINE start: dino"});
    EXPECT_EQ(h->round().machine().id, "dino");
    EXPECT_FALSE(h->round().unlock_news());
    EXPECT_TRUE(h->round().adv_news_menu().empty());
    EXPECT_EQ(h->view().banner_t(), 99);
    EXPECT_EQ(h->screen(), Game::Screen::PLAY);
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS);
    EXPECT_TRUE(h->touch().drop_button()->visible());
    // The drop button shows as soon as the start returns; the pause button is checked after the
    // next frame.
    h.step();
    EXPECT_TRUE(h->touch().pause_button()->visible());
}

// In a real window a start waits on the menu for the machine's pictures. The
// loader threads are kept busy with other backgrounds first, so the pictures
// asked for by the start cannot be in when it is asked.
void busy_loaders() {
    std::vector<std::string> others;
    // Ocean is left out because the tests start that machine next. Asking for its background here
    // would put it in the queue with the others, and it could be decoded before the start asks for
    // it.
    for (const Machine &m : machines::all())
        if (m.id != "ocean") others.push_back(m.bg);
    TextureCache::shared().prefetch(others);
}

TEST(ScreenFlow, InALiveWindowAStartWaitsOnTheMenuUntilTheMachinesPicturesAreDecoded) {
    GameHarness h;
    // With live frames off, as in the tests above, a start goes to the play screen before
    // start_machine returns. The waiting tested here exists only with this switched on.
    h.app().set_frames_live(true);
    h->collection()->unlock_all(false);
    busy_loaders();
    h.log.clear();
    // True means that the start was accepted, not that it has begun: the screen, the round and the
    // log still stand as before. The "MACHINE start" line is written when the game really begins.
    ASSERT_TRUE(h->start_machine("ocean", 7));
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_NE(h->round().machine().id, "ocean");
    EXPECT_TRUE(h.log.empty());
    ASSERT_TRUE(h.step_until([&] { return h->screen() == Game::Screen::PLAY; }, 1.0 / 60, 600));
    EXPECT_EQ(h->round().machine().id, "ocean");
    // Comparing the whole log also shows that the waiting start began once and was not repeated on
    // a later frame.
    EXPECT_EQ(h.log, std::vector<std::string>{"MACHINE start: ocean"});
    EXPECT_TRUE(TextureCache::shared().ready(PlayView::pictures_of(h->round().machine())))
        << "the first play frame finds every picture decoded";
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS);
}

// The start's first frame is drawn ahead (for its glyphs) on a round of its
// own: the game still on the screen plays on as it was.
TEST(ScreenFlow, AStartFromThePlayScreenLeavesTheGameOnItUntilItBegins) {
    GameHarness h;
    h.app().set_frames_live(true);
    h->collection()->unlock_all(false);
    h.new_game(3);
    const std::string id = h->round().machine().id;
    // The loop below runs while the machine's id is unchanged, so beginning on ocean would leave
    // it nothing to detect.
    ASSERT_NE(id, "ocean");
    // Collects the uids in order. Comparing them shows that no toy was added, removed or
    // reordered, while still allowing the pile to move as the game goes on.
    auto uids = [&] {
        std::vector<int> out;
        for (const auto &s : h->round().stuffies()) out.push_back(s.uid);
        return out;
    };
    const std::vector<int> pile = uids();
    ASSERT_TRUE(h->start_machine("ocean", 7));
    // With the decoding finished here, the frames counted below are those the start needs for
    // itself and do not depend on how fast the disk is.
    TextureCache::shared().wait_idle();
    int waited = 0;
    // The checks come before each step, so they run only while the old game is up; the step that
    // swaps the rounds ends the loop unchecked. The limit of 600 turns a start that never comes
    // into a failure below instead of a hang.
    while (h->round().machine().id == id && waited < 600) {
        EXPECT_EQ(uids(), pile);
        EXPECT_EQ(h->round().tokens(), Round::START_TOKENS);
        h.step();
        ++waited;
    }
    // The count includes the step that swaps the rounds. A start that began in the very first step
    // would give 1, so 2 means that at least one more frame belonged to the old game.
    EXPECT_GE(waited, 2) << "a frame for its text, then it begins";
    EXPECT_EQ(h->round().machine().id, "ocean");
    EXPECT_EQ(h->screen(), Game::Screen::PLAY);
}

TEST(ScreenFlow, AStartStillWaitingForItsPicturesIsDroppedWhenThePlayerGoesElsewhere) {
    GameHarness h;
    h.app().set_frames_live(true);
    h->collection()->unlock_all(false);
    busy_loaders();
    ASSERT_TRUE(h->start_machine("ocean", 7));
    ASSERT_EQ(h->screen(), Game::Screen::MENU);
    h->show_collection();
    // Now the abandoned start has every picture it was waiting for. If it were still pending, it
    // would begin during the next 40 frames and take the player out of the room.
    TextureCache::shared().wait_idle();
    h.step(1.0 / 60, 40);
    EXPECT_EQ(h->screen(), Game::Screen::COLLECTION);
    EXPECT_NE(h->round().machine().id, "ocean");
}

TEST(ScreenFlow, InALiveWindowTheRoomOpensAtOnceAndShowsOnceItsPicturesAreDecoded) {
    GameHarness h;
    h.app().set_frames_live(true);
    for (const StuffieType &t : machines::get_machine("ocean").types) h->collection()->add(t.id, false);
    h->collection()->add("bear", false);
    busy_loaders();
    h->show_collection();
    // With live frames on, show_collection only files the request; the menu stays up until the
    // room's pictures are in.
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    // What is asked of the room meanwhile holds once it shows.
    h->coll_screen()->set_shelf("ocean");
    ASSERT_TRUE(h.step_until([&] { return h->screen() == Game::Screen::COLLECTION; }, 1.0 / 60, 600));
    EXPECT_EQ(h->coll_screen()->shelf_machine, "ocean");
    EXPECT_TRUE(TextureCache::shared().ready(h->coll_screen()->pictures()));
}

// Pictures of shapes kept as a window keeps them: made when asked for in
// two frames running, or at once in a new screen's first frame.
struct WindowPictures : ShapePictures {
    // Filled by make and not emptied while the struct lives, so a key is made a second time only
    // if it is asked for without find being heeded.
    std::map<uint64_t, TexturePtr> kept;
    std::map<uint64_t, int> asked;  // the frame each was last asked for in
    // WindowFrames moves frame on after each drawn frame. keep_frame starts at -1, which no frame
    // has, so nothing is kept at once until keep_this_frame is called. made counts the calls of
    // make and is what the tests compare.
    int frame = 0, keep_frame = -1, made = 0;
    TexturePtr find(uint64_t key) override {
        auto it = kept.find(key);
        return it == kept.end() ? nullptr : it->second;
    }
    // Says whether a shape is worth a picture. Asked for first in frame 10 it gives false; again
    // in 11 or 12 it gives true, as 10 + 2 reaches both. If the next time is 13 it gives false and
    // the count starts over from 13. A second request within one frame also counts.
    bool seen_before(uint64_t key) override {
        if (frame == keep_frame) return true;
        auto [it, fresh] = asked.try_emplace(key, frame);
        const bool recent = !fresh && it->second + 2 >= frame;
        it->second = frame;
        return recent;
    }
    // Holds for the current frame only and needs no reset: once frame has moved on, the comparison
    // in seen_before fails by itself.
    void keep_this_frame() override { keep_frame = frame; }
    TexturePtr washed(const TexturePtr &, int, int, std::array<uint8_t, 4>,
                      std::array<uint8_t, 3>) override {
        return nullptr;
    }
    // The texture has the size asked for, but the canvas's shapes are not drawn into it, since the
    // tests here count pictures and do not look at them. A key made again replaces its old picture
    // and still raises made, so repeated work shows up in the counts.
    TexturePtr make(uint64_t key, int w, int h, const GeometryCanvas &, bool) override {
        ++made;
        return kept[key] = std::make_shared<Texture>(Image(w, h));
    }
};

// A live window's frames: the step, then the drawing into a canvas that
// keeps pictures of shapes.
struct WindowFrames {
    GameHarness &h;
    // Declared before canvas, which keeps a pointer to it, so that it is destroyed after the
    // canvas. A copy of this struct would have a canvas still pointing at the first one's
    // pictures.
    WindowPictures pics;
    GeometryCanvas canvas;
    // Also switches the harness to live frames, so the tests that make a WindowFrames don't do it
    // themselves. The harness is held by reference and has to outlive this object.
    explicit WindowFrames(GameHarness &harness) : h(harness) {
        h.app().set_frames_live(true);
        canvas.set_shape_pictures(&pics);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            canvas.begin_frame(1280, 720);
            h.app().step(1.0 / 60, &canvas);
            canvas.end_frame();
            // Counted up after end_frame, so that whatever is asked for while one frame is drawn
            // carries the same number.
            ++pics.frame;
        }
    }
};

void fill_room(Collection &c) {
    for (const StuffieType &t : machines::get_machine("ocean").types) c.add(t.id, false);
    c.add("bear", false);
}

TEST(ScreenFlow, InALiveWindowTheRoomsPicturesOfShapesAreMadeWhileItWaits) {
    GameHarness h;
    WindowFrames w(h);
    fill_room(*h->collection());
    // A shape drawn in each frame gets its picture in its second one, so five frames are enough
    // for the menu. Without them, its own pictures would be counted as the room's.
    w.step(5);  // the menu's own pictures are made
    const int menu_made = w.pics.made;
    h->show_collection();
    TextureCache::shared().wait_idle();  // decoded within its wait, however busy the computer
    int made_before_room = 0;
    for (int i = 0; i < 600 && h->screen() != Game::Screen::COLLECTION; ++i) {
        // Read before each step, so after the loop it holds the count from just before the frame
        // that brought the room up. If the counts run 20, 31, 31 and the last step shows the room,
        // it is 31 and the first frame made none.
        made_before_room = w.pics.made;
        w.step();
    }
    ASSERT_EQ(h->screen(), Game::Screen::COLLECTION);
    EXPECT_GT(made_before_room, menu_made) << "the room's are made while the menu shows";
    EXPECT_EQ(w.pics.made, made_before_room) << "its first frame finds every one made";
}

// So are a start's, its first frame drawn ahead on the round it begins with.
TEST(ScreenFlow, InALiveWindowAStartsPicturesOfShapesAreMadeWhileItWaits) {
    GameHarness h;
    WindowFrames w(h);
    h->collection()->unlock_all(false);
    w.step(5);
    const int menu_made = w.pics.made;
    ASSERT_TRUE(h->start_machine("ocean", 7));
    // The decoding is asked for inside a frame. Waiting before this step could return at once,
    // with nothing of the start's in the queue yet.
    w.step();  // its pictures start decoding
    TextureCache::shared().wait_idle();
    int made_before = 0;
    for (int i = 0; i < 600 && h->screen() != Game::Screen::PLAY; ++i) {
        made_before = w.pics.made;
        w.step();
    }
    ASSERT_EQ(h->screen(), Game::Screen::PLAY);
    const int ahead = made_before - menu_made;
    EXPECT_GT(ahead, 0) << "the start's are made while the menu shows";
    // made_before dates from before the step that showed the play screen, so the new pictures of
    // four frames are counted. The limit is an integer division: with 30 made ahead it is 7, so at
    // most 6 may come late.
    w.step(3);
    // Only the play screen's own buttons are left to its first frames.
    EXPECT_LT(w.pics.made - made_before, ahead / 4);
}

// Its pictures are those a window opened on the room would make. (Compared
// from a second frame on: a text the menu drew at another size is drawn
// from a size step in the room's first frame, drawn ahead or not.)
TEST(ScreenFlow, TheRoomDrawnAheadShowsTheSamePictureAsOneDrawnAtOnce) {
    GameHarness h;
    h.app().set_frames_live(true);
    fill_room(*h->collection());
    // This renderer lives through the whole wait, so it carries over whatever it kept from the
    // menu's frames and from drawing the room ahead. at_once further down starts with nothing.
    OffscreenRenderer window(1280, 720);
    ASSERT_TRUE(window.valid());
    window.keep_first_frame();
    window.set_picture_budget_ms(4);
    // Drawing is kept apart from stepping, so the same game state can be drawn again by the second
    // renderer and the two pictures can be compared.
    auto draw = [&](Canvas &c) { h->draw(c); };
    window.render(draw);
    h->show_collection();
    TextureCache::shared().wait_idle();
    h->coll_screen()->hover = "bear";  // lit, with its name
    for (int i = 0; i < 600 && h->screen() != Game::Screen::COLLECTION; ++i) {
        h.step();
        window.render(draw);
    }
    ASSERT_EQ(h->screen(), Game::Screen::COLLECTION);
    window.render(draw);
    OffscreenRenderer at_once(1280, 720);
    at_once.keep_first_frame();
    at_once.render(draw);
    // The second frame is compared on both sides: window had its first frame of the room inside
    // the loop and one more after it. A limit of 0 then asks for identical pixels.
    at_once.render(draw);
    EXPECT_EQ(max_difference(window.pixels(), at_once.pixels()), 0);
}

TEST(ScreenFlow, LeavingTheRoomWhileItIsDrawnAheadKeepsItHidden) {
    GameHarness h;
    WindowFrames w(h);
    fill_room(*h->collection());
    w.step(5);
    const int menu_made = w.pics.made;
    h->show_collection();
    TextureCache::shared().wait_idle();
    // The first picture beyond the menu's own shows that drawing ahead has begun. Leaving any
    // earlier would test only the wait for decoding.
    for (int i = 0; i < 600 && w.pics.made == menu_made; ++i) w.step();
    ASSERT_GT(w.pics.made, menu_made) << "the room is being drawn ahead";
    ASSERT_EQ(h->screen(), Game::Screen::MENU);
    h->show_menu();
    // Time for a wait that was not cancelled to run out and bring the room up after all.
    w.step(40);
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_FALSE(h->coll_screen()->visible());
    EXPECT_TRUE(h->menu()->visible());
    // A cancelled wait must not block the next one: the room is asked for again and has to come up
    // as usual.
    h->show_collection();
    for (int i = 0; i < 600 && h->screen() != Game::Screen::COLLECTION; ++i) w.step();
    EXPECT_TRUE(h->coll_screen()->visible());
}

TEST(ScreenFlow, LeavingThePlayScreenWhilePausedEndsThePause) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic"));
    h.play().hold["left"] = true;
    h.play().drag_active = true;
    ASSERT_TRUE(h->pause_game());
    // Set a second time after the pause, so that the check below tests what leaving the screen
    // does, whatever pausing did to the first hold.
    h.play().hold["left"] = true;
    h->show_collection();
    EXPECT_EQ(h->screen(), Game::Screen::COLLECTION);
    EXPECT_FALSE(h->paused());
    EXPECT_FALSE(h->widgets().pause_overlay->visible());
    EXPECT_FALSE(h.play().hold["left"]);
    EXPECT_FALSE(h->round().drag_active());
    EXPECT_FALSE(h->touch().drop_button()->visible());
}

TEST(ScreenFlow, LeavingThePlayScreenHidesTheResults) {
    GameHarness h;
    ASSERT_TRUE(h->start_machine("classic"));
    h.play().tokens = 0;
    RoundTestHook::end_game(h->round());
    // Without this, the check after show_menu would also pass for a panel that had never opened.
    ASSERT_TRUE(h->widgets().results_panel->visible());
    h->show_menu();
    EXPECT_FALSE(h->widgets().results_panel->visible());
}

TEST(ScreenFlow, ApplicationSentToTheBackgroundPausesOnlyAPausableGame) {
    GameHarness h;
    // The same event is sent twice, first on the menu, where it must do nothing, then in a running
    // game, where it must pause.
    h->app_paused();
    EXPECT_FALSE(h->paused()) << "on the menu";
    ASSERT_TRUE(h->start_machine("classic"));
    h->app_paused();
    EXPECT_TRUE(h->paused());
    EXPECT_TRUE(h->widgets().pause_overlay->visible());
    // Coming back changes nothing: only the player resumes.
    h.step(1.0 / 60, 10);
    EXPECT_TRUE(h->paused());
}

TEST(ScreenFlow, ResizingRunsTheTouchLayoutAgain) {
    GameHarness h;
    // 1280 x 720: shifted by 50, and stopped at the glass's edge (1060 + 8).
    EXPECT_EQ(h->touch().drop_button()->position(), (Vec2{1068, 490}));
    h.app().set_window_size({720, 1280});
    h->size_changed();
    EXPECT_EQ(h->touch().drop_button()->position(), TouchControls::DROP_POS);
    // Going back to the first size has to give exactly the first position. A layout that added its
    // shift to the button's current place, not to the base one, would drift with each resize.
    h.app().set_window_size({1280, 720});
    h->size_changed();
    EXPECT_EQ(h->touch().drop_button()->position(), (Vec2{1068, 490}));
}

}  // namespace

// A frame lays the widget tree out for its update and for its draw; each
// layout repeats its pass only when the first one moved or resized something.
TEST(Frames, ASteadyScreenLaysTheTreeOutOncePerUpdateAndDraw) {
    GameHarness h;
    RecordingCanvas canvas;
    // Returns the average number of passes over ten frames. Twenty passes give 2.0, one for each
    // update and one for each draw; a single repeated pass would give 21 / 10 = 2.1 and fail the
    // exact comparison.
    auto passes_per_frame = [&] {
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                canvas.clear();
                h.app().step(1.0 / 60, &canvas);
            }
        };
        // Whatever still moves or resizes after a change of screen costs extra passes, so these
        // frames are run before the counting starts.
        frames(30);  // let the screen settle
        const uint64_t before = h->ui()->layout_passes();
        frames(10);
        return double(h->ui()->layout_passes() - before) / 10;
    };
    EXPECT_EQ(passes_per_frame(), 2.0) << "the menu";
    ASSERT_TRUE(h->start_machine("classic", 1));
    EXPECT_EQ(passes_per_frame(), 2.0) << "play";
    h->toggle_pause();
    ASSERT_TRUE(h->paused());
    EXPECT_EQ(passes_per_frame(), 2.0) << "the pause panel";
}
