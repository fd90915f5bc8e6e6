// Triangles for every Canvas call, in window pixels. Edges get the fringe
// of immediate-mode UI renderers: the shape is drawn half a pixel inside its
// outline at full opacity and fades to nothing half a pixel outside, so every
// edge is one pixel of partial coverage at the real window scale, whatever
// transform is current. Text quads come from the font's atlas pages; every
// page has a white block, so solid shapes between texts stay in one batch.
#include "canvas_geom.h"

#include <algorithm>
#include <cmath>

#include "font_impl.h"

namespace {
constexpr float AA = 1.0f;  // fringe width in pixels


inline float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline uint8_t u8(float v) { return uint8_t(clampf(v, 0, 1) * 255.0f + 0.5f); }

float signed_area(const Vec2* p, size_t n) {
    float a = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++) a += cross(p[j], p[i]);
    return a * 0.5f;
}

// Quarter-octave steps (16, 19, 23, 27, 32, 38, 45, 54, 64, 76, 91, ...): an
// animated text is drawn from the step at or above its size, scaled down by
// at most a fifth, which linear filtering takes in its stride.
int size_step(int px) {
    if (px <= 8) return px;
    const int k = int(std::ceil(4.0 * std::log2(double(px)) - 1e-9));
    const int step = int(std::lround(std::exp2(k / 4.0)));
    return std::min(std::max(step, px), FontImpl::MAX_PIXEL_SIZE);
}

uint64_t text_key(const Font& font, std::string_view text) {
    uint64_t h = 1469598103934665603ull ^ uint64_t(reinterpret_cast<uintptr_t>(&font));
    for (char ch : text) h = (h ^ uint8_t(ch)) * 1099511628211ull;
    return h;
}

bool is_convex(const Vec2* p, size_t n) {
    if (n < 4) return true;
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        float z = cross(b - a, c - b);
        if (std::fabs(z) < 1e-6f) continue;
        int s = z > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}
}  // namespace

GeometryCanvas::GeometryCanvas() {
    vtx_.reserve(16384);
    idx_.reserve(32768);
    cmds_.reserve(64);
    // Segment counts for radii up to 128 px in quarter-pixel steps.
    std::vector<uint16_t> table(512);
    for (size_t i = 0; i < table.size(); ++i) table[i] = uint16_t(circle_segments(float(i) / 4.0f));
    segs_by_radius_ = std::move(table);
    begin_frame(int(VIEW_W), int(VIEW_H));
}

void GeometryCanvas::begin_frame(int pixel_w, int pixel_h) {
    pw_ = std::max(pixel_w, 1);
    ph_ = std::max(pixel_h, 1);
    scale_ = std::min(float(pw_) / VIEW_W, float(ph_) / VIEW_H);
    offset_ = {(float(pw_) - VIEW_W * scale_) * 0.5f, (float(ph_) - VIEW_H * scale_) * 0.5f};
    px_base_ = {{scale_, 0}, {0, scale_}, offset_};
    int x0 = int(std::lround(offset_.x)), y0 = int(std::lround(offset_.y));
    int x1 = int(std::lround(offset_.x + VIEW_W * scale_));
    int y1 = int(std::lround(offset_.y + VIEW_H * scale_));
    view_clip_ = {x0, y0, x1 - x0, y1 - y0};
    xf_.assign(1, Transform2D{});
    px_xf_ = px_base_;
    clips_.assign(1, view_clip_);
    mods_.assign(1, Color::white());
    vtx_.clear();
    idx_.clear();
    cmds_.clear();
    tex_refs_.clear();
    fonts_.clear();
    std::swap(drawn_before_, drawn_);
    drawn_.clear();
    tex_has_white_ = false;
    wu_ = wv_ = 0;
}

void GeometryCanvas::end_frame() {
    for (FontImpl* f : fonts_) f->flush_pages();
    fonts_.clear();
}

// ---- state -------------------------------------------------------------------

