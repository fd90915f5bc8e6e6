/*
 * Turns each canvas call into a DrawCall appended to one list, so pushes and pops stand in order
 * among the drawing. Coordinates and colours are kept as passed; the transform and modulate in
 * force are stored beside them rather than applied. Three stacks track transform, clip and
 * modulate, and each keeps a base entry that pops never remove, so the current value can always be
 * read from the top.
 */
#include "support/recording_canvas.h"

// Stamps the current transform and modulate on a new record, and the caller then fills in the
// rest. The reference points into `calls`, so it holds only until the next record is added or the
// list is cleared.
DrawCall& RecordingCanvas::add(DrawCall::Kind k) {
    DrawCall c;
    c.kind = k;
    c.transform = xf_.back();
    c.modulate = mods_.back();
    calls.push_back(std::move(c));
    return calls.back();
}

// Resets the stacks as well as the list, so a push left open by earlier drawing does not leak into
// the next recording.
void RecordingCanvas::clear() {
    calls.clear();
    xf_.assign(1, Transform2D{});
    clips_.assign(1, Rect{0, 0, VIEW_W, VIEW_H});
    mods_.assign(1, Color::white());
}

std::vector<DrawCall> RecordingCanvas::of_kind(DrawCall::Kind k) const {
    std::vector<DrawCall> out;
    for (const auto& c : calls)
        if (c.kind == k) out.push_back(c);
    return out;
}

size_t RecordingCanvas::count(DrawCall::Kind k) const {
    size_t n = 0;
    for (const auto& c : calls) n += c.kind == k;
    return n;
}

std::vector<DrawCall> RecordingCanvas::texts_containing(const std::string& needle) const {
    std::vector<DrawCall> out;
    for (const auto& c : calls)
        if (c.kind == DrawCall::Kind::TEXT && c.text.find(needle) != std::string::npos)
            out.push_back(c);
    return out;
}

std::vector<std::string> RecordingCanvas::texts() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.kind == DrawCall::Kind::TEXT) out.push_back(c.text);
    return out;
}

void RecordingCanvas::draw_rect(const Rect& r, Color c, bool filled, float width) {
    auto& d = add(DrawCall::Kind::RECT);
    d.rect = r;
    d.color = c;
    d.filled = filled;
    d.width = width;
}

void RecordingCanvas::draw_line(Vec2 a, Vec2 b, Color c, float width) {
    auto& d = add(DrawCall::Kind::LINE);
    d.points = {a, b};
    d.color = c;
    d.width = width;
}

void RecordingCanvas::draw_polyline(const std::vector<Vec2>& pts, Color c, float width,
                                    bool closed) {
    auto& d = add(DrawCall::Kind::POLYLINE);
    d.points = pts;
    d.color = c;
    d.width = width;
    d.closed = closed;
}

void RecordingCanvas::draw_polygon(const std::vector<Vec2>& pts, Color c) {
    auto& d = add(DrawCall::Kind::POLYGON);
    d.points = pts;
    d.color = c;
}

void RecordingCanvas::draw_polygon_colors(const std::vector<Vec2>& pts,
                                          const std::vector<Color>& colors) {
    auto& d = add(DrawCall::Kind::POLYGON);
    d.points = pts;
    d.colors = colors;
    // `color` repeats the first point's colour, so a check on a single colour works here too; with
    // no colours it stays at its default.
    if (!colors.empty()) d.color = colors.front();
}

void RecordingCanvas::draw_circle(Vec2 center, float radius, Color c) {
    auto& d = add(DrawCall::Kind::CIRCLE);
    d.rect = {center.x, center.y, radius, radius};
    d.color = c;
}

void RecordingCanvas::draw_ellipse(Vec2 center, Vec2 radii, Color c) {
    auto& d = add(DrawCall::Kind::ELLIPSE);
    d.rect = {center.x, center.y, radii.x, radii.y};
    d.color = c;
}

void RecordingCanvas::draw_arc(Vec2 center, float radius, float a0, float a1, int points, Color c,
                               float width) {
    auto& d = add(DrawCall::Kind::ARC);
    d.rect = {center.x, center.y, radius, radius};
    d.a0 = a0;
    d.a1 = a1;
    d.segments = points;
    d.color = c;
    d.width = width;
}

