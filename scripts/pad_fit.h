// The arrow pad drawn smaller, about the middle of the control panel painted
// at the right of every machine, so that it fits inside it. The full pad is
// wider than that panel: in any window its left arrow would cover the glass.
#pragma once

#include "engine/types.h"

namespace pad_fit {

// The control panel in every machine picture, in view units.
constexpr Rect PANEL{1078, 95, 190, 610};
// Kept free between the pad and the panel's painted edges.
constexpr float MARGIN = 8;

// Where a pad button goes: its top-left corner and its scale about its own
// centre. `base` is its top-left in the full-size pad around `pad_center`,
// `size` its size; `reach` is how far the full pad extends from its centre
// to the outer edge of a side arrow. The fitted pad's centre is at the
// panel's middle across and at `centre_y` down.
struct Place {
    Vec2 pos;
    float scale = 1;
};
Place fitted(Vec2 base, Vec2 size, Vec2 pad_center, float reach, float centre_y);
// How much the pad is scaled to fit.
float fitted_scale(float reach);

}  // namespace pad_fit