GeometryCanvas::Rgba8 GeometryCanvas::pack(Color c) const {
    const Color& m = mods_.back();
    return {u8(c.r * m.r), u8(c.g * m.g), u8(c.b * m.b), u8(c.a * m.a)};
}

float GeometryCanvas::px_scale() const {
    return std::sqrt(std::fabs(cross(px_xf_.x_axis, px_xf_.y_axis)));
}

void GeometryCanvas::set_texture(const Texture* t, const TexturePtr* keep) {
    const ClipRect& clip = clips_.back();
    if (!cmds_.empty() && cmds_.back().tex == t && cmds_.back().clip == clip) return;
    if (!cmds_.empty() && cmds_.back().idx_count == 0) {
        // Nothing drawn with the previous state: reuse the command.
        cmds_.back().tex = t;
        cmds_.back().clip = clip;
    } else {
        Cmd c;
        c.tex = t;
        c.clip = clip;
        c.vtx_start = uint32_t(vtx_.size());
        c.idx_start = uint32_t(idx_.size());
        cmds_.push_back(c);
    }
    if (keep && (tex_refs_.empty() || tex_refs_.back().get() != t)) tex_refs_.push_back(*keep);
    tex_has_white_ = false;
    wu_ = wv_ = 0;
}

void GeometryCanvas::set_solid() {
    const ClipRect& clip = clips_.back();
    if (!cmds_.empty() && cmds_.back().clip == clip &&
        (cmds_.back().tex == nullptr || tex_has_white_))
        return;
    if (solid_page_) {
        set_texture(solid_page_.get(), &solid_page_);
        tex_has_white_ = true;
        wu_ = solid_u_;
        wv_ = solid_v_;
        return;
    }
    set_texture(nullptr, nullptr);
}

void GeometryCanvas::finish_cmd() {
    Cmd& c = cmds_.back();
    c.vtx_count = uint32_t(vtx_.size()) - c.vtx_start;
    c.idx_count = uint32_t(idx_.size()) - c.idx_start;
}

void GeometryCanvas::reserve(size_t nv, size_t ni) {
    vtx_.make_room(nv);
    idx_.make_room(ni);
}

int GeometryCanvas::circle_segments(float r) const {
    // Enough segments that the chord strays at most 0.3 px from the circle.
    r = std::max(r, 0.5f);
    const size_t key = size_t(r * 4.0f);
    if (key < segs_by_radius_.size()) return segs_by_radius_[key];
    const float err = std::min(0.3f, r);
    int n = int(std::ceil(PI / std::acos(1.0f - err / r)));
    return std::clamp(n, 8, 512);
}

void GeometryCanvas::push_transform(const Transform2D& t) {
    xf_.push_back(xf_.back() * t);
    px_xf_ = px_base_ * xf_.back();
}

void GeometryCanvas::pop_transform() {
    if (xf_.size() > 1) xf_.pop_back();
    px_xf_ = px_base_ * xf_.back();
}

void GeometryCanvas::push_clip(const Rect& r) {
    const ClipRect& cur = clips_.back();
    float fx0 = r.x * scale_ + offset_.x, fy0 = r.y * scale_ + offset_.y;
    float fx1 = (r.x + r.w) * scale_ + offset_.x, fy1 = (r.y + r.h) * scale_ + offset_.y;
    int x0 = std::max(int(std::floor(fx0)), cur.x), y0 = std::max(int(std::floor(fy0)), cur.y);
    int x1 = std::min(int(std::ceil(fx1)), cur.x + cur.w);
    int y1 = std::min(int(std::ceil(fy1)), cur.y + cur.h);
    clips_.push_back({x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)});
}

void GeometryCanvas::pop_clip() {
    if (clips_.size() > 1) clips_.pop_back();
}

void GeometryCanvas::push_modulate(Color c) {
    const Color& m = mods_.back();
    mods_.push_back({m.r * c.r, m.g * c.g, m.b * c.b, m.a * c.a});
}

