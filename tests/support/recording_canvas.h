// A Canvas that draws nothing and keeps every call, for tests of drawing
// code: what was drawn, where, in which colour, with which text or texture,
// and under which transform, clip and modulate.
//
//   RecordingCanvas rc;
//   game.draw(rc);
//   EXPECT_TRUE(rc.any_text("SCORE"));
//   for (const auto& c : rc.of_kind(DrawCall::Kind::TEXTURE)) ...
#pragma once

#include <string>
#include <vector>

#include "engine/canvas.h"

struct DrawCall {
    enum class Kind {
        RECT,
        LINE,
        POLYLINE,
        POLYGON,
        CIRCLE,
        ELLIPSE,
        ARC,
        STYLE_BOX,
        TEXTURE,
        TEXT,
        PUSH_TRANSFORM,
        POP_TRANSFORM,
        PUSH_CLIP,
        POP_CLIP,
        PUSH_MODULATE,
        POP_MODULATE,
    };
    Kind kind = Kind::RECT;
    // RECT, STYLE_BOX, TEXTURE (dst), PUSH_CLIP: the rect. CIRCLE/ELLIPSE/ARC:
    // centre in rect.x/y, radii in rect.w/h. TEXT: position (baseline left)
    // in rect.x/y, measured size in rect.w/h.
    Rect rect;
    std::vector<Vec2> points;   // LINE (2), POLYLINE, POLYGON, TEXTURE quads (4 corners)
    std::vector<Color> colors;  // per-point colours of draw_polygon_colors
    Color color;                // fill / line / tint / text colour / modulate
    bool filled = true;
    bool closed = false;
    float width = 0;  // line width, arc width
    float size = 0;   // text size
    float outline_size = 0;
    Color outline;          // text outline colour
    float a0 = 0, a1 = 0;   // arc angles
    int segments = 0;       // arc points
    BoxStyle style;         // STYLE_BOX
    std::string text;       // TEXT
    TexturePtr texture;     // TEXTURE
    Rect src;               // TEXTURE source rect
    Transform2D transform;  // the current transform when the call was made
    Color modulate;         // the product of pushed modulates at the call
};

class RecordingCanvas : public Canvas {
public:
    std::vector<DrawCall> calls;

    void clear();
    std::vector<DrawCall> of_kind(DrawCall::Kind k) const;
    size_t count(DrawCall::Kind k) const;
    // Text calls whose text contains `needle`.
    std::vector<DrawCall> texts_containing(const std::string& needle) const;
    bool any_text(const std::string& needle) const { return !texts_containing(needle).empty(); }
    // Every text drawn, in order.
    std::vector<std::string> texts() const;

    void draw_rect(const Rect& r, Color c, bool filled = true, float width = 1.0f) override;
    void draw_line(Vec2 a, Vec2 b, Color c, float width = 1.0f) override;
    void draw_polyline(const std::vector<Vec2>& pts, Color c, float width = 1.0f,
                       bool closed = false) override;
    void draw_polygon(const std::vector<Vec2>& pts, Color c) override;
    void draw_polygon_colors(const std::vector<Vec2>& pts,
                             const std::vector<Color>& colors) override;
    void draw_circle(Vec2 center, float radius, Color c) override;
    void draw_ellipse(Vec2 center, Vec2 radii, Color c) override;
    void draw_arc(Vec2 center, float radius, float a0, float a1, int points, Color c,
                  float width = 1.0f) override;
    void draw_style_box(const Rect& r, const BoxStyle& style) override;
    void draw_texture_rect(const TexturePtr& t, const Rect& dst, Color tint = Color::white(),
                           const Rect& src = Rect{}) override;
    void draw_texture_quad(const TexturePtr& t, const Vec2 corners[4], Color tint = Color::white(),
                           const Rect& src = Rect{}) override;
    void draw_text(const Font& font, Vec2 baseline_left, std::string_view text, float size, Color c,
                   float outline_size = 0, Color outline = Color::transparent()) override;
    void push_transform(const Transform2D& t) override;
    void pop_transform() override;
    Transform2D current_transform() const override { return xf_.back(); }
    void push_clip(const Rect& r) override;
    void pop_clip() override;
    void push_modulate(Color c) override;
    void pop_modulate() override;

    // The current clip (view units), or the whole view when none is pushed.
    Rect current_clip() const { return clips_.back(); }

private:
    DrawCall& add(DrawCall::Kind k);
    std::vector<Transform2D> xf_{Transform2D{}};
    std::vector<Rect> clips_{Rect{0, 0, VIEW_W, VIEW_H}};
    std::vector<Color> mods_{Color::white()};
};
