// Input events and the named-action map.
#include "input.h"

#include <cmath>

// Builds input events and turns the stream of them into named-action state. The factory functions
// start from a default event and fill in what their type uses, leaving the rest at its defaults.
// InputMap::process records held keys, held pad buttons and last axis values, and strength reads
// that state through an action's bindings. The press and release tests look at the event alone, so
// they work without process having seen it.
InputEvent InputEvent::key_event(Key k, bool down, bool rep) {
    InputEvent e;
    e.type = Type::KEY;
    e.key = k;
    e.pressed = down;
    e.repeat = rep;
    return e;
}

InputEvent InputEvent::mouse_button(MouseButton b, bool down, Vec2 p) {
    InputEvent e;
    e.type = Type::MOUSE_BUTTON;
    e.button = b;
    e.pressed = down;
    e.pos = p;
    return e;
}

InputEvent InputEvent::mouse_motion(Vec2 p, Vec2 rel) {
    InputEvent e;
    e.type = Type::MOUSE_MOTION;
    e.pos = p;
    e.relative = rel;
    return e;
}

InputEvent InputEvent::touch(int finger, bool down, Vec2 p) {
    InputEvent e;
    e.type = Type::TOUCH;
    e.finger = finger;
    e.pressed = down;
    e.pos = p;
    return e;
}

InputEvent InputEvent::pad_button_event(PadButton b, bool down, int device) {
    InputEvent e;
    e.type = Type::PAD_BUTTON;
    e.pad_button = b;
    e.pressed = down;
    e.device = device;
    return e;
}

InputEvent InputEvent::pad_axis_event(PadAxis a, float v, int device) {
    InputEvent e;
    e.type = Type::PAD_AXIS;
    e.pad_axis = a;
    // Clamped here because strength scales this value against a dead zone that assumes full
    // deflection is 1.
    e.axis_value = clampf(v, -1.0f, 1.0f);
    e.device = device;
    return e;
}

InputEvent InputEvent::text_event(std::string t) {
    InputEvent e;
    e.type = Type::TEXT;
    e.text = std::move(t);
    return e;
}

bool is_press(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::KEY:
            return e.pressed && !e.repeat;
        case InputEvent::Type::MOUSE_BUTTON:
        case InputEvent::Type::TOUCH:
        case InputEvent::Type::PAD_BUTTON:
            return e.pressed;
        default:
            return false;
    }
}

bool InputMap::has_action(const std::string& name) const { return actions_.count(name) != 0; }

void InputMap::add_action(const std::string& name, float deadzone) {
    // Creates the action if new; an existing one keeps its bindings and only changes its dead
    // zone. The 0.99 cap keeps the divisor 1 - deadzone in strength above zero.
    actions_[name].deadzone = clampf(deadzone, 0.0f, 0.99f);
}

void InputMap::bind_key(const std::string& name, Key k) { actions_[name].keys.push_back(k); }

void InputMap::bind_pad_button(const std::string& name, PadButton b) {
    actions_[name].buttons.push_back(b);
}

void InputMap::bind_pad_axis(const std::string& name, PadAxis a, int direction) {
    // Any negative direction becomes -1 and anything else, 0 included, becomes 1, so strength can
    // multiply by it as a plain sign.
    actions_[name].axes.push_back({a, direction < 0 ? -1 : 1});
}

void InputMap::process(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::KEY:
            // Releases erase the entry, so for keys strength need only test presence. Repeats
            // simply set it again.
            if (e.pressed)
                keys_down_[int(e.key)] = true;
            else
                keys_down_.erase(int(e.key));
            break;
        // The device sits above the low byte: button B (1) on device 1 is stored as 257, and
        // strength masks with 0xff to get 1 back.
        case InputEvent::Type::PAD_BUTTON: {
            // Held on any device: count per button so that two pads do not
            // release each other's presses.
            int key = int(e.pad_button) | (e.device << 8);
            if (e.pressed)
                buttons_down_[key] = true;
            else
                buttons_down_.erase(key);
            break;
        }
        case InputEvent::Type::PAD_AXIS:
            axes_[{e.device, int(e.pad_axis)}] = e.axis_value;
            break;
        default:
            break;
    }
}

void InputMap::release_all() {
    keys_down_.clear();
    buttons_down_.clear();
    // A stick still held over reads as centred until its next axis event.
    axes_.clear();
}

// Any held key or button wins outright with 1; otherwise the strongest bound axis counts. With a
// dead zone of 0.5 and direction -1, an axis at -0.75 gives v = 0.75 and a strength of (0.75 -
// 0.5) / 0.5 = 0.5.
float InputMap::strength(const std::string& name) const {
    auto it = actions_.find(name);
    if (it == actions_.end()) return 0;
    const Action& a = it->second;
    for (Key k : a.keys)
        if (keys_down_.count(int(k))) return 1;
    for (PadButton b : a.buttons)
        for (const auto& [key, down] : buttons_down_)
            if (down && (key & 0xff) == (int(b) & 0xff)) return 1;
    float best = 0;
    for (const auto& [axis, dir] : a.axes) {
        for (const auto& [dev_axis, value] : axes_) {
            if (dev_axis.second != int(axis)) continue;
            float v = value * float(dir);
            if (v <= a.deadzone) continue;
            best = std::max(best, clampf((v - a.deadzone) / (1 - a.deadzone), 0, 1));
        }
    }
    return best;
}

// Axis events never match, even when they raise strength above 0.
bool InputMap::is_action_press(const InputEvent& e, const std::string& name) const {
    auto it = actions_.find(name);
    if (it == actions_.end() || !e.pressed) return false;
    const Action& a = it->second;
    if (e.type == InputEvent::Type::KEY) {
        if (e.repeat) return false;
        for (Key k : a.keys)
            if (k == e.key) return true;
    } else if (e.type == InputEvent::Type::PAD_BUTTON) {
        for (PadButton b : a.buttons)
            if (b == e.pad_button) return true;
    }
    return false;
}

bool InputMap::is_action_release(const InputEvent& e, const std::string& name) const {
    auto it = actions_.find(name);
    if (it == actions_.end() || e.pressed) return false;
    const Action& a = it->second;
    if (e.type == InputEvent::Type::KEY) {
        for (Key k : a.keys)
            if (k == e.key) return true;
    } else if (e.type == InputEvent::Type::PAD_BUTTON) {
        for (PadButton b : a.buttons)
            if (b == e.pad_button) return true;
    }
    return false;
}

// Built on the first call, so other static initialisers may use it.
InputMap& input_map() {
    static InputMap m;
    return m;
}
