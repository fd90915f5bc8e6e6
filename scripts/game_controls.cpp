// The claw's input actions, and what the game root does with the input
// events no widget took.
#include "scripts/game.h"

namespace {

constexpr float ACTION_DEADZONE = 0.3f;

void add_action(const std::string& action, const std::vector<Key>& keys,
                const std::vector<PadButton>& buttons, PadAxis axis, int axis_value) {
    InputMap& map = input_map();
    if (map.has_action(action)) return;
    map.add_action(action, ACTION_DEADZONE);
    for (Key k : keys) map.bind_key(action, k);
    for (PadButton b : buttons) map.bind_pad_button(action, b);
    if (axis != PadAxis::INVALID) map.bind_pad_axis(action, axis, axis_value);
}

}  // namespace
void Game::setup_input() {
    add_action("claw_left", {Key::LEFT, Key::A}, {PadButton::DPAD_LEFT}, PadAxis::LEFT_X, -1);
    add_action("claw_right", {Key::RIGHT, Key::D}, {PadButton::DPAD_RIGHT}, PadAxis::LEFT_X, 1);
    add_action("claw_back", {Key::UP, Key::W}, {PadButton::DPAD_UP}, PadAxis::LEFT_Y, -1);
    add_action("claw_front", {Key::DOWN, Key::S}, {PadButton::DPAD_DOWN}, PadAxis::LEFT_Y, 1);
    add_action("claw_drop", {Key::ENTER, Key::SPACE, Key::KP_ENTER}, {PadButton::A},
                PadAxis::INVALID, 0);
    add_action("game_pause", {Key::P, Key::ESCAPE}, {PadButton::START}, PadAxis::INVALID, 0);
}

bool Game::route_input(const InputEvent& e) {
    auto consume = [&e] {
        e.handled = true;
        return true;
    };
    // 1. The tap-to-play screen takes the first press.
    if (tap_screen_visible()) {
        if (is_press(e)) {
            start_from_tap();
            return consume();
        }
        return false;
    }
    // 2. A cutscene or the intro slideshow: a press skips it after the guard time.
    if (cutscene_active_ || intro_fallback_) {
        if (!is_press(e)) return false;
        if (app.ticks_ms() >= intro_skip_after_ms_) end_cutscene();
        return consume();
    }
    // 3. Only the play screen reacts beyond this point.
    if (screen_ != Screen::PLAY) return false;
    const InputMap& map = input_map();
    // 4.
    if (map.is_action_press(e, "game_pause")) {
        toggle_pause();
        return consume();
    }
    // 5. Paused: no drops, no aiming.
    if (paused_) {
        if (map.is_action_press(e, "claw_drop") || e.type == InputEvent::Type::MOUSE_BUTTON)
            return consume();
        return false;
    }
    // 6.
    if (map.is_action_press(e, "claw_drop")) {
        if (round_.state() == State::READY)
            start_drop();
        else if (round_.state() == State::GAME_OVER && results_visible())
            play_again();
        return consume();
    }
    // 7. Mouse-drag aiming; never consumed.
    if (e.type == InputEvent::Type::MOUSE_BUTTON && e.button == MouseButton::LEFT) {
        if (e.pressed) {
            if (round_.state() == State::READY && Round::GLASS.contains(e.pos))
                round_.aim_at(Round::screen_to_floor(e.pos));
        } else {
            round_.end_drag();
        }
    } else if (e.type == InputEvent::Type::MOUSE_MOTION && round_.drag_active()) {
        round_.aim_at(Round::screen_to_floor(e.pos));
    }
    return false;
}
