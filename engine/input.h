// Input events and named actions. Keys are physical positions (USB HID usage
// ids, the same numbers SDL uses for scancodes), so W/A/S/D keep their places
// under any layout. Pointer positions arrive already mapped to view units.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "types.h"

enum class Key : int {
    UNKNOWN = 0,
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    NUM_1 = 30, NUM_2, NUM_3, NUM_4, NUM_5, NUM_6, NUM_7, NUM_8, NUM_9, NUM_0,
    ENTER = 40, ESCAPE = 41, BACKSPACE = 42, TAB = 43, SPACE = 44,
    MINUS = 45, EQUALS = 46,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    HOME = 74, PAGE_UP = 75, DELETE = 76, END = 77, PAGE_DOWN = 78,
    RIGHT = 79, LEFT = 80, DOWN = 81, UP = 82,
    KP_ENTER = 88,
    LCTRL = 224, LSHIFT = 225, LALT = 226, RCTRL = 228, RSHIFT = 229, RALT = 230,
};

// Gamepad buttons and axes in the standard controller layout (SDL order).
enum class PadButton : int {
    INVALID = -1, A = 0, B, X, Y, BACK, GUIDE, START, LEFT_STICK, RIGHT_STICK,
    LEFT_SHOULDER, RIGHT_SHOULDER, DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT,
};
enum class PadAxis : int { INVALID = -1, LEFT_X = 0, LEFT_Y, RIGHT_X, RIGHT_Y, TRIGGER_LEFT, TRIGGER_RIGHT };

enum class MouseButton : int { NONE = 0, LEFT = 1, MIDDLE = 2, RIGHT = 3, WHEEL_UP = 4, WHEEL_DOWN = 5 };

struct InputEvent {
    enum class Type {
        KEY,           // key, pressed, repeat
        MOUSE_BUTTON,  // button, pressed, pos
        MOUSE_MOTION,  // pos, relative
        TOUCH,         // finger, pressed, pos
        TOUCH_DRAG,    // finger, pos, relative
        PAD_BUTTON,    // pad_button, pressed, device
        PAD_AXIS,      // pad_axis, axis_value (-1..1), device
        TEXT,          // text (UTF-8), typed characters
    };
    Type type = Type::KEY;
    Key key = Key::UNKNOWN;
    bool pressed = false;
    bool repeat = false;
    MouseButton button = MouseButton::NONE;
    Vec2 pos{};       // view units
    Vec2 relative{};  // view units
    int finger = 0;
    PadButton pad_button = PadButton::INVALID;
    PadAxis pad_axis = PadAxis::INVALID;
    float axis_value = 0;
    int device = 0;
    std::string text;
    // A mouse event the platform made from a touch (touches arrive as both).
    bool from_touch = false;
    // Set by whoever handles the event so that later listeners skip it.
    mutable bool handled = false;

    static InputEvent key_event(Key k, bool down, bool rep = false);
    static InputEvent mouse_button(MouseButton b, bool down, Vec2 p);
    static InputEvent mouse_motion(Vec2 p, Vec2 rel = {});
    static InputEvent touch(int finger, bool down, Vec2 p);
    static InputEvent pad_button_event(PadButton b, bool down, int device = 0);
    static InputEvent pad_axis_event(PadAxis a, float v, int device = 0);
    static InputEvent text_event(std::string t);
};

// Any press: a key going down (not a repeat), a mouse button, a touch or a
// gamepad button going down.
bool is_press(const InputEvent& e);

// Named actions bound to keys, pad buttons and stick directions. The
// platform feeds every event through `process` before handing it on, so
// strengths are current when the game sees the event.
class InputMap {
public:
    bool has_action(const std::string& name) const;
    void add_action(const std::string& name, float deadzone = 0.5f);
    void bind_key(const std::string& name, Key k);
    void bind_pad_button(const std::string& name, PadButton b);
    // direction -1 or +1 along the axis
    void bind_pad_axis(const std::string& name, PadAxis a, int direction);

    // Updates held keys/buttons and axis values.
    void process(const InputEvent& e);
    // Forgets everything held (focus lost, window hidden).
    void release_all();

    // 1 while a bound key/button is held; for a stick 0..1, 0 inside the dead
    // zone, rising linearly to 1 at full deflection.
    float strength(const std::string& name) const;
    bool is_pressed(const std::string& name) const { return strength(name) > 0; }
    // The event is a bound key/button going down (auto-repeats excluded).
    bool is_action_press(const InputEvent& e, const std::string& name) const;
    bool is_action_release(const InputEvent& e, const std::string& name) const;

private:
    struct Action {
        float deadzone = 0.5f;
        std::vector<Key> keys;
        std::vector<PadButton> buttons;
        std::vector<std::pair<PadAxis, int>> axes;
    };
    std::map<std::string, Action> actions_;
    std::map<int, bool> keys_down_;
    std::map<int, bool> buttons_down_;  // any device
    std::map<std::pair<int, int>, float> axes_;  // (device, axis) -> value
};

// The program's one input map.
InputMap& input_map();
