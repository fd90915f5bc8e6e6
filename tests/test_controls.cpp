// Floor projection, steering and the game root's input routing.
#include <gtest/gtest.h>

#include <cmath>

#include "support/game_harness.h"

namespace {

using State = Game::State;

// ---- projection --------------------------------------------------------------

struct FloorPoint {
    // Floor position: x runs from left to right and z from the front edge at 0 to the back edge at
    // 1. The floats below are the matching view pixels, with y growing downwards.
    double x, z;
    float vx, vy;
};
class FloorToScreen : public ::testing::TestWithParam<FloorPoint> {};

// The floor is a trapezoid centred on x 620: 900 pixels wide at y 655 in front, 640 wide at y 395
// at the back. Both the row and the row's width change linearly with z.
TEST_P(FloorToScreen, Figures) {
    const FloorPoint& p = GetParam();
    Vec2 v = Round::floor_to_screen(p.x, p.z);
    EXPECT_NEAR(v.x, p.vx, 1e-3);
    EXPECT_NEAR(v.y, p.vy, 1e-3);
}

// Worked row (0.12, 0.12): y is 655 - 0.12 * 260 = 623.8, the row starts at 170 + 0.12 * 130 =
// 185.6 and is 900 - 0.12 * 260 = 868.8 wide, so x is 185.6 + 0.12 * 868.8 = 289.856. The last row
// extends the same lines beyond the floor.
INSTANTIATE_TEST_SUITE_P(Floor, FloorToScreen,
                         ::testing::Values(FloorPoint{0, 0, 170, 655}, FloorPoint{1, 0, 1070, 655},
                                           FloorPoint{0, 1, 300, 395}, FloorPoint{1, 1, 940, 395},
                                           FloorPoint{0.5, 0.5, 620, 525},
                                           FloorPoint{0.12, 0.12, 289.856f, 623.8f},
                                           // not clamped
                                           FloorPoint{-0.5, 1.5, 110, 265}));

struct ViewPoint {
    float vx, vy;
    double x, z;
};
// The reverse direction, which, unlike the projection, clamps its answer to the claw's range of
// 0.05 to 0.95 on both axes.
class ScreenToFloor : public ::testing::TestWithParam<ViewPoint> {};

TEST_P(ScreenToFloor, Figures) {
    const ViewPoint& p = GetParam();
    Round::FloorPos f = Round::screen_to_floor({p.vx, p.vy});
    EXPECT_NEAR(f.x, p.x, 1e-6);
    EXPECT_NEAR(f.z, p.z, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Floor, ScreenToFloor,
                         ::testing::Values(ViewPoint{620, 525, 0.5, 0.5},
                                           ViewPoint{0, 0, 0.05, 0.95},
                                           ViewPoint{1280, 720, 0.95, 0.05},
                                           ViewPoint{620, 300, 0.5, 0.95},
                                           ViewPoint{620, 700, 0.5, 0.05}));

TEST(Projection, InverseInsideTheClawRange) {
    // The loops start at 0.05 and stop by 0.95 because points outside that range would be clamped
    // and could not round-trip. The tolerance absorbs the float pixels in between and the drift of
    // repeatedly adding 0.05.
    for (double x = 0.05; x <= 0.95; x += 0.05) {
        for (double z = 0.05; z <= 0.95; z += 0.05) {
            Round::FloorPos f = Round::screen_to_floor(Round::floor_to_screen(x, z));
            EXPECT_NEAR(f.x, x, 1e-4);
            EXPECT_NEAR(f.z, z, 1e-4);
        }
    }
    Round::FloorPos f = Round::screen_to_floor(Round::floor_to_screen(0.3, 0.7));
    EXPECT_NEAR(f.x, 0.3, 1e-5);
    EXPECT_NEAR(f.z, 0.7, 1e-5);
}

TEST(Projection, DepthScale) {
    EXPECT_DOUBLE_EQ(Round::depth_scale(0), 1.0);
    // The scale is the width of the row at z over the front row's width: 770 / 900 halfway back,
    // 640 / 900 at the back edge.
    EXPECT_NEAR(Round::depth_scale(0.5), 0.8556, 1e-4);
    EXPECT_NEAR(Round::depth_scale(1), 640.0 / 900, 1e-9);
}

// ---- the game on a headless app ----------------------------------------------

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests below count on the state this leaves: READY, the claw at (0.5, 0.5) and a full
        // set of tokens.
        h.new_game(3);
        h.sounds.clear();
    }
    // GoogleTest builds a new fixture object for each test, so a test may overwrite play state,
    // the screen or the cutscene flag without restoring it.
    GameHarness h;
};

