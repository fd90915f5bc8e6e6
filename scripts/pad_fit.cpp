#include "scripts/pad_fit.h"

namespace pad_fit {

float fitted_scale(float reach) {
    const float room = PANEL.w / 2 - MARGIN;
    return reach > room ? room / reach : 1.0f;
}

Place fitted(Vec2 base, Vec2 size, Vec2 pad_center, float reach, float centre_y) {
    const float k = fitted_scale(reach);
    const Vec2 mid{PANEL.x + PANEL.w / 2, centre_y};
    // The cross keeps its shape: the offsets from the pad's centre shrink too.
    const Vec2 centre = base + size / 2;
    const Vec2 moved = mid + (centre - pad_center) * k;
    return {moved - size / 2, k};
}

}  // namespace pad_fit
