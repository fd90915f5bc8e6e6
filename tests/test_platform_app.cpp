// The headless platform that tests drive Game with, the view mapping and the
// random generator.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

#include "engine/app.h"
#include "platform/capture.h"
#include "engine/image.h"
#include "engine/rng.h"
#include "engine/timer.h"
#include "support/recording_canvas.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Logs what the platform calls, in order.
struct Probe : Scene {
    explicit Probe(App& a, std::vector<std::string>& l) : app(a), log(l) {}
    void input(const InputEvent& e) override {
        log.push_back(std::string("input") + (input_map().is_pressed("go") ? "+held" : ""));
        (void)e;
    }
    // Seconds become whole milliseconds: 0.016 is logged as frame 16.
    void frame(double d) override { log.push_back("frame " + std::to_string(int(d * 1000))); }
    void draw(Canvas& c) override {
        log.push_back("draw");
        // A yellow square of 80 is centred on (640, 360) over a green ground. The screenshot test
        // samples both, so moving or recolouring either breaks it.
        c.draw_rect({0, 0, VIEW_W, VIEW_H}, Color(0, 0.5f, 0));
        c.draw_rect({600, 320, 80, 80}, Color(1, 1, 0));
    }
    App& app;
    std::vector<std::string>& log;
};

TEST(HeadlessAppTest, StepsInThePlatformsOrder) {
    std::vector<std::string> log;
    HeadlessApp app({"--no-intro"});
    EXPECT_EQ(current_app(), &app);
    EXPECT_EQ(app.user_args(), (std::vector<std::string>{"--no-intro"}));
    app.start([&](App& a) { return std::make_unique<Probe>(a, log); });
    input_map().add_action("go");
    input_map().bind_key("go", Key::G);
    // The input map sees the event before the scene does.
    app.send(InputEvent::key_event(Key::G, true));
    // The scheduler is shared, so timers left from before are dropped first. A delay of 0 still
    // waits for the next step, where the timer runs before the frame, and only once.
    main_scheduler().clear();
    main_scheduler().after(0, [&] { log.push_back("timer"); });
    RecordingCanvas rc;
    app.step(0.016, &rc);
    app.step(0.016);  // no canvas: no draw
    EXPECT_EQ(log,
              (std::vector<std::string>{"input+held", "timer", "frame 16", "draw", "frame 16"}));
    EXPECT_EQ(rc.count(DrawCall::Kind::RECT), 2u);
    // Time is the sum of the steps given, 2 x 16 ms, not real time.
    EXPECT_EQ(app.ticks_ms(), 32u);
    app.send(InputEvent::key_event(Key::G, false));
    // The input map outlives this test, so nothing is left held for the next one.
    input_map().release_all();
    EXPECT_FALSE(app.quitting());
    app.quit();
    EXPECT_TRUE(app.quitting());
}

TEST(HeadlessAppTest, ScreenshotDrawsTheSceneIntoAPng) {
    std::vector<std::string> log;
    HeadlessApp app;
    app.start([&](App& a) { return std::make_unique<Probe>(a, log); });
    TempDir dir("grabbleton_shot");
    const std::string path = dir.file("a/b/shot.png");
    ASSERT_TRUE(capture_screenshot(path));
    Image img = load_image(path);
    ASSERT_TRUE(img.valid());
    EXPECT_EQ(img.w, 1280);
    EXPECT_EQ(img.h, 720);
    Color centre = img.get_pixel(640, 360), side = img.get_pixel(100, 100);
    EXPECT_GT(centre.r, 0.95f);
    EXPECT_LT(side.r, 0.05f);
    EXPECT_NEAR(side.g, 0.5f, 0.02f);
}

// The expected scale is the smaller of width / 1280 and height / 720, and the expected offset is
// half the space left over on each axis.
struct MapCase {
    Vec2 window;
    float scale;
    Vec2 offset;
};
class ViewMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(ViewMapping, UniformScaleCentred) {
    HeadlessApp app({}, GetParam().window);
    EXPECT_FLOAT_EQ(app.view_scale(), GetParam().scale);
    EXPECT_NEAR(app.view_offset().x, GetParam().offset.x, 1e-3);
    EXPECT_NEAR(app.view_offset().y, GetParam().offset.y, 1e-3);
    // The window's centre is the view's centre; the view's corner maps back.
    Vec2 c = app.window_to_view(GetParam().window * 0.5f);
    EXPECT_NEAR(c.x, 640, 1e-3);
    EXPECT_NEAR(c.y, 360, 1e-3);
    Vec2 o = app.window_to_view(GetParam().offset);
    EXPECT_NEAR(o.x, 0, 1e-3);
    EXPECT_NEAR(o.y, 0, 1e-3);
    // The safe area is in window units, not view units, and takes in the bars beside the view.
    EXPECT_EQ(app.safe_area(), Rect(0, 0, GetParam().window.x, GetParam().window.y));
}

// For 720 x 1280 the width decides: 720 / 1280 = 0.5625, the view is 405 high, and (1280 - 405) /
// 2 = 437.5 is left above it. For 1920 x 720 the height decides, and (1920 - 1280) / 2 = 320 is
// left at each side.
INSTANTIATE_TEST_SUITE_P(Windows, ViewMapping,
                         ::testing::Values(MapCase{{1280, 720}, 1, {0, 0}},
                                           MapCase{{2560, 1440}, 2, {0, 0}},
                                           MapCase{{720, 1280}, 0.5625f, {0, 437.5f}},
                                           MapCase{{1920, 720}, 1, {320, 0}}));

