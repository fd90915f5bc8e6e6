// A single-line text field: placeholder, masking, a length limit and an
// event on Enter. Typing arrives as text events while it has the focus; it
// turns the platform's text input (and so an on-screen keyboard) on while
// focused. There is deliberately no context menu: a right click does
// nothing.
#pragma once

#include <string>

#include "ui/style.h"
#include "ui/widget.h"

namespace ui {

class TextField : public Widget {
public:
    explicit TextField(float font_size = 28);

    void set_text(std::string t);
    const std::string& text() const { return text_; }
    void clear() { set_text({}); }

    std::string placeholder;
    bool secret = false;          // shows one mask character per character
    std::string mask_char = "*";  // UTF-8
    int max_length = 0;           // characters; 0 = no limit
    float font_size = 28;
    TextLook look;
    Color placeholder_color{1, 1, 1, 0.45f};
    Color caret_color = Color::white();
    StyleBox style_normal, style_focus;

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;  // Enter

    // Number of characters (UTF-8 code points).
    int length() const;
    // What is drawn: the text, or its mask.
    std::string shown_text() const;
    // Appends typed text, up to max_length; true when something was added.
    bool insert_text(const std::string& s);
    void backspace();

    Vec2 get_minimum_size() const override;
    void draw_self(Canvas& c) override;
    bool gui_input(const InputEvent& e, Vec2 local) override;
    void update(double delta) override;
    void on_focus_changed(bool focused) override;

private:
    std::string text_;
    double blink_ = 0;
};

// Code points in a UTF-8 string.
int utf8_length(const std::string& s);

}  // namespace ui
