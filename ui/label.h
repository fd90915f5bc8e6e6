// Text: a label with alignment, word wrap and outline, and the text helpers
// the other widgets share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/style.h"
#include "ui/widget.h"

namespace ui {

// Splits `text` into lines: at every '\n', and, when `width` > 0, between
// words so that no line is wider than `width` (a single word wider than
// that gets a line of its own).
std::vector<std::string> wrap_text(const Font* font, std::string_view text, float size,
                                   float width);
// Width of `text` at `size`; a rough estimate without a font.
float text_width(const Font* font, std::string_view text, float size);
float text_line_height(const Font* font, float size);
// Draws lines of text aligned inside `box` (local units).
void draw_text_block(Canvas& c, const Font* font, const std::vector<std::string>& lines,
                     const Rect& box, float size, const TextLook& look, HAlign h, VAlign v,
                     float line_spacing = 0);

class Label : public Widget {
public:
    explicit Label(std::string text = {}, float font_size = 24);

    void set_text(std::string t) { text_ = std::move(t); }
    const std::string& text() const { return text_; }

    float font_size = 24;
    TextLook look;
    HAlign h_align = HAlign::LEFT;
    VAlign v_align = VAlign::TOP;
    // Wraps words at the label's width; the minimum width is then only
    // custom_min_size.x and the minimum height follows the wrapped lines.
    bool autowrap = false;
    float line_spacing = 0;  // extra units between lines

    // The wrapped lines, kept while the text, font, size and wrap width
    // stay (layout and drawing ask for them every frame).
    const std::vector<std::string>& lines() const;
    Vec2 get_minimum_size() const override;
    void draw_self(Canvas& c) override;

private:
    std::string text_;
    struct Wrapped {
        std::string text;
        FontPtr font;  // held, so that its address cannot come back as another font
        float size = -1, width = -1;
        std::vector<std::string> lines;
        float widest = 0;  // of the lines
    };
    mutable Wrapped wrapped_;
};

}  // namespace ui
