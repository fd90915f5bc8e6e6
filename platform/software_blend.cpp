// Copies and blends as SDL 2's software renderer makes them (see
// software_blend.h): its reading of triangles as rects, its rounding of
// their corners to whole pixels, the clipping of its blits and the
// arithmetic of its blenders, pixel for pixel.
#include "software_blend.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

uint32_t colour_bits(const SDL_Vertex& v) {
    uint32_t c;
    std::memcpy(&c, &v.color, sizeof c);
    return c;
}

// The rect corners SDL takes for two triangles sharing an edge: A top
// left, B bottom right, C and C2 the others; false if they are no rect.
bool rect_corners(const SDL_Vertex* v, const int* prev, const int* k, int& a, int& b) {
    int shared = 0;
    for (int j = 0; j < 3; ++j) shared += prev[j] == k[0] || prev[j] == k[1] || prev[j] == k[2];
    if (shared != 2) return false;
    const float x0 = v[k[0]].position.x, y0 = v[k[0]].position.y;
    const float x1 = v[k[1]].position.x, y1 = v[k[1]].position.y;
    const float x2 = v[k[2]].position.x, y2 = v[k[2]].position.y;
    if (x0 <= x1 && y0 <= y1)
        a = x0 <= x2 && y0 <= y2 ? k[0] : k[2];
    else
        a = x1 <= x2 && y1 <= y2 ? k[1] : k[2];
    if (x0 >= x1 && y0 >= y1)
        b = x0 >= x2 && y0 >= y2 ? k[0] : k[2];
    else
        b = x1 >= x2 && y1 >= y2 ? k[1] : k[2];
    auto other = [a, b](const int* t) {
        return t[0] != a && t[0] != b ? t[0] : t[1] != a && t[1] != b ? t[1] : t[2];
    };
    const int c = other(k), c2 = other(prev);
    const SDL_FPoint pa = v[a].position, pb = v[b].position;
    for (int q : {c, c2}) {
        const SDL_FPoint p = v[q].position;
        if (!((pa.x == p.x && pb.y == p.y) || (pa.y == p.y && pb.x == p.x))) return false;
    }
    const uint32_t col = colour_bits(v[a]);
    return colour_bits(v[b]) == col && colour_bits(v[c]) == col && colour_bits(v[c2]) == col;
}

// Per channel, SDL's MMX blender of ARGB8888 onto the same layout:
// (s * a >> 8) + (d * (255 - a) >> 8), the alpha lane's source at 255;
// covered pixels copied, uncovered ones left.
void blend_row(uint32_t* d, const uint32_t* s, int n) {
    int x = 0;
#ifdef __SSE2__
    // The same lanes four pixels at a time: 16-bit products, shifted,
    // summed and packed with saturation, as the MMX code does one by one.
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    const __m128i ff = _mm_set1_epi16(255), alpha_lane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    for (; x + 4 <= n; x += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        const __m128i a = _mm_srli_epi32(sp, 24);
        const __m128i none = _mm_cmpeq_epi32(a, zero), whole = _mm_cmpeq_epi32(a, opaque);
        if (_mm_movemask_epi8(none) == 0xFFFF) continue;
        __m128i* dx = reinterpret_cast<__m128i*>(d + x);
        const __m128i dp = _mm_loadu_si128(dx);
        const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i a_lo = _mm_unpacklo_epi32(a2, a2), a_hi = _mm_unpackhi_epi32(a2, a2);
        auto lanes = [&](__m128i sv, __m128i dv, __m128i av) {
            const __m128i sm = _mm_srli_epi16(_mm_mullo_epi16(sv, _mm_or_si128(av, alpha_lane)), 8);
            const __m128i dm = _mm_srli_epi16(_mm_mullo_epi16(dv, _mm_xor_si128(av, ff)), 8);
            return _mm_add_epi16(sm, dm);
        };
        __m128i r =
            _mm_packus_epi16(lanes(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), a_lo),
                             lanes(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), a_hi));
        r = _mm_or_si128(_mm_and_si128(whole, sp), _mm_andnot_si128(whole, r));
        r = _mm_or_si128(_mm_and_si128(none, dp), _mm_andnot_si128(none, r));
        _mm_storeu_si128(dx, r);
    }
