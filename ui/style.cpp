/*
 * Draws a style box in up to two layers, first the glow rings and then the box itself, and builds
 * the ready-made styles. Without expansion or glow the box goes to the canvas unchanged.
 */
#include "ui/style.h"

namespace ui {

void StyleBox::draw(Canvas& c, const Rect& r) const {
    if (empty) return;
    if (expand == 0 && outer_glow <= 0) {
        c.draw_style_box(r, box);
        return;
    }
    const Rect outer = r.grown(expand);
    // Growing the radius by the same amount as the box keeps the corners concentric with the
    // widget's.
    const float radius = box.radius + expand;
    if (outer_glow > 0 && outer_glow_color.a > 0) {
        // Thin rings, each a step further out and fainter; they overlap by
        // half a unit so no seam shows between them.
        constexpr int STEPS = 6;
        const float step = outer_glow / STEPS;
        for (int i = 1; i <= STEPS; ++i) {
            // Taken at the middle of each ring and squared below: the first ring has about 0.84 of
            // the glow's alpha, the sixth about 0.007.
            const float fade = 1.0f - (float(i) - 0.5f) / STEPS;
            BoxStyle ring;
            ring.draw_center = false;
            ring.border_width = step + 0.5f;
            ring.border = outer_glow_color.with_alpha(outer_glow_color.a * fade * fade);
            ring.radius = radius + step * float(i);
            c.draw_style_box(outer.grown(step * float(i)), ring);
        }
    }
    BoxStyle b = box;
    b.radius = radius;
    c.draw_style_box(outer, b);
}

StyleBox StyleBox::ring(Color col, float width, float gap, float radius, float glow) {
    StyleBox s;
    s.box.draw_center = false;
    s.box.shadow_size = 0;
    s.box.border_width = width;
    s.box.border = col;
    s.box.radius = radius;
    // The border's own width is included, so its inner edge stays `gap` away from the widget: a
    // gap of 2 and a width of 3 expand by 5.
    s.expand = gap + width;
    s.outer_glow = glow;
    s.outer_glow_color = col.with_alpha(col.a * 0.55f);
    return s;
}

StyleBox StyleBox::flat(Color bg, float radius, float margin) {
    StyleBox s;
    s.box.bg = bg;
    s.box.radius = radius;
    s.box.border_width = 0;
    s.box.shadow_size = 0;
    s.set_margin_all(margin);
    return s;
}

}  // namespace ui
