// The arrow pad in a window that is not wider than tall. There the view
// fills the window's width, so the pad's outer arrows would reach the
// window's right edge; instead the pad is drawn smaller, about the middle of
// the control panel painted at the right of every machine, and fits inside it.
#pragma once

#include "engine/types.h"

namespace pad_fit {

// The control panel in every machine picture, in view units.
constexpr Rect PANEL{1078, 95, 190, 610};
// Kept free between the pad and the panel's painted edges.
constexpr float MARGIN = 8;

// Whether a window of this size gets the fitted pad.
bool wanted(Vec2 win);

// Where a pad button goes: its top-left corner and its scale about its own
// centre. `base` is its top-left in the full-size pad around `pad_center`,
// `size` its size; `reach` is how far the full pad extends from its centre
// to the outer edge of a side arrow.
struct Place {
    Vec2 pos;
    float scale = 1;
};
Place fitted(Vec2 base, Vec2 size, Vec2 pad_center, float reach);

}  // namespace pad_fit