#endif
    for (; x < n; ++x) {
        const uint32_t sp = s[x], a = sp >> 24;
        if (a == 0) continue;
        if (a == 255) {
            d[x] = sp;
            continue;
        }
        const uint32_t dp = d[x], na = 255 - a;
        const uint32_t r = (((sp >> 16) & 255) * a >> 8) + (((dp >> 16) & 255) * na >> 8);
        const uint32_t g = (((sp >> 8) & 255) * a >> 8) + (((dp >> 8) & 255) * na >> 8);
        const uint32_t b = ((sp & 255) * a >> 8) + ((dp & 255) * na >> 8);
        const uint32_t al = (a * 255 >> 8) + ((dp >> 24) * na >> 8);
        d[x] = al << 24 | r << 16 | g << 8 | b;
    }
}

// SDL's generated blender of ARGB8888 with colour and alpha modulation,
// onto XRGB8888 (its padding byte cleared) or ARGB8888.
template <bool DST_ALPHA>
void modulate_row(uint32_t* d, const uint32_t* s, int n, SDL_Color m, bool mod_colour,
                  bool mod_alpha) {
    int x = 0;
#ifdef __SSE2__
    // Four pixels at a time. Its steps hold for every alpha: multiplying
    // by 255 and dividing by 255 gives the value back, so the unmodulated
    // channels and the covered pixels' premultiplication change nothing,
    // and an uncovered pixel keeps its colour; x / 255 is exact as
    // (x + 1 + (x >> 8)) >> 8 for every product of two bytes.
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255), one = _mm_set1_epi16(1);
    const __m128i mod =
        _mm_set_epi16(mod_alpha ? m.a : 255, mod_colour ? m.r : 255, mod_colour ? m.g : 255,
                      mod_colour ? m.b : 255, mod_alpha ? m.a : 255, mod_colour ? m.r : 255,
                      mod_colour ? m.g : 255, mod_colour ? m.b : 255);
    const __m128i alpha_lane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    auto div255 = [&](__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    auto lanes = [&](__m128i sv, __m128i dv) {
        sv = div255(_mm_mullo_epi16(sv, mod));
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sv, 0xFF), 0xFF);
        const __m128i pre = div255(_mm_mullo_epi16(sv, a));
        // The alpha lane blends the source's alpha itself.
        const __m128i src =
            _mm_or_si128(_mm_and_si128(alpha_lane, sv), _mm_andnot_si128(alpha_lane, pre));
        __m128i out = _mm_add_epi16(src, div255(_mm_mullo_epi16(dv, _mm_sub_epi16(ff, a))));
        if (!DST_ALPHA) out = _mm_andnot_si128(alpha_lane, out);
        return out;
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        __m128i* dx = reinterpret_cast<__m128i*>(d + x);
        const __m128i dp = _mm_loadu_si128(dx);
        _mm_storeu_si128(
            dx, _mm_packus_epi16(lanes(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero)),
                                 lanes(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero))));
    }
#endif
    for (; x < n; ++x) {
        const uint32_t sp = s[x];
        uint32_t sa = sp >> 24;
        if (mod_alpha) sa = sa * m.a / 255;
        if (sa == 0) {
            // Blending adds nothing; only XRGB's padding is rewritten.
            if (!DST_ALPHA) d[x] &= 0x00FFFFFFu;
            continue;
        }
        uint32_t sr = (sp >> 16) & 255, sg = (sp >> 8) & 255, sb = sp & 255;
        if (mod_colour) {
            sr = sr * m.r / 255;
            sg = sg * m.g / 255;
            sb = sb * m.b / 255;
        }
        if (sa == 255) {
            d[x] = (DST_ALPHA ? 0xFF000000u : 0u) | sr << 16 | sg << 8 | sb;
            continue;
        }
        sr = sr * sa / 255;
        sg = sg * sa / 255;
        sb = sb * sa / 255;
        const uint32_t dp = d[x], na = 255 - sa;
        const uint32_t r = sr + na * ((dp >> 16) & 255) / 255;
        const uint32_t g = sg + na * ((dp >> 8) & 255) / 255;
        const uint32_t b = sb + na * (dp & 255) / 255;
        const uint32_t al = DST_ALPHA ? (sa + na * (dp >> 24) / 255) << 24 : 0;
        d[x] = al | r << 16 | g << 8 | b;
    }
}

}  // namespace