// claw_h runs from 0, raised to y 78 whatever the depth, to 1, fully lowered. The lowered claw
// stops above its floor point by 216.2 pixels times the depth scale: 655 - 216.2 = 438.8 in front,
// and 525 - 216.2 * 0.8556 = 340.03 at z 0.5. Heights in between are linear.
TEST_F(Controls, ClawScreen) {
    h.play().claw = {0.5, 0.5};
    h.play().claw_h = 0;
    EXPECT_NEAR(h->round().claw_screen().x, 620, 1e-3);
    EXPECT_NEAR(h->round().claw_screen().y, 78, 1e-3);
    h.play().claw_h = 1;
    EXPECT_NEAR(h->round().claw_screen().y, 340.03, 0.01);
    h.play().claw = {0.5, 0};
    EXPECT_NEAR(h->round().claw_screen().x, 620, 1e-3);
    EXPECT_NEAR(h->round().claw_screen().y, 438.8, 0.01);
    h.play().claw_h = 0.5;
    EXPECT_NEAR(h->round().claw_screen().y, 78 + (438.8 - 78) / 2, 0.01);
}

TEST_F(Controls, ActionsAreRegistered) {
    for (const char* a :
         {"claw_left", "claw_right", "claw_back", "claw_front", "claw_drop", "game_pause"})
        EXPECT_TRUE(input_map().has_action(a)) << a;
}

TEST_F(Controls, DiagonalAtHalfAUnitPerSecond) {
    h.press(Key::UP);
    h.press(Key::RIGHT);
    h.tick(1.0 / 60, 60);
    double moved = std::hypot(h.play().claw.x - 0.5, h.play().claw.z - 0.5);
    EXPECT_NEAR(moved, 0.5, 1e-6);
    EXPECT_NEAR(h->round().claw().x - 0.5, h->round().claw().z - 0.5, 1e-9) << "up is back, right is right";
    EXPECT_LT(h->round().swing(), 0) << "moving right swings one way";
    h.release(Key::UP);
    h.release(Key::RIGHT);
}

TEST_F(Controls, WasdAndDpadSteerToo) {
    h.press(Key::A);
    h.tick(0.1, 1);
    // One tick of 0.1 s at 0.5 per second is a step of 0.05.
    EXPECT_NEAR(h->round().claw().x, 0.45, 1e-9);
    h.release(Key::A);
    h.send(InputEvent::pad_button_event(PadButton::DPAD_DOWN, true));
    h.tick(0.1, 1);
    EXPECT_NEAR(h->round().claw().z, 0.45, 1e-9);
    h.send(InputEvent::pad_button_event(PadButton::DPAD_DOWN, false));
    // A further tick after the release shows that the button's state was cleared, since z stays
    // where it was.
    h.tick(0.1, 1);
    EXPECT_NEAR(h->round().claw().z, 0.45, 1e-9);
}

// Keys and the on-screen hold flags are summed before steering, so a left key and a right hold
// give a zero direction. Dropping the hold lets the key that is still down act at once.
TEST_F(Controls, OppositeControlsCancel) {
    h.press(Key::LEFT);
    h.play().hold["right"] = true;
    h.tick(1.0 / 60, 60);
    EXPECT_EQ(h->round().claw(), (Round::FloorPos{0.5, 0.5}));
    h.play().hold["right"] = false;
    h.tick(0.1, 1);
    EXPECT_NEAR(h->round().claw().x, 0.45, 1e-9);
    h.release(Key::LEFT);
}

