// Where a desktop window first opens: at the view's own size when the screen
// has room for it, otherwise smaller in the view's shape, so that it takes at
// most a share of the display's usable area (the screen less task bars and
// docks) and lies wholly on it, centred.
#pragma once

#include <optional>

#include "engine/types.h"

// The window's rectangle in screen coordinates, whole numbers; none when the
// usable area is empty (the caller then keeps its default).
std::optional<Rect> initial_window_rect(const Rect& usable, Vec2 view, float share = 0.9f);