bool quad_copies(const SDL_Vertex* v, const int* idx, int idx_count, int tex_w, int tex_h,
                 int out_w, int out_h, const SDL_Rect& clip, std::vector<QuadCopy>& out) {
    out.clear();
    if (idx_count % 3 != 0) return false;
    const SDL_FRect view{0, 0, float(out_w), float(out_h)};
    const SDL_Rect bounds{0, 0, out_w, out_h};
    SDL_Rect within;
    if (!SDL_IntersectRect(&clip, &bounds, &within)) within = {0, 0, 0, 0};
    int prev[3] = {-1, -1, -1};
    for (int i = 0; i < idx_count; i += 3) {
        const int* k = &idx[i];
        if (prev[0] == -1) {
            std::memcpy(prev, k, sizeof prev);
            continue;
        }
        int a = 0, b = 0;
        if (!rect_corners(v, prev, k, a, b)) return false;  // a triangle
        prev[0] = -1;
        const SDL_Rect s{int(v[a].tex_coord.x * float(tex_w)), int(v[a].tex_coord.y * float(tex_h)),
                         0, 0};
        const SDL_Rect src{s.x, s.y, int(v[b].tex_coord.x * float(tex_w) - float(s.x)),
                           int(v[b].tex_coord.y * float(tex_h) - float(s.y))};
        // Flipped, empty (SDL fills those) or clipped to the texture.
        if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > tex_w ||
            src.y + src.h > tex_h)
            return false;
        const SDL_FRect d{v[a].position.x, v[a].position.y, v[b].position.x - v[a].position.x,
                          v[b].position.y - v[a].position.y};
        if (!SDL_HasIntersectionF(&d, &view)) continue;  // not drawn
        const SDL_Rect dst{int(d.x), int(d.y), int(d.w), int(d.h)};
        if (dst.w != src.w || dst.h != src.h) {
            // Stretched whole, then clipped, when it reaches past the
            // surface; within it, SDL clips the stretch itself.
            if (dst.w <= 0 || dst.h <= 0) return false;
            const bool past =
                dst.x < 0 || dst.y < 0 || dst.x + dst.w > out_w || dst.y + dst.h > out_h;
            SDL_Rect inside;
            if (!past &&
                !(SDL_IntersectRect(&dst, &within, &inside) && SDL_RectEquals(&inside, &dst)))
                return false;
        }
        out.push_back({src, dst, v[k[0]].color});
    }
    return prev[0] == -1;
}