TEST_F(Controls, PadArrowsSteer) {
    h.play().hold["back"] = true;
    h.play().hold["left"] = true;
    h.tick(0.1, 1);
    // Holds are normalised like keys: the 0.05 step is split into about 0.035 on each axis.
    EXPECT_NEAR(h->round().claw().x, 0.5 - 0.05 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(h->round().claw().z, 0.5 + 0.05 / std::sqrt(2.0), 1e-9);
}

TEST_F(Controls, StickDeadZoneAndStrength) {
    h.send(InputEvent::pad_axis_event(PadAxis::LEFT_X, 0.25f));
    h.tick(0.1, 10);
    EXPECT_EQ(h->round().claw(), (Round::FloorPos{0.5, 0.5})) << "inside the dead zone";
    // Strength is rescaled from the edge of the dead zone at 0.3, so it grows from zero without a
    // jump: (0.65 - 0.3) / 0.7 = 0.5. One second at half of 0.5 per second moves the claw 0.25.
    h.send(InputEvent::pad_axis_event(PadAxis::LEFT_X, 0.65f));  // strength 0.5
    h.tick(0.1, 10);
    EXPECT_NEAR(h->round().claw().x, 0.5 + 0.25, 1e-5);
    // Both axis events arrive before the next tick, so the claw moves straight back: two ticks of
    // 0.05 take z from 0.5 to 0.6.
    h.send(InputEvent::pad_axis_event(PadAxis::LEFT_Y, -1.0f));  // pushed up: back
    h.send(InputEvent::pad_axis_event(PadAxis::LEFT_X, 0.0f));
    h.tick(0.1, 2);
    EXPECT_NEAR(h->round().claw().z, 0.6, 1e-5);
    h.send(InputEvent::pad_axis_event(PadAxis::LEFT_Y, 0.0f));
}

// Direct steering has priority over a drag once its direction is long enough; the limit lies
// between the two stick values used here. The drag stays active while it waits and resumes when
// the stick is centred.
TEST_F(Controls, DragTakesOverOnlyForATinyDirection) {
    h.play().drag_active = true;
    h.play().drag_target = {0.9, 0.5};
    // Stick just past the dead zone: a direction of about 0.043, too small to steer.
    h.send(InputEvent::pad_axis_event(PadAxis::LEFT_X, -0.33f));
    h.tick(0.1, 1);
    EXPECT_NEAR(h->round().claw().x, 0.5 + 0.08, 1e-6) << "the drag steers at 0.8 per second";
    // A little more: about 0.057, which steers, and the drag waits.
    h.send(InputEvent::pad_axis_event(PadAxis::LEFT_X, -0.34f));
    h.tick(0.1, 1);
    // The stick moves the claw left by 0.057 * 0.5 * 0.1, about 0.003, from 0.58 to about 0.577.
    // Had the drag still steered, x would have grown instead.
    EXPECT_LT(h->round().claw().x, 0.58);
    EXPECT_GT(h->round().claw().x, 0.57);
    h.send(InputEvent::pad_axis_event(PadAxis::LEFT_X, 0.0f));
    h.tick(0.1, 10);
    // About 0.323 remains at 0.08 a tick, so the claw arrives on the fifth tick and the others
    // leave it there. The comparison is exact because the last step must land on the target
    // itself.
    EXPECT_EQ(h->round().claw(), (Round::FloorPos{0.9, 0.5})) << "arrives and never overshoots";
}

TEST_F(Controls, ClawStaysInsideTheFloorRange) {
    h.press(Key::LEFT);
    h.press(Key::DOWN);
    // Three seconds on the diagonal would cover about 1.06 on each axis, more than the whole range
    // of 0.9, so the claw is certain to meet both limits.
    h.tick(0.1, 30);
    EXPECT_DOUBLE_EQ(h->round().claw().x, 0.05);
    EXPECT_DOUBLE_EQ(h->round().claw().z, 0.05);
    h.release(Key::LEFT);
    h.release(Key::DOWN);
    h.press(Key::RIGHT);
    h.press(Key::UP);
    h.tick(0.1, 30);
    EXPECT_DOUBLE_EQ(h->round().claw().x, 0.95);
    EXPECT_DOUBLE_EQ(h->round().claw().z, 0.95);
    h.release(Key::RIGHT);
    h.release(Key::UP);
    h.play().drag_active = true;
    // A drag target far off the floor, set directly here without the clamping of screen_to_floor,
    // must still leave the claw within its range.
    h.play().drag_target = {3.0, -2.0};
    h.tick(0.1, 60);
    EXPECT_DOUBLE_EQ(h->round().claw().x, 0.95);
    EXPECT_DOUBLE_EQ(h->round().claw().z, 0.05);
}

TEST_F(Controls, SteeringOnlyInReady) {
    // The drop takes the round out of READY; after that a held key must leave the claw's position
    // untouched.
    ASSERT_TRUE(h->start_drop());
    h.press(Key::LEFT);
    h.tick(0.1, 3);
    EXPECT_DOUBLE_EQ(h->round().claw().x, 0.5);
    h.release(Key::LEFT);
}

struct Press {
    float x, y;
    bool starts;
};
// Combines the fixture with a parameter, so each press gets its own new game.
class DragStart : public Controls, public ::testing::WithParamInterface<Press> {};

// The routing's own rule, below any widget that covers the glass's edge.
TEST_P(DragStart, OnlyInsideTheGlass) {
    // A press that starts aiming still returns false, just like one that misses the glass, so
    // callers cannot tell from the result whether a drag began.
    const Press& p = GetParam();
    EXPECT_FALSE(h->route_input(InputEvent::mouse_button(MouseButton::LEFT, true, {p.x, p.y})))
        << "aiming never consumes the event";
    EXPECT_EQ(h->round().drag_active(), p.starts);
    if (p.starts) {
        Round::FloorPos want = Round::screen_to_floor({p.x, p.y});
        EXPECT_EQ(h.play().drag_target, want);
    }
}

// The glass is half open: x from 80 up to but not including 1060, y from 60 up to but not
// including 700. Each edge is tried on both sides or exactly on it.
INSTANTIATE_TEST_SUITE_P(Glass, DragStart,
                         ::testing::Values(Press{1060, 300, false}, Press{1059.9f, 300, true},
                                           Press{500, 700, false}, Press{500, 699.9f, true},
                                           Press{80, 60, true}, Press{79.9f, 300, false},
                                           Press{500, 59.9f, false}));

TEST_F(Controls, DragFollowsTheMouseAndEndsOnRelease) {
    h.mouse_down({620, 525});
    ASSERT_TRUE(h->round().drag_active());
    // This point is outside the glass, which limits where a drag starts but not where it may go.
    // Its floor position clamps to (0.95, 0.95).
    h.send(InputEvent::mouse_motion({1270, 10}));
    EXPECT_EQ(h.play().drag_target, Round::screen_to_floor({1270, 10})) << "wherever the pointer is";
    h.mouse_up({1270, 10});
    EXPECT_FALSE(h->round().drag_active());
    h.send(InputEvent::mouse_motion({620, 525}));
    EXPECT_EQ(h.play().drag_target, Round::screen_to_floor({1270, 10})) << "kept after aiming";
    // Not in another state; a release still ends one.
    h.mouse_down({620, 525});
    ASSERT_TRUE(h->round().drag_active());
    ASSERT_TRUE(h->start_drop());
    EXPECT_FALSE(h->round().drag_active()) << "a drop ends aiming";
    h.mouse_down({620, 525});
    EXPECT_FALSE(h->round().drag_active());
    // Forces the flag on during a drop, where a press cannot set it, to show that a release ends
    // aiming regardless of state and of where the pointer is.
    h.play().drag_active = true;
    h.mouse_up({0, 0});
    EXPECT_FALSE(h->round().drag_active());
}

TEST_F(Controls, DropActionInEveryState) {
    EXPECT_TRUE(h.press(Key::SPACE));
    EXPECT_EQ(h->round().state(), State::DROPPING);
    EXPECT_EQ(h->round().tokens(), 9);
    h.release(Key::SPACE);
    // Pressed again mid-turn: consumed, no second drop.
    EXPECT_TRUE(h.press(Key::ENTER));
    h.release(Key::ENTER);
    EXPECT_EQ(h->round().tokens(), 9);
    ASSERT_TRUE(h.tick_until([&] { return h->round().state() == State::RESULT; }));
    EXPECT_TRUE(h.press(Key::KP_ENTER));
    h.release(Key::KP_ENTER);
    EXPECT_EQ(h->round().state(), State::RESULT);
    // A key held down repeats; repeats are no presses.
    ASSERT_TRUE(h.tick_until([&] { return h->round().state() == State::READY; }));
    // The third argument marks the event as a repeat. Without that check, holding the key through
    // a whole turn would spend another token as soon as READY returned.
    h.send(InputEvent::key_event(Key::SPACE, true, true));
    EXPECT_EQ(h->round().state(), State::READY);
    h.send(InputEvent::pad_button_event(PadButton::A, true));
    h.send(InputEvent::pad_button_event(PadButton::A, false));
    EXPECT_EQ(h->round().state(), State::DROPPING);
}

TEST_F(Controls, DropOnAnEndedGameStartsANewOne) {
    // With one token left, the next drop is the last and its turn runs on into GAME_OVER.
    h.play().tokens = 1;
    h.press(Key::SPACE);
    h.release(Key::SPACE);
    ASSERT_TRUE(h.tick_until([&] { return h->round().state() == State::GAME_OVER; }));
    ASSERT_TRUE(h->results_visible());
    EXPECT_TRUE(h.press(Key::SPACE));
    h.release(Key::SPACE);
    EXPECT_EQ(h->round().state(), State::READY);
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS);
}

