/*
 * Holds one line of UTF-8 text, edits it at its end and draws it in a styled box. Typed text comes
 * in through gui_input, which hands it to insert_text, while set_text replaces the whole content.
 * Every path that alters text_ stores the new value first and then emits text_changed, and stays
 * silent when nothing changed. blink_ links editing to drawing: typing, deleting and focus changes
 * set it to zero, update advances it, and draw_self derives the caret from it.
 */
#include "ui/text_field.h"

#include <cmath>

#include "engine/app.h"
#include "ui/label.h"

namespace ui {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "é" is C3 A9: C3 counts, A9
// does not, so the length is 1.
int utf8_length(const std::string& s) {
    int n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

TextField::TextField(float fs) : font_size(fs) {
    mouse_filter = MouseFilter::STOP;
    focus_mode = FocusMode::ALL;
    style_normal = StyleBox::flat({0.08f, 0.04f, 0.14f, 0.95f}, 12, 12);
    style_normal.box.border_width = 3;
    style_normal.box.border = {1, 1, 1, 0.5f};
    // Copied before the border changes, so both styles share margins: the text does not shift on
    // focus, and the minimum size can use style_normal alone.
    style_focus = style_normal;
    style_focus.box.border = {1, 1, 1, 0.95f};
}

void TextField::set_text(std::string t) {
    // Keep whole characters within the limit.
    if (max_length > 0 && utf8_length(t) > max_length) {
        int n = 0;
        size_t i = 0;
        // Stops at the lead byte of the first character too many, so i is the byte size to keep.
        // With max_length 2 and "aéb" (61 C3 A9 62), n is 2 after C3, A9 is passed over, and 62
        // breaks at i = 3, leaving "aé".
        for (; i < t.size(); ++i) {
            if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
                if (n == max_length) break;
                ++n;
            }
        }
        t.resize(i);
    }
    // Compared after the cut, so an over-long text that shortens to the present one emits nothing.
    if (t == text_) return;
    text_ = std::move(t);
    text_changed.emit(text_);
}

int TextField::length() const { return utf8_length(text_); }

std::string TextField::shown_text() const {
    if (!secret) return text_;
    std::string out;
    for (int i = 0, n = length(); i < n; ++i) out += mask_char;
    return out;
}

bool TextField::insert_text(const std::string& s) {
    std::string add;
    // 1 << 30 stands in for no limit. Room is zero or negative when the text already fills
    // max_length, and then the loop does not run.
    int room = max_length > 0 ? max_length - length() : 1 << 30;
    for (size_t i = 0; i < s.size() && room > 0;) {
        unsigned char ch = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xE2 >> 4 is 14, so 3 bytes. A byte that fits
        // no pattern is taken alone, which keeps the loop moving.
        size_t len = ch < 0x80         ? 1
                     : (ch >> 5) == 6  ? 2
                     : (ch >> 4) == 14 ? 3
                     : (ch >> 3) == 30 ? 4
                                       : 1;
        // A sequence cut off by the end of the input is dropped, so no half character is stored.
        if (i + len > s.size()) break;
        if (ch >= 0x20 && ch != 0x7F) {  // no control characters in one line
            add.append(s, i, len);
            --room;
        }
        i += len;
    }
    if (add.empty()) return false;
    text_ += add;
    blink_ = 0;
    text_changed.emit(text_);
    return true;
}

void TextField::backspace() {
    if (text_.empty()) return;
    // Walks back from the last byte to the lead byte of its character. For "aé" (3 bytes) i goes
    // from 2 to 1, and the resize leaves "a".
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    text_.resize(i);
    blink_ = 0;
    text_changed.emit(text_);
}

Vec2 TextField::get_minimum_size() const {
    return Vec2{40, text_line_height(get_font().get(), font_size)} + style_normal.margin_size();
}

void TextField::draw_self(Canvas& c) {
    Rect r({0, 0}, size_);
    bool focused = has_focus();
    const StyleBox& st = focused ? style_focus : style_normal;
    st.draw(c, r);
    Rect content = st.content_rect(r);
    const Font* f = get_font().get();
    // Must come before push_clip, or the clip would be left on the canvas.
    if (!f) return;
    std::string shown = shown_text();
    c.push_clip(global_rect());
    if (shown.empty() && !placeholder.empty()) {
        TextLook ph;
        ph.color = placeholder_color;
        draw_text_block(c, f, {placeholder}, content, font_size, ph, HAlign::LEFT, VAlign::CENTER);
    } else {
        // Keep the end of a long text (where typing happens) in view.
        float w = f->measure(shown, font_size).x;
        Rect box = content;
        // Shifts the text left by what does not fit. With content.x 12, content.w 100 and w 130,
        // box.x is -18 and the text ends at 112, the content's right edge.
        if (w > content.w) box.x = content.x + content.w - w;
        box.w = std::max(w, content.w);
        draw_text_block(c, f, {shown}, box, font_size, look, HAlign::LEFT, VAlign::CENTER);
    }
    // The caret shows for the first 0.6 of each second, so setting blink_ to zero makes it visible
    // at once.
    if (focused && std::fmod(blink_, 1.0) < 0.6) {
        // Capped at the content width, because a longer text is drawn flush with the right edge.
        float w = std::min(f->measure(shown, font_size).x, content.w);
        float lh = f->line_height(font_size);
        float x = content.x + w + 2;
        float y = content.y + (content.h - lh) / 2;
        c.draw_rect({x, y + lh * 0.1f, 3, lh * 0.8f}, caret_color);
    }
    c.pop_clip();
}

bool TextField::gui_input(const InputEvent& e, Vec2) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::MOUSE_BUTTON:
            // Left click focuses (the layer does that); nothing else, and no
            // context menu on the right button.
            return true;
        case T::TOUCH:
            if (e.pressed) grab_focus();
            return true;
        case T::TEXT:
            if (!has_focus()) return false;
            // The result is ignored: text that a full field refuses still counts as used.
            insert_text(e.text);
            return true;
        case T::KEY:
            if (!has_focus()) return false;
            switch (e.key) {
                case Key::UP:
                case Key::DOWN:
                case Key::TAB:
                case Key::ESCAPE:
                    // Unused here, UP and DOWN reach Layer::key_event, which moves the focus. LEFT
                    // and RIGHT fall to the default below and do not.
                    return false;  // navigation and closing stay with the owner
                case Key::BACKSPACE:
                    if (e.pressed) backspace();
                    return true;
                case Key::ENTER:
                case Key::KP_ENTER:
                    // Holding Enter down submits once.
                    if (e.pressed && !e.repeat) text_submitted.emit(text_);
                    return true;
                default:
                    // Letters and the like arrive again as text; keep the key
                    // presses from steering anything meanwhile.
                    return true;
            }
        default:
            return false;
    }
}

void TextField::update(double delta) {
    blink_ += delta;
    Widget::update(delta);
}

// Layer::set_focus tells the old widget before the new one, so going from one field to another
// switches text input off, then on again.
void TextField::on_focus_changed(bool focused) {
    blink_ = 0;
    if (App* a = current_app()) a->set_text_input(focused);
}

}  // namespace ui