void GeometryCanvas::pop_modulate() {
    if (mods_.size() > 1) mods_.pop_back();
}

// ---- pixel-space primitives ------------------------------------------------------

// Vertex normals (pointing left of the direction of travel), scaled so that
// offsetting by them keeps edges parallel (miter), the miter length capped.
void GeometryCanvas::compute_normals(const Vec2* p, size_t n, bool closed, float max_inv_len2) {
    normals_.resize(n);
    // Edge normals first, into tmp (edge i from p[i] to p[i+1]).
    std::vector<Vec2>& edge = edges_;
    edge.resize(n);
    size_t edges = closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
        Vec2 d = p[(i + 1) % n] - p[i];
        float l2 = d.x * d.x + d.y * d.y;
        if (l2 > 0) d = d * (1.0f / std::sqrt(l2));
        edge[i] = {d.y, -d.x};
    }
    if (!closed) edge[n - 1] = edge[n - 2];
    for (size_t i = 0; i < n; ++i) {
        Vec2 n0 = (i == 0) ? (closed ? edge[n - 1] : edge[0]) : edge[i - 1];
        Vec2 n1 = edge[i];
        Vec2 dm = (n0 + n1) * 0.5f;
        float d2 = dm.x * dm.x + dm.y * dm.y;
        if (d2 > 1e-6f)
            dm = dm * std::min(1.0f / d2, max_inv_len2);
        else
            dm = n1;
        normals_[i] = dm;
    }
}

void GeometryCanvas::triangulate(const Vec2* p, size_t n) {
    // Ear clipping over the index ring; triangles are appended as local
    // indices into ear_idx_ triples (reusing the vector's tail).
    std::vector<uint32_t>& ring = ring_;
    ring.resize(n);
    for (size_t i = 0; i < n; ++i) ring[i] = uint32_t(i);
    ear_idx_.clear();
    const float orient = signed_area(p, n) >= 0 ? 1.0f : -1.0f;
    size_t guard = 0;
    while (ring.size() > 3 && guard < n * n) {
        bool clipped = false;
        size_t m = ring.size();
        for (size_t i = 0; i < m; ++i) {
            uint32_t ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            Vec2 a = p[ia], b = p[ib], c = p[ic];
            if (cross(b - a, c - b) * orient <= 0) continue;  // reflex
            bool inside = false;
            for (size_t k = 0; k < m && !inside; ++k) {
                uint32_t q = ring[k];
                if (q == ia || q == ib || q == ic) continue;
                Vec2 pt = p[q];
                float d1 = cross(b - a, pt - a) * orient, d2 = cross(c - b, pt - b) * orient,
                      d3 = cross(a - c, pt - c) * orient;
                inside = d1 >= 0 && d2 >= 0 && d3 >= 0;
            }
            if (inside) continue;
            ear_idx_.push_back(ia);
            ear_idx_.push_back(ib);
            ear_idx_.push_back(ic);
            ring.erase(ring.begin() + long(i));
            clipped = true;
            break;
        }
        ++guard;
        if (!clipped) break;  // self-intersecting: fan the rest
    }
    for (size_t i = 1; i + 1 < ring.size(); ++i) {
        ear_idx_.push_back(ring[0]);
        ear_idx_.push_back(ring[i]);
        ear_idx_.push_back(ring[i + 1]);
    }
}

namespace {
// Compacts away points within a hundredth of a pixel of the one before
// (and, when closed, a last point equal to the first). Returns the new count.
size_t drop_repeats(Vec2* p, size_t n, bool closed) {
    if (n == 0) return 0;
    size_t m = 1;
    for (size_t i = 1; i < n; ++i) {
        Vec2 d = p[i] - p[m - 1];
        if (d.x * d.x + d.y * d.y > 1e-4f) p[m++] = p[i];
    }
    if (closed && m > 1) {
        Vec2 d = p[m - 1] - p[0];
        if (d.x * d.x + d.y * d.y <= 1e-4f) --m;
    }
    return m;
}
}  // namespace