TEST_F(Controls, PauseKeyTogglesThroughTheApp) {
    EXPECT_TRUE(h.press(Key::P));
    h.release(Key::P);
    EXPECT_TRUE(h->paused());
    h.step(1.0 / 60, 10);
    // The timer has not run since the new game, so it must still equal the full turn time; a
    // single unpaused frame would make them differ.
    EXPECT_DOUBLE_EQ(h->round().turn_timer(), h->round().turn_time()) << "paused play stands still";
}

// While paused the routing swallows drops and mouse buttons (the pause panel's
// own buttons sit above it and are not the routing's business).
TEST_F(Controls, PauseBlocksDropsAndAiming) {
    auto route = [&](const InputEvent& e) {
        // The action map is updated before routing, so that actions such as claw_drop are current
        // when route_input asks for them. Calling route_input directly leaves the widgets out.
        input_map().process(e);
        return h->route_input(e);
    };
    ASSERT_TRUE(route(InputEvent::key_event(Key::P, true)));
    route(InputEvent::key_event(Key::P, false));
    ASSERT_TRUE(h->paused());
    EXPECT_TRUE(route(InputEvent::key_event(Key::SPACE, true))) << "consumed";
    route(InputEvent::key_event(Key::SPACE, false));
    EXPECT_EQ(h->round().state(), State::READY);
    EXPECT_EQ(h->round().tokens(), Round::START_TOKENS);
    EXPECT_TRUE(route(InputEvent::mouse_button(MouseButton::LEFT, true, {620, 525})));
    EXPECT_FALSE(h->round().drag_active());
    EXPECT_TRUE(route(InputEvent::mouse_button(MouseButton::LEFT, false, {620, 525})));
    EXPECT_TRUE(route(InputEvent::mouse_button(MouseButton::RIGHT, true, {620, 525})));
    // Swallowing is selective: drops and both mouse buttons are consumed, while motion and
    // steering keys pass through.
    EXPECT_FALSE(route(InputEvent::mouse_motion({600, 500}))) << "motion is left alone";
    EXPECT_FALSE(route(InputEvent::key_event(Key::LEFT, true))) << "other keys are left alone";
    route(InputEvent::key_event(Key::LEFT, false));
    // Escape and the pad's START share the pause toggle with P. Each press needs a release before
    // the next one counts as new.
    EXPECT_TRUE(route(InputEvent::key_event(Key::ESCAPE, true)));
    route(InputEvent::key_event(Key::ESCAPE, false));
    EXPECT_FALSE(h->paused());
    EXPECT_TRUE(route(InputEvent::pad_button_event(PadButton::START, true)));
    EXPECT_TRUE(h->paused());
    route(InputEvent::pad_button_event(PadButton::START, false));
    route(InputEvent::pad_button_event(PadButton::START, true));
    EXPECT_FALSE(h->paused());
}

