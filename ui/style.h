// Looks shared by the widgets: a rounded box with border, soft shadow and
// inner margins, and the colours of a text.
#pragma once

#include "engine/canvas.h"
#include "engine/types.h"

namespace ui {

struct StyleBox {
    BoxStyle box;
    // Inner margins: the content of a button or panel keeps this far from
    // the box's edges.
    float margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
    // An empty style draws nothing (but its margins still count).
    bool empty = false;
    // Drawn this much larger than the widget on every side, corners rounded
    // to match: a ring around the widget rather than over it.
    float expand = 0;
    // A soft glow this wide just outside the box, fading outward; unlike the
    // shadow it leaves the inside of the box clear.
    float outer_glow = 0;
    Color outer_glow_color = Color::white();

    void set_margin_all(float m) { margin_left = margin_top = margin_right = margin_bottom = m; }
    Vec2 margin_size() const { return {margin_left + margin_right, margin_top + margin_bottom}; }
    Rect content_rect(const Rect& r) const {
        return {r.x + margin_left, r.y + margin_top, std::max(0.0f, r.w - margin_size().x),
                std::max(0.0f, r.h - margin_size().y)};
    }
    void draw(Canvas& c, const Rect& r) const;

    static StyleBox none() {
        StyleBox s;
        s.empty = true;
        return s;
    }
    // A rounded box in one colour; the other fields stay at "none".
    static StyleBox flat(Color bg, float radius = 0, float margin = 0);
    // A focus ring: a `width` wide border in `col` that lies `gap` outside a
    // box of corner radius `radius`, with a soft glow `glow` wide beyond it.
    // Nothing inside, so it can lie over any look.
    static StyleBox ring(Color col, float width, float gap, float radius, float glow);
};

// Text colours with an optional outline (no outline at size 0 or when the
// outline colour is fully transparent).
struct TextLook {
    Color color = Color::white();
    float outline_size = 0;
    Color outline = Color::transparent();
    bool has_outline() const { return outline_size > 0 && outline.a > 0; }
};

enum class HAlign { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, CENTER, BOTTOM };

}  // namespace ui
