/*
 * Turns pointer and key activation into the button's three signals and draws the look that matches
 * its state. gui_input tracks one press at a time: held_ marks it, pointer_ names its owner and
 * inside_ says whether that pointer is over the hit area. A press ends through a release in
 * gui_input or through on_pointer_cancel; both emit button_up, but of the two only the release can
 * emit pressed. accept leaves the press state alone and sets flash_, which update runs down.
 * current_look combines all this for draw_self.
 */
#include "ui/button.h"

#include <algorithm>

#include "ui/label.h"

namespace ui {

// The box grows by equal amounts on both sides until it reaches the minimum. With a minimum of 44
// and a scale of 0.5 the button needs 88 of its own units: a width of 60 gives gx = 14, so x from
// -14 to 74 counts, while a height of 100 is enough and gy stays 0.
bool Button::has_point(Vec2 local) const {
    const Vec2 s = size();
    // The minimum is in view units; a button drawn scaled needs it in its own.
    float kx = 1, ky = 1;
    if (min_hit_size > 0) {
        const Transform2D t = global_transform();
        // An axis scaled to nothing counts as scale 1, which keeps the divisions below finite.
        kx = t.x_axis.length() > 0 ? t.x_axis.length() : 1;
        ky = t.y_axis.length() > 0 ? t.y_axis.length() : 1;
    }
    const float gx = std::max(0.0f, (min_hit_size / kx - s.x) / 2);
    const float gy = std::max(0.0f, (min_hit_size / ky - s.y) / 2);
    return Rect({-gx, -gy}, {s.x + 2 * gx, s.y + 2 * gy}).contains(local);
}

Button::Button(std::string text, float fs) : font_size(fs), text_(std::move(text)) {
    mouse_filter = MouseFilter::STOP;
    focus_mode = FocusMode::ALL;
    // A plain default look until the game styles it.
    style_normal = StyleBox::flat({0.25f, 0.25f, 0.3f, 1}, 8, 8);
    style_hover = StyleBox::flat({0.35f, 0.35f, 0.42f, 1}, 8, 8);
    style_pressed = StyleBox::flat({0.15f, 0.15f, 0.2f, 1}, 8, 8);
    style_focus = StyleBox::none();
    style_focus.set_margin_all(8);
}

Button::Look Button::current_look() const {
    if (shows_pressed()) return Look::PRESSED;
    // A held button whose pointer has slid off falls through to NORMAL, even while hovered_ is
    // set.
    if (hovered_ && (!held_ || inside_)) return Look::HOVER;
    return Look::NORMAL;
}

Vec2 Button::get_minimum_size() const {
    const Font* f = get_font().get();
    Vec2 content{0, 0};
    if (!text_.empty()) content = {text_width(f, text_, font_size), text_line_height(f, font_size)};
    // An expanding icon adds nothing here, since it takes whatever room the layout leaves. Margins
    // come from style_normal alone, so the size doesn't change with the state.
    if (icon && !expand_icon) {
        content.x += icon->size().x + (text_.empty() ? 0 : icon_gap);
        content.y = std::max(content.y, icon->size().y);
    }
    return content + style_normal.margin_size();
}

void Button::draw_content(Canvas& c, const Rect& content, const TextLook& t) {
    const Font* f = get_font().get();
    float tw = text_.empty() ? 0 : text_width(f, text_, font_size);
    Vec2 isz{0, 0};
    if (icon && icon->width() > 0 && icon->height() > 0) {
        isz = icon->size();
        if (expand_icon) {
            // The text is served first and the icon gets the rest. In a 200 by 40 content box with
            // 90 of text and a gap of 10, 100 is left; a 50 by 25 icon gets k = min(2, 1.6) and is
            // drawn 80 by 40.
            float room_w = text_.empty() ? content.w : std::max(0.0f, content.w - tw - icon_gap);
            float k = std::min(room_w / isz.x, content.h / isz.y);
            isz = isz * std::max(0.0f, k);
        }
    }
    float gap = (isz.x > 0 && !text_.empty()) ? icon_gap : 0;
    float total = isz.x + gap + tw;
    float x = content.x + (content.w - total) / 2;
    if (isz.x > 0) {
        c.draw_texture_rect(icon, {x, content.y + (content.h - isz.y) / 2, isz.x, isz.y},
                            icon_tint);
        x += isz.x + gap;
    }
    if (!text_.empty() && f)
        draw_text_block(c, f, {text_}, {x, content.y, tw, content.h}, font_size, t, HAlign::LEFT,
                        VAlign::CENTER);
}

void Button::draw_self(Canvas& c) {
    Rect r({0, 0}, size_);
    Look lk = current_look();
    const StyleBox& st = lk == Look::PRESSED ? style_pressed
                         : lk == Look::HOVER ? style_hover
                                             : style_normal;
    st.draw(c, r);
    bool focused = has_focus();
    if (focused) style_focus.draw(c, r);
    // The focus text look gives way to pressed and hover, whereas the focus box is drawn in every
    // state.
    const TextLook& t = lk == Look::PRESSED ? text_pressed
                        : lk == Look::HOVER ? text_hover
                        : focused           ? text_focus
                                            : text_normal;
    draw_content(c, st.content_rect(r), t);
}

bool Button::gui_input(const InputEvent& e, Vec2 local) {
    using T = InputEvent::Type;
    int ptr = e.type == T::TOUCH || e.type == T::TOUCH_DRAG ? e.finger : Layer::MOUSE;
    switch (e.type) {
        case T::MOUSE_BUTTON:
            if (e.button != MouseButton::LEFT) return false;
            [[fallthrough]];
        case T::TOUCH:
            if (e.pressed) {
                if (held_) return true;  // a second finger on a held button
                held_ = true;
                inside_ = true;
                pointer_ = ptr;
                button_down.emit();
                return true;
            }
            // The release of a pointer that doesn't own the press is consumed without ending it.
            if (!held_ || ptr != pointer_) return true;
            // Cleared before the signals go out, so their handlers already see is_held() as false.
            held_ = false;
            inside_ = has_point(local);
            button_up.emit();
            if (inside_) pressed.emit();
            inside_ = false;
            return true;
        case T::MOUSE_MOTION:
        case T::TOUCH_DRAG:
            if (held_ && ptr == pointer_) inside_ = has_point(local);
            return true;
        default:
            return false;
    }
}

void Button::update(double delta) {
    if (flash_ > 0) flash_ = std::max(0.0, flash_ - delta);
    Widget::update(delta);
}

void Button::on_pointer_cancel(int pointer) {
    // Other pointers may be cancelled without disturbing the current press.
    if (!held_ || pointer != pointer_) return;
    held_ = false;
    inside_ = false;
    button_up.emit();
}

bool Button::accept(bool down) {
    if (!down) return false;
    // Counted down by delta: with steps of 0.05 the pressed look is gone after the third update.
    flash_ = 0.12;
    pressed.emit();
    return true;
}

}  // namespace ui