// On the menu the same keys must be neither consumed nor acted on, so both the return value and
// the round are checked.
TEST_F(Controls, OffThePlayScreenNothingIsRouted) {
    game_of(h.game()).screen() = Game::Screen::MENU;
    EXPECT_FALSE(h.press(Key::SPACE));
    h.release(Key::SPACE);
    EXPECT_FALSE(h.press(Key::P));
    h.release(Key::P);
    EXPECT_EQ(h->round().state(), State::READY);
    EXPECT_FALSE(h->paused());
}

TEST_F(Controls, CutsceneSkipsOnAPressAfterTheGuard) {
    game_of(h.game()).cutscene_active() = true;
    // Puts the end of the guard one second ahead of the app's clock, so the press that follows
    // falls inside it. Setting it to 0 further down lifts the guard without waiting.
    game_of(h.game()).intro_skip_after_ms() = h.app().ticks_ms() + 1000;
    EXPECT_TRUE(h.press(Key::SPACE)) << "within the guard: consumed, does nothing";
    EXPECT_TRUE(h->cutscene_active());
    // Releases and repeats are not presses, so they are not consumed even while the cutscene runs.
    EXPECT_FALSE(h.release(Key::SPACE));
    EXPECT_FALSE(h.send(InputEvent::key_event(Key::SPACE, true, true)));
    game_of(h.game()).intro_skip_after_ms() = 0;
    EXPECT_FALSE(h.send(InputEvent::mouse_motion({10, 10})));
    EXPECT_TRUE(h->cutscene_active());
    // Q is not one of the steering, drop or pause keys, which shows that a skip needs a press but
    // no particular action.
    EXPECT_TRUE(h.press(Key::Q));
    EXPECT_FALSE(h->cutscene_active());
}

