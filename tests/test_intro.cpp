// The intro: the real video decoded and played to its end or skipped, the
// still-frame slideshow's timing and zoom, the watchdog against videos that
// never start, stall or run too long, the tap-to-play screen with its guard,
// and a cutscene over the play screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/video.h"
#include "scripts/collection_screen.h"
#include "scripts/cutscenes.h"
#include "scripts/menu_screen.h"
#include "scripts/music.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"

namespace {

constexpr double DT = 1.0 / 60;

bool logged(const GameHarness& h, const std::string& line) {
    return std::find(h.log.begin(), h.log.end(), line) != h.log.end();
}

int count_logged(const GameHarness& h, const std::string& line) {
    return int(std::count(h.log.begin(), h.log.end(), line));
}

// A video whose reported position follows a script of the playback clock,
// for the watchdog: it can creep, freeze or run on for ever.
class ScriptedVideo : public VideoSource {
public:
    explicit ScriptedVideo(std::function<double(double)> pos, double length = 1e9)
        : pos_(std::move(pos)), length_(length), img_(8, 8) {}
    int width() const override { return 8; }
    int height() const override { return 8; }
    bool advance_to(double t) override {
        time_ = pos_(t);
        ++version_;
        return t < length_;
    }
    double frame_time() const override { return time_; }
    const Image& frame() const override { return img_; }
    uint64_t version() const override { return version_; }
    bool rewind() override {
        time_ = -1;
        return true;
    }

private:
    std::function<double(double)> pos_;
    double length_;
    Image img_;
    double time_ = -1;
    uint64_t version_ = 0;
};

// ---- the real video ---------------------------------------------------------

TEST(TheoraVideo, DecodesTheIntroFrameByFrameAndRewinds) {
    ASSERT_FALSE(cutscenes::path_for("intro").empty());
    std::shared_ptr<VideoSource> v = open_theora(cutscenes::path_for("intro"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->width(), 1280);
    EXPECT_EQ(v->height(), 720);
    EXPECT_LT(v->frame_time(), 0);
    ASSERT_TRUE(v->advance_to(0));
    EXPECT_DOUBLE_EQ(v->frame_time(), 0);
    ASSERT_TRUE(v->frame().valid());
    // Half a second in is frame 12 at 24 frames a second.
    ASSERT_TRUE(v->advance_to(0.5));
    EXPECT_NEAR(v->frame_time(), 0.5, 1e-9);
    // A real picture: many colours, nothing transparent.
    const Image& f = v->frame();
    int distinct = 0;
    Color last;
    for (int x = 0; x < f.w; x += 16) {
        Color c = f.get_pixel(x, f.h / 2);
        EXPECT_FLOAT_EQ(c.a, 1.0f);
        if (!(c == last)) ++distinct;
        last = c;
    }
    EXPECT_GT(distinct, 20);
    // Runs out between 8 and 15 seconds, one frame every 1/24 s.
    double t = 0.5;
    while (v->advance_to(t) && t < 20) t += 1.0 / 24;
    EXPECT_GT(v->frame_time(), 8.0);
    EXPECT_LT(v->frame_time(), 15.0);
    ASSERT_TRUE(v->rewind());
    ASSERT_TRUE(v->advance_to(0));
    EXPECT_DOUBLE_EQ(v->frame_time(), 0);
}

TEST(TheoraVideo, MissingOrForeignFilesGiveNoVideoAndOneWarning) {
    std::vector<std::string> warnings;
    set_log_sink([&](bool w, const std::string& line) {
        if (w) warnings.push_back(line);
    });
    EXPECT_FALSE(open_theora("cutscenes/nope.ogv"));
    EXPECT_FALSE(open_theora("assets/music/menu_cute_tune.ogg"));  // Ogg, but Vorbis
    EXPECT_FALSE(open_theora("assets/bg_machine.jpg"));
    set_log_sink({});
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("cutscenes/nope.ogv"), std::string::npos);
    EXPECT_NE(warnings[1].find("no Theora stream"), std::string::npos);
}

// ---- without the decoder's libraries ----------------------------------------

// Points the decoder at other libraries for a test's life; the real ones
// afterwards.
struct DecoderLibraries {
    DecoderLibraries(const std::string& theora, const std::string& ogg) {
        set_video_decoder_libraries(theora, ogg);
    }
    ~DecoderLibraries() { set_video_decoder_libraries(VIDEO_THEORA_LIBRARY, VIDEO_OGG_LIBRARY); }
};

struct MissingDecoderCase {
    const char* name;
    std::string theora, ogg;
    const char* reason;  // what the warning names
};

void PrintTo(const MissingDecoderCase& c, std::ostream* os) { *os << c.name; }

class MissingDecoder : public ::testing::TestWithParam<MissingDecoderCase> {};

TEST_P(MissingDecoder, GivesNoVideoAndOneWarningUntilTheLibrariesAreThere) {
    const MissingDecoderCase& c = GetParam();
    std::vector<std::string> warnings;
    set_log_sink([&](bool w, const std::string& line) {
        if (w) warnings.push_back(line);
    });
    {
        DecoderLibraries libs(c.theora, c.ogg);
        EXPECT_FALSE(have_video_decoder());
        EXPECT_FALSE(open_theora(cutscenes::path_for("intro")));
        EXPECT_FALSE(open_theora(cutscenes::path_for("to_machine")));
    }
    // Loaded afresh from the real libraries.
    std::shared_ptr<VideoSource> v = open_theora(cutscenes::path_for("intro"));
    set_log_sink({});
    ASSERT_EQ(warnings.size(), 2u);
    for (const std::string& w : warnings) EXPECT_NE(w.find(c.reason), std::string::npos) << w;
    EXPECT_NE(warnings[0].find("cutscenes/intro.ogv"), std::string::npos);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->advance_to(0.5));
    EXPECT_TRUE(v->frame().valid());
}

