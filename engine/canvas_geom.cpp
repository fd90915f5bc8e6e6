// Triangles for every Canvas call, in window pixels. Edges get the fringe
// of immediate-mode UI renderers: the shape is drawn half a pixel inside its
// outline at full opacity and fades to nothing half a pixel outside, so every
// edge is one pixel of partial coverage at the real window scale, whatever
// transform is current. Text quads come from the font's atlas pages; every
// page has a white block, so solid shapes between texts stay in one batch.
#include "canvas_geom.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "font_impl.h"

namespace {
constexpr float AA = 1.0f;                 // fringe width in pixels
constexpr float SMALL_SHAPE_PX = 40 * 40;  // see set_solid
// A kept picture's flat middle smaller than this is not worth a batch of its own.
constexpr int FLAT_MIN_PX = 48 * 48;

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
    if (clocked_) settle_.frame(scale_, now_);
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
    preloads_.clear();
    fonts_.clear();
    wanted_.clear();
    std::swap(drawn_before_, drawn_);
    drawn_.clear();
    not_kept_ = 0;
    tex_has_white_ = false;
    wu_ = wv_ = 0;
}

void GeometryCanvas::end_frame() {
    for (FontImpl* f : fonts_) {
        if (settle_.just_settled()) {
            // The glyphs kept for the scales before and during a resize are
            // of pixel sizes no longer drawn; those of the settled size,
            // noted this frame, are made now, together.
            f->drop_pages();
            for (const WantedGlyph& w : wanted_)
                if (w.font == f) f->want(w.glyph, w.px, w.outline);
            f->rasterise_gathered();
        }
        f->flush_pages();
    }
    fonts_.clear();
    wanted_.clear();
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

void GeometryCanvas::set_solid(const Vec2* p, size_t n) {
    const ClipRect& clip = clips_.back();
    // SDL's software renderer fills each untextured triangle through a
    // scratch surface of its bounding box: cheap per pixel, dear per
    // triangle. Small shapes (confetti, fringes of dots) go textured.
    bool untextured = untextured_solids_;
    if (untextured && solid_page_) {
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (size_t i = 1; i < n; ++i) {
            x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
            y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
        }
        untextured = (x1 - x0) * (y1 - y0) > SMALL_SHAPE_PX;
    }
    if (!cmds_.empty() && cmds_.back().clip == clip &&
        (cmds_.back().tex == nullptr || (tex_has_white_ && !untextured)))
        return;
    if (solid_page_ && !untextured) {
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

// A convex polygon as triangles between its left and right chains, walked
// from its top vertex down: each triangle spans only the rows between two
// neighbouring vertices. The same pixels as a fan from one vertex, but a
// software rasteriser visits each triangle's bounding box, and a fan's long
// thin triangles make those boxes cover the shape many times over.
//
// SDL's software renderer reads two consecutive triangles that share an
// edge as a rectangle when a few of their corners line up, without checking
// the rest, and then fills the wrong area. So neighbouring triangles are
// never emitted one after the other, except the two that do form an upright
// rectangle on whole pixels, which it then fills as a rectangle.
void GeometryCanvas::monotone_strip(const Vec2* p, size_t n, uint32_t b0) {
    size_t top = 0, bottom = 0;
    for (size_t i = 1; i < n; ++i) {
        if (p[i].y < p[top].y || (p[i].y == p[top].y && p[i].x < p[top].x)) top = i;
        if (p[i].y > p[bottom].y || (p[i].y == p[bottom].y && p[i].x > p[bottom].x)) bottom = i;
    }
    strip_.clear();
    size_t a = top, b = top;
    while (a != bottom || b != bottom) {
        const size_t na = (a + 1) % n, nb = (b + n - 1) % n;
        const bool step_a = b == bottom || (a != bottom && p[na].y <= p[nb].y);
        const size_t next = step_a ? na : nb;
        if (next != a && next != b && a != b)
            strip_.push_back({uint32_t(a), uint32_t(b), uint32_t(next)});
        (step_a ? a : b) = next;
        if (a == b) break;  // both chains met at the bottom
    }
    // The upright rectangle, if two neighbours make one.
    auto upright_pair = [&](const std::array<uint32_t, 3>& s, const std::array<uint32_t, 3>& t) {
        float xs[6], ys[6];
        for (int k = 0; k < 3; ++k) {
            xs[k] = p[s[size_t(k)]].x, ys[k] = p[s[size_t(k)]].y;
            xs[k + 3] = p[t[size_t(k)]].x, ys[k + 3] = p[t[size_t(k)]].y;
        }
        const float x0 = *std::min_element(xs, xs + 6), x1 = *std::max_element(xs, xs + 6);
        const float y0 = *std::min_element(ys, ys + 6), y1 = *std::max_element(ys, ys + 6);
        for (int k = 0; k < 6; ++k)
            if ((xs[k] != x0 && xs[k] != x1) || (ys[k] != y0 && ys[k] != y1)) return false;
        // It fills the rectangle by whole pixels, which only matches the
        // triangles' coverage when the corners sit on whole pixels.
        for (float v : {x0, x1, y0, y1})
            if (v != std::round(v)) return false;
        return true;
    };
    size_t pair = strip_.size();
    for (size_t i = 0; i + 1 < strip_.size(); ++i)
        if (upright_pair(strip_[i], strip_[i + 1])) {
            pair = i;
            break;
        }
    auto emit = [&](const std::array<uint32_t, 3>& t) {
        tri(b0 + t[0] * 2, b0 + t[1] * 2, b0 + t[2] * 2);
    };
    if (pair < strip_.size()) {
        emit(strip_[pair]);
        emit(strip_[pair + 1]);
        strip_.erase(strip_.begin() + long(pair), strip_.begin() + long(pair) + 2);
    }
    const size_t m = strip_.size();
    if (m >= 5) {
        // Interleave the two halves: emitted neighbours lie at least three apart.
        const size_t h = (m + 1) / 2;
        for (size_t i = 0; i < h; ++i) {
            emit(strip_[i]);
            if (h + i < m) emit(strip_[h + i]);
        }
    } else {
        // Too few to keep apart: each on vertices of its own.
        const uint32_t start = cmds_.back().vtx_start;
        for (const auto& t : strip_) {
            reserve(3, 3);
            const uint32_t v0 = base();
            for (uint32_t k : t) vtx_.push_unchecked(vtx_[start + b0 + k * 2]);
            tri(v0, v0 + 1, v0 + 2);
        }
    }
}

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
    set_solid(p, n);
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
    if (convex && !per_vertex) {
        monotone_strip(p, n, b0);
    } else if (convex) {
        for (uint32_t i = 2; i < n; ++i) tri(b0, b0 + (i - 1) * 2, b0 + i * 2);
    } else {
        triangulate(p, n);
        for (size_t k = 0; k < ear_idx_.size(); k += 3)
            tri(b0 + ear_idx_[k] * 2, b0 + ear_idx_[k + 1] * 2, b0 + ear_idx_[k + 2] * 2);
    }
    const bool split_fringes = !per_vertex && cmds_.back().tex == nullptr;
    for (uint32_t i = 0, j = uint32_t(n) - 1; i < n; j = i++) {
        if (split_fringes && fringe_pieces(b0 + j * 2, b0 + i * 2)) continue;
        quad_indices(b0 + i * 2, b0 + j * 2, b0 + j * 2 + 1, b0 + i * 2 + 1);
    }
    finish_cmd();
}

// A long slanted edge's fringe is one thin quad whose bounding box is huge;
// a software rasteriser walks all of it. In pieces of a few dozen pixels the
// same pixels cost a fraction. Untextured fills only: their fringe colours
// are the same all along an edge.
bool GeometryCanvas::fringe_pieces(uint32_t j, uint32_t i) {
    constexpr float PIECE = 32;
    const uint32_t start = cmds_.back().vtx_start;
    const Vertex vj_in = vtx_[start + j], vj_out = vtx_[start + j + 1];
    const Vertex vi_in = vtx_[start + i], vi_out = vtx_[start + i + 1];
    const float dx = vi_in.x - vj_in.x, dy = vi_in.y - vj_in.y;
    if (std::fabs(dx) < 8 || std::fabs(dy) < 8) return false;  // upright edges are thin already
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 2 * PIECE) return false;
    const int m = int(std::ceil(len / PIECE));
    reserve(size_t(m) * 2, size_t(m) * 6);
    uint32_t prev_in = j, prev_out = j + 1;
    for (int k = 1; k <= m; ++k) {
        uint32_t in = i, out = i + 1;
        if (k < m) {
            const float t = float(k) / float(m);
            auto mix = [t](Vertex a, const Vertex& b) {
                a.x += (b.x - a.x) * t;
                a.y += (b.y - a.y) * t;
                return a;
            };
            in = base();
            vtx_.push_unchecked(mix(vj_in, vi_in));
            vtx_.push_unchecked(mix(vj_out, vi_out));
            out = in + 1;
        }
        quad_indices(in, prev_in, prev_out, out);
        prev_in = in;
        prev_out = out;
    }
    return true;
}

void GeometryCanvas::stroke_px(Vec2* p, size_t n, Rgba8 col, float w, bool closed) {
    n = drop_repeats(p, n, closed);
    if (closed && n < 3) closed = false;
    if (n < 2) return;
    set_solid(p, n);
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

void HashSet64::insert(uint64_t k) {
    k = stored(k);
    if ((count_ + 1) * 2 > table_.size()) {
        std::vector<uint64_t> old(std::max<size_t>(64, table_.size() * 2), 0);
        old.swap(table_);
        count_ = 0;
        for (uint64_t o : old)
            if (o) insert(o);
    }
    const size_t mask = table_.size() - 1;
    for (size_t i = slot(k) & mask;; i = (i + 1) & mask) {
        if (table_[i] == k) return;
        if (!table_[i]) {
            table_[i] = k;
            ++count_;
            return;
        }
    }
}

bool HashSet64::contains(uint64_t k) const {
    if (table_.empty()) return false;
    k = stored(k);
    const size_t mask = table_.size() - 1;
    for (size_t i = slot(k) & mask; table_[i]; i = (i + 1) & mask)
        if (table_[i] == k) return true;
    return false;
}

void HashSet64::clear() {
    if (count_) std::fill(table_.begin(), table_.end(), uint64_t(0));
    count_ = 0;
}

int GeometryCanvas::raster_px(const Font& font, std::string_view text, int px) {
    const uint64_t key = text_key(font, text);
    const uint64_t sized = (key ^ uint64_t(px)) * 0x9E3779B97F4A7C15ull;
    drawn_.texts.insert(key);
    drawn_.sized.insert(sized);
    // A window being resized: each new scale would be a new size for every
    // text on the screen. (Its first settled frame only notes the glyphs of
    // its own sizes, which the next one draws.)
    if (!settle_.settled() || settle_.just_settled()) return size_step(px);
    // New this frame, or drawn at this size before: at its own size.
    if (!drawn_before_.texts.contains(key) || drawn_before_.sized.contains(sized)) return px;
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
    if (pictures_ && draw_style_box_picture(r, s)) return;
    draw_style_box_shapes(r, s);
}

namespace {
// FNV-1a over the bytes of plain values.
struct KeyHash {
    uint64_t h = 1469598103934665603ull;
    template <typename T>
    void add(const T& v) {
        const auto* b = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};
}  // namespace

bool GeometryCanvas::upright() const {
    return px_xf_.x_axis.y == 0 && px_xf_.y_axis.x == 0 && px_xf_.x_axis.x > 0 &&
           px_xf_.y_axis.y > 0;
}

bool GeometryCanvas::draw_style_box_picture(const Rect& r, const BoxStyle& s) {
    if (r.w <= 0 || r.h <= 0) return false;
    Rect bounds = r;
    if (s.shadow_size > 0 && s.shadow.a > 0) {
        // The shadow fades out over shadow_size, and at least half a pixel.
        const float reach = std::max(s.shadow_size, AA * 0.5f / std::max(px_scale(), 1e-3f));
        const Rect shade =
            Rect{r.x + s.shadow_offset.x, r.y + s.shadow_offset.y, r.w, r.h}.grown(reach);
        const float x0 = std::min(r.x, shade.x), y0 = std::min(r.y, shade.y);
        bounds = {x0, y0, std::max(r.x + r.w, shade.x + shade.w) - x0,
                  std::max(r.y + r.h, shade.y + shade.h) - y0};
    }
    KeyHash key;
    for (float v : {r.x - bounds.x, r.y - bounds.y, r.w, r.h, s.radius, s.border_width,
                    s.shadow_size, s.shadow_offset.x, s.shadow_offset.y})
        key.add(v);
    for (const Color& c : {s.bg, s.border, s.shadow}) key.add(c);
    key.add(s.draw_center);
    return draw_kept_px(key.h, bounds, [&](GeometryCanvas& g) { g.draw_style_box_shapes(r, s); });
}

void GeometryCanvas::draw_kept(uint64_t key, const Rect& bounds,
                               const std::function<void(Canvas&)>& paint, bool opaque) {
    if (draw_kept_px(
            key, bounds, [&](GeometryCanvas& g) { paint(g); }, opaque))
        return;
    paint(*this);
}

bool GeometryCanvas::draw_kept_px(uint64_t key, const Rect& bounds,
                                  const std::function<void(GeometryCanvas&)>& paint, bool opaque) {
    // Upright and unmirrored only: then the picture lands on whole pixels.
    if (!pictures_ || !upright() || bounds.w <= 0 || bounds.h <= 0) return false;
    const Vec2 a = to_px({bounds.x, bounds.y});
    const Vec2 b = to_px({bounds.x + bounds.w, bounds.y + bounds.h});
    // Opaque to its edges only where they fall on whole pixels or outside
    // the clip; a pixel half covered is blended like any other shape's.
    const ClipRect& clip = clips_.back();
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    opaque = opaque && (whole(a.x) || a.x <= float(clip.x)) &&
             (whole(a.y) || a.y <= float(clip.y)) &&
             (whole(b.x) || b.x >= float(clip.x + clip.w)) &&
             (whole(b.y) || b.y >= float(clip.y + clip.h));
    // Room for the fringes, but an opaque picture is its bounds' own pixels.
    auto lo = [&](float v) { return int(opaque ? std::round(v) : std::floor(v - AA)); };
    auto hi = [&](float v) { return int(opaque ? std::round(v) : std::ceil(v + AA)); };
    const int FX = lo(a.x), FY = lo(a.y);
    // Only what the clip lets show: a backdrop filling the view makes a
    // picture opaque to its edges, which the renderer copies, not blends.
    const int X0 = std::max(FX, clip.x), Y0 = std::max(FY, clip.y);
    const int w = std::min(hi(b.x), clip.x + clip.w) - X0;
    const int h = std::min(hi(b.y), clip.y + clip.h) - Y0;
    if (w <= 0 || h <= 0) return true;  // nothing of it shows
    // Tiny shapes cost less drawn; huge ones would hold too much memory.
    if (w * h < 256 || w > 2048 || h > 2048) return false;
    // Where it lands within its first pixel, how much the clip cut off, its
    // scale and its tint count too.
    KeyHash k;
    k.add(key);
    for (float v : {a.x - float(FX), a.y - float(FY), px_xf_.x_axis.x, px_xf_.y_axis.y}) k.add(v);
    for (int v : {X0 - FX, Y0 - FY, w, h}) k.add(v);
    k.add(opaque);
    k.add(pack(Color::white()));
    TexturePtr pic = pictures_->find(k.h);
    if (!pic) {
        // Made once the same shapes come again: what moves or fades never
        // repeats and stays shapes.
        // Nor while the window's scale is changing: every frame would make
        // pictures for a scale that is gone by the next.
        if (!settle_.settled() || !pictures_->seen_before(k.h)) {
            ++not_kept_;
            return false;
        }
        if (!scratch_) scratch_ = std::make_unique<GeometryCanvas>();
        GeometryCanvas& g = *scratch_;
        g.begin_frame(w, h);
        g.set_untextured_solids(true);
        // The same pixel mapping, moved so the picture starts at (X0, Y0).
        g.scale_ = scale_;
        g.px_base_ = Transform2D::translation({-float(X0), -float(Y0)}) * px_xf_;
        g.px_xf_ = g.px_base_;
        g.offset_ = offset_ - Vec2{float(X0), float(Y0)};  // for clip rects in view units
        g.view_clip_ = {0, 0, w, h};
        g.clips_.assign(1, g.view_clip_);
        g.mods_.assign(1, mods_.back());
        paint(g);
        pic = pictures_->make(k.h, w, h, g, opaque && pack(Color::white()).a == 255);
        if (!pic) {
            ++not_kept_;
            return false;
        }
    }
#ifndef __EMSCRIPTEN__
    PixelBox flat;
    std::array<uint8_t, 4> rgba;
    if (lean_fill_ && pictures_->flat_part(k.h, flat, rgba) && flat.w * flat.h >= FLAT_MIN_PX) {
        draw_picture_around(pic, X0, Y0, w, h, flat, rgba);
        return true;
    }
#endif
    draw_picture_px(pic, float(X0), float(Y0), float(X0 + w), float(Y0 + h));
    return true;
}

void GeometryCanvas::draw_picture_around(const TexturePtr& pic, int x0, int y0, int w, int h,
                                         const PixelBox& f, std::array<uint8_t, 4> rgba) {
    // Four bands around the middle, then the middle: they share only edges
    // on whole pixels, so each pixel is drawn once, from the same texel.
    const PixelBox bands[4] = {{0, 0, w, f.y},
                               {0, f.y + f.h, w, h - f.y - f.h},
                               {0, f.y, f.x, f.h},
                               {f.x + f.w, f.y, w - f.x - f.w, f.h}};
    set_texture(pic.get(), &pic);
    const Rgba8 white{255, 255, 255, 255};
    const float iw = 1.0f / float(w), ih = 1.0f / float(h);
    reserve(16, 24);
    for (const PixelBox& b : bands) {
        if (b.empty()) continue;
        const float u0 = float(b.x) * iw, v0 = float(b.y) * ih;
        const float u1 = float(b.x + b.w) * iw, v1 = float(b.y + b.h) * ih;
        const float X = float(x0 + b.x), Y = float(y0 + b.y);
        const uint32_t b0 = base();
        vert_uv({X, Y}, white, u0, v0);
        vert_uv({X + float(b.w), Y}, white, u1, v0);
        vert_uv({X + float(b.w), Y + float(b.h)}, white, u1, v1);
        vert_uv({X, Y + float(b.h)}, white, u0, v1);
        quad_indices(b0, b0 + 1, b0 + 2, b0 + 3);
    }
    finish_cmd();
    if (rgba[3] == 0) return;  // a hole (an outline's middle): nothing to draw
    set_texture(nullptr, nullptr);
    const Rgba8 c{rgba[0], rgba[1], rgba[2], rgba[3]};
    const float X = float(x0 + f.x), Y = float(y0 + f.y);
    reserve(4, 6);
    const uint32_t b0 = base();
    vert_uv({X, Y}, c, 0, 0);
    vert_uv({X + float(f.w), Y}, c, 0, 0);
    vert_uv({X + float(f.w), Y + float(f.h)}, c, 0, 0);
    vert_uv({X, Y + float(f.h)}, c, 0, 0);
    quad_indices(b0, b0 + 1, b0 + 2, b0 + 3);
    finish_cmd();
}

bool GeometryCanvas::draw_ahead(const std::function<void(Canvas&)>& paint) {
#ifdef __EMSCRIPTEN__
    // Left out of the browser's build, whose wasm is at its size limit.
    (void)paint;
    return true;
#else
    if (!pictures_) return true;
    if (!settle_.settled() || settle_.just_settled()) return false;
    // The same pixels, pictures and settled scale as this frame's; its
    // triangles are never drawn.
    if (!ahead_) ahead_ = std::make_unique<GeometryCanvas>();
    GeometryCanvas& g = *ahead_;
    g.begin_frame(pw_, ph_);
    g.settle_ = settle_;
    g.untextured_solids_ = untextured_solids_;
    g.pictures_ = pictures_;
    g.ahead_only_ = true;
    g.not_kept_ = 0;
    paint(g);
    g.end_frame();  // the glyphs it rasterised go to their pages
    return g.not_kept_ == 0;
#endif
}

void GeometryCanvas::draw_picture_px(const TexturePtr& pic, float x0, float y0, float x1,
                                     float y1) {
    set_texture(pic.get(), &pic);
    const Rgba8 white{255, 255, 255, 255};
    reserve(4, 6);
    const uint32_t b0 = base();
    vert_uv({x0, y0}, white, 0, 0);
    vert_uv({x1, y0}, white, 1, 0);
    vert_uv({x1, y1}, white, 1, 1);
    vert_uv({x0, y1}, white, 0, 1);
    quad_indices(b0, b0 + 1, b0 + 2, b0 + 3);
    finish_cmd();
}

void GeometryCanvas::draw_style_box_shapes(const Rect& r, const BoxStyle& s) {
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

bool trim_to_visible(const PixelBox& v, int tw, int th, Rect& s, Vec2 p[4]) {
    if (v == PixelBox{0, 0, tw, th} || s.w <= 0 || s.h <= 0) return true;
    if (v.empty()) return false;
    // A parallelogram maps its texels linearly, so a part of it cut along
    // texel lines samples every point as the whole did; any other quad is
    // two triangles with maps of their own, kept whole.
    const Vec2 skew = p[0] + p[2] - p[1] - p[3];
    if (std::fabs(skew.x) > 0.01f || std::fabs(skew.y) > 0.01f) return true;
    // Linear filtering reads half a texel past what shows; a whole texel
    // of margin keeps every pixel with any of it inside the quad.
    const float x0 = std::max(s.x, float(v.x - 1)), y0 = std::max(s.y, float(v.y - 1));
    const float x1 = std::min(s.x + s.w, float(v.x + v.w + 1));
    const float y1 = std::min(s.y + s.h, float(v.y + v.h + 1));
    if (x0 >= x1 || y0 >= y1) return false;
    if (x0 == s.x && y0 == s.y && x1 == s.x + s.w && y1 == s.y + s.h) return true;
    const float a0 = (x0 - s.x) / s.w, a1 = (x1 - s.x) / s.w;
    const float b0 = (y0 - s.y) / s.h, b1 = (y1 - s.y) / s.h;
    const Vec2 o = p[0], ex = p[1] - p[0], ey = p[3] - p[0];
    p[0] = o + ex * a0 + ey * b0;
    p[1] = o + ex * a1 + ey * b0;
    p[2] = o + ex * a1 + ey * b1;
    p[3] = o + ex * a0 + ey * b1;
    s = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void GeometryCanvas::draw_texture_quad(const TexturePtr& t, const Vec2 corners[4], Color tint,
                                       const Rect& src) {
    if (!t || t->width() <= 0 || t->height() <= 0) return;
    float tw = float(t->width()), th = float(t->height());
    Rect s = (src.w == 0 || src.h == 0) ? Rect{0, 0, tw, th} : src;
    const Vec2 p[4] = {to_px(corners[0]), to_px(corners[1]), to_px(corners[2]), to_px(corners[3])};
    // The quad stays as it is, so every pixel gets the texel it would have
    // (moving its corners would move the renderer's interpolation by a
    // rounding); a clip around the part that shows keeps the rest unshaded.
    bool clipped = false;
#ifndef __EMSCRIPTEN__  // a browser draws with WebGL on a GPU: not worth its bytes there
    if (lean_fill_) {
        Rect ts = s;
        Vec2 tp[4] = {p[0], p[1], p[2], p[3]};
        if (!trim_to_visible(t->visible(), t->width(), t->height(), ts, tp)) return;  // none shows
        if (!(ts == s)) {
            float x0 = tp[0].x, y0 = tp[0].y, x1 = tp[0].x, y1 = tp[0].y;
            for (const Vec2& q : tp) {
                x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
                x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
            }
            const ClipRect& cur = clips_.back();
            const int cx0 = std::max(int(std::floor(x0)), cur.x);
            const int cy0 = std::max(int(std::floor(y0)), cur.y);
            const int cx1 = std::min(int(std::ceil(x1)), cur.x + cur.w);
            const int cy1 = std::min(int(std::ceil(y1)), cur.y + cur.h);
            if (cx1 <= cx0 || cy1 <= cy0) return;
            clips_.push_back({cx0, cy0, cx1 - cx0, cy1 - cy0});
            clipped = true;
        }
    }
#endif
    set_texture(t.get(), &t);
    float u0 = s.x / tw, v0 = s.y / th, u1 = (s.x + s.w) / tw, v1 = (s.y + s.h) / th;
    Rgba8 c = pack(tint);
    reserve(4, 6);
    uint32_t b0 = base();
    vert_uv(p[0], c, u0, v0);
    vert_uv(p[1], c, u1, v0);
    vert_uv(p[2], c, u1, v1);
    vert_uv(p[3], c, u0, v1);
    quad_indices(b0, b0 + 1, b0 + 2, b0 + 3);
    finish_cmd();
    if (clipped) clips_.pop_back();
}

bool GeometryCanvas::washed_px(const TexturePtr& t, const Rect& dst, Color wash, Color tint,
                               WashedPx& out) {
    if (!pictures_ || !t || !upright() || !settle_.settled()) return false;
    const Vec2 a = to_px({dst.x, dst.y}), b = to_px({dst.x + dst.w, dst.y + dst.h});
    out.x0 = std::round(a.x), out.y0 = std::round(a.y);
    out.x1 = std::round(b.x), out.y1 = std::round(b.y);
    // The picture is drawn untinted: no modulation, and an opaque tint.
    const Rgba8 m = pack(Color::white()), c = pack(wash), k = pack(tint);
    out.wash = {c.r, c.g, c.b, c.a};
    out.tint = {k.r, k.g, k.b};
    return out.x1 > out.x0 && out.y1 > out.y0 && m.a == 255 && m.r == 255 && m.g == 255 &&
           m.b == 255 && k.a == 255;
}

void GeometryCanvas::draw_texture_washed(const TexturePtr& t, const Rect& dst, Color wash,
                                         Color tint) {
    // Drawn ahead, a washed layer is only asked for: it is made on a helper
    // thread, not in this frame.
    if (ahead_only_) return preload_washed(t, dst, wash, tint);
    WashedPx p;
    if (washed_px(t, dst, wash, tint, p))
        if (TexturePtr pic =
                pictures_->washed(t, int(p.x1 - p.x0), int(p.y1 - p.y0), p.wash, p.tint)) {
            draw_picture_px(pic, p.x0, p.y0, p.x1, p.y1);
            return;
        }
    Canvas::draw_texture_washed(t, dst, wash, tint);
}

void GeometryCanvas::preload_washed(const TexturePtr& t, const Rect& dst, Color wash, Color tint) {
    WashedPx p;
    if (washed_px(t, dst, wash, tint, p))
        pictures_->prepare_washed(t, int(p.x1 - p.x0), int(p.y1 - p.y0), p.wash, p.tint);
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
    f.set_view_scale(scale_);
    const float k = px_scale();
    const int own_px = std::clamp(int(std::lround(size * k)), 1, FontImpl::MAX_PIXEL_SIZE);
    const int px = raster_px(font, text, own_px);
    // In atlas pixels, which differ from window pixels above the largest atlas size.
    auto outline_at = [&](int atlas_px) {
        return (outline_size > 0 && outline.a > 0)
                   ? std::clamp(int(std::lround(0.5f * outline_size * (float(atlas_px) / size))), 1,
                                FontImpl::MAX_OUTLINE)
                   : 0;
    };
    if (settle_.just_settled()) {
        // Noted in the order drawing asks for them: outlines, then fills.
        const int own_outline = outline_at(own_px);
        for (int pass = own_outline > 0 ? 0 : 1; pass < 2; ++pass)
            for (size_t i = 0; i < text.size();) {
                const uint32_t cp = utf8_next(text, i);
                if (cp != '\n' && cp != '\r')
                    wanted_.push_back({&f, f.glyph_index(cp), own_px, pass == 0 ? own_outline : 0});
            }
    }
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
    const int outline_px = outline_at(px);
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
