/*
 * Gives the game's screens a shared look in two ways: some functions paint text, panels and shapes
 * straight onto a Canvas, others fill in styles or create widgets for the ui tree. The painters
 * keep no state between calls beyond point buffers that are cleared before use. The stat box is
 * built from the panel and text painters, so a change to either shows there too.
 */
#include "scripts/look.h"

#include <cmath>
#include <vector>

namespace look {

// A span above 0 centres the text between pos.x and pos.x + span; otherwise it starts at pos.x.
// Text wider than the span sticks out equally on both sides: 140 wide in a span of 100 starts 20
// to the left.
void text(Canvas& c, const FontPtr& font, Vec2 pos, const std::string& text, float size,
          Color col, float span, Color outline, float thickness) {
    if (!font || text.empty() || size <= 0) return;
    Vec2 at = pos;
    if (span > 0) at.x = pos.x + (span - font->measure(text, size).x) / 2;
    if (outline.a > 0)
        c.draw_text(*font, at, text, size, col, thickness, outline);
    else
        c.draw_text(*font, at, text, size, col);
}

void neon_panel(Canvas& c, const Rect& r, Color border) {
    BoxStyle st;
    st.bg = Color(0.14f, 0.05f, 0.24f, 0.78f);
    // Half the height rounds the ends fully; the fraction is cut, so a height of 75 gives 37.
    st.radius = float(int(r.h / 2));
    st.border_width = 3;
    st.border = border;
    st.shadow_size = 10;
    st.shadow = border.with_alpha(0.5f);
    c.draw_style_box(r, st);
}

// The text offsets are fixed and don't scale with r, so a box of another height needs them
// changed.
void stat(Canvas& c, const FontPtr& font, const Rect& r, const std::string& label,
          const std::string& value, Color col) {
    neon_panel(c, r, col);
    text(c, font, {r.x, r.y + 26}, label, 18, col, r.w);
    text(c, font, {r.x, r.y + 60}, value, 36, Color::white(), r.w,
         Color(col.r * 0.5f, col.g * 0.5f, col.b * 0.5f, col.a), 8);
}

// Draws count parallel slashes, each gap further along n. Both edges bow to the same side by a
// sine that is 0 at the tips, one by 7 and the other by 2, so a slash is 5 thick in the middle and
// pointed at its ends.
void claw_slashes(Canvas& c, Vec2 origin, float length, Color col, int count, float gap,
                  float angle) {
    const Vec2 d{std::cos(angle), std::sin(angle)};
    const Vec2 n{-d.y, d.x};  // the clockwise side of the direction
    constexpr int SEG = 12;
    static std::vector<Vec2> pts;
    for (int i = 0; i < count; ++i) {
        const Vec2 start = origin + n * (gap * float(i));
        pts.clear();
        for (int j = 0; j <= SEG; ++j) {
            float f = float(j) / SEG;
            pts.push_back(start + d * (length * f) - n * (7 * std::sin(PI * f)));
        }
        // The two edges meet at both tips; the inner edge skips them so the
        // outline has no repeated points.
        for (int j = SEG - 1; j >= 1; --j) {
            float f = float(j) / SEG;
            pts.push_back(start + d * (length * f) - n * (2 * std::sin(PI * f)));
        }
        c.draw_polygon(pts, col);
    }
}

void soft_ellipse(Canvas& c, Vec2 center, float rx, float ry, Color col) {
    // Reused every call, so drawing allocates nothing once warm.
    static std::vector<Vec2> pts;
    // The three ellipses shrink to 0.72 and 0.44 of the full size and overlap, so the middle
    // builds up. With ordinary blending an opaque colour covers 45% at the rim, about 70% further
    // in and 83% at the centre.
    Color layer = col.with_alpha(col.a * 0.45f);
    for (int i = 0; i < 3; ++i) {
        float k = 1.0f - 0.28f * float(i);
        pts.clear();
        for (int j = 0; j < 24; ++j) {
            float a = TAU * float(j) / 24.0f;
            pts.push_back(center + Vec2{rx * k * std::cos(a), ry * k * std::sin(a)});
        }
        c.draw_polygon(pts, layer);
    }
}

// Derives all the button's looks from one colour. Alpha thins the fill alone; border, glow and
// text keep their own strength.
void style_button(ui::Button* b, Color col, float radius, float alpha) {
    if (!b) return;
    auto box = [&](Color fill) {
        ui::StyleBox s;
        s.box.bg = fill.with_alpha(alpha);
        s.box.radius = radius;
        s.box.border_width = 4;
        s.box.border = {1, 1, 1, 0.85f};
        s.box.shadow_size = 14;
        // The glow takes col, not fill, so it stays the same when the button is pressed.
        s.box.shadow = col.with_alpha(0.6f);
        s.set_margin_all(10);
        return s;
    };
    b->style_normal = box(col);
    // Hover is brighter all over, with a fully white border and a wider glow,
    // so it shows under a mouse at a glance.
    constexpr float HOVER_LIGHTEN = 0.3f;
    b->style_hover = box(col.lightened(HOVER_LIGHTEN));
    b->style_hover.box.border = Color::white();
    b->style_hover.box.shadow = col.lightened(HOVER_LIGHTEN).with_alpha(0.85f);
    b->style_hover.box.shadow_size = 20;
    b->style_pressed = box(col.darkened(0.25f));
    // Keyboard and gamepad focus: a thick white ring with a soft glow, outside
    // the button, over whatever look it has, like the machine cards' focus.
    b->style_focus = ui::StyleBox::ring(Color::white(), 6, 4, radius, 14);
    ui::TextLook t;
    t.color = Color::white();
    t.outline_size = 8;
    t.outline = col.darkened(0.5f);
    b->set_text_look(t);
}

ui::StyleBox glass_style(Color border) {
    ui::StyleBox s;
    s.box.bg = {0.16f, 0.06f, 0.26f, 0.9f};
    s.box.border_width = 5;
    s.box.border = border;
    s.box.radius = 28;
    s.box.shadow = border.with_alpha(0.45f);
    s.box.shadow_size = 24;
    s.set_margin_all(28);
    return s;
}

// Covers the view with a widget that stops the mouse from reaching what lies beneath. The dimming
// sheet is its first child, so content should be added to the returned widget afterwards.
ui::Widget* full_view_overlay(ui::Widget& parent, const char* name, Color dim_color) {
    auto* o = parent.add_new<ui::Widget>();
    o->name = name;
    const Rect all{0, 0, VIEW.x, VIEW.y};
    o->set_rect(all);
    o->mouse_filter = ui::MouseFilter::STOP;
    auto* dim = o->add_new<ui::ColorRect>(dim_color);
    dim->set_rect(all);
    return o;
}

// The parent must not be null. The text is centred inside the label, and the label itself within
// its container.
ui::Label* label(ui::Widget* parent, const std::string& text, float size, Color col,
                 float outline_size, Color outline) {
    auto* l = parent->add_new<ui::Label>(text, size);
    l->look.color = col;
    l->look.outline_size = outline_size;
    l->look.outline = outline;
    l->h_align = ui::HAlign::CENTER;
    l->v_align = ui::VAlign::CENTER;
    l->h_flag = ui::SizeFlag::CENTER;
    return l;
}

}  // namespace look
