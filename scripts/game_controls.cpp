// The floor in perspective and the claw's controls: the mapping between floor
// and view, the six input actions, steering in READY, and what the game root
// does with the input events no widget took.
#include <algorithm>
#include <cmath>

#include "scripts/game.h"

namespace {

// View width of the floor at depth z.
double floor_width(double z) {
    return double(Game::FLOOR_FRONT_W) + (double(Game::FLOOR_BACK_W) - Game::FLOOR_FRONT_W) * z;
}

}  // namespace

double Game::_depth_scale(double z) {
    return 1.0 + (double(FLOOR_BACK_W) / FLOOR_FRONT_W - 1.0) * z;
}

Vec2 Game::_floor_to_screen(double x, double z) {
    return {float(CENTER_X + (x - 0.5) * floor_width(z)),
            float(FLOOR_FRONT_Y + (FLOOR_BACK_Y - FLOOR_FRONT_Y) * z)};
}

Game::FloorPos Game::_screen_to_floor(Vec2 p) {
    double z = std::clamp((double(p.y) - FLOOR_FRONT_Y) / (FLOOR_BACK_Y - FLOOR_FRONT_Y), 0.0, 1.0);
    double x = (double(p.x) - CENTER_X) / floor_width(z) + 0.5;
    return {std::clamp(x, 0.05, 0.95), std::clamp(z, 0.05, 0.95)};
}

Vec2 Game::_claw_screen() const {
    Vec2 f = _floor_to_screen(claw.x, claw.z);
    double h = CLAW_PX * _depth_scale(claw.z);
    double lowest = f.y - 0.92 * h;
    return {f.x, float(CLAW_REST_Y + (lowest - CLAW_REST_Y) * claw_h)};
}

void Game::_add_action(const std::string& action, const std::vector<Key>& keys,
                       const std::vector<PadButton>& buttons, PadAxis axis, int axis_value) {
    InputMap& map = input_map();
    if (map.has_action(action)) return;
    map.add_action(action, ACTION_DEADZONE);
    for (Key k : keys) map.bind_key(action, k);
    for (PadButton b : buttons) map.bind_pad_button(action, b);
    if (axis != PadAxis::INVALID) map.bind_pad_axis(action, axis, axis_value);
}

void Game::_setup_input() {
    _add_action("claw_left", {Key::LEFT, Key::A}, {PadButton::DPAD_LEFT}, PadAxis::LEFT_X, -1);
    _add_action("claw_right", {Key::RIGHT, Key::D}, {PadButton::DPAD_RIGHT}, PadAxis::LEFT_X, 1);
    _add_action("claw_back", {Key::UP, Key::W}, {PadButton::DPAD_UP}, PadAxis::LEFT_Y, -1);
    _add_action("claw_front", {Key::DOWN, Key::S}, {PadButton::DPAD_DOWN}, PadAxis::LEFT_Y, 1);
    _add_action("claw_drop", {Key::ENTER, Key::SPACE, Key::KP_ENTER}, {PadButton::A},
                PadAxis::INVALID, 0);
    _add_action("game_pause", {Key::P, Key::ESCAPE}, {PadButton::START}, PadAxis::INVALID, 0);
}

void Game::_steer(double delta) {
    const InputMap& map = input_map();
    double dx = map.strength("claw_right") - map.strength("claw_left");
    double dz = map.strength("claw_back") - map.strength("claw_front");
    auto held = [this](const char* k) {
        auto it = hold.find(k);
        return it != hold.end() && it->second;
    };
    if (held("left")) dx -= 1;
    if (held("right")) dx += 1;
    if (held("front")) dz -= 1;
    if (held("back")) dz += 1;

    double before_x = claw.x;
    double len = std::hypot(dx, dz);
    if (len > 0.05) {
        if (len > 1) {
            dx /= len;
            dz /= len;
        }
        claw.x += dx * MOVE_SPEED * delta;
        claw.z += dz * MOVE_SPEED * delta;
    } else if (drag_active && drag_target.x >= 0) {
        double tx = drag_target.x - claw.x, tz = drag_target.z - claw.z;
        double dist = std::hypot(tx, tz);
        double step = MOVE_SPEED * 1.6 * delta;
        if (dist <= step) {
            claw = drag_target;
        } else {
            claw.x += tx / dist * step;
            claw.z += tz / dist * step;
        }
    }
    claw.x = std::clamp(claw.x, 0.05, 0.95);
    claw.z = std::clamp(claw.z, 0.05, 0.95);
    swing += (claw.x - before_x) * -40.0;
}

bool Game::_is_press(const InputEvent& e) { return is_press(e); }

bool Game::_route_input(const InputEvent& e) {
    auto consume = [&e] {
        e.handled = true;
        return true;
    };
    // 1. The tap-to-play screen takes the first press.
    if (_tap_screen_visible()) {
        if (_is_press(e)) {
            start_from_tap();
            return consume();
        }
        return false;
    }
    // 2. A cutscene or the intro slideshow: a press skips it after the guard time.
    if (cutscene_active || intro_fallback) {
        if (!_is_press(e)) return false;
        if (app.ticks_ms() >= intro_skip_after_ms) _end_cutscene();
        return consume();
    }
    // 3. Only the play screen reacts beyond this point.
    if (screen != Screen::PLAY) return false;
    const InputMap& map = input_map();
    // 4.
    if (map.is_action_press(e, "game_pause")) {
        toggle_pause();
        return consume();
    }
    // 5. Paused: no drops, no aiming.
    if (paused) {
        if (map.is_action_press(e, "claw_drop") || e.type == InputEvent::Type::MOUSE_BUTTON)
            return consume();
        return false;
    }
    // 6.
    if (map.is_action_press(e, "claw_drop")) {
        if (state == State::READY)
            start_drop();
        else if (state == State::GAME_OVER && _results_visible())
            play_again();
        return consume();
    }
    // 7. Mouse-drag aiming; never consumed.
    if (e.type == InputEvent::Type::MOUSE_BUTTON && e.button == MouseButton::LEFT) {
        if (e.pressed) {
            if (state == State::READY && GLASS.contains(e.pos)) {
                drag_active = true;
                drag_target = _screen_to_floor(e.pos);
            }
        } else {
            drag_active = false;
        }
    } else if (e.type == InputEvent::Type::MOUSE_MOTION && drag_active) {
        drag_target = _screen_to_floor(e.pos);
    }
    return false;
}
