// Presses and named actions: what counts as a press, strengths of keys,
// buttons and sticks with their dead zone, and repeats kept out.
#include <gtest/gtest.h>

#include "engine/input.h"

namespace {

// Two routes are tested. A table of single events goes straight to is_press, while the Actions
// fixture builds an InputMap with fresh bindings for each test, feeds it events through process
// and then reads strength or is_pressed. Stick reuses that fixture for a row of axis values. The
// press and release queries take the event itself, and their test never calls process, so their
// answers there don't depend on what is held.
struct PressCase {
    // Becomes the test's name suffix, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    InputEvent event;
    bool press;
};

class IsPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(IsPress, MatchesTheRule) { EXPECT_EQ(is_press(GetParam().event), GetParam().press); }

INSTANTIATE_TEST_SUITE_P(
    Events, IsPress,
    ::testing::Values(
        PressCase{"key_down", InputEvent::key_event(Key::SPACE, true), true},
        PressCase{"key_repeat", InputEvent::key_event(Key::SPACE, true, true), false},
        PressCase{"key_up", InputEvent::key_event(Key::SPACE, false), false},
        PressCase{"mouse_left_down", InputEvent::mouse_button(MouseButton::LEFT, true, {}), true},
        PressCase{"mouse_right_down", InputEvent::mouse_button(MouseButton::RIGHT, true, {}), true},
        PressCase{"mouse_up", InputEvent::mouse_button(MouseButton::LEFT, false, {}), false},
        PressCase{"mouse_motion", InputEvent::mouse_motion({3, 4}, {1, 1}), false},
        PressCase{"touch_down", InputEvent::touch(0, true, {}), true},
        PressCase{"touch_up", InputEvent::touch(0, false, {}), false},
        PressCase{"pad_down", InputEvent::pad_button_event(PadButton::A, true), true},
        PressCase{"pad_up", InputEvent::pad_button_event(PadButton::A, false), false},
        PressCase{"stick", InputEvent::pad_axis_event(PadAxis::LEFT_X, 1.0f), false},
        PressCase{"text", InputEvent::text_event("a"), false}),
    [](const auto& info) { return std::string(info.param.name); });

class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        // The second argument is the dead zone: an axis gives nothing up to 0.2, and the remaining
        // 0.8 of travel is stretched over 0 to 1.
        m.add_action("left", 0.2f);
        m.bind_key("left", Key::A);
        m.bind_key("left", Key::LEFT);
        m.bind_pad_button("left", PadButton::DPAD_LEFT);
        // The sign picks which half of the axis counts, so here only negative values give "left"
        // any strength.
        m.bind_pad_axis("left", PadAxis::LEFT_X, -1);
        m.add_action("drop");
        m.bind_key("drop", Key::SPACE);
    }
    InputMap m;
};

TEST_F(Actions, KeysAndButtonsGiveFullStrengthWhileHeld) {
    EXPECT_TRUE(m.has_action("left"));
    EXPECT_FALSE(m.has_action("right"));
    EXPECT_EQ(m.strength("left"), 0);
    m.process(InputEvent::key_event(Key::A, true));
    EXPECT_EQ(m.strength("left"), 1);
    // The two keys overlap and the first one pressed goes up first. A map that only remembered the
    // latest event would drop to 0 here.
    m.process(InputEvent::key_event(Key::LEFT, true));
    m.process(InputEvent::key_event(Key::A, false));
    EXPECT_EQ(m.strength("left"), 1);  // the arrow still holds it
    m.process(InputEvent::key_event(Key::LEFT, false));
    EXPECT_EQ(m.strength("left"), 0);
    // The last argument is the pad's index; the release below names the same pad, since held
    // buttons are kept per pad.
    m.process(InputEvent::pad_button_event(PadButton::DPAD_LEFT, true, 3));
    EXPECT_TRUE(m.is_pressed("left"));
    EXPECT_FALSE(m.is_pressed("drop"));
    m.process(InputEvent::pad_button_event(PadButton::DPAD_LEFT, false, 3));
    EXPECT_FALSE(m.is_pressed("left"));
    // An action that was never added reads as 0 instead of failing.
    EXPECT_EQ(m.strength("unknown"), 0);
}