void GeometryCanvas::fill_px(Vec2* p, size_t n, Rgba8* cols, bool per_vertex, bool convex,
                             float fringe_in, float fringe_out) {
    if (per_vertex) {
        // Keep colours in step with the points they belong to.
        size_t m = n ? 1 : 0;
        for (size_t i = 1; i < n; ++i) {
            Vec2 d = p[i] - p[m - 1];
            if (d.x * d.x + d.y * d.y > 1e-4f) {
                p[m] = p[i];
                cols[m] = cols[i];
                ++m;
            }
        }
        if (m > 1) {
            Vec2 d = p[m - 1] - p[0];
            if (d.x * d.x + d.y * d.y <= 1e-4f) --m;
        }
        n = m;
    } else {
        n = drop_repeats(p, n, true);
    }
    if (n < 3) return;
    set_solid();
    // Normals point to the left of travel; make them point outward.
    float outward = signed_area(p, n) >= 0 ? 1.0f : -1.0f;
    compute_normals(p, n, true, 100.0f);
    reserve(n * 2, n * 9);
    uint32_t b0 = base();
    for (size_t i = 0; i < n; ++i) {
        Vec2 nn = normals_[i] * outward;
        Rgba8 c = cols[per_vertex ? i : 0];
        Rgba8 c0 = c;
        c0.a = 0;
        vert(p[i] - nn * fringe_in, c);
        vert(p[i] + nn * fringe_out, c0);
    }
    if (convex) {
        for (uint32_t i = 2; i < n; ++i) tri(b0, b0 + (i - 1) * 2, b0 + i * 2);
    } else {
        triangulate(p, n);
        for (size_t k = 0; k < ear_idx_.size(); k += 3)
            tri(b0 + ear_idx_[k] * 2, b0 + ear_idx_[k + 1] * 2, b0 + ear_idx_[k + 2] * 2);
    }
    for (uint32_t i = 0, j = uint32_t(n) - 1; i < n; j = i++)
        quad_indices(b0 + i * 2, b0 + j * 2, b0 + j * 2 + 1, b0 + i * 2 + 1);
    finish_cmd();
}

void GeometryCanvas::stroke_px(Vec2* p, size_t n, Rgba8 col, float w, bool closed) {
    n = drop_repeats(p, n, closed);
    if (closed && n < 3) closed = false;
    if (n < 2) return;
    set_solid();
    // Sharp corners would make long spikes; cap the miter at twice the half width.
    compute_normals(p, n, closed, 4.0f);
    Rgba8 c0 = col;
    c0.a = 0;
    const size_t segs = closed ? n : n - 1;
    uint32_t b0 = base();
    if (w <= AA) {
        // Thin line: a one-pixel core fading out on both sides, its opacity
        // scaled by the width.
        Rgba8 cc = col;
        cc.a = uint8_t(float(col.a) * std::max(w, 0.05f) / AA + 0.5f);
        reserve(n * 3, segs * 12);
        for (size_t i = 0; i < n; ++i) {
            Vec2 nn = normals_[i] * AA;
            vert(p[i], cc);
            vert(p[i] + nn, c0);
            vert(p[i] - nn, c0);
        }
        for (size_t s = 0; s < segs; ++s) {
            uint32_t i0 = b0 + uint32_t(s) * 3, i1 = b0 + uint32_t((s + 1) % n) * 3;
            quad_indices(i0, i1, i1 + 1, i0 + 1);
            quad_indices(i0 + 2, i1 + 2, i1, i0);
        }
    } else {
        const float half_in = (w - AA) * 0.5f;
        reserve(n * 4, segs * 18);
        for (size_t i = 0; i < n; ++i) {
            Vec2 nn = normals_[i];
            vert(p[i] + nn * (half_in + AA), c0);
            vert(p[i] + nn * half_in, col);
            vert(p[i] - nn * half_in, col);
            vert(p[i] - nn * (half_in + AA), c0);
        }
        for (size_t s = 0; s < segs; ++s) {
            uint32_t i0 = b0 + uint32_t(s) * 4, i1 = b0 + uint32_t((s + 1) % n) * 4;
            quad_indices(i0, i1, i1 + 1, i0 + 1);
            quad_indices(i0 + 1, i1 + 1, i1 + 2, i0 + 2);
            quad_indices(i0 + 2, i1 + 2, i1 + 3, i0 + 3);
        }
    }
    finish_cmd();
}

