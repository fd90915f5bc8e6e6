// Boxes found in a picture's pixels, so a renderer that shades every pixel
// of a quad shades fewer: visible_box (image.h), the part of a sprite that
// shows; flat_middle (canvas_geom.h), the one-colour middle of a kept panel,
// which can go untextured.
#include <algorithm>
#include <vector>

#include "canvas_geom.h"
#include "image.h"

// Rows are read from each end only until something shows, and the middle
// rows only up to the sides found so far, so an opaque picture costs a
// pixel or two a row.
PixelBox visible_box(const Image& img) {
    if (!img.valid()) return {};
    const int w = img.w, h = img.h;
    auto alpha = [&](int x, int y) {
        return img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3];
    };
    auto row_shows = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (alpha(x, y)) return true;
        return false;
    };
    int top = 0;
    while (top < h && !row_shows(top)) ++top;
    if (top == h) return {};
    int bottom = h - 1;
    while (!row_shows(bottom)) --bottom;
    int left = w, right = -1;  // the columns shown so far
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < left; ++x)
            if (alpha(x, y)) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
            if (alpha(x, y)) {
                right = x;
                break;
            }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

PixelBox flat_middle(const uint32_t* px, int w, int h, uint32_t& value) {
    if (w < 3 || h < 3) return {};
    const int cx = w / 2, cy = h / 2;
    const uint32_t c = px[size_t(cy) * size_t(w) + size_t(cx)];
    auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; };
    // The middle column's run, and each of its rows' run through it.
    int top = cy, bottom = cy;
    while (top > 0 && at(cx, top - 1) == c) --top;
    while (bottom < h - 1 && at(cx, bottom + 1) == c) ++bottom;
    std::vector<int> lo(size_t(bottom - top + 1)), hi(lo.size());
    for (int y = top; y <= bottom; ++y) {
        int l = cx, r = cx;
        while (l > 0 && at(l - 1, y) == c) --l;
        while (r < w - 1 && at(r + 1, y) == c) ++r;
        lo[size_t(y - top)] = l;
        hi[size_t(y - top)] = r;
    }
    // The largest box through the middle: every span of those rows, its
    // width what all of them share (a pill's rounded ends and a round
    // button give a box between the widest row and the tallest column).
    PixelBox best;
    int up_l = 0, up_r = w - 1;
    for (int y0 = cy; y0 >= top; --y0) {
        up_l = std::max(up_l, lo[size_t(y0 - top)]);
        up_r = std::min(up_r, hi[size_t(y0 - top)]);
        int l = up_l, r = up_r;
        for (int y1 = cy; y1 <= bottom; ++y1) {
            l = std::max(l, lo[size_t(y1 - top)]);
            r = std::min(r, hi[size_t(y1 - top)]);
            if ((r - l + 1) * (y1 - y0 + 1) > best.w * best.h)
                best = {l, y0, r - l + 1, y1 - y0 + 1};
        }
    }
    // Its own edge pixels stay out: linear filtering may take a hair of
    // their neighbours, which differ.
    value = c;
    const PixelBox b{best.x + 1, best.y + 1, best.w - 2, best.h - 2};
    return b.empty() ? PixelBox{} : b;
}
