// Boxes found in a picture's pixels, so a renderer that shades every pixel
// of a quad shades fewer: visible_box (image.h), the part of a sprite that
// shows; flat_middle (canvas_geom.h), the one-colour middle of a kept panel,
// which can go untextured.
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
    const uint32_t* mid = px + size_t(cy) * size_t(w);
    int l = cx, r = cx;
    while (l > 0 && mid[l - 1] == c) --l;
    while (r < w - 1 && mid[r + 1] == c) ++r;
    auto row_flat = [&](int y) {
        const uint32_t* row = px + size_t(y) * size_t(w);
        for (int x = l; x <= r; ++x)
            if (row[x] != c) return false;
        return true;
    };
    int top = cy, bottom = cy;
    while (top > 0 && row_flat(top - 1)) --top;
    while (bottom < h - 1 && row_flat(bottom + 1)) ++bottom;
    // Its own edge pixels stay out: linear filtering may take a hair of
    // their neighbours, which differ.
    value = c;
    const PixelBox b{l + 1, top + 1, r - l - 1, bottom - top - 1};
    return b.empty() ? PixelBox{} : b;
}