TEST(RngTest, SameSeedSameSequenceAndValuesInRange) {
    Rng a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        double x = a.randf();
        EXPECT_EQ(x, b.randf());
        // One difference in the 100 rounds is enough. The generator c takes one number a round and
        // a takes two, so they do not stay in step.
        differs |= x != c.randf();
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        double r = a.randf_range(-2, 3);
        // The value is thrown away; the call keeps b at the same place in its sequence as a, or
        // the next round's comparison would fail.
        b.randf_range(-2, 3);
        EXPECT_GE(r, -2.0);
        EXPECT_LT(r, 3.0);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.seed(), 7u);
    // Setting a seed restarts the sequence whatever was drawn before, and 0 is taken as a seed
    // like others, so a then matches a fresh Rng(0).
    a.set_seed(0);
    Rng z(0);
    EXPECT_EQ(a.randi(), z.randi());
}

TEST(RngTest, EntropySeedsDiffer) {
    std::set<uint32_t> firsts;
    for (int i = 0; i < 8; ++i) firsts.insert(Rng().randi());
    // At least seven of the eight must differ, which leaves room for one chance repeat.
    EXPECT_GT(firsts.size(), 6u);
    // Integers spread over the whole range.
    Rng r(1);
    uint32_t hi = 0;
    for (int i = 0; i < 1000; ++i) hi = std::max(hi, r.randi());
    // This is the top sixteenth of the range. A thousand evenly spread draws would miss it with a
    // chance of (15/16)^1000, and the fixed seed makes the outcome the same on each run.
    EXPECT_GT(hi, 0xF0000000u);
}

}  // namespace

// The desktop knows the game by its name (screensaver inhibit, audio
// mixers), not as SDL's default "My SDL application".
TEST(SdlAppTest, TellsSdlTheApplicationName) {
    struct Quitter : Scene {
        explicit Quitter(App& a, std::string& n) : app(a), name(n) {}
        void input(const InputEvent&) override {}
        void frame(double) override {
            // Read inside a frame, while run_app has SDL running. The text is copied since it
            // belongs to SDL, and a null hint is given a readable name.
            const char* h = SDL_GetHint(SDL_HINT_APP_NAME);
            name = h ? h : "(none)";
            app.quit();
        }
        void draw(Canvas&) override {}
        App& app;
        std::string& name;
    };
    std::string name;
    char prog[] = "grabbleton";
    char* argv[] = {prog, nullptr};
    const int rc = run_app(1, argv, [&name](App& a) { return std::make_unique<Quitter>(a, name); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(name, "Grabbleton");
}

// A phone sends the app to the background in two steps, either of which may
// be the last event it gets: each reaches the scene, which saves then.
TEST(SdlAppTest, BothStepsOfBeingSentAwayReachTheScene) {
    struct Away : Scene {
        explicit Away(App& a, std::vector<int>& p) : app(a), paused(p) {}
        void input(const InputEvent&) override {}
        void frame(double) override {
            paused.push_back(calls);
            SDL_Event ev{};
            // Frame 0 pushes the first event and frame 1 the second, each handled before the next
            // frame, so the frames see 0, 1 and 2 calls. Frame 2 pushes none and quits.
            ev.type = frames == 0 ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERBACKGROUND;
            if (frames < 2) SDL_PushEvent(&ev);
            if (++frames == 3) app.quit();
        }
        void draw(Canvas&) override {}
        void app_paused() override { ++calls; }
        App& app;
        std::vector<int>& paused;  // the calls so far, at each frame
        int frames = 0, calls = 0;
    };
    std::vector<int> paused;
    char prog[] = "grabbleton";
    char* argv[] = {prog, nullptr};
    ASSERT_EQ(run_app(1, argv, [&](App& a) { return std::make_unique<Away>(a, paused); }), 0);
    EXPECT_EQ(paused, (std::vector<int>{0, 1, 2}));
}

// The game is made on a helper thread while the renderer is: what it asks of
// the window there, and what its preparation asks, is what the first frame
// sees on the main thread.
TEST(SdlAppTest, TheSceneIsMadeForTheWindowItsFirstFrameSees) {
    struct Seen {
        Vec2 window, pixels, offset;
        float scale = 0;
        bool live = false;
        // Floats are compared exactly, so the looks must hold the very same values, not near ones.
        bool operator==(const Seen&) const = default;
    };
    struct Made : Scene {
        static Seen look(const App& a) {
            return {a.window_size(), a.pixel_size(), a.view_offset(), a.view_scale(),
                    a.shows_frames_live()};
        }
        Made(App& a, std::vector<Seen>& s, std::vector<std::thread::id>& t)
            : app(a), seen(s), threads(t) {
            seen.push_back(look(app));
            threads.push_back(std::this_thread::get_id());
        }
        void prepare_first_frame() override {
            // A size of 1 means the constructor has run and no frame has.
            EXPECT_EQ(seen.size(), 1u) << "prepared once, before the first frame";
            seen.push_back(look(app));
        }
        void input(const InputEvent&) override {}
        void frame(double) override {
            seen.push_back(look(app));
            threads.push_back(std::this_thread::get_id());
            app.quit();
        }
        void draw(Canvas&) override {}
        App& app;
        std::vector<Seen>& seen;
        std::vector<std::thread::id>& threads;
    };
    std::vector<Seen> seen;
    std::vector<std::thread::id> threads;
    char prog[] = "grabbleton";
    char* argv[] = {prog, nullptr};
    ASSERT_EQ(run_app(1, argv,
                      [&](App& a) { return std::make_unique<Made>(a, seen, threads); }),
              0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[2]);
    // Rules out three looks that are equal but empty.
    EXPECT_GT(seen[2].pixels.x, 0);
    // The constructor adds the first entry and the frame the second; prepare_first_frame adds
    // none.
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[1], std::this_thread::get_id());
}
