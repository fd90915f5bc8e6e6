#include "picture_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

std::vector<ShapePart> shape_parts(const GeometryCanvas& g) {
    std::vector<ShapePart> parts;
    for (const auto& c : g.commands()) {
        if (c.idx_count == 0 || c.tex || c.clip.w <= 0 || c.clip.h <= 0) continue;
        parts.push_back({SDL_Rect{c.clip.x, c.clip.y, c.clip.w, c.clip.h}, c.vtx_start,
                         c.vtx_count, c.idx_start, c.idx_count});
    }
    return parts;
}

bool draw_shapes_with_sdl(uint32_t* px, int w, int h, int y0, int y1, const PictureShapes& s) {
    SDL_Surface* surf =
        SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = surf ? SDL_CreateSoftwareRenderer(surf) : nullptr;
    if (!r) {
        if (surf) SDL_FreeSurface(surf);
        return false;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    const SDL_Rect band{0, y0, w, y1 - y0};
    for (const ShapePart& part : *s.parts) {
        SDL_Rect clip;
        if (!SDL_IntersectRect(&part.clip, &band, &clip)) continue;
        SDL_RenderSetClipRect(r, &clip);
        SDL_RenderGeometry(r, nullptr, reinterpret_cast<const SDL_Vertex*>(&s.vtx[part.vtx_start]),
                           int(part.vtx_count), &s.idx[part.idx_start], int(part.idx_count));
    }
    SDL_RenderFlush(r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surf);
    return true;
}

#ifndef __EMSCRIPTEN__
namespace {
using Vertex = GeometryCanvas::Vertex;

// SDL's rects: empty when either side is not positive, and an intersection
// with an empty one is empty.
struct Box {
    int x, y, w, h;
    bool empty() const { return w <= 0 || h <= 0; }
};
Box intersect(Box a, Box b) {
    if (a.empty() || b.empty()) return {a.x, a.y, 0, 0};
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

struct Target {
    uint32_t* px;
    int w;
    Box clip;  // within the pixels
};

uint32_t argb(const Vertex& v) {
    return uint32_t(v.a) << 24 | uint32_t(v.r) << 16 | uint32_t(v.g) << 8 | v.b;
}

// SDL's MMX blender of a surface with per-pixel alpha onto ARGB8888: each
// channel's share taken by a multiply and a shift by 8, alpha against 255,
// the fully transparent skipped and the opaque copied.
[[gnu::always_inline]] inline void blend_pixel(uint32_t& d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 0) return;
    if (a == 255) {
        d = s;
        return;
    }
    const uint32_t ia = 255 - a, dv = d;
    auto ch = [&](int sh) {
        return ((((s >> sh) & 255) * a >> 8) + (((dv >> sh) & 255) * ia >> 8)) << sh;
    };
    d = ch(0) | ch(8) | ch(16) | ((a * 255 >> 8) + ((dv >> 24) * ia >> 8)) << 24;
}

// The same blend of one colour over a run of pixels, four at a time: the
// source's shares are the same for every pixel.
void blend_span(uint32_t* d, int n, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 0) return;
    if (a == 255) {
        std::fill(d, d + n, s);
        return;
    }
    int x = 0;
#ifdef __SSE2__
    const uint32_t ia = 255 - a;
    auto share = [&](int sh) { return int16_t(((s >> sh) & 255) * a >> 8); };
    const __m128i add = _mm_setr_epi16(share(0), share(8), share(16), int16_t(a * 255 >> 8),
                                       share(0), share(8), share(16), int16_t(a * 255 >> 8));
    const __m128i mul = _mm_set1_epi16(int16_t(ia)), zero = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        const __m128i lo = _mm_add_epi16(
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), mul), 8), add);
        const __m128i hi = _mm_add_epi16(
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), mul), 8), add);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x) blend_pixel(d[x], s);
}

