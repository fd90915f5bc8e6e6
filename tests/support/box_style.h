// A box style for the kept-picture tests: a fill, round corners, a golden
// border and a pink soft shadow.
#pragma once

#include "engine/canvas.h"

inline BoxStyle box_style(Color bg, float radius, float border, float shadow, Vec2 offset = {}) {
    BoxStyle s;
    s.bg = bg;
    s.radius = radius;
    s.border_width = border;
    s.border = Color(1.0f, 0.82f, 0.25f);
    s.shadow_size = shadow;
    s.shadow = Color(1.0f, 0.3f, 0.8f, 0.5f);
    s.shadow_offset = offset;
    return s;
}
