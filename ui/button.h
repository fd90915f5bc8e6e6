// A push button: text and/or icon, a tooltip, four looks (normal, hover,
// pressed, focus) and three events. `pressed` fires on activation: a
// pointer pressed and released over the button, or Enter / Space / pad A
// while it has the focus. `button_down` and `button_up` fire when a pointer
// goes down on it and when that press ends, wherever the pointer is then
// (also when the press is cut short because the button was hidden).
#pragma once

#include <string>

#include "engine/image.h"
#include "ui/style.h"
#include "ui/widget.h"

namespace ui {

class Button : public Widget {
public:
    explicit Button(std::string text = {}, float font_size = 24);

    void set_text(std::string t) { text_ = std::move(t); }
    const std::string& text() const { return text_; }
    float font_size = 24;

    // Icon drawn left of the text (centred when there is no text). With
    // expand_icon it is scaled to fit the content box, keeping its shape;
    // otherwise it keeps its own size.
    TexturePtr icon;
    bool expand_icon = false;
    Color icon_tint = Color::white();
    float icon_gap = 10;

    // Looks. The focus look is drawn over the look of the current state.
    StyleBox style_normal, style_hover, style_pressed, style_focus;
    TextLook text_normal, text_hover, text_pressed, text_focus;
    // Sets the same text look for all four states.
    void set_text_look(const TextLook& t) {
        text_normal = text_hover = text_pressed = text_focus = t;
    }

    Signal<> pressed;
    Signal<> button_down;
    Signal<> button_up;

    // A pointer is holding the button down.
    bool is_held() const { return held_; }
    // Held, with the pointer over it: the pressed look shows.
    bool shows_pressed() const { return (held_ && inside_) || flash_ > 0; }

    enum class Look { NORMAL, HOVER, PRESSED };
    Look current_look() const;

    Vec2 get_minimum_size() const override;
    void draw_self(Canvas& c) override;
    bool gui_input(const InputEvent& e, Vec2 local) override;
    void update(double delta) override;
    void on_pointer_cancel(int pointer) override;
    bool accept(bool down) override;

    // The smallest hit area of every button, in view units, centred on its
    // box (0: the box itself). Fingers need about 44 CSS px whatever the
    // drawing's size, so a small window on a touch screen raises it.
    static inline float min_hit_size = 0;
    bool has_point(Vec2 local) const override;

    // Activates as a click would (tests, scripted runs).
    void press() { pressed.emit(); }

protected:
    // Draws the icon and the text in `content` with the text look `t`.
    virtual void draw_content(Canvas& c, const Rect& content, const TextLook& t);

private:
    std::string text_;
    bool held_ = false;
    bool inside_ = false;
    int pointer_ = 0;
    double flash_ = 0;  // pressed look after a keyboard activation
};

}  // namespace ui
