// visible_box (image.h): the part of a sprite that shows, so its quad need
// not cover the transparent margin around it. Rows are read from each end
// only until something shows, and the middle rows only up to the sides
// found so far, so an opaque picture costs a pixel or two a row.
#include "image.h"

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
