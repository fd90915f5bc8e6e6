/*
 * Measures, wraps and draws text. Label::lines runs wrap_text and caches the result in wrapped_,
 * which both the minimum size and the drawing use, so the two agree on the line breaks.
 * draw_text_block then places each line on its own inside a box. Measuring and wrapping work
 * without a font by estimate, but nothing is drawn then.
 */
#include "ui/label.h"

namespace ui {

float text_width(const Font* font, std::string_view text, float size) {
    if (font) return font->measure(text, size).x;
    // Half the size per byte: 4 bytes at size 20 give 40. Characters of several bytes count
    // several times.
    return float(text.size()) * size * 0.5f;
}

float text_line_height(const Font* font, float size) {
    if (font) return font->line_height(size);
    return size * 1.2f;
}

// Each paragraph is filled greedily, word by word. Empty text gives one empty line, and a final
// '\n' adds an empty line at the end. When wrapping, runs of spaces shrink to one and spaces at
// either end are dropped; without wrapping they stay.
std::vector<std::string> wrap_text(const Font* font, std::string_view text, float size,
                                   float width) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (width <= 0) {
            out.emplace_back(para);
        } else {
            std::string line;
            size_t i = 0;
            bool any = false;
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                if (sp == std::string_view::npos) sp = para.size();
                std::string_view word = para.substr(i, sp - i);
                // At the last word this steps past para.size(), which ends the loop.
                i = sp + 1;
                if (word.empty()) continue;
                std::string trial =
                    line.empty() ? std::string(word) : line + " " + std::string(word);
                // The check for an empty line lets a word that is too wide stand alone instead of
                // pushing out an empty line before it.
                if (!line.empty() && text_width(font, trial, size) > width) {
                    out.push_back(line);
                    line = std::string(word);
                } else {
                    line = std::move(trial);
                }
                any = true;
            }
            // A blank paragraph keeps its line, but one made only of spaces adds none, so the
            // result can be empty.
            if (any || para.empty()) out.push_back(line);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

void draw_text_block(Canvas& c, const Font* font, const std::vector<std::string>& lines,
                     const Rect& box, float size, const TextLook& look, HAlign h, VAlign v,
                     float line_spacing) {
    if (!font || lines.empty()) return;
    float lh = font->line_height(size) + line_spacing;
    // Spacing goes between lines only: three lines of 30 with a spacing of 4 make 98, not 102.
    float total = lh * float(lines.size()) - line_spacing;
    float y = box.y;
    if (v == VAlign::CENTER) y = box.y + (box.h - total) / 2;
    if (v == VAlign::BOTTOM) y = box.y + box.h - total;
    // Centre the glyphs' ink band (ascent + descent) within each line.
    float asc = font->ascent(size), desc = font->descent(size);
    // From the top of a line to its baseline. A line height of 30 with ascent 20 and descent 6
    // leaves 4 over, so the baseline lies 2 + 20 = 22 down.
    float base_off = (font->line_height(size) - (asc + desc)) / 2 + asc;
    for (const std::string& ln : lines) {
        if (!ln.empty()) {
            float w = font->measure(ln, size).x;
            float x = box.x;
            if (h == HAlign::CENTER) x = box.x + (box.w - w) / 2;
            if (h == HAlign::RIGHT) x = box.x + box.w - w;
            if (look.has_outline())
                c.draw_text(*font, {x, y + base_off}, ln, size, look.color, look.outline_size,
                            look.outline);
            else
                c.draw_text(*font, {x, y + base_off}, ln, size, look.color);
        }
        y += lh;
    }
}

Label::Label(std::string text, float fs) : font_size(fs), text_(std::move(text)) {
    mouse_filter = MouseFilter::IGNORE;
}

// The reference points into the cache, so its contents change when a later call finds a different
// text, font, size or width.
const std::vector<std::string>& Label::lines() const {
    float pad = look.has_outline() ? look.outline_size / 2 : 0;
    // Zero tells wrap_text not to wrap, so a wrapping label goes no lower than 1.
    // custom_min_size.x gives a usable width before layout has set size_.
    float w = autowrap ? std::max(1.0f, std::max(size_.x, custom_min_size.x) - 2 * pad) : 0;
    const FontPtr& f = get_font();
    Wrapped& c = wrapped_;
    if (c.font != f || c.size != font_size || c.width != w || c.text != text_) {
        c.lines = wrap_text(f.get(), text_, font_size, w);
        c.widest = 0;
        for (const std::string& l : c.lines)
            c.widest = std::max(c.widest, text_width(f.get(), l, font_size));
        c.text = text_;
        c.font = f;
        c.size = font_size;
        c.width = w;
    }
    return c.lines;
}

Vec2 Label::get_minimum_size() const {
    const Font* f = get_font().get();
    // Must come before wrapped_.widest is read below, as this call brings it up to date.
    const std::vector<std::string>& ls = lines();
    float lh = text_line_height(f, font_size);
    float h = ls.empty() ? lh : lh * float(ls.size()) + line_spacing * float(ls.size() - 1);
    // The outline reaches beyond the glyphs.
    float pad = look.has_outline() ? look.outline_size / 2 : 0;
    // Asking for no width lets a container make the label narrower; the height then follows from
    // the new wrapping.
    if (autowrap) return {0, h + 2 * pad};
    return {wrapped_.widest + 2 * pad, h + 2 * pad};
}

void Label::draw_self(Canvas& c) {
    float pad = look.has_outline() ? look.outline_size / 2 : 0;
    Rect box{pad, pad, std::max(0.0f, size_.x - 2 * pad), std::max(0.0f, size_.y - 2 * pad)};
    draw_text_block(c, get_font().get(), lines(), box, font_size, look, h_align, v_align,
                    line_spacing);
}

}  // namespace ui
