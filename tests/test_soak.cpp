// Many whole games played headless with random input from a fixed seed: keys,
// clicks, drags, touches, pad buttons and sticks, screen changes, pauses,
// window resizes and machine starts. After every frame the round's
// invariants must hold; after every game the progress file on disk must load
// back to what the game holds in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "scripts/collection.h"
#include "support/game_harness.h"

namespace {

using State = Game::State;

constexpr int GAMES = 30;
constexpr int MAX_FRAMES = 600'000;  // a safety net: games end well before

class Soak {
public:
    explicit Soak(unsigned seed) : rnd(seed) {}

    GameHarness h;
    std::mt19937 rnd;

    double real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rnd);
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd); }
    bool chance(double p) { return real(0, 1) < p; }
    // Anywhere in the view, now and then a little outside it.
    Vec2 point() { return {float(real(-40, 1320)), float(real(-40, 760))}; }

    const Machine &some_machine() {
        const auto &all = machines::all();
        return all[size_t(pick(int(all.size())))];
    }

    void random_event() {
        static const Key KEYS[] = {Key::LEFT, Key::RIGHT,  Key::UP, Key::DOWN,  Key::A,
                                   Key::D,    Key::W,      Key::S,  Key::SPACE, Key::ENTER,
                                   Key::TAB,  Key::ESCAPE, Key::P,  Key::NUM_1, Key::BACKSPACE};
        static const PadButton BUTTONS[] = {
            PadButton::A,         PadButton::B,         PadButton::X,       PadButton::Y,
            PadButton::START,     PadButton::BACK,      PadButton::DPAD_UP, PadButton::DPAD_DOWN,
            PadButton::DPAD_LEFT, PadButton::DPAD_RIGHT};
        switch (pick(9)) {
            case 0: {  // a key, pressed and often released at once, else left held a while
                Key k = KEYS[pick(std::size(KEYS))];
                h.press(k);
                if (chance(0.7)) h.release(k);
                break;
            }
            case 1:
                h.click(point(), chance(0.9) ? MouseButton::LEFT : MouseButton::RIGHT);
                break;
            case 2: {  // a mouse drag in a few steps
                Vec2 p = point();
                h.mouse_down(p);
                for (int i = 0; i < 3; ++i) {
                    Vec2 q = point();
                    h.send(InputEvent::mouse_motion(q, {q.x - p.x, q.y - p.y}));
                    p = q;
                    h.step(1.0 / 60);
                }
                h.mouse_up(p);
                break;
            }
            case 3: {  // a touch, with its mouse twin as the platform sends it
                Vec2 p = point();
                int finger = pick(2);
                h.send(InputEvent::touch(finger, true, p));
                InputEvent twin = InputEvent::mouse_button(MouseButton::LEFT, true, p);
                twin.from_touch = true;
                h.send(twin);
                InputEvent drag;
                drag.type = InputEvent::Type::TOUCH_DRAG;
                drag.finger = finger;
                drag.pos = point();
                h.send(drag);
                h.send(InputEvent::touch(finger, false, drag.pos));
                InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, false, drag.pos);
                up.from_touch = true;
                h.send(up);
                break;
            }
            case 4: {
                PadButton b = BUTTONS[pick(std::size(BUTTONS))];
                h.send(InputEvent::pad_button_event(b, true));
                if (chance(0.8)) h.send(InputEvent::pad_button_event(b, false));
                break;
            }
            case 5:
                h.send(InputEvent::pad_axis_event(chance(0.5) ? PadAxis::LEFT_X : PadAxis::LEFT_Y,
                                                  float(chance(0.3) ? 0.0 : real(-1, 1))));
                break;
            case 6:  // typed text, for whichever field has focus
                h.send(InputEvent::text_event(std::to_string(pick(10))));
                break;
            case 7:
                h.send(InputEvent::mouse_motion(point()));
                break;
            case 8:
                input_map().release_all();
                break;
        }
    }

    void random_move() {
        switch (pick(8)) {
            case 0:
                h->show_menu();
                break;
            case 1:
                h->show_collection();
                break;
            case 2:
                h->start_machine(some_machine().id, chance(0.5) ? pick(1000) : -1);
                break;
            case 3:
                h->pause_game();
                break;
            case 4:
                h->resume_game();
                break;
            case 5:
                h->app_paused();
                break;
            case 6: {
                static const Vec2 SIZES[] = {{1280, 720}, {600, 900},   {1920, 1080},
                                             {800, 800},  {2560, 1080}, {320, 240}};
                h.app().set_window_size(SIZES[pick(std::size(SIZES))]);
                h->size_changed();
                break;
            }
            case 7:
                h->set_turn_time(Settings::TIMER_OPTIONS[pick(5)]);
                break;
        }
    }

    // Keeps the games going: back to a machine when stuck off the play
    // screen, and a drop now and then while aiming.
    void nudge(int &idle) {
        const bool playing = h->screen() == Game::Screen::PLAY && !h->paused();
        if (!playing || h.play().state == State::GAME_OVER) {
            if (++idle < 240) return;
            idle = 0;
            h->resume_game();
            if (h.play().state == State::GAME_OVER && h->screen() == Game::Screen::PLAY && chance(0.5)) {
                h->play_again();
            } else {
                // The first few machines are always open; others may be locked.
                const auto &all = machines::all();
                h->start_machine(all[size_t(pick(chance(0.7) ? 5 : int(all.size())))].id,
                                 pick(100000));
            }
            return;
        }
        idle = 0;
        if (h.play().state == State::READY && chance(0.05)) h->start_drop();
    }

    void check_frame() {
        ASSERT_GE(h->round().claw().x, 0.05);
        ASSERT_LE(h->round().claw().x, 0.95);
        ASSERT_GE(h->round().claw().z, 0.05);
        ASSERT_LE(h->round().claw().z, 0.95);
        ASSERT_GE(h->round().tokens(), 0);
        ASSERT_LE(h->round().tokens(), Round::START_TOKENS);
        ASSERT_GE(h->round().score(), 0);
        ASSERT_LE(h->round().stuffies().size() + h->round().carried().size(), size_t(Round::PILE_SIZE));
        std::set<int> uids;
        for (const auto &s : h.play().stuffies) {
            ASSERT_TRUE(uids.insert(s.uid).second) << "uid " << s.uid << " twice on the pile";
            ASSERT_FALSE(Round::in_chute_zone({s.x, s.z}, 0.0))
                << "a pile stuffie in the chute zone at " << s.x << ", " << s.z;
            ASSERT_FALSE(s.type->id.empty());
        }
        for (const auto &s : h.play().carried) {
            ASSERT_TRUE(uids.insert(s.uid).second)
                << "uid " << s.uid << " on the pile and in the claw";
        }
        if (h.play().state == State::READY || h.play().state == State::GAME_OVER) {
            ASSERT_TRUE(h->round().carried().empty());
        }
    }

    // What is on disk loads back to what the game holds.
    void check_progress_file() {
        const Collection &live = *h->collection();
        Collection back(live.path());
        back.load_file();
        ASSERT_EQ(back.wins, live.wins);
        ASSERT_EQ(back.items.size(), live.items.size());
        for (const auto &[id, it] : live.items) {
            ASSERT_TRUE(back.items.count(id)) << id;
            ASSERT_EQ(back.items.at(id).count, it.count) << id;
        }
        ASSERT_EQ(back.unlocked, live.unlocked);
        ASSERT_EQ(back.adv_unlocked, live.adv_unlocked);
    }
};

TEST(Soak, ManyGamesWithRandomInputKeepTheRoundSound) {
    Soak s(20261230u);
    s.h->start_machine("classic", 1);
    int frames = 0, idle = 0;
    size_t checked_games = 0;
    while (s.h.game_overs.size() < size_t(GAMES) && frames < MAX_FRAMES) {
        if (s.chance(0.08)) s.random_event();
        if (s.chance(0.0004)) s.random_move();
        s.nudge(idle);
        s.h.step(s.real(1.0 / 60, 1.0 / 15));
        ++frames;
        s.check_frame();
        if (::testing::Test::HasFatalFailure()) return;
        if (s.h.game_overs.size() > checked_games) {
            checked_games = s.h.game_overs.size();
            s.check_progress_file();
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    EXPECT_EQ(s.h.game_overs.size(), size_t(GAMES)) << "after " << frames << " frames";
    for (int score : s.h.game_overs) EXPECT_GE(score, 0);
    s.check_progress_file();
    // Stuffies were won, so the file checks compared real items.
    EXPECT_GT(s.h->collection()->total(), 0);
}

}  // namespace