// ---- contours ----------------------------------------------------------------------

void GeometryCanvas::transform_tmp() {
    tmp_px_.resize(tmp_.size());
    for (size_t i = 0; i < tmp_.size(); ++i) tmp_px_[i] = to_px(tmp_[i]);
}

void GeometryCanvas::rounded_rect_contour(const Rect& r, float radius) {
    tmp_.clear();
    radius = std::clamp(radius, 0.0f, std::min(std::fabs(r.w), std::fabs(r.h)) * 0.5f);
    if (radius <= 0) {
        tmp_.push_back({r.x, r.y});
        tmp_.push_back({r.x + r.w, r.y});
        tmp_.push_back({r.x + r.w, r.y + r.h});
        tmp_.push_back({r.x, r.y + r.h});
        return;
    }
    int seg = std::max(2, circle_segments(radius * px_scale()) / 4);
    const Vec2 centers[4] = {{r.x + radius, r.y + radius},
                             {r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius}};
    if (size_t(seg) >= quarter_.size()) quarter_.resize(size_t(seg) + 1);
    std::vector<Vec2>& q = quarter_[size_t(seg)];
    if (q.empty())
        for (int i = 0; i <= seg; ++i) {
            float a = PI * 0.5f * float(i) / float(seg);
            q.push_back({std::cos(a), std::sin(a)});
        }
    // Quarter turns of (c, s): (x, y) -> (-y, x) turns by +90 degrees. With
    // a radius of half the box (pills, circles) a corner's last point is the
    // next corner's first: keep it once, so every edge has a direction.
    auto same = [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < 1e-4f; };
    for (int c = 0; c < 4; ++c)
        for (const Vec2& u : q) {
            Vec2 d = c == 0   ? Vec2{-u.x, -u.y}
                     : c == 1 ? Vec2{u.y, -u.x}
                     : c == 2 ? u
                              : Vec2{-u.y, u.x};
            Vec2 pt = centers[c] + d * radius;
            if (tmp_.empty() || !same(tmp_.back(), pt)) tmp_.push_back(pt);
        }
    if (tmp_.size() > 1 && same(tmp_.back(), tmp_.front())) tmp_.pop_back();
}

void GeometryCanvas::ellipse_contour(Vec2 c, Vec2 radii) {
    tmp_.clear();
    int n = circle_segments(std::max(std::fabs(radii.x), std::fabs(radii.y)) * px_scale());
    if (size_t(n) >= circles_.size()) circles_.resize(size_t(n) + 1);
    std::vector<Vec2>& u = circles_[size_t(n)];
    if (u.empty())
        for (int i = 0; i < n; ++i) {
            float a = 2 * PI * float(i) / float(n);
            u.push_back({std::cos(a), std::sin(a)});
        }
    for (const Vec2& d : u) tmp_.push_back({c.x + d.x * radii.x, c.y + d.y * radii.y});
}

int GeometryCanvas::raster_px(const Font& font, std::string_view text, int px) {
    const uint64_t key = text_key(font, text);
    const uint64_t sized = (key ^ uint64_t(px)) * 0x9E3779B97F4A7C15ull;
    drawn_.texts.insert(key);
    drawn_.sized.insert(sized);
    // New this frame, or drawn at this size before: at its own size.
    if (!drawn_before_.texts.count(key) || drawn_before_.sized.count(sized)) return px;
    return size_step(px);
}