void RecordingCanvas::draw_style_box(const Rect& r, const BoxStyle& style) {
    auto& d = add(DrawCall::Kind::STYLE_BOX);
    d.rect = r;
    d.style = style;
    d.color = style.bg;
}

void RecordingCanvas::draw_texture_rect(const TexturePtr& t, const Rect& dst, Color tint,
                                        const Rect& src) {
    auto& d = add(DrawCall::Kind::TEXTURE);
    d.rect = dst;
    // The corners run from the top left through top right and bottom right to bottom left, so a
    // test can read `points` for a texture drawn as a rect or as a quad.
    d.points = {{dst.x, dst.y},
                {dst.x + dst.w, dst.y},
                {dst.x + dst.w, dst.y + dst.h},
                {dst.x, dst.y + dst.h}};
    d.texture = t;
    d.color = tint;
    d.src = src;
}

void RecordingCanvas::draw_texture_quad(const TexturePtr& t, const Vec2 corners[4], Color tint,
                                        const Rect& src) {
    auto& d = add(DrawCall::Kind::TEXTURE);
    d.points.assign(corners, corners + 4);
    // The rect becomes the box around the four corners: (10,0), (20,10), (10,20), (0,10) give {0,
    // 0, 20, 20}. A turned quad's exact shape is only in `points`.
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, corners[i].x);
        y0 = std::min(y0, corners[i].y);
        x1 = std::max(x1, corners[i].x);
        y1 = std::max(y1, corners[i].y);
    }
    d.rect = {x0, y0, x1 - x0, y1 - y0};
    d.texture = t;
    d.color = tint;
    d.src = src;
}

void RecordingCanvas::draw_text(const Font& font, Vec2 pos, std::string_view text, float size,
                                Color c, float outline_size, Color outline) {
    auto& d = add(DrawCall::Kind::TEXT);
    // Measured at the text size alone; the outline does not widen the rect.
    Vec2 m = font.measure(text, size);
    d.rect = {pos.x, pos.y, m.x, m.y};
    d.text = std::string(text);
    d.size = size;
    d.color = c;
    d.outline_size = outline_size;
    d.outline = outline;
}

void RecordingCanvas::push_transform(const Transform2D& t) {
    // Pushed before recording, so the record carries the combined transform and not `t` by itself.
    xf_.push_back(xf_.back() * t);
    add(DrawCall::Kind::PUSH_TRANSFORM).transform = xf_.back();
}

void RecordingCanvas::pop_transform() {
    // A pop without a matching push leaves the base in place but is still recorded. The record is
    // made after the pop, so it shows the transform that is restored.
    if (xf_.size() > 1) xf_.pop_back();
    add(DrawCall::Kind::POP_TRANSFORM);
}

void RecordingCanvas::push_clip(const Rect& r) {
    const Rect& cur = clips_.back();
    float x0 = std::max(cur.x, r.x), y0 = std::max(cur.y, r.y);
    float x1 = std::min(cur.x + cur.w, r.x + r.w), y1 = std::min(cur.y + cur.h, r.y + r.h);
    // A nested clip can only shrink: {100, 100, 200, 200} followed by {250, 50, 100, 100} leaves
    // {250, 100, 50, 50}. Clips that do not meet give zero width or height instead of a negative
    // one. `cur` refers into `clips_`, so it must not be read after this push.
    clips_.push_back({x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)});
    // The record keeps the rect as asked for, while current_clip() gives the intersection.
    add(DrawCall::Kind::PUSH_CLIP).rect = r;
}

void RecordingCanvas::pop_clip() {
    if (clips_.size() > 1) clips_.pop_back();
    add(DrawCall::Kind::POP_CLIP);
}

void RecordingCanvas::push_modulate(Color c) {
    const Color& m = mods_.back();
    mods_.push_back({m.r * c.r, m.g * c.g, m.b * c.b, m.a * c.a});
    // `color` is the pushed factor and `modulate` the product so far: pushing alpha 0.5 twice
    // records 0.5 in `color` both times, but 0.5 and then 0.25 in `modulate`.
    add(DrawCall::Kind::PUSH_MODULATE).color = c;
}

void RecordingCanvas::pop_modulate() {
    if (mods_.size() > 1) mods_.pop_back();
    add(DrawCall::Kind::POP_MODULATE);
}
