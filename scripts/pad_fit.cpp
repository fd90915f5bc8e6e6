#include "scripts/pad_fit.h"

#include <algorithm>

namespace pad_fit {

bool wanted(Vec2 win) { return win.x > 0 && win.y > 0 && win.x <= win.y; }

Place fitted(Vec2 base, Vec2 size, Vec2 pad_center, float reach) {
    const float room = PANEL.w / 2 - MARGIN;
    const float k = reach > room ? room / reach : 1.0f;
    const Vec2 mid{PANEL.x + PANEL.w / 2, pad_center.y};
    // The cross keeps its shape: the offsets from the pad's centre shrink too.
    const Vec2 centre = base + size / 2;
    const Vec2 moved = mid + (centre - pad_center) * k;
    return {moved - size / 2, k};
}

}  // namespace pad_fit