struct PressCase {
    const char* what;
    InputEvent e;
    bool press;
};
class IsPress : public ::testing::TestWithParam<PressCase> {};

// A press is the moment something goes down: a key, mouse button, touch or pad button. Repeats,
// releases, motion and even a fully pushed stick do not count, so a resting hand or drifting stick
// cannot skip a cutscene.
TEST_P(IsPress, Table) {
    EXPECT_EQ(is_press(GetParam().e), GetParam().press) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Events, IsPress,
    ::testing::Values(
        PressCase{"key down", InputEvent::key_event(Key::Q, true), true},
        PressCase{"key repeat", InputEvent::key_event(Key::Q, true, true), false},
        PressCase{"key up", InputEvent::key_event(Key::Q, false), false},
        PressCase{"mouse down", InputEvent::mouse_button(MouseButton::RIGHT, true, {}), true},
        PressCase{"mouse up", InputEvent::mouse_button(MouseButton::LEFT, false, {}), false},
        PressCase{"motion", InputEvent::mouse_motion({5, 5}), false},
        PressCase{"touch down", InputEvent::touch(0, true, {}), true},
        PressCase{"touch up", InputEvent::touch(0, false, {}), false},
        PressCase{"pad down", InputEvent::pad_button_event(PadButton::X, true), true},
        PressCase{"pad up", InputEvent::pad_button_event(PadButton::X, false), false},
        PressCase{"stick", InputEvent::pad_axis_event(PadAxis::LEFT_X, 1), false}));

}  // namespace