// The blend of a run of pixels each of its own colour and alpha; `src` has
// room for a multiple of four, and `room` pixels from `d` on are the row's,
// so the last few go four at a time too, padded with clear ones, which
// leave their pixels as they were.
void blend_row(uint32_t* d, uint32_t* src, int n, int room) {
    int x = 0;
#ifdef __SSE2__
    if (n % 4 && room >= (n + 3) / 4 * 4) {
        std::fill(src + n, src + (n + 3) / 4 * 4, 0u);
        n = (n + 3) / 4 * 4;
    }
    const __m128i zero = _mm_setzero_si128(), amask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i alpha_lanes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i all255 = _mm_set1_epi16(255);
    // Two pixels as 16-bit lanes: source times (a, a, a, 255), the pixel
    // under it times 255 - a, each shifted by 8.
    auto two = [&](__m128i s16, __m128i d16) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        const __m128i sm = _mm_or_si128(a, alpha_lanes), dm = _mm_xor_si128(a, all255);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, sm), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d16, dm), 8));
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        const __m128i mixed = _mm_packus_epi16(
            two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(dv, zero)),
            two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(dv, zero)));
        const __m128i a = _mm_and_si128(s, amask);
        const __m128i clear = _mm_cmpeq_epi32(a, zero), full = _mm_cmpeq_epi32(a, amask);
        const __m128i keep = _mm_or_si128(_mm_and_si128(clear, dv), _mm_and_si128(full, s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                         _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, full), mixed), keep));
    }
#endif
    for (; x < n; ++x) blend_pixel(d[x], src[x]);
}

// SDL_BlendFillRect's blend on ARGB8888: the colour taken times its alpha
// over 255, the pixel's times the rest.
void fill_rect(const Target& t, Box r, const Vertex& c) {
    r = intersect(r, t.clip);
    if (r.empty()) return;
    const unsigned a = c.a, ia = 255 - a;
    const unsigned cr = c.r * a / 255, cg = c.g * a / 255, cb = c.b * a / 255;
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = t.px + size_t(y) * size_t(t.w) + r.x;
        int x = 0;
#ifdef __SSE2__
        // x / 255 for x <= 65535 is (x * 0x8081) >> 23.
        const __m128i add = _mm_setr_epi16(int16_t(cb), int16_t(cg), int16_t(cr), int16_t(a),
                                           int16_t(cb), int16_t(cg), int16_t(cr), int16_t(a));
        const __m128i mul = _mm_set1_epi16(int16_t(ia)), zero = _mm_setzero_si128();
        const __m128i by255 = _mm_set1_epi16(int16_t(0x8081));
        auto part = [&](__m128i p) {
            return _mm_add_epi16(_mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(p, mul), by255), 7),
                                 add);
        };
        for (; x + 4 <= r.w; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(row + x),
                _mm_packus_epi16(part(_mm_unpacklo_epi8(v, zero)), part(_mm_unpackhi_epi8(v, zero))));
        }
#endif
        for (; x < r.w; ++x) {
            const uint32_t d = row[x];
            const unsigned sr = ia * ((d >> 16) & 255) / 255 + cr;
            const unsigned sg = ia * ((d >> 8) & 255) / 255 + cg;
            const unsigned sb = ia * (d & 255) / 255 + cb;
            const unsigned sa = ia * (d >> 24) / 255 + a;
            row[x] = sa << 24 | sr << 16 | sg << 8 | sb;
        }
    }
}

// Points on the half-pixel grid SDL rasterises triangles on: whole pixels
// (truncated towards zero), doubled, so pixel centres are odd.
struct Pt {
    int x, y;
};
Pt grid(const Vertex& v) { return {int(v.x) * 2, int(v.y) * 2}; }

int cross(Pt a, Pt b, int cx, int cy) { return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x); }

