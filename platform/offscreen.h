// Drawing into a picture without a window: the real canvas on SDL's
// software renderer over a memory surface. Needs no display and no video
// subsystem; tests and HeadlessApp screenshots use it.
#pragma once

#include <functional>

#include "engine/canvas.h"
#include "engine/image.h"

// Draws one frame of a window of w x h pixels (view letterboxed inside it,
// bars black) and returns its pixels, opaque RGBA. Invalid on failure.
Image render_offscreen(int w, int h, const std::function<void(Canvas&)>& draw);
