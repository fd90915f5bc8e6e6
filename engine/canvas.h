// Immediate-mode 2D drawing in view units. The game draws every frame through
// this interface; the real implementation batches triangles for the SDL
// renderer with one-pixel anti-aliasing fringes, and tests can substitute a
// recording canvas that keeps the calls.
//
// Angles are radians, positive turns clockwise on screen. Text positions are
// the left end of the baseline.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "font.h"
#include "image.h"
#include "types.h"

// An affine transform: p' = origin + x_axis * p.x + y_axis * p.y
struct Transform2D {
    Vec2 x_axis{1, 0}, y_axis{0, 1}, origin{0, 0};
    Vec2 apply(Vec2 p) const { return origin + x_axis * p.x + y_axis * p.y; }
    Vec2 apply_vector(Vec2 v) const { return x_axis * v.x + y_axis * v.y; }
    Transform2D operator*(const Transform2D& o) const {  // this after o
        return {apply_vector(o.x_axis), apply_vector(o.y_axis), apply(o.origin)};
    }
    static Transform2D translation(Vec2 t) { return {{1, 0}, {0, 1}, t}; }
    static Transform2D rotation(float ang) {
        return {Vec2{1, 0}.rotated(ang), Vec2{0, 1}.rotated(ang), {0, 0}};
    }
};

struct BoxStyle {
    Color bg{0.2f, 0.2f, 0.2f, 1};
    float radius = 0;  // corner radius for all four corners
    float border_width = 0;
    Color border{1, 1, 1, 1};
    float shadow_size = 0;  // soft shadow spread; 0 = none
    Vec2 shadow_offset{0, 0};
    Color shadow{0, 0, 0, 0.6f};
    bool draw_center = true;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Shapes
    virtual void draw_rect(const Rect& r, Color c, bool filled = true, float width = 1.0f) = 0;
    virtual void draw_line(Vec2 a, Vec2 b, Color c, float width = 1.0f) = 0;
    virtual void draw_polyline(const std::vector<Vec2>& pts, Color c, float width = 1.0f,
                               bool closed = false) = 0;
    // Convex or concave simple polygon; one colour, or one colour per point.
    virtual void draw_polygon(const std::vector<Vec2>& pts, Color c) = 0;
    virtual void draw_polygon_colors(const std::vector<Vec2>& pts,
                                     const std::vector<Color>& colors) = 0;
    virtual void draw_circle(Vec2 center, float radius, Color c) = 0;
    virtual void draw_ellipse(Vec2 center, Vec2 radii, Color c) = 0;
    // Arc outline from angle a0 to a1 (radians), `points` segments.
    virtual void draw_arc(Vec2 center, float radius, float a0, float a1, int points, Color c,
                          float width = 1.0f) = 0;
    virtual void draw_style_box(const Rect& r, const BoxStyle& style) = 0;

    // Textures. `src` in texture pixels; an empty src means the whole texture.
    virtual void draw_texture_rect(const TexturePtr& t, const Rect& dst, Color tint = Color::white(),
                                   const Rect& src = Rect{}) = 0;
    // Textured quad with explicit corner positions (for turned pictures):
    // corners in order top-left, top-right, bottom-right, bottom-left.
    virtual void draw_texture_quad(const TexturePtr& t, const Vec2 corners[4],
                                   Color tint = Color::white(), const Rect& src = Rect{}) = 0;
    // An opaque picture stretched over `dst` (multiplied by `tint`) with
    // `wash` laid over it: a backdrop under a theme tint. A renderer may keep
    // the two as one picture, made again only when the picture, the colours
    // or the size change, so the wash costs no fill from frame to frame.
    virtual void draw_texture_washed(const TexturePtr& t, const Rect& dst, Color wash,
                                     Color tint = Color::white()) {
        draw_texture_rect(t, dst, tint);
        draw_rect(dst, wash);
    }
    // A picture a coming frame will show: the renderer may take its copy
    // now, about PRELOAD_BYTES_PER_FRAME of them a frame (whole pictures),
    // so that frame does not upload them all at once.
    virtual void preload(const TexturePtr&) {}
    // A backdrop draw_texture_washed will show in a coming frame: the
    // renderer may make its picture ahead, off the frame.
    virtual void preload_washed(const TexturePtr&, const Rect& /*dst*/, Color /*wash*/,
                                Color /*tint*/ = Color::white()) {}
    static constexpr size_t PRELOAD_BYTES_PER_FRAME = size_t(6) << 20;
    // This frame is a new screen's first: what it draws with draw_kept may
    // be kept at once (made side by side) rather than drawn shape by shape
    // first and kept a frame later.
    virtual void keep_new_shapes() {}
    // What a coming screen will draw, drawn now where nothing of it shows:
    // the renderer may make the pictures of its kept shapes ahead (a frame's
    // share at a time, once they have been asked for twice). True once all
    // of them have their pictures, or there are none to keep.
    virtual bool draw_ahead(const std::function<void(Canvas&)>& /*paint*/) { return true; }
    // Shapes that stay the same from frame to frame (no text, no pictures):
    // `paint` draws them inside `bounds`, and `key` names everything they
    // depend on but their place, the transform and the tint. A renderer may
    // keep them as one picture and draw that instead. `opaque` says they
    // cover `bounds` wholly at full opacity (a backdrop): the picture is then
    // copied over what lies beneath, not blended.
    virtual void draw_kept(uint64_t /*key*/, const Rect& /*bounds*/,
                           const std::function<void(Canvas&)>& paint, bool /*opaque*/ = false) {
        paint(*this);
    }

    // Text. Outline is drawn beneath the fill when outline_size > 0 and the
    // outline colour is not fully transparent. outline_size is the outline's
    // thickness in view units, as a text style states it: the glyph coverage
    // is dilated by half of it.
    virtual void draw_text(const Font& font, Vec2 baseline_left, std::string_view text, float size,
                           Color c, float outline_size = 0, Color outline = Color::transparent()) = 0;

    // Transform stack (applies to everything drawn, text included).
    virtual void push_transform(const Transform2D& t) = 0;  // composed with the current one
    virtual void pop_transform() = 0;
    virtual Transform2D current_transform() const = 0;
    // Clip rects (in view units, untransformed), intersected with the current one.
    virtual void push_clip(const Rect& r) = 0;
    virtual void pop_clip() = 0;
    // Multiplies every colour drawn by this, until popped (widget tint/fade).
    virtual void push_modulate(Color c) = 0;
    virtual void pop_modulate() = 0;
};