bool top_left(Pt a, Pt b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// floor(n / d) for d > 0, from a multiply by 1 / d put right (a step
// for truncating a negative one, and the product's rounding).
inline int64_t floor_div(int64_t n, int64_t d, double inv) {
    int64_t q = int64_t(double(n) * inv);
    while (q * d > n) --q;
    while ((q + 1) * d <= n) ++q;
    return q;
}

int64_t floor_div(int64_t n, int64_t d) {  // d > 0
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// One edge's test, base + x * step >= 0 along a row, base growing by `down`
// from row to row: the bound it puts on x (the first x kept when step > 0,
// the last when step < 0), and how far the bound's row is past it, stepped
// down the rows exactly without a division.
struct Edge {
    int64_t step, m, base, bound = 0, rem = 0, dq = 0, dr = 0;
    Edge(int64_t base0, int64_t s, int64_t down) : step(s), m(s < 0 ? -s : s), base(base0) {
        if (step == 0) {
            dq = down;
            return;
        }
        const int64_t f = floor_div(base, m);
        rem = base - f * m;
        bound = step > 0 ? -f : f;
        dq = floor_div(down, m);
        dr = down - dq * m;
    }
    void keep(int& lo, int& hi) const {
        if (step == 0) {
            if (base < 0) hi = lo;
        } else if (step > 0) {
            if (bound > lo) lo = int(std::min<int64_t>(bound, hi));
        } else if (bound + 1 < hi) {
            hi = int(std::max<int64_t>(bound + 1, lo));
        }
    }
    void next() {
        if (step == 0) {
            base += dq;
            return;
        }
        rem += dr;
        const int64_t carry = rem >= m;
        if (carry) rem -= m;
        bound += step > 0 ? -(dq + carry) : dq + carry;
    }
};

// SDL_SW_FillTriangle with blending: the pixels whose centres pass its
// edge functions (top-left rule), their colours interpolated as it does,
// blended as its surface of the triangle's box is blitted.
void fill_triangle(const Target& t, const Vertex& v0, const Vertex& v1, const Vertex& v2) {
    const Pt d0 = grid(v0), d1 = grid(v1), d2 = grid(v2);
    int area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    const int min_x = std::min({d0.x, d1.x, d2.x}), max_x = std::max({d0.x, d1.x, d2.x});
    const int min_y = std::min({d0.y, d1.y, d2.y}), max_y = std::max({d0.y, d1.y, d2.y});
    const Box r = intersect({min_x >> 1, min_y >> 1, (max_x - min_x) >> 1, (max_y - min_y) >> 1},
                            t.clip);
    if (r.empty()) return;
    const bool cw = area > 0;
    area = std::abs(area);
    const int sgn = cw ? 1 : -1;
    const int s0 = sgn * (d1.y - d2.y) * 2, s1 = sgn * (d2.y - d0.y) * 2,
              s2 = sgn * (d0.y - d1.y) * 2;
    const int r0 = sgn * (d2.x - d1.x) * 2, r1 = sgn * (d0.x - d2.x) * 2,
              r2 = sgn * (d1.x - d0.x) * 2;
    const int px = r.x * 2 + 1, py = r.y * 2 + 1;
    int w0_row = sgn * cross(d1, d2, px, py), w1_row = sgn * cross(d2, d0, px, py),
        w2_row = sgn * cross(d0, d1, px, py);
    const int b0 = top_left(d1, d2, cw) ? 0 : -1, b1 = top_left(d2, d0, cw) ? 0 : -1,
              b2 = top_left(d0, d1, cw) ? 0 : -1;
    const uint32_t c0 = argb(v0), c1 = argb(v1), c2 = argb(v2);
    const bool uniform = c0 == c1 && c1 == c2;
    if (uniform && (c0 >> 24) == 0) return;  // its surface blits nothing
    Edge e0(w0_row + b0, s0, r0), e1(w1_row + b1, s1, r1), e2(w2_row + b2, s2, r2);
    // The channels the corners share: the weights sum to the area, so
    // SDL's interpolation gives that value everywhere. The others are
    // floor((w0 c0 + w1 c1 + w2 c2) / area), stepped along the row.
    uint32_t fixed = 0;
    int varying[4], nv = 0;
    int64_t k0[4], k1[4], k2[4], dq[4], dr[4];
    for (int sh = 0; sh < 32 && !uniform; sh += 8) {
        const int64_t a0 = (c0 >> sh) & 255, a1 = (c1 >> sh) & 255, a2 = (c2 >> sh) & 255;
        if (a0 == a1 && a1 == a2) {
            fixed |= uint32_t(a0) << sh;
            continue;
        }
        k0[nv] = a0, k1[nv] = a1, k2[nv] = a2;
        varying[nv++] = sh;
    }
    const double inv_area = 1.0 / double(area);
    for (int k = 0; k < nv; ++k) {  // a pixel's step, remainder in [0, area)
        const int64_t dn = s0 * k0[k] + s1 * k1[k] + s2 * k2[k];
        dq[k] = floor_div(dn, area, inv_area);
        dr[k] = dn - dq[k] * area;
    }
    for (int y = 0; y < r.h; ++y, w0_row += r0, w1_row += r1, w2_row += r2) {
        int lo = 0, hi = r.w;
        e0.keep(lo, hi), e1.keep(lo, hi), e2.keep(lo, hi);
        e0.next(), e1.next(), e2.next();
        if (lo >= hi) continue;
        uint32_t* row = t.px + size_t(r.y + y) * size_t(t.w) + r.x;
        if (uniform) {
            blend_span(row + lo, hi - lo, c0);
            continue;
        }
        const int64_t w0 = w0_row + int64_t(lo) * s0, w1 = w1_row + int64_t(lo) * s1,
                      w2 = w2_row + int64_t(lo) * s2;
        // Each channel as quotient and remainder, stepped a pixel at a time.
        int64_t q[4], rem[4];
        for (int k = 0; k < nv; ++k) {
            const int64_t n = w0 * k0[k] + w1 * k1[k] + w2 * k2[k];
            q[k] = floor_div(n, area, inv_area);
            rem[k] = n - q[k] * area;
        }
        uint32_t src[68];
        for (int x = lo; x < hi; x += 64) {
            const int m = std::min(64, hi - x);
            // The carry is irregular along a ramp: taken without a branch.
            auto step = [&](int k) {
                q[k] += dq[k], rem[k] += dr[k];
                const int64_t carry = -int64_t(rem[k] >= area);
                rem[k] -= area & carry, q[k] -= carry;
            };
            if (nv == 1) {  // a fringe: only alpha fades
                for (int i = 0; i < m; ++i) {
                    src[i] = fixed | uint32_t(q[0]) << varying[0];
                    step(0);
                }
            } else {
                for (int i = 0; i < m; ++i) {
                    uint32_t c = fixed;
                    for (int k = 0; k < nv; ++k) {
                        c |= uint32_t(q[k]) << varying[k];
                        step(k);
                    }
                    src[i] = c;
                }
            }
            blend_row(row + x, src, m, t.w - (r.x + x));
        }
    }
}

uint32_t colour_bits(const Vertex& v) {
    uint32_t c;
    std::memcpy(&c, &v.r, 4);
    return c;
}

// SDL_RenderGeometry on the software renderer: a triangle and the one after
// it that share two corners of an upright one-colour rect become a rect
// fill; the rest are drawn one by one, in order.
void draw_part(const Target& t, const Vertex* v, int nv, const int* idx, int n) {
    if (n % 3 != 0 || nv < 3) return;
    for (int i = 0; i < n; ++i)
        if (idx[i] < 0 || idx[i] >= nv) return;  // SDL refuses the whole call
    int prev[3] = {-1, -1, -1};
    auto triangle = [&] { fill_triangle(t, v[prev[0]], v[prev[1]], v[prev[2]]); };
    for (int i = 0; i < n; i += 3) {
        const int k0 = idx[i], k1 = idx[i + 1], k2 = idx[i + 2];
        if (prev[0] == -1) {
            prev[0] = k0, prev[1] = k1, prev[2] = k2;
            continue;
        }
        int shared = 0;
        for (int p : prev) shared += p == k0 || p == k1 || p == k2;
        bool quad = shared == 2;
        int A = -1, B = -1;
        if (quad) {
            const Vertex &p0 = v[k0], &p1 = v[k1], &p2 = v[k2];
            if (p0.x <= p1.x && p0.y <= p1.y)
                A = (p0.x <= p2.x && p0.y <= p2.y) ? k0 : k2;
            else
                A = (p1.x <= p2.x && p1.y <= p2.y) ? k1 : k2;
            if (p0.x >= p1.x && p0.y >= p1.y)
                B = (p0.x >= p2.x && p0.y >= p2.y) ? k0 : k2;
            else
                B = (p1.x >= p2.x && p1.y >= p2.y) ? k1 : k2;
            auto third = [&](int a, int b, int c) {
                return (a != A && a != B) ? a : (b != A && b != B) ? b : c;
            };
            const int C = third(k0, k1, k2), C2 = third(prev[0], prev[1], prev[2]);
            const Vertex &a = v[A], &b = v[B];
            auto right_angled = [&](const Vertex& c) {
                return (a.x == c.x && b.y == c.y) || (a.y == c.y && b.x == c.x);
            };
            quad = right_angled(v[C]) && right_angled(v[C2]);
            const uint32_t col = colour_bits(a);
            quad = quad && col == colour_bits(b) && col == colour_bits(v[C]) &&
                   col == colour_bits(v[C2]);
        }
        if (quad) {
            const Vertex &a = v[A], &b = v[B];
            const float dw = b.x - a.x, dh = b.y - a.y;
            if (dw != 0.0f && dh != 0.0f)
                fill_rect(t, {int(a.x), int(a.y), std::max(int(dw), 1), std::max(int(dh), 1)},
                          v[k0]);
            prev[0] = -1;
        } else {
            if (prev[0] != -1) triangle();
            prev[0] = k0, prev[1] = k1, prev[2] = k2;
        }
    }
    if (prev[0] != -1) triangle();
}

// A small picture of what panels are made of: translucent and opaque rect
// fills, fans of one colour, fringes fading out, a triangle of three
// colours, off the picture's edge and clipped. Built by hand: it costs the
// first frame only SDL's renderer and a few hundred pixels each way.
bool matches_sdl() {
    constexpr int W = 48, H = 40;
    auto vx = [](float x, float y, uint32_t rgba) {
        return Vertex{x, y, uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8),
                      uint8_t(rgba), 0, 0};
    };
    const std::vector<Vertex> v = {
        vx(2, 2, 0xC8643280), vx(30, 2, 0xC8643280), vx(30, 20, 0xC8643280),
        vx(2, 20, 0xC8643280),  // a translucent rect
        vx(10, 8, 0x0AC85AFF), vx(22, 8, 0x0AC85AFF), vx(22, 30, 0x0AC85AFF),
        vx(10, 30, 0x0AC85AFF),  // an opaque one
        vx(24.5f, 20.5f, 0xFAFAFA5A), vx(44.2f, 9.7f, 0xFAFAFA5A), vx(46.9f, 31.3f, 0xFAFAFA5A),
        vx(28.1f, 38.6f, 0xFAFAFA5A),  // a fan's corners
        vx(3.5f, 25.7f, 0x1E1E3CFF), vx(40.2f, 22.1f, 0x1E1E3CFF), vx(38.9f, 33.6f, 0x1E1E3C00),
        vx(1.2f, 36.4f, 0x1E1E3C00),  // a fringe fading out
        vx(-1.5f, 10, 0xFF0000C8), vx(45, 5.5f, 0x00FF0028), vx(20, 41.5f, 0x0000FFFF),
        vx(7, 7, 0xFFFFFFFF), vx(9, 9, 0xFFFFFFFF), vx(11, 11, 0xFFFFFFFF),  // no area
    };
    const std::vector<int> idx = {0,  1,  2,  0,  2,  3,  4,  5,  6,  4,  6,  7,  8,  9,
                                  10, 8,  10, 11, 12, 13, 14, 12, 14, 15, 16, 17, 18, 19,
                                  20, 21, 12, 13, 14, 8,  9,  10};
    const uint32_t n = uint32_t(idx.size()), nv = uint32_t(v.size());
    const std::vector<ShapePart> parts = {{SDL_Rect{0, 0, W, H}, 0, nv, 0, n},
                                          {SDL_Rect{6, 4, 30, 30}, 0, nv, 0, n}};
    const PictureShapes shapes{v.data(), idx.data(), &parts};
    std::vector<uint32_t> sdl(W * H, 0), own(W * H, 0);
    if (!draw_shapes_with_sdl(sdl.data(), W, H, 3, H - 2, shapes)) return false;
    draw_shapes_in_place(own.data(), W, H, 3, H - 2, shapes);
    return sdl == own;
}
}  // namespace