INSTANTIATE_TEST_SUITE_P(
    Videos, MissingDecoder,
    ::testing::Values(
        MissingDecoderCase{"theora_missing", "libgrabbleton-none.so.1", VIDEO_OGG_LIBRARY,
                           "libgrabbleton-none.so.1 could not be loaded"},
        MissingDecoderCase{"ogg_missing", VIDEO_THEORA_LIBRARY, "libgrabbleton-none.so.0",
                           "libgrabbleton-none.so.0 could not be loaded"},
        // A library that loads but is not the decoder.
        MissingDecoderCase{"theora_not_a_decoder", VIDEO_OGG_LIBRARY, VIDEO_OGG_LIBRARY,
                           "libogg.so.0 has no th_info_init"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the decoder the intro is the still frames and a cutscene is not
// started: play goes on as it was.
TEST(Intro, WithoutTheDecoderTheSlideshowPlaysAndCutscenesAreSkipped) {
    DecoderLibraries libs("libgrabbleton-none.so.1", VIDEO_OGG_LIBRARY);
    GameHarness h(std::vector<std::string>{});
    EXPECT_FALSE(logged(h, "INTRO playing: video"));
    ASSERT_TRUE(logged(h, "INTRO playing: frame slideshow"));
    EXPECT_FALSE(h->cutscene_active());
    EXPECT_TRUE(h->widgets().skip_btn->visible());
    EXPECT_TRUE(h->widgets().intro_frames->visible());
    h.step(DT, 6);
    h.press(Key::SPACE);
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    h.release(Key::SPACE);
    h.new_game(5);
    const double before = h.play().state_t;
    EXPECT_FALSE(h->play_cutscene("to_machine"));
    EXPECT_FALSE(h->cutscene_active());
    EXPECT_FALSE(h->widgets().cutscene_player->visible());
    h.step(DT, 3);
    EXPECT_EQ(h->screen(), Game::Screen::PLAY);
    EXPECT_GT(h->round().state_t(), before);
}

TEST(Cutscenes, SlotsAndPaths) {
    ASSERT_EQ(cutscenes::all().size(), 3u);
    EXPECT_EQ(cutscenes::path_for("intro"), "cutscenes/intro.ogv");
    EXPECT_EQ(cutscenes::path_for("to_machine"), "cutscenes/to_machine.ogv");
    EXPECT_EQ(cutscenes::path_for("credits"), "");
    EXPECT_EQ(cutscenes::path_for(""), "");
}

TEST(Intro, VideoPlaysToItsEndThenTheMenuOpensOnTheCurrentMachine) {
    GameHarness h(std::vector<std::string>{});
    ASSERT_TRUE(logged(h, "INTRO playing: video"));
    EXPECT_EQ(h->screen(), Game::Screen::INTRO);
    EXPECT_TRUE(h->cutscene_active());
    EXPECT_TRUE(h->widgets().skip_btn->visible());
    EXPECT_TRUE(h->widgets().intro_hint->visible());
    EXPECT_TRUE(h->widgets().intro_bg->visible());
    h.step(DT, 60);
    EXPECT_GT(h->widgets().cutscene_player->playback.position(), 0.9);
    EXPECT_TRUE(h->widgets().cutscene_player->playback.texture());
    // Play stands still under the intro.
    EXPECT_EQ(h->round().state(), Game::State::READY);
    ASSERT_TRUE(h.step_until([&] { return h->screen() == Game::Screen::MENU; }, DT, 60 * 20));
    EXPECT_TRUE(logged(h, "INTRO ended -> menu"));
    EXPECT_FALSE(logged(h, "INTRO video did not start; using frame slideshow"));
    EXPECT_FALSE(h->cutscene_active());
    EXPECT_FALSE(h->widgets().skip_btn->visible());
    EXPECT_FALSE(h->widgets().intro_bg->visible());
    EXPECT_TRUE(h->menu()->card_for("classic")->has_focus());
}

TEST(Intro, APressSkipsOnceAndItsReleaseDoesNothing) {
    GameHarness h(std::vector<std::string>{});
    h.step(DT, 30);
    h.press(Key::SPACE);
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_EQ(count_logged(h, "INTRO ended -> menu"), 1);
    h.release(Key::SPACE);
    h.step(DT, 2);
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    // Nothing plays any more: ending again is silent.
    const size_t lines = h.log.size();
    h->end_cutscene();
    EXPECT_EQ(h.log.size(), lines);
}

TEST(Intro, TheSkipButtonEndsItAndSitsWhereTheTouchLayoutPutsIt) {
    GameHarness h(std::vector<std::string>{});
    // The view fills a 1280 x 720 window: the right-edge buttons move 50 left.
    EXPECT_EQ(h->widgets().skip_btn->position(), Vec2(990, 30));
    EXPECT_EQ(h->coll_screen()->tidy_btn->position(), Vec2(1010, 18));
    h.step(DT, 5);
    h.click(h->widgets().skip_btn->global_rect().center());
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_TRUE(logged(h, "INTRO ended -> menu"));
}

// ---- the slideshow ----------------------------------------------------------

// A resource root like the game's, but with its own intro frames folder (the
// frames linked to the real ones), in which a test may replace a frame.
struct OwnFramesRoot {
    TempDir tmp{"grabbleton-frames"};
    std::filesystem::path root = tmp.path(), frames = root / "assets" / "intro_frames";
    OwnFramesRoot() {
        namespace fs = std::filesystem;
        const fs::path src = GRABBLETON_SOURCE_DIR;
        fs::create_directories(frames);
        for (const auto& e : fs::directory_iterator(src))
            if (e.path().filename() != "assets") fs::create_directory_symlink(e.path(), root / e.path().filename());
        for (const auto& e : fs::directory_iterator(src / "assets"))
            if (e.path().filename() != "intro_frames")
                fs::create_directory_symlink(e.path(), root / "assets" / e.path().filename());
        for (const auto& e : fs::directory_iterator(src / "assets" / "intro_frames"))
            fs::create_symlink(e.path(), frames / e.path().filename());
    }
};

// A frame that will not load (here one too large for the view) is asked for
// once: black for its third of a second with one warning, not decoded again
// at every step (a good file put there meanwhile stays unread), and the
// slideshow goes on to its end and the menu.
TEST(Intro, ARefusedSlideshowFrameIsAskedForOnceAndTheShowGoesOn) {
    OwnFramesRoot r;
    const std::filesystem::path f03 = r.frames / "f03.jpg";
    std::filesystem::remove(f03);
    ASSERT_TRUE(write_png(f03.string(), Image(FULL_VIEW_IMAGE.w + 1, 8)));
    GameHarness h({"--intro-fallback"}, r.root.string());
    ASSERT_TRUE(logged(h, "INTRO playing: frame slideshow"));
    const auto& frames = h->widgets().intro_frames;
    const double step = 1.0 / 30;
    h.step(step, 21);  // 0.7 s: the third frame's time
    EXPECT_FALSE(frames->texture) << "black for it";
    const auto warned = std::count_if(h.log.begin(), h.log.end(), [](const std::string& l) {
        return l.rfind("WARNING: ", 0) == 0 && l.find("f03.jpg") != std::string::npos;
    });
    EXPECT_EQ(warned, 1);
    std::filesystem::remove(f03);
    std::filesystem::create_symlink(std::filesystem::path(GRABBLETON_SOURCE_DIR) / "assets/intro_frames/f03.jpg", f03);
    h.step(step, 5);  // 0.867 s: still the third frame's
    EXPECT_FALSE(frames->texture) << "not asked for again";
    h.step(step, 6);  // 1.067 s: the fourth
    ASSERT_TRUE(frames->texture);
    EXPECT_EQ(frames->texture->source(), "assets/intro_frames/f04.jpg");
    h.step(step, 240);
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_TRUE(logged(h, "INTRO ended -> menu"));
}

TEST(Intro, SlideshowShowsEachFrameForAThirdOfASecondZoomsAndEndsAt8s) {
    GameHarness h({"--intro-fallback"});
    ASSERT_TRUE(logged(h, "INTRO playing: frame slideshow"));
    EXPECT_FALSE(logged(h, "INTRO playing: video"));
    EXPECT_TRUE(h->intro_fallback());
    EXPECT_FALSE(h->cutscene_active());
    EXPECT_TRUE(h->widgets().intro_frames->visible());
    EXPECT_TRUE(h->widgets().intro_bg->visible());
    EXPECT_TRUE(h->widgets().skip_btn->visible());
    auto shown = [&] { return h->widgets().intro_frames->texture ? h->widgets().intro_frames->texture->source() : ""; };
    EXPECT_EQ(shown(), "assets/intro_frames/f01.jpg");
    // Whole steps of 1/30 s keep the frame edges exact.
    const double step = 1.0 / 30;
    h.step(step, 9);  // 0.30 s
    EXPECT_EQ(shown(), "assets/intro_frames/f01.jpg");
    h.step(step, 2);  // 0.367 s
    EXPECT_EQ(shown(), "assets/intro_frames/f02.jpg");
    h.step(step, 109);  // 4.0 s
    EXPECT_NEAR(game_of(h.game()).intro_fallback_t(), 4.0, 1e-9);
    EXPECT_NEAR(h->widgets().intro_frames->scale.x, 1.025, 1e-6);
    EXPECT_NEAR(h->widgets().intro_frames->scale.y, 1.025, 1e-6);
    h.step(step, 1);  // 4.03 s
    EXPECT_EQ(shown(), "assets/intro_frames/f13.jpg");
    h.step(step, 110);  // 7.7 s
    EXPECT_EQ(shown(), "assets/intro_frames/f24.jpg");
    EXPECT_EQ(h->screen(), Game::Screen::INTRO);
    h.step(step, 10);  // 8.03 s
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_FALSE(h->intro_fallback());
    EXPECT_FALSE(h->widgets().intro_frames->visible());
    EXPECT_FALSE(h->widgets().intro_bg->visible());
    EXPECT_TRUE(logged(h, "INTRO ended -> menu"));
}

// ---- the watchdog -----------------------------------------------------------

struct WatchCase {
    const char* name;
    std::function<double(double)> position;
    bool on_play_screen;
    // What the watchdog must have done by `by` seconds, and not before `not_before`.
    double not_before, by;
    bool to_slideshow;
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class Watchdog : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Watchdog, EndsOrReplacesAVideoThatMisbehaves) {
    const WatchCase& c = GetParam();
    GameHarness h({"--no-intro"});
    if (c.on_play_screen)
        h.new_game(3);
    else
        h->set_screen(Game::Screen::INTRO);
    const auto screen = h->screen();
    ASSERT_TRUE(h->play_video(std::make_shared<ScriptedVideo>(c.position)));
    auto acted = [&] { return !h->cutscene_active(); };
    const uint64_t t0 = h.app().ticks_ms();
    EXPECT_FALSE(h.step_until(acted, DT, int(c.not_before * 60) - 1))
        << "acted after " << (h.app().ticks_ms() - t0) << " ms";
    ASSERT_TRUE(h.step_until(acted, DT, int((c.by - c.not_before) * 60) + 2));
    EXPECT_EQ(logged(h, "INTRO video did not start; using frame slideshow"), c.to_slideshow);
    EXPECT_EQ(h->intro_fallback(), c.to_slideshow);
    if (c.to_slideshow) {
        EXPECT_TRUE(h->widgets().skip_btn->visible());  // they stay for the slideshow
        EXPECT_TRUE(h->widgets().intro_frames->visible());
        EXPECT_FALSE(h->widgets().cutscene_player->visible());
    } else if (c.on_play_screen) {
        EXPECT_EQ(h->screen(), screen);
        EXPECT_FALSE(logged(h, "INTRO ended -> menu"));
    } else {
        EXPECT_EQ(h->screen(), Game::Screen::MENU);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Videos, Watchdog,
    ::testing::Values(
        // Creeps, never past 0.05 s: replaced at the first sample after 1.8 s.
        WatchCase{"creeping", [](double t) { return std::min(0.05, t * 0.01); }, false, 1.8, 2.05,
                  true},
        // Stuck at 0 from the start: the stall rule ends it at the fifth sample,
        // 1.5 s in, before the not-started rule can act.
        WatchCase{"frozen", [](double) { return 0.0; }, false, 1.45, 1.55, false},
        // Plays on for ever: ended at the first sample after 30 s.
        WatchCase{"endless", [](double t) { return t; }, false, 30.0, 30.3, false},
        // Over the play screen a video that never starts is only ended.
        WatchCase{"frozen_on_play", [](double) { return 0.0; }, true, 1.45, 1.55, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Intro, ACutsceneOverThePlayScreenLeavesThePlayScreenAndFreezesPlay) {
    GameHarness h({"--no-intro"});
    h.new_game(5);
    ASSERT_TRUE(h->pause_game());
    ASSERT_TRUE(h->play_cutscene("to_machine"));
    EXPECT_FALSE(h->paused());  // a cutscene resumes a paused game
    EXPECT_FALSE(h->can_pause());
    const double before = h.play().state_t;
    h.step(DT, 30);
    EXPECT_EQ(h->round().state_t(), before);
    ASSERT_TRUE(h.step_until([&] { return !h->cutscene_active(); }, DT, 60 * 20));
    EXPECT_EQ(h->screen(), Game::Screen::PLAY);
    EXPECT_FALSE(logged(h, "INTRO ended -> menu"));
    h.step(DT, 3);
    EXPECT_GT(h->round().state_t(), before);
}

// ---- the tap screen ---------------------------------------------------------

TEST(TapScreen, TheTapUnlocksTheMusicStartsTheIntroAndGuardsItFor700ms) {
    GameHarness h({"--tap-screen"});
    ASSERT_TRUE(logged(h, "TAP screen shown"));
    EXPECT_EQ(h->screen(), Game::Screen::INTRO);
    ASSERT_TRUE(h->widgets().tap_screen->visible());
    EXPECT_FALSE(h->cutscene_active());
    h->music()->unlocked = false;  // as on the web before any press
    // A tap anywhere on the screen, not only on its button.
    h.click({200, 650});
    EXPECT_TRUE(logged(h, "TAP to play -> intro"));
    EXPECT_TRUE(h->music()->unlocked);
    EXPECT_FALSE(h->widgets().tap_screen->visible());
    EXPECT_TRUE(h->cutscene_active());
    h.step(DT, 30);  // 0.5 s
    h.press(Key::ENTER);
    h.release(Key::ENTER);
    EXPECT_TRUE(h->cutscene_active());
    EXPECT_EQ(h->screen(), Game::Screen::INTRO);
    h.step(DT, 18);  // 0.8 s
    h.press(Key::ENTER);
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    // The tap screen is gone for good; a second tap action does nothing.
    const size_t lines = h.log.size();
    h->start_from_tap();
    EXPECT_EQ(h.log.size(), lines);
}

TEST(TapScreen, AKeyPressAlsoTaps) {
    GameHarness h({"--tap-screen"});
    h.press(Key::SPACE);
    EXPECT_TRUE(logged(h, "TAP to play -> intro"));
    EXPECT_FALSE(h->widgets().tap_screen->visible());
    EXPECT_TRUE(h->is_intro_playing());
}

// ---- a finger's tap as the platform delivers it -------------------------------

// A touch arrives twice: as TOUCH events and as a mirrored left button marked
// from_touch. SDL on the desktop sends the mirror first; other platforms send
// the touch first. A few frames pass between the finger going down and up.
void finger_tap(GameHarness& h, Vec2 p, bool mouse_first) {
    InputEvent touch_down = InputEvent::touch(0, true, p), touch_up = InputEvent::touch(0, false, p);
    InputEvent move = InputEvent::mouse_motion(p);
    InputEvent mouse_down = InputEvent::mouse_button(MouseButton::LEFT, true, p);
    InputEvent mouse_up = InputEvent::mouse_button(MouseButton::LEFT, false, p);
    move.from_touch = mouse_down.from_touch = mouse_up.from_touch = true;
    auto send_down = [&] {
        if (mouse_first) h.send(move), h.send(mouse_down), h.send(touch_down);
        else h.send(touch_down), h.send(move), h.send(mouse_down);
    };
    auto send_up = [&] {
        if (mouse_first) h.send(mouse_up), h.send(touch_up);
        else h.send(touch_up), h.send(mouse_up);
    };
    send_down();
    h.step(DT, 6);
    send_up();
    h.step(DT, 2);
}

struct TapCase {
    const char* name;
    std::vector<std::string> args;
    bool mouse_first;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class IntroTap : public ::testing::TestWithParam<TapCase> {};

// The tap that skips the intro lands where the classic card then shows: the
// menu opens and the card is neither started nor left held.
TEST_P(IntroTap, TheTapThatSkipsTheIntroStartsNoMachine) {
    GameHarness h(GetParam().args);
    ASSERT_TRUE(h->is_intro_playing());
    h.step(DT, 50);  // past any guard
    const Vec2 card = h->menu()->card_for("classic")->global_rect().center();
    finger_tap(h, card, GetParam().mouse_first);
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_EQ(count_logged(h, "INTRO ended -> menu"), 1);
    EXPECT_FALSE(logged(h, "MACHINE start: classic"));
    EXPECT_FALSE(h->menu()->card_for("classic")->is_held());
    // The next tap is the player's own and starts the machine.
    finger_tap(h, card, GetParam().mouse_first);
    EXPECT_TRUE(logged(h, "MACHINE start: classic"));
    EXPECT_EQ(h->screen(), Game::Screen::PLAY);
}

// The tap on the tap screen lands where the intro's Skip button then shows:
// the intro starts and keeps playing.
TEST_P(IntroTap, TheTapOnTheTapScreenDoesNotPressSkip) {
    std::vector<std::string> args = GetParam().args;
    args.push_back("--tap-screen");
    GameHarness h(args);
    ASSERT_TRUE(h->widgets().tap_screen->visible());
    finger_tap(h, h->widgets().skip_btn->global_rect().center(), GetParam().mouse_first);
    EXPECT_TRUE(logged(h, "TAP to play -> intro"));
    EXPECT_TRUE(h->is_intro_playing());
    EXPECT_EQ(h->screen(), Game::Screen::INTRO);
    EXPECT_FALSE(logged(h, "INTRO ended -> menu"));
    // Past the guard, a new tap on Skip skips.
    h.step(DT, 50);
    finger_tap(h, h->widgets().skip_btn->global_rect().center(), GetParam().mouse_first);
    EXPECT_EQ(h->screen(), Game::Screen::MENU);
    EXPECT_FALSE(logged(h, "MACHINE start: classic"));
}

INSTANTIATE_TEST_SUITE_P(
    BothOrders, IntroTap,
    ::testing::Values(TapCase{"VideoTouchFirst", {}, false}, TapCase{"VideoMouseFirst", {}, true},
                      TapCase{"SlideshowTouchFirst", {"--intro-fallback"}, false},
                      TapCase{"SlideshowMouseFirst", {"--intro-fallback"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