// ---- Canvas calls -------------------------------------------------------------------

void GeometryCanvas::draw_rect(const Rect& r, Color c, bool filled, float width) {
    rounded_rect_contour(r, 0);
    transform_tmp();
    Rgba8 col = pack(c);
    if (filled) {
        tmp_cols_.assign(1, col);
        // An upright rect on whole pixels covers them exactly: no fringe
        // (full-window backgrounds would otherwise fade at the window edge).
        auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
        const Vec2* q = tmp_px_.data();
        bool upright = q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x;
        float fr = upright && whole(q[0].x) && whole(q[0].y) && whole(q[2].x) && whole(q[2].y)
                       ? 0.0f
                       : AA * 0.5f;
        fill_px(tmp_px_.data(), 4, tmp_cols_.data(), false, true, fr, fr);
    } else {
        stroke_px(tmp_px_.data(), 4, col, width * px_scale(), true);
    }
}

void GeometryCanvas::draw_line(Vec2 a, Vec2 b, Color c, float width) {
    Vec2 p[2] = {to_px(a), to_px(b)};
    stroke_px(p, 2, pack(c), width * px_scale(), false);
}

void GeometryCanvas::draw_polyline(const std::vector<Vec2>& pts, Color c, float width,
                                   bool closed) {
    tmp_px_.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) tmp_px_[i] = to_px(pts[i]);
    stroke_px(tmp_px_.data(), tmp_px_.size(), pack(c), width * px_scale(), closed);
}

void GeometryCanvas::draw_polygon(const std::vector<Vec2>& pts, Color c) {
    if (pts.size() < 3) return;
    tmp_px_.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) tmp_px_[i] = to_px(pts[i]);
    tmp_cols_.assign(1, pack(c));
    fill_px(tmp_px_.data(), pts.size(), tmp_cols_.data(), false,
            is_convex(tmp_px_.data(), pts.size()), AA * 0.5f, AA * 0.5f);
}

void GeometryCanvas::draw_polygon_colors(const std::vector<Vec2>& pts,
                                         const std::vector<Color>& colors) {
    if (pts.size() < 3 || colors.empty()) return;
    tmp_px_.resize(pts.size());
    std::vector<Rgba8>& cols = vcols_;
    cols.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        tmp_px_[i] = to_px(pts[i]);
        cols[i] = pack(colors[std::min(i, colors.size() - 1)]);
    }
    fill_px(tmp_px_.data(), pts.size(), cols.data(), true, is_convex(tmp_px_.data(), pts.size()),
            AA * 0.5f, AA * 0.5f);
}

void GeometryCanvas::draw_circle(Vec2 center, float radius, Color c) {
    draw_ellipse(center, {radius, radius}, c);
}

void GeometryCanvas::draw_ellipse(Vec2 center, Vec2 radii, Color c) {
    if (radii.x <= 0 || radii.y <= 0) return;
    ellipse_contour(center, radii);
    transform_tmp();
    tmp_cols_.assign(1, pack(c));
    fill_px(tmp_px_.data(), tmp_px_.size(), tmp_cols_.data(), false, true, AA * 0.5f, AA * 0.5f);
}

void GeometryCanvas::draw_arc(Vec2 center, float radius, float a0, float a1, int points, Color c,
                              float width) {
    int segs = std::max(points, 1);
    bool full = std::fabs(a1 - a0) >= 2 * PI - 1e-4f;
    tmp_px_.clear();
    int count = full ? segs : segs + 1;
    for (int i = 0; i < count; ++i) {
        float a = a0 + (a1 - a0) * float(i) / float(segs);
        tmp_px_.push_back(to_px(center + Vec2{std::cos(a), std::sin(a)} * radius));
    }
    stroke_px(tmp_px_.data(), tmp_px_.size(), pack(c), width * px_scale(), full);
}