void draw_shapes_in_place(uint32_t* px, int w, int h, int y0, int y1, const PictureShapes& s) {
    const Box band = intersect({0, y0, w, y1 - y0}, {0, 0, w, h});
    for (const ShapePart& part : *s.parts) {
        const Box clip =
            intersect(intersect({part.clip.x, part.clip.y, part.clip.w, part.clip.h}, band),
                      {0, 0, w, h});
        if (clip.empty()) continue;
        draw_part(Target{px, w, clip}, &s.vtx[part.vtx_start], int(part.vtx_count),
                  &s.idx[part.idx_start], int(part.idx_count));
    }
}
#endif

bool draw_shapes(uint32_t* px, int w, int h, int y0, int y1, const PictureShapes& s) {
#ifndef __EMSCRIPTEN__
    static const bool same = [] {
        const bool ok = matches_sdl();
        if (!ok) log_warning("shape pictures are drawn by SDL: its pixels differ here");
        return ok;
    }();
    if (same) {
        draw_shapes_in_place(px, w, h, y0, y1, s);
        return true;
    }
#endif
    return draw_shapes_with_sdl(px, w, h, y0, y1, s);
}

namespace {
// straight(c, a) = min(255, (c * 255 + a / 2) / a), the division by a as a
// multiply by floor(2^24 / a) + 1 and a shift by 24, which is exact for
// every numerator up to 255 * 255 + 127.
constexpr uint32_t straight(uint32_t c, uint32_t a) {
    const uint64_t m = (uint64_t(1) << 24) / a + 1;
    return std::min(255u, uint32_t((c * 255 + a / 2) * m >> 24));
}
#ifndef __EMSCRIPTEN__
// On the desktop a table of them, made when compiled: the first frame's
// pictures wait for nothing, and a lookup is cheaper than the multiply.
constexpr auto straight_table = [] {
    std::array<std::array<uint8_t, 256>, 256> t{};
    for (uint32_t a = 1; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) t[a][c] = uint8_t(straight(c, a));
    return t;
}();
#endif
}  // namespace