struct StickCase {
    // The raw axis position, then the strength expected for "left".
    float value, strength;
};
// Deriving from Actions runs its SetUp before each value, so no stick position carries over from
// the case before.
class Stick : public Actions, public ::testing::WithParamInterface<StickCase> {};

TEST_P(Stick, DeadZoneThenLinearToFull) {
    m.process(InputEvent::pad_axis_event(PadAxis::LEFT_X, GetParam().value));
    EXPECT_NEAR(m.strength("left"), GetParam().strength, 1e-5);
}

// -0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5. Exactly -0.2 is still inside the dead zone, 0.9 leans
// the other way and gives 0, and -1.5 is clamped to 1.
INSTANTIATE_TEST_SUITE_P(Values, Stick,
                         ::testing::Values(StickCase{0.0f, 0}, StickCase{-0.1f, 0},
                                           StickCase{-0.2f, 0}, StickCase{-0.6f, 0.5f},
                                           StickCase{-1.0f, 1}, StickCase{0.9f, 0},
                                           StickCase{-1.5f, 1}));

TEST_F(Actions, PressesAndReleasesExcludeRepeats) {
    EXPECT_TRUE(m.is_action_press(InputEvent::key_event(Key::SPACE, true), "drop"));
    // The third argument marks a key repeat, which must not fire the action again while the key
    // stays down.
    EXPECT_FALSE(m.is_action_press(InputEvent::key_event(Key::SPACE, true, true), "drop"));
    EXPECT_FALSE(m.is_action_press(InputEvent::key_event(Key::A, true), "drop"));
    EXPECT_FALSE(m.is_action_press(InputEvent::key_event(Key::SPACE, false), "drop"));
    EXPECT_TRUE(m.is_action_release(InputEvent::key_event(Key::SPACE, false), "drop"));
    // Any one of an action's bindings is enough for a match, here the pad button instead of a key.
    EXPECT_TRUE(
        m.is_action_press(InputEvent::pad_button_event(PadButton::DPAD_LEFT, true), "left"));
    EXPECT_FALSE(m.is_action_press(InputEvent::key_event(Key::SPACE, true), "nothing"));
}

TEST_F(Actions, ReleaseAllForgetsEverythingHeld) {
    // "left" is held by a key and by a stick at once, so its strength only reaches 0 if both kinds
    // of state are cleared.
    m.process(InputEvent::key_event(Key::A, true));
    m.process(InputEvent::key_event(Key::SPACE, true));
    m.process(InputEvent::pad_axis_event(PadAxis::LEFT_X, -1));
    m.release_all();
    EXPECT_EQ(m.strength("left"), 0);
    EXPECT_EQ(m.strength("drop"), 0);
}

TEST_F(Actions, TwoPadsDoNotReleaseEachOther) {
    m.process(InputEvent::pad_button_event(PadButton::DPAD_LEFT, true, 0));
    m.process(InputEvent::pad_button_event(PadButton::DPAD_LEFT, true, 1));
    m.process(InputEvent::pad_button_event(PadButton::DPAD_LEFT, false, 0));
    // Pad 0 has let go, but pad 1 still holds the same button.
    EXPECT_EQ(m.strength("left"), 1);
    m.process(InputEvent::pad_axis_event(PadAxis::LEFT_X, -1, 0));
    // A centred stick on pad 1 must not overwrite the -1 stored for pad 0.
    m.process(InputEvent::pad_axis_event(PadAxis::LEFT_X, 0, 1));
    m.process(InputEvent::pad_button_event(PadButton::DPAD_LEFT, false, 1));
    EXPECT_EQ(m.strength("left"), 1);  // pad 0's stick still leans left
}

}  // namespace