bool blend_quad_copies(SDL_Surface* dst, const SDL_Rect& clip, const uint32_t* texels,
                       int texel_pitch, int tex_w, int tex_h, const std::vector<QuadCopy>& copies,
                       bool opaque) {
    const Uint32 f = dst->format->format;
    if (f != SDL_PIXELFORMAT_RGB888 && f != SDL_PIXELFORMAT_ARGB8888) return false;
    const SDL_Rect bounds{0, 0, dst->w, dst->h};
    SDL_Rect c;
    if (!SDL_IntersectRect(&clip, &bounds, &c)) return true;
    // The texels as a surface, for SDL's linear stretch of the copies drawn
    // at another size.
    SDL_Surface* tex = nullptr;
    for (const QuadCopy& q : copies)
        if (!tex && (q.src.w != q.dst.w || q.src.h != q.dst.h) &&
            !(tex = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(texels), tex_w, tex_h,
                                                       32, texel_pitch, SDL_PIXELFORMAT_ARGB8888)))
            return false;
    std::vector<uint32_t> stretched;
    SDL_Surface* onto = nullptr;  // the surface's pixels seen as ARGB8888, for a straight stretch
    for (const QuadCopy& q : copies) {
        const uint32_t* from = texels;
        int pitch = texel_pitch, sx = q.src.x, sy = q.src.y;
        const bool plain = q.col.r == 255 && q.col.g == 255 && q.col.b == 255 && q.col.a == 255;
        SDL_Rect inside;
        if (q.src.w != q.dst.w || q.src.h != q.dst.h) {
            // Opaque stretched texels blend to themselves: stretched in place
            // they are the same pixels, without a picture of the drawn size
            // had, cleared and blended over.
            if (opaque && plain && SDL_IntersectRect(&q.dst, &c, &inside) &&
                SDL_RectEquals(&inside, &q.dst)) {
                if (!onto)
                    onto = SDL_CreateRGBSurfaceWithFormatFrom(dst->pixels, dst->w, dst->h, 32,
                                                              dst->pitch, SDL_PIXELFORMAT_ARGB8888);
                SDL_Rect to = q.dst;
                if (onto && SDL_SoftStretchLinear(tex, &q.src, onto, &to) == 0) continue;
            }
            // Into a picture of the drawn size, then blended as it is.
            stretched.assign(size_t(q.dst.w) * size_t(q.dst.h), 0);
            SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(
                stretched.data(), q.dst.w, q.dst.h, 32, q.dst.w * 4, SDL_PIXELFORMAT_ARGB8888);
            const bool made = to && SDL_SoftStretchLinear(tex, &q.src, to, nullptr) == 0;
            SDL_FreeSurface(to);
            if (!made) continue;  // as SDL, which draws nothing then
            from = stretched.data(), pitch = q.dst.w * 4, sx = 0, sy = 0;
        }
        // SDL_UpperBlit's clipping of the destination.
        int x = q.dst.x, y = q.dst.y, w = q.dst.w, h = q.dst.h;
        if (int dx = c.x - x; dx > 0) w -= dx, x += dx, sx += dx;
        if (int dx = x + w - c.x - c.w; dx > 0) w -= dx;
        if (int dy = c.y - y; dy > 0) h -= dy, y += dy, sy += dy;
        if (int dy = y + h - c.y - c.h; dy > 0) h -= dy;
        if (w <= 0 || h <= 0) continue;
        const bool mod_colour = q.col.r != 255 || q.col.g != 255 || q.col.b != 255;
        const bool mod_alpha = q.col.a != 255;
        for (int row = 0; row < h; ++row) {
            uint32_t* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                                      size_t(y + row) * size_t(dst->pitch)) +
                          x;
            const uint32_t* s =
                reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(from) +
                                                  size_t(sy + row) * size_t(pitch)) +
                sx;
            if (!mod_colour && !mod_alpha)
                blend_row(d, s, w);
            else if (f == SDL_PIXELFORMAT_ARGB8888)
                modulate_row<true>(d, s, w, q.col, mod_colour, mod_alpha);
            else
                modulate_row<false>(d, s, w, q.col, mod_colour, mod_alpha);
        }
    }
    SDL_FreeSurface(onto);
    SDL_FreeSurface(tex);
    return true;
}

void rgba_to_argb(const uint8_t* src, int src_pitch, uint8_t* dst, int dst_pitch, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + size_t(y) * size_t(src_pitch);
        uint32_t* d = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dst_pitch));
        int x = 0;
#ifdef __SSE2__
        const __m128i keep = _mm_set1_epi32(int(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
        for (; x + 4 <= w; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + size_t(x) * 4));
            const __m128i r = _mm_slli_epi32(_mm_and_si128(p, low), 16);
            const __m128i b = _mm_and_si128(_mm_srli_epi32(p, 16), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_and_si128(p, keep), _mm_or_si128(r, b)));
        }
#endif
        for (; x < w; ++x) {
            const uint8_t* p = s + size_t(x) * 4;
            d[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
}
