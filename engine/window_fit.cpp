/*
 * One scale factor serves both sides, so the view's shape survives up to rounding.
 */
#include "engine/window_fit.h"

#include <algorithm>
#include <cmath>

std::optional<Rect> initial_window_rect(const Rect& usable, Vec2 view, float share) {
    // Negated so that NaN sizes also return none.
    if (!(usable.w > 0 && usable.h > 0 && view.x > 0 && view.y > 0)) return std::nullopt;
    // View 800x400, usable 800x600, share 0.5: min(1, 0.5, 0.75) gives 400x200.
    const float k = std::min({1.0f, usable.w * share / view.x, usable.h * share / view.y});
    const float w = std::max(1.0f, std::floor(view.x * k)), h = std::max(1.0f, std::floor(view.y * k));
    const float x = usable.x + std::floor((usable.w - w) / 2);
    const float y = usable.y + std::floor((usable.h - h) / 2);
    return Rect{x, y, w, h};
}