void GeometryCanvas::draw_style_box(const Rect& r, const BoxStyle& s) {
    const float k = px_scale();
    // Shadow: the box's shape at full shadow colour fading out over
    // shadow_size, moved by the offset.
    if (s.shadow_size > 0 && s.shadow.a > 0) {
        Rect sr{r.x + s.shadow_offset.x, r.y + s.shadow_offset.y, r.w, r.h};
        rounded_rect_contour(sr, s.radius);
        transform_tmp();
        tmp_cols_.assign(1, pack(s.shadow));
        fill_px(tmp_px_.data(), tmp_px_.size(), tmp_cols_.data(), false, true, AA * 0.5f,
                std::max(s.shadow_size * k, AA * 0.5f));
    }
    const float bw = std::clamp(s.border_width, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (s.draw_center && s.bg.a > 0) {
        // With a border the fill stops under the border's middle, so no
        // seam shows between the two.
        float inset = bw > 0 ? bw * 0.5f : 0;
        Rect ir = r.grown(-inset);
        rounded_rect_contour(ir, std::max(s.radius - inset, 0.0f));
        transform_tmp();
        tmp_cols_.assign(1, pack(s.bg));
        fill_px(tmp_px_.data(), tmp_px_.size(), tmp_cols_.data(), false, true, AA * 0.5f,
                AA * 0.5f);
    }
    if (bw > 0 && s.border.a > 0) {
        // The border is a closed stroke along its own middle line.
        Rect mr = r.grown(-bw * 0.5f);
        rounded_rect_contour(mr, std::max(s.radius - bw * 0.5f, 0.0f));
        transform_tmp();
        stroke_px(tmp_px_.data(), tmp_px_.size(), pack(s.border), bw * k, true);
    }
}

void GeometryCanvas::draw_texture_rect(const TexturePtr& t, const Rect& dst, Color tint,
                                       const Rect& src) {
    Vec2 corners[4] = {{dst.x, dst.y},
                       {dst.x + dst.w, dst.y},
                       {dst.x + dst.w, dst.y + dst.h},
                       {dst.x, dst.y + dst.h}};
    draw_texture_quad(t, corners, tint, src);
}

void GeometryCanvas::draw_texture_quad(const TexturePtr& t, const Vec2 corners[4], Color tint,
                                       const Rect& src) {
    if (!t || t->width() <= 0 || t->height() <= 0) return;
    set_texture(t.get(), &t);
    float tw = float(t->width()), th = float(t->height());
    Rect s = (src.w == 0 || src.h == 0) ? Rect{0, 0, tw, th} : src;
    float u0 = s.x / tw, v0 = s.y / th, u1 = (s.x + s.w) / tw, v1 = (s.y + s.h) / th;
    Rgba8 c = pack(tint);
    reserve(4, 6);
    uint32_t b0 = base();
    vert_uv(to_px(corners[0]), c, u0, v0);
    vert_uv(to_px(corners[1]), c, u1, v0);
    vert_uv(to_px(corners[2]), c, u1, v1);
    vert_uv(to_px(corners[3]), c, u0, v1);
    quad_indices(b0, b0 + 1, b0 + 2, b0 + 3);
    finish_cmd();
}

void GeometryCanvas::draw_text(const Font& font, Vec2 pos, std::string_view text, float size,
                               Color c, float outline_size, Color outline) {
    if (text.empty() || size <= 0) return;
    FontImpl& f = *font.impl();
    if (!f.ok) {
        // No font: a box per character, so the layout still shows.
        float adv = size * 0.5f;
        size_t i = 0;
        float x = pos.x;
        while (i < text.size()) {
            uint32_t cp = utf8_next(text, i);
            if (cp != ' ')
                draw_rect({x + adv * 0.1f, pos.y - size * 0.7f, adv * 0.8f, size * 0.7f}, c, false,
                          std::max(size * 0.06f, 1.0f / px_scale()));
            x += adv;
        }
        return;
    }
    if (std::find(fonts_.begin(), fonts_.end(), &f) == fonts_.end()) fonts_.push_back(&f);
    const float k = px_scale();
    const int px =
        raster_px(font, text, std::clamp(int(std::lround(size * k)), 1, FontImpl::MAX_PIXEL_SIZE));
    // Atlas pixels per local unit; glyph boxes are divided by it.
    const float atlas_per_unit = float(px) / size;
    const float inv = 1.0f / atlas_per_unit;
    const float unit_scale = f.scale_for(size);
    // Axis-aligned text sits on whole pixels, which keeps it crisp.
    Vec2 origin = pos;
    const bool axis_aligned = px_xf_.x_axis.y == 0 && px_xf_.y_axis.x == 0;
    if (axis_aligned) {
        Vec2 o = to_px(pos);
        Vec2 snapped{std::round(o.x), std::round(o.y)};
        origin =
            pos + Vec2{(snapped.x - o.x) / px_xf_.x_axis.x, (snapped.y - o.y) / px_xf_.y_axis.y};
    }
    // In atlas pixels, which differ from window pixels above the largest atlas size.
    const int outline_px = (outline_size > 0 && outline.a > 0)
                               ? std::clamp(int(std::lround(0.5f * outline_size * atlas_per_unit)),
                                            1, FontImpl::MAX_OUTLINE)
                               : 0;
    const Rgba8 fill_col = pack(c);
    const Rgba8 line_col = pack(outline);
    // Two passes: every outline first, then every fill, so outlines never
    // cover a neighbouring letter's fill.
    for (int pass = outline_px > 0 ? 0 : 1; pass < 2; ++pass) {
        const int dil = pass == 0 ? outline_px : 0;
        const Rgba8 col = pass == 0 ? line_col : fill_col;
        int prev = -1, pen_units = 0;
        size_t i = 0;
        while (i < text.size()) {
            uint32_t cp = utf8_next(text, i);
            if (cp == '\n' || cp == '\r') continue;
            int g = f.glyph_index(cp);
            if (prev >= 0) pen_units += f.kern(prev, g);
            const GlyphSlot& gs = f.glyph(g, px, dil);
            float pen = float(pen_units) * unit_scale;
            pen_units += f.advance(g);
            prev = g;
            if (gs.page < 0) continue;
            const FontImpl::Page& page = *f.pages[size_t(gs.page)];
            if (cmds_.empty() || cmds_.back().tex != page.tex.get() ||
                !(cmds_.back().clip == clips_.back())) {
                // Close the glyphs queued so far first: an unfinished command
                // looks empty and would be retargeted to the new page.
                if (!cmds_.empty()) finish_cmd();
                set_texture(page.tex.get(), &page.tex);
            }
            tex_has_white_ = true;
            wu_ = page.white_u;
            wv_ = page.white_v;
            if (solid_page_ != page.tex) {
                solid_page_ = page.tex;
                solid_u_ = wu_;
                solid_v_ = wv_;
            }
            float x0 = origin.x + pen + gs.x0 * inv, y0 = origin.y + gs.y0 * inv;
            float x1 = origin.x + pen + gs.x1 * inv, y1 = origin.y + gs.y1 * inv;
            reserve(4, 6);
            uint32_t b0 = base();
            vert_uv(to_px({x0, y0}), col, gs.u0, gs.v0);
            vert_uv(to_px({x1, y0}), col, gs.u1, gs.v0);
            vert_uv(to_px({x1, y1}), col, gs.u1, gs.v1);
            vert_uv(to_px({x0, y1}), col, gs.u0, gs.v1);
            quad_indices(b0, b0 + 1, b0 + 2, b0 + 3);
        }
        if (!cmds_.empty()) finish_cmd();
    }
}