bool straighten_rows(uint32_t* px, int w, int y0, int y1, bool opaque, bool argb) {
    bool all_opaque = true;
    // A panel's middle is one colour: the last pixel's answer often holds.
    uint32_t last_in = 0, last_out = 0;
    auto one = [&](uint32_t& p) {
        const uint32_t v = p;
        if (!opaque && v == last_in && v >> 24 != 255) {
            all_opaque = false;
            p = last_out;
            return;
        }
        last_in = v;
        const uint32_t a = opaque ? 255 : v >> 24;
        uint32_t cr = (v >> 16) & 255, cg = (v >> 8) & 255, cb = v & 255;
        if (a != 255) {
            all_opaque = false;
            if (a == 0) {
                p = last_out = 0;
                return;
            }
#ifndef __EMSCRIPTEN__
            const auto& t = straight_table[a];
            cr = t[cr], cg = t[cg], cb = t[cb];
#else
            cr = straight(cr, a), cg = straight(cg, a), cb = straight(cb, a);
#endif
        }
        p = last_out = argb ? a << 24 | cr << 16 | cg << 8 | cb : a << 24 | cb << 16 | cg << 8 | cr;
    };
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = px + size_t(y) * size_t(w);
        int x = 0;
#ifdef __SSE2__
        // Four at a time where all four are opaque (colours stay, alpha is
        // 255) or all four clear (nothing); mixed ones one by one.
        const __m128i amask = _mm_set1_epi32(int(0xFF000000u)), zero = _mm_setzero_si128();
        const __m128i ga = _mm_set1_epi32(int(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
        for (; x + 4 <= w; x += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i a = _mm_and_si128(v, amask);
            if (opaque) {
                v = _mm_or_si128(v, amask);
            } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, amask)) != 0xFFFF) {
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) {
                    all_opaque = false;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), zero);
                } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_set1_epi32(int(last_in)))) ==
                           0xFFFF) {
                    all_opaque = false;  // four more of the last one's colour
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                                     _mm_set1_epi32(int(last_out)));
                } else {
                    for (int k = 0; k < 4; ++k) one(row[x + k]);
                }
                continue;
            }
            if (!argb)
                v = _mm_or_si128(_mm_and_si128(v, ga),
                                 _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                              _mm_slli_epi32(_mm_and_si128(v, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), v);
        }
#endif
        for (; x < w; ++x) one(row[x]);
    }
    return all_opaque;
}
